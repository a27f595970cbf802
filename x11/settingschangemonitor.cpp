#include "settingschangemonitor.h"

#include "atoms_p.h"
#include "x11platform_p.h"

#include <QByteArray>

// The plugin's own uses go through a name nothing outside it can see. The
// exported name is an alias of the same object: a global of that name in the
// executable or in a library loaded before the plugin would otherwise take
// the plugin's references over.
__attribute__((visibility("hidden"))) quint32 monitoredSettingsAtom = XCB_ATOM_NONE;
extern quint32 settingsAtom __attribute__((alias("monitoredSettingsAtom")));

SettingsChangeMonitor::SettingsChangeMonitor(QObject *owner, Reload reloadTheme)
    : theme(owner)
    , reload(reloadTheme)
{
    monitoredSettingsAtom = XCB_ATOM_NONE;

    // The name carries the display string exactly as it was opened: ":1" and
    // ":1.0" are different properties.
    const QByteArray display = X11::displayName();
    if (display.isEmpty())
        return;
    monitoredSettingsAtom = X11::atom(QByteArray("_QT_SETTINGS_TIMESTAMP_").append(display));
}

SettingsChangeMonitor::~SettingsChangeMonitor() = default;

bool SettingsChangeMonitor::nativeEventFilter(const QByteArray &eventType, void *message, NativeEventResult *result)
{
    Q_UNUSED(result)
    if (eventType != "xcb_generic_event_t")
        return false;

    // The whole byte: a notification another client sent carries 0x80 and is no
    // word of the server's.
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    if (event->response_type != XCB_PROPERTY_NOTIFY)
        return false;

    const auto *notify = reinterpret_cast<const xcb_property_notify_event_t *>(event);
    if (monitoredSettingsAtom == XCB_ATOM_NONE || notify->atom != monitoredSettingsAtom)
        return false;
    if (notify->window != X11::rootWindow())
        return false;

    reload(theme);
    return false;
}
