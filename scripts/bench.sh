#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks optimised, and runs each
# beside its reference; each program ends with a table giving Tarvelin's time
# as a ratio to the reference's, measured in the same run. Arguments go to
# Google Benchmark, e.g. --benchmark_filter=convert --benchmark_repetitions=5.
# The forms open on X11 (xcb) under Xvfb where xvfb-run is installed, as
# windows do on a desktop (the offscreen platform skips work such as the
# window icon); else, or when QT_QPA_PLATFORM names a platform, on that one
# (offscreen by default).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset bench
cmake --build build-bench -j "$(nproc)" --target tarvelin_bench tarvelin_form_bench
build-bench/bench/tarvelin_bench "$@"
if [ -z "${QT_QPA_PLATFORM:-}" ] && command -v xvfb-run >/dev/null; then
    xvfb-run -a -s "-screen 0 1280x1024x24" env QT_QPA_PLATFORM=xcb \
        build-bench/bench/tarvelin_form_bench "$@"
else
    QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" build-bench/bench/tarvelin_form_bench "$@"
fi
