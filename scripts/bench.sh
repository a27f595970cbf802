#!/bin/sh
# Installs what is missing, builds, and runs every benchmark against a private
# Xvfb, writing the figures to bench/RESULTS.md (or the file given as $1), and
# the measured figures to bench-raw.json in the build tree, from which
#   python3 bench/run-benchmarks.py --from-raw build/bench-raw.json --output FILE
# renders them again. Takes about ten minutes; the benchmarks are not part of
# the test suite.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh --bench
./scripts/build.sh -DZEL_BUILD_TESTS=ON -DZEL_BUILD_BENCH=ON
build=$(cd "${ZEL_BUILD_DIR:-build}" && pwd)
output=${1:-bench/RESULTS.md}
./tests/run-x11.sh -- python3 bench/run-benchmarks.py --build "$build" --output "$output" \
    --save-raw "$build/bench-raw.json" --command "./scripts/bench.sh${1:+ $1}"
