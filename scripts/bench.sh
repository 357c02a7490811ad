#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks optimised, and runs each
# beside its reference; the last table gives Tarvelin's time as a ratio to the
# reference's, measured in the same run. Arguments go to Google Benchmark,
# e.g. --benchmark_filter=convert --benchmark_repetitions=5.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTARVELIN_BUILD_BENCH=ON \
      -DTARVELIN_BUILD_TESTS=OFF -DTARVELIN_BUILD_GUI=OFF
cmake --build build-bench -j "$(nproc)" --target tarvelin_bench
exec build-bench/bench/tarvelin_bench "$@"
