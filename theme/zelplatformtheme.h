#ifndef ZELPLATFORMTHEME_H
#define ZELPLATFORMTHEME_H

// Qt 5 has QGenericUnixTheme in its theme-support module, Qt 6 in Qt Gui; the
// private include directory of each holds it under this one name.
#include <private/qgenericunixthemes_p.h>

#include "followrules.h"
#include "settingsread.h"

#include <QFont>
#include <QObject>
#include <QPalette>
#include <QSize>
#include <QString>
#include <QStringList>

#include <memory>

class ApplicationFollow;
class ReloadScheduler;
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

    // Reads the files and loads the record from them.
    void loadSettings();
    // Reads the files again; loads the record only when they read otherwise
    // than at the last load, and hands the application what changed.
    void reloadSettings();
    // Reloads soon, once however often it is asked (see ReloadScheduler).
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

    // How many reloads have run, for tests and benchmarks that hold the theme
    // Qt created: a reload that changes nothing shows nowhere else.
    int reloadsRun = 0;

private Q_SLOTS:
    void postInit();

private:
    void loadSettings(const SettingsRead &files);
    void loadZelSettings(const SettingsRead &files);

    // What the last load read, kept to tell a reload of unchanged files
    // without parsing them: as many bytes as the files hold.
    SettingsRead lastRead;

    // What the application takes up from the record as it stands.
    FollowRules::Settings followedSettings() const;

    // Hands the application what a reload changed.
    std::unique_ptr<ApplicationFollow> follow;
    std::unique_ptr<ReloadScheduler> reloadScheduler;
};

#endif
