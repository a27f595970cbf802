#!/bin/sh
# Installs what is missing, builds, and starts the gallery under the freshly
# built theme: on the current display if there is one, otherwise under a
# private Xvfb, saving a screenshot.
#   run.sh [--qt6]
# --qt6 (or ZEL_QT_MAJOR=6) builds and starts the Qt 6 gallery and theme from
# build-qt6/ instead of the Qt 5 ones from build/.
set -eu
cd "$(dirname "$0")/.."
major=${ZEL_QT_MAJOR:-5}
while [ $# -gt 0 ]; do
    case "$1" in
        --qt6) major=6; shift ;;
        *) echo "run.sh: unknown option $1" >&2; exit 2 ;;
    esac
done
case "$major" in
5) default_build=build ;;
6) default_build=build-qt6 ;;
*) echo "run.sh: ZEL_QT_MAJOR must be 5 or 6, not $major" >&2; exit 2 ;;
esac
export ZEL_BUILD_DIR="${ZEL_BUILD_DIR:-$default_build}"
./scripts/install-deps.sh
./scripts/build.sh -DZEL_QT_MAJOR="$major"
build=$(cd "$ZEL_BUILD_DIR" && pwd)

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
