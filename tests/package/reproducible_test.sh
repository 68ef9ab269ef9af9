#!/usr/bin/env bash
# The Debian packages of the last commit, built twice (dpkg-buildpackage) in
# two clones at two places and at two times, with file times that differ and
# in build directories of other names and places (debhelper's own inside the
# one clone, another outside the other), are the same byte for byte; their
# files carry the time of the changelog's latest entry, and lintian finds no
# error or warning in them, the debug package included.
#   reproducible_test.sh SOURCE_DIR
# Exit status 77 (skipped) when a tool is missing or SOURCE_DIR is no git repository.
set -euo pipefail

SOURCE="$(realpath "$1")"
for tool in git dpkg-buildpackage dh dpkg-deb dpkg-parsechangelog lintian; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
git -C "$SOURCE" rev-parse --verify -q HEAD >/dev/null || { echo "skipped: $SOURCE has no commit"; exit 77; }
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAILED: $*"; exit 1; }
unset SOURCE_DATE_EPOCH

clone() { git clone -q --shared "$SOURCE" "$1/dataxml"; }
# Builds the packages of the clone in $1, beside it, in the build directory
# $2 where one is given (else in debhelper's own, inside the clone).
build() {
    (cd "$1/dataxml" && DH_OPTIONS="${2:+--builddirectory=$2}" DEB_BUILD_OPTIONS="parallel=${JOBS:-2}" \
        dpkg-buildpackage -us -uc -b >"$1/build.log" 2>&1) || fail "dpkg-buildpackage failed: $(tail -n 30 "$1/build.log")"
}
clone "$WORK/one"
build "$WORK/one"
# The second clone at a deeper place, its files a day old, built outside it.
clone "$WORK/second/place"
find "$WORK/second/place/dataxml" -path '*/.git' -prune -o -exec touch -h -d yesterday {} +
build "$WORK/second/place" "$WORK/elsewhere/bld-release"
[ -e "$WORK/elsewhere/bld-release/CMakeCache.txt" ] || fail "the second build did not build in its own directory"

PACKAGES=("$WORK"/one/*.deb)
[ ${#PACKAGES[@]} = 2 ] || fail "the build made $(basename -a "${PACKAGES[@]}"), not a package and its debug package"
for package in "${PACKAGES[@]}"; do
    name="$(basename "$package")"
    other="$WORK/second/place/$name"
    [ -e "$other" ] || fail "the second build made no $name"
    if ! cmp -s "$package" "$other"; then
        for build in one second/place; do
            dpkg-deb -R "$WORK/$build/$name" "$WORK/$build/unpacked"
        done
        fail "$name differs between the builds: $(diff -rq "$WORK/one/unpacked" "$WORK/second/place/unpacked" 2>&1 | head -5)"
    fi
done

# Every file carries the time of the changelog's latest entry, which
# dpkg-buildpackage hands on as SOURCE_DATE_EPOCH.
RELEASE_TIME="$(dpkg-parsechangelog -l "$SOURCE/debian/changelog" -S Timestamp)"
PACKAGE="$(ls "$WORK"/one/dataxml_*.deb)"
TIMES="$(dpkg-deb --fsys-tarfile "$PACKAGE" | TZ=UTC tar -tv --full-time | awk '{print $4 " " $5}' | sort -u)"
[ "$TIMES" = "$(date -u -d "@$RELEASE_TIME" '+%Y-%m-%d %H:%M:%S')" ] ||
    fail "the package's files carry the times"$'\n'"$TIMES"$'\n'"not the changelog's latest entry's"

lintian --fail-on error,warning --display-level ">=warning" "$WORK"/one/*.changes ||
    fail "lintian finds errors or warnings in the packages"
echo "passed: two builds of $(git -C "$SOURCE" log -1 --format=%h) give the same packages: $(basename -a "${PACKAGES[@]}" | tr '\n' ' ')"
