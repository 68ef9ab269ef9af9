#!/usr/bin/env bash
# What a screen reader learns of the window over the accessibility bus
# (AT-SPI) on a real X display: the window's role (a frame, as screen readers
# and test tools expect of a main window), each control's role and name, what
# the edits and memos hold, and which label names which edit, both ways.
#   atspi.sh PROGRAM
# Exit status 77 (skipped) when a tool is missing.
set -euo pipefail

HERE="$(dirname "$(realpath "${BASH_SOURCE[0]}")")"
# The accessibility bus lives on a session bus of the test's own.
source "$HERE/session_bus.sh" "$@"
source "$HERE/x_session.sh"
require_tools Xvfb openbox xdotool xprop
require_accessibility

start_x_session 1024x768
start_accessibility_bus
start_program "$(realpath "$1")"

# The window Form1, then one line per control of it, in the order AT-SPI lists them.
read_controls() {
    "$PYTHON" -c '
import sys, time, pyatspi

def describe(node):
    text = ""
    if node.getRole() == pyatspi.ROLE_TEXT:
        content = node.queryText()
        text = " holding \"%s\"" % content.getText(0, content.characterCount)
    return "%s \"%s\"%s" % (node.getRoleName(), node.name, text)

def window_of(pid):
    for application in pyatspi.Registry.getDesktop(0):
        if application is not None and application.get_process_id() == pid:
            for window in application:
                if window.name == "Form1":
                    return window
    return None

window = None
deadline = time.monotonic() + 30
while time.monotonic() < deadline:
    window = window_of(int(sys.argv[1]))
    if window is not None and window.childCount > 0:
        break
    time.sleep(0.1)
if window is None:
    sys.exit("the program shows no window Form1 over AT-SPI")
print(describe(window))
kinds = {pyatspi.RELATION_LABELLED_BY: "labelled by", pyatspi.RELATION_LABEL_FOR: "label for"}
for control in window:
    line = describe(control)
    for relation in control.getRelationSet():
        kind = kinds.get(relation.getRelationType())
        if kind is not None:
            for i in range(relation.getNTargets()):
                line += ", %s %s" % (kind, describe(relation.getTarget(i)))
    print(line)
' "$APP"
}

EXPECTED='frame "Form1"
label "Label1", label for text "Label1" holding "Edit1"
label "Label2", label for text "Label2" holding "Edit2"
text "Label1" holding "Edit1", labelled by label "Label1"
push button "BitBtn1"
text "Memo1" holding ""
text "Memo2" holding ""
text "Label2" holding "Edit2", labelled by label "Label2"'
ACTUAL="$(read_controls)" || fail "$ACTUAL"
[ "$ACTUAL" = "$EXPECTED" ] || fail "over AT-SPI the window shows"$'\n'"$ACTUAL"$'\n'"instead of"$'\n'"$EXPECTED"
echo "passed: names and label relations over AT-SPI"
printf '%s\n' "$ACTUAL"
