#!/usr/bin/env bash
# The real program as a person uses it on an X display (Xvfb with openbox),
# measured from outside: its CPU time from /proc/PID/task/*/schedstat (in
# nanoseconds, all its threads)
# - per click of the button with 1 MB pasted into Edit1 and the focus in
#   Edit1 before each click, each after a pause, in which the program gives
#   its free memory back: words, then characters that Big5 lacks ("é", 1 MB
#   of UTF-8);
# - per click of a run of clicks made one after another, each within the
#   second after the one before, with 1 MB and with 10 MB of words, and the
#   kernel's share of the run and its minor page faults (/proc/PID/stat);
# - per second left alone with the cursor blinking in Edit1;
# and its resident memory once it has been left alone for a second after a
# click with 10 MB in Edit1, in a program started afresh. The clicks are held
# against the data path alone (DATA_PATH_FLOOR) on the same values, which
# reports its own CPU time.
#   cpu_on_x.sh PROGRAM DATA_PATH_FLOOR
# Exit status 1 when a figure is over its target, 77 when a tool is missing.
set -euo pipefail

PROGRAM="$(realpath "$1")"
FLOOR="$(realpath "$2")"
CLICKS=5
IDLE_SECONDS=10
CLICK_TARGET_MS=100
IDLE_TARGET_MS=10
FLOOR_TARGET=3          # the click of words against the data path alone
LACKING_FLOOR_TARGET=2  # the click of "é" against the data path alone on the same value
LACKING_TARGET=1.5      # the click with characters Big5 lacks against the click with words
KERNEL_SHARE_TARGET=0.2 # of a run of 10 MB clicks
BYTES_PER_CHARACTER_TARGET=12
source "$(dirname "${BASH_SOURCE[0]}")/../tests/e2e/x_session.sh"
require_tools Xvfb openbox xdotool xclip xprop
start_x_session 1024x768

