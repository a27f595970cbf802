"""Rendering: the results file, from the raw figures (for what was run and
seen) and the computed ones. Nothing here measures or computes a figure."""

from .compute import (APP_DEFAULT_RATIO_MAX, APP_SAME_RATIO_TO_QT5CT_MAX, CONSTRUCTION_SHARE_GOAL,
                      CONSTRUCTION_SHARE_MAX, FILTER_EXTRA_INSTRUCTIONS_MAX, RECORD_ANSWER_NS_MAX,
                      RELOAD_RATIO_MAX, STARTUP_INSTRUCTION_RATIO_MAX, PROBE_RATIO_TO_BARE_MAX)


def fmt_int(value):
    return "{:,}".format(int(round(value)))


def fmt_ratio(value):
    return "%.3f" % value


def fmt_share(value):
    return "%.3f %%" % (100 * value)


def fmt_ns(value):
    if value >= 1000000:
        return "%.2f ms" % (value / 1000000)
    if value >= 100000:
        return "%.0f µs" % (value / 1000)
    if value >= 1000:
        return "%.1f µs" % (value / 1000)
    return "%.1f ns" % value


def fmt_ms(seconds):
    return "%.1f ms" % (1000 * seconds)


def fmt_verdict(target, unit_format):
    if target["met"]:
        return "met"
    return "not met: over by %s (%.1f %%)" % (unit_format(target["value"] - target["limit"]), 100 * target["excess"])


class Document:
    def __init__(self):
        self.lines = []

    def add(self, *lines):
        self.lines.extend(lines)

    def table(self, header, rows):
        self.lines.append("| " + " | ".join(header) + " |")
        self.lines.append("|" + "---|" * len(header))
        for row in rows:
            self.lines.append("| " + " | ".join(row) + " |")
        self.lines.append("")

    def text(self):
        return "\n".join(self.lines) + "\n"


def header(doc, raw):
    run, machine = raw["run"], raw["machine"]
    doc.add("# Benchmark results", "",
            "Written by `%s` (bench/run-benchmarks.py) on %s, in %.0f s; source %s." % (
                run["command"], run["started"], run["seconds"], machine["revision"]), "",
            "- CPU: %s, %d cores online; memory %s" % (machine["cpu"], machine["cores"], machine["memory"]),
            "- System: Debian %s, Linux %s (%s)" % (machine["debian"], machine["kernel"], machine["arch"]),
            "- Qt %s; %s; build type %s" % (machine["qt"], machine["compiler"], machine["build type"]),
            "- %s; %s; qt5ct %s; Qt tools %s; private Xvfb, screen %s" % (
                machine["valgrind"], machine["hyperfine"], machine["qt5ct"], machine["qttools"], machine["screen"]),
            "")


