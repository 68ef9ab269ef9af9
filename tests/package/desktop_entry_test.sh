#!/usr/bin/env bash
# The program started from its desktop entry, as a menu does (gio launch) from
# the home directory, works in a private directory of the user's: in the
# runtime directory where there is one, else in the cache directory. A click
# there leaves a DataXML.xml in the home directory alone. The entry asks for
# startup notification, and the program ends it once its window is shown.
#   desktop_entry_test.sh ROOT   (ROOT: the package's files, unpacked)
# Exit status 77 (skipped) when a tool is missing.
set -euo pipefail

ROOT="$(realpath "$1")"
ENTRY="$ROOT/usr/share/applications/io.github.dataxml.DataXML.desktop"
source "$(dirname "${BASH_SOURCE[0]}")/../e2e/x_session.sh"
require_tools Xvfb openbox xdotool xclip xprop gio
start_x_session 1024x768
export PATH="$ROOT/usr/bin:$PATH"

# Launches the entry from HOME with the given environment; sets APP, WINDOW.
launch() {
    export HOME="$WORK/home"
    rm -rf "$HOME"
    mkdir -p "$HOME"
    echo "the user's own" >"$HOME/DataXML.xml"
    (cd "$HOME" && env "$@" gio launch "$ENTRY" >"$WORK/program.log" 2>&1)
    wait_for xdotool search --onlyvisible --name '^Form1$'
    WINDOW="$(xdotool search --onlyvisible --name '^Form1$' | head -n 1)"
    APP="$(xdotool getwindowpid "$WINDOW")"
    PIDS+=("$APP")
    wait_for sh -c "xprop -id $WINDOW _NET_FRAME_EXTENTS | grep -q ="
    wait_for window_settled "$WINDOW"
}

close() {
    close_window "$WINDOW"
    wait_for sh -c "! kill -0 $APP"
}

check_case() {
    local name="$1" expected="$2"
    shift 2
    launch "$@"
    [ "$(readlink "/proc/$APP/exe")" = "$ROOT/usr/bin/dataxml" ] || fail "$name: the entry did not start the packaged program"
    # A desktop shell on X11 finds a window's entry by the class in its WM_CLASS.
    local class
    class="$(xprop -id "$WINDOW" WM_CLASS | sed -n 's/^WM_CLASS(STRING) = ".*", "\(.*\)"$/\1/p')"
    [ "$class" = "$(sed -n 's/^StartupWMClass=//p' "$ENTRY")" ] || fail "$name: the window's class $class is not the entry's"
    local directory
    directory="$(readlink "/proc/$APP/cwd")"
    [ "$directory" = "$expected" ] || fail "$name: works in $directory, not in $expected"
    [ "$(stat -c %a "$directory")" = 700 ] || fail "$name: $directory is open to others ($(stat -c %a "$directory"))"
    click "$BUTTON"
    [ "$(read_memo "$MEMO2")" = "$(printf 'L1:Edit1\nL2:Edit2')" ] || fail "$name: the click did not list the start texts"
    [ "$(cat "$HOME/DataXML.xml")" = "the user's own" ] || fail "$name: a click changed ~/DataXML.xml"
    [ ! -e "$directory/DataXML.xml" ] || fail "$name: the click left $directory/DataXML.xml"
    close
    echo "passed: $name: works in $directory"
}

mkdir -m 0700 "$WORK/runtime"
check_case "with a runtime directory" "$WORK/runtime/dataxml" XDG_RUNTIME_DIR="$WORK/runtime"
check_case "without one" "$WORK/home/.cache/dataxml" -u XDG_RUNTIME_DIR -u XDG_CACHE_HOME

# A launcher that offers busy feedback (startup notification) does so for an
# entry that asks for it, hands the program an id in DESKTOP_STARTUP_ID and
# ends the feedback when the program, its window shown, says "remove" for
# that id on the root window.
/usr/bin/python3 -c 'import Xlib' 2>/dev/null || { echo "skipped: startup notification: python3-xlib is not installed"; exit 77; }
[ "$(sed -n 's/^StartupNotify=//p' "$ENTRY")" = true ] || fail "the entry does not ask for startup notification"
STARTUP_ID="dataxml-test-$$_TIME0"
/usr/bin/python3 -c '
import sys
from Xlib import X, display
screen = display.Display()
screen.screen().root.change_attributes(event_mask=X.PropertyChangeMask)
begin, more = screen.intern_atom("_NET_STARTUP_INFO_BEGIN"), screen.intern_atom("_NET_STARTUP_INFO")
screen.sync()
open(sys.argv[2], "w").close()
pending = {}
while True:
    event = screen.next_event()
    if event.type != X.ClientMessage or event.client_type not in (begin, more):
        continue
    # A message comes in pieces of 20 bytes from one window, up to a zero byte.
    text = (b"" if event.client_type == begin else pending.get(event.window.id, b"")) + bytes(event.data[1])
    if b"\0" not in text:
        pending[event.window.id] = text
        continue
    pending.pop(event.window.id, None)
    message = text.split(b"\0")[0].decode()
    print(message, flush=True)
    if message.startswith("remove:") and "ID=" + sys.argv[1] in message:
        break
' "$STARTUP_ID" "$WORK/listening" >"$WORK/startup.log" 2>&1 &
LISTENER=$!
PIDS+=("$LISTENER")
wait_for test -e "$WORK/listening"
launch XDG_RUNTIME_DIR="$WORK/runtime" DESKTOP_STARTUP_ID="$STARTUP_ID"
wait_until_ended "$LISTENER" || fail "the program did not end the startup notification; the root window got: $(cat "$WORK/startup.log")"
close
echo "passed: the program ends the startup notification of its entry once its window is shown"
