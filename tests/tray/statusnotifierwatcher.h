#ifndef STATUSNOTIFIERWATCHER_H
#define STATUSNOTIFIERWATCHER_H

#include <QMutex>
#include <QObject>
#include <QStringList>
#include <QThread>

// The status-notifier watcher of a desktop's panel, on the test's private
// session bus. Qt's D-Bus tray asks it whether a host (a panel showing the
// items) is registered, and registers its items with it.
//
// It answers from a thread of its own: each tray icon asks over a connection
// of its own and waits for the answer, blocking the application's thread.
class StatusNotifierWatcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)

public:
    explicit StatusNotifierWatcher(bool hostRegistered);
    ~StatusNotifierWatcher() override;

    // Takes the watcher's well-known name and object path on the session bus.
    bool publish();

    bool isHostRegistered() const { return hostRegistered; }
    int protocolVersion() const { return 0; }
    QStringList registeredItems() const;
    // Forgets the items registered so far, so that a long run does not grow the list.
    void clearRegisteredItems();

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString &service);

private:
    const bool hostRegistered;
    QThread thread;
    mutable QMutex mutex;
    QStringList items;
};

#endif
