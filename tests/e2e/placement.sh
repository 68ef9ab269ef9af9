#!/usr/bin/env bash
# The window on a real X display with a window manager, at twice the scale
# (QT_SCALE_FACTOR=2), stands wholly on a screen too small for the form's
# place: moved, its size kept, only as far as needed; where the place fits
# it stands there. Each case on a screen of its own size.
#   placement.sh PROGRAM
# Exit status 77 (skipped) when a tool is missing.
set -euo pipefail

HERE="$(dirname "$(realpath "${BASH_SOURCE[0]}")")"
PROGRAM="$(realpath "$1")"

# Name, screen, scale, where the outer frame stands (its top left corner, in
# screen pixels). The form places its frame at 192,107 with 589x300, which is
# 384,214 with 1178x600 at twice the scale.
CASES='the place fits|1600x1000|2|384,214
past the right and bottom edges|1280x800|2|102,200
wider than the screen|1024x768|2|0,168'

# Succeeds when the numbers $1 and $2 differ by at most $3: Qt rounds the
# window manager's frame to whole pixels of its own scale.
near() { [ $(($1 - $2)) -le "$3" ] && [ $(($2 - $1)) -le "$3" ]; }

while IFS='|' read -r name screen scale expected; do
    (
        source "$HERE/x_session.sh"
        require_tools Xvfb openbox xdotool xprop xwininfo
        SCALE="$scale"
        start_x_session "$screen"
        start_program "$PROGRAM"
        frame="$(outer_frame "$WINDOW")"
        IFS=', x' read -r x y width height <<<"$frame"
        IFS=',' read -r expected_x expected_y <<<"$expected"
        near "$x" "$expected_x" 2 && near "$y" "$expected_y" 2 ||
            fail "$name: on $screen at scale $scale the frame is $frame, not at $expected"
        near "$width" $((589 * scale)) 3 && near "$height" $((300 * scale)) 3 ||
            fail "$name: the frame is $frame, not of the form's size at scale $scale"
        IFS=x read -r screen_width screen_height <<<"$screen"
        if [ "$width" -le "$screen_width" ]; then
            [ "$x" -ge 0 ] && [ $((x + width)) -le "$screen_width" ] || fail "$name: $frame runs off the screen $screen"
        fi
        [ "$y" -ge 0 ] && [ $((y + height)) -le "$screen_height" ] || fail "$name: $frame runs off the screen $screen"
        echo "passed: $name: on $screen at scale $scale the frame is $frame"
    ) || exit $? # a failure, or 77 where a tool is missing
done <<<"$CASES"
