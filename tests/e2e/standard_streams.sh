#!/usr/bin/env bash
# The standard streams as a session or a launcher may hand them over, on a
# real X display, while Qt writes its debug messages to standard error
# (QT_LOGGING_RULES): with all three closed, and with standard error a pipe
# whose reader has gone. Either way the program starts, a click lists what
# was typed, and the program closes with status 0. In a Big5 locale
# (zh_TW.BIG5), a directory named in that locale is shown in the box (read
# over AT-SPI) as the locale reads it, and the start-up error without a
# display reaches standard error in Big5.
#   standard_streams.sh PROGRAM
# Exit status 77 (skipped) when a tool or the locale is missing.
set -euo pipefail

HERE="$(dirname "$(realpath "${BASH_SOURCE[0]}")")"
# The accessibility bus lives on a session bus of the test's own.
source "$HERE/session_bus.sh" "$@"
source "$HERE/x_session.sh"
require_tools Xvfb openbox xdotool xclip xprop iconv locale
require_accessibility
locale -a | grep -qx zh_TW.big5 || { echo "skipped: the locale zh_TW.BIG5 is not generated (scripts/setup.sh does)"; exit 77; }

PROGRAM="$(realpath "$1")"
start_x_session 1024x768
start_accessibility_bus

# Writes the program started as the shell's line $2 would start it to the
# file $1, which start_program then starts.
started_as() {
    printf '#!/bin/sh\n%s\n' "$2" >"$1"
    chmod +x "$1"
}

# Waits for the program to close after its window was closed; fails unless with status 0.
expect_closed() {
    local status=0
    wait_until_ended "$APP" || fail "$1: the program did not end"
    wait "$APP" || status=$?
    [ "$status" -eq 0 ] || fail "$1: the program ended with status $status, not 0 as after a close"
}

# A click lists what was typed; then the window closes.
check_click_and_close() {
    paste_into "$EDIT1" "typed"
    click "$BUTTON"
    [ "$(read_memo "$MEMO2")" = "$(printf 'L1:typed\nL2:Edit2')" ] || fail "$1: Memo2 does not list what was typed"
    close_window "$WINDOW"
    expect_closed "$1"
}

# Qt's debug messages, which it writes at every turn, to standard error
# rather than to the journal.
export QT_LOGGING_RULES='*.debug=true' QT_FORCE_STDERR_LOGGING=1

started_as "$WORK/closed" "exec '$PROGRAM' <&- >&- 2>&-"
start_program "$WORK/closed"
for stream in 0 1 2; do
    [ "$(readlink "/proc/$APP/fd/$stream")" = /dev/null ] ||
        fail "with the standard streams closed, descriptor $stream is $(readlink "/proc/$APP/fd/$stream")"
done
check_click_and_close "the standard streams closed"
echo "passed: with the standard streams closed, the program starts on /dev/null for them, clicks and closes"

# (Python ignores SIGPIPE, which the program would inherit.)
started_as "$WORK/unread" "exec $PYTHON -c 'import os, signal, sys
signal.signal(signal.SIGPIPE, signal.SIG_DFL)
unread, pipe = os.pipe()
os.close(unread)
os.dup2(pipe, 2)
os.execv(sys.argv[1], sys.argv[1:])' '$PROGRAM'"
start_program "$WORK/unread"
check_click_and_close "standard error a pipe that nobody reads"
echo "passed: with standard error a pipe that nobody reads, the program clicks and closes"

unset QT_LOGGING_RULES QT_FORCE_STDERR_LOGGING

# 中文 ("Chinese"), as a directory named in a Big5 locale is named.
big5_directory="$WORK/$(printf '\xa4\xa4\xa4\xe5')"
started_as "$WORK/big5" "LANG=zh_TW.BIG5 LANGUAGE= LC_ALL= exec '$PROGRAM'"
start_program "$WORK/big5" "$big5_directory"
mkdir DataXML.xml
click "$BUTTON"
dialog="$(dialog_of_program)" || fail "Big5: no message box appeared"
alert="$(accessible_alert)" || fail "Big5: $alert"
expected="$(printf '%s\n' DataXML "無法寫入 $WORK/中文/DataXML.xml：是個目錄")"
[ "$alert" = "$expected" ] || fail "Big5: the box says"$'\n'"$alert"$'\n'"instead of"$'\n'"$expected"
xdotool key Return
wait_for sh -c "! xdotool search --onlyvisible --pid $APP | grep -qx $dialog"
close_window "$WINDOW"
expect_closed "Big5"
echo "passed: in a Big5 locale the box shows a directory named there as the locale reads it"

message="無法開啟視窗：沒有可連線的 X11 或 Wayland 顯示器（xcb：未設定 DISPLAY；wayland：未設定 XDG_RUNTIME_DIR）"
said="$(env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u QT_QPA_PLATFORM LANG=zh_TW.BIG5 LANGUAGE= LC_ALL= \
    "$PROGRAM" 2>&1 >/dev/null | od -An -tx1 || true)"
expected="$(printf 'dataxml: %s\n' "$message" | iconv -f UTF-8 -t BIG5 | od -An -tx1)"
[ "$said" = "$expected" ] || fail "Big5: without a display the program writes"$'\n'"$said"$'\n'"instead of the Big5 bytes"$'\n'"$expected"
echo "passed: in a Big5 locale the start-up error reaches standard error in Big5"
