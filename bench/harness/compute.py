"""Computing: the raw figures of the measuring modules turned into medians,
ratios, shares and verdicts against the targets. Pure functions of plain
data; nothing here runs a process or formats text."""

import statistics

from .measure import FILTER_TARGETS

# Targets of the benchmarks, as ratios or absolute bounds.
STARTUP_INSTRUCTION_RATIO_MAX = 0.86
CONSTRUCTION_SHARE_MAX = 0.005
FILTER_EXTRA_INSTRUCTIONS_MAX = 5
RECORD_ANSWER_NS_MAX = 100.0
RELOAD_RATIO_MAX = 1.5
# An unchanged reload is the theme's own reading of its files, about 0.3 M
# instructions, whatever the number of widgets: across 1 to 1000
# more widgets it may vary by 5 %. The heap of a larger window alone moves it
# by about 2 % (malloc's own cost); work per widget, even one event each,
# would be more than 30 %.
RELOAD_UNCHANGED_INSTRUCTIONS_MAX = 350000
RELOAD_WIDGETS_SPREAD_MAX = 1.05
# A client announcing 200 times a second costs the application at most twice
# the generic theme's CPU time, and never freezes it for more than 50 ms.
STORM_CPU_RATIO_MAX = 2.0
STORM_STALL_MS_MAX = 50
# Those of the real-application work.
APP_DEFAULT_RATIO_MAX = 1.0
APP_SAME_RATIO_TO_QT5CT_MAX = 0.99
PROBE_RATIO_TO_BARE_MAX = 1.0
CONSTRUCTION_SHARE_GOAL = 0.0025
# Qt 6 starts about three times faster than Qt 5 while the theme does the
# same work, so the same cost is a larger share of its start-up.
QT6_CONSTRUCTION_SHARE_GOAL = 0.004

# Answered straight from the settings record (or a constant): these are the
# hints that must take tens of nanoseconds. The others build lists, test the
# file system or read the environment on every query, as they are meant to.
RECORD_HINTS = [
    "CursorFlashTime", "MouseDoubleClickInterval", "ToolBarIconSize", "SystemIconThemeName",
    "DialogButtonBoxButtonsHaveIcons", "KeyboardScheme", "UiEffects", "WheelScrollLines",
]


def median(values):
    return statistics.median(values)


def summary(values):
    return {
        "median": median(values), "mean": statistics.mean(values),
        "sd": statistics.stdev(values) if len(values) > 1 else 0.0,
        "min": min(values), "max": max(values), "all": list(values),
    }


def verdict(value, limit):
    """(met, excess as a share of the limit) for an upper bound."""
    return {"value": value, "limit": limit, "met": value <= limit, "excess": (value - limit) / limit}


def ns(result):
    value, metric, _ = result
    if metric != "WalltimeMilliseconds":
        raise ValueError("unexpected metric %s" % metric)
    return value * 1e6


def instructions(result):
    value, metric, _ = result
    if metric != "InstructionReads":
        raise ValueError("unexpected metric %s" % metric)
    return value


def rows_of(results, function):
    """The tags of a QtTest function, in the order the benchmark ran them."""
    return [key.split(":", 1)[1] for key in results if key.split(":", 1)[0] == function]


