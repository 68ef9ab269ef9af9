#!/usr/bin/env bash
# The project's own C++ sources pass the checks in .clang-tidy.
#   tidy_check.sh SOURCE_DIR BUILD_DIR
# Checks each tracked source that BUILD_DIR/compile_commands.json compiles,
# none of the generated ones, one per core at a time; a source that passed
# and has not changed since, nor any header, is not checked again.
# Exit status 77 (skipped) when clang-tidy is not installed.
set -euo pipefail
source_dir=$(cd "$1" && pwd)
build_dir=$(cd "$2" && pwd)
command -v clang-tidy >/dev/null || { echo "skipped: clang-tidy is not installed"; exit 77; }
cd "$source_dir"

# Each compiled source with the key of what its findings depend on: its text,
# its compile command, every header of the project, the checks and the tool.
shared=$( (git ls-files -z '*.h' | xargs -0 cat; cat .clang-tidy; clang-tidy --version) | sha256sum | cut -c1-64)
mapfile -t keyed < <(python3 -c '
import hashlib, json, os, sys
build, source, shared = sys.argv[1:]
entries = {}
for entry in json.load(open(os.path.join(build, "compile_commands.json"))):
    path = os.path.relpath(os.path.join(entry["directory"], entry["file"]), source)
    command = entry.get("command") or " ".join(entry["arguments"])
    entries[path] = command
for path, command in sorted(entries.items()):
    if not os.path.isfile(path) or path.startswith(".."):
        continue
    key = hashlib.sha256((shared + command).encode() + open(path, "rb").read()).hexdigest()
    print(path, key)
' "$build_dir" "$source_dir" "$shared")
tracked=$(git ls-files '*.cpp')

# A source whose key passed before is not checked again.
cache=$build_dir/tidy-passed
mkdir -p "$cache"
sources=() keys=() checked=0
for line in "${keyed[@]}"; do
    read -r path key <<<"$line"
    grep -qxF "$path" <<<"$tracked" || continue
    checked=$((checked + 1))
    [[ -e $cache/$key ]] && continue
    sources+=("$path")
    keys+=("$key")
done
((checked > 0)) || { echo "no sources of the project in $build_dir/compile_commands.json"; exit 1; }

report=$(mktemp)
trap 'rm -f "$report"' EXIT
if ((${#sources[@]} > 0)) && ! printf '%s\0' "${sources[@]}" |
    xargs -0 -n 1 -P "$(nproc)" clang-tidy -p "$build_dir" --quiet >"$report" 2>&1; then
    grep -v ' warnings\? generated\.$' "$report" || true
    echo "failed: clang-tidy has findings"
    exit 1
fi
for key in "${keys[@]}"; do
    touch "$cache/$key"
done
echo "passed: $checked files clean (${#sources[@]} checked now, the others unchanged since they passed)"
