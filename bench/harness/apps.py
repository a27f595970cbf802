"""Measuring real applications: Debian's Qt tools from their start until the
first window is exposed, under several platform themes and two settings
configurations. Returns raw figures only.

Where a run ends, and why there: the applications are run unchanged (no
preload, no helper plugin), so the end has to be seen without their help.
- Instructions: callgrind dumps its counters on entering Qt's handler of the
  first expose event (--dump-before on QGuiApplicationPrivate::processExposeEvent,
  which every window's first expose goes through). The dump is a fixed point
  in the program's own execution, so the count does not depend on when the
  process is killed afterwards, or on how loaded the machine is.
- Wall time: zel-bench-firstmap starts the application and stops the clock
  when a second X client sees the server map its first top-level window,
  which on a server without a window manager is the moment the window is
  exposed; the server's round trip is included. Polling the window list
  would add its period to every figure.
Both stop before the first paint, at the same point of the start-up.
"""

import os
import signal
import subprocess
import time

from .common import Home, env_command, fail, log, rotated, run
from .measure import callgrind_objects, callgrind_total, cost_difference, inclusive_costs

APPLICATIONS = (
    ("Qt Linguist", "/usr/lib/qt5/bin/linguist"),
    ("Qt Assistant", "/usr/lib/qt5/bin/assistant"),
    ("Qt Designer", "/usr/lib/qt5/bin/designer"),
)
APP_THEMES = ("zel", "generic", "qt5ct")

# The inclusive costs kept of every median run: where a theme's start-up can
# differ from another's.
APP_PARTS = ("icon look-up", "image decoding", "theme constructor", "widget palettes", "widget fonts",
             "theme creation")

# The shared object each theme's runs must have executed, and those they must not.
THEME_OBJECTS = {"zel": "libzelplatformtheme.so", "qt5ct": "libqt5ct.so"}

# The same settings for every theme that reads any: an installed icon theme,
# the font the project's own packages install, and a style Qt has built in.
SAME_ICON_THEME = "Adwaita"
SAME_FONT = "DejaVu Sans,10,-1,5,50,0,0,0,0,0"
SAME_FIXED_FONT = "DejaVu Sans Mono,10,-1,5,50,0,0,0,0,0"
SAME_STYLE = "Fusion"


def same_settings_files():
    """The files that set every configurable theme to the same icon theme, font
    and style. Qt's generic theme reads no file; it keeps its own."""
    return [
        (".config/Trolltech.conf",
         '[Qt]\nfont="%s"\nfixedFont="%s"\nstyle=%s\n' % (SAME_FONT, SAME_FIXED_FONT, SAME_STYLE)),
        (".zel/theme/current.themerc", "[Variables]\nIconTheme=%s\n" % SAME_ICON_THEME),
        (".config/qt5ct/qt5ct.conf",
         "[Appearance]\nicon_theme=%s\nstyle=%s\ncustom_palette=false\nstandard_dialogs=default\n\n"
         '[Fonts]\ngeneral="%s"\nfixed="%s"\n' % (SAME_ICON_THEME, SAME_STYLE, SAME_FONT, SAME_FIXED_FONT)),
    ]


CONFIGURATIONS = (
    ("default", "the default settings: no settings file at all", lambda: []),
    ("same", "icon theme %s, font %s, style %s for zel and qt5ct" % (
        SAME_ICON_THEME, SAME_FONT.split(",")[0] + " " + SAME_FONT.split(",")[1], SAME_STYLE), same_settings_files),
)


def qt_view(home, theme, qtdiag):
    """What Qt made of the settings under a theme, from qtdiag's theme section."""
    output = run(env_command(home.env(theme), qtdiag), check=False).stdout
    view = {}
    for line in output.splitlines():
        text = line.strip()
        for label, key in (("Icon theme", "icon theme"), ("System font", "font"),
                           ("Styles requested", "styles")):
            if text.startswith(label) and ":" in text:
                view[key] = text.split(":", 1)[1].strip()
    view.setdefault("icon theme", "none (Qt's fallback, hicolor)")
    return view


def _wall_run(home, theme, program, firstmap):
    result = run([firstmap, "--timeout", "60", "--"] + env_command(home.env(theme), program), check=False)
    if result.returncode != 0:
        fail("%s under %s: %s" % (program, theme, result.stderr.strip()))
    fields = dict(item.split("=", 1) for item in result.stdout.split())
    return float(fields["wall"]), float(fields["cpu"])


