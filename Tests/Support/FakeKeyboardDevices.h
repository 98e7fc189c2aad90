#pragma once

#include "Platform/KeyboardDevices.h"

// Keyboards told by the test: `present` is the baseline, connect() adds one while watched.
class FakeKeyboardDevices : public KeyboardDevices {
public:
    Result<QList<Device>, PlatformError> watch(Handler added) override {
        ++watches;
        if (failWatch) return failure(PlatformError::notAvailable(QStringLiteral("Keyboard connection watching")));
        m_added = std::move(added);
        return present;
    }
    void stopWatching() override { m_added = {}; }

    // Plugs a keyboard in; nothing happens while nobody watches.
    void connect(const Device& device) {
        if (m_added) m_added(device);
    }
    bool isWatched() const { return bool(m_added); }

    QList<Device> present;
    bool failWatch = false;
    int watches = 0;

private:
    Handler m_added;
};
