"""Measuring the probe and the QtTest benchmarks. Every function runs
processes and returns raw figures (plain, JSON-ready data); nothing here
computes a ratio or formats a number."""

import json
import os
import re
import shlex
import shutil
import subprocess
import tempfile
import xml.etree.ElementTree as ElementTree
from concurrent.futures import ThreadPoolExecutor

from .common import Home, alternating, env_command, fail, log, run
from .symbols import annotation_name, matches_annotation

PROBE_THEMES = ("zel", "generic", "bare", "qt5ct")
# The probe built for Qt 6 is compared with Qt 6's peers.
QT6_PROBE_THEMES = ("zel", "generic", "bare", "qt6ct", "gtk3")
# The class Qt must have created under each (the end of its demangled name).
PROBE_THEME_CLASSES = {"zel": "ZelPlatformTheme", "generic": "QGenericUnixTheme", "bare": "BareTheme",
                       "qt5ct": "Qt5CTPlatformTheme", "qt6ct": "Qt6CTPlatformTheme", "gtk3": "QGtk3Theme"}
# How many functions and objects a breakdown of a difference lists.
BREAKDOWN_ROWS = 10
# The part of the probe's start-up that differs most between themes: the
# button box's standard icons.
BUTTON_BOX_PARTS = ("button box", "icon look-up", "image decoding")
CONSTRUCTION_PARTS = ("generic base", "loadSettings", "loadZelSettings", "theme change")
FILTER_KINDS = ("no filter", "passing filter", "theme filter")
FILTER_TARGETS = ("QObject", "QWidget")
# "count (share%)  file:function [object]", the share padded and optional.
_ANNOTATION_LINE = re.compile(r"^\s*([\d,]+)\s+(?:\(\s*[\d.]+%\)\s+)?(\S.*)$")
RELOAD_ROWS = ("theme reload, unchanged files", "theme reload, changed files",
               "Qt alone: setStyle, setFont, theme change", "the notification alone")
# The rows that share a process.
RELOAD_GROUPS = (RELOAD_ROWS[:2], RELOAD_ROWS[2:])
# Labels added to the reload's window (ZEL_BENCH_RELOAD_WIDGETS): an unchanged
# reload must cost the same whatever the number of widgets.
RELOAD_WIDGET_COUNTS = (1, 100, 1000)


def callgrind_total(path):
    with open(path) as file:
        for line in file:
            if line.startswith("totals:") or line.startswith("summary:"):
                return int(line.split()[1])
    fail("no totals in %s" % path)


def callgrind_objects(path):
    """The shared objects a callgrind run executed code in. A compressed name
    is spelled out once, where it first appears: as an object of its own
    ("ob=") or as that of a called function ("cob=")."""
    objects = set()
    with open(path) as file:
        for line in file:
            if line.startswith("ob=") or line.startswith("cob="):
                name = line.split("=", 1)[1].strip()
                if name.startswith("("):
                    name = name.split(")", 1)[1].strip()
                if name:
                    objects.add(os.path.basename(name))
    return objects


def inclusive_costs(path, names):
    """Approximate inclusive instruction counts of functions, from
    callgrind_annotate, as {name: count}. The annotation may list a function
    more than once (per source file of its inlined parts, and once more
    without its object); the largest entry is the function's own body with all
    it calls."""
    output = run(["callgrind_annotate", "--inclusive=yes", "--threshold=100", "--auto=no", path]).stdout
    costs = {name: 0 for name in names}
    for line in output.splitlines():
        match = _ANNOTATION_LINE.match(line)
        if not match:
            continue
        for name in names:
            if matches_annotation(match.group(2), name):
                costs[name] = max(costs[name], int(match.group(1).replace(",", "")))
    return costs


def _annotated(path, inclusive):
    """Costs per function ({name: count}) and, of self costs, per object, from
    callgrind_annotate. The file a function's lines came from is dropped: an
    inclusive cost is the largest entry of the function (its whole body), a
    self cost the sum of its entries. The listing of the sources is left out:
    its lines are source lines and calls, not functions."""
    output = run(["callgrind_annotate", "--inclusive=%s" % ("yes" if inclusive else "no"), "--threshold=100",
                  "--auto=no", path]).stdout
    functions, objects = {}, {}
    for line in output.splitlines():
        match = _ANNOTATION_LINE.match(line)
        if not match or "PROGRAM TOTALS" in match.group(2) or match.group(2).strip() == "events annotated":
            continue
        entry, count = match.group(2), int(match.group(1).replace(",", ""))
        where = entry.rsplit(" [", 1)[1][:-1] if entry.endswith("]") else "?"
        name = re.sub(r"^[^:]*:(?!:)", "", annotation_name(entry), count=1)
        # A self-cost listing may carry the call count: "name (3x)".
        name = re.sub(r" \([\d,]+x\)$", "", name)
        if inclusive:
            functions[name] = max(functions.get(name, 0), count)
        else:
            functions[name] = functions.get(name, 0) + count
            objects[os.path.basename(where)] = objects.get(os.path.basename(where), 0) + count
    return functions, objects


