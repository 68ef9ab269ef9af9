#!/usr/bin/env bash
# A Release build of the last commit, made twice in two clones at two places
# and at two times, with file times that differ, gives the same packages byte
# for byte; their files carry the commit's time, and lintian finds no error or
# warning in them, the debug package included.
#   reproducible_test.sh SOURCE_DIR
# Exit status 77 (skipped) when a tool is missing or SOURCE_DIR is no git repository.
set -euo pipefail

SOURCE="$(realpath "$1")"
for tool in git cmake cpack dpkg-deb lintian; do
    command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
git -C "$SOURCE" rev-parse --verify -q HEAD >/dev/null || { echo "skipped: $SOURCE has no commit"; exit 77; }
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAILED: $*"; exit 1; }
unset SOURCE_DATE_EPOCH

clone() { git clone -q --shared "$SOURCE" "$1/dataxml"; }
# Builds the program in the clone in $1 and makes its packages in $1/packages.
build() {
    cmake -S "$1/dataxml" -B "$1/dataxml/build" -DCMAKE_BUILD_TYPE=Release -DDATAXML_TESTS=OFF >/dev/null
    cmake --build "$1/dataxml/build" --parallel "${JOBS:-2}" >/dev/null
    cpack -G DEB -B "$1/packages" --config "$1/dataxml/build/CPackConfig.cmake" >"$1/cpack.log" 2>&1 ||
        fail "cpack failed: $(cat "$1/cpack.log")"
}
clone "$WORK/one"
build "$WORK/one"
# The second clone at a deeper place, its files a day old.
clone "$WORK/second/place"
find "$WORK/second/place/dataxml" -path '*/.git' -prune -o -exec touch -h -d yesterday {} +
build "$WORK/second/place"

for package in "$WORK"/one/packages/*.*deb; do
    name="$(basename "$package")"
    other="$WORK/second/place/packages/$name"
    [ -e "$other" ] || fail "the second build made no $name"
    if ! cmp -s "$package" "$other"; then
        for build in one second/place; do
            dpkg-deb -R "$WORK/$build/packages/$name" "$WORK/$build/unpacked"
        done
        fail "$name differs between the builds: $(diff -rq "$WORK/one/unpacked" "$WORK/second/place/unpacked" 2>&1 | head -5)"
    fi
done

COMMIT_TIME="$(git -C "$SOURCE" log -1 --format=%ct)"
PACKAGE="$(ls "$WORK"/one/packages/dataxml_*.deb)"
TIMES="$(dpkg-deb --fsys-tarfile "$PACKAGE" | TZ=UTC tar -tv --full-time | awk '{print $4 " " $5}' | sort -u)"
[ "$TIMES" = "$(date -u -d "@$COMMIT_TIME" '+%Y-%m-%d %H:%M:%S')" ] ||
    fail "the package's files carry the times"$'\n'"$TIMES"$'\n'"not the last commit's"

lintian --fail-on error,warning --display-level ">=warning" "$WORK"/one/packages/*.*deb ||
    fail "lintian finds errors or warnings in the Release build's packages"
echo "passed: two Release builds of $(git -C "$SOURCE" log -1 --format=%h) give the same packages: $(cd "$WORK/one/packages" && ls *.*deb | tr '\n' ' ')"
