#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs each in turn on a copy
# of its corpus, so that the repository stays as it is. Fails on the first
# finding and keeps its input in build-fuzz/findings/.
# scripts/fuzz.sh [--minutes N | --seconds N] [TARGET...]  (default: 60 seconds each,
# every target: numbers format profile deck open table plot listing)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=60
targets=()
while [ $# -gt 0 ]; do
    case "$1" in
        --minutes) seconds=$(($2 * 60)); shift 2 ;;
        --seconds) seconds=$2; shift 2 ;;
        numbers | format | profile | deck | open | table | plot | listing) targets+=("$1"); shift ;;
        *)
            echo "usage: scripts/fuzz.sh [--minutes N | --seconds N] [numbers|format|profile|deck|open|table|plot|listing...]" >&2
            exit 2
            ;;
    esac
done
[ "${#targets[@]}" -gt 0 ] || targets=(numbers format profile deck open table plot listing)

scripts/install-deps.sh fuzz
cmake --preset fuzz
cmake --build build-fuzz -j "$(nproc)" --target "${targets[@]/#/fuzz_}"

# Inputs up to these sizes: a field's text (room for a real written out in
# hundreds of digits), a conversion, a profile with lines over the
# 1000-character limit, a deck with long lines, result files of several
# blocks.
declare -A max_len=([numbers]=512 [format]=512 [profile]=8192 [deck]=16384 [open]=8192
                    [table]=16384 [plot]=8192 [listing]=8192)
# The result files of the results reader's tests seed its targets.
declare -A test_files=([deck]="tests/decks/*.tp5" [table]="tests/results/*.tp7 tests/results/*.7sc"
                       [plot]="tests/results/*.plt" [listing]="tests/results/*.tp6")
# The profile target writes files at every input: in memory it runs some
# forty times faster than on a disk.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
    export TMPDIR=/dev/shm
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p build-fuzz/findings
for target in "${targets[@]}"; do
    corpus="$work/$target"
    cp -r "fuzz/corpus/$target" "$corpus"
    if [ -n "${test_files[$target]:-}" ]; then
        # shellcheck disable=SC2086 # the patterns are to be expanded
        cp ${test_files[$target]} "$corpus/"
    fi
    dictionary=()
    if [ -f "fuzz/$target.dict" ]; then
        dictionary=("-dict=fuzz/$target.dict")
    fi
    echo "Fuzzing $target for $seconds s"
    # -timeout: one input taking 10 s counts as a hang; -rss_limit_mb: memory
    # must not grow with the input.
    if ! UBSAN_OPTIONS=print_stacktrace=1 "build-fuzz/fuzz/fuzz_$target" "$corpus" \
        "${dictionary[@]}" -max_total_time="$seconds" -max_len="${max_len[$target]}" \
        -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="build-fuzz/findings/$target-" 2>"$work/$target.log"; then
        tail -n 60 "$work/$target.log"
        echo "fuzz: $target found a problem; its input is in build-fuzz/findings/:" >&2
        ls -l build-fuzz/findings/ >&2
        exit 1
    fi
    grep -E '^(Done|stat::number_of_executed_units|stat::new_units_added)' "$work/$target.log" || true
done
echo "fuzz: no findings in ${targets[*]}"
