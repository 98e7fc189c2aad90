/*
 * Turns matching HID devices into mouse drivers and keeps them in a list that other threads can
 * copy. The constructor starts a worker thread and runs both the watch and the first enumeration
 * there; both feed attach(), while removals go to detach(). The list is shared between threads, so
 * m_mutex covers each access to it, but drivers are built and notifications posted outside the
 * lock.
 */
#include "MouseDevices/MouseDeviceRegistry.h"

#include "HaldenCore/Core/Notifications.h"
#include "MouseDevices/M801Protocol.h"
#include "MouseDevices/RedragonM801.h"
#include "Platform/PlatformRegistry.h"

#include <QThread>

#include <atomic>

namespace {
// Turns true before the constructor runs, so true can also mean that the first enumeration is
// still going on.
std::atomic<bool> sharedCreated{false};
}

MouseDeviceRegistry& MouseDeviceRegistry::shared() {
    // Never destroyed: the watching lasts as long as the process.
    static MouseDeviceRegistry* registry = [] {
        sharedCreated = true;
        return new MouseDeviceRegistry(PlatformRegistry::shared().get<HidDevices>());
    }();
    return *registry;
}

bool MouseDeviceRegistry::sharedExists() { return sharedCreated; }

HidDevices::Match MouseDeviceRegistry::match() {
    return {M801Protocol::vendorId, M801Protocol::productId, M801Protocol::usagePage, M801Protocol::usage};
}

MouseDeviceRegistry::DriverFactory MouseDeviceRegistry::standardDriver() {
    return [](const HidDeviceInfo&, std::unique_ptr<HidConnection> connection) -> std::shared_ptr<MouseDevice> {
        return std::make_shared<RedragonM801>(std::move(connection));
    };
}

MouseDeviceRegistry::MouseDeviceRegistry(std::shared_ptr<HidDevices> hid, DriverFactory makeDriver)
    : m_hid(std::move(hid)), m_makeDriver(std::move(makeDriver)) {
    // m_thread stays null here, which is how the destructor knows there is nothing to stop.
    if (!m_hid) return; // no HID backend on this system: no mice
    m_thread = new QThread;
    m_thread->setObjectName(QStringLiteral("com.quorlin.MouseDeviceRegistry"));
    m_worker = new QObject;
    m_worker->moveToThread(m_thread);
    m_thread->start();
    // Watching starts before the enumeration, so a mouse plugged in between is not missed (attach drops repeats).
    QMetaObject::invokeMethod(m_worker, [this] {
        HidDevices::Handlers handlers;
        handlers.added = [this](const HidDeviceInfo& device) { attach(device, true); };
        handlers.removed = [this](const QString& path) { detach(path); };
        (void)m_hid->watch(m_worker, match(), std::move(handlers));
        for (const HidDeviceInfo& device : m_hid->devices(match())) attach(device, false);
    }, Qt::BlockingQueuedConnection);
}

MouseDeviceRegistry::~MouseDeviceRegistry() {
    if (!m_thread) return;
    // This must come before quit(): a blocking call queued to a thread whose event loop has ended
    // would never return. The worker is deleted only after wait(), when its thread can no longer
    // use it.
    QMetaObject::invokeMethod(m_worker, [this] { m_hid->stopWatching(m_worker); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_worker;
    delete m_thread;
}

QList<std::shared_ptr<MouseDevice>> MouseDeviceRegistry::connectedDevices() const {
    QMutexLocker lock(&m_mutex);
    QList<std::shared_ptr<MouseDevice>> drivers;
    for (const Entry& e : m_entries) drivers.append(e.driver);
    return drivers;
}

std::shared_ptr<MouseDevice> MouseDeviceRegistry::device(const QString& id) const {
    // Searches a copy of the list, so id() is called without holding the lock.
    for (const auto& driver : connectedDevices())
        if (driver->id() == id) return driver;
    return nullptr;
}

void MouseDeviceRegistry::attach(const HidDeviceInfo& device, bool notify) {
    {
        // The check and the later append take the lock separately; no repeat slips in between
        // because attaching happens on the worker thread alone.
        QMutexLocker lock(&m_mutex);
        for (const Entry& e : m_entries)
            if (e.path == device.path) return;
    }
    auto connection = m_hid->connection(device);
    if (!connection) return;
    auto driver = m_makeDriver ? m_makeDriver(device, std::move(connection)) : nullptr;
    if (!driver) return;
    {
        QMutexLocker lock(&m_mutex);
        m_entries.append({device.path, std::move(driver)});
    }
    if (notify) post();
}

void MouseDeviceRegistry::detach(const QString& path) {
    {
        QMutexLocker lock(&m_mutex);
        const auto at = std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.path == path; });
        // A path that never got a driver is not listed, so its removal posts nothing.
        if (at == m_entries.end()) return;
        m_entries.erase(at);
    }
    post();
}

void MouseDeviceRegistry::post() { NotificationCenter::shared().post(devicesDidChange); }
