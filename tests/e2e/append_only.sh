#!/usr/bin/env bash
# The program works in an append-only directory (chattr +a), where files can
# be made but neither renamed nor removed, on a real X display with real
# clicks: each click is refused with a message box, read over the
# accessibility bus (AT-SPI) and dismissed with Return, and no click leaves a
# file there.
#   append_only.sh PROGRAM
# Exit status 77 (skipped) when a tool is missing, or where no directory can
# be made append-only (the file system has no such flag, or the user may not
# set it).
set -euo pipefail

HERE="$(dirname "$(realpath "${BASH_SOURCE[0]}")")"
# The accessibility bus lives on a session bus of the test's own.
source "$HERE/session_bus.sh" "$@"
source "$HERE/x_session.sh"
require_tools Xvfb openbox xdotool xprop chattr
require_accessibility

DIRECTORY="$WORK/append-only"
mkdir "$DIRECTORY"
chattr +a "$DIRECTORY" 2>/dev/null || { echo "skipped: $WORK cannot hold an append-only directory"; exit 77; }
# The flag goes first, or nothing in the directory could be removed.
trap 'chattr -a "$DIRECTORY"; cleanup' EXIT

start_x_session 1024x768
start_accessibility_bus
start_program "$(realpath "$1")" "$DIRECTORY"

expected="$(printf '%s\n' DataXML \
    "Cannot write $(pwd -P)/DataXML.xml: no file can be removed from the directory (it is append-only)")"
for attempt in 1 2; do
    click "$BUTTON"
    dialog="$(dialog_of_program)" || fail "click $attempt: no message box appeared"
    alert="$(accessible_alert)" || fail "click $attempt: $alert"
    [ "$alert" = "$expected" ] || fail "click $attempt: the box says"$'\n'"$alert"$'\n'"instead of"$'\n'"$expected"
    xdotool key Return
    wait_for sh -c "! xdotool search --onlyvisible --pid $APP | grep -qx $dialog"
    [ -z "$(ls -A)" ] || fail "click $attempt left $(ls -A | tr '\n' ' ')"
done
echo "passed: each click is refused, and none leaves a file"

close_window "$WINDOW"
wait_until_ended "$APP" || fail "the program did not end when closed"
echo "passed: closed"
