#!/bin/sh
# Installs what is missing, builds, and runs the whole test suite. The X11
# tests start their own private Xvfb (and session bus) through tests/run-x11.sh.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
cd "${ZEL_BUILD_DIR:-build}"
ctest --output-on-failure --parallel "$(nproc)" --timeout 600