def probe_figures(probe):
    themes = probe["themes"]
    totals = probe["instructions"]
    medians = {theme: median(totals[theme]) for theme in themes}
    wall = probe["wall"]
    wall_medians = {theme: median(wall[theme]["wall"]) for theme in themes}
    cpu = {theme: [u + s for u, s in zip(wall[theme]["user"], wall[theme]["system"])] for theme in themes}
    cpu_medians = {theme: median(cpu[theme]) for theme in themes}
    pair_ratios = [z / g for z, g in zip(wall["zel"]["wall"], wall["generic"]["wall"])]
    bare_files = probe["instructions without files"]
    construction = probe["inside"]["theme constructor"] + probe["inside"]["theme postInit"]
    zel = medians["zel"]
    return {
        "instructions": medians,
        "ratio to generic": {theme: medians[theme] / medians["generic"] for theme in themes},
        "zel to bare": medians["zel"] / medians["bare"],
        "zel to": {theme: medians["zel"] / medians[theme] for theme in themes},
        "without files": {theme: median(values) for theme, values in bare_files.items()},
        "ratio without files": median(bare_files["zel"]) / median(bare_files["generic"]),
        "wall": {theme: summary(wall[theme]["wall"]) for theme in themes},
        "wall ratio": wall_medians["zel"] / wall_medians["generic"],
        "wall ratio to bare": wall_medians["zel"] / wall_medians["bare"],
        "wall ratio to": {theme: wall_medians["zel"] / wall_medians[theme] for theme in themes},
        "wall pair ratio": median(pair_ratios),
        "cpu": cpu_medians,
        "cpu ratio": cpu_medians["zel"] / cpu_medians["generic"],
        "constructor": probe["inside"]["theme constructor"],
        "postInit": probe["inside"]["theme postInit"],
        "construction": construction,
        "construction share": construction / zel,
        "filter total": probe["inside"]["theme event filter"],
        "filter share": probe["inside"]["theme event filter"] / zel,
        "parts": probe["parts"]["zel"],
        "parts share": {key: value / zel for key, value in probe["parts"]["zel"].items()},
        "button box": probe["parts"],
        "startup difference": medians["generic"] - zel,
    }


def in_process_figures(inproc):
    theme_wall, theme_instr = inproc["theme wall"], inproc["theme instructions"]
    answers = []
    for function in ("themeHint", "font", "palette"):
        for tag in rows_of(theme_wall, function):
            key = "%s:%s" % (function, tag)
            answers.append({"function": function, "tag": tag, "ns": ns(theme_wall[key]),
                            "instructions": instructions(theme_instr[key]),
                            "record": function != "themeHint" or tag in RECORD_HINTS})
    slowest = max((answer for answer in answers if answer["record"]), key=lambda answer: answer["ns"])
    loads = {tag: {"ns": ns(theme_wall["loadSettings:" + tag]),
                   "instructions": instructions(theme_instr["loadSettings:" + tag])}
             for tag in ("unchanged files", "changed files")}
    swap = {"ns": ns(theme_wall["fileSwap:"]), "instructions": instructions(theme_instr["fileSwap:"])}
    loop = min(answer["instructions"] for answer in answers if answer["function"] == "palette")

    dispatch = {}
    for target in FILTER_TARGETS:
        for kind in ("no filter", "passing filter", "theme filter"):
            key = "eventDispatch:%s, %s" % (target, kind)
            dispatch["%s, %s" % (target, kind)] = {"instructions": instructions(inproc["filter instructions"][key]),
                                                   "ns": ns(inproc["filter wall"][key])}

    def beyond(kind, base):
        return max(dispatch["%s, %s" % (t, kind)]["instructions"] - dispatch["%s, %s" % (t, base)]["instructions"]
                   for t in FILTER_TARGETS)

    rows = inproc["reload rows"]
    unchanged, changed, alone, notification = rows
    reload_wall = {row: [ns(result["apply:" + row]) for result in inproc["reload wall"]] for row in rows}
    reload_instr = {row: instructions(inproc["reload instructions"]["apply:" + row]) for row in rows}
    round_ratios = [u / a for u, a in zip(reload_wall[unchanged], reload_wall[alone])]
    return {
        "answers": answers, "slowest record answer": slowest, "loads": loads, "swap": swap, "qtest loop": loop,
        "dispatch": dispatch,
        "filter beyond passing": beyond("theme filter", "passing filter"),
        "filter beyond none": beyond("theme filter", "no filter"),
        "passing beyond none": beyond("passing filter", "no filter"),
        "reload rows": rows,
        "reload wall": {row: summary(values) for row, values in reload_wall.items()},
        "reload instructions": reload_instr,
        "reload round ratios": round_ratios,
        "reload ratio": median(round_ratios),
        "reload instruction ratio": reload_instr[unchanged] / reload_instr[alone],
        "reload extra": reload_instr[unchanged] - reload_instr[alone],
        "reload notification": reload_instr[notification],
        "reload changed extra": reload_instr[changed] - reload_instr[unchanged],
    }


