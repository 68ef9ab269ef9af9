#!/usr/bin/env bash
# The real program as a person uses it on an X display (Xvfb with openbox),
# measured from outside: its CPU time from /proc/PID/task/*/schedstat (in
# nanoseconds, all its threads) per click of the button with 1 MB pasted into
# Edit1 and the focus in Edit1 before each click, words and then characters
# that Big5 lacks ("é", 1 MB of UTF-8); per second left alone with the cursor
# blinking in that edit; and its resident memory once a click with 10 MB in
# Edit1 has settled, in a program started afresh. The click is held against
# the data path alone (DATA_PATH_FLOOR), which reports its own CPU time.
#   cpu_on_x.sh PROGRAM DATA_PATH_FLOOR
# Exit status 1 when a figure is over its target, 77 when a tool is missing.
set -euo pipefail

PROGRAM="$(realpath "$1")"
FLOOR="$(realpath "$2")"
CLICKS=5
IDLE_SECONDS=10
CLICK_TARGET_MS=100
IDLE_TARGET_MS=10
FLOOR_TARGET=3       # the click against the data path alone
LACKING_TARGET=1.5   # the click with characters Big5 lacks against the click with words
BYTES_PER_CHARACTER_TARGET=12
source "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/x_session.sh"
require_tools Xvfb openbox xdotool xclip xprop
start_x_session 1024x768

# CPU time of the program's threads so far, in nanoseconds.
cpu_ns() {
    cat /proc/"$APP"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { printf "%d\n", sum }'
}
# Waits until the program has used less than 2 ms of CPU in a second (a
# blinking cursor costs about 1): its work is done.
wait_until_quiet() {
    local before after
    after="$(cpu_ns)"
    for _ in $(seq 60); do
        before="$after"
        sleep 1
        after="$(cpu_ns)"
        [ $((after - before)) -lt 2000000 ] && return 0
    done
    fail "the program never came to rest"
}
resident_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$APP/status"; }

# Pastes $1 into Edit1 and prints the mean CPU time of CLICKS clicks, each
# with the focus back in Edit1 first, in nanoseconds.
clicks_ns() {
    paste_into "$EDIT1" "$1"
    local total=0 start
    for _ in $(seq "$CLICKS"); do
        click "$EDIT1"
        wait_until_quiet # the focus is back in Edit1 and repainted there
        start="$(cpu_ns)"
        click "$BUTTON"
        wait_until_quiet
        total=$((total + $(cpu_ns) - start))
    done
    echo $((total / CLICKS))
}

start_program "$PROGRAM"
WORDS="$(head -c 1048576 < <(yes 'wwwww' | tr '\n' ' '))"
LACKING="$(head -c 1048576 < <(yes 'é' | tr -d '\n'))"
CLICK_NS="$(clicks_ns "$WORDS")"
memo2="$(read_memo "$MEMO2")"
[ "$memo2" = "L1:$WORDS"$'\n'"L2:Edit2" ] || fail "Memo2 does not list the words (${#memo2} characters)"

click "$EDIT1"
wait_until_quiet
start="$(cpu_ns)"
sleep "$IDLE_SECONDS"
IDLE_NS=$((($(cpu_ns) - start) / IDLE_SECONDS))

LACKING_NS="$(clicks_ns "$LACKING")"
memo2="$(read_memo "$MEMO2")"
[ "$memo2" = "L1:$LACKING"$'\n'"L2:Edit2" ] || fail "Memo2 does not list the é (${#memo2} characters)"
FLOOR_NS="$(cd "$WORK" && "$FLOOR" 1048576 20)" || fail "the data path alone did not list the words"

# Resident memory: a program started afresh, at rest, then after a 10 MB click.
kill "$APP"
wait "$APP" 2>/dev/null || true
start_program "$PROGRAM" "$WORK/again"
wait_until_quiet
START_KIB="$(resident_kib)"
LARGE="$(head -c 10485760 < <(yes 'wwwww' | tr '\n' ' '))"
paste_into "$EDIT1" "$LARGE"
click "$BUTTON"
wait_until_quiet
SETTLED_KIB="$(resident_kib)"

status=0
# Prints a line: what, the measure, and its target; a missed target sets status 1.
report() { # WHAT VALUE UNIT MOST [AGAINST]
    local verdict=""
    awk -v value="$2" -v most="$4" 'BEGIN { exit !(value <= most) }' || { verdict="  MISSED"; status=1; }
    printf '%-64s %10.2f %-10s (target at most %s%s)%s\n' "$1" "$2" "$3" "$4" "${5:+ $5}" "$verdict"
}
ms() { awk -v ns="$1" 'BEGIN { printf "%.3f", ns / 1e6 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
report "CPU per click, 1 MB of words in Edit1, focus in Edit1" "$(ms "$CLICK_NS")" ms "$CLICK_TARGET_MS"
report "  the same against the data path alone: $(ms "$FLOOR_NS") ms" "$(ratio "$CLICK_NS" "$FLOOR_NS")" x "$FLOOR_TARGET"
printf '%-64s %10.2f ms\n' "CPU per click, 1 MB of é (which Big5 lacks) in Edit1" "$(ms "$LACKING_NS")"
report "  the same against the click with words" "$(ratio "$LACKING_NS" "$CLICK_NS")" x "$LACKING_TARGET"
report "CPU per idle second, cursor blinking in Edit1" "$(ms "$IDLE_NS")" ms "$IDLE_TARGET_MS"
report "Resident after a settled 10 MB click: $((SETTLED_KIB / 1024)) MiB, $((START_KIB / 1024)) MiB at start" \
    "$(awk -v a="$SETTLED_KIB" -v b="$START_KIB" 'BEGIN { printf "%.3f", (a - b) * 1024 / 10485760 }')" \
    bytes/char "$BYTES_PER_CHARACTER_TARGET"
exit $status
