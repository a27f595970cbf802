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


def targets(probe, inproc, apps, qt6=None):
    """Every target with its verdict, in the order the results show them."""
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
    return {"probe": probe, "probe qt6": qt6, "in-process": inproc, "applications": apps,
            "targets": targets(probe, inproc, apps, qt6)}
