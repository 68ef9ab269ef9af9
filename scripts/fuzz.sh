#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS (default
# 60) on a copy of its seed corpus. Inputs that fail land in
# build-fuzz/artifacts/TARGET/; copy each into fuzz/regressions/TARGET/ once
# fixed, where the test suite replays it.
#   scripts/fuzz.sh [SECONDS] [TARGET...]   TARGET: FormReader RoundTrip XMLDocument
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

SECONDS_EACH="${1:-60}"
shift || true
TARGETS=("${@:-FormReader RoundTrip XMLDocument}")
read -r -a TARGETS <<<"${TARGETS[*]}"

# libclang-rt-dev is the runtime of the clang that Debian installs, whichever its version.
install_missing "${PACKAGES[@]}" clang libclang-rt-dev
CC=clang CXX=clang++ configure_and_build "$ROOT/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DDATAXML_TESTS=OFF -DDATAXML_FUZZ=ON

declare -A CORPUS=([FormReader]=form_reader [RoundTrip]=round_trip [XMLDocument]=xml_document)
export LSAN_OPTIONS="suppressions=$ROOT/tests/lsan.supp"
for target in "${TARGETS[@]}"; do
    corpus="$ROOT/build-fuzz/corpus/$target"
    artifacts="$ROOT/build-fuzz/artifacts/$target"
    mkdir -p "$corpus" "$artifacts"
    cp -n "$ROOT/fuzz/corpus/${CORPUS[$target]}/"* "$corpus/" 2>/dev/null || true
    echo "== $target for ${SECONDS_EACH}s"
    "$ROOT/build-fuzz/fuzz/fuzz_$target" -max_total_time="$SECONDS_EACH" -max_len=4096 -timeout=10 \
        -artifact_prefix="$artifacts/" "$corpus"
done
