#!/bin/sh
# Builds the Debian packages with dpkg-buildpackage from a copy of the sources,
# unpacks them into a throw-away root and checks, for the Qt 5 and the Qt 6
# packages alike, that the plugin lands where that Qt looks for platform themes
# and the dialog library where the dynamic linker looks, that the dependencies
# pin the Qt release, that an application loads the packaged theme, that the
# packaged report of each Qt runs and finds it, that the six packages share
# no file, and that lintian has nothing to report.
#   check-debian-packages.sh SOURCE_DIR QT5_PLUGIN_DIR QT5_PROBE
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
plugin6_deb=$(ls "$work"/qt6-zel-platformtheme_*.deb)
library6_deb=$(ls "$work"/libzelfiledialog-qt6-2_*.deb)
report_deb=$(ls "$work"/zel-theme-report_*.deb)
report6_deb=$(ls "$work"/zel-theme-report-qt6_*.deb)
qt6_plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS)
# Unpacked into one root, as if installed together: no file may be in two of them.
for deb in "$plugin_deb" "$library_deb" "$plugin6_deb" "$library6_deb" "$report_deb" "$report6_deb"; do
    dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { print $6 }'
    dpkg-deb -x "$deb" "$work/root"
done | sort | uniq -d >"$work/shared-files"
[ -s "$work/shared-files" ] && fail "files in more than one package: $(cat "$work/shared-files")"

plugin=$work/root$qt_plugins/platformthemes/libzelplatformtheme.so
[ -f "$plugin" ] || fail "no plugin in $qt_plugins/platformthemes"
library=$work/root$libdir/libzelfiledialog.so.2
[ -L "$library" ] || fail "no soname link libzelfiledialog.so.2 in $libdir"
[ -f "$library" ] || fail "the soname link libzelfiledialog.so.2 is dangling"
objdump -p "$library" | grep -qE '^ *SONAME +libzelfiledialog\.so\.2$' || fail "the dialog library's soname is not libzelfiledialog.so.2"
plugin6=$work/root$qt6_plugins/platformthemes/libzelplatformtheme.so
[ -f "$plugin6" ] || fail "no Qt 6 plugin in $qt6_plugins/platformthemes"
library6=$work/root$libdir/libzelfiledialog-qt6.so.2
[ -L "$library6" ] || fail "no soname link libzelfiledialog-qt6.so.2 in $libdir"
[ -f "$library6" ] || fail "the soname link libzelfiledialog-qt6.so.2 is dangling"
objdump -p "$library6" | grep -qE '^ *SONAME +libzelfiledialog-qt6\.so\.2$' || fail "the Qt 6 dialog library's soname is not libzelfiledialog-qt6.so.2"
objdump -p "$library6" | grep -qE '^ *NEEDED +libQt5' && fail "the Qt 6 dialog library links Qt 5"
objdump -p "$plugin6" | grep -qE '^ *NEEDED +libQt5' && fail "the Qt 6 plugin links Qt 5"

report=$work/root/usr/bin/zel-theme-report
report6=$work/root/usr/bin/zel-theme-report-qt6
[ -x "$report" ] || fail "no zel-theme-report in /usr/bin"
[ -x "$report6" ] || fail "no zel-theme-report-qt6 in /usr/bin"

# Nothing but the four shared objects, the two report programs with their
# manual pages and the package documentation.
packages='(qt5-zel-platformtheme|libzelfiledialog2|qt6-zel-platformtheme|libzelfiledialog-qt6-2|zel-theme-report|zel-theme-report-qt6)'
unexpected=$( (cd "$work/root" && find . ! -type d) | sed 's|^\.||' | { grep -vE \
    -e "^$qt_plugins/platformthemes/libzelplatformtheme\.so\$" \
    -e "^$qt6_plugins/platformthemes/libzelplatformtheme\.so\$" \
    -e "^$libdir/libzelfiledialog(-qt6)?\.so\.2(\.[0-9]+)*\$" \
    -e "^/usr/bin/zel-theme-report(-qt6)?\$" \
    -e "^/usr/share/man/man1/zel-theme-report(-qt6)?\.1\.gz\$" \
    -e "^/usr/share/doc/$packages/(changelog\.Debian\.gz|copyright)\$" \
    -e "^/usr/share/lintian/overrides/$packages\$" || true; })
[ -z "$unexpected" ] || fail "unexpected files in the packages: $unexpected"

objdump -p "$plugin" | grep -qE '^ *(RPATH|RUNPATH) ' && fail "the packaged plugin carries a library search path"
objdump -p "$plugin6" | grep -qE '^ *(RPATH|RUNPATH) ' && fail "the packaged Qt 6 plugin carries a library search path"

# The plugin uses Qt's private API: it must be tied to the exact Qt release.
plugin_depends=$(dpkg-deb -f "$plugin_deb" Depends)
echo "$plugin_depends" | grep -qE '(^|, )qtbase-abi-[0-9]' || fail "the plugin does not depend on the Qt ABI: $plugin_depends"
if objdump -p "$plugin" | grep -qE '^ *NEEDED +libzelfiledialog\.so\.2$'; then
    echo "$plugin_depends" | grep -qE '(^|, )libzelfiledialog2( |,|$)' || fail "the plugin does not depend on libzelfiledialog2: $plugin_depends"
