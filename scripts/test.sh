#!/bin/sh
# Installs what is missing, builds, and runs the whole test suite twice: once
# in a normal build and once built with AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer; then each fuzz target briefly. The X11 tests
# start their own private Xvfb (and session bus) through tests/run-x11.sh.
# Every run goes to the end, whatever an earlier one found; the summaries come
# last and the exit status is non-zero when any of them failed.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=${ZEL_JOBS:-$(nproc)}
./scripts/install-deps.sh

summary=$(mktemp)
trap 'rm -f "$summary"' EXIT INT TERM
failed=0

# run_suite <name> <command...>: runs one suite, keeps its ctest summary line.
run_suite() {
    name=$1
    shift
    log=$(mktemp)
    if "$@" 2>&1 | tee "$log"; then status=0; else status=1; fi
    # tee hides the command's status; the summary line of ctest tells it.
    line=$(grep -E '^[0-9]+% tests passed' "$log" | tail -n 1 || true)
    grep -qE '^100% tests passed' "$log" || status=1
    [ -n "$line" ] || line="did not run to the end"
    printf '%-10s %s\n' "$name:" "$line" >>"$summary"
    rm -f "$log"
    [ "$status" -eq 0 ] || failed=1
}

run_suite normal sh -c "ZEL_BUILD_DIR=build ./scripts/build.sh && cd build && ctest --output-on-failure --parallel $jobs --timeout 600"

export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The package check builds the packages from the sources again: once is enough.
run_suite sanitizer sh -c "ZEL_BUILD_DIR=build-sanitize ./scripts/build.sh -DZEL_SANITIZE=ON -DZEL_BUILD_BENCH=OFF -DZEL_BUILD_EXAMPLES=OFF && cd build-sanitize && ctest --output-on-failure --parallel $jobs --timeout 900 --label-exclude packaging"

# The fuzz targets, briefly (a fixed number of runs from a fixed seed) in a
# clang build of their own.
if ZEL_JOBS=$jobs ./scripts/fuzz.sh --brief; then
    printf '%-10s %s\n' "fuzz:" "every target ran its budget without a finding" >>"$summary"
else
    printf '%-10s %s\n' "fuzz:" "FAILED (inputs in build-fuzz/artifacts/)" >>"$summary"
    failed=1
fi

echo
echo "Test summary:"
cat "$summary"
exit "$failed"
