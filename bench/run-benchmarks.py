#!/usr/bin/env python3
"""Runs every benchmark of the theme and writes the results file.

Needs an X display (scripts/bench.sh starts a private Xvfb through
tests/run-x11.sh), valgrind, callgrind_annotate, hyperfine, nm, qtdiag, qt5ct
and Debian's Qt tools, and a build tree made by scripts/build.sh with the
benchmarks on.

- The probe (bench/probe) is started as a whole process under zel, Qt's
  generic theme, a bare plugin and qt5ct, in alternating order, with the same
  isolated home: wall time from hyperfine, instructions from callgrind.
- Real applications (Qt Linguist, Qt Assistant, Qt Designer) run from their
  start to their first exposed window under zel, generic and qt5ct, with the
  default settings and with the same icon theme, font and style for all.
- With --qt6-build, the probe built for Qt 6 the same way, under zel, Qt 6's
  generic theme, the bare plugin, qt6ct and Qt 6's gtk3 theme.
- In-process: the QtTest benchmarks zel-bench-theme, zel-bench-filter and
  zel-bench-reload, for wall time and under callgrind; the reload also with
  1, 100 and 1000 more widgets in its window.
- The storm (zel-bench-storm): 200 announcements a second for 9 s from a
  second process, under zel and generic, with the fixture files and with a
  toolkit settings file just under the reader's limit; CPU time and longest
  stall, and the theme's reloads under callgrind. With --qt6-build, the same
  for the storm built for Qt 6, and the reload by the number of widgets, when
  they are built.

The work is in bench/harness: measuring, computing and rendering apart.
--save-raw keeps the measured figures; --from-raw renders them again without
measuring.
"""

import argparse
import datetime
import json
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from harness import apps, compute, machine, measure, render, storm  # noqa: E402
from harness.common import Build, Failure, log  # noqa: E402
from harness.symbols import Symbols  # noqa: E402

TOOLS = ("valgrind", "callgrind_annotate", "hyperfine", "nm", "ldd")
QTDIAG = "/usr/lib/qt5/bin/qtdiag"


def measure_all(args):
    if "DISPLAY" not in os.environ:
        raise Failure("no X display: run through scripts/bench.sh, which starts a private Xvfb")
    for tool in TOOLS:
        if not shutil.which(tool):
            raise Failure("%s is missing: scripts/install-deps.sh --bench installs it" % tool)
    build = Build(args.build)
    build.check()
    if build.qt_major != 5:
        raise Failure("--build must be a Qt 5 build tree (Qt %d here); a Qt 6 one goes to --qt6-build" % build.qt_major)
    symbols = Symbols(build)
    qt6 = None
    if args.qt6_build:
        qt6 = Build(args.qt6_build)
        if qt6.qt_major != 6:
            raise Failure("--qt6-build must be configured with -DZEL_QT_MAJOR=6 (Qt %d here)" % qt6.qt_major)
        qt6.check(probe_only=True)
        qt6_symbols = Symbols(qt6)

    started = datetime.datetime.now(datetime.timezone.utc)
    clock = time.monotonic()
    pool = measure.CallgrindPool(args.jobs)
    try:
        raw = {"symbols": symbols.as_dict()}
        raw["probe"] = measure.measure_probe(build, symbols, pool, args.pairs, args.callgrind_runs)
        if qt6:
            raw["symbols qt6"] = qt6_symbols.as_dict()
            raw["probe qt6"] = measure.measure_probe(qt6, qt6_symbols, pool, args.pairs, args.callgrind_runs,
                                                     measure.QT6_PROBE_THEMES, "Qt 6 probe")
        raw["in-process"] = measure.measure_in_process(build, pool, args.reload_rounds)
        if qt6 and os.access(qt6.bench_reload, os.X_OK):
            raw["reload qt6"] = measure.measure_reload_widgets(qt6)
        elif qt6:
            log("Qt 6 reload: %s is not built, left out" % qt6.bench_reload)
        raw["reader"] = measure.measure_reader(build, pool)
        # Alone on the machine: the storm's stall is a wall-clock figure.
        if args.storm_rounds > 0:
            raw["storm"] = storm.measure_storm(build, symbols, args.storm_rounds)
            if qt6 and storm.storm_built(qt6):
                raw["storm qt6"] = storm.measure_storm(qt6, qt6_symbols, args.storm_rounds, "Qt 6 storm")
            elif qt6:
                log("Qt 6 storm: %s is not built, left out" % qt6.storm)
        if args.app_rounds > 0:
            if not os.access(QTDIAG, os.X_OK):
                raise Failure("%s is missing: scripts/install-deps.sh --bench installs it" % QTDIAG)
            raw["applications"] = apps.measure_applications(build, symbols, pool, args.app_rounds,
                                                            args.app_callgrind_runs, QTDIAG)
    finally:
        pool.close()
    raw["machine"] = machine.describe(build.dir)
    raw["run"] = {"command": args.command, "started": started.strftime("%Y-%m-%d %H:%M UTC"),
                  "seconds": time.monotonic() - clock}
    return raw


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", help="the build tree (Qt 5)")
    parser.add_argument("--qt6-build", help="a Qt 6 build tree (-DZEL_QT_MAJOR=6) whose probe to measure too")
    parser.add_argument("--output", required=True, help="the results file to write")
    parser.add_argument("--command", default="./scripts/bench.sh", help="the command to quote in the results")
    parser.add_argument("--pairs", type=int, default=40, help="wall-time runs of the probe per theme")
    parser.add_argument("--callgrind-runs", type=int, default=3, help="callgrind runs of the probe per theme")
    parser.add_argument("--reload-rounds", type=int, default=7, help="wall-time rounds of the reload benchmark")
    parser.add_argument("--storm-rounds", type=int, default=3,
                        help="runs of each storm per theme and settings file (0 leaves the storm out)")
    parser.add_argument("--app-rounds", type=int, default=30,
                        help="interleaved wall-time rounds of the real applications (0 leaves them out)")
    parser.add_argument("--app-callgrind-runs", type=int, default=3,
                        help="callgrind runs of each real application per theme and settings")
    parser.add_argument("--jobs", type=int, default=min(6, max(1, (os.cpu_count() or 2) // 2)),
                        help="callgrind runs side by side")
    parser.add_argument("--save-raw", help="also write the measured figures to this JSON file")
    parser.add_argument("--from-raw", help="render the figures of this JSON file instead of measuring")
    args = parser.parse_args()

    try:
        if args.from_raw:
            with open(args.from_raw) as file:
                raw = json.load(file)
        else:
            if not args.build:
                raise Failure("--build is needed to measure")
            raw = measure_all(args)
            if args.save_raw:
                with open(args.save_raw, "w") as file:
                    json.dump(raw, file, indent=1)
        figures = compute.compute(raw)
        text = render.render(raw, figures)
    except Failure as failure:
        sys.stderr.write("run-benchmarks: %s\n" % failure)
        return 1
    with open(args.output, "w") as file:
        file.write(text)
    log("wrote %s" % args.output)
    log(render.summary_line(figures))
    return 0


if __name__ == "__main__":
    sys.exit(main())
