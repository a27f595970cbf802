"""Rendering: the results file, from the raw figures (for what was run and
seen) and the computed ones. Nothing here measures or computes a figure."""

from .compute import (APP_DEFAULT_RATIO_MAX, APP_SAME_RATIO_TO_QT5CT_MAX, CONSTRUCTION_SHARE_GOAL,
                      QT6_CONSTRUCTION_SHARE_GOAL,
                      CONSTRUCTION_SHARE_MAX, FILTER_EXTRA_INSTRUCTIONS_MAX, RECORD_ANSWER_NS_MAX,
                      RELOAD_RATIO_MAX, RELOAD_UNCHANGED_INSTRUCTIONS_MAX, RELOAD_WIDGETS_SPREAD_MAX,
                      STARTUP_INSTRUCTION_RATIO_MAX, STORM_CPU_RATIO_MAX, STORM_STALL_MS_MAX,
                      PROBE_RATIO_TO_BARE_MAX)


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
                machine["valgrind"], machine["hyperfine"], machine["qt5ct"], machine["qttools"], machine["screen"]))
    if raw.get("probe qt6"):
        doc.add("- Qt 6 (the probe built for it): Qt %s; qt6ct %s; Qt 6's gtk3 theme %s" % (
            machine.get("qt6", "unknown"), machine.get("qt6ct", "unknown"), machine.get("qt6 gtk3", "unknown")))
    doc.add("")


def main_targets(doc, raw, figures):
    probe, inproc, targets = figures["probe"], figures["in-process"], figures["targets"]
    runs = len(raw["probe"]["instructions"]["zel"])
    pairs = len(raw["probe"]["wall"]["zel"]["wall"])
    doc.add("## Ratios and targets", "")
    rows = [
        ["start-up instructions, zel ÷ generic (probe, callgrind, median of %d each)" % runs,
         "**%s**" % fmt_ratio(probe["ratio to generic"]["zel"]), "≤ %.2f" % STARTUP_INSTRUCTION_RATIO_MAX,
         fmt_verdict(targets["startup"], fmt_ratio)],
        ["the same with no settings files at all (defaults; the style \"ZelPlastique\" is not installed, so Qt "
         "falls back to Fusion)", "**%s**" % fmt_ratio(probe["ratio without files"]),
         "≤ %.2f" % STARTUP_INSTRUCTION_RATIO_MAX, fmt_verdict(targets["startup without files"], fmt_ratio)],
        ["start-up instructions, zel ÷ a bare plugin (bench/bare: the generic theme answering button-box icons "
         "false), same run", "**%s**" % fmt_ratio(probe["zel to bare"]), "≤ %.3f" % PROBE_RATIO_TO_BARE_MAX,
         fmt_verdict(targets["probe to bare"], fmt_ratio)],
        ["start-up instructions, zel ÷ qt5ct (qt5ct with its defaults)", "**%s**" % fmt_ratio(probe["zel to"]["qt5ct"]),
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
         "change, instructions (callgrind)",
         "**%s**" % fmt_ratio(inproc["reload instruction ratio"]), "≤ %.1f" % RELOAD_RATIO_MAX,
         fmt_verdict(targets["reload"], fmt_ratio)],
        ["the same in wall time, median of %d rounds (reloads are paced: the theme's includes the wait for the "
         "end of a burst and the pause after the previous reload)" % len(inproc["reload round ratios"]),
         "**%s**" % fmt_ratio(inproc["reload ratio"]), "none", "—"],
    ]
    doc.table(["measure", "measured", "target", "verdict"], rows + extra_target_rows(figures, ""))
    qt6 = figures.get("probe qt6")
    if qt6:
        runs6 = len(raw["probe qt6"]["instructions"]["zel"])
        pairs6 = len(raw["probe qt6"]["wall"]["zel"]["wall"])
        doc.add("The probe built for Qt 6 (a Qt 6 build tree, `-DZEL_QT_MAJOR=6`), in the same run and the same way, "
                "against Qt 6's generic theme, the bare plugin built for Qt 6, qt6ct and Qt 6's gtk3 theme "
                "(details: below). The Qt 6 start-up should be at least as far ahead of Qt 6's generic theme as the "
                "Qt 5 one is of Qt 5's, and ahead of qt6ct.", "")
        rows = [
            ["start-up instructions, zel ÷ generic (callgrind, median of %d each)" % runs6,
             "**%s**" % fmt_ratio(qt6["ratio to generic"]["zel"]),
             "≤ %s (Qt 5's, above)" % fmt_ratio(probe["ratio to generic"]["zel"]),
             fmt_verdict(targets["qt6 startup"], fmt_ratio)],
            ["start-up instructions, zel ÷ qt6ct (qt6ct with its defaults)",
             "**%s**" % fmt_ratio(qt6["zel to"]["qt6ct"]), "≤ 1.000", fmt_verdict(targets["qt6 to qt6ct"], fmt_ratio)],
            ["start-up instructions, zel ÷ Qt 6's gtk3 theme", "**%s**" % fmt_ratio(qt6["zel to"]["gtk3"]),
             "≤ 1.000", fmt_verdict(targets["qt6 to gtk3"], fmt_ratio)],
            ["start-up instructions, zel ÷ the bare plugin, same run", "**%s**" % fmt_ratio(qt6["zel to bare"]),
             "≤ %.3f" % PROBE_RATIO_TO_BARE_MAX, fmt_verdict(targets["qt6 to bare"], fmt_ratio)],
            ["the same with no settings files at all, zel ÷ generic", "**%s**" % fmt_ratio(qt6["ratio without files"]),
             "—", "—"],
            ["start-up wall time, zel ÷ generic (median of %d each; median of pairwise ratios %s)" % (
                pairs6, fmt_ratio(qt6["wall pair ratio"])), "**%s**" % fmt_ratio(qt6["wall ratio"]), "none", "—"],
            ["start-up wall time, zel ÷ qt6ct; zel ÷ gtk3", "**%s**; **%s**" % (
                fmt_ratio(qt6["wall ratio to"]["qt6ct"]), fmt_ratio(qt6["wall ratio to"]["gtk3"])), "none", "—"],
            ["theme construction ÷ probe start-up", "**%s**" % fmt_share(qt6["construction share"]),
             "≤ %.2f %%" % (100 * QT6_CONSTRUCTION_SHARE_GOAL),
             fmt_verdict(targets["qt6 construction goal"], lambda v: "%.3f points" % (100 * v))],
        ]
        doc.table(["measure (Qt 6)", "measured", "target", "verdict"], rows + extra_target_rows(figures, "qt6 "))


