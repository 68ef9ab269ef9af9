#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs them, each against its floor in the
# same run: medians of interleaved repetitions, then a table of the ratios.
# Start-up is also timed on an X display (Xvfb with openbox, as a user has),
# and the program's CPU time per click and per idle second is read from
# outside on one. Exit status 1 when a target is missed.
#   bench.sh [BENCHMARK OPTION...]   options go to every benchmark program
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"

install_missing "${PACKAGES[@]}" libbenchmark-dev valgrind xvfb openbox x11-utils xdotool xclip
configure_and_build "$ROOT/build-bench" -DCMAKE_BUILD_TYPE=Release -DDATAXML_TESTS=OFF -DDATAXML_BENCHMARKS=ON
BENCH="$ROOT/build-bench/bench"
FLAGS=(--benchmark_repetitions=7 --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true)
status=0
for program in click_bench edit_bench memory_bench; do
    QT_QPA_PLATFORM=offscreen "$BENCH/$program" "${FLAGS[@]}" "$@" || status=1
done
(
    source "$ROOT/tests/e2e/x_session.sh"
    start_x_session 1024x768
    "$BENCH/startup_bench" "${FLAGS[@]}" "$@"
) || status=1
"$ROOT/bench/cpu_on_x.sh" "$ROOT/build-bench/app/dataxml" "$BENCH/data_path_floor" || status=1
exit $status
