#ifndef SETTINGSCHANGEMONITOR_H
#define SETTINGSCHANGEMONITOR_H

#include "nativeeventresult.h"

#include <QAbstractNativeEventFilter>
#include <QtGlobal>

class QObject;

// The atom (an xcb_atom_t) of "_QT_SETTINGS_TIMESTAMP_<display>"; none until a
// monitor exists.
extern Q_DECL_EXPORT quint32 settingsAtom;

// Reloads the theme when the desktop touches the settings timestamp property
// on the root window: one call per notification, however many come at once.
class SettingsChangeMonitor : public QAbstractNativeEventFilter
{
public:
    // What a notification calls, with the theme the monitor was made for. The
    // theme's own code knows its class; x11/ knows only that it is an object.
    using Reload = void (*)(QObject *theme);

    SettingsChangeMonitor(QObject *theme, Reload reload);
    ~SettingsChangeMonitor() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, NativeEventResult *result) override;

private:
    // Not owned: the theme owns the monitor.
    QObject *theme;
    Reload reload;
};

#endif
