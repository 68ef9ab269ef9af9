#!/usr/bin/env bash
# The program runs out of memory while it handles an event: on a real X
# display, under an address-space limit of 256 MiB above what it uses after
# start, 100 MB of text are pasted into Edit1 with real X input. The program
# must say so in a message box in words, read over the accessibility bus
# (AT-SPI), go on once it is dismissed, and end with status 0 when closed.
#   out_of_memory.sh PROGRAM
# Exit status 77 (skipped) when a tool is missing, or for a build with
# AddressSanitizer, whose shadow memory takes more address space than any
# limit leaves.
set -euo pipefail

HERE="$(dirname "$(realpath "${BASH_SOURCE[0]}")")"
# The accessibility bus lives on a session bus of the test's own.
source "$HERE/session_bus.sh" "$@"
source "$HERE/x_session.sh"
require_tools Xvfb openbox xdotool xclip xprop prlimit
require_accessibility
PROGRAM="$(realpath "$1")"
if ldd "$PROGRAM" | grep -q libasan; then
    echo "skipped: an address-space limit leaves AddressSanitizer no room"
    exit 77
fi

start_x_session 1024x768
start_accessibility_bus
start_program "$PROGRAM"

used_kib="$(awk '/^VmSize:/ {print $2}' "/proc/$APP/status")"
prlimit --pid "$APP" --as=$(((used_kib + 256 * 1024) * 1024)):
head -c 100000000 /dev/zero | tr '\0' 'a' >"$WORK/pasted"
offer_clipboard_file "$WORK/pasted" -loops 1
clipboard=$XCLIP
PIDS+=($clipboard)
click "$EDIT1"
keys_to_window ctrl+a ctrl+v

# Copying 100 MB over X takes a while.
for _ in 1 2 3 4 5 6; do dialog="$(dialog_of_program)" && break; done
[ -n "${dialog:-}" ] || fail "no message box appeared in 60 s; the program $(kill -0 "$APP" 2>/dev/null && echo runs || echo ended)"
alert="$(accessible_alert)" || fail "$alert"
expected="$(printf '%s\n' DataXML "There is not enough memory for the value")"
[ "$alert" = "$expected" ] || fail "the box says"$'\n'"$alert"$'\n'"instead of"$'\n'"$expected"
echo "passed: running out of memory is reported in words"
xdotool key Return
wait_for sh -c "! xdotool search --onlyvisible --pid $APP | grep -qx $dialog"
kill "$clipboard" 2>/dev/null || true

# With the limit lifted, the window works as before.
prlimit --pid "$APP" --as=unlimited:
paste_into "$EDIT1" "after"
click "$BUTTON"
memo2="$(read_memo "$MEMO2")"
[ "$memo2" = "$(printf 'L1:after\nL2:Edit2')" ] || fail "a click afterwards lists"$'\n'"$memo2"
echo "passed: the window goes on"

close_window "$WINDOW"
status=0
wait "$APP" || status=$?
[ "$status" -eq 0 ] || fail "the program ended with status $status when closed"
echo "passed: closed with status 0"
