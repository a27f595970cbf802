"""The functions that the benchmarks attribute instructions to, named once.

Callgrind knows a function by its demangled name with the full parameter
list, and most of these are private: Qt's private API, the theme's hidden
symbols. Rather than spell such names out, the table gives the qualified name
and, where there are overloads, the parameters; lookup() finds the one
matching symbol in the binary that defines it, so that a changed signature
fails the run loudly instead of silently counting nothing.
"""

import os
import re
import shutil

from .common import fail, run

# key: (where it is defined, qualified name, parameters or None for "the only one")
# "plugin" is the theme's module; "unix theme" is where the generic base lives:
# the module under Qt 5, which links it in statically from the theme-support
# module, and Qt Gui under Qt 6, which exports it. "Gui" and "Widgets" are Qt's
# shared libraries of the build's Qt major version, as the probe loads them.
TABLE = {
    "theme constructor": ("plugin", "ZelPlatformTheme::ZelPlatformTheme", ""),
    "theme postInit": ("plugin", "ZelPlatformTheme::postInit", ""),
    "theme event filter": ("plugin", "ZelPlatformTheme::eventFilter", None),
    "theme reloadSettings": ("plugin", "ZelPlatformTheme::reloadSettings", ""),
    "loadSettings": ("plugin", "ZelPlatformTheme::loadSettings", "SettingsRead const&"),
    "loadZelSettings": ("plugin", "ZelPlatformTheme::loadZelSettings", "SettingsRead const&"),
    "settings hand-over": ("plugin", "ApplicationFollow::handOver", None),
    "generic base": ("unix theme", "QGenericUnixTheme::QGenericUnixTheme", ""),
    "theme change": ("Gui", "QGuiApplicationPrivate::processThemeChanged", None),
    "first expose": ("Gui", "QGuiApplicationPrivate::processExposeEvent", None),
    "icon look-up": ("Gui", "QIconLoader::loadIcon", None),
    "image decoding": ("Gui", "QImageReader::read", "QImage*"),
    "widget palettes": ("Widgets", "QWidgetPrivate::resolvePalette", ""),
    "widget fonts": ("Widgets", "QWidgetPrivate::resolveFont", ""),
    "theme creation": ("Gui", "QPlatformThemeFactory::create", "QString const&, QString const&"),
    "button box": ("Widgets", "QDialogButtonBox::QDialogButtonBox",
                   "QFlags<QDialogButtonBox::StandardButton>, QWidget*"),
}

_VERSION = re.compile(r"@@?[A-Za-z0-9_.]+$")
_CLONE = re.compile(r" \[clone [^]]*\]$")


def _libraries(build):
    """Paths of the shared libraries the probe loads, by base name without .so."""
    found = {}
    for line in run(["ldd", build.probe]).stdout.splitlines():
        parts = line.split("=>")
        if len(parts) != 2:
            continue
        path = parts[1].split("(")[0].strip()
        name = os.path.basename(path).split(".so")[0]
        if path:
            found[name] = path
    return found


def _defined_names(path):
    """Demangled names of the functions a binary defines, from its full symbol
    table when it has one (hidden symbols), else from its dynamic one."""
    names = set()
    for dynamic in ([], ["-D"]):
        output = run(["nm", "-C", "--defined-only"] + dynamic + [path], check=False).stdout
        for line in output.splitlines():
            fields = line.split(None, 2)
            if len(fields) == 3 and fields[1] in "TtWi":
                names.add(_CLONE.sub("", _VERSION.sub("", fields[2])))
        if names:
            break
    return names


def _parameters(signature, qualified):
    """The parameter list of a demangled signature of the given function, or
    None when the signature is another function's."""
    if not signature.startswith(qualified + "("):
        return None
    rest = signature[len(qualified) + 1:]
    depth = 1
    for index, char in enumerate(rest):
        depth += {"(": 1, ")": -1}.get(char, 0)
        if depth == 0:
            return rest[:index]
    return None


class Symbols:
    """The table resolved against one build: key -> full demangled name."""

    def __init__(self, build):
        if not shutil.which("nm"):
            fail("nm is missing (binutils)")
        libraries = _libraries(build)
        qt = "libQt%d" % build.qt_major
        binaries = {"plugin": build.plugin, "Gui": libraries.get(qt + "Gui"), "Widgets": libraries.get(qt + "Widgets"),
                    "unix theme": build.plugin if build.qt_major == 5 else libraries.get(qt + "Gui")}
        self.names = {}
        cache = {}
        for key, (where, qualified, parameters) in TABLE.items():
            path = binaries.get(where)
            if not path:
                fail("the probe loads no Qt %d %s, which defines %s" % (build.qt_major, where, qualified))
            if path not in cache:
                cache[path] = _defined_names(path)
            matches = sorted({name for name in cache[path]
                              if _parameters(name, qualified) is not None
                              and (parameters is None or _parameters(name, qualified) == parameters)})
            if len(matches) != 1:
                fail("%s: %s names %s in %s, not exactly one: %s" % (
                    key, qualified, "any" if parameters is None else "(%s)" % parameters, path,
                    ", ".join(matches) or "none"))
            self.names[key] = matches[0]

    def __getitem__(self, key):
        return self.names[key]

    def as_dict(self):
        return dict(self.names)


def annotation_name(entry):
    """The function of one callgrind_annotate line ("file:function [object]",
    the file "???" when unknown), without the object and a recursion mark."""
    entry = entry.rsplit(" [", 1)[0] if entry.endswith("]") else entry
    return re.sub(r"'\d+$", "", entry)


def matches_annotation(entry, name):
    function = annotation_name(entry)
    return function == name or function.endswith(":" + name)
