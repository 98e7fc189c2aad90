#pragma once

#include "Platform/HidDevices.h"

#include <QList>
#include <QMutex>
#include <QPointer>

#include <memory>

class QSocketNotifier;
struct udev;
struct udev_monitor;

// HID collections from hidapi's hidraw enumeration (one entry per top-level collection; entries that share a
// node are one device), arrivals and departures from a udev monitor on "hidraw", and feature reports through
// the hidraw ioctls on the node, so the error number of a failed call is kept.
class HidrawDevices : public HidDevices {
public:
    HidrawDevices();
    ~HidrawDevices() override;

    QList<HidDeviceInfo> devices(const Match& match) override;
    Result<void, PlatformError> watch(QObject* context, const Match& match, Handlers handlers) override;
    void stopWatching(QObject* context) override;
    std::unique_ptr<HidConnection> connection(const HidDeviceInfo& device) override;

    // (busnum << 16) | devnum of the USB device above a hidraw node; none when it has no USB parent.
    static std::optional<quint64> usbNumber(const QString& node);

private:
    struct Watch;
    void drain(Watch* watch);

    QMutex m_mutex;
    QList<std::shared_ptr<Watch>> m_watches;
};