def extra_target_rows(figures, prefix):
    """The rows of the reload by the number of widgets and of the storm, for
    one Qt ("" or "qt6 "), when they were measured."""
    targets = figures["targets"]
    rows = []
    widgets = figures["reload widgets"][prefix]
    if widgets:
        rows.append(["reload of unchanged files with %s more widgets in the window, instructions (callgrind): the "
                     "largest" % ", ".join(widgets["counts"]), "**%s**" % fmt_int(widgets["unchanged largest"]),
                     "≤ %s (about 0.3 M: the theme's own reading of its files)" %
                     fmt_int(RELOAD_UNCHANGED_INSTRUCTIONS_MAX),
                     fmt_verdict(targets[prefix + "reload widgets"], fmt_int)])
        rows.append(["the same, largest ÷ smallest of the widget counts",
                     "**%s**" % fmt_ratio(widgets["unchanged spread"]), "≤ %s" % fmt_ratio(RELOAD_WIDGETS_SPREAD_MAX),
                     fmt_verdict(targets[prefix + "reload widgets spread"], fmt_ratio)])
    storm = figures["storm"][prefix]
    if storm:
        for name in storm["files"]:
            entry = storm["by files"][name]
            label = "settings storm (200 announcements a second for 9 s), toolkit settings file %s (%s bytes)" % (
                name, fmt_int(entry["toolkit bytes"]))
            rows.append(["%s: the application's CPU time, zel ÷ generic (medians of %d)" % (label, storm["rounds"]),
                         "**%s**" % fmt_ratio(entry["cpu ratio"]), "≤ %s" % fmt_ratio(STORM_CPU_RATIO_MAX),
                         fmt_verdict(targets["%sstorm cpu|%s" % (prefix, name)], fmt_ratio)])
            rows.append(["the same: zel's longest stall (median of %d)" % storm["rounds"],
                         "**%d ms**" % entry["stall"]["zel"]["median"], "≤ %d ms" % STORM_STALL_MS_MAX,
                         fmt_verdict(targets["%sstorm stall|%s" % (prefix, name)], lambda v: "%d ms" % v)])
    return rows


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
    doc.add("- Construction: mostly the first settings load (≈ %s of %s instructions), the process's first "
            "read of the settings files; the change monitor and the URL handler of `postInit` take %s." % (
                fmt_int(probe["parts"]["loadSettings"]), fmt_int(probe["construction"]), fmt_int(probe["postInit"])))
    doc.add("- Event filter: for any event but PlatformSurface it makes one type comparison and returns. Qt's own "
            "dispatch to an application-wide filter that only returns costs %s instructions per event over a "
            "process that never had one; each kind of filter is measured in a process of its own, since Qt keeps "
            "walking the empty slot a removed filter leaves." % fmt_int(inproc["passing beyond none"]))
    doc.add("- Answers: direct reads of the record behind a virtual call; the slowest copies a string into the "
            "QVariant.")
    loads = inproc["loads"]["unchanged files"]["instructions"]
    # The loaders are measured in another process, warmed by other work: their
    # figure is not a part of the reload's and is not subtracted from it.
    unchanged, changed = inproc["reload rows"][:2]
    doc.add("- Reload: an unchanged reload costs %s instructions, %s of Qt alone. It reads the files, finds the bytes "
            "the last load read and parses nothing (both loaders, which parse them, cost %s (%s, unchanged files) when "
            "measured apart in bench/theme); it hands nothing over: no style, no font, no theme change. A changed "
            "reload parses the files and hands over what changed, %s instructions in "
            "all. The server's notification itself, from the desktop's property change to the application's native "
            "event filter, costs the application %s." % (
                fmt_int(inproc["reload instructions"][unchanged]), fmt_ratio(inproc["reload instruction ratio"]),
                fmt_int(loads), fmt_ns(inproc["loads"]["unchanged files"]["ns"]),
                fmt_int(inproc["reload instructions"][changed]), fmt_int(inproc["reload notification"])))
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
    doc.add("## Start-up of the probe", "",
            "The probe (bench/probe) is a QApplication with a main window holding a push button, a line edit and an "
            "Ok/Cancel/Help button box; it quits once the window is exposed and painted. Every theme runs it with "
            "the same isolated home (the settings files of bench/fixtures, style Fusion), the same environment built "
            "from nothing (no desktop variables, no session bus, `QT_PLUGIN_PATH` on the build tree) and differ only "
            "in `QT_QPA_PLATFORMTHEME`: \"zel\"; none for the generic theme (Qt's key for it is \"generic\", and "
            "with no desktop named Qt picks it by itself); \"zelbenchbare\" with `QT_PLUGIN_PATH` on the bare "
            "plugin's own directory; \"qt5ct\" with qt5ct's defaults. Runs alternate between the themes.", "")
    probe_tables(doc, probe_raw, probe)


