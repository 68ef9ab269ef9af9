#!/usr/bin/env bash
# The program started from its desktop entry, as menus do, from the home
# directory: by GLib's launcher (gio launch, as GNOME's and Xfce's menus) and
# by dex (as window managers' autostart and menus that run Exec themselves).
# The entry's command is the packaged launcher alone, with nothing to quote.
# The program works in a private directory of the user's: in the runtime
# directory where there is one, else in the cache directory. A click there
# leaves a DataXML.xml in the home directory alone. Where that directory
# cannot be made, a message box says why, in the user's language, and the
# program ends once it is dismissed. The entry asks for startup notification,
# and the program ends it once its window is shown.
#   desktop_entry_test.sh ROOT   (ROOT: the package's files, unpacked)
# Exit status 77 (skipped) when a tool or a locale is missing.
set -euo pipefail

HERE="$(dirname "$(realpath "${BASH_SOURCE[0]}")")"
# The accessibility bus, which the message boxes are read on, lives on a session bus of the test's own.
source "$HERE/../e2e/session_bus.sh" "$@"
ROOT="$(realpath "$1")"
source "$HERE/../e2e/x_session.sh"
require_tools Xvfb openbox xdotool xclip xprop gio dex locale
require_accessibility
for name in de_DE.utf8 zh_TW.utf8; do
    locale -a | grep -qx "$name" || { echo "skipped: the locale $name is not generated (scripts/setup.sh does)"; exit 77; }
done
start_x_session 1024x768
start_accessibility_bus
export PATH="$ROOT/usr/bin:$PATH"

# The entry names the launcher by its installed path, which lies under ROOT here.
PACKAGED_ENTRY="$ROOT/usr/share/applications/io.github.dataxml.DataXML.desktop"
COMMAND="$(sed -n 's/^Exec=//p' "$PACKAGED_ENTRY")"
[[ "$COMMAND" =~ ^/[A-Za-z0-9/._-]+$ ]] || fail "the entry's command is not one plain path: $COMMAND"
[ -x "$ROOT$COMMAND" ] || fail "the entry's command $COMMAND is not in the package"
mkdir "$WORK/applications"
ENTRY="$WORK/applications/io.github.dataxml.DataXML.desktop"
sed "s|^Exec=/|Exec=$ROOT/|" "$PACKAGED_ENTRY" >"$ENTRY"

declare -A LAUNCHERS=([gio]="gio launch" [dex]=dex)
# Launches the entry with the launcher $1 from a new HOME, with the
# environment that follows; the home holds a DataXML.xml of the user's.
launch() {
    local launcher="$1"
    shift
    export HOME="$WORK/home"
    rm -rf "$HOME"
    mkdir -p "$HOME"
    echo "the user's own" >"$HOME/DataXML.xml"
    [ -z "${SETUP_HOME:-}" ] || (cd "$HOME" && eval "$SETUP_HOME")
    # Each returns once the program is started.
    (cd "$HOME" && env "$@" ${LAUNCHERS[$launcher]} "$ENTRY" >"$WORK/program.log" 2>&1) ||
        fail "$launcher cannot start the entry"
}

# Waits for the main window of the program launched; sets APP and WINDOW.
wait_for_window() {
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

# check_case LAUNCHER NAME EXPECTED_DIRECTORY [ENVIRONMENT...]
check_case() {
    local launcher="$1" name="$1: $2" expected="$3"
    shift 3
    launch "$launcher" "$@"
    wait_for_window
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

mkdir -m 0700 -p "$WORK/runtime"
for launcher in gio dex; do
    check_case $launcher "with a runtime directory" "$WORK/runtime/dataxml" XDG_RUNTIME_DIR="$WORK/runtime"
    check_case $launcher "without one" "$WORK/home/.cache/dataxml" -u XDG_RUNTIME_DIR -u XDG_CACHE_HOME
done
check_case dex "with a cache directory of the user's" "$WORK/cache/dataxml" -u XDG_RUNTIME_DIR \
    XDG_CACHE_HOME="$WORK/cache"
check_case dex "with a relative cache directory, which counts for none" "$WORK/home/.cache/dataxml" \
    -u XDG_RUNTIME_DIR XDG_CACHE_HOME=cache

# Where the private directory cannot be made (the cache directory is a file
# here, which no permission changes, as root too), a box says why in the
# user's language, and the program ends once it is dismissed; no window of
# the form shows.
SETUP_HOME='echo "not a directory" >.cache'
while IFS='|' read -r launcher locale message; do
    name="$launcher: in $locale, where the directory cannot be made"
    launch "$launcher" -u XDG_RUNTIME_DIR -u XDG_CACHE_HOME LANG="$locale" LANGUAGE= LC_ALL= LC_MESSAGES=
    wait_for xdotool search --onlyvisible --name '^DataXML$'
    BOX="$(xdotool search --onlyvisible --name '^DataXML$' | head -n 1)"
    APP="$(xdotool getwindowpid "$BOX")"
    PIDS+=("$APP")
    message="${message//DIRECTORY/$WORK/home/.cache/dataxml}"
    alert="$(accessible_alert)" || fail "$name: $alert"
    [ "$alert" = "$(printf '%s\n' DataXML "$message")" ] ||
        fail "$name: the box says"$'\n'"$alert"$'\n'"instead of"$'\n'"DataXML"$'\n'"$message"
    ! xdotool search --onlyvisible --name '^Form1$' >/dev/null || fail "$name: the form's window shows"
    xdotool windowactivate --sync "$BOX" key Return
    wait_until_ended "$APP" || fail "$name: the program did not end once the box was dismissed"
    echo "passed: $name: $message"
done <<'CASES'
gio|C.UTF-8|Cannot use the working directory DIRECTORY: Not a directory
gio|de_DE.UTF-8|Das Arbeitsverzeichnis DIRECTORY kann nicht verwendet werden: Ist kein Verzeichnis
gio|zh_TW.UTF-8|無法使用工作目錄 DIRECTORY：並不是一個目錄
dex|C.UTF-8|Cannot use the working directory DIRECTORY: Not a directory
CASES
SETUP_HOME=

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
launch gio XDG_RUNTIME_DIR="$WORK/runtime" DESKTOP_STARTUP_ID="$STARTUP_ID"
wait_for_window
wait_until_ended "$LISTENER" || fail "the program did not end the startup notification; the root window got: $(cat "$WORK/startup.log")"
close
echo "passed: the program ends the startup notification of its entry once its window is shown"
