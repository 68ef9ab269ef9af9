#!/usr/bin/env bash
# The working directory moved away during a click, on a real X display, as
# another program may move it, with a directory of that program's put at
# its old path, holding a DataXML.xml of its own. The click goes on in the
# directory it began in: it lists what was typed, removes its file there,
# holds nothing of it afterwards, and never touches the other program's
# file. Where the saved file is then swapped for another in the moved
# directory, the click says so in a box (read over AT-SPI) that names the
# file by the path the user knew, keeps that other file and lists nothing
# of it.
#   moved_directory.sh PROGRAM
# Exit status 77 (skipped) when a tool is missing.
set -euo pipefail

HERE="$(dirname "$(realpath "${BASH_SOURCE[0]}")")"
# The accessibility bus lives on a session bus of the test's own.
source "$HERE/session_bus.sh" "$@"
source "$HERE/x_session.sh"
require_tools Xvfb openbox xdotool xclip xprop
require_accessibility

PROGRAM="$(realpath "$1")"
start_x_session 1024x768
start_accessibility_bus

# 10 MB of words, whose click takes long enough to move its directory.
words="$WORK/words"
# (yes ends by SIGPIPE once head has its bytes.)
{ yes 'a few words' || true; } | head -c 10000000 | tr '\n' ' ' >"$words"
OTHERS="<?xml version=\"1.0\"?><Data><Other>another program's</Other></Data>"
SWAPPED="<?xml version=\"1.0\"?><Data><Swapped>swapped in</Swapped></Data>"

# Once the running program works in the directory $1 during a click (it
# holds it, or a file in it, open), moves it to $1.moved and puts another
# directory at $1, with a DataXML.xml of OTHERS. With $2 "swap", it then
# swaps the file that the click saves in the moved directory for one of
# SWAPPED, as soon as it is there.
move_during_click() {
    "$PYTHON" -c '
import os, sys, time
pid, directory, swap, others, swapped = int(sys.argv[1]), sys.argv[2], sys.argv[3] == "swap", sys.argv[4], sys.argv[5]
moved = directory + ".moved"
deadline = time.monotonic() + 30

def working_there():
    for entry in os.listdir("/proc/%d/fd" % pid):
        try:
            target = os.readlink("/proc/%d/fd/%s" % (pid, entry))
        except OSError:
            continue
        if target == directory or target.startswith(directory + "/"):
            return True
    return os.path.exists(os.path.join(directory, "DataXML.xml"))

while not working_there():
    if time.monotonic() > deadline:
        sys.exit("the click was not seen working in its directory in 30 s")
os.rename(directory, moved)
os.mkdir(directory)
with open(os.path.join(directory, "DataXML.xml"), "w") as file:
    file.write(others)
if swap:
    saved = os.path.join(moved, "DataXML.xml")
    while not os.path.exists(saved):
        if time.monotonic() > deadline:
            sys.exit("the click saved nothing in 30 s")
    with open(os.path.join(moved, "swapped.tmp"), "w") as file:
        file.write(swapped)
    os.rename(os.path.join(moved, "swapped.tmp"), saved)
' "$APP" "$1" "${2:-}" "$OTHERS" "$SWAPPED"
}

# Fails unless the other program's file at $1 is as it put it there.
check_others_file() {
    [ "$(cat "$1/DataXML.xml")" = "$OTHERS" ] || fail "$2: the other program's file holds $(head -c 200 "$1/DataXML.xml")"
}

# Fails where the program still holds a removed DataXML.xml open.
check_nothing_held() {
    local held
    held="$(ls -l "/proc/$APP/fd" | grep 'DataXML.xml' || true)"
    [ -z "$held" ] || fail "$1: the program still holds $held"
}

# The directory moved, and nothing more.
start_program "$PROGRAM" "$WORK/moved"
directory="$(pwd -P)"
cd "$WORK"
paste_file_into "$EDIT1" "$words"
click "$BUTTON"
move_during_click "$directory" || fail "moved: could not move the directory during the click"
{ printf "L1:"; cat "$words"; printf "\nL2:Edit2\n"; } >"$WORK/expected"
read_memo "$MEMO2" >"$WORK/memo2"
cmp -s "$WORK/memo2" "$WORK/expected" || fail "moved: Memo2 lists $(head -c 200 "$WORK/memo2")"
[ "$(xdotool search --onlyvisible --pid "$APP" | wc -l)" -eq 1 ] || fail "moved: the click showed a box"
[ -z "$(ls -A "$directory.moved")" ] || fail "moved: the click left $(ls -A "$directory.moved" | tr '\n' ' ')"
check_others_file "$directory" moved
check_nothing_held moved
close_window "$WINDOW"
wait_until_ended "$APP" || fail "moved: the program did not close"
echo "passed: the directory moved during a click: the click ends where it began, and leaves the other file alone"

# The directory moved, and the saved file swapped for another there.
start_program "$PROGRAM" "$WORK/swapped"
directory="$(pwd -P)"
cd "$WORK"
paste_file_into "$EDIT1" "$words"
click "$BUTTON"
move_during_click "$directory" swap || fail "swapped: could not move the directory and swap the file"
dialog="$(dialog_of_program)" || fail "swapped: no message box appeared"
alert="$(accessible_alert)" || fail "swapped: $alert"
expected="$(printf '%s\n' DataXML "$directory/DataXML.xml was replaced or removed after it was saved")"
[ "$alert" = "$expected" ] || fail "swapped: the box says"$'\n'"$alert"$'\n'"instead of"$'\n'"$expected"
xdotool key Return
wait_for sh -c "! xdotool search --onlyvisible --pid $APP | grep -qx $dialog"
[ "$(cat "$directory.moved/DataXML.xml")" = "$SWAPPED" ] || fail "swapped: the file swapped in is not kept"
! read_memo "$MEMO2" | grep -q 'Swapped' || fail "swapped: Memo2 lists the file swapped in"
check_others_file "$directory" swapped
check_nothing_held swapped
close_window "$WINDOW"
wait_until_ended "$APP" || fail "swapped: the program did not close"
echo "passed: a file swapped in the moved directory is reported by the path the user knew, and kept"