def qt6_probe_section(doc, raw, figures):
    doc.add("## Start-up of the probe under Qt 6", "",
            "The same probe, bare plugin and theme built for Qt 6 in a Qt 6 build tree, run the same way with the "
            "same isolated home and environment: \"zel\"; none for Qt 6's generic theme; \"zelbenchbare\"; "
            "\"qt6ct\" with qt6ct's defaults; \"gtk3\", Qt 6's own gtk3 theme (qt6-gtk-platformtheme), with no "
            "GTK settings file. Runs alternate between the themes. Unlike qt5ct, qt6ct and the gtk3 theme answer "
            "button-box icons true under Qt 6.", "")
    probe_tables(doc, raw["probe qt6"], figures["probe qt6"])


def probe_tables(doc, probe_raw, probe):
    themes = probe_raw["themes"]
    doc.add("What Qt made of it (`zel-bench-probe --report`):", "")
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
    doc.add("Without settings files zel ÷ generic is %s. Wall time: %s." % (
        fmt_ratio(probe["ratio without files"]),
        ", ".join("zel ÷ %s %s" % (t, fmt_ratio(probe["wall ratio to"][t])) for t in themes if t != "zel")), "")
    doc.add("The theme's own share of the zel start-up (callgrind, instructions; exact figures are collected inside "
            "the function alone, `--toggle-collect`, those marked ≈ come from `callgrind_annotate`). The first load "
            "costs more than later ones: it is the process's first read of the settings files.", "")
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
            "the theme has reloaded on the next turn of the event loop (notifications are merged into one reload; "
            "its end shows in the style object being replaced) and all queued work is done (theme change, style "
            "and palette events, relayout, repaint). Qt alone reacts to a property of its own with setStyle, setFont "
            "and a theme change, through the same notification path; \"the notification alone\" is a property "
            "nothing reacts to beyond counting it. Qt alone sets a style of the application's own, after which the "
            "theme rightly leaves the style alone at a reload, so the theme's rows and Qt's run in processes of "
            "their own, their order alternating.", "")
    rows = []
    for row in inproc["reload rows"]:
        wall = inproc["reload wall"][row]
        rows.append([row, fmt_ns(wall["median"]), ", ".join(fmt_ns(v) for v in wall["all"]),
                     fmt_int(inproc["reload instructions"][row])])
    doc.table(["", "wall time, median of rounds", "all rounds", "instructions"], rows)
    doc.add("Ratios of the unchanged reload to Qt alone, per round: %s." % ", ".join(
        fmt_ratio(v) for v in inproc["reload round ratios"]), "")
    reload_widgets_section(doc, figures)


