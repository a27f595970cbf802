#!/bin/sh
# Configures and builds the project in build/ (or $ZEL_BUILD_DIR), with
# $ZEL_BUILD_JOBS jobs (default: one per core).
set -eu
cd "$(dirname "$0")/.."
build=${ZEL_BUILD_DIR:-build}
cmake -S . -B "$build" "$@" >/dev/null
cmake --build "$build" --parallel "${ZEL_BUILD_JOBS:-$(nproc)}"
