#!/usr/bin/env bash
# Makes docs/screenshot.png from the real program under Xvfb, after a click
# with Chinese and markup in the edits, and docs/screenshot-scale2.png of the
# same at QT_SCALE_FACTOR=2.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

install_missing "${PACKAGES[@]}" xvfb openbox xdotool xclip x11-utils imagemagick
configure_and_build "$BUILD" -DDATAXML_TESTS=OFF
mkdir -p "$ROOT/docs"

shoot() {
    # Each picture in a session of its own, at the scale given.
    SCALE="$1" bash -c '
        set -euo pipefail
        source "$0/tests/e2e/x_session.sh"
        start_x_session 1600x1000
        start_program "$0/build/app/dataxml"
        paste_into "$EDIT1" "中文 <b>&amp;</b>"
        paste_into "$EDIT2" "繁體 a<b"
        click "$BUTTON"
        sleep 0.5
        read -r LEFT RIGHT TOP BOTTOM < <(xprop -id "$WINDOW" _NET_FRAME_EXTENTS | sed "s/.*= //; s/,//g")
        eval "$(xwininfo -id "$WINDOW" | awk "/Absolute upper-left X/ {print \"X=\" \$4} /Absolute upper-left Y/ {print \"Y=\" \$4} /Width:/ {print \"W=\" \$2} /Height:/ {print \"H=\" \$2}")"
        import -window root -crop "$((W + LEFT + RIGHT))x$((H + TOP + BOTTOM))+$((X - LEFT))+$((Y - TOP))" +repage "$1"
        echo "wrote $1"
    ' "$ROOT" "$2"
}
shoot 1 "$ROOT/docs/screenshot.png"
shoot 2 "$ROOT/docs/screenshot-scale2.png"
