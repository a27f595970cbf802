"""Measuring the settings storm: bench/storm, a second process that sets the
settings property 200 times a second for 9 s, and what it costs the
application under zel and under Qt's generic theme. Returns raw figures only.

Every run storms the root window of the one display, to which every reload
benchmark also listens, and its stall is a wall-clock figure: the runs go one
after the other, with nothing else of the harness running beside them.
"""

import os
import re

from .common import Home, alternating, fail, log, run
from .measure import callgrind_total, inclusive_costs, largest_self

STORM_THEMES = ("zel", "generic")
# The toolkit settings file of each variant: the fixture as it is, or grown to
# just under the reader's size limit with filler of a shape
# (ZEL_BENCH_STORM_LARGE).
STORM_FILES = (("the fixture", None), ("4 MiB, many keys", "keys"), ("4 MiB, many sections", "sections"))
# The announcements one storm makes: 200 a second for 9 s.
STORM_ANNOUNCEMENTS = 1800
# The parts of a reload whose inclusive costs are kept.
RELOAD_PARTS = ("loadSettings", "loadZelSettings", "settings hand-over")
_FIELD = re.compile(r"(\w+)=(\S+)")


def _env(home, theme, large):
    env = home.env(theme)
    if large:
        env["ZEL_BENCH_STORM_LARGE"] = large
    return env


def _parse(output, theme):
    """The figures of the storm's one line, checked against the theme asked for."""
    lines = [line for line in output.splitlines() if line.startswith("storm ")]
    if len(lines) != 1:
        fail("the storm printed no result line under %s:\n%s" % (theme, output))
    fields = dict(_FIELD.findall(lines[0]))
    if int(fields.get("announcements", "0")) != STORM_ANNOUNCEMENTS:
        fail("the storm's client made %s announcements under %s, not %d" % (
            fields.get("announcements"), theme, STORM_ANNOUNCEMENTS))
    if (fields.get("reloads") == "none") != (theme != "zel"):
        fail("under %s Qt %s the zel theme" % (theme, "did not load" if theme == "zel" else "loaded"))
    return {"cpu ms": int(fields["cpu_ms"]), "worst stall ms": int(fields["worst_stall_ms"]),
            "reloads": None if fields["reloads"] == "none" else int(fields["reloads"]),
            "toolkit bytes": int(fields["toolkit_bytes"])}


def measure_storm(build, symbols, rounds, label="storm"):
    """CPU time and longest stall of the application over each storm, per file
    variant and theme, `rounds` runs each, the themes' order alternating; then
    one storm per variant under callgrind, collecting inside the theme's
    reloads only: their instructions and where they go."""
    home = Home(build)
    try:
        runs = {}
        log("%s: %d rounds of %d storms of 9 s ..." % (label, rounds, len(STORM_FILES) * len(STORM_THEMES)))
        for index in range(rounds):
            for name, large in STORM_FILES:
                for theme in alternating(STORM_THEMES, index):
                    result = run([build.storm], env=_env(home, theme, large))
                    runs.setdefault("%s|%s" % (name, theme), []).append(_parse(result.stdout, theme))

        log("%s: the theme's reloads under callgrind, one storm per file variant ..." % label)
        inside = {}
        for name, large in STORM_FILES:
            out = home.path("callgrind-storm-%s.out" % (large or "fixture"))
            result = run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + out,
                          "--collect-atstart=no", "--toggle-collect=" + symbols["theme reloadSettings"], build.storm],
                         env=_env(home, "zel", large))
            figures = _parse(result.stdout, "zel")
            # Self costs add up to the reloads' total; the inclusive costs of
            # what encloses a reload would include it.
            costs = inclusive_costs(out, [symbols[part] for part in RELOAD_PARTS])
            inside[name] = {"reloads": figures["reloads"], "total": callgrind_total(out),
                            "parts": {part: costs[symbols[part]] for part in RELOAD_PARTS},
                            "self": largest_self(out)}
    finally:
        home.remove()
    return {
        "qt major": build.qt_major,
        "themes": list(STORM_THEMES),
        "files": [name for name, _ in STORM_FILES],
        "announcements": STORM_ANNOUNCEMENTS,
        "runs": runs,
        "reloads under callgrind": inside,
    }


def storm_built(build):
    return os.access(build.storm, os.X_OK)