fi
plugin6_depends=$(dpkg-deb -f "$plugin6_deb" Depends)
echo "$plugin6_depends" | grep -qE '(^|, )qt6-base-abi \(= ' || fail "the Qt 6 plugin does not depend on the Qt 6 ABI: $plugin6_depends"
if objdump -p "$plugin6" | grep -qE '^ *NEEDED +libzelfiledialog-qt6\.so\.2$'; then
    echo "$plugin6_depends" | grep -qE '(^|, )libzelfiledialog-qt6-2( |,|$)' || fail "the Qt 6 plugin does not depend on libzelfiledialog-qt6-2: $plugin6_depends"
fi
for deb in "$plugin_deb" "$library_deb" "$plugin6_deb" "$library6_deb"; do
    [ "$(dpkg-deb -f "$deb" Multi-Arch)" = same ] || fail "$(basename "$deb") is not Multi-Arch: same"
done
# A program in /usr/bin cannot be co-installable; it reports on the plugin of
# its own build.
for pair in "$report_deb:qt5-zel-platformtheme" "$report6_deb:qt6-zel-platformtheme"; do
    deb=${pair%%:*}
    [ "$(dpkg-deb -f "$deb" Multi-Arch)" = foreign ] || fail "$(basename "$deb") is not Multi-Arch: foreign"
    dpkg-deb -f "$deb" Depends | grep -qE "(^|, )${pair#*:} \\(= " || fail "$(basename "$deb") does not depend on ${pair#*:} of its version"
done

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

# A Qt 6 application of Debian's own gets the packaged Qt 6 theme: the loader
# names the file it initialises, and the theme answers with its style list.
diag_output=$(env -u DISPLAY -u WAYLAND_DISPLAY LD_DEBUG=files LD_DEBUG_OUTPUT="$work/ld" \
    XDG_CONFIG_HOME="$HOME/.config" XDG_CONFIG_DIRS="$HOME/xdg" XDG_DATA_HOME="$HOME/.local/share" \
    XDG_CACHE_HOME="$HOME/.cache" XDG_RUNTIME_DIR="$HOME/runtime" QT_QPA_PLATFORM=offscreen QT_QPA_PLATFORMTHEME=zel \
    QT_PLUGIN_PATH="$work/root$qt6_plugins" LD_LIBRARY_PATH="$work/root$libdir" \
    /usr/lib/qt6/bin/qtdiag6 </dev/null 2>&1) || fail "qtdiag6 failed under the packaged Qt 6 theme"
case "$diag_output" in
*'Styles requested    : ZelPlastique,Plastique,Fusion'*) ;;
*) fail "the packaged Qt 6 theme did not answer: $diag_output" ;;
esac
grep -qF "calling init: $plugin6" "$work"/ld.* || fail "the Qt 6 theme was not loaded from the package"
grep -qF "calling init: $library6" "$work"/ld.* || fail "the Qt 6 dialog library was not loaded from the package"

# Each packaged report loads the packaged theme of its Qt and says where from.
for pair in "$report:$plugin:5" "$report6:$plugin6:6"; do
    program=${pair%%:*}
    rest=${pair#*:}
    packaged=${rest%:*}
    major=${rest##*:}
    if [ "$major" = 5 ]; then plugins=$qt_plugins; else plugins=$qt6_plugins; fi
    report_output=$(env -u DISPLAY -u WAYLAND_DISPLAY \
        XDG_CONFIG_HOME="$HOME/.config" XDG_CONFIG_DIRS="$HOME/xdg" XDG_DATA_HOME="$HOME/.local/share" \
        XDG_CACHE_HOME="$HOME/.cache" XDG_RUNTIME_DIR="$HOME/runtime" \
        QT_PLUGIN_PATH="$work/root$plugins" LD_LIBRARY_PATH="$work/root$libdir" \
        "$program" --json </dev/null) || fail "$(basename "$program") failed: $report_output"
    case "$report_output" in
    *"\"path\": \"$packaged\""*) ;;
    *) fail "$(basename "$program") did not report the packaged Qt $major theme: $report_output" ;;
    esac
    case "$report_output" in
    *"\"qtVersion\": \"$major."*) ;;
    *) fail "$(basename "$program") does not run on Qt $major: $report_output" ;;
    esac
done

if ! lintian --fail-on error,warning "$work"/*.changes >"$work/lintian.log" 2>&1 </dev/null; then
    cat "$work/lintian.log" >&2
    fail "lintian reports errors or warnings"
fi

echo "packages built, installed into a scratch root and checked:"
for deb in "$plugin_deb" "$library_deb" "$plugin6_deb" "$library6_deb" "$report_deb" "$report6_deb"; do
    echo "  $(basename "$deb"): $(dpkg-deb -f "$deb" Depends)"
done
