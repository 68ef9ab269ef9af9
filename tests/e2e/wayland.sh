#!/usr/bin/env bash
# The program on a Wayland desktop without any X server: a headless Weston in
# a runtime directory of the test's own, DISPLAY unset. The program must open
# its window natively, titled "Form1" under the program's application id,
# draw into it, and end when it is told to terminate. What the program says
# to the compositor is read from the Wayland client library's own trace.
#   wayland.sh PROGRAM
# Exit status 77 (skipped) when Weston or Qt's Wayland plugin is missing.
set -euo pipefail

PROGRAM="$(realpath "$1")"
command -v weston >/dev/null || { echo "skipped: weston is not installed"; exit 77; }
ls /usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so >/dev/null 2>&1 ||
    { echo "skipped: Qt's Wayland plugin (qt6-wayland) is not installed"; exit 77; }

WORK="$(mktemp -d)" # mode 0700, as a runtime directory must be
PIDS=()
cleanup() {
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    echo "FAILED: $*"
    echo "The program said:"
    grep -av '^\[' "$WORK/program.log" || true
    exit 1
}

# Waits up to 10 s for a command to succeed.
wait_for() {
    for _ in $(seq 100); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
    fail "timed out waiting for: $*"
}

unset DISPLAY QT_QPA_PLATFORM WAYLAND_SOCKET
export XDG_RUNTIME_DIR="$WORK" WAYLAND_DISPLAY=wayland-test
# The kiosk shell offers xdg-shell without starting helper clients of its own.
weston --backend=headless-backend.so --shell=kiosk-shell.so --socket="$WAYLAND_DISPLAY" --no-config \
    --idle-time=0 >"$WORK/weston.log" 2>&1 &
PIDS+=($!)
wait_for test -S "$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY"

mkdir "$WORK/run"
cd "$WORK/run"
# What Qt's Wayland plugin and the graphics libraries it loads leave at the
# end is theirs, not the program's, whose leaks the other tests look for.
WAYLAND_DEBUG=client ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$PROGRAM" >"$WORK/program.log" 2>&1 &
APP=$!
PIDS+=($APP)

# The toplevel's title and application id, then a buffer committed to a surface.
wait_for grep -aq 'xdg_toplevel@[0-9]*\.set_title("Form1")' "$WORK/program.log"
grep -aq 'xdg_toplevel@[0-9]*\.set_app_id("io.github.dataxml.DataXML")' "$WORK/program.log" ||
    fail "the window carries no application id io.github.dataxml.DataXML"
wait_for grep -aq 'wl_surface@[0-9]*\.attach(wl_buffer@' "$WORK/program.log"
echo "passed: the window Form1 opened on Wayland and was drawn"

kill -TERM "$APP"
set +e
wait "$APP"
status=$?
set -e
# SIGTERM asks the program to close, as at the end of a session.
[ "$status" -eq 0 ] || fail "exit status $status after SIGTERM, not 0 as after a close"
echo "passed: closed on SIGTERM"
