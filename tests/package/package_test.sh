#!/usr/bin/env bash
# Builds the Debian package from BUILD_DIR and checks it: its files, its
# dependencies, that apt can install it here, and that the packaged program
# starts and closes on a real display.
#   package_test.sh BUILD_DIR
set -euo pipefail

BUILD="$(realpath "$1")"
HERE="$(dirname "$(realpath "${BASH_SOURCE[0]}")")"
for tool in cpack dpkg-deb dpkg-shlibdeps desktop-file-validate apt-get; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

cpack -G DEB -B "$WORK" --config "$BUILD/CPackConfig.cmake" >/dev/null
PACKAGE="$(ls "$WORK"/dataxml_*.deb)"

# Its files.
CONTENTS="$(dpkg-deb -c "$PACKAGE" | awk '{print $6}')"
for file in ./usr/bin/dataxml ./usr/share/applications/dataxml.desktop \
    ./usr/share/icons/hicolor/32x32/apps/dataxml.xpm ./usr/share/doc/dataxml/README.md; do
    grep -qx "$file" <<<"$CONTENTS" || fail "the package lacks $file"
done

# Its dependencies: those read off the binary, and the platform plugins that Qt loads at run time.
DEPENDS="$(dpkg-deb -f "$PACKAGE" Depends)"
for dependency in libqt6widgets6 libqt6gui6 libqt6core6 libxml2 libxcb1 libstdc++6 libc6 qt6-qpa-plugins; do
    grep -q "\b$dependency\b" <<<"$DEPENDS" || fail "Depends lacks $dependency: $DEPENDS"
done

dpkg-deb -x "$PACKAGE" "$WORK/root"
desktop-file-validate "$WORK/root/usr/share/applications/dataxml.desktop" || fail "the desktop entry is not valid"
grep -qx "Exec=dataxml" "$WORK/root/usr/share/applications/dataxml.desktop" || fail "the desktop entry does not start dataxml"

# apt can resolve everything it needs on this system.
apt-get install --simulate --no-install-recommends "$PACKAGE" >"$WORK/apt.log" 2>&1 || fail "apt cannot install it: $(cat "$WORK/apt.log")"

# The packaged program starts and closes.
bash "$HERE/../e2e/end_to_end.sh" "$WORK/root/usr/bin/dataxml" --start-only
echo "passed: package $(basename "$PACKAGE")"
