#pragma once

#include "Platform/PlatformError.h"
#include "Platform/Result.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// One HID top-level collection of a connected device, as the system lists it.
struct HidDeviceInfo {
    QString path;       // the device node ("/dev/hidraw3"); one entry per path
    quint64 number = 0; // stable while the device stays plugged in: (USB bus << 16) | device address, 0 unknown
    quint16 vendorId = 0;
    quint16 productId = 0;
    quint16 usagePage = 0;
    quint16 usage = 0;
    bool operator==(const HidDeviceInfo&) const = default;
};

// A failed report or open call: the system's error number, and whether the device node has gone away.
struct HidError {
    int code = 0;         // errno
    bool vanished = false; // the node no longer exists
    QString path;

    // ENODEV, ENOENT, ESHUTDOWN or a vanished node: the device was unplugged.
    bool isGone() const;
    // ETIMEDOUT or EAGAIN: the device did not answer.
    bool isNotResponding() const;
    // "EPIPE", "EACCES"; "errno <n>" for a number without a name.
    QString codeName() const;
    bool operator==(const HidError&) const = default;
};

// Feature-report traffic with one HID device. Calls block; one thread at a time.
class HidConnection {
public:
    virtual ~HidConnection() = default;

    virtual Result<void, HidError> open() = 0;
    virtual void close() = 0;
    // Sends the report as given: byte 0 is the report id.
    virtual Result<void, HidError> sendFeatureReport(const QByteArray& report) = 0;
    // Reads a feature report into `buffer`, whose byte 0 names the report id; gives the length the device sent,
    // report id included.
    virtual Result<int, HidError> getFeatureReport(QByteArray& buffer) = 0;
    // The device's stable number (see HidDeviceInfo::number); none when the system cannot tell.
    virtual std::optional<quint64> deviceNumber() = 0;
};

// The HID devices of one vendor and product with one primary usage, and their arrivals and departures.
class HidDevices {
public:
    struct Match {
        quint16 vendorId = 0;
        quint16 productId = 0;
        quint16 usagePage = 0;
        quint16 usage = 0;
    };
    struct Handlers {
        std::function<void(const HidDeviceInfo&)> added;
        std::function<void(const QString& path)> removed;
    };

    virtual ~HidDevices() = default;

    // Blocks. The matching collections connected now, one per path.
    virtual QList<HidDeviceInfo> devices(const Match& match) = 0;
    // Calls the handlers on `context`'s thread (which runs an event loop) while `context` lives. `added` may
    // repeat a device already listed; `removed` may name a path that matched nothing.
    virtual Result<void, PlatformError> watch(QObject* context, const Match& match, Handlers handlers) = 0;
    virtual void stopWatching(QObject* context) = 0;
    // A connection of its own to the device, not yet open; nullptr when none can be made.
    virtual std::unique_ptr<HidConnection> connection(const HidDeviceInfo& device) = 0;
};
