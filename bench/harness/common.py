"""What the measuring modules share: running processes, isolated homes and the
environments of the themes."""

import os
import shutil
import subprocess
import sys
import tempfile

BENCH_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SOURCE_DIR = os.path.dirname(BENCH_DIR)
FIXTURES_DIR = os.path.join(BENCH_DIR, "fixtures")

# Variables that make Qt pick a desktop's own theme or change its scaling; none
# reaches a measured process.
DESKTOP_VARIABLES = [
    "QT_QPA_PLATFORMTHEME", "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION",
    "KDE_FULL_SESSION", "KDE_SESSION_VERSION", "GNOME_DESKTOP_SESSION_ID", "QT_STYLE_OVERRIDE",
    "ZEL_ICON_THEME", "QT_SCALE_FACTOR", "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
    "QT_FONT_DPI", "DBUS_SESSION_BUS_ADDRESS",
]

# The settings files of a desktop, from bench/fixtures, and where they go.
FIXTURE_FILES = (("Trolltech.conf", ".config/Trolltech.conf"),
                 ("current.themerc", ".zel/theme/current.themerc"),
                 ("paletterc", ".zel/paletterc"))


def fixture(name):
    with open(os.path.join(FIXTURES_DIR, name)) as file:
        return file.read()


class Failure(Exception):
    pass


def fail(message):
    raise Failure(message)


def log(message):
    sys.stderr.write(message + "\n")
    sys.stderr.flush()


def run(command, env=None, check=True, capture=True, cwd=None):
    result = subprocess.run(command, env=env, cwd=cwd, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE if capture else subprocess.DEVNULL,
                            stderr=subprocess.PIPE if capture else subprocess.DEVNULL,
                            universal_newlines=True)
    if check and result.returncode != 0:
        fail("%s exited with %d\n%s%s" % (" ".join(command), result.returncode,
                                          result.stdout or "", result.stderr or ""))
    return result


class Build:
    """The programs and plugins of a build tree."""

    def __init__(self, build_dir):
        self.dir = os.path.abspath(build_dir)
        bench = os.path.join(self.dir, "bench")
        self.probe = os.path.join(bench, "zel-bench-probe")
        self.bench_theme = os.path.join(bench, "zel-bench-theme")
        self.bench_filter = os.path.join(bench, "zel-bench-filter")
        self.bench_reload = os.path.join(bench, "zel-bench-reload")
        self.firstmap = os.path.join(bench, "zel-bench-firstmap")
        self.storm = os.path.join(bench, "zel-bench-storm")
        self.plugin_path = os.path.join(self.dir, "plugins")
        self.plugin = os.path.join(self.plugin_path, "platformthemes", "libzelplatformtheme.so")
        self.bare_plugin_path = os.path.join(bench, "plugins")
        self.bare_plugin = os.path.join(self.bare_plugin_path, "platformthemes", "libzelbenchbare.so")
        self.qt_major = 5
        try:
            with open(os.path.join(self.dir, "CMakeCache.txt")) as file:
                for line in file:
                    if line.startswith("ZEL_QT_MAJOR:"):
                        self.qt_major = int(line.split("=", 1)[1].strip())
        except (OSError, ValueError):
            fail("%s is not a build tree of this project (no readable CMakeCache.txt)" % self.dir)

    def check(self, probe_only=False):
        programs = (self.probe,) if probe_only else (
            self.probe, self.bench_theme, self.bench_filter, self.bench_reload, self.firstmap, self.storm)
        for program in programs:
            if not os.access(program, os.X_OK):
                fail("%s is not built" % program)
        for plugin in (self.plugin, self.bare_plugin):
            if not os.path.isfile(plugin):
                fail("%s is not built" % plugin)


# How each platform theme is asked for. Qt's generic Unix theme (its key is
# "generic") is what Qt creates by itself when no desktop is named and no key
# is set, so its runs set none: they differ from the others by that variable
# alone. The bare theme sits in a plugin directory of its own.
# Under Qt 6 the peers are qt6ct and Qt 6's own gtk3 theme.
THEME_KEYS = {"zel": "zel", "generic": None, "bare": "zelbenchbare", "qt5ct": "qt5ct", "qt6ct": "qt6ct",
              "gtk3": "gtk3"}


class Home:
    """One isolated home for the processes of a run, holding the given files.

    files: (path relative to the home, contents) pairs."""

    def __init__(self, build, files=()):
        self.build = build
        self.root = tempfile.mkdtemp(prefix="zel-bench-")
        home = os.path.join(self.root, "home")
        self.dirs = {
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_CONFIG_DIRS": os.path.join(self.root, "xdg"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_RUNTIME_DIR": os.path.join(self.root, "runtime"),
        }
        for path in self.dirs.values():
            os.makedirs(path, exist_ok=True)
        os.chmod(self.dirs["XDG_RUNTIME_DIR"], 0o700)
        for target, contents in files:
            destination = os.path.join(home, target)
            os.makedirs(os.path.dirname(destination), exist_ok=True)
            with open(destination, "w") as file:
                file.write(contents)

        # Built from nothing, so that no variable of the caller's session decides
        # which theme Qt picks.
        self.base_env = dict(self.dirs)
        self.base_env.update({
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "DISPLAY": os.environ["DISPLAY"],
            "LANG": "C.UTF-8",
            "QT_QPA_PLATFORM": "xcb",
            "QT_PLUGIN_PATH": build.plugin_path,
        })
        for name in DESKTOP_VARIABLES:
            assert name not in self.base_env

    @staticmethod
    def with_fixtures(build):
        return Home(build, [(target, fixture(name)) for name, target in FIXTURE_FILES])

    def env(self, theme):
        env = dict(self.base_env)
        key = THEME_KEYS[theme]
        if key:
            env["QT_QPA_PLATFORMTHEME"] = key
        if theme == "bare":
            env["QT_PLUGIN_PATH"] = self.build.bare_plugin_path
        return env

    def path(self, name):
        return os.path.join(self.root, name)

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


def env_command(env, program, arguments=()):
    """A program behind `env -i`, so that every variant starts through the same exec."""
    return ["env", "-i"] + ["%s=%s" % item for item in sorted(env.items())] + [program] + list(arguments)


def alternating(items, index):
    """The items in their order on even rounds and reversed on odd ones."""
    return list(items) if index % 2 == 0 else list(reversed(items))


def rotated(items, index):
    """The items started at a different one on each round."""
    items = list(items)
    shift = index % len(items)
    return items[shift:] + items[:shift]
