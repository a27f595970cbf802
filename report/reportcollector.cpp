/*
 * Builds the JSON report on the loaded theme. The free function collect makes a Collector for one
 * call, and Collector::collect gathers one object or array per section. The settings rows set what
 * a file says beside what the theme object holds and what the theme answers Qt through its hints,
 * fonts and palette; where something was refused, limited or replaced, a "why" gives the reason.
 * The sections share the three settings sources and onX11, which are set up with the Collector, so
 * the application object must exist before that.
 */
#include "reportcollector.h"

#include "helplocation.h"
#include "helpviewer.h"
#include "settingsdescription.h"
#include "settingsfile.h"
#include "themerules.h"
#include "windowproperties.h"
#include "x11platform.h"
#include "zelplatformtheme.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFileInfo>
#include <QFontInfo>
#include <QIcon>
#include <QJsonArray>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QUrl>
#include <QtGui/private/qguiapplication_p.h>

#include <cstring>

#include <dlfcn.h>
#include <link.h>

namespace ReportCollector {

namespace {

QJsonArray toArray(const QStringList &list)
{
    return QJsonArray::fromStringList(list);
}

// Short fixed words for programs that read the JSON; files() puts the readable sentence of
// SettingsDescription::fileState beside them.
QString stateKey(SettingsFile::FileState state)
{
    switch (state) {
    case SettingsFile::FileState::Read:
        return QStringLiteral("read");
    case SettingsFile::FileState::Missing:
        return QStringLiteral("missing");
    case SettingsFile::FileState::NotRegular:
        return QStringLiteral("not-regular");
    case SettingsFile::FileState::TooLarge:
        return QStringLiteral("too-large");
    case SettingsFile::FileState::Unreadable:
        return QStringLiteral("unreadable");
    }
    // Reached only by a value outside the enumerators above. With no default label, the compiler
    // can warn when a new state is not handled here.
    return QString();
}

QString pluginPath(const ZelPlatformTheme *theme)
{
    // The meta-object lives in the module that made the theme.
    Dl_info info;
    // dladdr returns 0 when the address lies in no loaded module. canonicalFilePath resolves
    // symbolic links, and is empty when the file is no longer there.
    if (dladdr(theme->metaObject(), &info) && info.dli_fname)
        return QFileInfo(QFile::decodeName(info.dli_fname)).canonicalFilePath();
    return QString();
}

// The path the dynamic loader took for an already loaded library, or empty.
QString loadedLibraryPath(const char *soname)
{
    // RTLD_NOLOAD gives a handle only if the library is already in the process. Without it, the
    // report would load the library itself and then find it loaded.
    void *handle = dlopen(soname, RTLD_LAZY | RTLD_NOLOAD);
    if (!handle)
        return QString();
    QString path;
    link_map *map = nullptr;
    // l_name belongs to the loader's own record, so the path is copied into a QString before the
    // handle is closed.
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name)
        path = QFile::decodeName(map->l_name);
    // Even with RTLD_NOLOAD a successful dlopen takes a reference, which is given back here.
    dlclose(handle);
    return path;
}

// Makes one line of a hint of either kind. A list needs its own branch because QVariant::toString
// gives nothing for a list of several names: "a" and "b" become "a, b". An invalid variant, a hint
// without an answer, becomes an empty string.
QString hintText(const QVariant &value)
{
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QLatin1String(", "));
    return value.toString();
}

// Lists the colours in the order of QPalette::ColorRole, so a colour's position tells its role.
// The length follows the Qt version's number of roles, and name() writes #rrggbb without the alpha
// channel.
QString paletteText(const QPalette &palette, QPalette::ColorGroup group)
{
    QStringList colours;
    for (int role = 0; role < QPalette::NColorRoles; ++role)
        colours.append(palette.color(group, QPalette::ColorRole(role)).name());
    return colours.join(QLatin1String(", "));
}

// Bit i of the mask stands for words[i], in the order of Qt's UiEffect flags: 5 is binary 101,
// bits 0 and 2, and gives "general, fademenu". Higher bits are ignored, and the loop's 7 must stay
// equal to the length of the table.
QString effectsText(int bits)
{
    static const char *const words[] = {"general", "animatemenu", "fademenu", "animatecombo",
                                        "animatetooltip", "fadetooltip", "animatetoolbox"};
    QStringList on;
    for (int i = 0; i < 7; ++i) {
        if (bits & (1 << i))
            on.append(QLatin1String(words[i]));
    }
    return on.isEmpty() ? QStringLiteral("none") : on.join(QLatin1String(", "));
}

