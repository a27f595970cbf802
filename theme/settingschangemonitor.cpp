#include "settingschangemonitor.h"

#include "zelplatformtheme.h"

#include <QByteArray>
#include <QScopedPointer>
#include <QX11Info>

#include <xcb/xcb.h>

// Last: Xlib's macros clash with Qt's names.
#include <X11/Xlib.h>

// The plugin's own uses go through a name nothing outside it can see. The
// exported name is an alias of the same object: a global of that name in the
// executable or in a library loaded before the plugin would otherwise take
// the plugin's references over.
__attribute__((visibility("hidden"))) xcb_atom_t monitoredSettingsAtom = XCB_ATOM_NONE;
extern xcb_atom_t settingsAtom __attribute__((alias("monitoredSettingsAtom")));

SettingsChangeMonitor::SettingsChangeMonitor(ZelPlatformTheme *owner)
    : theme(owner)
{
    monitoredSettingsAtom = XCB_ATOM_NONE;

    Display *display = QX11Info::display();
    xcb_connection_t *connection = QX11Info::connection();
    if (!display || !connection)
        return;

    // The name carries the display string exactly as it was opened: ":1" and
    // ":1.0" are different properties.
    const QByteArray name = QByteArrayLiteral("_QT_SETTINGS_TIMESTAMP_") + DisplayString(display);
    if (name.size() > 0xffff)
        return;
    const auto cookie = xcb_intern_atom(connection, false, uint16_t(name.size()), name.constData());
    QScopedPointer<xcb_intern_atom_reply_t, QScopedPointerPodDeleter> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr));
    if (reply)
        monitoredSettingsAtom = reply->atom;
}

SettingsChangeMonitor::~SettingsChangeMonitor() = default;

bool SettingsChangeMonitor::nativeEventFilter(const QByteArray &eventType, void *message, long *result)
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
    if (notify->window != QX11Info::appRootWindow(0))
        return false;

    // Another client can announce thousands of changes at once. They end in
    // one reload on the next turn of the event loop, which reads what the
    // files say by then; later notifications only find it pending.
    if (!reloadPending) {
        reloadPending = true;
        QMetaObject::invokeMethod(
            theme,
            [this] {
                reloadPending = false;
                theme->reloadSettings();
            },
            Qt::QueuedConnection);
    }
    return false;
}