def _callgrind_run(home, theme, program, first_expose, out, timeout=300):
    """Instructions until the first expose; the process is killed once the dump
    is complete (its totals line is written last)."""
    dump = out + ".1"
    command = ["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out,
               "--dump-before=" + first_expose, program]
    process = subprocess.Popen(env_command(home.env(theme), command[0], command[1:]),
                               stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                               start_new_session=True)
    deadline = time.monotonic() + timeout
    try:
        while True:
            if os.path.exists(dump):
                with open(dump, "rb") as file:
                    file.seek(max(0, os.path.getsize(dump) - 200))
                    tail = file.read().decode("latin-1").rstrip("\n").rsplit("\n", 1)[-1]
                if tail.startswith("totals:"):
                    break
            if process.poll() is not None:
                fail("%s under %s ended before its first window was exposed" % (program, theme))
            if time.monotonic() > deadline:
                fail("%s under %s exposed no window in %d s under callgrind" % (program, theme, timeout))
            time.sleep(0.05)
    finally:
        if process.poll() is None:
            os.killpg(process.pid, signal.SIGKILL)
        process.wait()
    return dump


def measure_applications(build, symbols, pool, rounds, runs, qtdiag):
    """Wall time (interleaved rounds) and instructions (callgrind) of every
    application, theme and configuration."""
    for _, program in APPLICATIONS:
        if not os.access(program, os.X_OK):
            fail("%s is missing: scripts/install-deps.sh --bench installs it" % program)
    homes = {name: Home(build, files()) for name, _, files in CONFIGURATIONS}
    raw = {"applications": [name for name, _ in APPLICATIONS], "themes": list(APP_THEMES),
           "configurations": [[name, text] for name, text, _ in CONFIGURATIONS],
           "view": {}, "wall": {}, "cpu": {}, "instructions": {}, "parts": {}}
    try:
        for config, home in homes.items():
            raw["view"][config] = {theme: qt_view(home, theme, qtdiag) for theme in APP_THEMES}

        variants = [(config, app, program, theme) for config, _, _ in CONFIGURATIONS
                    for app, program in APPLICATIONS for theme in APP_THEMES]
        for config, app, _, theme in variants:
            key = "%s|%s|%s" % (config, app, theme)
            raw["wall"][key] = []
            raw["cpu"][key] = []
            raw["instructions"][key] = []

        # One round starts every variant once; the theme that goes first turns
        # with every round. The first round warms the caches (and lets each
        # application make what it makes on its first start) and is not kept.
        log("applications: wall time, %d rounds of %d starts ..." % (rounds, len(variants)))
        for index in range(rounds + 1):
            for config, _, _ in CONFIGURATIONS:
                for app, program in APPLICATIONS:
                    for theme in rotated(APP_THEMES, index):
                        wall, cpu = _wall_run(homes[config], theme, program, build.firstmap)
                        if index > 0:
                            key = "%s|%s|%s" % (config, app, theme)
                            raw["wall"][key].append(wall)
                            raw["cpu"][key].append(cpu)

        log("applications: instructions, %d callgrind runs of each of %d variants ..." % (runs, len(variants)))
        jobs = [(variant, index) for index in range(runs) for variant in variants]

        def one(job):
            (config, app, program, theme), index = job
            out = homes[config].path("callgrind-%s-%s-%d.out" % (os.path.basename(program), theme, index))
            dump = _callgrind_run(homes[config], theme, program, symbols["first expose"], out)
            objects = callgrind_objects(dump)
            for other, library in THEME_OBJECTS.items():
                if (library in objects) != (other == theme):
                    fail("%s under %s %s %s" % (app, theme, "did not load" if other == theme else "loaded",
                                                 library))
            return dump, callgrind_total(dump)

        results = pool.map(one, jobs)
        dumps = {}
        for ((config, app, _, theme), _), (dump, total) in zip(jobs, results):
            key = "%s|%s|%s" % (config, app, theme)
            raw["instructions"][key].append(total)
            dumps.setdefault(key, []).append((total, dump))

        # Where the instructions go, in each variant's median run.
        names = {key: symbols[key] for key in APP_PARTS}
        medians = [(key, sorted(runs_)[len(runs_) // 2][1]) for key, runs_ in dumps.items()]
        annotated = pool.map(lambda item: inclusive_costs(item[1], list(names.values())), medians)
        for (key, _), costs in zip(medians, annotated):
            raw["parts"][key] = {part: costs[name] for part, name in names.items()}

        # Where zel's instructions differ from those of the theme its target
        # compares it with: generic with the default settings, qt5ct with the same.
        log("applications: where the instructions go ...")
        median_of = dict(medians)
        compared = [(config, app, other) for config, other in (("default", "generic"), ("same", "qt5ct"))
                    for app, _ in APPLICATIONS]
        differences = pool.map(lambda item: cost_difference(median_of["%s|%s|zel" % item[:2]],
                                                            median_of["%s|%s|%s" % item]), compared)
        raw["differences"] = {"%s|%s|%s" % item: difference for item, difference in zip(compared, differences)}
    finally:
        for home in homes.values():
            home.remove()
    return raw
