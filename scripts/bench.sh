#!/bin/sh
# Installs what is missing, builds, and runs every benchmark against a private
# Xvfb, writing the figures to bench/RESULTS.md (or the file given as $1). Takes
# a few minutes; the benchmarks are not part of the test suite.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh --bench
./scripts/build.sh -DZEL_BUILD_TESTS=ON -DZEL_BUILD_BENCH=ON
build=$(cd "${ZEL_BUILD_DIR:-build}" && pwd)
output=${1:-bench/RESULTS.md}
./tests/run-x11.sh -- python3 bench/run-benchmarks.py --build "$build" --output "$output" \
    --command "./scripts/bench.sh${1:+ $1}"
