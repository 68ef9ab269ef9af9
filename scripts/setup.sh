#!/usr/bin/env bash
# Installs what the build needs from Debian (apt-get, through sudo when not
# root), and configures and builds. Sourced by the other scripts here.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build"

# What building and running need; the fonts cover Latin and Chinese text, the
# translations Qt's own texts, Qt's translation tools (and their CMake
# functions) make the class library's catalogues.
PACKAGES=(
    cmake g++ pkg-config
    qt6-base-dev qt6-qpa-plugins libgl-dev libxml2-dev libxcb1-dev fonts-dejavu-core fonts-wqy-microhei
    qt6-translations-l10n qt6-l10n-tools qt6-tools-dev
)
# What the tests need besides: GoogleTest, a real X display with a window
# manager, X input tools and a window dumper, the settings tool that hands a
# desktop's colour scheme to Qt programs (qt6ct), an input method with its
# pinyin engine (ibus), a headless Wayland compositor with Qt's
# Wayland plugin, the accessibility bus and Python's bindings to it, to GLib and to X (for startup notification), the
# Debian packaging tools and their checkers (debhelper, lintian,
# hardening-check, the desktop-entry and AppStream validators, two launchers
# that start a desktop entry as menus do, an SVG renderer), the formatter, the static checker,
# the C library's messages in other languages, and the readers of Big5 that
# the file is checked with (ICU's converters, a JDK, which runs a Java source
# file, and libxml2's command-line tool).
TEST_PACKAGES=(
    libgtest-dev
    xvfb openbox xdotool xclip x11-utils x11-apps qt6ct ibus ibus-libpinyin
    weston qt6-wayland
    dbus at-spi2-core python3 python3-pyatspi python3-gi python3-xlib
    dpkg-dev debhelper desktop-file-utils lintian devscripts appstream libglib2.0-bin dex librsvg2-bin
    clang-format clang-tidy python3
    libc-l10n
    icu-devtools openjdk-17-jdk-headless libxml2-utils
)
# The locales the tests run the program in.
TEST_LOCALES=(de_DE.UTF-8 zh_TW.UTF-8 zh_TW.BIG5)

install_missing() {
    local missing=()
    for package in "$@"; do
        dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Generates each locale named ("de_DE.UTF-8", "zh_TW.BIG5") that is not there
# yet, with Debian's locales package: entered in /etc/locale.gen with its
# character set, then made by locale-gen, through sudo when not root.
generate_locales() {
    install_missing locales
    local missing=() locale
    for locale in "$@"; do
        # locale -a spells the character set in lower case without dashes: de_DE.utf8.
        locale -a | tr 'A-Z' 'a-z' | grep -qx "$(tr 'A-Z' 'a-z' <<<"$locale" | sed 's/-//g')" || missing+=("$locale")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    echo "Generating locales: ${missing[*]}"
    for locale in "${missing[@]}"; do
        # The line as locale.gen has it, "de_DE.UTF-8 UTF-8", commented out or not.
        local line="$locale ${locale#*.}"
        "${sudo[@]}" sed -i "s/^# *$line\$/$line/" /etc/locale.gen
        grep -qx "$line" /etc/locale.gen || echo "$line" | "${sudo[@]}" tee -a /etc/locale.gen >/dev/null
    done
    "${sudo[@]}" locale-gen --keep-existing >/dev/null
}

# One job per core, unless JOBS says otherwise.
JOBS="${JOBS:-$(nproc)}"

configure_and_build() {
    local dir="$1"
    shift
    cmake -S "$ROOT" -B "$dir" "$@" >/dev/null
    cmake --build "$dir" --parallel "$JOBS"
}