def reload_widgets_section(doc, figures):
    tables = [(label, figures["reload widgets"][prefix]) for prefix, label in (("", "Qt 5"), ("qt6 ", "Qt 6"))
              if figures["reload widgets"][prefix]]
    if not tables:
        return
    doc.add("### Reload by the number of widgets", "",
            "The same benchmark with more widgets in the window (`ZEL_BENCH_RELOAD_WIDGETS`: that many labels more "
            "beside the probe's handful), under callgrind, ten passes each; the theme's rows and Qt alone in "
            "processes of their own. An unchanged reload reads the files and finds nothing changed, so it touches "
            "no widget; a changed one, like Qt alone, hands every widget the new style and font.", "")
    for label, widgets in tables:
        rows = [[fmt_int(int(count))] + [fmt_int(widgets["instructions"][row][count])
                                         if count in widgets["instructions"][row] else "" for row in widgets["rows"]]
                for count in widgets["counts"]]
        doc.table(["%s: more widgets" % label] + ["%s, instructions" % row for row in widgets["rows"]], rows)


def storm_section(doc, raw, figures):
    storms = [(prefix, label) for prefix, label in (("", "Qt 5"), ("qt6 ", "Qt 6")) if figures["storm"][prefix]]
    if not storms:
        return
    first = figures["storm"][storms[0][0]]
    doc.add("## Settings storm", "",
            "bench/storm: once the probe's window is on screen, a second process, the desktop's client, sets the "
            "settings property 200 times a second for 9 s (%d announcements). The application measures its own CPU "
            "time (user and system) from the storm's start until 300 ms after its end, and its longest stall: how "
            "much later than its 10 ms a precise timer fired, at worst. Each storm runs under zel and under Qt's "
            "generic theme, which does not follow the property, %d times each, the themes' order alternating, one "
            "storm at a time and nothing else of the harness beside it. The toolkit settings file is the fixture, or "
            "the fixture followed by filler to one byte under the reader's size limit: many keys in one section, or "
            "many sections of one key each; the other settings files are the fixtures. Under callgrind, one storm "
            "per file, collecting inside the theme's reloads only (`reloadSettings`): the instructions of a reload, "
            "fewer of which run in the 9 s under callgrind." % (
                raw["storm"]["announcements"] if raw.get("storm") else 1800, first["rounds"]), "")
    for prefix, label in storms:
        storm = figures["storm"][prefix]
        rows = []
        for name in storm["files"]:
            entry = storm["by files"][name]

            def values(kind, theme):
                figures_ = entry[kind][theme]
                return "%d ms (%s)" % (figures_["median"], ", ".join("%d" % v for v in figures_["all"]))
            rows.append(["%s, %s bytes" % (name, fmt_int(entry["toolkit bytes"])), values("cpu", "zel"),
                         values("cpu", "generic"), "**%s**" % fmt_ratio(entry["cpu ratio"]), values("stall", "zel"),
                         values("stall", "generic"), "%d" % entry["reloads"]["median"],
                         fmt_int(entry["instructions per reload"])])
        doc.table(["%s: toolkit settings file" % label, "zel CPU, median (all)", "generic CPU, median (all)",
                   "zel ÷ generic", "zel longest stall, median (all)", "generic longest stall, median (all)",
                   "zel reloads, median", "instructions per reload (callgrind)"], rows)
        rows = []
        for name in storm["files"]:
            inside = storm["by files"][name]["callgrind"]
            reloads = max(1, inside["reloads"])
            parts = inside["parts"]
            rows.append([name, "%d" % inside["reloads"], fmt_int(inside["total"] / reloads),
                         fmt_int(parts["loadSettings"] / reloads), fmt_int(parts["loadZelSettings"] / reloads),
                         fmt_int(parts["settings hand-over"] / reloads)])
        doc.table(["%s, per reload under callgrind" % label, "reloads", "`reloadSettings`",
                   "`loadSettings` (with `loadZelSettings`)", "`loadZelSettings`", "`ApplicationFollow::handOver`"],
                  rows)


