#!/usr/bin/env python3
"""Runs every benchmark of the theme and writes the results file.

Needs an X display (scripts/bench.sh starts a private Xvfb through
tests/run-x11.sh), valgrind, callgrind_annotate and hyperfine, and a build
tree made by scripts/build.sh.

Start-up: the probe application is started as a whole process under "zel" and
under Qt's bare generic Unix theme, in alternating order, with the same
isolated home and the same environment except QT_QPA_PLATFORMTHEME. Wall time
comes from hyperfine, instruction totals from callgrind.

In-process: the QtTest benchmarks zel-bench-theme and zel-bench-reload, once
for wall time and once under callgrind (QtTest's -callgrind).
"""

import argparse
import datetime
import json
import os
import platform
import shlex
import shutil
import statistics
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

BENCH_DIR = os.path.dirname(os.path.abspath(__file__))
SOURCE_DIR = os.path.dirname(BENCH_DIR)

# Targets of the benchmarks, as ratios or absolute bounds.
STARTUP_INSTRUCTION_RATIO_MAX = 0.86
CONSTRUCTION_SHARE_MAX = 0.005
FILTER_EXTRA_INSTRUCTIONS_MAX = 5
RECORD_ANSWER_NS_MAX = 100.0
RELOAD_RATIO_MAX = 1.5

# Answered straight from the settings record (or a constant): these are the
# hints that must take tens of nanoseconds. The others build lists, test the
# file system or read the environment on every query, as they are meant to.
RECORD_HINTS = [
    "CursorFlashTime", "MouseDoubleClickInterval", "ToolBarIconSize", "SystemIconThemeName",
    "DialogButtonBoxButtonsHaveIcons", "KeyboardScheme", "UiEffects", "WheelScrollLines",
]

# Variables that make Qt pick a desktop's own theme or change its scaling; none
# reaches the probe.
DESKTOP_VARIABLES = [
    "QT_QPA_PLATFORMTHEME", "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION",
    "KDE_FULL_SESSION", "KDE_SESSION_VERSION", "GNOME_DESKTOP_SESSION_ID", "QT_STYLE_OVERRIDE",
    "ZEL_ICON_THEME", "QT_SCALE_FACTOR", "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS",
    "QT_FONT_DPI", "DBUS_SESSION_BUS_ADDRESS",
]

THEMES = ("zel", "generic")

# Where the two start-ups differ most: the button box's standard icons.
BUTTON_BOX_CONSTRUCTOR = "QDialogButtonBox::QDialogButtonBox(QFlags<QDialogButtonBox::StandardButton>, QWidget*)"
ICON_LOOKUP = "QIconLoader::loadIcon(QString const&) const"
IMAGE_DECODING = "QImageReader::read(QImage*)"
BUTTON_BOX_FUNCTIONS = [BUTTON_BOX_CONSTRUCTOR, ICON_LOOKUP, IMAGE_DECODING]


def fail(message):
    sys.stderr.write("run-benchmarks: %s\n" % message)
    sys.exit(1)


def log(message):
    sys.stderr.write(message + "\n")
    sys.stderr.flush()


def run(command, env=None, check=True, capture=True):
    result = subprocess.run(command, env=env, stdin=subprocess.DEVNULL,
                            stdout=subprocess.PIPE if capture else subprocess.DEVNULL,
                            stderr=subprocess.PIPE if capture else subprocess.DEVNULL,
                            universal_newlines=True)
    if check and result.returncode != 0:
        fail("%s exited with %d\n%s%s" % (" ".join(command), result.returncode,
                                          result.stdout or "", result.stderr or ""))
    return result


