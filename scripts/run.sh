#!/bin/sh
# Installs what is missing, builds, and starts the gallery under the freshly
# built theme: on the current display if there is one, otherwise under a
# private Xvfb, saving a screenshot.
set -eu
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
./scripts/build.sh
build=$(cd "${ZEL_BUILD_DIR:-build}" && pwd)

export QT_QPA_PLATFORMTHEME=zel
export QT_PLUGIN_PATH="$build/plugins"
gallery="$build/examples/gallery/zel-gallery"

if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
    exec "$gallery"
fi
shot="$build/gallery.png"
# A machine without a login session has no runtime directory, and Qt warns
# about the one it makes up; the gallery gets a private one for this run.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
    XDG_RUNTIME_DIR=$(mktemp -d)
    chmod 700 "$XDG_RUNTIME_DIR"
    export XDG_RUNTIME_DIR
    trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT INT TERM
fi
./tests/run-x11.sh --screen 1280x1024x24 -- env QT_QPA_PLATFORM=xcb "$gallery" --screenshot "$shot"