def difference_tables(doc, difference, first, second):
    """The tables of one callgrind comparison (harness.measure.cost_difference)."""
    totals = difference["totals"]
    doc.add("Totals: %s %s, %s %s, difference %s." % (first, fmt_int(totals[0]), second, fmt_int(totals[1]),
                                                     fmt_signed(totals[0] - totals[1])), "")
    for kind, label in (("inclusive", "function, inclusive (below half of the start-up)"),
                        ("self", "function, self cost"), ("objects", "shared object, self cost")):
        doc.table([label, first, second, "%s − %s" % (first, second)],
                  [["`%s`" % name.replace("|", "\\|"), fmt_int(a), fmt_int(b), fmt_signed(a - b)]
                   for name, a, b in difference[kind] if name != NOT_A_FUNCTION])


# A line of callgrind_annotate's summary that older raw figures took for a function.
NOT_A_FUNCTION = "events annotated"


def fmt_signed(value):
    return ("+" if value > 0 else "") + fmt_int(value)


def remainder_section(doc, raw, figures):
    """For every target not met: callgrind figures of where the remainder goes."""
    targets = figures["targets"]
    missed = []
    apps_raw = raw.get("applications") or {}
    for key, (other, config) in (("default", ("generic", "default settings")), ("same", ("qt5ct", "same settings"))):
        for app in apps_raw.get("applications", []):
            if not targets["%s|%s" % (key, app)]["met"] and "differences" in apps_raw:
                missed.append(("%s, %s: zel against %s, median runs" % (app, config, other),
                               apps_raw["differences"]["%s|%s|%s" % (key, app, other)], "zel", other))
    for prefix, probe_key, label in (("", "probe", "the probe"), ("qt6 ", "probe qt6", "the Qt 6 probe")):
        probe_raw = raw.get(probe_key)
        if not probe_raw or "differences" not in probe_raw:
            continue
        peers = [("probe to bare" if not prefix else "qt6 to bare", "bare")]
        if prefix:
            peers += [("qt6 startup", "generic"), ("qt6 to qt6ct", "qt6ct"), ("qt6 to gtk3", "gtk3")]
        for target, other in peers:
            if not targets[target]["met"]:
                missed.append(("%s: zel against %s, median runs" % (label[0].upper() + label[1:], other),
                               probe_raw["differences"][other], "zel", other))
    constructions = [(label, raw[key]) for target, key, label in (
        ("construction goal", "probe", "the probe"), ("qt6 construction goal", "probe qt6", "the Qt 6 probe"))
        if key in raw and target in targets and not targets[target]["met"]
        and "construction breakdown" in raw[key]]
    storms = [(prefix, label, name) for prefix, label in (("", "Qt 5"), ("qt6 ", "Qt 6")) if figures["storm"][prefix]
              for name in figures["storm"][prefix]["files"]
              if not (targets["%sstorm cpu|%s" % (prefix, name)]["met"]
                      and targets["%sstorm stall|%s" % (prefix, name)]["met"])]
    if not missed and not constructions and not storms:
        return
    doc.add("## Where the remainder goes", "",
            "For each target not met, the callgrind figures of the difference: the functions whose inclusive costs "
            "differ most (the call stack every start-up shares, half of it or more, left out), and the self costs "
            "by function and by shared object, which add up to the difference of the totals.", "")
    apps = figures.get("applications") or {}
    for title, difference, first, second in missed:
        doc.add("### %s" % title, "")
        app = title.split(",")[0]
        if second == "generic" and app_key("default", app) in apps:
            entry = apps[app_key("default", app)]
            totals = difference["totals"]
            parts = entry["parts"]
            doc.add("Reaching %.2f of generic would take %s instructions fewer (%.1f %% of zel's start-up). Icon "
                    "look-ups (`QIconLoader::loadIcon`, inclusive) cost %s under zel and %s under generic, which "
                    "look up the same icons in the same theme; image decoding %s and %s. qt5ct's lead is its icon "
                    "look-ups, %s: with its defaults it names no icon theme, and Qt looks up no theme icon at all." % (
                        APP_DEFAULT_RATIO_MAX, fmt_int(totals[0] - APP_DEFAULT_RATIO_MAX * totals[1]),
                        100.0 * (totals[0] - APP_DEFAULT_RATIO_MAX * totals[1]) / totals[0],
                        fmt_int(parts["zel"]["icon look-up"]), fmt_int(parts["generic"]["icon look-up"]),
                        fmt_int(parts["zel"]["image decoding"]), fmt_int(parts["generic"]["image decoding"]),
                        fmt_int(parts["qt5ct"]["icon look-up"])), "")
            default_remainder_table(doc, totals, parts)
        difference_tables(doc, difference, first, second)
    for prefix, label, name in storms:
        inside = figures["storm"][prefix]["by files"][name]["callgrind"]
        own = inside["self"]
        doc.add("### Settings storm, %s, toolkit settings file %s: where the reloads go" % (label, name), "",
                "Beyond what the generic theme spends, the application spends its time in the theme's reloads, "
                "each of which runs whole on the GUI thread: the longest stall is the longest reload. Self costs inside "
                "`reloadSettings` over %d reloads of one storm under callgrind (%s instructions, %s a reload); they "
                "add up to the total." % (inside["reloads"], fmt_int(inside["total"]),
                                          fmt_int(inside["total"] / max(1, inside["reloads"]))), "")
        for kind, header_ in (("functions", "function, self cost"), ("objects", "shared object, self cost")):
            doc.table([header_, "instructions", "share"],
                      [["`%s`" % what.replace("|", "\\|"), fmt_int(count), "%.1f %%" % (100.0 * count / own["total"])]
                       for what, count in own[kind]])
    for label, probe_raw in constructions:
        doc.add("### Construction of the theme in %s: the largest parts" % label, "",
                "Collected inside the function alone (`--toggle-collect`); inclusive costs of what it calls.", "")
        for key in ("theme constructor", "theme postInit"):
            inside = probe_raw["construction breakdown"][key]
            doc.table(["inside %s (%s in all)" % (key.replace("theme ", "the "), fmt_int(inside["total"])),
                       "instructions", "share of it"],
                      [["`%s`" % name.replace("|", "\\|"), fmt_int(count), "%.1f %%" % (100.0 * count / inside["total"])]
                       for name, count in inside["functions"] if name != NOT_A_FUNCTION])


