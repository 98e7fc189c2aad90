#pragma once

#include "Support/FakeM801.h"

#include <QString>

#include <atomic>
#include <thread>

// A FakeM801 behind a kernel HID device made through /dev/uhid: USB 04D9:FC58 with one Consumer Control
// collection and the feature reports 2 (16 bytes) and 3 (64 bytes), so hidapi, udev and hidraw see a real node.
// Needs /dev/uhid and the right to open it.
class UhidM801 {
public:
    explicit UhidM801(FakeM801 mouse);
    ~UhidM801();
    UhidM801(const UhidM801&) = delete;
    UhidM801& operator=(const UhidM801&) = delete;

    static bool available();
    // Creates the device; false with the reason when the kernel refuses.
    bool start(QString* error);
    void stop();

private:
    void serve();

    FakeM801 m_mouse;
    int m_fd = -1;
    std::atomic<bool> m_running{false};
    std::thread m_thread;
};
