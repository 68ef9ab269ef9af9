#!/usr/bin/env bash
# Installs what the build needs from Debian (apt-get, through sudo when not
# root), and configures and builds. Sourced by the other scripts here.
set -euo pipefail

ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD="$ROOT/build"

# What building and running need; the fonts cover Latin and Chinese text, the
# translations Qt's own texts.
PACKAGES=(
    cmake g++ pkg-config
    qt6-base-dev qt6-qpa-plugins libgl-dev libxml2-dev libxcb1-dev fonts-dejavu-core fonts-wqy-microhei
    qt6-translations-l10n
)
# What the tests need besides: GoogleTest, a real X display with a window
# manager, X input tools and a window dumper, the settings tool that hands a
# desktop's colour scheme to Qt programs (qt6ct), a headless Wayland
# compositor with the toolkit's Wayland plugin, the accessibility bus with its
# Python bindings, the Debian packaging tools and their checkers (lintian,
# hardening-check, the desktop-entry and AppStream validators, a launcher that
# starts a desktop entry as a menu does, an SVG renderer), the formatter and
# the static checker.
TEST_PACKAGES=(
    libgtest-dev
    xvfb openbox xdotool xclip x11-utils x11-apps qt6ct
    weston qt6-wayland
    dbus at-spi2-core python3 python3-pyatspi
    dpkg-dev desktop-file-utils lintian devscripts appstream libglib2.0-bin librsvg2-bin
    clang-format clang-tidy python3
)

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

# One job per core, unless JOBS says otherwise.
JOBS="${JOBS:-$(nproc)}"

configure_and_build() {
    local dir="$1"
    shift
    cmake -S "$ROOT" -B "$dir" "$@" >/dev/null
    cmake --build "$dir" --parallel "$JOBS"
}
