#!/usr/bin/env bash
# Signals to the running program on a real X display. SIGTERM and SIGINT,
# during a long click or while a message box is open, ask it to close: it
# ends with status 0 as after a close, and leaves nothing in its working
# directory, no scratch file and no temporary one. Under a file-size limit
# (ulimit -f), a click that writes past it is reported as a failed write
# (the box read over AT-SPI), instead of SIGXFSZ ending the program.
#   signals.sh PROGRAM
# Exit status 77 (skipped) when a tool is missing.
set -euo pipefail

HERE="$(dirname "$(realpath "${BASH_SOURCE[0]}")")"
# The accessibility bus lives on a session bus of the test's own.
source "$HERE/session_bus.sh" "$@"
source "$HERE/x_session.sh"
require_tools Xvfb openbox xdotool xclip xprop mkfifo
require_accessibility

PROGRAM="$(realpath "$1")"
start_x_session 1024x768
start_accessibility_bus

# 10 MB of words, whose click takes long enough to be interrupted.
words="$WORK/words"
# (yes ends by SIGPIPE once head has its bytes.)
{ yes 'a few words' || true; } | head -c 10000000 | tr '\n' ' ' >"$words"

# Waits for the program to end by itself; fails unless with status 0.
expect_closed() {
    local status=0
    wait_until_ended "$APP" || fail "$1: the program did not end"
    wait "$APP" || status=$?
    [ "$status" -eq 0 ] || fail "$1: the program ended with status $status, not 0 as after a close"
}

for signal in TERM INT; do
    start_program "$PROGRAM" "$WORK/long click, SIG$signal"
    paste_file_into "$EDIT1" "$words"
    click "$BUTTON"
    # The signal comes once the click has begun to write.
    for _ in $(seq 3000); do compgen -G 'DataXML.xml*' >/dev/null && break; sleep 0.01; done
    compgen -G 'DataXML.xml*' >/dev/null || fail "SIG$signal: no file of the click's was seen in 30 s"
    kill -"$signal" "$APP"
    expect_closed "SIG$signal during a click"
    [ -z "$(ls -A)" ] || fail "SIG$signal during a click left $(ls -A | tr '\n' ' ')"
    echo "passed: SIG$signal during a click closes the program and leaves nothing"
done

start_program "$PROGRAM" "$WORK/box"
mkfifo DataXML.xml
click "$BUTTON"
dialog_of_program >/dev/null || fail "no message box appeared for a named pipe"
kill -TERM "$APP"
expect_closed "SIGTERM with a message box open"
[ "$(ls -A)" = DataXML.xml ] && [ -p DataXML.xml ] || fail "SIGTERM with a box open left $(ls -A | tr '\n' ' ')"
echo "passed: SIGTERM with a message box open closes the program"

# At most 8 KiB per file: a click with 20,000 characters in Edit1 writes past it.
limited="$WORK/limited"
printf '#!/bin/sh\nulimit -f 8\nexec "%s"\n' "$PROGRAM" >"$limited"
chmod +x "$limited"
start_program "$limited" "$WORK/file-size limit"
head -c 20000 "$words" >"$WORK/20000"
paste_file_into "$EDIT1" "$WORK/20000"
click "$BUTTON"
dialog="$(dialog_of_program)" || fail "no message box appeared under the file-size limit; the program $(kill -0 "$APP" 2>/dev/null && echo runs || echo ended)"
alert="$(accessible_alert)" || fail "$alert"
expected="$(printf '%s\n' DataXML "Cannot write $(pwd -P)/DataXML.xml: File too large")"
[ "$alert" = "$expected" ] || fail "under the file-size limit the box says"$'\n'"$alert"$'\n'"instead of"$'\n'"$expected"
xdotool key Return
wait_for sh -c "! xdotool search --onlyvisible --pid $APP | grep -qx $dialog"
[ -z "$(ls -A)" ] || fail "the failed write left $(ls -A | tr '\n' ' ')"
close_window "$WINDOW"
expect_closed "closing after the failed write"
echo "passed: a write past the file-size limit is reported, and leaves nothing"