def main_targets(doc, raw, figures):
    probe, inproc, targets = figures["probe"], figures["in-process"], figures["targets"]
    runs = len(raw["probe"]["instructions"]["zel"])
    pairs = len(raw["probe"]["wall"]["zel"]["wall"])
    doc.add("## Ratios and targets", "")
    doc.table(["measure", "measured", "target", "verdict"], [
        ["start-up instructions, zel ÷ generic (probe, callgrind, median of %d each)" % runs,
         "**%s**" % fmt_ratio(probe["ratio to generic"]["zel"]), "≤ %.2f" % STARTUP_INSTRUCTION_RATIO_MAX,
         fmt_verdict(targets["startup"], fmt_ratio)],
        ["the same with no settings files at all (defaults; the style \"ZelPlastique\" is not installed, so Qt "
         "falls back to Fusion)", "**%s**" % fmt_ratio(probe["ratio without files"]),
         "≤ %.2f" % STARTUP_INSTRUCTION_RATIO_MAX, fmt_verdict(targets["startup without files"], fmt_ratio)],
        ["start-up instructions, zel ÷ a bare plugin (bench/bare: the generic theme answering button-box icons "
         "false), same run", "**%s**" % fmt_ratio(probe["zel to bare"]), "≤ %.3f" % PROBE_RATIO_TO_BARE_MAX,
         fmt_verdict(targets["probe to bare"], fmt_ratio)],
        ["start-up instructions, zel ÷ qt5ct (qt5ct with its defaults)", "**%s**" % fmt_ratio(probe["zel to qt5ct"]),
         "≤ 1.000", fmt_verdict(targets["probe to qt5ct"], fmt_ratio)],
        ["start-up wall time, zel ÷ generic (median of %d each; median of pairwise ratios %s)" % (
            pairs, fmt_ratio(probe["wall pair ratio"])), "**%s**" % fmt_ratio(probe["wall ratio"]), "none", "—"],
        ["start-up CPU time (user + system), zel ÷ generic", "**%s**" % fmt_ratio(probe["cpu ratio"]), "none", "—"],
        ["theme construction (constructor with both loads and the filter, the queued `postInit`) ÷ probe start-up",
         "**%s**" % fmt_share(probe["construction share"]), "≤ %.2f %%" % (100 * CONSTRUCTION_SHARE_GOAL),
         fmt_verdict(targets["construction goal"], lambda v: "%.3f points" % (100 * v))],
        ["the same against the earlier bound", fmt_share(probe["construction share"]),
         "≤ %.1f %%" % (100 * CONSTRUCTION_SHARE_MAX),
         fmt_verdict(targets["construction"], lambda v: "%.3f points" % (100 * v))],
        ["event filter: instructions per non-surface event beyond a filter that only returns",
         "**%s**" % fmt_int(inproc["filter beyond passing"]), "≤ %d" % FILTER_EXTRA_INSTRUCTIONS_MAX,
         fmt_verdict(targets["filter"], fmt_int)],
        ["the same beyond a process that never had an application-wide filter",
         "**%s**" % fmt_int(inproc["filter beyond none"]), "—", "—"],
        ["record-backed hints, `font`, `palette`: slowest answer (%s %s)" % (
            inproc["slowest record answer"]["function"], inproc["slowest record answer"]["tag"]),
         "**%s**" % fmt_ns(inproc["slowest record answer"]["ns"]), "tens of ns (< %.0f ns)" % RECORD_ANSWER_NS_MAX,
         fmt_verdict(targets["record answer"], fmt_ns)],
        ["reload of unchanged files ÷ Qt alone (setStyle, setFont, theme change), both from a real root-property "
         "change, wall time, median of %d rounds" % len(inproc["reload round ratios"]),
         "**%s**" % fmt_ratio(inproc["reload ratio"]), "≤ %.1f" % RELOAD_RATIO_MAX,
         fmt_verdict(targets["reload"], fmt_ratio)],
        ["the same in instructions (callgrind)", "**%s**" % fmt_ratio(inproc["reload instruction ratio"]), "—", "—"],
    ])


def app_key(config, app):
    return "%s|%s" % (config, app)


def application_targets(doc, raw, figures):
    apps_raw, apps = raw["applications"], figures["applications"]
    targets = figures["targets"]
    runs = len(next(iter(apps_raw["instructions"].values())))
    rounds = len(next(iter(apps_raw["wall"].values())))
    doc.add("## Real applications: ratios and targets", "",
            "Debian's Qt Linguist, Qt Assistant and Qt Designer, each from its start until its first window is "
            "exposed, under zel, Qt's generic theme and qt5ct. Instructions: callgrind, median of %d runs per "
            "variant; wall time: median of %d interleaved starts per variant (how the end is found: below)." % (
                runs, rounds), "")
    rows = []
    for config, text in apps_raw["configurations"]:
        for app in apps_raw["applications"]:
            entry = apps[app_key(config, app)]
            rows.append([app, config] + ["**%s**" % fmt_ratio(entry["instructions"][r]) if r == "zel to generic"
                                         else fmt_ratio(entry["instructions"][r])
                                         for r in ("zel to generic", "qt5ct to generic", "zel to qt5ct")] +
                        [fmt_ratio(entry["wall"][r]) for r in ("zel to generic", "qt5ct to generic", "zel to qt5ct")])
    doc.table(["application", "settings", "instructions zel ÷ generic", "qt5ct ÷ generic", "zel ÷ qt5ct",
               "wall time zel ÷ generic", "qt5ct ÷ generic", "zel ÷ qt5ct"], rows)
    doc.add("Settings: " + "; ".join("**%s**: %s" % (config, text) for config, text in apps_raw["configurations"]) +
            ". Qt's generic theme reads no settings file and keeps its own choice in both.", "")
    rows = []
    for app in apps_raw["applications"]:
        t = targets["default|" + app]
        rows.append(["default settings: zel ÷ generic, instructions", app, fmt_ratio(t["value"]),
                     "≤ %.2f" % APP_DEFAULT_RATIO_MAX, fmt_verdict(t, fmt_ratio)])
    for app in apps_raw["applications"]:
        t = targets["same|" + app]
        rows.append(["same icon theme, font and style: zel ÷ qt5ct, instructions", app, fmt_ratio(t["value"]),
                     "≤ %.2f" % APP_SAME_RATIO_TO_QT5CT_MAX, fmt_verdict(t, fmt_ratio)])
    t = targets["probe to bare"]
    rows.append(["the probe: zel ÷ the bare plugin, instructions, same run", "probe", fmt_ratio(t["value"]),
                 "≤ %.3f" % PROBE_RATIO_TO_BARE_MAX, fmt_verdict(t, fmt_ratio)])
    t = targets["construction goal"]
    rows.append(["theme construction ÷ probe start-up", "probe", fmt_share(t["value"]),
                 "≤ %.2f %%" % (100 * CONSTRUCTION_SHARE_GOAL),
                 fmt_verdict(t, lambda v: "%.3f points" % (100 * v))])
    doc.table(["target", "where", "measured", "target", "verdict"], rows)