// One source of settings read again as the theme reads it. Keys are taken
// with their groups ("Qt/font"), so no group is ever entered.
struct Source
{
    // Goes into each row as "file", so that a reader can tell which source a key belongs to.
    QString name;
    SettingsFile file;

    Source(const QString &sourceName, const QStringList &paths)
        : name(sourceName)
        , file(paths)
    {
    }
};

// Refers to the theme without owning it, so a Collector must not outlive the theme. Its section
// methods are const and return their part by value; collect alone puts the parts together.
class Collector
{
public:
    // The theme and palette sources are given a single path each, while the toolkit's paths come
    // as a list. Collector::collect relies on this when it takes the first file status of
    // themeFile as that of the session's theme file.
    explicit Collector(const ZelPlatformTheme &loaded)
        : theme(loaded)
        , toolkit(QStringLiteral("toolkit"), SettingsFile::userScopePaths(QStringLiteral("Trolltech")))
        , themeFile(QStringLiteral("theme"), {QDir::homePath() + QLatin1String("/.zel/theme/current.themerc")
                                               + ThemeRules::sessionSuffix(qgetenv("DESKTOP_SESSION"))})
        , paletteFile(QStringLiteral("palette"), {QDir::homePath() + QLatin1String("/.zel/paletterc")})
    {
    }

    QJsonObject collect();

private:
    // One setting: the file's raw value, its origin and the reasons it does
    // not apply as written; `value` is what the theme holds, `answer` what Qt
    // is told.
    QJsonObject setting(const Source &source, const QString &key, const QString &value, const QString &answer,
                        const QStringList &reasons = QStringList()) const;
    // The value as the source gives it, before the limits of ThemeRules. The reasons in the rows
    // are worked out from it, because the theme's fields hold the result and no longer tell what
    // was asked for.
    QVariant raw(const Source &source, const QString &key) const { return source.file.value(key); }

    QJsonArray files() const;
    QJsonArray settings() const;
    QJsonObject iconTheme() const;
    QJsonArray fonts() const;
    QJsonObject style() const;
    QJsonObject tray() const;
    QJsonObject dialogs() const;
    QJsonObject help() const;
    QJsonObject changeMonitor() const;

    QString fontLimit(const Source &source, const QString &key, const QString &fallback) const;

    const ZelPlatformTheme &theme;
    Source toolkit;
    Source themeFile;
    Source paletteFile;
    // Taken from the platform the application really runs on, not from the command line. Sections
    // that query the X server must test it first.
    const bool onX11 = QGuiApplication::platformName() == QLatin1String("xcb");
};

// Makes the row shared by all settings. The caller supplies the theme's value, Qt's answer and the
// reasons it knows; the origin and the files passed over are looked up here. The optional members
// "read", "passedOver" and "why" are left out when there is nothing to say, so whoever reads the
// row must expect them to be absent.
QJsonObject Collector::setting(const Source &source, const QString &key, const QString &value, const QString &answer,
                               const QStringList &given) const
{
    const SettingsFile::KeyOrigin origin = source.file.origin(key);
    // A copy, since the caller's reasons come first and one sentence for each file passed over
    // follows them.
    QStringList reasons = given;
    for (const QString &path : origin.passedOver)
        reasons.append(QStringLiteral("a serialised value (@Variant or @DateTime) in %1 counts as absent").arg(path));
    QJsonObject result{{QStringLiteral("file"), source.name},
                       {QStringLiteral("key"), key},
                       {QStringLiteral("value"), value},
                       {QStringLiteral("origin"), SettingsDescription::origin(origin)},
                       {QStringLiteral("answer"), answer}};
    // "read" appears only when a file supplied the key. Its absence tells a key that is set
    // nowhere from one that is set to an empty value.
    if (!origin.path.isEmpty())
        result.insert(QStringLiteral("read"), SettingsDescription::value(raw(source, key)));
    if (!origin.passedOver.isEmpty())
        result.insert(QStringLiteral("passedOver"), toArray(origin.passedOver));
    if (!reasons.isEmpty())
        result.insert(QStringLiteral("why"), toArray(reasons));
    return result;
}

