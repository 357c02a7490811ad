#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build, the
# same tests under a German locale, and a build with AddressSanitizer and
# UndefinedBehaviorSanitizer, the core alone built without Qt, and each fuzz
# target for 60 seconds (built with clang; scripts/fuzz.sh). The plain part
# also runs each benchmark once, briefly, to keep them working (their times
# are not checked). The slurm part runs a sweep as a job array on a
# one-machine Slurm cluster (scripts/slurm-test.sh) against a local run.
# One part alone: test.sh plain|german|asan|core|slurm|fuzz.
set -euo pipefail
cd "$(dirname "$0")/.."
part="${1:-all}"
jobs="$(nproc)"

scripts/install-deps.sh

if [ "$part" = all ] || [ "$part" = plain ] || [ "$part" = german ]; then
    cmake --preset default
    cmake --build build -j "$jobs"
fi
if [ "$part" = all ] || [ "$part" = plain ]; then
    (cd build && ctest --output-on-failure -j "$jobs")
    echo "Benchmarks, each run once to keep them working: these times and ratios mean nothing."
    build/bench/tarvelin_bench --benchmark_min_time=0.000001
    QT_QPA_PLATFORM=offscreen build/bench/tarvelin_form_bench --benchmark_min_time=0.000001
fi
if [ "$part" = all ] || [ "$part" = german ]; then
    # Decimals are written with a comma there: the deck must keep its '.'.
    (cd build && LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 ctest --output-on-failure -j "$jobs")
fi
if [ "$part" = all ] || [ "$part" = asan ]; then
    cmake --preset asan
    cmake --build build-asan -j "$jobs"
    (cd build-asan && UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j "$jobs")
fi
if [ "$part" = all ] || [ "$part" = core ]; then
    # The core and its tests must build where there is no Qt at all.
    cmake --preset core
    cmake --build build-core -j "$jobs"
    (cd build-core && ctest --output-on-failure -j "$jobs")
fi
if [ "$part" = all ] || [ "$part" = slurm ]; then
    scripts/install-deps.sh slurm
    if [ "$part" = slurm ]; then
        cmake --preset core
        cmake --build build-core -j "$jobs" --target tarvelin-deck tarvelin-run \
            tarvelin-results modtran-stand-in
    fi
    timeout 900 scripts/slurm-test.sh build-core
fi
if [ "$part" = all ] || [ "$part" = fuzz ]; then
    scripts/fuzz.sh --seconds 60
fi