# CPU time of the program's threads so far, in nanoseconds; summed in
# floating point, which awk prints whole past the 2^31 of an integer format.
cpu_ns() {
    cat /proc/"$APP"/task/*/schedstat 2>/dev/null | awk '{ sum += $1 } END { printf "%.0f\n", sum }'
}
# Waits until the program has used less than $1 ns of CPU in $2 seconds, for
# at most a minute; fails with "the program $3" otherwise.
wait_for_cpu_below() {
    local before after
    after="$(cpu_ns)"
    for _ in $(seq "$(awk -v period="$2" 'BEGIN { print int(60 / period) }')"); do
        before="$after"
        sleep "$2"
        after="$(cpu_ns)"
        [ $((after - before)) -lt "$1" ] && return 0
    done
    fail "the program $3"
}
# Waits until the program has used less than 2 ms of CPU in a second (a
# blinking cursor costs about 1): its work is done, and it has been idle long
# enough to give its free memory back.
wait_until_quiet() { wait_for_cpu_below 2000000 1 "never came to rest"; }
# Waits until the program has used less than half a millisecond of CPU in a
# tenth of a second: its work is done, well within the second after which it
# would give its free memory back.
wait_until_done() { wait_for_cpu_below 500000 0.1 "never finished its work"; }
resident_kib() { awk '/^VmRSS:/ { print $2 }' "/proc/$APP/status"; }
# The program's minor page faults, and its user and system time in clock ticks, so far.
process_stat() { awk '{ print $10, $14, $15 }' "/proc/$APP/stat"; }

# Pastes $1 into Edit1 and prints the mean CPU time of CLICKS clicks, each
# with the focus back in Edit1 first, in nanoseconds. With "pause" the program
# rests before each click, long enough to give its free memory back; else the
# clicks follow each other, after four that let the heap settle, and the
# kernel's share of the run and its minor page faults per click follow on the
# same line.
clicks_ns() {
    paste_into "$EDIT1" "$1"
    local total=0 start stat_before stat_after
    if [ "$2" != pause ]; then
        for _ in 1 2 3 4; do
            click "$BUTTON"
            wait_until_done
        done
    fi
    stat_before="$(process_stat)"
    for _ in $(seq "$CLICKS"); do
        click "$EDIT1"
        if [ "$2" = pause ]; then wait_until_quiet; else wait_until_done; fi
        start="$(cpu_ns)"
        click "$BUTTON"
        if [ "$2" = pause ]; then wait_until_quiet; else wait_until_done; fi
        total=$((total + $(cpu_ns) - start))
    done
    stat_after="$(process_stat)"
    if [ "$2" = pause ]; then
        echo $((total / CLICKS))
    else
        awk -v ns=$((total / CLICKS)) -v before="$stat_before" -v after="$stat_after" -v clicks="$CLICKS" 'BEGIN {
            split(before, b); split(after, a); ticks = a[2] - b[2] + a[3] - b[3]
            printf "%d %.3f %.0f\n", ns, (ticks > 0 ? (a[3] - b[3]) / ticks : 0), (a[1] - b[1]) / clicks }'
    fi
}
# Runs clicks_ns "$@" and leaves what it prints in FIGURES. Where it fails,
# the run ends with its message, which a command substitution would swallow.
measure_clicks() {
    FIGURES="$(clicks_ns "$@")" || { echo "$FIGURES"; exit 1; }
}
# The data path's CPU time per pass on $1 bytes (of words, or with "lacking" of é).
floor_ns() { (cd "$WORK" && "$FLOOR" "$1" "$2" "${3:-words}") | awk '{ print $2 }'; }

start_program "$PROGRAM"
WORDS="$(head -c 1048576 < <(yes 'wwwww' | tr '\n' ' '))"
LACKING="$(head -c 1048576 < <(yes 'é' | tr -d '\n'))"
LARGE="$(head -c 10485760 < <(yes 'wwwww' | tr '\n' ' '))"
measure_clicks "$WORDS" pause
CLICK_NS="$FIGURES"
memo2="$(read_memo "$MEMO2")"
[ "$memo2" = "L1:$WORDS"$'\n'"L2:Edit2" ] || fail "Memo2 does not list the words (${#memo2} characters)"
measure_clicks "$WORDS" run
read -r RUN_NS RUN_SHARE RUN_FAULTS <<<"$FIGURES"

click "$EDIT1"
wait_until_quiet
start="$(cpu_ns)"
sleep "$IDLE_SECONDS"
IDLE_NS=$((($(cpu_ns) - start) / IDLE_SECONDS))

measure_clicks "$LACKING" pause
LACKING_NS="$FIGURES"
memo2="$(read_memo "$MEMO2")"
[ "$memo2" = "L1:$LACKING"$'\n'"L2:Edit2" ] || fail "Memo2 does not list the é (${#memo2} characters)"
measure_clicks "$LARGE" run
read -r LARGE_NS LARGE_SHARE LARGE_FAULTS <<<"$FIGURES"
FLOOR_NS="$(floor_ns 1048576 50)" || fail "the data path alone did not list the words"
LACKING_FLOOR_NS="$(floor_ns 1048576 10 lacking)" || fail "the data path alone did not list the é"
LARGE_FLOOR_NS="$(floor_ns 10485760 10)" || fail "the data path alone did not list 10 MB of words"

# Resident memory: a program started afresh, at rest, then left alone for a
# second after a 10 MB click.
kill "$APP"
wait "$APP" 2>/dev/null || true
start_program "$PROGRAM" "$WORK/again"
wait_until_quiet
START_KIB="$(resident_kib)"
paste_into "$EDIT1" "$LARGE"
click "$BUTTON"
wait_until_done
sleep 1.5
SETTLED_KIB="$(resident_kib)"

status=0
# Prints a line: what, the measure, and its target; a missed target sets status 1.
report() { # WHAT VALUE UNIT MOST [AGAINST]
    local verdict=""
    awk -v value="$2" -v most="$4" 'BEGIN { exit !(value <= most) }' || { verdict="  MISSED"; status=1; }
    printf '%-72s %10.2f %-10s (target at most %s%s)%s\n' "$1" "$2" "$3" "$4" "${5:+ $5}" "$verdict"
}
ms() { awk -v ns="$1" 'BEGIN { printf "%.3f", ns / 1e6 }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
report "CPU per click after a pause, 1 MB of words in Edit1, focus in Edit1" "$(ms "$CLICK_NS")" ms "$CLICK_TARGET_MS"
report "  the same against the data path alone: $(ms "$FLOOR_NS") ms" "$(ratio "$CLICK_NS" "$FLOOR_NS")" x "$FLOOR_TARGET"
printf '%-72s %10.2f ms\n' "CPU per click, one after another, 1 MB of words" "$(ms "$RUN_NS")"
report "  the same against the data path alone" "$(ratio "$RUN_NS" "$FLOOR_NS")" x "$FLOOR_TARGET"
printf '%-72s %10.2f    (%s minor page faults a click)\n' "  the kernel's share of the run" "$RUN_SHARE" "$RUN_FAULTS"
printf '%-72s %10.2f ms\n' "CPU per click, one after another, 10 MB of words" "$(ms "$LARGE_NS")"
report "  the same against the data path alone: $(ms "$LARGE_FLOOR_NS") ms" "$(ratio "$LARGE_NS" "$LARGE_FLOOR_NS")" x \
    "$FLOOR_TARGET"
report "  the kernel's share of the run ($LARGE_FAULTS minor page faults a click)" "$LARGE_SHARE" "" \
    "$KERNEL_SHARE_TARGET"
printf '%-72s %10.2f ms\n' "CPU per click after a pause, 1 MB of é (which Big5 lacks) in Edit1" "$(ms "$LACKING_NS")"
report "  the same against the data path alone on it: $(ms "$LACKING_FLOOR_NS") ms" \
    "$(ratio "$LACKING_NS" "$LACKING_FLOOR_NS")" x "$LACKING_FLOOR_TARGET"
report "  the same against the click with words" "$(ratio "$LACKING_NS" "$CLICK_NS")" x "$LACKING_TARGET"
report "CPU per idle second, cursor blinking in Edit1" "$(ms "$IDLE_NS")" ms "$IDLE_TARGET_MS"
report "Resident a second after a 10 MB click: $((SETTLED_KIB / 1024)) MiB, $((START_KIB / 1024)) MiB at start" \
    "$(awk -v a="$SETTLED_KIB" -v b="$START_KIB" 'BEGIN { printf "%.3f", (a - b) * 1024 / 10485760 }')" \
    bytes/char "$BYTES_PER_CHARACTER_TARGET"
exit $status
