#include "zelplatformtheme.h"

#include "settingschangemonitor.h"
#include "zelplatformfiledialoghelper.h"
#include "zelurlhandler.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMutex>
#include <QPlatformSurfaceEvent>
#include <QScreen>
#include <QSettings>
#include <QStyle>
#include <QStyleFactory>
#include <QtNumeric>
#include <QWindow>
#include <QX11Info>
#include <QtCore/private/qobject_p.h>
#include <QtGui/private/qguiapplication_p.h>
#include <QtGui/private/qiconloader_p.h>
#include <QtWidgets/private/qapplication_p.h>
#include <qpa/qplatformdialoghelper.h>
#include <qpa/qplatformnativeinterface.h>
#include <qpa/qwindowsysteminterface.h>

#include <xcb/xcb.h>

#include <limits>

namespace {

// Process-wide: atoms never change for the lifetime of an X server, and every
// theme of the process talks to the same one.
xcb_atom_t desktopFileAtom = XCB_ATOM_NONE;
xcb_atom_t utf8StringAtom = XCB_ATOM_NONE;

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    const auto cookie = xcb_intern_atom(connection, false, uint16_t(qstrlen(name)), name);
    QScopedPointer<xcb_intern_atom_reply_t, QScopedPointerPodDeleter> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Distances are stored in pixels at 96 dpi and follow the primary screen.
int scaledToScreen(int distance)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return distance;
    // A screen that reports no physical size gives an infinite (or undefined)
    // resolution, which says no more than a zero one.
    const qreal dpi = screen->physicalDotsPerInch();
    if (!(dpi > 0.0) || !qIsFinite(dpi))
        return distance;
    const double scaled = distance * (dpi / 96.0);
    // Converting an out-of-range double to int is undefined; a setting of
    // INT_MAX on a high-dpi screen must not be able to reach that.
    if (!(scaled < double(std::numeric_limits<int>::max())))
        return std::numeric_limits<int>::max();
    if (!(scaled > double(std::numeric_limits<int>::min())))
        return std::numeric_limits<int>::min();
    return int(scaled);
}

QStringList withApplicationDirectory(QStringList paths, QLatin1String word)
{
    const QFileInfo directory(QLatin1String("/usr/share/") + QCoreApplication::applicationName() + word);
    if (directory.isDir())
        paths.append(directory.absoluteFilePath());
    return paths;
}

bool isQApplication()
{
    return qobject_cast<QApplication *>(QCoreApplication::instance()) != nullptr;
}

// QDesktopServices cannot say whether a scheme has a handler, and asking it to
// open a URL would run the handler. Its registry is a QObject of QtGui's own,
// neither exported nor in a private header, to which every registered
// receiver's destroyed() is connected. Qt 5.15 lays it out as the QObject, its
// mutex, then the handlers by lower-case scheme. The plugin is built for one
// Qt release only; the class name guards against any other object.
struct UrlHandlerRegistryLayout
{
    struct Handler
    {
        QObject *receiver;
        QByteArray name;
    };
    void *vtable;
    void *objectData;
    QMutex mutex;
    QHash<QString, Handler> handlers;
};
static_assert(sizeof(QObject) == 2 * sizeof(void *), "QObject is a vtable and its d-pointer");

bool hasUrlHandler(const QString &scheme)
{
    // A registration of our own leads to the registry; it is gone again with
    // the object.
    QObject probe;
    QDesktopServices::setUrlHandler(QStringLiteral("x-zel-registry-lookup"), &probe, "deleteLater");
    QObject *registry = nullptr;
    if (QObjectPrivate::ConnectionData *connections = QObjectPrivate::get(&probe)->connections.loadRelaxed()) {
        if (QObjectPrivate::SignalVector *signalVector = connections->signalVector.loadRelaxed()) {
            // Signal index 0 is destroyed(QObject*).
            for (auto *c = signalVector->count() > 0 ? signalVector->at(0).first.loadRelaxed() : nullptr; c;
                 c = c->nextConnectionList.loadRelaxed()) {
                QObject *receiver = c->receiver.loadRelaxed();
                if (receiver && qstrcmp(receiver->metaObject()->className(), "QOpenUrlHandlerRegistry") == 0) {
                    registry = receiver;
                    break;
                }
            }
        }
    }
    QDesktopServices::unsetUrlHandler(QStringLiteral("x-zel-registry-lookup"));
    // Without the registry, better a second handler than none.
    if (!registry)
        return false;
    auto *layout = reinterpret_cast<UrlHandlerRegistryLayout *>(registry);
    QMutexLocker locker(&layout->mutex);
    return layout->handlers.contains(scheme.toLower());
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
    startupStyleName = styleName;

    if (isQApplication())
        QApplication::setGlobalStrut(globalStrut);

    if (QX11Info::isPlatformX11())
        QCoreApplication::instance()->installEventFilter(this);

    QWindowSystemInterface::handleThemeChange(nullptr);
    QMetaObject::invokeMethod(this, "postInit", Qt::QueuedConnection);
}

