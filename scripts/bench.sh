#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks optimised, and runs each
# beside its reference; each program ends with a table giving Tarvelin's time
# as a ratio to the reference's, measured in the same run. Arguments go to
# Google Benchmark, e.g. --benchmark_filter=convert --benchmark_repetitions=5.
# The forms open on Qt's offscreen platform unless QT_QPA_PLATFORM says
# otherwise (QT_QPA_PLATFORM=xcb with a DISPLAY, e.g. under Xvfb).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DTARVELIN_BUILD_BENCH=ON \
      -DTARVELIN_BUILD_TESTS=OFF -DTARVELIN_BUILD_GUI=ON
cmake --build build-bench -j "$(nproc)" --target tarvelin_bench tarvelin_form_bench
build-bench/bench/tarvelin_bench "$@"
QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" build-bench/bench/tarvelin_form_bench "$@"
