#include "zelplatformtheme.h"

#include "applicationfollow.h"
#include "filedialogmodule.h"
#include "settingschangemonitor.h"
#include "qtversion.h"
#include "reloadscheduler.h"
#include "settingsfile.h"
#include "themelog.h"
#include "themerules.h"
#include "windowproperties.h"
#include "x11platform.h"
#include "zelurlhandler.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QKeySequence>
#include <QPlatformSurfaceEvent>
#include <QScreen>
#include <QStyle>
#include <QWindow>
#include <qpa/qplatformdialoghelper.h>
#include <qpa/qwindowsysteminterface.h>

#include <utility>

namespace {

// Distances are stored in pixels at 96 dpi and follow the primary screen.
int scaledToScreen(int distance)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    return screen ? ThemeRules::scaledToDpi(distance, screen->physicalDotsPerInch()) : distance;
}

QStringList withApplicationDirectory(QStringList paths, QLatin1String word)
{
    const QFileInfo directory(ThemeRules::applicationDirectory(QCoreApplication::applicationName(), word));
    if (directory.isDir())
        paths.append(directory.absoluteFilePath());
    return paths;
}

// The icon theme's index files that exist on the search paths of Qt's icon
// loader: the theme's own list and the resource folder the loader always adds.
QStringList existingIconThemeIndexFiles(const QPlatformTheme &theme, const QString &name)
{
    QStringList found;
    if (name.isEmpty())
        return found;
    QStringList paths = theme.themeHint(QPlatformTheme::IconThemeSearchPaths).toStringList();
    paths.append(QStringLiteral(":/icons"));
    const QStringList files = ThemeRules::iconThemeIndexFiles(name, paths);
    for (const QString &file : files) {
        if (QFileInfo::exists(file))
            found.append(file);
    }
    return found;
}

// The font as the theme takes it, within its bounds; a size beyond them is
// said once.
QFont boundedFont(const SettingsFile &settings, const QString &key, const QFont &parsed)
{
    QFont bounded = ThemeRules::boundedFont(parsed);
    if (bounded != parsed)
        ThemeLog::valueLimited(settings, QLatin1String("Qt/"), key, parsed.toString(), bounded.toString());
    return bounded;
}

bool isQApplication()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

// The monitor calls this for every notification, with the theme it was made
// for; see queueReload().
void reloadTheme(QObject *theme)
{
    static_cast<ZelPlatformTheme *>(theme)->queueReload();
}

} // namespace

ZelPlatformTheme::ZelPlatformTheme()
    : QObject(nullptr)
    , QGenericUnixTheme()
    // A default-constructed QFont copies the application font, which Qt would
    // then compute and freeze before any theme exists; a family-less QFont does not.
    , systemFont(QString())
    , fixedFont(QString())
    , smallFont(QString())
    , globalStrut(-1, -1)
{
    loadSettings();
    // Qt makes the application's first style from the names this one gives.
    follow = std::make_unique<ApplicationFollow>(styleName);

    QtVersion::applyGlobalStrut(globalStrut);

    if (X11::isPlatformX11())
        QCoreApplication::instance()->installEventFilter(this);

    // Qt makes the theme inside the application's constructor, before the
    // application's own code can run: a "help" handler the application
    // registers itself comes later and replaces this one, as it would replace
    // none without the theme.
    urlHandler = new ZelUrlHandler;
    QDesktopServices::setUrlHandler(QStringLiteral("help"), urlHandler, "openHelp");

    QWindowSystemInterface::handleThemeChange(nullptr);
    QMetaObject::invokeMethod(this, "postInit", Qt::QueuedConnection);
}

ZelPlatformTheme::~ZelPlatformTheme()
{
    delete settingsMonitor;
    settingsMonitor = nullptr;
    // Qt 6 warns about a handler deleted while registered. Once the
    // application is closing nothing opens a URL any more, so the scheme is
    // given up then, whoever holds it; a theme deleted while the application
    // runs leaves alone a handler the application registered after it.
    if (urlHandler && QCoreApplication::closingDown())
        QDesktopServices::unsetUrlHandler(QStringLiteral("help"));
    delete urlHandler;
    urlHandler = nullptr;
}