# The parts of a start-up in which a theme's answers decide how much Qt does,
# with what decides it.
REMAINDER_PARTS = (
    ("icon look-up", "icon look-ups (`QIconLoader::loadIcon`): the icon theme named and its fallback, hicolor"),
    ("widget palettes", "widget palettes (`QWidgetPrivate::resolvePalette`): the class palettes Qt makes from "
                        "every palette type the theme answers"),
    ("widget fonts", "widget fonts (`QWidgetPrivate::resolveFont`): the class fonts Qt makes from the font types "
                     "the theme answers, and the font itself"),
    ("theme creation", "creating the theme (`QPlatformThemeFactory::create`): loading the plugin and the libraries "
                       "it needs, construction"),
)


def default_remainder_table(doc, totals, parts):
    """zel against generic, part by part; the rest is what neither part holds.
    Raw figures from before these parts were kept show the icon look-ups only."""
    rows = []
    rest = [totals[0], totals[1]]
    for key, label in REMAINDER_PARTS:
        if key not in parts["zel"] or key not in parts["generic"]:
            continue
        zel, generic = parts["zel"][key], parts["generic"][key]
        rest[0] -= zel
        rest[1] -= generic
        rows.append([label, fmt_int(zel), fmt_int(generic), fmt_signed(zel - generic)])
    if len(rows) < 2:
        return
    rows.append(["everything else", fmt_int(rest[0]), fmt_int(rest[1]), fmt_signed(rest[0] - rest[1])])
    rows.append(["**the whole start-up**", fmt_int(totals[0]), fmt_int(totals[1]), fmt_signed(totals[0] - totals[1])])
    doc.table(["part, inclusive (median runs)", "zel", "generic", "zel − generic"], rows)
    looked_up = parts["zel"]["icon look-up"]
    doc.add("Without its icon look-ups zel's start-up would be %s of generic's whole start-up." % (
        fmt_ratio((totals[0] - looked_up) / totals[1])), "")


