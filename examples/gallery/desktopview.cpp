/*
 * Shows how the application is known to the desktop and lets the user try out a tray icon. The
 * constructor lays out the rows and calls refresh(), which reads the values again each time the
 * gallery window asks. The tray icon stands apart from that: the check box drives showTrayIcon(),
 * and the icon's own menu works back through the same check box.
 */
#include "desktopview.h"

#include "windowtag.h"
#include "x11platform.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QWindow>

namespace {

QString trayDescription()
{
    // The question the theme asks before it makes a tray icon of its own.
    if (X11::hasSystemTrayWindow())
        return QObject::tr("the X11 system tray");
    // Reached only when no X11 tray window was found, so where both exist the X11 tray is the one
    // named.
    if (QSystemTrayIcon::isSystemTrayAvailable())
        return QObject::tr("a status-notifier host on the session bus");
    return QObject::tr("none; a tray icon stays hidden");
}

} // namespace

DesktopView::DesktopView(QWidget *parent)
    : GalleryPanel(tr("Desktop"), parent)
{
    auto *form = new QFormLayout(this);
    m_desktopFile = addValueRow(form, tr("Desktop file"));
    m_windowTag = addValueRow(form, tr("Window tagged as"));
    m_tray = addValueRow(form, tr("System tray"));
    m_trayToggle = new QCheckBox(tr("Show a tray icon"));
    connect(m_trayToggle, &QCheckBox::toggled, this, &DesktopView::showTrayIcon);
    form->addRow(QString(), m_trayToggle);
    // The panel has no window handle yet, so on X11 this first pass can only say that the window
    // is not shown; a later refresh fills in the tag.
    refresh();
}

void DesktopView::refresh()
{
    const QString desktopFile = QGuiApplication::desktopFileName();
    m_desktopFile->setText(desktopFile.isEmpty() ? tr("(none)") : desktopFile);

    const QWindow *handle = window()->windowHandle();
    if (!X11::isPlatformX11()) {
        m_windowTag->setText(tr("(not on X11)"));
    } else if (!handle || !handle->handle()) {
        m_windowTag->setText(tr("(window not shown yet)"));
    } else if (const std::optional<QByteArray> tag = readDesktopFileTag(handle)) {
        m_windowTag->setText(QString::fromUtf8(*tag));
    } else {
        m_windowTag->setText(tr("(not tagged)"));
    }
    m_tray->setText(trayDescription());
}

void DesktopView::showTrayIcon(bool show)
{
    // Built on the first toggle and kept, so later toggles only change its visibility.
    if (!m_trayIcon) {
        QIcon icon = QIcon::fromTheme(QStringLiteral("preferences-desktop-theme"),
                                      QApplication::style()->standardIcon(QStyle::SP_DesktopIcon));
        m_trayIcon = new QSystemTrayIcon(icon, this);
        m_trayIcon->setToolTip(window()->windowTitle());
        auto *menu = new QMenu(this);
        // Unchecking the box, rather than hiding the icon directly, sends the change through
        // showTrayIcon() and keeps box and icon in step.
        menu->addAction(tr("Hide the tray icon"), m_trayToggle, [this] { m_trayToggle->setChecked(false); });
        menu->addAction(tr("Quit"), qApp, &QCoreApplication::quit);
        m_trayIcon->setContextMenu(menu);
        connect(m_trayIcon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::Trigger) {
                window()->show();
                window()->raise();
                window()->activateWindow();
            }
        });
    }
    m_trayIcon->setVisible(show);
}