def why(doc, raw, figures):
    probe, inproc = figures["probe"], figures["in-process"]
    box = probe["button box"]
    doc.add("Why:", "")
    doc.add("- Start-up: the probe's Ok/Cancel/Help button box costs %s instructions under the generic theme, which "
            "answers `DialogButtonBoxButtonsHaveIcons` true (icon-theme look-up %s, PNG decoding %s), and %s under "
            "zel, which answers false; the whole start-ups differ by %s. The bare plugin answers the same and "
            "nothing else, so zel ÷ bare is what the rest of the theme costs." % (
                fmt_int(box["generic"]["button box"]), fmt_int(box["generic"]["icon look-up"]),
                fmt_int(box["generic"]["image decoding"]), fmt_int(box["zel"]["button box"]),
                fmt_int(probe["startup difference"])))
    doc.add("- Construction: mostly the first settings load (≈ %s of %s instructions), which is also the "
            "process's first use of QSettings; the change monitor and the URL handler of `postInit` take %s." % (
                fmt_int(probe["parts"]["loadSettings"]), fmt_int(probe["construction"]), fmt_int(probe["postInit"])))
    doc.add("- Event filter: for any event but PlatformSurface it makes one type comparison and returns. Qt's own "
            "dispatch to an application-wide filter that only returns costs %s instructions per event over a "
            "process that never had one; each kind of filter is measured in a process of its own, since Qt keeps "
            "walking the empty slot a removed filter leaves." % fmt_int(inproc["passing beyond none"]))
    doc.add("- Answers: direct reads of the record behind a virtual call; the slowest copies a string into the "
            "QVariant.")
    doc.add("- Reload: of the %s instructions it spends beyond Qt alone, both loaders take %s (%s, unchanged files); "
            "most of the rest is Qt comparing the re-read palette, a new object with the same colours, brush by "
            "brush with the application's, where Qt alone hands it the very same palette object. The server's "
            "notification itself, from the desktop's property change to the application's native event filter, "
            "costs the application %s." % (
                fmt_int(inproc["reload extra"]), fmt_int(inproc["loads"]["unchanged files"]["instructions"]),
                fmt_ns(inproc["loads"]["unchanged files"]["ns"]), fmt_int(inproc["reload notification"])))
    apps = figures["applications"]
    if apps:
        apps_raw = raw["applications"]
        parts = []
        for app in apps_raw["applications"]:
            entry = apps[app_key("default", app)]["parts"]
            same = apps[app_key("same", app)]["parts"]
            parts.append("%s %s under zel, %s under generic, %s under qt5ct (same settings: zel %s, qt5ct %s)" % (
                app, fmt_int(entry["zel"]["icon look-up"]), fmt_int(entry["generic"]["icon look-up"]),
                fmt_int(entry["qt5ct"]["icon look-up"]), fmt_int(same["zel"]["icon look-up"]),
                fmt_int(same["qt5ct"]["icon look-up"])))
        view = apps_raw["view"]["default"]["zel"]
        doc.add("- Real applications: icon look-ups (`QIconLoader::loadIcon`, inclusive, median run) cost %s. With "
                "the default settings zel names the icon theme %s." % ("; ".join(parts), view.get("icon theme", "?")))
    doc.add("")


