# A real X session for driving the program as a person would: Xvfb, openbox,
# the program started in a scratch directory, and real X input through
# xdotool and xclip. Sourced by the end-to-end test and the screenshot script.
#   start_x_session WIDTHxHEIGHT; start_program PROGRAM; then click, paste_into, read_memo.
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

start_x_session() {
    Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$WORK/display" >/dev/null 2>&1 &
    PIDS+=($!)
    wait_for test -s "$WORK/display"
    export DISPLAY=":$(cat "$WORK/display")"
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY
    openbox >/dev/null 2>&1 &
    PIDS+=($!)
    # The window manager is ready once it has announced itself on the root window.
    wait_for sh -c "xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'"
}

# Starts PROGRAM in a scratch directory, which it is then run in; sets APP and WINDOW.
start_program() {
    mkdir -p "$WORK/run"
    cd "$WORK/run"
    QT_SCALE_FACTOR="$SCALE" "$1" >"$WORK/program.log" 2>&1 &
    APP=$!
    PIDS+=($APP)
    wait_for xdotool search --onlyvisible --name '^Form1$'
    WINDOW="$(xdotool search --onlyvisible --name '^Form1$' | head -n 1)"
    wait_for sh -c "xprop -id $WINDOW _NET_FRAME_EXTENTS | grep -q ="
    sleep 0.5
}

# Client-area points inside each control.
EDIT1="124 106"; EDIT2="124 130"; BUTTON="124 180"; MEMO1="308 120"; MEMO2="488 120"

click() {
    set -- $1
    xdotool mousemove --window "$WINDOW" $(($1 * SCALE)) $(($2 * SCALE)) click 1
    sleep 0.1
}
paste_into() {
    # xclip owns the clipboard while it runs in the foreground (-quiet).
    printf '%s' "$2" | xclip -selection clipboard -t UTF8_STRING -i -quiet >/dev/null 2>&1 &
    local clipboard=$!
    sleep 0.2
    click "$1"
    xdotool key --clearmodifiers ctrl+a ctrl+v
    sleep 0.2
    kill "$clipboard" 2>/dev/null || true
}
read_memo() {
    click "$1"
    xdotool key --clearmodifiers ctrl+a ctrl+c
    sleep 0.2
    xclip -selection clipboard -t UTF8_STRING -o
}