def render(raw, figures):
    doc = Document()
    header(doc, raw)
    main_targets(doc, raw, figures)
    if figures["applications"]:
        application_targets(doc, raw, figures)
    why(doc, raw, figures)
    remainder_section(doc, raw, figures)
    probe_section(doc, raw, figures)
    if figures.get("probe qt6"):
        qt6_probe_section(doc, raw, figures)
    if figures["applications"]:
        applications_section(doc, raw, figures)
    in_process_section(doc, raw, figures)
    storm_section(doc, raw, figures)
    if raw.get("reader"):
        reader_section(doc, raw["reader"])
    return doc.text()


def reader_section(doc, rows):
    doc.add("## The settings reader against QSettings", "",
            "The theme's toolkit keys (group Qt) read once from one file by `SettingsFile` and by "
            "`QSettings(path, IniFormat)`: bench/reader, instructions of its `readKeys()` under callgrind and the "
            "peak resident memory the reading adds. Shapes: a real [Qt] section followed by many keys in one "
            "section, or by many sections of one key each; sizes from 1 KiB to the reader's limit.", "")
    table = []
    for row in rows:
        size = row["size"]
        ours, theirs = row["reader"], row["qsettings"]
        table.append([row["shape"], fmt_int(size), fmt_int(ours["instructions"]),
                      "%.1f" % (ours["instructions"] / size), fmt_int(theirs["instructions"]),
                      "%.1f" % (theirs["instructions"] / size),
                      "%s (%.1f×)" % (fmt_int(ours["added bytes"]), ours["added bytes"] / size),
                      "%s (%.1f×)" % (fmt_int(theirs["added bytes"]), theirs["added bytes"] / size)])
    doc.table(["shape", "bytes", "reader instr", "per byte", "QSettings instr", "per byte",
               "reader memory (× file)", "QSettings memory (× file)"], table)


def summary_line(figures):
    probe, inproc = figures["probe"], figures["in-process"]
    line = ("start-up instructions zel/generic %s, zel/bare %s, wall %s; construction %s; filter +%s instr; "
            "slowest record answer %s; reload/Qt %s" % (
                fmt_ratio(probe["ratio to generic"]["zel"]), fmt_ratio(probe["zel to bare"]),
                fmt_ratio(probe["wall ratio"]), fmt_share(probe["construction share"]),
                fmt_int(inproc["filter beyond passing"]), fmt_ns(inproc["slowest record answer"]["ns"]),
                fmt_ratio(inproc["reload ratio"])))
    storm = figures.get("storm", {}).get("")
    if storm:
        line += "; storm CPU zel/generic %s, longest stall %s ms" % (
            ", ".join(fmt_ratio(storm["by files"][name]["cpu ratio"]) for name in storm["files"]),
            ", ".join("%d" % storm["by files"][name]["stall"]["zel"]["median"] for name in storm["files"]))
    qt6 = figures.get("probe qt6")
    if qt6:
        line += "; Qt 6 zel/generic %s, zel/qt6ct %s, zel/gtk3 %s" % (
            fmt_ratio(qt6["ratio to generic"]["zel"]), fmt_ratio(qt6["zel to"]["qt6ct"]), fmt_ratio(qt6["zel to"]["gtk3"]))
    return line