def probe_section(doc, raw, figures):
    probe_raw, probe = raw["probe"], figures["probe"]
    themes = probe_raw["themes"]
    doc.add("## Start-up of the probe", "",
            "The probe (bench/probe) is a QApplication with a main window holding a push button, a line edit and an "
            "Ok/Cancel/Help button box; it quits once the window is exposed and painted. Every theme runs it with "
            "the same isolated home (the settings files of bench/fixtures, style Fusion), the same environment built "
            "from nothing (no desktop variables, no session bus, `QT_PLUGIN_PATH` on the build tree) and differ only "
            "in `QT_QPA_PLATFORMTHEME`: \"zel\"; none for the generic theme (Qt's key for it is \"generic\", and "
            "with no desktop named Qt picks it by itself); \"zelbenchbare\" with `QT_PLUGIN_PATH` on the bare "
            "plugin's own directory; \"qt5ct\" with qt5ct's defaults. Runs alternate between the themes.", "",
            "What Qt made of it (`zel-bench-probe --report`):", "")
    doc.table([""] + themes, [[label] + [probe_raw["seen"][t].get(key, "?") for t in themes]
                              for key, label in (("theme", "theme object"), ("style", "widget style"),
                                                 ("buttonIcons", "button-box icons"))])
    rows = [["instructions, median"] + [fmt_int(probe["instructions"][t]) for t in themes],
            ["÷ generic"] + [fmt_ratio(probe["ratio to generic"][t]) for t in themes],
            ["instructions, all runs"] + [", ".join(fmt_int(v) for v in probe_raw["instructions"][t]) for t in themes],
            ["instructions, median, no settings files"] + [
                fmt_int(probe["without files"][t]) if t in probe["without files"] else "" for t in themes],
            ["wall time, median"] + [fmt_ms(probe["wall"][t]["median"]) for t in themes],
            ["wall time, mean ± sd"] + ["%.1f ± %.1f ms (min %.1f, max %.1f)" % tuple(
                1000 * probe["wall"][t][k] for k in ("mean", "sd", "min", "max")) for t in themes],
            ["CPU time (user + system), median"] + [fmt_ms(probe["cpu"][t]) for t in themes]]
    doc.table([""] + themes, rows)
    doc.add("Without settings files zel ÷ generic is %s. Wall time: zel ÷ generic %s, zel ÷ bare %s, "
            "zel ÷ qt5ct %s." % (fmt_ratio(probe["ratio without files"]), fmt_ratio(probe["wall ratio"]),
                                 fmt_ratio(probe["wall ratio to bare"]), fmt_ratio(probe["wall ratio to qt5ct"])), "")
    doc.add("The theme's own share of the zel start-up (callgrind, instructions; exact figures are collected inside "
            "the function alone, `--toggle-collect`, those marked ≈ come from `callgrind_annotate`). The first load "
            "costs more than later ones: it is the process's first QSettings.", "")
    zel = probe["instructions"]["zel"]
    rows = [["constructor and queued `postInit` together", "**%s**" % fmt_int(probe["construction"]),
             "**%s**" % fmt_share(probe["construction share"])],
            ["constructor: the generic base, both loads, strut, filter, theme change report, posting `postInit`",
             fmt_int(probe["constructor"]), fmt_share(probe["constructor"] / zel)]]
    for key, label in (("generic base", "of which the generic base (≈)"),
                       ("loadSettings", "of which `loadSettings` with `loadZelSettings` (≈)"),
                       ("loadZelSettings", "of which `loadZelSettings` (≈)")):
        rows.append([label, fmt_int(probe["parts"][key]), fmt_share(probe["parts share"][key])])
    rows.append(["`postInit`: change monitor (one atom round trip), help URL handler", fmt_int(probe["postInit"]),
                 fmt_share(probe["postInit"] / zel)])
    rows.append(["the event filter over the whole start-up, with window tagging", fmt_int(probe["filter total"]),
                 fmt_share(probe["filter share"])])
    rows.append(["Qt handling the theme change the constructor reports (not the theme's code)",
                 fmt_int(probe["parts"]["theme change"]), fmt_share(probe["parts share"]["theme change"])])
    doc.table(["part", "instructions", "share of start-up"], rows)