def reload_widget_figures(entry):
    """The reload rows by the number of widgets added to the window, from the
    in-process figures or a build's reload alone; None without them."""
    by_widgets = entry.get("reload instructions by widgets") if entry else None
    if not by_widgets:
        return None
    counts = sorted(by_widgets, key=int)
    rows = [row for row in entry["reload rows"] if any("apply:" + row in by_widgets[count] for count in counts)]
    figures = {row: {count: instructions(by_widgets[count]["apply:" + row])
                     for count in counts if "apply:" + row in by_widgets[count]} for row in rows}
    unchanged = figures[rows[0]]
    return {"counts": counts, "rows": rows, "instructions": figures,
            "unchanged largest": max(unchanged.values()),
            "unchanged spread": max(unchanged.values()) / min(unchanged.values())}


def storm_figures(storm):
    """Medians of each file variant's storms, zel against generic, and what a
    reload costs under callgrind."""
    result = {"files": storm["files"], "rounds": len(storm["runs"]["%s|zel" % storm["files"][0]]),
              "by files": {}}
    for name in storm["files"]:
        zel, generic = storm["runs"][name + "|zel"], storm["runs"][name + "|generic"]
        entry = {
            "toolkit bytes": zel[0]["toolkit bytes"],
            "cpu": {"zel": summary([run["cpu ms"] for run in zel]),
                    "generic": summary([run["cpu ms"] for run in generic])},
            "stall": {"zel": summary([run["worst stall ms"] for run in zel]),
                      "generic": summary([run["worst stall ms"] for run in generic])},
            "reloads": summary([run["reloads"] for run in zel]),
        }
        entry["cpu ratio"] = entry["cpu"]["zel"]["median"] / entry["cpu"]["generic"]["median"]
        inside = storm["reloads under callgrind"][name]
        entry["instructions per reload"] = inside["total"] / inside["reloads"] if inside["reloads"] else 0
        entry["callgrind"] = inside
        result["by files"][name] = entry
    return result


def application_figures(apps):
    figures = {}
    for config, _ in apps["configurations"]:
        for app in apps["applications"]:
            entry = {}
            for measure in ("instructions", "wall", "cpu"):
                values = {theme: apps[measure]["%s|%s|%s" % (config, app, theme)] for theme in apps["themes"]}
                medians = {theme: median(v) for theme, v in values.items()}
                entry[measure] = {
                    "summary": {theme: summary(v) for theme, v in values.items()},
                    "zel to generic": medians["zel"] / medians["generic"],
                    "qt5ct to generic": medians["qt5ct"] / medians["generic"],
                    "zel to qt5ct": medians["zel"] / medians["qt5ct"],
                }
            entry["parts"] = {theme: apps["parts"]["%s|%s|%s" % (config, app, theme)] for theme in apps["themes"]}
            figures["%s|%s" % (config, app)] = entry
    return figures


def reload_widget_targets(result, prefix, widgets):
    if widgets is None:
        return
    result[prefix + "reload widgets"] = verdict(widgets["unchanged largest"], RELOAD_UNCHANGED_INSTRUCTIONS_MAX)
    result[prefix + "reload widgets spread"] = verdict(widgets["unchanged spread"], RELOAD_WIDGETS_SPREAD_MAX)


