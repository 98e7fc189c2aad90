/*
 * Serves the watcher's D-Bus interface on a connection of its own: the adaptor takes the calls
 * from the bus and writes into the watcher, which holds the name, the exported object and the list
 * of registrations. Nothing is reachable before `start`; the destructor stops the service and then
 * closes the connection.
 */
#include "Support/FakeStatusNotifierWatcher.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QUuid>

namespace {
const QString service = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString path = QStringLiteral("/StatusNotifierWatcher");
} // namespace

// connectToBus returns the existing connection when the name is already known, so the random
// suffix keeps two watchers in one process from sharing one.
FakeStatusNotifierWatcher::FakeStatusNotifierWatcher(const QString& busAddress)
    : m_bus(QDBusConnection::connectToBus(busAddress, QStringLiteral("fakeWatcher-") + QUuid::createUuid().toString())) {
    new FakeStatusNotifierWatcherAdaptor(this);
}

FakeStatusNotifierWatcher::~FakeStatusNotifierWatcher() {
    stop();
    QDBusConnection::disconnectFromBus(m_bus.name());
}

bool FakeStatusNotifierWatcher::start(bool hostRegistered) {
    m_hostRegistered = hostRegistered;
    // The object is exported before the name is taken, so a client that reacts to the name
    // appearing already finds it.
    if (!m_bus.isConnected() || !m_bus.registerObject(path, this, QDBusConnection::ExportAdaptors)) return false;
    return m_bus.registerService(service);
}

void FakeStatusNotifierWatcher::stop() {
    if (!m_bus.isConnected()) return;
    m_bus.unregisterService(service);
    m_bus.unregisterObject(path);
}

void FakeStatusNotifierWatcher::registerHost() {
    m_hostRegistered = true;
    m_bus.send(QDBusMessage::createSignal(path, service, QStringLiteral("StatusNotifierHostRegistered")));
}

FakeStatusNotifierWatcherAdaptor::FakeStatusNotifierWatcherAdaptor(FakeStatusNotifierWatcher* watcher)
    : QDBusAbstractAdaptor(watcher), m_watcher(watcher) {}

// An item names its bus name, or only its object path (then its sender is the service), as the toolkit's does.
void FakeStatusNotifierWatcherAdaptor::RegisterStatusNotifierItem(const QString& item, const QDBusMessage& message) {
    // "/StatusNotifierItem" sent by ":1.42" is recorded as ":1.42/StatusNotifierItem"; a bus name
    // is kept as it came.
    const QString name = item.startsWith(QLatin1Char('/')) ? message.service() + item : item;
    m_watcher->registrations << name;
    Q_EMIT StatusNotifierItemRegistered(name);
}

void FakeStatusNotifierWatcherAdaptor::RegisterStatusNotifierHost(const QString&) {}