class Sandbox:
    """One isolated home for every process of the run, with the desktop's files."""

    def __init__(self, build_dir, with_fixtures=True):
        self.root = tempfile.mkdtemp(prefix="zel-bench-")
        home = os.path.join(self.root, "home")
        dirs = {
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_CONFIG_DIRS": os.path.join(self.root, "xdg"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_RUNTIME_DIR": os.path.join(self.root, "runtime"),
        }
        for path in dirs.values():
            os.makedirs(path, exist_ok=True)
        os.chmod(dirs["XDG_RUNTIME_DIR"], 0o700)
        fixtures = os.path.join(BENCH_DIR, "fixtures")
        installed = (("Trolltech.conf", ".config/Trolltech.conf"),
                     ("current.themerc", ".zel/theme/current.themerc"),
                     ("paletterc", ".zel/paletterc"))
        for name, target in installed if with_fixtures else ():
            destination = os.path.join(home, target)
            os.makedirs(os.path.dirname(destination), exist_ok=True)
            shutil.copyfile(os.path.join(fixtures, name), destination)

        # Built from nothing, so that no variable of the caller's session decides
        # which theme Qt picks.
        self.base_env = dict(dirs)
        self.base_env.update({
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "DISPLAY": os.environ["DISPLAY"],
            "LANG": "C.UTF-8",
            "QT_QPA_PLATFORM": "xcb",
            "QT_PLUGIN_PATH": os.path.join(build_dir, "plugins"),
        })
        for name in DESKTOP_VARIABLES:
            assert name not in self.base_env

    def env(self, theme):
        env = dict(self.base_env)
        if theme == "zel":
            env["QT_QPA_PLATFORMTHEME"] = "zel"
        return env

    def path(self, name):
        return os.path.join(self.root, name)

    def remove(self):
        shutil.rmtree(self.root, ignore_errors=True)


def env_command(env, program):
    """The probe behind `env -i`, so that both themes start through the same exec."""
    return ["env", "-i"] + ["%s=%s" % item for item in sorted(env.items())] + [program]


def verify_themes(sandbox, probe):
    seen = {}
    for theme in THEMES:
        output = run([probe, "--report"], env=sandbox.env(theme)).stdout
        seen[theme] = dict(line.split("=", 1) for line in output.splitlines() if "=" in line)
    expected = {"zel": "ZelPlatformTheme", "generic": "QGenericUnixTheme"}
    for theme in THEMES:
        if seen[theme].get("theme") != expected[theme]:
            fail("under %s Qt created %s, not %s" % (theme, seen[theme].get("theme"), expected[theme]))
    return seen


def median(values):
    return statistics.median(values)


def startup_wall_time(sandbox, probe, pairs, warmup):
    """Wall and CPU times of both themes, one run of each per hyperfine call, in
    alternating order."""
    times = {theme: {"wall": [], "user": [], "system": []} for theme in THEMES}
    ratios = []
    export = sandbox.path("hyperfine.json")
    for index in range(warmup + pairs):
        order = THEMES if index % 2 == 0 else tuple(reversed(THEMES))
        command = ["hyperfine", "--style", "none", "-N", "--runs", "1", "--export-json", export]
        for theme in order:
            command += ["--command-name", theme,
                        " ".join(shlex.quote(part) for part in env_command(sandbox.env(theme), probe))]
        run(command)
        with open(export) as file:
            results = {result["command"]: result for result in json.load(file)["results"]}
        if index < warmup:
            continue
        for theme in THEMES:
            if any(code != 0 for code in results[theme]["exit_codes"]):
                fail("the probe failed under %s" % theme)
            times[theme]["wall"].append(results[theme]["times"][0])
            times[theme]["user"].append(results[theme]["user"])
            times[theme]["system"].append(results[theme]["system"])
        ratios.append(results["zel"]["times"][0] / results["generic"]["times"][0])
    return times, ratios


def callgrind_total(path):
    with open(path) as file:
        for line in file:
            if line.startswith("totals:") or line.startswith("summary:"):
                return int(line.split()[1])
    fail("no totals in %s" % path)


def callgrind(sandbox, probe, theme, name, extra=()):
    out = sandbox.path("callgrind-%s.out" % name)
    run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out] + list(extra) + [probe],
        env=sandbox.env(theme))
    return out


def startup_instructions(sandbox, probe, runs):
    totals = {theme: [] for theme in THEMES}
    files = {theme: [] for theme in THEMES}
    for index in range(runs):
        order = THEMES if index % 2 == 0 else tuple(reversed(THEMES))
        for theme in order:
            out = callgrind(sandbox, probe, theme, "%s-%d" % (theme, index))
            totals[theme].append(callgrind_total(out))
            files[theme].append(out)
    return totals, files


def collected_inside(sandbox, probe, functions, name):
    """Instructions spent inside the given functions (and all they call) during
    one start-up under zel."""
    toggles = ["--collect-atstart=no"] + ["--toggle-collect=" + function for function in functions]
    return callgrind_total(callgrind(sandbox, probe, "zel", name, toggles))


