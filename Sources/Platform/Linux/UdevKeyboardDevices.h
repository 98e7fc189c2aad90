#pragma once

#include "Platform/KeyboardDevices.h"

#include <memory>

class QSocketNotifier;
struct udev;
struct udev_monitor;

// Keyboards from udev: input devices marked ID_INPUT_KEYBOARD, baseline from an enumeration, additions from a
// monitor read on the main thread.
class UdevKeyboardDevices : public KeyboardDevices {
public:
    UdevKeyboardDevices();
    ~UdevKeyboardDevices() override;

    Result<QList<Device>, PlatformError> watch(Handler added) override;
    void stopWatching() override;

private:
    void drainMonitor();

    struct udev* m_udev = nullptr;
    struct udev_monitor* m_monitor = nullptr;
    std::unique_ptr<QSocketNotifier> m_notifier;
    Handler m_added;
};
