#ifndef ZELPLATFORMTHEME_H
#define ZELPLATFORMTHEME_H

// Qt 5 has QGenericUnixTheme in its theme-support module, Qt 6 in Qt Gui; the
// private include directory of each holds it under this one name.
#include <private/qgenericunixthemes_p.h>

#include <QFont>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QStringList>

class QStyle;
class QWindow;
class SettingsChangeMonitor;
class ZelUrlHandler;

class ZelPlatformTheme : public QObject, public QGenericUnixTheme
{
    Q_OBJECT

public:
    ZelPlatformTheme();
    ~ZelPlatformTheme() override;

    bool eventFilter(QObject *watched, QEvent *event) override;

    bool usePlatformNativeDialog(DialogType type) const override;
    QPlatformDialogHelper *createPlatformDialogHelper(DialogType type) const override;
    QPlatformSystemTrayIcon *createPlatformSystemTrayIcon() const override;

    const QPalette *palette(Palette type = SystemPalette) const override;
    const QFont *font(Font type = SystemFont) const override;
    QVariant themeHint(ThemeHint hint) const override;

    QList<QKeySequence> keyBindings(QKeySequence::StandardKey key) const override;
    QKeySequence standardButtonShortcut(int button) const override;

    void loadSettings();
    void loadZelSettings();
    void reloadSettings();
    // Reloads on the next turn of the event loop, once however often it is asked.
    void queueReload();
    bool isInTabletStyle() const;
    void setDesktopFileName(QWindow *window);

    // The settings record. Only the two loaders write it; it is public so that
    // tests holding the theme that Qt created can compare it with their fixtures.
    QPalette systemPalette;
    QFont systemFont;
    QFont fixedFont;
    QFont smallFont;
    QString styleName;
    QSize globalStrut;
    int doubleClickInterval;
    int cursorFlashTime;
    int wheelScrollLines;
    int uiEffects;
    QString iconThemeName;
    int toolBarIconSize;
    int tabletStartDragTime;
    int tabletStartDragDistance;
    int tabletMouseDoubleClickDistance;
    bool useNativeFileDialog;

    // The index files of `iconThemeName` on the icon search paths. While there
    // are none, Qt is told the fallback theme instead. Looked up again at the
    // first question for the icon theme after every load: many applications
    // never load an icon from the theme and never ask.
    mutable QStringList iconThemeIndexFiles;
    mutable bool iconThemeIndexFilesKnown = false;

    SettingsChangeMonitor *settingsMonitor = nullptr;
    ZelUrlHandler *urlHandler = nullptr;

private Q_SLOTS:
    void postInit();

private:
    bool isGivenStyle(const QStyle *style) const;

    // The style this theme handed the application at its last reload, and
    // the style name Qt chose the application's first style by.
    QPointer<QStyle> givenStyle;
    bool styleHandedOver = false;
    QString startupStyleName;
    mutable QString startupStyleKey;
    mutable bool startupStyleKeyKnown = false;
    bool reloadPending = false;
};

#endif
