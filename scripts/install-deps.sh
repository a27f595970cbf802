#!/bin/sh
# Installs what building, testing and packaging need on Debian 12.
# Only packages that are missing are installed; needs root (or sudo) when any is.
set -e

PACKAGES="
build-essential cmake pkg-config
qtbase5-dev qtbase5-private-dev libqt5x11extras5-dev
libxcb1-dev libx11-dev
xvfb xauth x11-utils xdotool
dbus valgrind
qt5-assistant qttools5-dev-tools
fonts-dejavu-core
debhelper dpkg-dev lintian fakeroot
qt6-base-dev qt6-base-private-dev
qt6-tools-dev-tools assistant-qt6 qt6-documentation-tools
clang-14 libclang-rt-14-dev
"
# The benchmarks also run the peers they are compared with (qt5ct, and for
# Qt 6 qt6ct and Qt 6's gtk3 theme) and name an installed icon theme (Adwaita)
# for every theme.
[ "${1:-}" = "--bench" ] && PACKAGES="$PACKAGES hyperfine python3 binutils qt5ct adwaita-icon-theme qt6ct qt6-gtk-platformtheme"

missing=""
for p in $PACKAGES; do
    dpkg-query -W -f='${Status}\n' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0

SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
export DEBIAN_FRONTEND=noninteractive
# apt and dpkg report every unpacked file; that goes to a log, shown only when
# the installation fails.
log=$(mktemp)
trap 'rm -f "$log"' EXIT INT TERM
echo "Installing Debian packages:$missing"
if ! { $SUDO apt-get update -qq && $SUDO apt-get install -y -qq --no-install-recommends $missing; } </dev/null >"$log" 2>&1; then
    cat "$log" >&2
    echo "install-deps.sh: installing the packages failed" >&2
    exit 1
fi
echo "Installed."
