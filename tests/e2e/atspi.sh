#!/usr/bin/env bash
# What a screen reader learns of the window over the accessibility bus
# (AT-SPI) on a real X display: the window's role (a frame, as screen readers
# and test tools expect of a main window), each control's role and name, what
# the edits and memos hold, and which label names which edit, both ways; and
# after a click with a value longer than the memos' blocks, each memo's text
# as it holds it, with its lines on screen.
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

# A value of 3000 characters: the memos hold the line that has it in blocks
# of 1024 characters, which a screen reader must not hear as line breaks.
VALUE="$(head -c 3000 < <(yes 'wwwww' | tr '\n' ' '))"
paste_into "$EDIT1" "$VALUE"
click "$BUTTON"
# The text of Memo1 and of Memo2 over AT-SPI, once Memo2 lists the value:
# "same" where a memo's text is EXPECTED (its length and its characters),
# else what differs; then the line on screen at the offset where Memo2's line
# is cut, and the one after it.
read_memos() {
    "$PYTHON" -c '
import sys, time, pyatspi

def memos(pid):
    for application in pyatspi.Registry.getDesktop(0):
        if application is not None and application.get_process_id() == pid:
            for window in application:
                if window.name == "Form1":
                    return {control.name: control.queryText() for control in window
                            if control.name in ("Memo1", "Memo2")}
    return {}

pid, expected1, expected2 = int(sys.argv[1]), sys.argv[2], sys.argv[3]
deadline = time.monotonic() + 30
while True:
    texts = memos(pid)
    if "Memo2" in texts and texts["Memo2"].characterCount > 0:
        break
    if time.monotonic() > deadline:
        sys.exit("Memo2 never listed the value over AT-SPI")
    time.sleep(0.2)
for name, expected in (("Memo1", expected1), ("Memo2", expected2)):
    text = texts[name]
    got = text.getText(0, -1)
    if got == expected and text.characterCount == len(expected):
        print("%s same" % name)
    else:
        at = next((i for i, (a, b) in enumerate(zip(got, expected)) if a != b), min(len(got), len(expected)))
        print("%s: %d characters (%d counted) instead of %d, differing from %d on: %r" %
              (name, len(got), text.characterCount, len(expected), at, got[at:at + 20]))
memo2 = texts["Memo2"]
for offset in (1023, 1024):
    line, start, end = memo2.getTextAtOffset(offset, pyatspi.TEXT_BOUNDARY_LINE_START)
    print("line at %d: from %d to %d, %s" % (offset, start, end,
          "its text" if line == expected2[start:end] else "holding %r" % line))
' "$APP" "$1" "$2"
}
EXPECTED1="<?xml version=\"1.0\" encoding=\"Big5\"?>
<Data>
<L1>$VALUE</L1>
<L2>Edit2</L2>
</Data>
"
EXPECTED2="L1:$VALUE
L2:Edit2
"
ACTUAL="$(read_memos "$EXPECTED1" "$EXPECTED2")" || fail "$ACTUAL"
# The cut falls after 1024 characters of Memo2's first line, where a line on screen ends.
[ "$(sed -n 1,2p <<<"$ACTUAL")" = $'Memo1 same\nMemo2 same' ] || fail "over AT-SPI the memos hold"$'\n'"$ACTUAL"
grep -q '^line at 1023: from [0-9]* to 1024, its text$' <<<"$ACTUAL" || fail "the line before the cut:"$'\n'"$ACTUAL"
grep -q '^line at 1024: from 1024 to [0-9]*, its text$' <<<"$ACTUAL" || fail "the line after the cut:"$'\n'"$ACTUAL"
echo "passed: the memos' text over AT-SPI, with no line break at a cut"
printf '%s\n' "$ACTUAL"
