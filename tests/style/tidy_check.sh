#!/usr/bin/env bash
# The project's own C++ sources pass the checks in .clang-tidy.
#   tidy_check.sh SOURCE_DIR BUILD_DIR
# Checks each tracked source that BUILD_DIR/compile_commands.json compiles,
# none of the generated ones, one per core at a time; a source that passed
# is not checked again until it or a project header it includes changes.
# Exit status 77 (skipped) when clang-tidy is not installed.
set -euo pipefail
source_dir=$(cd "$1" && pwd)
build_dir=$(cd "$2" && pwd)
command -v clang-tidy >/dev/null || { echo "skipped: clang-tidy is not installed"; exit 77; }
cd "$source_dir"

# Each compiled source with the key of what its findings depend on: the
# checks, the tool, its compile command and the project's files that it
# includes, as the build's dependency file lists them (every header of the
# project where there is none yet).
shared=$( (git ls-files -z '*.clang-tidy' | xargs -0 cat; clang-tidy --version) | sha256sum | cut -c1-64)
mapfile -t keyed < <(git ls-files -z '*.h' | python3 -c '
import hashlib, json, os, shlex, sys
build, source, shared = sys.argv[1:]
headers = sorted(sys.stdin.read().split("\0")[:-1])

def included(directory, command):
    words = shlex.split(command)
    if "-o" not in words:
        return headers
    depfile = os.path.join(directory, words[words.index("-o") + 1] + ".d")
    if not os.path.isfile(depfile):
        return headers
    listed = open(depfile).read().replace("\\\n", " ").split(":", 1)[-1].split()
    inside = [os.path.relpath(path, source) for path in listed if path.startswith(source + "/")]
    return sorted(path for path in inside if not path.startswith(os.path.relpath(build, source) + "/"))

for entry in json.load(open(os.path.join(build, "compile_commands.json"))):
    path = os.path.relpath(os.path.join(entry["directory"], entry["file"]), source)
    command = entry.get("command") or shlex.join(entry["arguments"])
    if path.startswith("..") or not os.path.isfile(path):
        continue
    key = hashlib.sha256((shared + command).encode())
    for file in [path] + included(entry["directory"], command):
        if os.path.isfile(file):
            key.update(file.encode() + b"\0" + open(file, "rb").read())
    print(path, key.hexdigest())
' "$build_dir" "$source_dir" "$shared" | sort -u)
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
