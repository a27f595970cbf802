#ifndef LIVEDESKTOP_H
#define LIVEDESKTOP_H

#include "loadedtheme.h"
#include "testenvironment.h"
#include "themecontract.h"
#include "x11client.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QImage>
#include <QWidget>
#include <QtTest>

// The desktop of the live-change tests: it rewrites the toolkit settings and
// announces them on the root window, as the desktop does, and waits for the
// reload of the theme Qt loaded.
class LiveDesktop
{
public:
    bool isReady() const
    {
        return theme && client.isConnected()
            && QTest::qWaitFor([this] { return theme->settingsMonitor != nullptr; });
    }

    bool changeTo(const QByteArray &contents)
    {
        const int reloads = theme->reloadsRun;
        if (!TestEnvironment::writeFile(TestEnvironment::toolkitSettingsPath(), contents))
            return false;
        client.setProperty(client.root(), property, QByteArray::number(reloads));
        return QTest::qWaitFor([&] { return theme->reloadsRun == reloads + 1; });
    }

private:
    ZelPlatformTheme *theme = loadedTheme();
    X11Client client;
    xcb_atom_t property = client.atom(settingsPropertyName());
};

// Delivers what the reload posted and what that posted in turn, as an event
// loop does before it waits again: Qt 6's child palettes and fonts, the
// theme's second pass over the widgets, the layouts that asks for. Each pass
// takes one generation; the chain is a few deep.
inline void deliverPosted()
{
    for (int generation = 0; generation < 8; ++generation)
        QCoreApplication::sendPostedEvents();
}

// A widget as it is drawn, in one pixel format whatever the screen's.
inline QImage drawn(QWidget *widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

#endif