def applications_section(doc, raw, figures):
    apps_raw, apps = raw["applications"], figures["applications"]
    themes = apps_raw["themes"]
    doc.add("## Real applications", "",
            "Each application runs unchanged: no preload, no helper plugin. Every run has the same environment built "
            "from nothing as the probe's and an isolated home per settings configuration, shared by the themes; "
            "only `QT_QPA_PLATFORMTHEME` differs (\"zel\", none for the generic theme, \"qt5ct\"). The first round "
            "of starts warms the caches and is not counted.", "",
            "Where a run ends: at the first expose, found without the application's help, the same point for both "
            "measures and before the first paint.", "",
            "- Instructions: callgrind dumps its counters on entering `QGuiApplicationPrivate::processExposeEvent`, "
            "Qt's handler that every window's first expose goes through (`--dump-before`), and the process is "
            "killed once the dump is written. The dump is a fixed point in the program's own execution, so the "
            "count does not depend on when the kill comes or how busy the machine is. Each run is checked to have "
            "executed the theme plugin it asked for (libzelplatformtheme.so, libqt5ct.so) and no other.",
            "- Wall time: bench/firstmap starts the application and stops the clock when, as a second X client "
            "watching the root window, it sees the server map the first top-level window: with no window manager "
            "the server exposes the window in the request that maps it, and the round trip to the watching client "
            "is included. Polling for the window would add the polling period to every figure. The starts are "
            "interleaved: each round starts every variant once, and the theme that goes first turns each round. "
            "CPU time is the application's user and system time up to the kill.", "")
    doc.add("What Qt made of each configuration (`qtdiag`, theme section):", "")
    rows = []
    for config, _ in apps_raw["configurations"]:
        for theme in themes:
            view = apps_raw["view"][config][theme]
            rows.append([config, theme, view.get("icon theme", "?"), view.get("font", "?"), view.get("styles", "?")])
    doc.table(["settings", "theme", "icon theme", "system font", "styles requested"], rows)
    for config, text in apps_raw["configurations"]:
        doc.add("### %s" % text[0].upper() + text[1:], "")
        rows = []
        for app in apps_raw["applications"]:
            entry = apps[app_key(config, app)]
            ins, wall, cpu = entry["instructions"]["summary"], entry["wall"]["summary"], entry["cpu"]["summary"]
            rows.append([app, "instructions, median"] + [fmt_int(ins[t]["median"]) for t in themes])
            rows.append(["", "instructions, all runs"] + [", ".join(fmt_int(v) for v in ins[t]["all"]) for t in themes])
            rows.append(["", "icon look-ups (≈, median run)"] + [fmt_int(entry["parts"][t]["icon look-up"])
                                                                 for t in themes])
            rows.append(["", "image decoding (≈, median run)"] + [fmt_int(entry["parts"][t]["image decoding"])
                                                                  for t in themes])
            rows.append(["", "wall time, median"] + [fmt_ms(wall[t]["median"]) for t in themes])
            rows.append(["", "wall time, mean ± sd"] + ["%.1f ± %.1f ms" % (1000 * wall[t]["mean"], 1000 * wall[t]["sd"])
                                                       for t in themes])
            rows.append(["", "CPU time, median"] + [fmt_ms(cpu[t]["median"]) for t in themes])
        doc.table(["application", ""] + themes, rows)


