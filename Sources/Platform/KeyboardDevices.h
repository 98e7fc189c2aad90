#pragma once

#include "Platform/PlatformError.h"
#include "Platform/Result.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// The keyboards the system knows: those present when watching starts, then each one added. Main thread.
class KeyboardDevices {
public:
    struct Device {
        qint64 vendorID = 0;
        qint64 productID = 0;
        std::optional<QString> name;
        bool isVirtual = false; // made by software (uinput and the like), not plugged in
        bool operator==(const Device&) const = default;
    };
    using Handler = std::function<void(const Device&)>;

    virtual ~KeyboardDevices() = default;

    // Starts watching and answers the keyboards present now; `added` runs on the main thread for each later one.
    // A second watch replaces the first.
    virtual Result<QList<Device>, PlatformError> watch(Handler added) = 0;
    // Safe when not watching.
    virtual void stopWatching() = 0;
};