def storm_targets(result, prefix, storm):
    if storm is None:
        return
    for name, entry in storm["by files"].items():
        result["%sstorm cpu|%s" % (prefix, name)] = verdict(entry["cpu ratio"], STORM_CPU_RATIO_MAX)
        result["%sstorm stall|%s" % (prefix, name)] = verdict(entry["stall"]["zel"]["median"], STORM_STALL_MS_MAX)


def targets(probe, inproc, apps, qt6=None, extra=None):
    """Every target with its verdict, in the order the results show them.
    extra: the reload by widgets and the storm, per Qt ("" and "qt6 ")."""
    result = {
        "startup": verdict(probe["ratio to generic"]["zel"], STARTUP_INSTRUCTION_RATIO_MAX),
        "startup without files": verdict(probe["ratio without files"], STARTUP_INSTRUCTION_RATIO_MAX),
        "construction": verdict(probe["construction share"], CONSTRUCTION_SHARE_MAX),
        "construction goal": verdict(probe["construction share"], CONSTRUCTION_SHARE_GOAL),
        "filter": verdict(inproc["filter beyond passing"], FILTER_EXTRA_INSTRUCTIONS_MAX),
        "record answer": verdict(inproc["slowest record answer"]["ns"], RECORD_ANSWER_NS_MAX),
        # Reloads are paced, so a reload's wall time includes waiting: the
        # instructions say what it costs.
        "reload": verdict(inproc["reload instruction ratio"], RELOAD_RATIO_MAX),
        "probe to bare": verdict(probe["zel to bare"], PROBE_RATIO_TO_BARE_MAX),
        "probe to qt5ct": verdict(probe["zel to"]["qt5ct"], 1.0),
    }
    if qt6 is not None:
        # At least as far ahead of Qt 6's generic theme as the Qt 5 start-up is
        # of Qt 5's, and ahead of qt6ct.
        result["qt6 startup"] = verdict(qt6["ratio to generic"]["zel"], probe["ratio to generic"]["zel"])
        result["qt6 to qt6ct"] = verdict(qt6["zel to"]["qt6ct"], 1.0)
        result["qt6 to gtk3"] = verdict(qt6["zel to"]["gtk3"], 1.0)
        result["qt6 to bare"] = verdict(qt6["zel to bare"], PROBE_RATIO_TO_BARE_MAX)
        result["qt6 construction goal"] = verdict(qt6["construction share"], QT6_CONSTRUCTION_SHARE_GOAL)
    for prefix, (widgets, storm) in (extra or {}).items():
        reload_widget_targets(result, prefix, widgets)
        storm_targets(result, prefix, storm)
    if apps is not None:
        for key, entry in apps.items():
            config, app = key.split("|")
            if config == "default":
                result["default|" + app] = verdict(entry["instructions"]["zel to generic"], APP_DEFAULT_RATIO_MAX)
            elif config == "same":
                result["same|" + app] = verdict(entry["instructions"]["zel to qt5ct"], APP_SAME_RATIO_TO_QT5CT_MAX)
    return result


def compute(raw):
    probe = probe_figures(raw["probe"])
    inproc = in_process_figures(raw["in-process"])
    apps = application_figures(raw["applications"]) if raw.get("applications") else None
    qt6 = probe_figures(raw["probe qt6"]) if raw.get("probe qt6") else None
    widgets = {"": reload_widget_figures(raw["in-process"]), "qt6 ": reload_widget_figures(raw.get("reload qt6"))}
    storms = {"": storm_figures(raw["storm"]) if raw.get("storm") else None,
              "qt6 ": storm_figures(raw["storm qt6"]) if raw.get("storm qt6") else None}
    extra = {prefix: (widgets[prefix], storms[prefix]) for prefix in ("", "qt6 ")}
    return {"probe": probe, "probe qt6": qt6, "in-process": inproc, "applications": apps,
            "reload widgets": widgets, "storm": storms,
            "targets": targets(probe, inproc, apps, qt6, extra)}