def _largest_differences(first, second, limit, below=None):
    """[name, first, second] rows of the largest differences, those of an entry
    that reaches `below` in either left out (the call stack every start-up shares)."""
    rows = [[name, first.get(name, 0), second.get(name, 0)] for name in set(first) | set(second)]
    if below is not None:
        rows = [row for row in rows if max(row[1], row[2]) < below]
    rows.sort(key=lambda row: (-abs(row[1] - row[2]), row[0]))
    return rows[:limit]


def cost_difference(first, second):
    """Where two runs' instructions differ: the functions whose inclusive costs
    differ most (below half of the start-up), and the self costs by function
    and by shared object, which add up to the totals."""
    totals = [callgrind_total(first), callgrind_total(second)]
    inclusive = [_annotated(path, True)[0] for path in (first, second)]
    own = [_annotated(path, False) for path in (first, second)]
    return {
        "totals": totals,
        "inclusive": _largest_differences(inclusive[0], inclusive[1], BREAKDOWN_ROWS, below=min(totals) // 2),
        "self": _largest_differences(own[0][0], own[1][0], BREAKDOWN_ROWS),
        "objects": _largest_differences(own[0][1], own[1][1], BREAKDOWN_ROWS),
    }


def largest_inside(path, limit=BREAKDOWN_ROWS):
    """The functions with the largest inclusive costs in a run collected inside
    one function, that function and what encloses it left out."""
    total = callgrind_total(path)
    costs = _annotated(path, True)[0]
    rows = sorted(([name, count] for name, count in costs.items() if count < 0.9 * total),
                  key=lambda row: (-row[1], row[0]))
    return {"total": total, "functions": rows[:limit]}


def largest_self(path, limit=BREAKDOWN_ROWS):
    """The functions and shared objects with the largest self costs of a run,
    which add up to its total."""
    functions, objects = _annotated(path, False)
    def ranked(costs):
        return sorted(([name, count] for name, count in costs.items()), key=lambda row: (-row[1], row[0]))[:limit]
    return {"total": callgrind_total(path), "functions": ranked(functions), "objects": ranked(objects)}


class CallgrindPool:
    """Callgrind runs side by side: instruction counts do not depend on how busy
    the machine is, so they need not wait for one another."""

    def __init__(self, jobs):
        self.executor = ThreadPoolExecutor(max_workers=max(1, jobs))

    def map(self, function, items):
        return list(self.executor.map(function, items))

    def close(self):
        self.executor.shutdown()


def _callgrind_probe(home, probe, theme, name, extra=()):
    out = home.path("callgrind-%s.out" % name)
    run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out] + list(extra) + [probe],
        env=home.env(theme))
    return out


def probe_report(home, probe, themes):
    """What Qt made of the probe under each theme (its --report lines)."""
    seen = {}
    for theme in themes:
        output = run([probe, "--report"], env=home.env(theme)).stdout
        seen[theme] = dict(line.split("=", 1) for line in output.splitlines() if "=" in line)
        created = seen[theme].get("theme", "none")
        if not created.endswith(PROBE_THEME_CLASSES[theme]):
            fail("under %s Qt created %s, not %s" % (theme, created, PROBE_THEME_CLASSES[theme]))
    return seen


def probe_wall_time(home, probe, themes, pairs, warmup):
    """Wall and CPU times of the themes, one run of each per hyperfine call,
    the order alternating."""
    times = {theme: {"wall": [], "user": [], "system": []} for theme in themes}
    export = home.path("hyperfine.json")
    for index in range(warmup + pairs):
        command = ["hyperfine", "--style", "none", "-N", "--runs", "1", "--export-json", export]
        for theme in alternating(themes, index):
            command += ["--command-name", theme,
                        " ".join(shlex.quote(part) for part in env_command(home.env(theme), probe))]
        run(command)
        with open(export) as file:
            results = {result["command"]: result for result in json.load(file)["results"]}
        if index < warmup:
            continue
        for theme in themes:
            if any(code != 0 for code in results[theme]["exit_codes"]):
                fail("the probe failed under %s" % theme)
            times[theme]["wall"].append(results[theme]["times"][0])
            times[theme]["user"].append(results[theme]["user"])
            times[theme]["system"].append(results[theme]["system"])
    return times


