#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QObject>
#include <QStringList>

// A panel's StatusNotifierItem watcher on a bus of the test's choosing (a connection of its own): it owns
// org.kde.StatusNotifierWatcher from `start` until `stop`, says whether a host has registered and records the
// items that register with it, as a panel's tray does.
class FakeStatusNotifierWatcher : public QObject {
    Q_OBJECT
public:
    // `busAddress`: the bus to serve on.
    explicit FakeStatusNotifierWatcher(const QString& busAddress);
    ~FakeStatusNotifierWatcher() override;

    // Takes the name; false when the bus refused it. With `hostRegistered` false no host is there yet (a tray that
    // registers later, through `registerHost`).
    bool start(bool hostRegistered = true);
    void stop();
    void registerHost();

    bool hostRegistered() const { return m_hostRegistered; }
    // Each item's registration, in order (an item that registers again is listed again).
    QStringList registrations;

private:
    QDBusConnection m_bus;
    bool m_hostRegistered = false;
};

class FakeStatusNotifierWatcherAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isStatusNotifierHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredStatusNotifierItems)
public:
    explicit FakeStatusNotifierWatcherAdaptor(FakeStatusNotifierWatcher* watcher);
    bool isStatusNotifierHostRegistered() const { return m_watcher->hostRegistered(); }
    int protocolVersion() const { return 0; }
    QStringList registeredStatusNotifierItems() const { return m_watcher->registrations; }

public Q_SLOTS:
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message);
    void RegisterStatusNotifierHost(const QString& service);

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString& service);
    void StatusNotifierItemUnregistered(const QString& service);
    void StatusNotifierHostRegistered();

private:
    FakeStatusNotifierWatcher* m_watcher;
};