void ZelPlatformTheme::postInit()
{
    // Without an Xlib display there is no display name, and so no property to watch.
    if (X11::isPlatformX11() && X11::hasDisplay()) {
        settingsMonitor = new SettingsChangeMonitor(this, reloadTheme);
        QCoreApplication::instance()->installNativeEventFilter(settingsMonitor);
        qCDebug(zelReloadLog) << "following the desktop's settings changes on X11";
    }
}

void ZelPlatformTheme::queueReload()
{
    // Another client can announce thousands of changes at once, or hundreds a
    // second for as long as it likes.
    if (!reloadScheduler)
        reloadScheduler = std::make_unique<ReloadScheduler>([this] { reloadSettings(); });
    reloadScheduler->request();
}

FollowRules::Settings ZelPlatformTheme::followedSettings() const
{
    FollowRules::Settings settings;
    settings.palette = systemPalette;
    settings.systemFont = systemFont;
    settings.fixedFont = fixedFont;
    settings.smallFont = smallFont;
    settings.styleName = styleName;
    settings.toolBarIconSize = toolBarIconSize;
    settings.uiEffects = uiEffects;
    settings.iconTheme = themeHint(SystemIconThemeName).toString();
    settings.globalStrut = globalStrut;
    settings.doubleClickInterval = doubleClickInterval;
    settings.cursorFlashTime = cursorFlashTime;
    settings.wheelScrollLines = wheelScrollLines;
    settings.tabletStartDragTime = tabletStartDragTime;
    settings.tabletStartDragDistance = tabletStartDragDistance;
    settings.tabletMouseDoubleClickDistance = tabletMouseDoubleClickDistance;
    settings.useNativeFileDialog = useNativeFileDialog;
    return settings;
}

void ZelPlatformTheme::reloadSettings()
{
    if (!isQApplication())
        return;
    ++reloadsRun;
    qCDebug(zelReloadLog) << "reloading the settings: the desktop announced a change";
    // Only what changed, and only where the application still has what this
    // theme gave it: what the person or the application chose instead stays.
    const FollowRules::Settings before = followedSettings();
    SettingsRead read = SettingsRead::now();
    if (read == lastRead) {
        // A storm of announcements, or a desktop that rewrote the same
        // bytes: nothing to parse. Icon themes installed since are still
        // looked for.
        qCDebug(zelReloadLog) << "the settings files read as at the last load";
        iconThemeIndexFilesKnown = false;
    } else {
        loadSettings(read);
    }
    follow->handOver(before, followedSettings());
}

void ZelPlatformTheme::loadSettings()
{
    loadSettings(SettingsRead::now());
}

