/*
 * Feeds keyboards reported by the platform into a history and calls back for those the history
 * takes as new. start() asks for the present devices and fills the history silently, while later
 * reports go through the same insert() and may trigger the callback.
 */
#include "Halden/Keyboard/KeyboardConnectionWatcher.h"

#include "Platform/PlatformRegistry.h"

KeyboardConnectionWatcher::KeyboardConnectionWatcher(std::function<void()> onConnect,
                                                     std::shared_ptr<KeyboardDevices> devices)
    : m_devices(devices ? std::move(devices) : PlatformRegistry::shared().get<KeyboardDevices>()),
      m_onConnect(std::move(onConnect)) {}

KeyboardConnectionWatcher::~KeyboardConnectionWatcher() { stop(); }

bool KeyboardConnectionWatcher::insert(const KeyboardDevices::Device& device) {
    // kanata's output keyboard is a uinput device named "kanata"; the history only knows the macOS driver's name.
    if (device.isVirtual || device.name == QStringLiteral("kanata")) return false;
    return m_history.insert(device.vendorID, device.productID, device.name);
}

bool KeyboardConnectionWatcher::start() {
    if (m_started) return true;
    if (!m_devices) return false;
    const auto present = m_devices->watch([this](const KeyboardDevices::Device& device) {
        if (insert(device) && m_onConnect) m_onConnect();
    });
    // m_started stays false here, so start() can be tried again.
    if (!present) return false;
    for (const KeyboardDevices::Device& device : *present) insert(device);
    m_started = true;
    return true;
}

void KeyboardConnectionWatcher::stop() {
    if (m_started && m_devices) m_devices->stopWatching();
    m_started = false;
    // Emptied so that a later start() builds its own baseline.
    m_history = {};
}
