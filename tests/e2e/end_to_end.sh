#!/usr/bin/env bash
# The program as a person uses it: on a real X display (Xvfb) with a window
# manager (openbox), texts pasted into the edits with real X input, the button
# clicked with the mouse, both memos read back through the clipboard, error
# boxes read over the accessibility bus (AT-SPI) and dismissed with Return.
#   end_to_end.sh PROGRAM [--start-only]
# Exit status 77 (skipped) when a tool is missing.
set -euo pipefail

HERE="$(dirname "$(realpath "${BASH_SOURCE[0]}")")"
# The accessibility bus lives on a session bus of the test's own.
source "$HERE/session_bus.sh" "$@"
source "$HERE/x_session.sh"
require_tools Xvfb openbox xdotool xclip xwininfo xprop
require_accessibility

PROGRAM="$(realpath "$1")"
START_ONLY="${2:-}"
start_x_session 1024x768
start_accessibility_bus
start_program "$PROGRAM"

# The outer frame stands at (192, 107) and measures 589 x 300.
OUTER="$(outer_frame "$WINDOW")"
[ "$OUTER" = "192,107 589x300" ] || fail "outer frame is $OUTER, not 192,107 589x300"
ICON_ERROR="$(window_icon_is "$WINDOW" "$HERE/../../app/mainicon.xpm" 2>&1)" || fail "window icon: $ICON_ERROR"
[ "$(window_title "$WINDOW")" = "Form1" ] || fail "the title bar shows \"$(window_title "$WINDOW")\", not Form1"
# The icon is read by Qt's own XPM reader, without loading every image plugin.
PLUGINS="$(grep -o '/imageformats/.*' "/proc/$APP/maps" | sort -u | tr '\n' ' ' || true)"
[ -z "$PLUGINS" ] || fail "image plugins were loaded at start: $PLUGINS"
# The window manager gives the new window the focus, unasked.
[ "$(xdotool getactivewindow)" = "$WINDOW" ] || fail "the window is not the active one at start"

close_and_check_status() {
    close_window "$WINDOW"
    wait_until_ended "$APP" || fail "the program did not end when closed"
    set +e
    wait "$APP"
    local status=$?
    set -e
    [ "$status" -eq 0 ] || fail "exit status $status after closing the window; log: $(cat "$WORK/program.log")"
}

if [ "$START_ONLY" = "--start-only" ]; then
    close_and_check_status
    echo "passed: started, framed at 192,107 589x300 with its title and icon, and closed with status 0"
    exit 0
fi

escaped() { printf '%s' "$1" | sed 's/&/\&amp;/g; s/</\&lt;/g; s/>/\&gt;/g'; }

check_case() {
    local name="$1" text1="$2" text2="$3"
    [ -n "$text1$text2" ] && { paste_into "$EDIT1" "$text1"; paste_into "$EDIT2" "$text2"; }
    click "$BUTTON"
    local expected1 expected2 memo1 memo2
    expected1="$(printf '%s\n' '<?xml version="1.0" encoding="Big5"?>' '<Data>' \
        "<L1>$(escaped "$text1")</L1>" "<L2>$(escaped "$text2")</L2>" '</Data>')"
    expected2="$(printf '%s\n' "L1:$text1" "L2:$text2")"
    memo1="$(read_memo "$MEMO1")"
    memo2="$(read_memo "$MEMO2")"
    [ "$memo1" = "$expected1" ] || fail "$name: Memo1 shows"$'\n'"$memo1"$'\n'"instead of"$'\n'"$expected1"
    [ "$memo2" = "$expected2" ] || fail "$name: Memo2 shows"$'\n'"$memo2"$'\n'"instead of"$'\n'"$expected2"
    # Selecting all of Memo2 also made it the X primary selection, which middle clicks paste.
    [ "$(xclip -selection primary -t UTF8_STRING -o)" = "$expected2" ] || fail "$name: the primary selection is not Memo2's text"
    [ ! -e DataXML.xml ] || fail "$name: DataXML.xml was left behind"
    echo "passed: $name"
}

# A click that fails shows a message box of the program, titled with its name
# and focused, which Return dismisses; the window goes on.
check_error_box() {
    local name="$1" message="$2" dialog alert expected
    dialog="$(dialog_of_program)" || fail "$name: no dialog window of the program appeared"
    [ "$(window_title "$dialog")" = "DataXML" ] || fail "$name: the box is titled \"$(window_title "$dialog")\""
    alert="$(accessible_alert)" || fail "$name: $alert"
    expected="$(printf '%s\n' DataXML "$message")"
    [ "$alert" = "$expected" ] || fail "$name: the box says"$'\n'"$alert"$'\n'"instead of"$'\n'"$expected"
    for _ in $(seq 100); do has_focus "$dialog" && break; sleep 0.1; done
    has_focus "$dialog" || fail "$name: the box does not have the focus in 10 s"
    xdotool key Return
    wait_for sh -c "! xdotool search --onlyvisible --pid $APP | grep -qx $dialog"
    echo "passed: $name is shown in a box"
}

# The start texts: nothing typed, the edits hold Edit1 and Edit2.
click "$BUTTON"
[ "$(read_memo "$MEMO2")" = "$(printf 'L1:Edit1\nL2:Edit2')" ] || fail "start texts: Memo2 does not list Edit1 and Edit2"
echo "passed: start texts"
check_case "Chinese" "中文字" "繁體 測試"
check_case "markup" "<b>&amp;</b>" "a<b & c>"
check_case "outside Big5" "😀 é" "x"
# A memo keeps a long line in blocks of its own; copying gives the line whole, no-break spaces and all.
check_case "100,000 characters" "$("$PYTHON" -c 'print(("abcde\u00a0中文字 " * 10000)[:100000], end="")')" "x"

mkdir DataXML.xml
click "$BUTTON"
# The message names the scratch file in full, as the program sees it: with the
# physical directory, whatever symbolic links the scratch directory's path has.
check_error_box "a scratch file that cannot be written" "Cannot write $(pwd -P)/DataXML.xml: Is a directory"
rmdir DataXML.xml
check_case "a click after the failed save" "saved" "again"

paste_into "$EDIT1" $'a\001b'
click "$BUTTON"
check_error_box "a control character" "Edit1 (Label1) holds the character U+0001, which XML cannot store"
check_case "a click after the refused value" "fine" "now"

[ "$(window_title "$WINDOW")" = "Form1" ] || fail "the title changed"
close_and_check_status
echo "passed: closed with status 0"