def probe_instructions(pool, home, probe, themes, runs, label):
    """Callgrind totals per theme, and the parts of the median runs."""
    jobs = [(theme, index) for index in range(runs) for theme in alternating(themes, index)]
    files = pool.map(lambda job: _callgrind_probe(home, probe, job[0], "%s-%s-%d" % (label, job[0], job[1])), jobs)
    totals = {theme: [] for theme in themes}
    paths = {theme: [] for theme in themes}
    for (theme, _), path in zip(jobs, files):
        totals[theme].append(callgrind_total(path))
        paths[theme].append(path)
    medians = {}
    for theme in themes:
        ranked = sorted(range(len(totals[theme])), key=lambda i: totals[theme][i])
        medians[theme] = paths[theme][ranked[len(ranked) // 2]]
    return totals, medians


def collected_inside(pool, home, probe, symbols, keys):
    """Instructions spent inside each given function (and all it calls) during
    one start-up under zel, each collected alone, and the files of those runs."""
    def one(key):
        toggles = ["--collect-atstart=no", "--toggle-collect=" + symbols[key]]
        return _callgrind_probe(home, probe, "zel", "inside-" + key.replace(" ", "-"), toggles)
    files = dict(zip(keys, pool.map(one, keys)))
    return {key: callgrind_total(path) for key, path in files.items()}, files


def measure_probe(build, symbols, pool, pairs, runs, themes=PROBE_THEMES, label="probe"):
    """Everything about the probe's start-up under the given themes, as raw
    figures; zel, generic and bare must be among them."""
    home = Home.with_fixtures(build)
    bare = Home(build)
    try:
        log("%s: checking which theme Qt creates ..." % label)
        seen = probe_report(home, build.probe, themes)
        bare_seen = probe_report(bare, build.probe, ("zel", "generic"))

        log("%s: wall time, %d runs per theme ..." % (label, pairs))
        wall = probe_wall_time(home, build.probe, themes, pairs, warmup=4)

        log("%s: instructions, %d callgrind runs per theme ..." % (label, runs))
        totals, median_files = probe_instructions(pool, home, build.probe, themes, runs, "fixtures")
        bare_totals, _ = probe_instructions(pool, bare, build.probe, ("zel", "generic"), runs, "nofiles")
        inside, inside_files = collected_inside(pool, home, build.probe, symbols,
                                                ["theme constructor", "theme postInit", "theme event filter"])
        names = [symbols[key] for key in CONSTRUCTION_PARTS + BUTTON_BOX_PARTS]
        annotated = pool.map(lambda theme: inclusive_costs(median_files[theme], names), ("zel", "generic"))
        by_key = {key: symbols[key] for key in CONSTRUCTION_PARTS + BUTTON_BOX_PARTS}
        parts = {theme: {key: costs[name] for key, name in by_key.items()}
                 for theme, costs in zip(("zel", "generic"), annotated)}

        log("%s: where the instructions go ..." % label)
        # zel against every other theme's median run, and the largest parts of
        # the theme's construction.
        others = [theme for theme in themes if theme != "zel"]
        jobs = [("difference", theme) for theme in others] + [("inside", "theme constructor"),
                                                             ("inside", "theme postInit")]

        def breakdown(job):
            kind, what = job
            if kind == "difference":
                return cost_difference(median_files["zel"], median_files[what])
            return largest_inside(inside_files[what])
        results = dict(zip(jobs, pool.map(breakdown, jobs)))
        differences = {theme: results[("difference", theme)] for theme in others}
        construction = {key: results[("inside", key)] for key in ("theme constructor", "theme postInit")}
    finally:
        home.remove()
        bare.remove()
    return {
        "qt major": build.qt_major,
        "differences": differences,
        "construction breakdown": construction,
        "themes": list(themes),
        "seen": seen,
        "seen without files": bare_seen,
        "wall": wall,
        "instructions": totals,
        "instructions without files": bare_totals,
        "inside": inside,
        "parts": parts,
    }


def qtest(program, arguments, env, callgrind=False):
    """Runs a QtTest benchmark and returns {"function:tag": [value, metric, iterations]}.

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
            results["%s:%s" % (function.get("name"), bench.get("tag"))] = [
                float(bench.get("value")), bench.get("metric"), int(bench.get("iterations"))]
    return results


def measure_in_process(build, pool, reload_rounds):
    """The QtTest benchmarks, for wall time and under callgrind. They make their
    own isolated homes and choose their theme themselves."""
    home = Home(build)
    env = dict(home.base_env)
    try:
        log("in-process: theme answers and loads ...")
        theme_wall = qtest(build.bench_theme, ["-median", "5"], env)

        log("in-process: event filter, one process per kind of filter ...")
        def rows(kind):
            return ["eventDispatch:%s, %s" % (target, kind) for target in FILTER_TARGETS]
        filter_wall = {}
        for kind in FILTER_KINDS:
            filter_wall.update(qtest(build.bench_filter, ["-median", "5"] + rows(kind), env))

        # Qt alone sets the application's own style, which the theme then
        # leaves alone at a reload: the theme's reloads and Qt alone run in
        # processes of their own, alternating, so that every reload is whole.
        log("in-process: reload, %d rounds ..." % reload_rounds)
        reload_wall = []
        for index in range(reload_rounds):
            result = {}
            for group in alternating(RELOAD_GROUPS, index):
                order = alternating(group, index)
                result.update(qtest(build.bench_reload, ["-median", "5"] + ["apply:" + row for row in order], env))
            reload_wall.append(result)

        log("in-process: all of them under callgrind, the reload also with %s more widgets ..." %
            ", ".join(str(count) for count in RELOAD_WIDGET_COUNTS))
        # A reload goes through the event loop and the server's notification,
        # whose batching varies a little from pass to pass: ten passes each.
        # The reload processes share the display's root window, so they run
        # one after the other, never side by side.
        def reloads():
            result = {}
            for group in RELOAD_GROUPS:
                result.update(qtest(build.bench_reload, ["-iterations", "10"] + ["apply:" + row for row in group],
                                    env, callgrind=True))
            return result, reload_instructions_by_widgets(build, env)
        jobs = [reloads] + [lambda: qtest(build.bench_theme, [], env, callgrind=True)] + \
               [(lambda kind=kind: qtest(build.bench_filter, rows(kind), env, callgrind=True)) for kind in FILTER_KINDS]
        results = pool.map(lambda job: job(), jobs)
        reload_instr, reload_widgets = results[0]
        theme_instr = results[1]
        filter_instr = {}
        for part in results[2:]:
            filter_instr.update(part)
    finally:
        home.remove()
    return {
        "theme wall": theme_wall, "theme instructions": theme_instr,
        "filter wall": filter_wall, "filter instructions": filter_instr,
        "reload wall": reload_wall, "reload instructions": reload_instr,
        "reload rows": list(RELOAD_ROWS),
        "reload instructions by widgets": reload_widgets,
    }


def reload_instructions_by_widgets(build, env):
    """The theme's reload rows and Qt alone (each group in a process of its
    own, as above) under callgrind, ten passes each, with more widgets in the
    window: {count: QtTest results}. The runs go one after the other (they
    share the root window)."""
    by_widgets = {}
    for count in RELOAD_WIDGET_COUNTS:
        result = {}
        for group in (RELOAD_GROUPS[0], RELOAD_ROWS[2:3]):
            result.update(qtest(build.bench_reload, ["-iterations", "10"] + ["apply:" + row for row in group],
                                dict(env, ZEL_BENCH_RELOAD_WIDGETS=str(count)), callgrind=True))
        by_widgets[str(count)] = result
    return by_widgets


def measure_reload_widgets(build):
    """The theme's reloads by the number of widgets alone, for a build whose
    other in-process benchmarks are not run (the Qt 6 one)."""
    home = Home(build)
    try:
        log("Qt %d reload: instructions with %s more widgets ..." % (
            build.qt_major, ", ".join(str(count) for count in RELOAD_WIDGET_COUNTS)))
        return {"qt major": build.qt_major, "reload rows": list(RELOAD_ROWS[:3]),
                "reload instructions by widgets": reload_instructions_by_widgets(build, dict(home.base_env))}
    finally:
        home.remove()


READER_SHAPES = ("keys", "sections")
READER_PROGRAMS = ("reader", "qsettings")


def measure_reader(build, pool):
    """The settings reader against QSettings on the files zel-bench-reader
    generates: instructions of its readKeys() under callgrind, and the memory
    the reading adds, per shape, size and program."""
    program = os.path.join(build.dir, "bench", "zel-bench-reader")
    scratch = tempfile.mkdtemp(prefix="zel-bench-reader-")
    try:
        run([program, "generate", scratch])
        files = sorted(os.listdir(scratch))
        jobs = [(name, which) for name in files for which in READER_PROGRAMS]

        def one(job):
            name, which = job
            path = os.path.join(scratch, name)
            out = os.path.join(scratch, "callgrind-%s-%s.out" % (name, which))
            run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out, "--toggle-collect=readKeys*",
                 program, which, path])
            memory = json.loads(run([program, which, path]).stdout)["added bytes"]
            return {"instructions": callgrind_total(out), "added bytes": memory}

        results = pool.map(one, jobs)
        rows = {}
        for (name, which), result in zip(jobs, results):
            shape, size = name[:-len(".conf")].split("-")
            entry = rows.setdefault("%s %s" % (shape, size), {"shape": shape, "size": int(size)})
            entry[which] = result
        return sorted(rows.values(), key=lambda row: (row["shape"], row["size"]))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
