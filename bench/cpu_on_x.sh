#!/usr/bin/env bash
# CPU time of the real program as a person uses it on an X display (Xvfb with
# openbox), read from outside in /proc/PID/stat: per click of the button with
# 1 MB pasted into Edit1 and the focus in Edit1 before each click, and per
# second left alone with the cursor blinking in that edit.
#   cpu_on_x.sh PROGRAM
# Exit status 1 when a figure is over its target, 77 when a tool is missing.
set -euo pipefail

PROGRAM="$(realpath "$1")"
CLICKS=5
IDLE_SECONDS=10
CLICK_TARGET_MS=100
IDLE_TARGET_MS=10
source "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/x_session.sh"
require_tools Xvfb openbox xdotool xclip xprop
start_x_session 1024x768
start_program "$PROGRAM"

TICK_MS=$((1000 / $(getconf CLK_TCK)))
# User and system time of the program so far, in milliseconds.
cpu_ms() {
    local fields
    read -r -a fields < <(sed 's/.*) //' "/proc/$APP/stat")
    echo $(((fields[11] + fields[12]) * TICK_MS))
}
# Waits until the program has used no CPU for a second: its work is done.
wait_until_quiet() {
    local before after
    after="$(cpu_ms)"
    for _ in $(seq 60); do
        before="$after"
        sleep 1
        after="$(cpu_ms)"
        [ "$after" -eq "$before" ] && return 0
    done
    fail "the program never came to rest"
}

VALUE="$(head -c 1048576 < <(yes 'wwwww' | tr '\n' ' '))"
# The clipboard stays with xclip until the program copies from Memo2 at the end.
printf '%s' "$VALUE" | xclip -selection clipboard -t UTF8_STRING -i -quiet >/dev/null 2>&1 &
PIDS+=($!)
sleep 0.2
click "$EDIT1"
xdotool key --clearmodifiers ctrl+a ctrl+v

total=0
for _ in $(seq "$CLICKS"); do
    click "$EDIT1"
    sleep 2 # the focus is back in Edit1 and repainted there
    start="$(cpu_ms)"
    click "$BUTTON"
    wait_until_quiet
    total=$((total + $(cpu_ms) - start))
done
CLICK_MS_X10=$((total * 10 / CLICKS))

click "$EDIT1"
sleep 2
start="$(cpu_ms)"
sleep "$IDLE_SECONDS"
IDLE_MS_X10=$(((($(cpu_ms) - start)) * 10 / IDLE_SECONDS))

memo2="$(read_memo "$MEMO2")"
[ "$memo2" = "L1:$VALUE"$'\n'"L2:Edit2" ] || fail "Memo2 does not list the pasted value (${#memo2} characters)"

status=0
report() { # WHAT VALUE_X10 TARGET
    local verdict=""
    [ "$2" -lt $(($3 * 10)) ] || { verdict="  MISSED"; status=1; }
    printf '%-52s %6d.%d ms  (target under %d ms)%s\n' "$1" $(($2 / 10)) $(($2 % 10)) "$3" "$verdict"
}
report "CPU per click, 1 MB in Edit1, focus in Edit1" "$CLICK_MS_X10" "$CLICK_TARGET_MS"
report "CPU per idle second, cursor blinking in Edit1" "$IDLE_MS_X10" "$IDLE_TARGET_MS"
exit $status
