#!/usr/bin/env bash
# The program's libraries come from the system's directories only: copies of
# them planted in the working directory, or beside the program, are not
# loaded. A run path with an empty entry makes the loader search the working
# directory, and $ORIGIN the program's own. The loader reports where it finds
# each library (LD_TRACE_LOADED_OBJECTS, what ldd shows).
#   run_path_test.sh PROGRAM
set -euo pipefail

PROGRAM="$(realpath "$1")"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

# Each library and the file the loader takes for it, run from DIRECTORY.
libraries() { (cd "$1" && LD_TRACE_LOADED_OBJECTS=1 "$2") | sed 's/ *(0x[0-9a-f]*)$//'; }

mkdir "$WORK/empty" "$WORK/planted"
EXPECTED="$(libraries "$WORK/empty" "$PROGRAM")"
mapfile -t FOUND < <(awk '$2 == "=>" && $3 ~ /^\// {print $3}' <<<"$EXPECTED")
[ ${#FOUND[@]} -gt 0 ] || fail "the loader lists no libraries for $PROGRAM"
for library in "${FOUND[@]}"; do ln -s "$library" "$WORK/planted/"; done
cp "$PROGRAM" "$WORK/planted/program"

for run in "the working directory:$PROGRAM" "the program's directory:$WORK/planted/program"; do
    found="$(libraries "$WORK/planted" "${run#*:}")"
    [ "$found" = "$EXPECTED" ] || fail "libraries planted in ${run%%:*} are loaded:"$'\n'"$(diff <(echo "$EXPECTED") <(echo "$found"))"
done
echo "passed: ${#FOUND[@]} libraries, none taken from the working or the program's directory"
