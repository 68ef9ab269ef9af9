#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs them, each against its floor in the
# same run: medians of interleaved repetitions, then a table of the ratios.
# Exit status 1 when a target is missed.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

install_missing "${PACKAGES[@]}" libbenchmark-dev
configure_and_build "$ROOT/build-bench" -DCMAKE_BUILD_TYPE=Release -DDATAXML_TESTS=OFF -DDATAXML_BENCHMARKS=ON
export QT_QPA_PLATFORM=offscreen
FLAGS=(--benchmark_repetitions=7 --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true)
status=0
"$ROOT/build-bench/bench/click_bench" "${FLAGS[@]}" "$@" || status=1
"$ROOT/build-bench/bench/startup_bench" "${FLAGS[@]}" "$@" || status=1
exit $status