// One entry per path, not per source: a source with two paths gives two entries with the same
// "file" and different "path".
QJsonArray Collector::files() const
{
    QJsonArray result;
    for (const Source *source : {&toolkit, &themeFile, &paletteFile}) {
        const QVector<SettingsFile::FileStatus> statuses = source->file.fileStatuses();
        for (const SettingsFile::FileStatus &status : statuses) {
            QJsonObject file{{QStringLiteral("file"), source->name},
                             {QStringLiteral("path"), status.path},
                             {QStringLiteral("state"), stateKey(status.state)},
                             {QStringLiteral("description"), SettingsDescription::fileState(status.state)}};
            // A missing file is an ordinary case and gets no "why". The remaining states mean that
            // something is there but was not used.
            if (status.state != SettingsFile::FileState::Read && status.state != SettingsFile::FileState::Missing)
                file.insert(QStringLiteral("why"), QStringLiteral("refused: %1, so none of its settings apply")
                                                       .arg(SettingsDescription::fileState(status.state)));
            // A negative size means that none is known, so an empty file is still reported with
            // size 0.
            if (status.size >= 0)
                file.insert(QStringLiteral("size"), double(status.size));
            // The number is an errno value, with 0 for no error. strerror answers in the locale's
            // encoding, hence fromLocal8Bit.
            if (status.error != 0)
                file.insert(QStringLiteral("error"), QString::fromLocal8Bit(strerror(status.error)));
            result.append(file);
        }
    }
    return result;
}

// Finds out whether a font is limited without comparing sizes itself: the raw text is parsed, the
// rule is applied to the result, and any change means that the font was out of bounds. The answer
// is empty when the rule changed nothing, which callers take as no reason to report.
QString Collector::fontLimit(const Source &source, const QString &key, const QString &fallback) const
{
    const QFont parsed = ThemeRules::parsedFont(QFont(QString()), ThemeRules::textWithCommas(raw(source, key)), fallback);
    const QFont bounded = ThemeRules::boundedFont(parsed);
    if (bounded == parsed)
        return QString();
    return QStringLiteral("out of bounds (at most %1 pt or %2 pixels): the size is limited")
        .arg(ThemeRules::maximumFontPointSize)
        .arg(ThemeRules::maximumFontPixelSize);
}

