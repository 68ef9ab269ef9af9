# A real X session for driving the program as a person would: Xvfb, openbox,
# the program started in a scratch directory, and real X input through
# xdotool and xclip. Sourced by the end-to-end test and the screenshot script.
#   start_x_session WIDTHxHEIGHT; [start_accessibility_bus;] start_program PROGRAM;
#   then click, paste_into, paste_file_into, read_memo, outer_frame, window_title, window_icon_is,
#   close_window,
#   dialog_of_program, accessible_alert.
# SCALE (default 1) is the program's QT_SCALE_FACTOR; points are given unscaled.

SCALE="${SCALE:-1}"
WORK="$(mktemp -d)"
PIDS=()
cleanup() {
    for pid in "${PIDS[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    echo "FAILED: $*"
    [ -s "$WORK/program.log" ] && { echo "The program said:"; cat "$WORK/program.log"; }
    exit 1
}

# Waits up to 30 s for a command to succeed.
wait_for() {
    for _ in $(seq 300); do "$@" >/dev/null 2>&1 && return 0; sleep 0.1; done
    fail "timed out waiting for: $*"
}

require_tools() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
    done
}
# Skips (status 77) unless the accessibility bus can be started and read:
# D-Bus's tools and Python with its AT-SPI bindings.
require_accessibility() {
    require_tools dbus-send dbus-update-activation-environment "$PYTHON"
    "$PYTHON" -c 'import pyatspi' 2>/dev/null || { echo "skipped: the AT-SPI bindings are not installed"; exit 77; }
}

start_x_session() {
    Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$WORK/display" >/dev/null 2>&1 &
    PIDS+=($!)
    wait_for test -s "$WORK/display"
    export DISPLAY=":$(cat "$WORK/display")"
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY
    start_window_manager
}

# Starts openbox and waits until it has announced itself on the root window.
# About one full test run in seven, openbox never got there and the test
# timed out; openbox is then started once more in place of the first.
start_window_manager() {
    local attempt pid
    for attempt in 1 2 3; do
        openbox >"$WORK/openbox.log" 2>&1 &
        pid=$!
        PIDS+=($pid)
        for _ in $(seq 100); do
            xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
            sleep 0.1
        done
        echo "openbox did not start in 10 s (attempt $attempt); it said: $(cat "$WORK/openbox.log")" >&2
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    fail "openbox did not start in three attempts"
}

# The Debian interpreter, whose packages include the AT-SPI bindings.
PYTHON=/usr/bin/python3

# Starts the accessibility bus on the current session bus and makes Qt
# programs started afterwards publish their widgets on it. Qt joins the bus
# only if it is already running when the program starts. The bus gets a
# runtime directory of its own: without one it would put its socket in
# ~/.cache, where every other session of the same user puts it too.
start_accessibility_bus() {
    export XDG_RUNTIME_DIR="$WORK/runtime"
    mkdir -m 700 "$XDG_RUNTIME_DIR"
    dbus-update-activation-environment XDG_RUNTIME_DIR
    dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress >/dev/null
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
}

# Starts PROGRAM in DIRECTORY (by default a scratch directory), made where it
# is missing, which it is then run in; sets APP and WINDOW.
#   start_program PROGRAM [DIRECTORY]
start_program() {
    mkdir -p "${2:-$WORK/run}"
    cd "${2:-$WORK/run}"
    QT_SCALE_FACTOR="$SCALE" "$1" >"$WORK/program.log" 2>&1 &
    APP=$!
    PIDS+=($APP)
    wait_for xdotool search --onlyvisible --name '^Form1$'
    WINDOW="$(xdotool search --onlyvisible --name '^Form1$' | head -n 1)"
    wait_for sh -c "xprop -id $WINDOW _NET_FRAME_EXTENTS | grep -q ="
    for _ in $(seq 300); do window_settled "$WINDOW" && return 0; sleep 0.1; done
    fail "the window did not settle in 30 s: the active window is $(xdotool getactivewindow 2>&1)," \
        "Form1 ($WINDOW) has the frame $(outer_frame "$WINDOW")"
}

# The form's outer size, unscaled.
FORM_WIDTH=589 FORM_HEIGHT=300

# Succeeds when window $1 is the active one and its outer frame has the form's
# size at SCALE, give or take Qt's rounding of the frame to its own pixels:
# the window manager has placed, framed and focused the window, and the
# program has fitted it to its outer size.
window_settled() {
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] || return 1
    local width height
    IFS=' x' read -r _ width height < <(outer_frame "$1")
    within_3 "$width" $((FORM_WIDTH * SCALE)) && within_3 "$height" $((FORM_HEIGHT * SCALE))
}
within_3() { [ $(($1 - $2)) -le 3 ] && [ $(($2 - $1)) -le 3 ]; }

