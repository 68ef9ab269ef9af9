#!/usr/bin/env bash
# The program's messages in the user's language, on a real X display: in a
# German and in a Traditional Chinese session (the locale, and LANGUAGE
# before it), the message boxes of a click, for each kind of thing that may
# stand under the scratch file's name and for a value that XML cannot hold,
# read over the accessibility bus (AT-SPI), speak that language, the system's
# reason in them included; and so does the message on standard error where
# no display can be reached.
#   languages.sh PROGRAM
# Exit status 77 (skipped) when a tool or one of the locales is missing.
set -euo pipefail

HERE="$(dirname "$(realpath "${BASH_SOURCE[0]}")")"
# The accessibility bus lives on a session bus of the test's own.
source "$HERE/session_bus.sh" "$@"
source "$HERE/x_session.sh"
require_tools Xvfb openbox xdotool xclip xprop locale
require_accessibility
for name in de_DE.utf8 zh_TW.utf8; do
    locale -a | grep -qx "$name" || { echo "skipped: the locale $name is not generated (scripts/setup.sh does)"; exit 77; }
done

PROGRAM="$(realpath "$1")"
start_x_session 1024x768
start_accessibility_bus

# Each box in one language: what provokes it, then what it says, with FILE
# standing for the scratch file's full name.
expected() {
    case "$1:$2" in
    de:directory) echo "FILE kann nicht geschrieben werden: Ist ein Verzeichnis" ;;
    de:link) echo "FILE kann nicht geschrieben werden: Es ist ein symbolischer Link" ;;
    de:pipe) echo "FILE kann nicht geschrieben werden: Es ist eine benannte Pipe" ;;
    de:second-name) echo "FILE kann nicht geschrieben werden: Die Datei hat noch weitere Namen" ;;
    de:control) echo "Edit1 (Label1) enthält das Zeichen U+0001, das XML nicht speichern kann" ;;
    zh_TW:directory) echo "無法寫入 FILE：是個目錄" ;;
    zh_TW:link) echo "無法寫入 FILE：這是符號連結" ;;
    zh_TW:pipe) echo "無法寫入 FILE：這是具名管道" ;;
    zh_TW:second-name) echo "無法寫入 FILE：此檔案還有其他名稱" ;;
    zh_TW:control) echo "Edit1（Label1）含有字元 U+0001，XML 無法儲存此字元" ;;
    esac
}

# Provokes the box $1 with a click; undo $1 takes its cause away again.
provoke() {
    case "$1" in
    directory) mkdir DataXML.xml ;;
    link) ln -s elsewhere DataXML.xml ;;
    pipe) mkfifo DataXML.xml ;;
    second-name) echo "another file" >other && ln other DataXML.xml ;;
    control) paste_into "$EDIT1" $'a\001b' ;;
    esac
    click "$BUTTON"
}
undo() {
    case "$1" in
    directory) rmdir DataXML.xml ;;
    link | pipe) rm DataXML.xml ;;
    second-name) rm DataXML.xml other ;;
    control) paste_into "$EDIT1" "Edit1" ;;
    esac
}

# Runs the program in the locale $2 with LANGUAGE=$3 and reads each box in the language $1.
check_language() {
    local language="$1" box alert message session="LANG=$2 LANGUAGE=$3"
    export LANG="$2" LANGUAGE="$3"
    start_program "$PROGRAM"
    for box in directory link pipe second-name control; do
        provoke "$box"
        message="$(expected "$language" "$box")"
        message="${message//FILE/$(pwd -P)/DataXML.xml}"
        alert="$(accessible_alert)" || fail "$session: $box: $alert"
        [ "$alert" = "$(printf '%s\n' DataXML "$message")" ] ||
            fail "$session: the box for $box says"$'\n'"$alert"$'\n'"instead of"$'\n'"DataXML"$'\n'"$message"
        xdotool key Return
        wait_for sh -c "[ \$(xdotool search --onlyvisible --pid $APP | wc -l) -eq 1 ]"
        undo "$box"
        echo "passed: $session: $box: $message"
    done
    close_window "$WINDOW"
    wait_until_ended "$APP" || fail "$session: the program did not close"
}

unset LC_ALL LC_MESSAGES
check_language de de_DE.UTF-8 ""
check_language zh_TW zh_TW.UTF-8 ""
# LANGUAGE comes before the locale, as in every program of the desktop.
check_language zh_TW de_DE.UTF-8 zh_TW:de

# Without a display the program says so before any window could show it, on
# standard error: in the user's language too.
while IFS='|' read -r locale message; do
    said="$(env -u DISPLAY -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR -u QT_QPA_PLATFORM LANG="$locale" LANGUAGE= \
        "$PROGRAM" 2>&1 >/dev/null)" && fail "$locale: the program started without a display"
    [ "$said" = "dataxml: $message" ] || fail "$locale: without a display the program says"$'\n'"$said"$'\n'"instead of"$'\n'"dataxml: $message"
    echo "passed: $locale: without a display: $message"
done <<'MESSAGES'
de_DE.UTF-8|Es kann kein Fenster geöffnet werden: Keine X11- oder Wayland-Anzeige ist erreichbar (xcb: DISPLAY ist nicht gesetzt; wayland: XDG_RUNTIME_DIR ist nicht gesetzt)
zh_TW.UTF-8|無法開啟視窗：沒有可連線的 X11 或 Wayland 顯示器（xcb：未設定 DISPLAY；wayland：未設定 XDG_RUNTIME_DIR）
MESSAGES
