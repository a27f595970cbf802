#!/bin/sh
# Installs what is missing, builds, and runs the whole test suite twice: once
# in a normal build and once built with AddressSanitizer, LeakSanitizer and
# UndefinedBehaviorSanitizer. The X11 tests start their own private Xvfb (and
# session bus) through tests/run-x11.sh.
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
jobs=$(nproc)
./scripts/install-deps.sh

ZEL_BUILD_DIR=build ./scripts/build.sh
(cd build && ctest --output-on-failure --parallel "$jobs" --timeout 600)

ZEL_BUILD_DIR=build-sanitize ./scripts/build.sh -DZEL_SANITIZE=ON -DZEL_BUILD_BENCH=OFF -DZEL_BUILD_EXAMPLES=OFF
export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:strict_init_order=1:check_initialization_order=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# The package check builds the packages from the sources again: once is enough.
(cd build-sanitize && ctest --output-on-failure --parallel "$jobs" --timeout 900 --label-exclude packaging)
