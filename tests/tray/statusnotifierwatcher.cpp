#include "statusnotifierwatcher.h"

#include <QDBusConnection>
#include <QMutexLocker>

namespace {

const QString serviceName = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString objectPath = QStringLiteral("/StatusNotifierWatcher");

} // namespace

StatusNotifierWatcher::StatusNotifierWatcher(bool registered)
    : hostRegistered(registered)
{
    thread.start();
    moveToThread(&thread);
    // Returns once the thread runs its event loop: a thread that a loaded
    // machine starts late would otherwise set up its event dispatcher in the
    // middle of whatever the test measures next.
    QMetaObject::invokeMethod(this, [] {}, Qt::BlockingQueuedConnection);
}

StatusNotifierWatcher::~StatusNotifierWatcher()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.unregisterService(serviceName);
    bus.unregisterObject(objectPath);
    thread.quit();
    thread.wait();
}

bool StatusNotifierWatcher::publish()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.registerObject(objectPath, this, QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties)
        && bus.registerService(serviceName);
}

QStringList StatusNotifierWatcher::registeredItems() const
{
    QMutexLocker locker(&mutex);
    return items;
}

void StatusNotifierWatcher::clearRegisteredItems()
{
    QMutexLocker locker(&mutex);
    items.clear();
}

void StatusNotifierWatcher::RegisterStatusNotifierItem(const QString &service)
{
    QMutexLocker locker(&mutex);
    items.append(service);
}
