#ifndef DESKTOPVIEW_H
#define DESKTOPVIEW_H

#include "gallerypanel.h"

class QCheckBox;
class QLabel;
class QSystemTrayIcon;

// How the application meets the desktop: the name that ties its windows to
// its desktop entry, and its tray icon.
class DesktopView : public GalleryPanel
{
    Q_OBJECT

public:
    explicit DesktopView(QWidget *parent = nullptr);

    void refresh() override;

private:
    void showTrayIcon(bool show);

    QLabel *m_desktopFile;
    QLabel *m_windowTag;
    QLabel *m_tray;
    QCheckBox *m_trayToggle;
    QSystemTrayIcon *m_trayIcon = nullptr;
};

#endif