// Gives one row per key, in a fixed order that the array keeps. The value column comes from the
// theme's fields where it has one for the key, and the answer column from its public hints, so
// that a difference between the two becomes visible.
QJsonArray Collector::settings() const
{
    QJsonArray result;
    // The theme may answer with no palette; the answers of the three rows below are then empty
    // while their values still show the theme's own field.
    const QPalette *palette = theme.palette(QPlatformTheme::SystemPalette);
    const struct {
        const char *key;
        QPalette::ColorGroup group;
    } groups[] = {{"Qt/Palette/active", QPalette::Active},
                  {"Qt/Palette/inactive", QPalette::Inactive},
                  {"Qt/Palette/disabled", QPalette::Disabled}};
    for (const auto &group : groups) {
        const QString key = QLatin1String(group.key);
        result.append(setting(toolkit, key, paletteText(theme.systemPalette, group.group),
                              palette ? paletteText(*palette, group.group) : QString()));
    }

    // Puts the font the theme holds beside the one it answers for the given role. A null answer
    // becomes an empty string, and the returned font stays the theme's, so it is not deleted here.
    const auto fontRow = [&](const QString &key, const QFont &font, QPlatformTheme::Font type, const QString &fallback) {
        QStringList why;
        const QString limit = fontLimit(toolkit, key, fallback);
        if (!limit.isEmpty())
            why.append(limit);
        const QFont *answered = theme.font(type);
        return setting(toolkit, key, font.toString(), answered ? answered->toString() : QString(), why);
    };
    result.append(fontRow(QStringLiteral("Qt/font"), theme.systemFont, QPlatformTheme::SystemFont, QStringLiteral("Verdana")));
    result.append(fontRow(QStringLiteral("Qt/fixedFont"), theme.fixedFont, QPlatformTheme::FixedFont, QStringLiteral("Monospace")));
    result.append(setting(toolkit, QStringLiteral("Qt/style"), theme.styleName,
                          hintText(theme.themeHint(QPlatformTheme::StyleNames))));

    // toInt gives 0 for a missing or non-numeric value. That is within the bounds, so such a key
    // gets no reason below.
    const int strutWidth = raw(toolkit, QStringLiteral("Qt/globalStrut/width")).toInt();
    const int strutHeight = raw(toolkit, QStringLiteral("Qt/globalStrut/height")).toInt();
    // The first turn makes the width row, the second the height row. No theme hint answers for the
    // strut, so both carry a fixed sentence in place of Qt's answer.
    for (const bool width : {true, false}) {
        const int given = width ? strutWidth : strutHeight;
        QStringList why;
        // The reason is judged from the number in the file, while the value shown is the theme's.
        // A number equal to the maximum is still in bounds.
        if (given < 0)
            why.append(QStringLiteral("negative: the strut is 0 x 0"));
        else if (given > ThemeRules::maximumStrut)
            why.append(QStringLiteral("out of bounds (at most %1): %1 is used").arg(ThemeRules::maximumStrut));
        result.append(setting(toolkit, width ? QStringLiteral("Qt/globalStrut/width") : QStringLiteral("Qt/globalStrut/height"),
                              QString::number(width ? theme.globalStrut.width() : theme.globalStrut.height()),
                              QStringLiteral("applied when an application starts (Qt 5 only)"), why));
    }

    // A row for a number with a theme hint. A note qualifies the answer, not the value: an answer
    // of 10 with the note "tablet style" reads "10 (tablet style)".
    const auto intRow = [&](const char *key, int value, QPlatformTheme::ThemeHint hint, const QString &note = QString()) {
        QString answer = hintText(theme.themeHint(hint));
        if (!note.isEmpty())
            answer += QLatin1String(" (") + note + QLatin1Char(')');
        return setting(toolkit, QLatin1String(key), QString::number(value), answer);
    };
    result.append(intRow("Qt/doubleClickInterval", theme.doubleClickInterval, QPlatformTheme::MouseDoubleClickInterval));
    result.append(intRow("Qt/cursorFlashTime", theme.cursorFlashTime, QPlatformTheme::CursorFlashTime));
    result.append(intRow("Qt/wheelScrollLines", theme.wheelScrollLines, QPlatformTheme::WheelScrollLines));
    // Not an intRow, because the number is a set of flags: both the field and the hint are spelled
    // out in words, so that they can be compared.
    result.append(setting(toolkit, QStringLiteral("Qt/GUIEffects"), effectsText(theme.uiEffects),
                          effectsText(theme.themeHint(QPlatformTheme::UiEffects).toInt())));

    // The theme hides shortcuts in context menus exactly in tablet style.
    const bool inTabletStyle = !theme.themeHint(QPlatformTheme::ShowShortcutsInContextMenus).toBool();
    const QString tablet = inTabletStyle ? QStringLiteral("tablet style") : QStringLiteral("not in tablet style: Qt's own");
    // There may be no primary screen, and the text then says so. The density is written with one
    // decimal: 96.04 becomes "96.0".
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QString dpi = screen ? QStringLiteral("scaled to %1 dpi").arg(screen->physicalDotsPerInch(), 0, 'f', 1)
                               : QStringLiteral("no screen");
    // A time does not depend on the screen, so this row carries the tablet note alone; the two
    // distances after it also name the density.
    result.append(intRow("Qt/tablet/startDragTime", theme.tabletStartDragTime, QPlatformTheme::StartDragTime, tablet));
    result.append(intRow("Qt/tablet/startDragDistance", theme.tabletStartDragDistance, QPlatformTheme::StartDragDistance,
                         tablet + QLatin1String("; ") + dpi));
    result.append(intRow("Qt/tablet/mouseDoubleClickDistance", theme.tabletMouseDoubleClickDistance,
                         QPlatformTheme::MouseDoubleClickDistance, tablet + QLatin1String("; ") + dpi));
    // The value is the switch the theme holds, while the answer asks the theme for its decision.
    // Taking both from the switch would hide a difference between them.
    result.append(setting(toolkit, QStringLiteral("Qt/fileDialog/useNative"),
                          theme.useNativeFileDialog ? QStringLiteral("true") : QStringLiteral("false"),
                          theme.usePlatformNativeDialog(QPlatformTheme::FileDialog) ? QStringLiteral("native file dialogs")
                                                                                   : QStringLiteral("Qt's own file dialogs")));
    // The theme is not asked here: the value is read again from the file, and the answer is a
    // fixed explanation.
    result.append(setting(toolkit, QStringLiteral("Qt/useHighDpiPixmapsFor"),
                          SettingsDescription::value(raw(toolkit, QStringLiteral("Qt/useHighDpiPixmapsFor"))),
                          QStringLiteral("the programs listed, by their absolute path")));

    // The icon theme's name: the environment wins over the file.
    const QString fromEnvironment = QString::fromLocal8Bit(qgetenv("ZEL_ICON_THEME"));
    // setting() knows only files, so its "origin" is replaced below when the environment variable
    // is set. "read", where present, still shows what the file says.
    QJsonObject icon = setting(themeFile, QStringLiteral("Variables/IconTheme"), theme.iconThemeName,
                               hintText(theme.themeHint(QPlatformTheme::SystemIconThemeName)));
    if (!fromEnvironment.isEmpty())
        icon.insert(QStringLiteral("origin"), QStringLiteral("environment ZEL_ICON_THEME"));
    result.append(icon);

    // The requested size is read again from the file because toolBarIconSize holds the size in
    // use, from which an excess could not be seen.
    const int iconSize = raw(themeFile, QStringLiteral("Variables/IconSize")).toInt();
    QStringList sizeWhy;
    if (iconSize > ThemeRules::maximumIconSize)
        sizeWhy.append(QStringLiteral("out of bounds (at most %1): %1 is used").arg(ThemeRules::maximumIconSize));
    result.append(setting(themeFile, QStringLiteral("Variables/IconSize"), QString::number(theme.toolBarIconSize),
                          hintText(theme.themeHint(QPlatformTheme::ToolBarIconSize)), sizeWhy));
    // The outcome is read from a property of the application object, not from the theme. An unset
    // property shows as an empty pair of quotes.
    result.append(setting(paletteFile, QStringLiteral("Variables/ColorScheme"),
                          SettingsDescription::value(raw(paletteFile, QStringLiteral("Variables/ColorScheme"))),
                          QStringLiteral("application property KDE_COLOR_SCHEME_PATH = \"%1\"")
                              .arg(QCoreApplication::instance()->property("KDE_COLOR_SCHEME_PATH").toString())));
    return result;
}

