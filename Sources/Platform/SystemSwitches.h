#pragma once

#include "Platform/PlatformError.h"
#include "Platform/Result.h"

#include <QString>

// The system switches the palette can flip.
enum class SystemSwitch { wifi, bluetooth, darkMode, nightShift, mute, keepAwake, dockAutohide, hiddenFiles };

// The switch's name as the user reads it ("Wi-Fi", "Dark Mode", ...).
inline QString systemSwitchName(SystemSwitch which) {
    switch (which) {
    case SystemSwitch::wifi: return QStringLiteral("Wi-Fi");
    case SystemSwitch::bluetooth: return QStringLiteral("Bluetooth");
    case SystemSwitch::darkMode: return QStringLiteral("Dark Mode");
    case SystemSwitch::nightShift: return QStringLiteral("Night Light");
    case SystemSwitch::mute: return QStringLiteral("Mute");
    case SystemSwitch::keepAwake: return QStringLiteral("Keep Awake");
    case SystemSwitch::dockAutohide: return QStringLiteral("Hide Dock");
    case SystemSwitch::hiddenFiles: return QStringLiteral("Hidden Files");
    }
    return {};
}

// Reads and sets the system switches. Calls block (each ends within the backend's time-out), so callers run them
// off the main thread, one at a time. A switch whose service this system lacks answers `notAvailable`.
class SystemSwitches {
public:
    virtual ~SystemSwitches() = default;
    virtual Result<bool, PlatformError> read(SystemSwitch which) = 0;
    virtual Result<void, PlatformError> set(SystemSwitch which, bool on) = 0;
    // Whether this system has a service behind the switch at all (a running one may still be missing). Any thread.
    virtual bool hasBackend(SystemSwitch which) const = 0;
    // The night light's colour temperature in kelvin (how warm it makes the screen while it is on).
    virtual Result<int, PlatformError> nightLightTemperature() {
        return failure(PlatformError::notAvailable(QStringLiteral("Night Light temperature")));
    }
    virtual Result<void, PlatformError> setNightLightTemperature(int kelvin) {
        (void)kelvin;
        return failure(PlatformError::notAvailable(QStringLiteral("Night Light temperature")));
    }
};
