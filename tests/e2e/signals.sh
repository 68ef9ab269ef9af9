#!/usr/bin/env bash
# Signals to the running program on a real X display. SIGTERM, SIGINT and
# SIGHUP, during a long click or while a message box is open, ask it to
# close: it ends with status 0 as after a close, and leaves nothing in its
# working directory, no scratch file and no temporary one. SIGTERM with
# clicks queued behind a long click lets no queued click run. SIGKILL while a
# click writes leaves no file under a lasting name but the scratch file's,
# which the next click removes. Under a file-size limit (ulimit -f), a click
# that writes past it is reported as a failed write (the box read over
# AT-SPI), instead of SIGXFSZ ending the program.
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

for signal in TERM INT HUP; do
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

# Counts in the file $1 the clicks that save in the working directory, a line
# for each time the scratch file's name appears there (inotify); sets WATCHER.
count_saves() {
    "$PYTHON" -c '
import ctypes, os, struct, sys
libc = ctypes.CDLL(None, use_errno=True)
watch = libc.inotify_init1(0)
IN_CREATE, IN_MOVED_TO = 0x100, 0x80
if watch < 0 or libc.inotify_add_watch(watch, b".", IN_CREATE | IN_MOVED_TO) < 0:
    sys.exit("inotify: " + os.strerror(ctypes.get_errno()))
saves = open(sys.argv[1], "w", buffering=1)
while True:
    events = os.read(watch, 65536)
    while events:
        _, _, _, length = struct.unpack_from("iIII", events)
        if events[16:16 + length].rstrip(b"\0") == b"DataXML.xml":
            saves.write("saved\n")
        events = events[16 + length:]
' "$1" &
    WATCHER=$!
    PIDS+=($WATCHER)
    wait_for test -e "$1"
}
saves_in() { wc -l <"$1"; }

# Clicks queued behind a long one: SIGTERM lets the click under way finish
# (or, where it had just finished, the next one, which was under way then),
# and no other.
start_program "$PROGRAM" "$WORK/queued clicks"
paste_file_into "$EDIT1" "$words"
count_saves "$WORK/saves"
click "$BUTTON"
xdotool click --repeat 10 --delay 5 1
for _ in $(seq 3000); do [ -s "$WORK/saves" ] && break; sleep 0.01; done
saved_before=$(saves_in "$WORK/saves")
kill -TERM "$APP"
expect_closed "SIGTERM with clicks queued"
saved_after=$(saves_in "$WORK/saves")
kill "$WATCHER"
[ $((saved_after - saved_before)) -le 1 ] ||
    fail "after SIGTERM with 11 clicks queued, $((saved_after - saved_before)) more clicks ran, after $saved_before"
[ -z "$(ls -A)" ] || fail "SIGTERM with clicks queued left $(ls -A | tr '\n' ' ')"
echo "passed: SIGTERM with clicks queued ends the program after the click under way ($saved_before, then $saved_after saved)"

# Killed outright (SIGKILL) while a click writes, which shows as a file the
# program holds in its working directory: an unnamed one, or one under a
# name beside the scratch file's.
start_program "$PROGRAM" "$WORK/killed"
paste_file_into "$EDIT1" "$words"
click "$BUTTON"
"$PYTHON" -c '
import os, signal, sys, time
pid, directory = int(sys.argv[1]), sys.argv[2]
deadline = time.monotonic() + 30
while time.monotonic() < deadline:
    for entry in os.listdir("/proc/%d/fd" % pid):
        try:
            target = os.readlink("/proc/%d/fd/%s" % (pid, entry))
        except OSError:
            continue
        if target.startswith(directory + "/") and target != directory + "/DataXML.xml":
            os.kill(pid, signal.SIGKILL)
            print(target)
            sys.exit(0)
sys.exit("the click was not seen writing in 30 s")
' "$APP" "$(pwd -P)" >"$WORK/killed-writing" || fail "SIGKILL: $(cat "$WORK/killed-writing")"
wait "$APP" || true
left="$(ls -A)"
[ -z "$left" ] || [ "$left" = DataXML.xml ] ||
    fail "SIGKILL while the click wrote $(cat "$WORK/killed-writing") left $(echo $left)"
start_program "$PROGRAM" "$WORK/killed"
click "$BUTTON"
wait_for test "$(read_memo "$MEMO2")" = "$(printf 'L1:Edit1\nL2:Edit2')"
[ -z "$(ls -A)" ] || fail "the click after SIGKILL left $(ls -A | tr '\n' ' ')"
close_window "$WINDOW"
expect_closed "closing after SIGKILL"
echo "passed: SIGKILL while a click writes leaves nothing that the next click keeps (${left:-nothing} was left)"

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