// Explains the icon theme's name from the configured one to the one in use: where the name came
// from, what the theme answers, what QIcon works with and whether the configured theme was found.
QJsonObject Collector::iconTheme() const
{
    const QString fromEnvironment = QString::fromLocal8Bit(qgetenv("ZEL_ICON_THEME"));
    const SettingsFile::KeyOrigin origin = themeFile.file.origin(QStringLiteral("Variables/IconTheme"));
    const QString answered = theme.themeHint(QPlatformTheme::SystemIconThemeName).toString();
    const QStringList searchPaths = theme.themeHint(QPlatformTheme::IconThemeSearchPaths).toStringList();
    // The theme's list of index files decides this; nothing is searched for again here. The test
    // also guards constFirst below, which must not be called on an empty list.
    const bool installed = !theme.iconThemeIndexFiles.isEmpty();
    QString reason;
    if (installed)
        reason = QStringLiteral("installed: %1").arg(theme.iconThemeIndexFiles.constFirst());
    else
        reason = QStringLiteral("%1 is installed nowhere on the icon search paths (no %1/index.theme): Qt's fallback "
                                "icon theme %2 answers in its place")
                     .arg(theme.iconThemeName, answered);
    // The configured name and the answer are listed apart because they differ when a fallback
    // steps in. qtThemeName is asked of QIcon itself, so it shows what icon lookups in this
    // process use.
    return {{QStringLiteral("configured"), theme.iconThemeName},
            {QStringLiteral("origin"), fromEnvironment.isEmpty() ? SettingsDescription::origin(origin) : QStringLiteral("environment ZEL_ICON_THEME")},
            {QStringLiteral("answered"), answered},
            {QStringLiteral("qtThemeName"), QIcon::themeName()},
            {QStringLiteral("installed"), installed},
            {QStringLiteral("indexFiles"), toArray(theme.iconThemeIndexFiles)},
            {QStringLiteral("searchPaths"), toArray(searchPaths)},
            {QStringLiteral("why"), reason}};
}

