#ifndef SETTINGSCHANGEMONITOR_H
#define SETTINGSCHANGEMONITOR_H

#include <QAbstractNativeEventFilter>

#include <xcb/xproto.h>

class ZelPlatformTheme;

// The atom of "_QT_SETTINGS_TIMESTAMP_<display>"; none until a monitor exists.
extern Q_DECL_EXPORT xcb_atom_t settingsAtom;

// Reloads the theme when the desktop touches the settings timestamp property
// on the root window, once for a whole burst of such changes.
class SettingsChangeMonitor : public QAbstractNativeEventFilter
{
public:
    explicit SettingsChangeMonitor(ZelPlatformTheme *theme);
    ~SettingsChangeMonitor() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;

private:
    ZelPlatformTheme *theme;
    bool reloadPending = false;
};

#endif
