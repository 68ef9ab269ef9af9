#!/usr/bin/env bash
# The program on a real X display in the colour schemes of a desktop, as qt6ct
# (the Qt settings tool of desktops without their own) hands them to every Qt
# program: one with a dark window and light fields, and the reverse; one with
# light buttons on a dark window, and the reverse. After a click, with text
# in every control, each control's text in the window's
# pixels (xwd) stands out from its background by at least 4.5:1, as WCAG asks.
#   palette.sh PROGRAM
# Exit status 77 (skipped) when a tool is missing.
set -euo pipefail

HERE="$(dirname "$(realpath "${BASH_SOURCE[0]}")")"
source "$HERE/x_session.sh"
require_tools Xvfb openbox xdotool xprop xwd "$PYTHON"
[ -e "$(qtpaths6 --plugin-dir 2>/dev/null || echo /usr/lib/x86_64-linux-gnu/qt6/plugins)/platformthemes/libqt6ct.so" ] ||
    { echo "skipped: qt6ct is not installed"; exit 77; }
PROGRAM="$(realpath "$1")"
start_x_session 1024x768

# A qt6ct colour scheme: the colours of the palette's roles in Qt's order
# (window text, button, light, midlight, dark, mid, text, bright text, button
# text, base, window, shadow, highlight, highlighted text, link, visited link,
# alternate base, none, tool tip base, tool tip text, placeholder text), the
# same in every state of the window.
write_scheme() {
    local colors="$2"
    printf '[ColorScheme]\nactive_colors=%s\ninactive_colors=%s\ndisabled_colors=%s\n' \
        "$colors" "$colors" "$colors" >"$1"
}
write_scheme "$WORK/dark-window.conf" "#ffeff0f1, #ff31363b, #ff474d54, #ff3a4045, #ff141618, #ff25292c, #ff232627, #ffffffff, #fffcfcfc, #fffcfcf8, #ff2a2e32, #ff0a0b0c, #ff3daee9, #ffffffff, #ff1d99f3, #ff9b59b6, #ffeff0f1, #ff000000, #ff31363b, #ffeff0f1, #80232627"
write_scheme "$WORK/light-window.conf" "#ff202020, #ffe4e4e0, #ffffffff, #fff1f1ef, #ff9f9f9c, #ffc4c4c2, #fff0f0e8, #ffffffff, #ff101018, #ff1e1e24, #ffefefef, #ff767674, #ff308cc6, #ffffffff, #ff0000ff, #ffff00ff, #ff2a2a30, #ff000000, #ffffffdc, #ff000000, #80f0f0e8"
# The form stands on the window's colour, and its labels are in the window's
# text colour, whatever colour the buttons are.
write_scheme "$WORK/light-buttons.conf" "#ffeff0f1, #ffe0e0dc, #ffffffff, #fff0f0ee, #ff8f8f8c, #ffb8b8b5, #ff232627, #ffffffff, #ff101010, #fffcfcf8, #ff2a2e32, #ff0a0b0c, #ff3daee9, #ffffffff, #ff1d99f3, #ff9b59b6, #ffeff0f1, #ff000000, #ff31363b, #ffeff0f1, #80232627"
write_scheme "$WORK/dark-buttons.conf" "#ff202020, #ff34383c, #ff505458, #ff42464a, #ff141618, #ff25292c, #ff232627, #ffffffff, #fff0f0f0, #fffcfcf8, #ffefefef, #ff767674, #ff308cc6, #ffffffff, #ff0000ff, #ffff00ff, #ff2a2a30, #ff000000, #ffffffdc, #ff000000, #80f0f0e8"

# Client-area rectangles (x y width height) of each control's text, inside its frame.
AREAS='Label1 16 96 32 13
Label2 16 120 32 13
Edit1 76 100 97 13
Edit2 76 124 97 13
BitBtn1 77 173 95 15
Memo1 212 44 193 153
Memo2 428 44 121 153'

# Prints each area's background (its most frequent colour) and the contrast of
# the pixel that stands out most from it; fails when one is below 4.5:1.
check_contrast() {
    "$PYTHON" -c '
import struct, sys
data = open(sys.argv[1], "rb").read()
header = struct.unpack(">25I", data[:100])
header_size, width, height, byte_order, bits_per_pixel, bytes_per_line, ncolors = (
    header[0], header[4], header[5], header[7], header[11], header[12], header[19])
if bits_per_pixel != 32:
    sys.exit("xwd gave %d bits per pixel" % bits_per_pixel)
pixels = data[header_size + 12 * ncolors:]
order = "<" if byte_order == 0 else ">"

def pixel(x, y):
    value = struct.unpack_from(order + "I", pixels, y * bytes_per_line + 4 * x)[0]
    return (value >> 16) & 255, (value >> 8) & 255, value & 255

def luminance(rgb):
    linear = [c / 255 / 12.92 if c / 255 <= 0.04045 else ((c / 255 + 0.055) / 1.055) ** 2.4 for c in rgb]
    return 0.2126 * linear[0] + 0.7152 * linear[1] + 0.0722 * linear[2]

def contrast(a, b):
    la, lb = luminance(a), luminance(b)
    return (max(la, lb) + 0.05) / (min(la, lb) + 0.05)

failed = False
for line in sys.argv[2].splitlines():
    name, x, y, w, h = line.split()
    x, y, w, h = int(x), int(y), int(w), int(h)
    counts = {}
    for j in range(y, y + h):
        for i in range(x, x + w):
            rgb = pixel(i, j)
            counts[rgb] = counts.get(rgb, 0) + 1
    background = max(counts, key=counts.get)
    best = max(contrast(background, rgb) for rgb in counts)
    print("%s: text %.1f:1 on #%02x%02x%02x" % ((name, best) + background))
    failed = failed or best < 4.5
sys.exit(1 if failed else 0)
' "$1" "$AREAS"
}

export XDG_CONFIG_HOME="$WORK/config" QT_QPA_PLATFORMTHEME=qt6ct
mkdir -p "$XDG_CONFIG_HOME/qt6ct"
for scheme in dark-window light-window light-buttons dark-buttons; do
    printf '[Appearance]\ncolor_scheme_path=%s\ncustom_palette=true\nstyle=Fusion\n' "$WORK/$scheme.conf" \
        >"$XDG_CONFIG_HOME/qt6ct/qt6ct.conf"
    start_program "$PROGRAM"
    # The memos then hold text (an empty one fails), and the focus stays on
    # the button: no text cursor in a field.
    click "$BUTTON"
    # The repaint after the click reaches the screen in its own time: look
    # again until every text stands out, for up to 5 s, then report the last look.
    readable=false
    for _ in $(seq 50); do
        xwd -silent -id "$WINDOW" >"$WORK/$scheme.xwd"
        REPORT="$(check_contrast "$WORK/$scheme.xwd")" && readable=true && break
        sleep 0.1
    done
    $readable || fail "$scheme: a text is hard to read:"$'\n'"$REPORT"
    echo "passed: $scheme:" $REPORT
    close_window "$WINDOW"
    wait_until_ended "$APP" || fail "$scheme: the program did not close"
done