ZelPlatformTheme::~ZelPlatformTheme()
{
    delete settingsMonitor;
    settingsMonitor = nullptr;
    delete urlHandler;
    urlHandler = nullptr;
}

void ZelPlatformTheme::postInit()
{
    // Without an Xlib display there is no display name, and so no property to watch.
    if (QGuiApplication::platformName() == QLatin1String("xcb") && QX11Info::display()) {
        settingsMonitor = new SettingsChangeMonitor(this);
        QCoreApplication::instance()->installNativeEventFilter(settingsMonitor);
    }

    // A handler the application registered itself before its event loop ran
    // is its own choice.
    if (hasUrlHandler(QStringLiteral("help")))
        return;
    urlHandler = new ZelUrlHandler;
    QDesktopServices::setUrlHandler(QStringLiteral("help"), urlHandler, "openHelp");
}

bool ZelPlatformTheme::isGivenStyle(const QStyle *style) const
{
    if (!style)
        return true;
    if (styleHandedOver)
        return style == givenStyle.data();
    // Until the first reload the style is the one Qt made from this theme's
    // names, unless the person named another (QT_STYLE_OVERRIDE, -style) or
    // the application set its own; a proxy or a class of the application's
    // carries no name of a style key.
    const QString &override = QGuiApplicationPrivate::styleOverride;
    if (!override.isEmpty() && style->objectName().compare(override, Qt::CaseInsensitive) == 0)
        return false;
    if (!startupStyleKeyKnown) {
        const QStringList available = QStyleFactory::keys();
        for (const QString &candidate : {startupStyleName, QStringLiteral("Plastique"), QStringLiteral("Fusion")}) {
            if (available.contains(candidate, Qt::CaseInsensitive)) {
                startupStyleKey = candidate.toLower();
                break;
            }
        }
        startupStyleKeyKnown = true;
    }
    return !startupStyleKey.isEmpty() && style->objectName() == startupStyleKey;
}

void ZelPlatformTheme::reloadSettings()
{
    if (!isQApplication())
        return;

    // Only what the application still has from this theme follows the
    // desktop; what the person or the application chose instead stays.
    const bool followStyle = isGivenStyle(QApplicationPrivate::app_style);
    const bool followFont = QApplication::font() == systemFont;
    const QFont previousSmallFont = smallFont;
    const int previousEffects = uiEffects;
    const FontHash classFonts = *qt_app_fonts_hash();

    loadSettings();
    // Qt takes the icon theme's name only once; an application's own
    // QIcon::setThemeName still wins.
    QIconLoader::instance()->updateSystemTheme();

    if (followStyle) {
        // An unknown name leaves the style as it is, and still this theme's.
        QApplication::setStyle(styleName);
        givenStyle = QApplicationPrivate::app_style;
        styleHandedOver = true;
    }

    // Setting the application font drops every class font; those the
    // application set stay, and small and mini text follow while they are
    // still the theme's.
    if (followFont)
        QApplication::setFont(systemFont);
    for (auto it = classFonts.cbegin(); it != classFonts.cend(); ++it) {
        const bool themes = (it.key() == "QSmallFont" || it.key() == "QMiniFont") && it.value() == previousSmallFont;
        const QFont wanted = themes ? smallFont : it.value();
        if (followFont || wanted != it.value())
            QApplication::setFont(wanted, it.key().constData());
    }

    // Qt reads the effects from the theme only at start-up.
    if (QApplicationPrivate::enabledAnimations == previousEffects)
        QApplicationPrivate::enabledAnimations = uiEffects;

    QWindowSystemInterface::handleThemeChange(nullptr);
}

