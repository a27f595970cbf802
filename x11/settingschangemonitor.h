#ifndef SETTINGSCHANGEMONITOR_H
#define SETTINGSCHANGEMONITOR_H

#include "nativeeventresult.h"

#include <QAbstractNativeEventFilter>
#include <QtGlobal>

class ZelPlatformTheme;

// The atom (an xcb_atom_t) of "_QT_SETTINGS_TIMESTAMP_<display>"; none until a
// monitor exists.
extern Q_DECL_EXPORT quint32 settingsAtom;

// Reloads the theme when the desktop touches the settings timestamp property
// on the root window: one call per notification, however many come at once.
class SettingsChangeMonitor : public QAbstractNativeEventFilter
{
public:
    // x11/ knows nothing of the theme's class: the theme passes the call that
    // reloads it along with itself.
    using Reload = void (*)(ZelPlatformTheme *theme);

    SettingsChangeMonitor(ZelPlatformTheme *theme, Reload reload);
    ~SettingsChangeMonitor() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, NativeEventResult *result) override;

private:
    ZelPlatformTheme *theme;
    Reload reload;
};

#endif