void ZelPlatformTheme::loadSettings(const SettingsRead &files)
{
    lastRead = files;
    SettingsFile settings(files.toolkitFiles);
    const bool traced = ThemeLog::filesRead(settings);
    QLatin1String group("Qt/");
    const auto read = [&](const QString &key, const QVariant &defaultValue = QVariant()) {
        return ThemeLog::keyRead(traced, settings, group, key, settings.value(key, defaultValue));
    };
    settings.beginGroup(QStringLiteral("Qt"));

    const QStringList activeColors = read(QStringLiteral("Palette/active")).toStringList();
    const QStringList inactiveColors = read(QStringLiteral("Palette/inactive")).toStringList();
    const QStringList disabledColors = read(QStringLiteral("Palette/disabled")).toStringList();
    systemPalette = ThemeRules::palette(activeColors, inactiveColors, disabledColors, std::move(systemPalette));
    systemFont = boundedFont(settings, QStringLiteral("font"),
        ThemeRules::parsedFont(systemFont, ThemeRules::textWithCommas(read(QStringLiteral("font"))), QStringLiteral("Verdana")));
    smallFont = ThemeRules::smallFont(systemFont);
    fixedFont = boundedFont(settings, QStringLiteral("fixedFont"),
        ThemeRules::parsedFont(fixedFont, ThemeRules::textWithCommas(read(QStringLiteral("fixedFont"))), QStringLiteral("Monospace")));
    styleName = ThemeRules::textWithCommas(read(QStringLiteral("style"), QStringLiteral("ZelPlastique")));
    const int strutWidth = read(QStringLiteral("globalStrut/width"), 0).toInt();
    const int strutHeight = read(QStringLiteral("globalStrut/height"), 0).toInt();
    globalStrut = ThemeRules::globalStrut(strutWidth, strutHeight);
    if (globalStrut != QSize(strutWidth, strutHeight)) {
        const bool widthOut = strutWidth < 0 || strutWidth > ThemeRules::maximumStrut;
        ThemeLog::valueLimited(settings, group, widthOut ? QStringLiteral("globalStrut/width") : QStringLiteral("globalStrut/height"),
                               QStringLiteral("%1 x %2").arg(strutWidth).arg(strutHeight),
                               QStringLiteral("%1 x %2").arg(globalStrut.width()).arg(globalStrut.height()));
    }
    doubleClickInterval = read(QStringLiteral("doubleClickInterval"),
                               defaultThemeHint(MouseDoubleClickInterval).toInt()).toInt();
    cursorFlashTime = read(QStringLiteral("cursorFlashTime"), defaultThemeHint(CursorFlashTime).toInt()).toInt();
    wheelScrollLines = read(QStringLiteral("wheelScrollLines"), defaultThemeHint(WheelScrollLines).toInt()).toInt();
    uiEffects = ThemeRules::uiEffects(read(QStringLiteral("GUIEffects")).toStringList());

    settings.beginGroup(QStringLiteral("tablet"));
    group = QLatin1String("Qt/tablet/");
    tabletStartDragTime = read(QStringLiteral("startDragTime"), 1500).toInt();
    tabletStartDragDistance = read(QStringLiteral("startDragDistance"), 24).toInt();
    tabletMouseDoubleClickDistance = read(QStringLiteral("mouseDoubleClickDistance"), 32).toInt();
    settings.endGroup();

    settings.beginGroup(QStringLiteral("fileDialog"));
    group = QLatin1String("Qt/fileDialog/");
    useNativeFileDialog = read(QStringLiteral("useNative"), true).toBool();
    settings.endGroup();

    group = QLatin1String("Qt/");
    const QStringList highDpiPrograms = read(QStringLiteral("useHighDpiPixmapsFor")).toStringList();
    settings.endGroup();

    // Only ever switched on: pixmaps already made at one resolution stay valid.
    if (highDpiPrograms.contains(QCoreApplication::applicationFilePath()))
        QtVersion::useHighDpiPixmaps();

    loadZelSettings(files);
}

void ZelPlatformTheme::loadZelSettings(const SettingsRead &files)
{
    const QString &iconThemeFromEnvironment = files.iconThemeFromEnvironment;
    SettingsFile themeFile(QVector<RegularFile>{files.themeFile});
    const bool themeTraced = ThemeLog::filesRead(themeFile);
    themeFile.beginGroup(QStringLiteral("Variables"));
    if (!iconThemeFromEnvironment.isEmpty()) {
        iconThemeName = iconThemeFromEnvironment;
        if (zelSettingsLog().isDebugEnabled())
            qCDebug(zelSettingsLog).noquote() << "icon theme" << iconThemeName << "from ZEL_ICON_THEME";
    } else {
        iconThemeName = ThemeLog::keyRead(themeTraced, themeFile, QLatin1String("Variables/"), QStringLiteral("IconTheme"),
                                          themeFile.value(QStringLiteral("IconTheme"), QStringLiteral("zel-velmo-flat")))
                            .toString()
                            .trimmed();
    }
    const int iconSize = ThemeLog::keyRead(themeTraced, themeFile, QLatin1String("Variables/"), QStringLiteral("IconSize"),
                                           themeFile.value(QStringLiteral("IconSize"), 22)).toInt();
    toolBarIconSize = ThemeRules::boundedIconSize(iconSize);
    if (toolBarIconSize != iconSize)
        ThemeLog::valueLimited(themeFile, QLatin1String("Variables/"), QStringLiteral("IconSize"), QString::number(iconSize),
                               QString::number(toolBarIconSize));
    themeFile.endGroup();

    SettingsFile paletteFile(QVector<RegularFile>{files.paletteFile});
    const bool paletteTraced = ThemeLog::filesRead(paletteFile);
    paletteFile.beginGroup(QStringLiteral("Variables"));
    const QString colorScheme = ThemeLog::keyRead(paletteTraced, paletteFile, QLatin1String("Variables/"), QStringLiteral("ColorScheme"),
                                                  paletteFile.value(QStringLiteral("ColorScheme"))).toString();
    paletteFile.endGroup();

    if (QCoreApplication *app = QCoreApplication::instance())
        app->setProperty("KDE_COLOR_SCHEME_PATH", colorScheme);

    iconThemeIndexFilesKnown = false;
}