def inclusive_costs(path, names):
    """Approximate inclusive instruction counts of functions, from
    callgrind_annotate. The annotation may list a function more than once (per
    source file of its inlined parts, and once more without its object); the
    largest entry is the function's own body with all it calls."""
    output = run(["callgrind_annotate", "--inclusive=yes", "--threshold=100", path]).stdout
    costs = {name: 0 for name in names}
    for line in output.splitlines():
        fields = line.split(None, 2)
        if len(fields) < 3 or not fields[0][0].isdigit():
            continue
        function = fields[2].split(":", 1)[-1].split(" [", 1)[0]
        if function in costs:
            costs[function] = max(costs[function], int(fields[0].replace(",", "")))
    return costs


def qtest(program, arguments, env, callgrind=False):
    """Runs a QtTest benchmark and returns {(function, tag): (value, metric, iterations)}.

    Under callgrind the program is started the way QtTest's -callgrind starts
    its child (the parent would write its own report over the child's); the
    child reads its dumps from the working directory, a scratch one here."""
    scratch = tempfile.mkdtemp(prefix="zel-bench-qtest-")
    report = os.path.join(scratch, "report.xml")
    command = [program, "-o", report + ",xml"] + list(arguments)
    if callgrind:
        command = ["valgrind", "--tool=callgrind", "--instr-atstart=yes", "--quiet", program,
                   "-callgrindchild", "-o", report + ",xml"] + list(arguments)
    try:
        result = subprocess.run(command, env=env, cwd=scratch, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE, universal_newlines=True)
        try:
            tree = ElementTree.parse(report)
        except (ElementTree.ParseError, OSError):
            tree = None
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    if result.returncode != 0 or tree is None:
        fail("%s failed (exit %d)\n%s%s" % (" ".join(command), result.returncode, result.stdout, result.stderr))
    results = {}
    for function in tree.getroot().iter("TestFunction"):
        for bench in function.iter("BenchmarkResult"):
            results[(function.get("name"), bench.get("tag"))] = (
                float(bench.get("value")), bench.get("metric"), int(bench.get("iterations")))
    return results


def ns(result):
    value, metric, _ = result
    if metric != "WalltimeMilliseconds":
        fail("unexpected metric %s" % metric)
    return value * 1e6


def fmt_int(value):
    return "{:,}".format(int(round(value)))


def fmt_ratio(value):
    return "%.3f" % value


def fmt_ns(value):
    if value >= 1000000:
        return "%.2f ms" % (value / 1000000)
    if value >= 100000:
        return "%.0f µs" % (value / 1000)
    if value >= 1000:
        return "%.1f µs" % (value / 1000)
    return "%.1f ns" % value


def verdict(value, limit, unit_format, lower_is_better=True):
    if (value <= limit) if lower_is_better else (value >= limit):
        return "met"
    return "missed by %s (%.1f %%)" % (unit_format(value - limit), 100.0 * (value - limit) / limit)


def machine_description(build_dir):
    lines = []
    cpu = "unknown"
    try:
        with open("/proc/cpuinfo") as file:
            for line in file:
                if line.startswith("model name"):
                    cpu = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    memory = "unknown"
    try:
        with open("/proc/meminfo") as file:
            for line in file:
                if line.startswith("MemTotal:"):
                    memory = "%.1f GiB" % (int(line.split()[1]) / 1024.0 / 1024.0)
                    break
    except OSError:
        pass
    debian = "unknown"
    try:
        with open("/etc/debian_version") as file:
            debian = file.read().strip()
    except OSError:
        pass
    build_type = "unknown"
    compiler = "unknown"
    try:
        with open(os.path.join(build_dir, "CMakeCache.txt")) as file:
            for line in file:
                if line.startswith("CMAKE_BUILD_TYPE:"):
                    build_type = line.split("=", 1)[1].strip()
                if line.startswith("CMAKE_CXX_COMPILER:"):
                    compiler_path = line.split("=", 1)[1].strip()
                    compiler = run([compiler_path, "--version"], check=False).stdout.splitlines()[0]
    except OSError:
        pass
    qt = run(["qmake", "-query", "QT_VERSION"], check=False).stdout.strip() if shutil.which("qmake") else "unknown"
    valgrind = run(["valgrind", "--version"], check=False).stdout.strip()
    hyperfine = run(["hyperfine", "--version"], check=False).stdout.strip()
    xvfb = run(["xdpyinfo"], check=False).stdout if shutil.which("xdpyinfo") else ""
    screen = next((line.split(":", 1)[1].strip() for line in xvfb.splitlines()
                   if line.strip().startswith("dimensions:")), "unknown")
    lines.append("- CPU: %s, %d cores online; memory %s" % (cpu, os.cpu_count() or 0, memory))
    lines.append("- System: Debian %s, Linux %s (%s)" % (debian, platform.release(), platform.machine()))
    lines.append("- Qt %s; %s; build type %s" % (qt, compiler, build_type))
    lines.append("- %s; %s; private Xvfb, screen %s" % (valgrind, hyperfine, screen))
    return lines