// Compares the family each role asks for with the one Qt's font matching picks on this system.
QJsonArray Collector::fonts() const
{
    QJsonArray result;
    const struct {
        const char *name;
        QPlatformTheme::Font type;
    } roles[] = {{"system", QPlatformTheme::SystemFont},
                 {"fixed", QPlatformTheme::FixedFont},
                 {"small", QPlatformTheme::SmallFont}};
    for (const auto &role : roles) {
        const QFont *font = theme.font(role.type);
        // A role for which the theme has no font gets no entry, so the array can be shorter than
        // the table of roles.
        if (!font)
            continue;
        // QFont keeps the family that was asked for; QFontInfo tells the one that matching found.
        // With Verdana asked for and DejaVu Sans found, the entry is marked as substituted and
        // says why.
        const QString drawn = QFontInfo(*font).family();
        // Differences in case do not count: "verdana" drawn as "Verdana" is the same family.
        const bool substituted = drawn.compare(font->family(), Qt::CaseInsensitive) != 0;
        QJsonObject entry{{QStringLiteral("font"), QLatin1String(role.name)},
                          {QStringLiteral("described"), font->toString()},
                          {QStringLiteral("family"), font->family()},
                          {QStringLiteral("drawnFamily"), drawn},
                          {QStringLiteral("substituted"), substituted}};
        if (substituted)
            entry.insert(QStringLiteral("why"),
                         QStringLiteral("%1 is not installed: it is drawn as %2").arg(font->family(), drawn));
        result.append(entry);
    }
    return result;
}

// Sets the styles the theme asks for beside those Qt can make and the one the application took.
QJsonObject Collector::style() const
{
    const QStringList asked = theme.themeHint(QPlatformTheme::StyleNames).toStringList();
    const QStringList installed = QStyleFactory::keys();
    // Widget styles exist only with a QApplication. With a plainer application object the cast
    // gives null, and the style taken is reported as empty.
    const QStyle *current = qobject_cast<QApplication *>(QCoreApplication::instance()) ? QApplication::style() : nullptr;
    const QString taken = current ? current->objectName() : QString();
    QStringList why;
    // Looks at the first choice alone, since a later one is used only when that is not available.
    // Style keys are compared without regard to case, and the test for an empty list must come
    // first because constFirst needs an element.
    if (!asked.isEmpty() && !installed.contains(asked.constFirst(), Qt::CaseInsensitive))
        why.append(QStringLiteral("the style %1 is not installed: Qt took the first of the others it has")
                       .arg(asked.constFirst().isEmpty() ? QStringLiteral("(empty)") : asked.constFirst()));
    const QString override = QString::fromLocal8Bit(qgetenv("QT_STYLE_OVERRIDE"));
    if (!override.isEmpty())
        why.append(QStringLiteral("QT_STYLE_OVERRIDE names %1, which wins over the theme").arg(override));
    QJsonObject result{{QStringLiteral("asked"), toArray(asked)},
                       {QStringLiteral("installed"), toArray(installed)},
                       {QStringLiteral("taken"), taken}};
    if (!why.isEmpty())
        result.insert(QStringLiteral("why"), toArray(why));
    return result;
}

