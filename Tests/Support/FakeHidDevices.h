/*
 * Keeps a list of present devices and a simulated mouse per path, and serves both through the
 * HidDevices interface. Plugging or unplugging first changes the list under m_mutex, then send()
 * runs the matching handler on the watcher's thread. There is one watcher at a time, and the match
 * criteria are ignored, so the test alone decides what is listed.
 */
#pragma once

#include "Platform/HidDevices.h"
#include "Support/FakeM801.h"

#include <QHash>
#include <QMetaObject>
#include <QMutex>
#include <QPointer>

// HID devices a test plugs in and out. Events reach the watcher on its context's thread, as the real backend's do.
class FakeHidDevices : public HidDevices {
public:
    QList<HidDeviceInfo> devices(const Match&) override {
        QMutexLocker lock(&m_mutex);
        ++enumerations;
        return m_present;
    }
    Result<void, PlatformError> watch(QObject* context, const Match&, Handlers handlers) override {
        QMutexLocker lock(&m_mutex);
        m_context = context;
        m_handlers = std::move(handlers);
        return {};
    }
    void stopWatching(QObject*) override {
        QMutexLocker lock(&m_mutex);
        m_context = nullptr;
        m_handlers = {};
    }
    std::unique_ptr<HidConnection> connection(const HidDeviceInfo& device) override {
        QMutexLocker lock(&m_mutex);
        if (refuseConnections) return nullptr;
        // A path with no mouse of its own gets a connection from a default FakeM801.
        const auto mouse = m_mice.find(device.path);
        return mouse == m_mice.end() ? FakeM801().connection() : mouse->connection();
    }

    // Present before anyone watches.
    void addPresent(const HidDeviceInfo& device, const FakeM801& mouse = {}) {
        QMutexLocker lock(&m_mutex);
        m_present.append(device);
        m_mice.insert(device.path, mouse);
    }
    // A later arrival, told to the watcher.
    void plug(const HidDeviceInfo& device, const FakeM801& mouse = {}) {
        // Listed before the event goes out, so a handler that calls devices() already finds it.
        addPresent(device, mouse);
        send([device](const Handlers& h) { if (h.added) h.added(device); });
    }
    // Repeats the added event without changing the list.
    void reportAgain(const HidDeviceInfo& device) { send([device](const Handlers& h) { if (h.added) h.added(device); }); }
    void unplug(const QString& path) {
        {
            QMutexLocker lock(&m_mutex);
            m_present.removeIf([&](const HidDeviceInfo& d) { return d.path == path; });
        }
        // Sent after the lock is released, because a handler that calls devices() or connection()
        // needs the same mutex.
        send([path](const Handlers& h) { if (h.removed) h.removed(path); });
    }

    static HidDeviceInfo m801(const QString& path, quint64 number = 0) { return {path, number, 0x04D9, 0xFC58, 0x0C, 0x01}; }

    bool refuseConnections = false;
    int enumerations = 0;

private:
    // Waits until the watcher has handled the event.
    template <class F> void send(F call) {
        QPointer<QObject> context;
        Handlers handlers;
        {
            QMutexLocker lock(&m_mutex);
            context = m_context;
            handlers = m_handlers;
        }
        // Calling this from the context's own thread would deadlock, and that thread needs a
        // running event loop. A destroyed context reads as null, and the event is dropped.
        if (context) QMetaObject::invokeMethod(context, [handlers, call] { call(handlers); }, Qt::BlockingQueuedConnection);
    }

    QMutex m_mutex;
    QPointer<QObject> m_context;
    Handlers m_handlers;
    QList<HidDeviceInfo> m_present;
    QHash<QString, FakeM801> m_mice;
};