void ZelPlatformTheme::loadSettings()
{
    QSettings settings(QSettings::UserScope, QStringLiteral("Trolltech"));
    settings.beginGroup(QStringLiteral("Qt"));

    static const struct {
        QPalette::ColorGroup group;
        const char *key;
    } paletteGroups[] = {
        {QPalette::Active, "Palette/active"},
        {QPalette::Inactive, "Palette/inactive"},
        {QPalette::Disabled, "Palette/disabled"},
    };
    QPalette loadedPalette(QColor(0xdd, 0xdf, 0xe4));
    QColor color;
    for (const auto &entry : paletteGroups) {
        const QStringList colors = settings.value(QLatin1String(entry.key)).toStringList();
        const int count = qMin(colors.size(), int(QPalette::NColorRoles));
        for (int i = 0; i < count; ++i) {
            color.setNamedColor(colors.at(i));
            loadedPalette.setBrush(entry.group, QPalette::ColorRole(i), QBrush(color, Qt::SolidPattern));
        }
    }
    // Every role holds a colour now, read or derived. Marked as set, the
    // palette reaches every widget class as it is: Qt fills roles left unset
    // from the style for the application palette only, and from its built-in
    // defaults for the class palettes, so highlights would differ between widgets.
    loadedPalette.resolve((1u << QPalette::NColorRoles) - 1);
    systemPalette = loadedPalette;

    // Parsing into the existing font keeps what a description leaves out.
    const QString fontDescription = settings.value(QStringLiteral("font")).toString();
    if (fontDescription.isEmpty())
        systemFont = QFont(QStringLiteral("Verdana"), 10);
    else
        systemFont.fromString(fontDescription);

    smallFont = systemFont;
    if (smallFont.pointSize() > 8)
        smallFont.setPointSize(8);

    const QString fixedFontDescription = settings.value(QStringLiteral("fixedFont")).toString();
    if (fixedFontDescription.isEmpty())
        fixedFont = QFont(QStringLiteral("Monospace"), 10);
    else
        fixedFont.fromString(fixedFontDescription);

    styleName = settings.value(QStringLiteral("style"), QStringLiteral("ZelPlastique")).toString();

    const int strutWidth = settings.value(QStringLiteral("globalStrut/width"), 0).toInt();
    const int strutHeight = settings.value(QStringLiteral("globalStrut/height"), 0).toInt();
    globalStrut = (strutWidth < 0 || strutHeight < 0) ? QSize(0, 0) : QSize(strutWidth, strutHeight);

    doubleClickInterval = settings.value(QStringLiteral("doubleClickInterval"),
                                         defaultThemeHint(MouseDoubleClickInterval).toInt()).toInt();
    cursorFlashTime = settings.value(QStringLiteral("cursorFlashTime"),
                                     defaultThemeHint(CursorFlashTime).toInt()).toInt();
    wheelScrollLines = settings.value(QStringLiteral("wheelScrollLines"),
                                      defaultThemeHint(WheelScrollLines).toInt()).toInt();

    static const struct {
        const char *word;
        int bit;
    } effects[] = {
        {"general", GeneralUiEffect},
        {"animatemenu", AnimateMenuUiEffect},
        {"fademenu", FadeMenuUiEffect},
        {"animatecombo", AnimateComboUiEffect},
        {"animatetooltip", AnimateTooltipUiEffect},
        {"fadetooltip", FadeTooltipUiEffect},
        {"animatetoolbox", AnimateToolBoxUiEffect},
    };
    const QStringList effectWords = settings.value(QStringLiteral("GUIEffects")).toStringList();
    uiEffects = 0;
    for (const auto &effect : effects) {
        if (effectWords.contains(QLatin1String(effect.word)))
            uiEffects |= effect.bit;
    }

    settings.beginGroup(QStringLiteral("tablet"));
    tabletStartDragTime = settings.value(QStringLiteral("startDragTime"), 1500).toInt();
    tabletStartDragDistance = settings.value(QStringLiteral("startDragDistance"), 24).toInt();
    tabletMouseDoubleClickDistance = settings.value(QStringLiteral("mouseDoubleClickDistance"), 32).toInt();
    settings.endGroup();

    settings.beginGroup(QStringLiteral("fileDialog"));
    useNativeFileDialog = settings.value(QStringLiteral("useNative"), true).toBool();
    settings.endGroup();

    // Only ever switched on: pixmaps already made at one resolution stay valid.
    const QStringList highDpiPrograms = settings.value(QStringLiteral("useHighDpiPixmapsFor")).toStringList();
    if (highDpiPrograms.contains(QCoreApplication::applicationFilePath()))
        QCoreApplication::setAttribute(Qt::AA_UseHighDpiPixmaps, true);

    settings.endGroup();
    loadZelSettings();
}