bool ZelPlatformTheme::isInTabletStyle() const
{
    const QString override = QString::fromLocal8Bit(qgetenv("QT_STYLE_OVERRIDE"));
    const QStyle *style = ApplicationFollow::styleInUse();
    if (style && follow && !follow->isGivenStyle(style))
        return ThemeRules::isTabletStyle(override, ApplicationFollow::innermostStyle(style)->objectName());
    return ThemeRules::isTabletStyle(override, styleName);
}

const QPalette *ZelPlatformTheme::palette(Palette type) const
{
    Q_UNUSED(type)
    return &systemPalette;
}

const QFont *ZelPlatformTheme::font(Font type) const
{
    switch (type) {
    case SystemFont:
        return &systemFont;
    case SmallFont:
    case MiniFont:
        return &smallFont;
    case FixedFont:
        return &fixedFont;
    default:
        return QPlatformTheme::font(type);
    }
}

QVariant ZelPlatformTheme::themeHint(ThemeHint hint) const
{
    switch (hint) {
    case CursorFlashTime:
        return cursorFlashTime;
    case MouseDoubleClickInterval:
        return doubleClickInterval;
    case StartDragDistance:
        if (isInTabletStyle())
            return scaledToScreen(tabletStartDragDistance);
        return QPlatformTheme::themeHint(hint);
    case StartDragTime:
        if (isInTabletStyle())
            return tabletStartDragTime;
        return QPlatformTheme::themeHint(hint);
    case ToolBarIconSize:
        return toolBarIconSize;
    case SystemIconThemeName:
        if (!iconThemeIndexFilesKnown) {
            iconThemeIndexFiles = existingIconThemeIndexFiles(*this, iconThemeName);
            iconThemeIndexFilesKnown = true;
            // Once per load, at the first question for the icon theme.
            if (zelSettingsLog().isDebugEnabled()) {
                if (iconThemeIndexFiles.isEmpty())
                    qCDebug(zelSettingsLog).noquote() << "icon theme" << iconThemeName << "is installed nowhere: Qt's fallback answers";
                else
                    qCDebug(zelSettingsLog).noquote() << "icon theme" << iconThemeName << "installed:" << iconThemeIndexFiles.join(QLatin1String(", "));
            }
        }
        if (!iconThemeIndexFiles.isEmpty())
            return iconThemeName;
        // Qt's own fallback, which an application may have set: it is the
        // theme that Qt would search in place of the missing one.
        return ThemeRules::iconThemeAnswer(iconThemeName, iconThemeIndexFiles, QIcon::fallbackThemeName());
    case IconThemeSearchPaths:
        return withApplicationDirectory(QGenericUnixTheme::themeHint(hint).toStringList(), QLatin1String("/icons/"));
    case StyleNames:
        return QStringList{styleName, QStringLiteral("Plastique"), QStringLiteral("Fusion")};
    case DialogButtonBoxButtonsHaveIcons:
        return false;
    case KeyboardScheme:
        return int(KdeKeyboardScheme);
    case UiEffects:
        return uiEffects;
    case MouseDoubleClickDistance:
        if (isInTabletStyle())
            return scaledToScreen(tabletMouseDoubleClickDistance);
        return QPlatformTheme::themeHint(hint);
    case WheelScrollLines:
        return wheelScrollLines;
    case TouchDoubleTapDistance:
        return scaledToScreen(tabletMouseDoubleClickDistance);
    case ShowShortcutsInContextMenus:
        return !isInTabletStyle();
    case IconFallbackSearchPaths:
        return withApplicationDirectory(QGenericUnixTheme::themeHint(hint).toStringList(), QLatin1String("/pics/"));
    default:
        return QGenericUnixTheme::themeHint(hint);
    }
}