# Client-area points inside each control.
EDIT1="124 106"; EDIT2="124 130"; BUTTON="124 180"; MEMO1="308 120"; MEMO2="488 120"

# Waits up to 30 s for the background process $1 to end; ends it and fails otherwise.
wait_until_ended() {
    for _ in $(seq 300); do kill -0 "$1" 2>/dev/null || return 0; sleep 0.1; done
    kill "$1"
    return 1
}

# Succeeds when the window manager manages window $1: it lists it among its clients.
window_managed() {
    xprop -root _NET_CLIENT_LIST | grep -qi "$(printf '0x%x' "$1")\b"
}

# Closes window $1 as its close button in the title bar does: once the window
# manager manages it, the window gets the WM_DELETE_WINDOW message that the
# window manager sends then (ICCCM's WM_PROTOCOLS). A key such as Alt+F4 would
# go wherever the X input focus is at that moment, not always to this window.
close_window() {
    wait_for window_managed "$1"
    "$PYTHON" -c '
import sys
from Xlib import X, display, protocol
screen = display.Display()
window = screen.create_resource_object("window", int(sys.argv[1]))
protocols, delete = screen.intern_atom("WM_PROTOCOLS"), screen.intern_atom("WM_DELETE_WINDOW")
event = protocol.event.ClientMessage(window=window, client_type=protocols, data=(32, [delete, X.CurrentTime, 0, 0, 0]))
window.send_event(event, event_mask=X.NoEventMask)
# A round trip, not a flush: when a client ends straight after writing, the X
# server may find its socket closed before reading the request, and drops it
# (XCloseDisplay of Xlib syncs first for this reason).
screen.sync()
' "$1"
}

# Clicks the client-area point $1 of the window. The program handles X input
# in the order the server delivers it, so whatever is sent afterwards reaches
# it after the click, and a clipboard read from it is answered after it too.
click() {
    set -- $1
    xdotool mousemove --window "$WINDOW" $(($1 * SCALE)) $(($2 * SCALE)) click 1
}

# Succeeds when window $1 is the active one and has the X input focus, where
# the server delivers key strokes.
has_focus() {
    [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ] && [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]
}

# Sends key strokes to the window once it has the focus: after a message box,
# the window manager gives it back in its own time.
keys_to_window() {
    wait_for has_focus "$WINDOW"
    xdotool key --clearmodifiers "$@"
}

# The window that owns the clipboard, 0 when none does.
clipboard_owner() {
    "$PYTHON" -c '
import ctypes
x = ctypes.CDLL("libX11.so.6")
x.XOpenDisplay.restype = ctypes.c_void_p
x.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
x.XInternAtom.restype = ctypes.c_ulong
x.XGetSelectionOwner.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x.XGetSelectionOwner.restype = ctypes.c_ulong
display = x.XOpenDisplay(None)
print(x.XGetSelectionOwner(display, x.XInternAtom(display, b"CLIPBOARD", 0)))
'
}

# Starts xclip offering the contents of the file $1 as the clipboard, in the
# foreground (-quiet) with the further options given, and returns once it owns
# the clipboard (it reads the whole file first); sets XCLIP to its process.
offer_clipboard_file() {
    local file=$1 before
    shift
    before="$(clipboard_owner)"
    xclip -selection clipboard -t UTF8_STRING -i -quiet "$@" <"$file" >/dev/null 2>&1 &
    XCLIP=$!
    wait_for clipboard_taken_from "$before"
}
clipboard_taken_from() { [ "$(clipboard_owner)" != "$1" ]; }
# The same with the text $1.
offer_clipboard() {
    local text=$1
    shift
    offer_clipboard_file <(printf '%s' "$text") "$@"
}

# Pastes the text $2 into the edit at $1, over all it holds.
paste_into() { paste_file_into "$1" <(printf '%s' "$2"); }
# The same with the contents of the file $2.
paste_file_into() {
    # xclip owns the clipboard until it has handed the text over once
    # (-loops 1), that is until the edit has taken it: a slow paste must not
    # get the text of the next one.
    offer_clipboard_file "$2" -loops 1
    local clipboard=$XCLIP
    click "$1"
    keys_to_window ctrl+a ctrl+v
    wait_until_ended "$clipboard" || fail "the edit at $1 did not take the pasted text in 30 s"
}
# Copies all of the memo at $1, which must hold some text, and prints what the clipboard then holds.
read_memo() {
    # xclip holds the clipboard until the memo's copy takes it over, so that
    # only the memo's fresh copy is read, however long copying takes.
    offer_clipboard ''
    local placeholder=$XCLIP
    click "$1"
    keys_to_window ctrl+a ctrl+c
    wait_until_ended "$placeholder" || fail "the memo at $1 did not copy its text in 30 s"
    xclip -selection clipboard -t UTF8_STRING -o
}

