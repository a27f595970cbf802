#!/bin/sh
# Builds the libFuzzer targets with clang in build-fuzz/ (or $ZEL_FUZZ_BUILD_DIR)
# and, for the settings reader's differential target, a Qt 6 tree beside it
# (<that directory>-qt6), and runs each target on its seeds
# (fuzz/seeds/<target>) and on the corpus kept in the build directory.
#   fuzz.sh            each target for $ZEL_FUZZ_SECONDS seconds (default 600),
#                      the corpus growing in build-fuzz/corpus/
#   fuzz.sh --brief    each target for a fixed number of runs from a fixed
#                      seed, on a fresh corpus: the check of scripts/test.sh
# $ZEL_FUZZ_TARGETS picks some of the runs (default: all of
# "reader reader-qt6 settings help").
# A crash, leak or time-out leaves its input in build-fuzz/artifacts/ and makes
# the script fail; turn such an input into a row of the tests.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
build=${ZEL_FUZZ_BUILD_DIR:-build-fuzz}
build6=$build-qt6
brief=""
[ "${1:-}" = "--brief" ] && brief=1
targets=${ZEL_FUZZ_TARGETS:-reader reader-qt6 settings help}

wanted() {
    case " $targets " in *" $1 "*) return 0 ;; esac
    return 1
}

# configure <directory> <cmake options...>
configure() {
    dir=$1
    shift
    CXX=${ZEL_FUZZ_CXX:-clang++-14} cmake -S . -B "$dir" -DZEL_BUILD_FUZZ=ON -DZEL_BUILD_TESTS=OFF \
        -DZEL_BUILD_BENCH=OFF -DZEL_BUILD_EXAMPLES=OFF "$@" >/dev/null
}
if wanted reader || wanted settings || wanted help; then
    configure "$build"
    cmake --build "$build" --parallel "${ZEL_JOBS:-$(nproc)}" --target zel-fuzz-reader zel-fuzz-settings zel-fuzz-help
fi
if wanted reader-qt6; then
    configure "$build6" -DZEL_QT_MAJOR=6
    cmake --build "$build6" --parallel "${ZEL_JOBS:-$(nproc)}" --target zel-fuzz-reader
fi

export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$root/fuzz/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p "$build/artifacts"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT INT TERM

failed=0
# run <name> <tree> <target> <brief runs>
run() {
    name=$1
    tree=$2
    target=$3
    wanted "$name" || return 0
    if [ -n "$brief" ]; then
        corpus="$scratch/$name"
        budget="-runs=$4 -seed=1"
    else
        corpus="$build/corpus/$name"
        budget="-max_total_time=${ZEL_FUZZ_SECONDS:-600}"
    fi
    mkdir -p "$corpus"
    echo "fuzzing $name ($budget)"
    # shellcheck disable=SC2086
    if ! "$tree/fuzz/zel-fuzz-$target" $budget -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build/artifacts/$name-" "$corpus" "fuzz/seeds/$target" >"$scratch/$name.log" 2>&1; then
        tail -n 60 "$scratch/$name.log"
        echo "fuzz.sh: $name failed; its input is in $build/artifacts/" >&2
        failed=1
    else
        grep -E "^Done|stat::number_of_executed_units" "$scratch/$name.log" | head -n 2
    fi
}

run reader "$build" reader 3000
run reader-qt6 "$build6" reader 3000
run settings "$build" settings 300
run help "$build" help 20000
exit "$failed"