QList<QKeySequence> ZelPlatformTheme::keyBindings(QKeySequence::StandardKey key) const
{
    if (key == QKeySequence::ZoomIn)
        return {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)};
    return QPlatformTheme::keyBindings(key);
}

QKeySequence ZelPlatformTheme::standardButtonShortcut(int button) const
{
    if (button != QPlatformDialogHelper::Help)
        return QKeySequence();
    // What QKeySequence(HelpContents) gives, but from this theme's own table even
    // when it is not (yet) the application's theme.
    const QList<QKeySequence> bindings = keyBindings(QKeySequence::HelpContents);
    return bindings.isEmpty() ? QKeySequence() : bindings.constFirst();
}

bool ZelPlatformTheme::usePlatformNativeDialog(DialogType type) const
{
    return type == FileDialog && useNativeFileDialog;
}

QPlatformDialogHelper *ZelPlatformTheme::createPlatformDialogHelper(DialogType type) const
{
    if (useNativeFileDialog && type == FileDialog)
        return FileDialogModule::createHelper();
    return nullptr;
}

QPlatformSystemTrayIcon *ZelPlatformTheme::createPlatformSystemTrayIcon() const
{
    if (!ThemeRules::isMobileSession(qgetenv("DESKTOP_SESSION"))) {
        // Where a classic tray runs, Qt's own X11 embedding finds the same window.
        if (X11::hasSystemTrayWindow()) {
            qCDebug(zelTrayLog) << "tray icon: the classic X11 system tray";
            return nullptr;
        }
        qCDebug(zelTrayLog) << "tray icon: D-Bus status notifier, no classic X11 system tray runs";
    } else {
        qCDebug(zelTrayLog) << "tray icon: D-Bus status notifier, as always in the mobile session";
    }
    return QGenericUnixTheme::createPlatformSystemTrayIcon();
}

bool ZelPlatformTheme::eventFilter(QObject *watched, QEvent *event)
{
    // Sees every event of the application: nothing but this comparison may run
    // for the others.
    if (event->type() != QEvent::PlatformSurface)
        return false;
    if (static_cast<QPlatformSurfaceEvent *>(event)->surfaceEventType() != QPlatformSurfaceEvent::SurfaceCreated)
        return false;
    if (!watched || !watched->isWindowType())
        return false;
    auto *window = static_cast<QWindow *>(watched);
    if (!window->flags().testFlag(Qt::ForeignWindow))
        setDesktopFileName(window);
    return false;
}

void ZelPlatformTheme::setDesktopFileName(QWindow *window)
{
    if (!X11::isPlatformX11() || !window || !window->isTopLevel() || !window->handle())
        return;
    // A desktop window wraps a screen's root, which is no application's and
    // would keep the name after the application has gone.
    if (window->type() == Qt::Desktop || X11::isScreenRoot(window->winId()))
        return;
    const QString desktopFile = ThemeRules::withoutDesktopSuffix(QGuiApplication::desktopFileName());
    if (desktopFile.isEmpty())
        return;
    X11::setDesktopFileProperty(window->winId(), desktopFile.toUtf8());
}
