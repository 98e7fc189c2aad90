#pragma once

#include "HaldenCore/Keyboard/KeyboardConfigLocations.h"
#include "Platform/KeyboardDevices.h"

#include <functional>
#include <memory>

// Tells the kanata runtime when a keyboard is connected that was not there before: the keyboards present at
// start form a silent baseline, and each later one not seen since then calls `onConnect` once. Devices made by
// software (kanata's own output keyboard among them) never count, so a restart cannot cause another. Main thread.
class KeyboardConnectionWatcher {
public:
    // `devices` null: the registry's.
    explicit KeyboardConnectionWatcher(std::function<void()> onConnect, std::shared_ptr<KeyboardDevices> devices = nullptr);
    ~KeyboardConnectionWatcher();
    KeyboardConnectionWatcher(const KeyboardConnectionWatcher&) = delete;
    KeyboardConnectionWatcher& operator=(const KeyboardConnectionWatcher&) = delete;

    // True when watching is set up (also when it already was).
    bool start();
    void stop();
    bool isStarted() const { return m_started; }

private:
    bool insert(const KeyboardDevices::Device& device);

    std::shared_ptr<KeyboardDevices> m_devices;
    bool m_started = false;
    KeyboardConnectionHistory m_history;
    std::function<void()> m_onConnect;
};