def in_process_section(doc, raw, figures):
    inproc = figures["in-process"]
    doc.add("## In-process benchmarks", "",
            "QtTest benchmarks: bench/theme and bench/filter (the theme constructed directly; Qt's own theme is the "
            "generic one) and bench/reload (the theme Qt loaded for \"zel\", with the probe's window on screen). "
            "Wall time is QtTest's median of 5; instructions are one pass under callgrind (the reload: the mean of ten) "
            "and include QtTest's loop, about %s instructions (see `palette`)." % fmt_int(inproc["qtest loop"]), "",
            "### Settings load", "")
    doc.table(["`loadSettings` (with `loadZelSettings`)", "wall time", "instructions", "share of the zel start-up"],
              [[tag, fmt_ns(load["ns"]), fmt_int(load["instructions"]),
                fmt_share(load["instructions"] / figures["probe"]["instructions"]["zel"])]
               for tag, load in inproc["loads"].items()] +
              [["exchanging the files alone (inside the changed case)", fmt_ns(inproc["swap"]["ns"]),
                fmt_int(inproc["swap"]["instructions"]), ""]])
    doc.add("### Theme answers", "")
    doc.table(["answer", "wall time", "instructions", "from the record"],
              [["`%s(%s)`" % (a["function"], a["tag"]), fmt_ns(a["ns"]), fmt_int(a["instructions"]),
                "yes" if a["record"] else "no"] for a in inproc["answers"]])
    doc.add("The hints not answered from the record do what they are meant to do on every query: the tablet-dependent "
            "ones read `QT_STYLE_OVERRIDE`, `StyleNames` builds a list, the two search-path hints ask the generic "
            "theme for its list and test a directory on disk.", "",
            "### Event filter", "",
            "One `QCoreApplication::sendEvent` of a non-surface event (`QEvent::User` to a QObject, `QEvent::Move` to "
            "a QWidget). Each kind of filter runs in a process of its own that installs it once and never removes "
            "it; \"no filter\" is a process that never had an application-wide filter.", "")
    d = inproc["dispatch"]
    rows = []
    for target in ("QObject", "QWidget"):
        none, passing, ours = (d["%s, %s" % (target, kind)] for kind in ("no filter", "passing filter", "theme filter"))
        rows.append([target] + ["%s instr, %s" % (fmt_int(x["instructions"]), fmt_ns(x["ns"]))
                                for x in (none, passing, ours)] +
                    [fmt_int(ours["instructions"] - none["instructions"]),
                     fmt_int(ours["instructions"] - passing["instructions"])])
    doc.table(["receiver", "no application filter, ever", "filter that only returns", "theme's filter",
               "theme − none", "theme − only returns"], rows)
    doc.add("Qt's own dispatch to an application-wide filter costs the \"only returns\" column minus the first; the "
            "theme's filter adds %s instructions per event to that (%s in all over no filter)." % (
                fmt_int(inproc["filter beyond passing"]), fmt_int(inproc["filter beyond none"])), "",
            "### Reload", "",
            "A second X connection, the desktop's, changes the root-window property \"_QT_SETTINGS_TIMESTAMP_\" plus "
            "the display name; each measurement lasts until the application has received the server's notification, "
            "the theme has reloaded (the style object is replaced) and all queued work is done (theme change, style "
            "and palette events, relayout, repaint). Qt alone reacts to a property of its own with setStyle, setFont "
            "and a theme change, through the same notification path; \"the notification alone\" is a property "
            "nothing reacts to beyond counting it.", "")
    rows = []
    for row in inproc["reload rows"]:
        wall = inproc["reload wall"][row]
        rows.append([row, fmt_ns(wall["median"]), ", ".join(fmt_ns(v) for v in wall["all"]),
                     fmt_int(inproc["reload instructions"][row])])
    doc.table(["", "wall time, median of rounds", "all rounds", "instructions"], rows)
    doc.add("Ratios of the unchanged reload to Qt alone, per round: %s." % ", ".join(
        fmt_ratio(v) for v in inproc["reload round ratios"]), "")


def render(raw, figures):
    doc = Document()
    header(doc, raw)
    main_targets(doc, raw, figures)
    if figures["applications"]:
        application_targets(doc, raw, figures)
    why(doc, raw, figures)
    probe_section(doc, raw, figures)
    if figures["applications"]:
        applications_section(doc, raw, figures)
    in_process_section(doc, raw, figures)
    return doc.text()


def summary_line(figures):
    probe, inproc = figures["probe"], figures["in-process"]
    return ("start-up instructions zel/generic %s, zel/bare %s, wall %s; construction %s; filter +%s instr; "
            "slowest record answer %s; reload/Qt %s" % (
                fmt_ratio(probe["ratio to generic"]["zel"]), fmt_ratio(probe["zel to bare"]),
                fmt_ratio(probe["wall ratio"]), fmt_share(probe["construction share"]),
                fmt_int(inproc["filter beyond passing"]), fmt_ns(inproc["slowest record answer"]["ns"]),
                fmt_ratio(inproc["reload ratio"])))