// Tells which kind of tray icon applies. The order of the tests matters: the mobile session is
// settled without an X server, so it comes before the test for X11, and that one comes before the
// query to the server.
QJsonObject Collector::tray() const
{
    const bool mobile = ThemeRules::isMobileSession(qgetenv("DESKTOP_SESSION"));
    QJsonObject result;
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    // Entered before the early returns, so all three outcomes carry it. The interface is null when
    // there is no connection to the session bus, which counts as no host.
    result.insert(QStringLiteral("statusNotifierHost"),
                  bus && bus->isServiceRegistered(QStringLiteral("org.kde.StatusNotifierWatcher")));
    if (mobile) {
        result.insert(QStringLiteral("mode"), QStringLiteral("D-Bus status notifier (always in the mobile session)"));
        return result;
    }
    if (!onX11) {
        result.insert(QStringLiteral("mode"), QStringLiteral("needs X11: the classic tray is looked for on the X server"));
        // Marks the section as undecided, so that a reader can tell "not looked at" from "no
        // classic tray".
        result.insert(QStringLiteral("needsX11"), true);
        return result;
    }
    const bool classic = X11::hasSystemTrayWindow();
    result.insert(QStringLiteral("mode"), classic ? QStringLiteral("classic X11 system tray")
                                                  : QStringLiteral("D-Bus status notifier (no classic X11 tray runs)"));
    return result;
}

// Reports the dialog library as this process has it: "loaded" false means that it is not in the
// process, not that it is missing from the system. "path" is given only for a loaded library, with
// symbolic links resolved.
QJsonObject Collector::dialogs() const
{
    const QString path = loadedLibraryPath(ZEL_FILEDIALOG_SONAME);
    QJsonObject library{{QStringLiteral("soname"), QLatin1String(ZEL_FILEDIALOG_SONAME)},
                        {QStringLiteral("loaded"), !path.isEmpty()}};
    if (!path.isEmpty())
        library.insert(QStringLiteral("path"), QFileInfo(path).canonicalFilePath());
    return {{QStringLiteral("nativeSwitch"), theme.useNativeFileDialog},
            {QStringLiteral("native"), theme.usePlatformNativeDialog(QPlatformTheme::FileDialog)},
            {QStringLiteral("library"), library}};
}

QJsonObject Collector::help() const
{
    const QString locale = QLocale::system().name();
    // A help URL without a host stands for the application's own document. Only the collection
    // file of the result is used here.
    const HelpLocation location = helpLocation(QUrl(QStringLiteral("help:")), locale, QCoreApplication::applicationName());
    const QString viewer = helpViewerPath();
    // The same test that decides about the missing-viewer warning in helpviewer.cpp, so the report
    // and that warning agree on what counts as installed.
    const bool viewerInstalled = QFileInfo(viewer).isExecutable();
    // showHelpInViewer likewise passes the collection on only when the file exists. Its absence is
    // therefore a reason worth giving, but does not keep the viewer from starting.
    const bool collectionInstalled = QFileInfo::exists(location.collectionFile);
    QJsonObject result{{QStringLiteral("locale"), locale},
                       {QStringLiteral("viewer"), viewer},
                       {QStringLiteral("viewerInstalled"), viewerInstalled},
                       {QStringLiteral("collection"), location.collectionFile},
                       {QStringLiteral("collectionInstalled"), collectionInstalled}};
    QStringList why;
    if (!viewerInstalled)
        why.append(QStringLiteral("the help viewer is not installed: help pages cannot be shown"));
    if (!collectionInstalled)
        why.append(QStringLiteral("no help collection for this language: the viewer starts without it"));
    if (!why.isEmpty())
        result.insert(QStringLiteral("why"), toArray(why));
    return result;
}

// Reports the root window property that announces changed settings, and whether the theme watches
// for it.
QJsonObject Collector::changeMonitor() const
{
    // Must come before the X11 calls below. Off X11 the real property name is not asked for, so
    // its pattern is given instead.
    if (!onX11)
        return {{QStringLiteral("needsX11"), true},
                {QStringLiteral("property"), QStringLiteral("_QT_SETTINGS_TIMESTAMP_ followed by the display name")}};
    const QByteArray name = X11::settingsPropertyName();
    const std::optional<QByteArray> value = X11::rootWindowProperty(name);
    QJsonObject result{{QStringLiteral("property"), QString::fromLatin1(name)},
                       {QStringLiteral("installed"), theme.settingsMonitor != nullptr},
                       {QStringLiteral("set"), value.has_value()}};
    // Tests whether the property is there, not whether it has content: an empty property still
    // gets a "value", an empty string. The bytes are shown in hexadecimal, so 01 and ff read "01
    // ff".
    if (value)
        result.insert(QStringLiteral("value"), QString::fromLatin1(value->toHex(' ')));
    return result;
}

