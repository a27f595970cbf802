#!/bin/sh
# Builds the Debian packages with dpkg-buildpackage from a copy of the sources,
# unpacks them into a throw-away root and checks that the plugin lands where Qt
# looks for platform themes and the dialog library where the dynamic linker
# looks, that the dependencies pin the Qt release, that an application loads
# the packaged theme, and that lintian has nothing to report.
#   check-debian-packages.sh SOURCE_DIR QT_PLUGIN_DIR PROBE
set -eu

src=$(cd "$1" && pwd)
qt_plugins=$2
probe=$3
jobs=4

fail() {
    echo "check-debian-packages: $*" >&2
    exit 1
}

[ -e "$src/CMakeCache.txt" ] && fail "the sources hold an in-source build; build in a separate directory"

work=$(mktemp -d "${TMPDIR:-/tmp}/zel-debian-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
mkdir "$work/src" "$work/root" "$work/home" "$work/tmp"
# lintian leaves scratch files behind in TMPDIR.
export HOME="$work/home" TMPDIR="$work/tmp"
unset DEB_BUILD_PROFILES

# dpkg-buildpackage writes its results beside the source tree. Build trees
# (anything holding a CMakeCache.txt) and version control stay behind.
tar -C "$src" --exclude-vcs --exclude-tag-all=CMakeCache.txt -cf - . | tar -C "$work/src" -xf -

log="$work/build.log"
if ! (cd "$work/src" && dpkg-buildpackage -us -uc -b -J"$jobs") >"$log" 2>&1 </dev/null; then
    tail -n 60 "$log" >&2
    fail "dpkg-buildpackage failed"
fi
if grep -nE 'warning:|CMake Warning' "$log" >&2; then
    fail "the package build is not free of warnings"
fi

multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
libdir=/usr/lib/$multiarch
plugin_deb=$(ls "$work"/qt5-zel-platformtheme_*.deb)
library_deb=$(ls "$work"/libzelfiledialog2_*.deb)
for deb in "$plugin_deb" "$library_deb"; do
    dpkg-deb -x "$deb" "$work/root"
done

plugin=$work/root$qt_plugins/platformthemes/libzelplatformtheme.so
[ -f "$plugin" ] || fail "no plugin in $qt_plugins/platformthemes"
library=$work/root$libdir/libzelfiledialog.so.2
[ -L "$library" ] || fail "no soname link libzelfiledialog.so.2 in $libdir"
[ -f "$library" ] || fail "the soname link libzelfiledialog.so.2 is dangling"
objdump -p "$library" | grep -qE '^ *SONAME +libzelfiledialog\.so\.2$' || fail "the dialog library's soname is not libzelfiledialog.so.2"

# Nothing but the two shared objects and the package documentation.
unexpected=$( (cd "$work/root" && find . ! -type d) | sed 's|^\.||' | { grep -vE \
    -e "^$qt_plugins/platformthemes/libzelplatformtheme\.so\$" \
    -e "^$libdir/libzelfiledialog\.so\.2(\.[0-9]+)*\$" \
    -e '^/usr/share/doc/(qt5-zel-platformtheme|libzelfiledialog2)/(changelog\.Debian\.gz|copyright)$' \
    -e '^/usr/share/lintian/overrides/(qt5-zel-platformtheme|libzelfiledialog2)$' || true; })
[ -z "$unexpected" ] || fail "unexpected files in the packages: $unexpected"

objdump -p "$plugin" | grep -qE '^ *(RPATH|RUNPATH) ' && fail "the packaged plugin carries a library search path"

# The plugin uses Qt's private API: it must be tied to the exact Qt release.
plugin_depends=$(dpkg-deb -f "$plugin_deb" Depends)
echo "$plugin_depends" | grep -qE '(^|, )qtbase-abi-[0-9]' || fail "the plugin does not depend on the Qt ABI: $plugin_depends"
if objdump -p "$plugin" | grep -qE '^ *NEEDED +libzelfiledialog\.so\.2$'; then
    echo "$plugin_depends" | grep -qE '(^|, )libzelfiledialog2( |,|$)' || fail "the plugin does not depend on libzelfiledialog2: $plugin_depends"
fi
[ "$(dpkg-deb -f "$plugin_deb" Multi-Arch)" = same ] || fail "the plugin package is not Multi-Arch: same"
[ "$(dpkg-deb -f "$library_deb" Multi-Arch)" = same ] || fail "the library package is not Multi-Arch: same"

# An application started with the packaged files gets the packaged theme.
mkdir -p "$HOME/.config" "$HOME/xdg" "$HOME/.local/share" "$HOME/.cache"
mkdir -m 700 "$HOME/runtime"
probe_output=$(env -u DISPLAY -u WAYLAND_DISPLAY \
    XDG_CONFIG_HOME="$HOME/.config" XDG_CONFIG_DIRS="$HOME/xdg" XDG_DATA_HOME="$HOME/.local/share" \
    XDG_CACHE_HOME="$HOME/.cache" XDG_RUNTIME_DIR="$HOME/runtime" QT_QPA_PLATFORM=offscreen QT_QPA_PLATFORMTHEME=zel \
    QT_PLUGIN_PATH="$work/root$qt_plugins" LD_LIBRARY_PATH="$work/root$libdir" \
    "$probe" --libraries </dev/null) || fail "the probe failed under the packaged theme"
case "$probe_output" in
*'"loaded":true'*) ;;
*) fail "the packaged theme did not load: $probe_output" ;;
esac
case "$probe_output" in
*"\"$plugin\""*) ;;
*) fail "the theme was not loaded from the package: $probe_output" ;;
esac

if ! lintian --fail-on error,warning "$work"/*.changes >"$work/lintian.log" 2>&1 </dev/null; then
    cat "$work/lintian.log" >&2
    fail "lintian reports errors or warnings"
fi

echo "packages built, installed into a scratch root and checked:"
for deb in "$plugin_deb" "$library_deb"; do
    echo "  $(basename "$deb"): $(dpkg-deb -f "$deb" Depends)"
done