void ZelPlatformTheme::loadZelSettings()
{
    const QString iconThemeFromEnvironment = QString::fromLocal8Bit(qgetenv("ZEL_ICON_THEME"));

    // The session names a sibling file; a separator in it would leave the directory.
    const QByteArray session = qgetenv("DESKTOP_SESSION").toLower();
    QString suffix;
    if (session.startsWith("zel-") && !session.contains('/'))
        suffix = QLatin1Char('.') + QString::fromLocal8Bit(session);

    const QString home = QDir::homePath();
    QSettings themeFile(home + QLatin1String("/.zel/theme/current.themerc") + suffix, QSettings::IniFormat);
    themeFile.beginGroup(QStringLiteral("Variables"));
    if (!iconThemeFromEnvironment.isEmpty())
        iconThemeName = iconThemeFromEnvironment;
    else
        iconThemeName = themeFile.value(QStringLiteral("IconTheme"), QStringLiteral("zel-velmo-flat")).toString().trimmed();
    toolBarIconSize = themeFile.value(QStringLiteral("IconSize"), 22).toInt();
    themeFile.endGroup();

    QSettings paletteFile(home + QLatin1String("/.zel/paletterc"), QSettings::IniFormat);
    paletteFile.beginGroup(QStringLiteral("Variables"));
    const QString colorScheme = paletteFile.value(QStringLiteral("ColorScheme")).toString();
    paletteFile.endGroup();
    if (QCoreApplication *app = QCoreApplication::instance())
        app->setProperty("KDE_COLOR_SCHEME_PATH", colorScheme);
}

bool ZelPlatformTheme::isInTabletStyle() const
{
    const QString override = QString::fromLocal8Bit(qgetenv("QT_STYLE_OVERRIDE"));
    if (override.contains(QLatin1String("Tablet"), Qt::CaseInsensitive))
        return true;
    // The style in use, never made here: making it asks for hints itself.
    const QStyle *style = QApplicationPrivate::app_style;
    if (style && !isGivenStyle(style))
        return style->objectName().contains(QLatin1String("Tablet"), Qt::CaseInsensitive);
    return styleName.contains(QLatin1String("Tablet"), Qt::CaseInsensitive);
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
        return iconThemeName;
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
        return new ZelPlatformFileDialogHelper;
    return nullptr;
}

QPlatformSystemTrayIcon *ZelPlatformTheme::createPlatformSystemTrayIcon() const
{
    if (qgetenv("DESKTOP_SESSION").toLower() != "zel-mobile") {
        // Where a classic tray runs, Qt's own X11 embedding finds the same window.
        QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
        QScreen *screen = QGuiApplication::primaryScreen();
        if (native && screen && native->nativeResourceForScreen("traywindow", screen))
            return nullptr;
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
    if (!QX11Info::isPlatformX11() || !window || !window->isTopLevel() || !window->handle())
        return;
    // A desktop window wraps a screen's root, which is no application's and
    // would keep the name after the application has gone.
    if (window->type() == Qt::Desktop)
        return;

    QString desktopFile = QGuiApplication::desktopFileName();
    if (desktopFile.endsWith(QLatin1String(".desktop")))
        desktopFile.chop(8);
    if (desktopFile.isEmpty())
        return;

    xcb_connection_t *connection = QX11Info::connection();
    if (!connection)
        return;
    const auto id = xcb_window_t(window->winId());
    for (auto screen = xcb_setup_roots_iterator(xcb_get_setup(connection)); screen.rem; xcb_screen_next(&screen)) {
        if (screen.data->root == id)
            return;
    }
    if (desktopFileAtom == XCB_ATOM_NONE) {
        desktopFileAtom = internAtom(connection, "_KDE_NET_WM_DESKTOP_FILE");
        if (desktopFileAtom == XCB_ATOM_NONE)
            return;
    }
    if (utf8StringAtom == XCB_ATOM_NONE) {
        utf8StringAtom = internAtom(connection, "UTF8_STRING");
        if (utf8StringAtom == XCB_ATOM_NONE)
            return;
    }

    const QByteArray utf8 = desktopFile.toUtf8();
    // A request beyond the server's limit makes xcb shut the whole connection
    // down, which would take the application with it. The length word that
    // BIG-REQUESTS adds counts against the server's limit but not against
    // xcb's: without it here, a name just below xcb's limit draws BadLength.
    const quint64 maximumBytes = quint64(xcb_get_maximum_request_length(connection)) * 4;
    if (quint64(utf8.size()) + sizeof(xcb_change_property_request_t) + 4 > maximumBytes)
        return;
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id,
                        desktopFileAtom, utf8StringAtom, 8, uint32_t(utf8.size()), utf8.constData());
}