// Fills the complete report. The section names are what the reader of the report looks up, so
// renaming one here means changing its readers too.
QJsonObject Collector::collect()
{
    const QByteArray session = qgetenv("DESKTOP_SESSION");
    QJsonObject result;
    result.insert(QStringLiteral("plugin"),
                  QJsonObject{{QStringLiteral("loaded"), true},
                              {QStringLiteral("path"), pluginPath(&theme)},
                              {QStringLiteral("qtVersion"), QLatin1String(qVersion())},
                              {QStringLiteral("builtAgainst"), QLatin1String(QT_VERSION_STR)},
                              {QStringLiteral("platform"), QGuiApplication::platformName()}});
    const QString suffix = ThemeRules::sessionSuffix(session);
    QJsonObject sessionEntry{{QStringLiteral("desktopSession"), QString::fromLocal8Bit(session)},
                             {QStringLiteral("suffix"), suffix}};
    // value(0) gives a default status for an empty list, where indexing would be out of range.
    const SettingsFile::FileStatus sessionFile = themeFile.file.fileStatuses().value(0);
    // Without a suffix there is no second, plain file that could be mistaken for the one in use,
    // so a missing file needs no explanation here.
    if (!suffix.isEmpty() && sessionFile.state == SettingsFile::FileState::Missing) {
        // Cuts the suffix off again to find the plain file: for a suffix of two characters,
        // "current.themerc.x" becomes "current.themerc".
        const QString plain = sessionFile.path.left(sessionFile.path.size() - suffix.size());
        // The arguments are filled in together, so a percent sign in a path is not taken for a
        // placeholder. The third is empty when the plain file does not exist.
        sessionEntry.insert(QStringLiteral("why"),
                            QStringLiteral("the session's theme file %1 does not exist: the defaults apply, and %2%3 "
                                           "is not read in this session")
                                .arg(sessionFile.path, plain,
                                     QFileInfo::exists(plain) ? QStringLiteral(", which exists,") : QString()));
    }
    // QJsonObject keeps its keys sorted, so the order of these calls does not set the order of the
    // output.
    result.insert(QStringLiteral("session"), sessionEntry);
    result.insert(QStringLiteral("files"), files());
    result.insert(QStringLiteral("settings"), settings());
    result.insert(QStringLiteral("iconTheme"), iconTheme());
    result.insert(QStringLiteral("fonts"), fonts());
    result.insert(QStringLiteral("style"), style());
    result.insert(QStringLiteral("tray"), tray());
    result.insert(QStringLiteral("dialogs"), dialogs());
    result.insert(QStringLiteral("help"), help());
    result.insert(QStringLiteral("changeMonitor"), changeMonitor());
    // Always present, and empty on X11. The names must match the keys inserted above, since they
    // point to the sections that could not be filled in.
    QJsonArray needsX11;
    if (!onX11)
        needsX11 = QJsonArray{QStringLiteral("tray"), QStringLiteral("changeMonitor")};
    result.insert(QStringLiteral("needsX11"), needsX11);
    return result;
}

} // namespace

// A null theme gives a report with the "plugin" section alone, so readers must not count on the
// other sections being there.
QJsonObject collect(const ZelPlatformTheme *theme)
{
    if (!theme) {
        // Tells the two failures apart: Qt made some other theme, or none at all. The plugin paths
        // are listed because that is where Qt looks for the theme.
        QPlatformTheme *other = QGuiApplicationPrivate::platformTheme();
        return {{QStringLiteral("plugin"),
                 QJsonObject{{QStringLiteral("loaded"), false},
                             {QStringLiteral("qtVersion"), QLatin1String(qVersion())},
                             {QStringLiteral("pluginPaths"), toArray(QCoreApplication::libraryPaths())},
                             {QStringLiteral("why"),
                              other ? QStringLiteral("Qt loaded another platform theme: the zel theme was not found "
                                                     "in the plugin paths or could not be loaded")
                                    : QStringLiteral("no platform theme was loaded")}}}};
    }
    // The Collector is a temporary that lasts until the report is returned, so its reference to
    // the theme is used only during this call.
    return Collector(*theme).collect();
}

} // namespace ReportCollector
