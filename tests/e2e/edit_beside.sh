#!/usr/bin/env bash
# The program's edit beside Qt's QLineEdit on a real X display (Xvfb with
# openbox), with the accessibility bus and an input method (ibus with its
# pinyin engine): edit_beside.py does the same to both and compares what a user
# gets of each.
#   edit_beside.sh EDIT_BESIDE [CASE...]
# Exit status 77 (skipped) when a tool is missing.
set -euo pipefail

HERE="$(dirname "$(realpath "${BASH_SOURCE[0]}")")"
source "$HERE/session_bus.sh" "$@"
source "$HERE/x_session.sh"
require_tools Xvfb openbox xdotool xclip xwd xwininfo xprop ibus-daemon ibus
require_accessibility
[ -f /usr/share/ibus/component/libpinyin.xml ] || { echo "skipped: ibus's pinyin engine is not installed"; exit 77; }

PROGRAM="$(realpath "$1")"
shift
start_x_session 1024x768
start_accessibility_bus

# The input method keeps its settings, its bus address and what it learns in
# the test's own directories, where the program's input context finds them.
export XDG_CONFIG_HOME="$WORK/config" XDG_CACHE_HOME="$WORK/cache" XDG_DATA_HOME="$WORK/data" GSETTINGS_BACKEND=memory
mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_DATA_HOME"
ibus-daemon --panel=disable --replace >"$WORK/ibus.log" 2>&1 &
IBUS=$!
PIDS+=($IBUS)
# ibus ends its engines, which write what they learnt, before it ends itself.
trap 'ibus exit >/dev/null 2>&1 || true; wait_until_ended "$IBUS" || true; cleanup' EXIT
# ibus answers 1 even when it has set the engine: ask which one it has.
wait_for sh -c 'ibus engine libpinyin; [ "$(ibus engine)" = libpinyin ]'

cd "$WORK"
"$PYTHON" "$HERE/edit_beside.py" "$PROGRAM" "$@"
