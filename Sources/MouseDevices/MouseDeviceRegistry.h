#pragma once

#include "HaldenCore/Sections/MouseDevice.h"
#include "Platform/HidDevices.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QThread;

// The connected supported mice (the Redragon M801's Consumer Control collection), one driver per device node,
// in attach order. Enumeration and hot-plug run on the worker thread "com.quorlin.MouseDeviceRegistry"; the
// lists are read from a guarded copy on any thread. Every attach after creation and every detach posts
// "MouseDeviceRegistry.devicesDidChange" once, on the main thread.
class MouseDeviceRegistry {
public:
    static inline const QString devicesDidChange = QStringLiteral("MouseDeviceRegistry.devicesDidChange");

    // Makes the driver of a matched device; nullptr leaves the device out.
    using DriverFactory = std::function<std::shared_ptr<MouseDevice>(const HidDeviceInfo&, std::unique_ptr<HidConnection>)>;

    // Created on first use, from the installed HID backend; lives for the whole process.
    static MouseDeviceRegistry& shared();
    // Whether shared() has been called (nothing creates the registry just to ask).
    static bool sharedExists();

    // Starts watching: the mice connected now are listed before this returns, without a notification.
    explicit MouseDeviceRegistry(std::shared_ptr<HidDevices> hid, DriverFactory makeDriver = standardDriver());
    ~MouseDeviceRegistry();
    MouseDeviceRegistry(const MouseDeviceRegistry&) = delete;
    MouseDeviceRegistry& operator=(const MouseDeviceRegistry&) = delete;

    QList<std::shared_ptr<MouseDevice>> connectedDevices() const;
    // The first connected driver whose id is `id`.
    std::shared_ptr<MouseDevice> device(const QString& id) const;

    static DriverFactory standardDriver();
    static HidDevices::Match match();

private:
    struct Entry {
        QString path;
        std::shared_ptr<MouseDevice> driver;
    };
    void attach(const HidDeviceInfo& device, bool notify);
    void detach(const QString& path);
    static void post();

    std::shared_ptr<HidDevices> m_hid;
    DriverFactory m_makeDriver;
    QThread* m_thread = nullptr;
    QObject* m_worker = nullptr; // lives on m_thread; the watch's context
    mutable QMutex m_mutex;
    QList<Entry> m_entries;
};
