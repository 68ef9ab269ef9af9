#!/usr/bin/env bash
# What others may put under the name of the scratch file, on a real X display
# with real clicks: a link to a secret file, a named pipe, a link to
# /dev/zero and a second name of another file. Each click is refused with a
# message box, read over the accessibility bus (AT-SPI) and dismissed with
# Return; what stood there is left as it was, the window keeps answering and
# memory stays flat; a normal click works afterwards. The program works in a
# directory whose name reads as markup, which each box must show as it is.
#   scratch_file.sh PROGRAM
# Exit status 77 (skipped) when a tool is missing.
set -euo pipefail

HERE="$(dirname "$(realpath "${BASH_SOURCE[0]}")")"
# The accessibility bus lives on a session bus of the test's own.
source "$HERE/session_bus.sh" "$@"
source "$HERE/x_session.sh"
require_tools Xvfb openbox xdotool xclip xwininfo xprop mkfifo
require_accessibility

PROGRAM="$(realpath "$1")"
start_x_session 1024x768
start_accessibility_bus
start_program "$PROGRAM" "$WORK/<b>BOLD</b> &lt;dir&gt;"
# The program names the file under the directory that getcwd gives, without symbolic links.
SCRATCH="$(pwd -P)/DataXML.xml"

# What stands under a name, without following a link: its kind, link target or bytes.
state_of() {
    if [ -L "$1" ]; then echo "link to $(readlink "$1")"
    elif [ -p "$1" ]; then echo "pipe"
    elif [ -f "$1" ]; then echo "file of $(stat -c '%h names, mode %a' "$1"): $(cat "$1")"
    else echo "nothing"; fi
}

resident_kib() { awk '/^VmRSS:/ {print $2}' "/proc/$APP/status"; }

# Clicks the button with $1 under the name; the program must show the box
# with "Cannot write SCRATCH: $2", and leave the name and the file $3 as they were.
check_refused() {
    local name="$1" reason="$2" other="$3" before other_before memory_before dialog alert expected
    before="$(state_of DataXML.xml)"
    other_before="$(state_of "$other")"
    memory_before="$(resident_kib)"
    click "$BUTTON"
    dialog="$(dialog_of_program)" || fail "$name: no message box appeared; the window may hang"
    alert="$(accessible_alert)" || fail "$name: $alert"
    expected="$(printf '%s\n' DataXML "Cannot write $SCRATCH: $reason")"
    [ "$alert" = "$expected" ] || fail "$name: the box says"$'\n'"$alert"$'\n'"instead of"$'\n'"$expected"
    xdotool key Return
    wait_for sh -c "! xdotool search --onlyvisible --pid $APP | grep -qx $dialog"
    kill -0 "$APP" 2>/dev/null || fail "$name: the program ended"
    [ "$(state_of DataXML.xml)" = "$before" ] || fail "$name: the name now holds $(state_of DataXML.xml), not $before"
    [ "$(state_of "$other")" = "$other_before" ] || fail "$name: $other now holds $(state_of "$other")"
    [ $(($(resident_kib) - memory_before)) -lt 102400 ] || fail "$name: the program grew by $(($(resident_kib) - memory_before)) KiB"
    echo "passed: $name is refused, and $other and the name are left as they were"
}

printf "the user's secret" >"$WORK/secret"
chmod 600 "$WORK/secret"
ln -s ../secret DataXML.xml
check_refused "a link to a secret file" "it is a symbolic link" "$WORK/secret"
rm DataXML.xml

mkfifo DataXML.xml
check_refused "a named pipe" "it is a named pipe" DataXML.xml
rm DataXML.xml

ln -s /dev/zero DataXML.xml
check_refused "a link to /dev/zero" "it is a symbolic link" /dev/zero
rm DataXML.xml

printf '<other>data of another name</other>' >other.xml
ln other.xml DataXML.xml
check_refused "a second name of another file" "the file has other names as well" other.xml
rm DataXML.xml

# With the name free again, a click runs to its end and leaves nothing behind.
paste_into "$EDIT1" "after"
paste_into "$EDIT2" "the refusals"
click "$BUTTON"
memo2="$(read_memo "$MEMO2")"
[ "$memo2" = "$(printf 'L1:after\nL2:the refusals')" ] || fail "the normal click lists"$'\n'"$memo2"
[ ! -e DataXML.xml ] || fail "the normal click left DataXML.xml behind"
echo "passed: a normal click works afterwards"

close_window "$WINDOW"
wait_until_ended "$APP"
echo "passed: closed"
