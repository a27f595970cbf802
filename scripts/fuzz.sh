#!/bin/sh
# Builds the libFuzzer targets with clang in build-fuzz/ (or $ZEL_FUZZ_BUILD_DIR)
# and runs each of them on its seeds (fuzz/seeds/<target>) and on the corpus
# kept in the build directory.
#   fuzz.sh            each target for $ZEL_FUZZ_SECONDS seconds (default 600),
#                      the corpus growing in build-fuzz/corpus/
#   fuzz.sh --brief    each target for a fixed number of runs from a fixed
#                      seed, on a fresh corpus: the check of scripts/test.sh
# A crash, leak or time-out leaves its input in build-fuzz/artifacts/ and makes
# the script fail; turn such an input into a row of the tests.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
build=${ZEL_FUZZ_BUILD_DIR:-build-fuzz}
brief=""
[ "${1:-}" = "--brief" ] && brief=1

CXX=${ZEL_FUZZ_CXX:-clang++-14} cmake -S . -B "$build" -DZEL_BUILD_FUZZ=ON -DZEL_BUILD_TESTS=OFF \
    -DZEL_BUILD_BENCH=OFF -DZEL_BUILD_EXAMPLES=OFF >/dev/null
cmake --build "$build" --parallel "${ZEL_JOBS:-$(nproc)}" --target zel-fuzz-settings zel-fuzz-help

export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p "$build/artifacts"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT INT TERM

failed=0
# run <target> <brief runs>
run() {
    target=$1
    if [ -n "$brief" ]; then
        corpus="$scratch/$target"
        budget="-runs=$2 -seed=1"
    else
        corpus="$build/corpus/$target"
        budget="-max_total_time=${ZEL_FUZZ_SECONDS:-600}"
    fi
    mkdir -p "$corpus"
    echo "fuzzing $target ($budget)"
    # shellcheck disable=SC2086
    if ! "$build/fuzz/zel-fuzz-$target" $budget -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/$target-" "$corpus" "fuzz/seeds/$target" >"$scratch/$target.log" 2>&1; then
        tail -n 60 "$scratch/$target.log"
        echo "fuzz.sh: $target failed; its input is in $build/artifacts/" >&2
        failed=1
    else
        grep -E "^Done|stat::number_of_executed_units" "$scratch/$target.log" | head -n 2
    fi
}

run settings 300
run help 20000
exit "$failed"