# The outer frame of window $1 in screen pixels, title bar included: "X,Y WIDTHxHEIGHT".
outer_frame() {
    local left right top bottom x y width height
    read -r left right top bottom < <(xprop -id "$1" _NET_FRAME_EXTENTS | sed 's/.*= //; s/,//g')
    read -r x y width height < <(xwininfo -id "$1" | awk '/Absolute upper-left X/ {x = $4} /Absolute upper-left Y/ {y = $4}
        /Width:/ {w = $2} /Height:/ {h = $2} END {print x, y, w, h}')
    echo "$((x - left)),$((y - top)) $((width + left + right))x$((height + top + bottom))"
}

# The title that the window manager shows: the UTF-8 _NET_WM_NAME.
window_title() {
    xprop -id "$1" _NET_WM_NAME | sed -n 's/^_NET_WM_NAME(UTF8_STRING) = "\(.*\)"$/\1/p'
}

# Succeeds when window $1 offers the window manager a 32x32 icon (_NET_WM_ICON)
# with exactly the pixels of the XPM file $2; says what differs otherwise.
window_icon_is() {
    xprop -id "$1" 32c _NET_WM_ICON | "$PYTHON" -c '
import re, sys

def xpm_pixels(path):
    """The pixels of an XPM picture as non-premultiplied ARGB, row by row."""
    strings = re.findall(r"\"([^\"]*)\"", open(path).read())
    width, height, count, chars = map(int, strings[0].split()[:4])
    colors = {}
    for line in strings[1:1 + count]:
        words = line[chars:].split()
        value = words[words.index("c") + 1]
        colors[line[:chars]] = 0 if value.lower() == "none" else 0xFF000000 | int(value[1:], 16)
    rows = strings[1 + count:1 + count + height]
    return width, height, [colors[row[x * chars:(x + 1) * chars]] for row in rows for x in range(width)]

text = sys.stdin.read()
if "=" not in text:
    sys.exit("the window has no _NET_WM_ICON")
values = [int(v) for v in re.findall(r"\d+", text.split("=", 1)[1])]
icons = {}
while len(values) >= 2:
    width, height = values[:2]
    icons[(width, height)] = values[2:2 + width * height]
    values = values[2 + width * height:]
width, height, expected = xpm_pixels(sys.argv[1])
shown = icons.get((width, height))
if shown is None:
    sys.exit("the window offers icons of %s, none of %dx%d" % (sorted(icons), width, height))
wrong = [i for i in range(len(expected)) if shown[i] != expected[i]]
if wrong:
    i = wrong[0]
    sys.exit("%d of the icon pixels differ, the first at %d,%d: %08x instead of %08x"
             % (len(wrong), i % width, i // width, shown[i], expected[i]))
' "$2"
}

# Prints the id of the program's visible dialog window, transient for its main
# window; waits up to 10 s for it.
dialog_of_program() {
    local window
    for _ in $(seq 100); do
        for window in $(xdotool search --onlyvisible --pid "$APP" 2>/dev/null); do
            if xprop -id "$window" _NET_WM_WINDOW_TYPE | grep -q _NET_WM_WINDOW_TYPE_DIALOG &&
                xprop -id "$window" WM_TRANSIENT_FOR | grep -qi "$(printf '0x%x' "$WINDOW")\$"; then
                echo "$window"
                return 0
            fi
        done
        sleep 0.1
    done
    return 1
}

# Prints the program's alert as its accessibility tree tells it (over AT-SPI):
# the alert's name on the first line, then the text of each of its labels.
# Waits up to 10 s for the alert to be published; says so when none is.
accessible_alert() {
    "$PYTHON" -c '
import sys, time, pyatspi

def alert_of(pid):
    for application in pyatspi.Registry.getDesktop(0):
        if application is not None and application.get_process_id() == pid:
            for window in application:
                if window.getRole() == pyatspi.ROLE_ALERT:
                    return window
    return None

for _ in range(100):
    alert = alert_of(int(sys.argv[1]))
    if alert is not None:
        print(alert.name)
        for child in alert:
            if child.getRole() == pyatspi.ROLE_LABEL:
                print(child.name)
        sys.exit(0)
    time.sleep(0.1)
print("the program shows no alert over AT-SPI")
sys.exit(1)
' "$APP"
}