def git_revision():
    if not shutil.which("git"):
        return "unknown"
    result = run(["git", "-C", SOURCE_DIR, "describe", "--always", "--dirty"], check=False)
    return result.stdout.strip() or "unknown"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", required=True, help="the build tree")
    parser.add_argument("--output", required=True, help="the results file to write")
    parser.add_argument("--command", default="./scripts/bench.sh", help="the command to quote in the results")
    parser.add_argument("--pairs", type=int, default=40, help="wall-time runs of the probe per theme")
    parser.add_argument("--callgrind-runs", type=int, default=3, help="callgrind runs of the probe per theme")
    parser.add_argument("--reload-rounds", type=int, default=7, help="wall-time rounds of the reload benchmark")
    args = parser.parse_args()

    if "DISPLAY" not in os.environ:
        fail("no X display: run through scripts/bench.sh, which starts a private Xvfb")
    for tool in ("valgrind", "callgrind_annotate", "hyperfine"):
        if not shutil.which(tool):
            fail("%s is missing: scripts/install-deps.sh --bench installs it" % tool)

    build_dir = os.path.abspath(args.build)
    probe = os.path.join(build_dir, "bench", "zel-bench-probe")
    bench_theme = os.path.join(build_dir, "bench", "zel-bench-theme")
    bench_reload = os.path.join(build_dir, "bench", "zel-bench-reload")
    for program in (probe, bench_theme, bench_reload):
        if not os.access(program, os.X_OK):
            fail("%s is not built" % program)

    started = datetime.datetime.now(datetime.timezone.utc)
    sandbox = Sandbox(build_dir)
    bare = Sandbox(build_dir, with_fixtures=False)
    try:
        log("checking which theme Qt creates ...")
        seen = verify_themes(sandbox, probe)

        log("start-up wall time, %d runs per theme ..." % args.pairs)
        wall, wall_ratios = startup_wall_time(sandbox, probe, args.pairs, warmup=4)

        log("start-up instructions, %d callgrind runs per theme ..." % args.callgrind_runs)
        totals, files = startup_instructions(sandbox, probe, args.callgrind_runs)
        constructor = collected_inside(sandbox, probe, ["ZelPlatformTheme::ZelPlatformTheme()"], "constructor")
        post_init = collected_inside(sandbox, probe, ["ZelPlatformTheme::postInit()"], "postinit")
        construction = constructor + post_init
        verify_themes(bare, probe)
        bare_totals, _ = startup_instructions(bare, probe, args.callgrind_runs)
        filter_total = collected_inside(sandbox, probe, ["ZelPlatformTheme::eventFilter(QObject*, QEvent*)"],
                                        "filter")
        zel_median = median(totals["zel"])
        zel_file = files["zel"][totals["zel"].index(sorted(totals["zel"])[len(totals["zel"]) // 2])]
        parts = inclusive_costs(zel_file, [
            "ZelPlatformTheme::loadSettings()", "ZelPlatformTheme::loadZelSettings()",
            "QGenericUnixTheme::QGenericUnixTheme()",
            "QGuiApplicationPrivate::processThemeChanged(QWindowSystemInterfacePrivate::ThemeChangeEvent*)",
        ])

        generic_file = files["generic"][totals["generic"].index(
            sorted(totals["generic"])[len(totals["generic"]) // 2])]
        button_box = {theme: inclusive_costs(path, BUTTON_BOX_FUNCTIONS)
                      for theme, path in (("zel", zel_file), ("generic", generic_file))}

        # The QtTest benchmarks make their own isolated homes and choose their theme themselves.
        env = dict(sandbox.base_env)
        log("in-process benchmarks, wall time ...")
        theme_wall = qtest(bench_theme, ["-median", "5"], env)
        log("in-process benchmarks, callgrind ...")
        theme_instr = qtest(bench_theme, [], env, callgrind=True)

        log("reload, %d rounds ..." % args.reload_rounds)
        rows = ["theme reload, unchanged files", "theme reload, changed files",
                "Qt alone: setStyle, setFont, theme change"]
        reload_wall = {row: [] for row in rows}
        reload_ratios = []
        for index in range(args.reload_rounds):
            order = rows if index % 2 == 0 else list(reversed(rows))
            result = qtest(bench_reload, ["-median", "5"] + ["apply:" + row for row in order], env)
            for row in rows:
                reload_wall[row].append(ns(result[("apply", row)]))
            reload_ratios.append(ns(result[("apply", rows[0])]) / ns(result[("apply", rows[2])]))
        reload_instr = qtest(bench_reload, [], env, callgrind=True)
    finally:
        sandbox.remove()
        bare.remove()
    finished = datetime.datetime.now(datetime.timezone.utc)

    # Figures.
    generic_median = median(totals["generic"])
    instruction_ratio = zel_median / generic_median
    bare_ratio = median(bare_totals["zel"]) / median(bare_totals["generic"])
    wall_median = {theme: median(wall[theme]["wall"]) for theme in THEMES}
    cpu_median = {theme: median([u + s for u, s in zip(wall[theme]["user"], wall[theme]["system"])])
                  for theme in THEMES}
    wall_ratio = wall_median["zel"] / wall_median["generic"]
    wall_pair_ratio = median(wall_ratios)
    cpu_ratio = cpu_median["zel"] / cpu_median["generic"]
    construction_share = construction / zel_median
    filter_share = filter_total / zel_median

    def instr(function, tag):
        value, metric, _ = theme_instr[(function, tag)]
        if metric != "InstructionReads":
            fail("unexpected metric %s" % metric)
        return value

    dispatch = {}
    for target in ("QObject", "QWidget"):
        for kind in ("no filter", "passing filter", "theme filter"):
            tag = "%s, %s" % (target, kind)
            dispatch[(target, kind)] = (instr("eventDispatch", tag), ns(theme_wall[("eventDispatch", tag)]))
    filter_extra = max(dispatch[(t, "theme filter")][0] - dispatch[(t, "passing filter")][0]
                       for t in ("QObject", "QWidget"))
    filter_dispatch = max(dispatch[(t, "theme filter")][0] - dispatch[(t, "no filter")][0]
                          for t in ("QObject", "QWidget"))

    hint_rows = [tag for (function, tag) in theme_wall if function == "themeHint"]
    font_rows = [tag for (function, tag) in theme_wall if function == "font"]
    palette_rows = [tag for (function, tag) in theme_wall if function == "palette"]
    record_answers = [("themeHint", tag) for tag in RECORD_HINTS] + \
                     [("font", tag) for tag in font_rows] + [("palette", tag) for tag in palette_rows]
    slowest_record = max(record_answers, key=lambda key: ns(theme_wall[key]))
    slowest_record_ns = ns(theme_wall[slowest_record])

    reload_median = {row: median(reload_wall[row]) for row in rows}
    reload_ratio = median(reload_ratios)
    reload_instr_ratio = reload_instr[("apply", rows[0])][0] / reload_instr[("apply", rows[2])][0]

    load_unchanged = theme_instr[("loadSettings", "unchanged files")][0]
    load_changed = theme_instr[("loadSettings", "changed files")][0]

    # The results file.
    out = []
    out.append("# Benchmark results")
    out.append("")
    out.append("Written by `%s` (bench/run-benchmarks.py) on %s, in %.0f s; source %s." % (
        args.command, started.strftime("%Y-%m-%d %H:%M UTC"), (finished - started).total_seconds(),
        git_revision()))
    out.append("")
    out.extend(machine_description(build_dir))
    out.append("")
    out.append("## Ratios and targets")
    out.append("")
    out.append("| measure | measured | target | verdict |")
    out.append("|---|---|---|---|")
    out.append("| start-up instructions, zel ÷ generic (probe, callgrind, median of %d each) | **%s** | ≤ %.2f | %s |" % (
        args.callgrind_runs, fmt_ratio(instruction_ratio), STARTUP_INSTRUCTION_RATIO_MAX,
        verdict(instruction_ratio, STARTUP_INSTRUCTION_RATIO_MAX, fmt_ratio)))
    out.append("| the same with no settings files at all (defaults; the style \"ZelPlastique\" is not installed, so Qt falls back to Fusion) | **%s** | ≤ %.2f | %s |" % (
        fmt_ratio(bare_ratio), STARTUP_INSTRUCTION_RATIO_MAX,
        verdict(bare_ratio, STARTUP_INSTRUCTION_RATIO_MAX, fmt_ratio)))
    out.append("| start-up wall time, zel ÷ generic (median of %d each; median of pairwise ratios %s) | **%s** | none | — |" % (
        args.pairs, fmt_ratio(wall_pair_ratio), fmt_ratio(wall_ratio)))
    out.append("| start-up CPU time (user + system), zel ÷ generic | **%s** | none | — |" % fmt_ratio(cpu_ratio))
    out.append("| theme construction (constructor with both loads and the filter, the queued `postInit`) ÷ probe start-up | **%.3f %%** | ≤ %.1f %% | %s |" % (
        100 * construction_share, 100 * CONSTRUCTION_SHARE_MAX,
        verdict(construction_share, CONSTRUCTION_SHARE_MAX, lambda v: "%.3f points" % (100 * v))))
    out.append("| event filter: instructions per non-surface event beyond a filter that only returns | **%s** | ≤ %d | %s |" % (
        fmt_int(filter_extra), FILTER_EXTRA_INSTRUCTIONS_MAX,
        verdict(filter_extra, FILTER_EXTRA_INSTRUCTIONS_MAX, fmt_int)))
    out.append("| record-backed hints, `font`, `palette`: slowest answer (%s %s) | **%s** | tens of ns (< %.0f ns) | %s |" % (
        slowest_record[0], slowest_record[1], fmt_ns(slowest_record_ns), RECORD_ANSWER_NS_MAX,
        verdict(slowest_record_ns, RECORD_ANSWER_NS_MAX, fmt_ns)))
    out.append("| reload of unchanged files ÷ Qt alone (setStyle, setFont, theme change), wall time, median of %d rounds | **%s** | ≤ %.1f | %s |" % (
        args.reload_rounds, fmt_ratio(reload_ratio), RELOAD_RATIO_MAX,
        verdict(reload_ratio, RELOAD_RATIO_MAX, fmt_ratio)))
    out.append("| the same in instructions (callgrind) | **%s** | — | — |" % fmt_ratio(reload_instr_ratio))
    out.append("| start-up instructions below qt5ct's | not measured | — | no other platform theme is installed or run here |")
    out.append("")
    out.append("Why:")
    out.append("")
    out.append("- Start-up: the probe's Ok/Cancel/Help button box costs %s instructions under the generic theme, which "
               "answers `DialogButtonBoxButtonsHaveIcons` true (icon-theme look-up %s, PNG decoding %s), and %s under "
               "zel, which answers false; the whole start-ups differ by %s." % (
                   fmt_int(button_box["generic"][BUTTON_BOX_CONSTRUCTOR]), fmt_int(button_box["generic"][ICON_LOOKUP]),
                   fmt_int(button_box["generic"][IMAGE_DECODING]), fmt_int(button_box["zel"][BUTTON_BOX_CONSTRUCTOR]),
                   fmt_int(generic_median - zel_median)))
    out.append("- Construction: mostly the first settings load (≈ %s of %s instructions), which is also the "
               "process's first use of QSettings; the change monitor and the URL handler of `postInit` take %s." % (
                   fmt_int(parts["ZelPlatformTheme::loadSettings()"]), fmt_int(construction), fmt_int(post_init)))
    out.append("- Event filter: for any event but PlatformSurface it makes one type comparison and returns; Qt's own "
               "dispatch to an application-wide filter that only returns costs %s instructions per event." % fmt_int(
                   max(dispatch[(t, "passing filter")][0] - dispatch[(t, "no filter")][0] for t in ("QObject", "QWidget"))))
    out.append("- Answers: direct reads of the record behind a virtual call; the slowest copies a string into the "
               "QVariant.")
    reload_extra = reload_instr[("apply", rows[0])][0] - reload_instr[("apply", rows[2])][0]
    out.append("- Reload: of the %s instructions it spends beyond Qt alone, both loaders take %s (%s, unchanged "
               "files); most of the rest is Qt comparing the re-read palette, a new object with the same colours, "
               "brush by brush with the application's, where Qt alone hands it the very same palette object." % (
                   fmt_int(reload_extra), fmt_int(load_unchanged),
                   fmt_ns(ns(theme_wall[("loadSettings", "unchanged files")]))))
    out.append("")

    out.append("## Start-up of the probe")
    out.append("")
    out.append("The probe (bench/probe) is a QApplication with a main window holding a push button, a line edit and "
               "an Ok/Cancel/Help button box; it quits once the window is exposed and painted. Both themes run it with "
               "the same isolated home (the settings files of bench/fixtures, style Fusion), the same environment built "
               "from nothing (no desktop variables, no session bus, `QT_PLUGIN_PATH` on the build tree) and differ only "
               "in `QT_QPA_PLATFORMTHEME=zel`, which the generic runs do not set. Runs alternate between the themes.")
    out.append("")
    out.append("What Qt made of it (`zel-bench-probe --report`):")
    out.append("")
    out.append("| | zel | generic |")
    out.append("|---|---|---|")
    for key, label in (("theme", "theme object"), ("style", "widget style"), ("buttonIcons", "button-box icons")):
        out.append("| %s | %s | %s |" % (label, seen["zel"].get(key, "?"), seen["generic"].get(key, "?")))
    out.append("")
    out.append("| | zel | generic | zel ÷ generic |")
    out.append("|---|---|---|---|")
    out.append("| instructions, median | %s | %s | %s |" % (fmt_int(zel_median), fmt_int(generic_median),
                                                          fmt_ratio(instruction_ratio)))
    out.append("| instructions, all runs | %s | %s | |" % (", ".join(fmt_int(v) for v in totals["zel"]),
                                                          ", ".join(fmt_int(v) for v in totals["generic"])))
    out.append("| instructions, median, no settings files | %s | %s | %s |" % (
        fmt_int(median(bare_totals["zel"])), fmt_int(median(bare_totals["generic"])), fmt_ratio(bare_ratio)))
    out.append("| wall time, median | %.1f ms | %.1f ms | %s |" % (1000 * wall_median["zel"], 1000 * wall_median["generic"],
                                                                 fmt_ratio(wall_ratio)))
    for theme in THEMES:
        values = wall[theme]["wall"]
        wall[theme]["summary"] = "%.1f ± %.1f ms (min %.1f, max %.1f)" % (
            1000 * statistics.mean(values), 1000 * statistics.stdev(values) if len(values) > 1 else 0.0,
            1000 * min(values), 1000 * max(values))
    out.append("| wall time, mean ± sd | %s | %s | |" % (wall["zel"]["summary"], wall["generic"]["summary"]))
    out.append("| CPU time (user + system), median | %.1f ms | %.1f ms | %s |" % (
        1000 * cpu_median["zel"], 1000 * cpu_median["generic"], fmt_ratio(cpu_ratio)))
    out.append("")
    out.append("The theme's own share of the zel start-up (callgrind, instructions; exact figures are collected "
               "inside the function alone, `--toggle-collect`, those marked ≈ come from `callgrind_annotate`). The "
               "first load costs more than later ones: it is the process's first QSettings.")
    out.append("")
    out.append("| part | instructions | share of start-up |")
    out.append("|---|---|---|")
    out.append("| constructor and queued `postInit` together | **%s** | **%.3f %%** |" % (
        fmt_int(construction), 100 * construction_share))
    out.append("| constructor: the generic base, both loads, strut, filter, theme change report, posting `postInit` | %s | %.3f %% |" % (
        fmt_int(constructor), 100 * constructor / zel_median))
    labels = [
        ("QGenericUnixTheme::QGenericUnixTheme()", "of which the generic base (≈)"),
        ("ZelPlatformTheme::loadSettings()", "of which `loadSettings` with `loadZelSettings` (≈)"),
        ("ZelPlatformTheme::loadZelSettings()", "of which `loadZelSettings` (≈)"),
    ]
    for name, label in labels:
        out.append("| %s | %s | %.3f %% |" % (label, fmt_int(parts[name]), 100 * parts[name] / zel_median))
    out.append("| `postInit`: change monitor (one atom round trip), help URL handler | %s | %.3f %% |" % (
        fmt_int(post_init), 100 * post_init / zel_median))
    out.append("| the event filter over the whole start-up, with window tagging | %s | %.3f %% |" % (
        fmt_int(filter_total), 100 * filter_share))
    theme_change = parts["QGuiApplicationPrivate::processThemeChanged(QWindowSystemInterfacePrivate::ThemeChangeEvent*)"]
    out.append("| Qt handling the theme change the constructor reports (not the theme's code) | %s | %.3f %% |" % (
        fmt_int(theme_change), 100 * theme_change / zel_median))
    out.append("")

    out.append("## In-process benchmarks")
    out.append("")
    out.append("QtTest benchmarks: bench/theme (the theme constructed directly; Qt's own theme is the generic one) and "
               "bench/reload (the theme Qt loaded for \"zel\", with the probe's window on screen). Wall time is "
               "QtTest's median of 5; instructions are one pass under callgrind and include QtTest's loop, about "
               "%s instructions (see `palette`)." % fmt_int(min(instr("palette", tag) for tag in palette_rows)))
    out.append("")
    out.append("### Settings load")
    out.append("")
    out.append("| `loadSettings` (with `loadZelSettings`) | wall time | instructions | share of the zel start-up |")
    out.append("|---|---|---|---|")
    for tag, value in (("unchanged files", load_unchanged), ("changed files", load_changed)):
        out.append("| %s | %s | %s | %.3f %% |" % (tag, fmt_ns(ns(theme_wall[("loadSettings", tag)])), fmt_int(value),
                                                   100 * value / zel_median))
    out.append("| exchanging the files alone (inside the changed case) | %s | %s | |" % (
        fmt_ns(ns(theme_wall[("fileSwap", "")])), fmt_int(instr("fileSwap", ""))))
    out.append("")
    out.append("### Theme answers")
    out.append("")
    out.append("| answer | wall time | instructions | from the record |")
    out.append("|---|---|---|---|")
    for function, tags in (("themeHint", hint_rows), ("font", font_rows), ("palette", palette_rows)):
        for tag in tags:
            backed = "yes" if function != "themeHint" or tag in RECORD_HINTS else "no"
            out.append("| `%s(%s)` | %s | %s | %s |" % (function, tag, fmt_ns(ns(theme_wall[(function, tag)])),
                                                        fmt_int(instr(function, tag)), backed))
    out.append("")
    out.append("The hints not answered from the record do what they are meant to do on every query: the tablet-dependent "
               "ones read `QT_STYLE_OVERRIDE`, `StyleNames` builds a list, the two search-path hints ask the generic "
               "theme for its list and test a directory on disk.")
    out.append("")
    out.append("### Event filter")
    out.append("")
    out.append("One `QCoreApplication::sendEvent` of a non-surface event (`QEvent::User` to a QObject, `QEvent::Move` to "
               "a QWidget):")
    out.append("")
    out.append("| receiver | no application filter | filter that only returns | theme's filter | theme − none | theme − only returns |")
    out.append("|---|---|---|---|---|---|")
    for target in ("QObject", "QWidget"):
        none, passing, ours = (dispatch[(target, kind)] for kind in ("no filter", "passing filter", "theme filter"))
        out.append("| %s | %s instr, %s | %s instr, %s | %s instr, %s | %s | %s |" % (
            target, fmt_int(none[0]), fmt_ns(none[1]), fmt_int(passing[0]), fmt_ns(passing[1]),
            fmt_int(ours[0]), fmt_ns(ours[1]), fmt_int(ours[0] - none[0]), fmt_int(ours[0] - passing[0])))
    out.append("")
    out.append("Qt's own dispatch to an application-wide filter costs the \"only returns\" column minus the first; "
               "the theme's filter adds %s instructions per event to that (%s in all over no filter)." % (
                   fmt_int(filter_extra), fmt_int(filter_dispatch)))
    out.append("")
    out.append("### Reload")
    out.append("")
    out.append("Reached through the change monitor's native event filter with the server's property notification, "
               "then all queued work done (theme change, style and palette events, relayout, repaint).")
    out.append("")
    out.append("| | wall time, median of rounds | all rounds | instructions |")
    out.append("|---|---|---|---|")
    for row in rows:
        out.append("| %s | %s | %s | %s |" % (row, fmt_ns(reload_median[row]),
                                               ", ".join(fmt_ns(v) for v in reload_wall[row]),
                                               fmt_int(reload_instr[("apply", row)][0])))
    out.append("")
    out.append("Pairwise ratios of the unchanged reload to Qt alone, per round: %s." % ", ".join(
        fmt_ratio(v) for v in reload_ratios))
    out.append("")

    with open(args.output, "w") as file:
        file.write("\n".join(out) + "\n")
    log("wrote %s" % args.output)
    log("start-up instructions zel/generic %s, wall %s; construction %.3f %%; filter +%s instr; "
        "slowest record answer %s; reload/Qt %s" % (
            fmt_ratio(instruction_ratio), fmt_ratio(wall_ratio), 100 * construction_share, fmt_int(filter_extra),
            fmt_ns(slowest_record_ns), fmt_ratio(reload_ratio)))


if __name__ == "__main__":
    main()
