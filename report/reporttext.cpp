/*
 * Turns the JSON report into indented plain text and decides only wording, order and layout.
 * render() walks the object subject by subject and passes titles, labelled values and reasons to a
 * Writer, which keeps them as a list of lines and joins them when the text is asked for. The
 * helpers shorten booleans and arrays to a few words. An absent key does no harm on the way:
 * QJsonValue then yields an empty string, false or an empty array, so a partial report still
 * renders, with blanks. A report whose plugin is not loaded ends after its first section.
 */
#include "reporttext.h"

#include <QJsonArray>
#include <QStringList>

namespace ReportText {

namespace {

// Collects the output line by line. Callers add in reading order, since nothing is sorted or moved
// afterwards.
class Writer
{
public:
    void section(const QString &title)
    {
        // The blank line goes before a title, not after a section, so the text neither starts nor
        // ends with an empty line.
        if (!lines.isEmpty())
            lines.append(QString());
        lines.append(title);
    }
    void line(const QString &label, const QString &text)
    {
        // Two spaces, the label with its colon padded to 22 characters, and one more space put the
        // text at column 25, counted from 0. "Qt:" thus gets 19 blanks of padding. leftJustified()
        // does not cut a longer label such as a long file name; its text just starts further
        // right.
        lines.append(QLatin1String("  ") + QString(label + QLatin1Char(':')).leftJustified(22) + QLatin1Char(' ') + text);
    }
    // Accepts one reason or an array of them. The default indent puts a reason deeper than the two
    // spaces line() uses; callers pass 2 where it belongs to a whole section.
    void why(const QJsonValue &value, int indent = 4)
    {
        // A lone value is wrapped so that one loop serves both forms. A missing key arrives here
        // too and becomes an entry whose toString() is empty, which the loop skips, so callers
        // need not test whether a reason exists.
        const QJsonArray reasons = value.isArray() ? value.toArray() : QJsonArray{value};
        for (const QJsonValue &reason : reasons) {
            if (!reason.toString().isEmpty())
                lines.append(QString(indent, QLatin1Char(' ')) + QLatin1String("why: ") + reason.toString());
        }
    }
    void plain(const QString &text) { lines.append(text); }
    // join() puts breaks between lines only, so the last one is added by hand and the text ends in
    // a complete line.
    QString text() const { return lines.join(QLatin1Char('\n')) + QLatin1Char('\n'); }

private:
    QStringList lines;
};

// A key that is missing or not a boolean counts as false and reads "no". Where that would mislead,
// the caller has to test first, as the change announcements do with needsX11.
QString yesNo(const QJsonValue &value)
{
    return value.toBool() ? QStringLiteral("yes") : QStringLiteral("no");
}

// Anything but a non-empty array gives "(none)". Entries that are not strings keep their place as
// empty text: ["a", 3] becomes "a, ".
QString list(const QJsonValue &value)
{
    QStringList items;
    for (const QJsonValue &item : value.toArray())
        items.append(item.toString());
    return items.isEmpty() ? QStringLiteral("(none)") : items.join(QLatin1String(", "));
}

} // namespace

// The order of the sections is fixed by the code below, because QJsonObject keeps its keys sorted
// and not in the order of insertion.
QString render(const QJsonObject &report)
{
    Writer out;
    const QJsonObject plugin = report.value(QLatin1String("plugin")).toObject();
    out.section(QStringLiteral("Plugin"));
    // An empty report takes this branch as well, because a missing "loaded" reads as false. The
    // other sections are not looked at, so only the Qt version, the plugin paths and the reason
    // are printed.
    if (!plugin.value(QLatin1String("loaded")).toBool()) {
        out.line(QStringLiteral("loaded"), QStringLiteral("no"));
        out.line(QStringLiteral("Qt"), plugin.value(QLatin1String("qtVersion")).toString());
        out.line(QStringLiteral("plugin paths"), list(plugin.value(QLatin1String("pluginPaths"))));
        out.why(plugin.value(QLatin1String("why")), 2);
        return out.text();
    }
    out.line(QStringLiteral("path"), plugin.value(QLatin1String("path")).toString());
    // Both values go into one arg() call, which fills the markers in a single pass. With two
    // chained calls, a "%2" inside the first value would be replaced too.
    out.line(QStringLiteral("Qt"), QStringLiteral("%1 (built against %2)")
                                      .arg(plugin.value(QLatin1String("qtVersion")).toString(),
                                           plugin.value(QLatin1String("builtAgainst")).toString()));
    out.line(QStringLiteral("platform"), plugin.value(QLatin1String("platform")).toString());

    const QJsonObject session = report.value(QLatin1String("session")).toObject();
    out.section(QStringLiteral("Session"));
    // An unset variable and an empty one look the same here: both print "(unset)".
    const QString desktopSession = session.value(QLatin1String("desktopSession")).toString();
    out.line(QStringLiteral("DESKTOP_SESSION"), desktopSession.isEmpty() ? QStringLiteral("(unset)") : desktopSession);
    const QString suffix = session.value(QLatin1String("suffix")).toString();
    out.line(QStringLiteral("theme file suffix"), suffix.isEmpty() ? QStringLiteral("(none)") : suffix);
    out.why(session.value(QLatin1String("why")));

    out.section(QStringLiteral("Files, in look-up order"));
    // "files" is an array, which keeps its order, so the title's promise of look-up order rests on
    // whoever filled it.
    for (const QJsonValue &value : report.value(QLatin1String("files")).toArray()) {
        const QJsonObject file = value.toObject();
        // The state grows in steps: a description "read" with size 120 gives "read, 120 bytes",
        // and an error "bad line" makes it "read, 120 bytes: bad line".
        QString state = file.value(QLatin1String("description")).toString();
        // A missing file shows no size even if the report carries one. The cast to qint64 matters
        // because arg() formats a double in the 'g' style, which would turn 1234567 into exponent
        // form.
        if (file.contains(QLatin1String("size")) && file.value(QLatin1String("state")).toString() != QLatin1String("missing"))
            state += QStringLiteral(", %1 bytes").arg(qint64(file.value(QLatin1String("size")).toDouble()));
        if (file.contains(QLatin1String("error")))
            state += QLatin1String(": ") + file.value(QLatin1String("error")).toString();
        out.line(file.value(QLatin1String("file")).toString(), file.value(QLatin1String("path")).toString() + QLatin1String("  ") + state);
        out.why(file.value(QLatin1String("why")));
    }

    out.section(QStringLiteral("Settings: value, origin, answer"));
    for (const QJsonValue &value : report.value(QLatin1String("settings")).toArray()) {
        const QJsonObject setting = value.toObject();
        out.plain(QLatin1String("  ") + setting.value(QLatin1String("key")).toString());
        out.line(QStringLiteral("  value"), setting.value(QLatin1String("value")).toString());
        // The raw text is printed only if it was recorded and differs from the value in use, so an
        // unchanged setting takes one line less. The comparison is between JSON values, so type
        // counts as well as content.
        if (setting.contains(QLatin1String("read"))
            && setting.value(QLatin1String("read")) != setting.value(QLatin1String("value")))
            out.line(QStringLiteral("  as written"), setting.value(QLatin1String("read")).toString());
        out.line(QStringLiteral("  from"), setting.value(QLatin1String("origin")).toString());
        out.line(QStringLiteral("  answered"), setting.value(QLatin1String("answer")).toString());
        out.why(setting.value(QLatin1String("why")));
    }

    const QJsonObject icon = report.value(QLatin1String("iconTheme")).toObject();
    out.section(QStringLiteral("Icon theme"));
    out.line(QStringLiteral("configured"), icon.value(QLatin1String("configured")).toString() + QLatin1String(" (from ")
                                             + icon.value(QLatin1String("origin")).toString() + QLatin1Char(')'));
    out.line(QStringLiteral("answered"), icon.value(QLatin1String("answered")).toString());
    out.line(QStringLiteral("QIcon::themeName()"), icon.value(QLatin1String("qtThemeName")).toString());
    out.line(QStringLiteral("search paths"), list(icon.value(QLatin1String("searchPaths"))));
    out.why(icon.value(QLatin1String("why")), 2);

    out.section(QStringLiteral("Fonts: described, drawn"));
    for (const QJsonValue &value : report.value(QLatin1String("fonts")).toArray()) {
        const QJsonObject font = value.toObject();
        out.line(font.value(QLatin1String("font")).toString(),
                 font.value(QLatin1String("described")).toString() + QLatin1String("  drawn as ")
                     + font.value(QLatin1String("drawnFamily")).toString());
        out.why(font.value(QLatin1String("why")));
    }

    const QJsonObject style = report.value(QLatin1String("style")).toObject();
    out.section(QStringLiteral("Widget style"));
    out.line(QStringLiteral("asked for"), list(style.value(QLatin1String("asked"))));
    out.line(QStringLiteral("installed"), list(style.value(QLatin1String("installed"))));
    out.line(QStringLiteral("taken"), style.value(QLatin1String("taken")).toString());
    out.why(style.value(QLatin1String("why")), 2);

    const QJsonObject tray = report.value(QLatin1String("tray")).toObject();
    out.section(QStringLiteral("Tray icons"));
    out.line(QStringLiteral("mode"), tray.value(QLatin1String("mode")).toString());
    out.line(QStringLiteral("status-notifier host"), yesNo(tray.value(QLatin1String("statusNotifierHost"))));

    const QJsonObject dialogs = report.value(QLatin1String("dialogs")).toObject();
    const QJsonObject library = dialogs.value(QLatin1String("library")).toObject();
    out.section(QStringLiteral("File dialogs"));
    out.line(QStringLiteral("native switch"), yesNo(dialogs.value(QLatin1String("nativeSwitch"))));
    out.line(QStringLiteral("native dialogs"), yesNo(dialogs.value(QLatin1String("native"))));
    // The path is printed only for a loaded library; otherwise the line ends in "not loaded" and
    // the reason follows below.
    out.line(QStringLiteral("library"), library.value(QLatin1String("soname")).toString() + QLatin1String(", ")
                                          + (library.value(QLatin1String("loaded")).toBool()
                                                 ? QLatin1String("loaded from ") + library.value(QLatin1String("path")).toString()
                                                 : QStringLiteral("not loaded")));
    out.why(library.value(QLatin1String("why")), 2);

    const QJsonObject help = report.value(QLatin1String("help")).toObject();
    out.section(QStringLiteral("Help"));
    out.line(QStringLiteral("locale"), help.value(QLatin1String("locale")).toString());
    out.line(QStringLiteral("viewer"), help.value(QLatin1String("viewer")).toString() + QLatin1String(", ")
                                         + (help.value(QLatin1String("viewerInstalled")).toBool() ? QStringLiteral("installed")
                                                                                                  : QStringLiteral("missing")));
    out.line(QStringLiteral("collection"), help.value(QLatin1String("collection")).toString() + QLatin1String(", ")
                                             + (help.value(QLatin1String("collectionInstalled")).toBool()
                                                    ? QStringLiteral("installed") : QStringLiteral("missing")));
    out.why(help.value(QLatin1String("why")), 2);

    const QJsonObject monitor = report.value(QLatin1String("changeMonitor")).toObject();
    out.section(QStringLiteral("Settings change announcements"));
    out.line(QStringLiteral("root-window property"), monitor.value(QLatin1String("property")).toString());
    // Without X11 the "watched" line is left out, since yesNo() would turn the unknown state into
    // a plain "no".
    if (monitor.value(QLatin1String("needsX11")).toBool()) {
        out.line(QStringLiteral("value"), QStringLiteral("needs X11"));
    } else {
        out.line(QStringLiteral("watched"), yesNo(monitor.value(QLatin1String("installed"))));
        // The separate "set" flag tells a property that exists with an empty value, shown as
        // blank, from one that is not set.
        out.line(QStringLiteral("value"), monitor.value(QLatin1String("set")).toBool()
                                              ? monitor.value(QLatin1String("value")).toString()
                                              : QStringLiteral("(not set)"));
    }

    const QJsonArray needsX11 = report.value(QLatin1String("needsX11")).toArray();
    // The names go into the title itself, so this section has no lines of its own. The test keeps
    // it from ending in "(none)".
    if (!needsX11.isEmpty()) {
        out.section(QStringLiteral("Not shown without X11 (run with --x11 on the desktop's display): ")
                    + list(needsX11));
    }
    return out.text();
}

} // namespace ReportText
