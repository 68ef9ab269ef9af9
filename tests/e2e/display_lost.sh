#!/usr/bin/env bash
# The X server goes away under the running program, as when the session
# ends: Qt then ends the process with status 1 from inside its event loop,
# and the program must go quietly, without a crash or a sanitizer's report.
#   display_lost.sh PROGRAM
# Exit status 77 (skipped) when a tool is missing.
set -euo pipefail

HERE="$(dirname "$(realpath "${BASH_SOURCE[0]}")")"
source "$HERE/x_session.sh"
require_tools Xvfb openbox xdotool xprop

PROGRAM="$(realpath "$1")"
start_x_session 800x600
start_program "$PROGRAM"
click "$BUTTON" # a click first, so that every widget has been used and painted

kill "${PIDS[0]}" # the X server, started first
status=0
wait "$APP" || status=$?
grep -q "Sanitizer" "$WORK/program.log" && fail "a sanitizer reported an error as the program ended"
[ "$status" -eq 1 ] || fail "the program ended with status $status when the display went away; Qt's status is 1"
echo "PASSED: the program ended with status 1 when the display went away"
