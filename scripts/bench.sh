#!/bin/sh
# Installs what is missing, builds, and runs every benchmark against a private
# Xvfb, writing the figures to bench/RESULTS.md (or the file given as $1), and
# the measured figures to bench-raw.json in the build tree, from which
#   python3 bench/run-benchmarks.py --from-raw build/bench-raw.json --output FILE
# renders them again. The probe is also built for Qt 6, in build-qt6 (or
# $ZEL_QT6_BUILD_DIR), and measured there against Qt 6's peers. Takes about 25
# minutes; the benchmarks are not part of the test suite. $ZEL_BUILD_JOBS bounds
# the build jobs, $ZEL_BENCH_JOBS the callgrind runs side by side (default: half
# the cores, at most 6).
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh --bench
./scripts/build.sh -DZEL_BUILD_TESTS=ON -DZEL_BUILD_BENCH=ON
build=$(cd "${ZEL_BUILD_DIR:-build}" && pwd)
# Of the Qt 6 tree, only what the probe's start-up loads, the storm and the reload.
qt6=${ZEL_QT6_BUILD_DIR:-build-qt6}
cmake -S . -B "$qt6" -DZEL_QT_MAJOR=6 -DZEL_BUILD_TESTS=ON -DZEL_BUILD_BENCH=ON >/dev/null
cmake --build "$qt6" --parallel "${ZEL_BUILD_JOBS:-$(nproc)}" --target zelplatformtheme zel-bench-probe zelbenchbare \
    zel-bench-storm zel-bench-reload
qt6=$(cd "$qt6" && pwd)
output=${1:-bench/RESULTS.md}
./tests/run-x11.sh -- python3 bench/run-benchmarks.py --build "$build" --qt6-build "$qt6" --output "$output" \
    ${ZEL_BENCH_JOBS:+--jobs "$ZEL_BENCH_JOBS"} --save-raw "$build/bench-raw.json" --command "./scripts/bench.sh${1:+ $1}"
