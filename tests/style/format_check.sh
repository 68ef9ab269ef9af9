#!/usr/bin/env bash
# Every C++ source of the project is formatted as .clang-format says.
#   format_check.sh SOURCE_DIR
# Exit status 77 (skipped) when clang-format is not installed.
set -euo pipefail
cd "$1"
command -v clang-format >/dev/null || { echo "skipped: clang-format is not installed"; exit 77; }
mapfile -t sources < <(git ls-files '*.cpp' '*.h')
clang-format --dry-run --Werror "${sources[@]}"
echo "passed: ${#sources[@]} files formatted"
