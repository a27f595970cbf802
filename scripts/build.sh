#!/bin/sh
# Configures and builds the project in build/ (or $ZEL_BUILD_DIR).
set -eu
cd "$(dirname "$0")/.."
build=${ZEL_BUILD_DIR:-build}
cmake -S . -B "$build" "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
