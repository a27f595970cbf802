#!/bin/sh
# Installs what is missing, builds, and runs the whole test suite four times:
# for Qt 5 and for Qt 6 (-DZEL_QT_MAJOR=6), each in a normal build and in one
# built with AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer.
# The four trees are built side by side, then the suites run one after the
# other, each with all cores; then each fuzz target briefly. The X11 tests
# start their own private Xvfb (and session bus) through tests/run-x11.sh. Every run goes to the end, whatever
# an earlier one found; the summaries come last and the exit status is
# non-zero when any of them failed.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${ZEL_JOBS:-$(nproc)}
./scripts/install-deps.sh

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
summary=$work/summary
: >"$summary"
failed=0

# The sanitizer trees need neither the benchmarks nor the gallery.
sanitize="-DZEL_SANITIZE=ON -DZEL_BUILD_BENCH=OFF -DZEL_BUILD_EXAMPLES=OFF"

# build_tree <name> <directory> <cmake options...>: builds in the background;
# its output and status wait in $work for the suite.
build_tree() {
    name=$1
    dir=$2
    shift 2
    (
        if ZEL_BUILD_DIR=$dir ZEL_BUILD_JOBS=$(( (jobs + 3) / 4 )) ./scripts/build.sh "$@"; then
            echo 0 >"$work/$name.status"
        else
            echo 1 >"$work/$name.status"
        fi
    ) >"$work/$name.build" 2>&1 &
}

build_tree normal build
build_tree sanitizer build-sanitize $sanitize
build_tree qt6 build-qt6 -DZEL_QT_MAJOR=6
build_tree qt6-sanitizer build-qt6-sanitize -DZEL_QT_MAJOR=6 $sanitize
wait

# run_suite <name> <directory> <ctest options...>: shows the tree's build,
# runs its suite, keeps its ctest summary line.
run_suite() {
    name=$1
    dir=$2
    shift 2
    log=$work/$name.log
    cat "$work/$name.build"
    status=$(cat "$work/$name.status")
    if [ "$status" -eq 0 ]; then
        # tee hides ctest's status; its summary line tells it.
        (cd "$dir" && ctest --output-on-failure --parallel "$jobs" "$@") 2>&1 | tee "$log" || true
        grep -qE '^100% tests passed' "$log" || status=1
        line=$(grep -E '^[0-9]+% tests passed' "$log" | tail -n 1 || true)
        [ -n "$line" ] || line="did not run to the end"
    else
        line="did not build"
    fi
    printf '%-14s %s\n' "$name:" "$line" >>"$summary"
    [ "$status" -eq 0 ] || failed=1
}

run_suite normal build --timeout 600
run_suite qt6 build-qt6 --timeout 600

export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Mesa's llvmpipe, which Qt's GLX support starts for offscreen surfaces, leaks
# a buffer inside LLVM at exit, and Qt 5 unloads the driver before the leak
# check, so no suppression can name it. Mesa's other software rasteriser needs
# no LLVM and draws the same for these tests.
export GALLIUM_DRIVER=softpipe
# The package check builds the packages from the sources again: once, in the
# normal Qt 5 tree, is enough (the Qt 6 trees do not register it).
run_suite sanitizer build-sanitize --timeout 900 --label-exclude packaging
run_suite qt6-sanitizer build-qt6-sanitize --timeout 900 --label-exclude packaging

# The fuzz targets, briefly (a fixed number of runs from a fixed seed) in a
# clang build of their own.
if ZEL_JOBS=$jobs ./scripts/fuzz.sh --brief; then
    printf '%-14s %s\n' "fuzz:" "every target ran its budget without a finding" >>"$summary"
else
    printf '%-14s %s\n' "fuzz:" "FAILED (inputs in build-fuzz/artifacts/)" >>"$summary"
    failed=1
fi

echo
echo "Test summary:"
cat "$summary"
exit "$failed"
