#!/usr/bin/env bash
# A DataXML.xml that the user may not write, on a real display with real
# clicks, by a user to whom file permissions apply: the user's own read-only
# file, and another user's file in the user's directory. Each click is refused
# with a message box, read over the accessibility bus (AT-SPI) and dismissed
# with Return; the file keeps its bytes, and nothing else is left beside it.
# Root may write to any file, so as root the whole session runs as the user
# nobody, from copies of the program and the scripts, and the other user's
# file is root's.
#   protected_file.sh PROGRAM
# Exit status 77 (skipped) when a tool is missing.
set -euo pipefail

HERE="$(dirname "$(realpath "${BASH_SOURCE[0]}")")"
if [ "$(id -u)" -eq 0 ]; then
    command -v setpriv >/dev/null || { echo "skipped: setpriv is not installed"; exit 77; }
    base="$(mktemp -d)"
    trap 'rm -rf "$base"' EXIT
    chmod 755 "$base"
    # The build and the sources may lie where nobody cannot reach them.
    install -m 755 "$(realpath "$1")" "$base/dataxml"
    mkdir "$base/e2e" "$base/home" "$base/run"
    cp "$HERE"/*.sh "$base/e2e/"
    chown nobody:nogroup "$base/home" "$base/run"
    # A sanitizer's suppressions, when named, are read by the program as well.
    if [[ "${LSAN_OPTIONS:-}" =~ suppressions=([^:]*) ]]; then
        cp "${BASH_REMATCH[1]}" "$base/lsan.supp"
        LSAN_OPTIONS="${LSAN_OPTIONS/${BASH_REMATCH[1]}/$base/lsan.supp}"
    fi
    printf "root's data" >"$base/run/theirs"
    chmod 644 "$base/run/theirs"
    status=0
    HOME="$base/home" RUN_DIRECTORY="$base/run" OTHERS_FILE=theirs \
        setpriv --reuid=nobody --regid=nogroup --clear-groups -- bash "$base/e2e/protected_file.sh" "$base/dataxml" ||
        status=$?
    exit "$status"
fi

# The accessibility bus lives on a session bus of the test's own.
source "$HERE/session_bus.sh" "$@"
source "$HERE/x_session.sh"
require_tools Xvfb openbox xdotool xclip xprop
require_accessibility

start_x_session 1024x768
start_accessibility_bus
start_program "$(realpath "$1")" "${RUN_DIRECTORY:-$WORK/run}"
SCRATCH="$(pwd -P)/DataXML.xml"

state_of() { stat -c '%U %a %i' "$1" && cat "$1"; }

# Clicks the button with the file $2 under the name: the program must show the
# box with "Cannot write SCRATCH: Permission denied" and leave the file as it
# was, with nothing beside it.
check_refused() {
    local name="$1" before entries alert expected dialog
    before="$(state_of DataXML.xml)"
    entries="$(ls -A)"
    click "$BUTTON"
    dialog="$(dialog_of_program)" || fail "$name: no message box appeared"
    alert="$(accessible_alert)" || fail "$name: $alert"
    expected="$(printf '%s\n' DataXML "Cannot write $SCRATCH: Permission denied")"
    [ "$alert" = "$expected" ] || fail "$name: the box says"$'\n'"$alert"$'\n'"instead of"$'\n'"$expected"
    xdotool key Return
    wait_for sh -c "! xdotool search --onlyvisible --pid $APP | grep -qx $dialog"
    [ "$(state_of DataXML.xml)" = "$before" ] || fail "$name: the file now is $(state_of DataXML.xml)"
    [ "$(ls -A)" = "$entries" ] || fail "$name: the directory now holds $(ls -A | tr '\n' ' ')"
    echo "passed: $name is refused and keeps its bytes"
}

if [ -n "${OTHERS_FILE:-}" ]; then
    # Moved within the user's directory, the file stays the other user's.
    mv "$OTHERS_FILE" DataXML.xml
    check_refused "another user's file"
    rm -f DataXML.xml
fi

printf "the user's data" >DataXML.xml
chmod 444 DataXML.xml
check_refused "the user's read-only file"
rm -f DataXML.xml

paste_into "$EDIT1" "after"
click "$BUTTON"
memo2="$(read_memo "$MEMO2")"
[ "$memo2" = "$(printf 'L1:after\nL2:Edit2')" ] || fail "the normal click lists"$'\n'"$memo2"
[ ! -e DataXML.xml ] || fail "the normal click left DataXML.xml behind"
echo "passed: a normal click works afterwards"

close_window "$WINDOW"
wait_until_ended "$APP" || fail "the program did not end when closed"
echo "passed: closed"
