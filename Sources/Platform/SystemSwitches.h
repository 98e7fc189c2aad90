#pragma once

#include "Platform/PlatformError.h"
#include "Platform/Result.h"

// The system switches the palette can flip.
enum class SystemSwitch { wifi, bluetooth, darkMode, nightShift, mute, keepAwake, dockAutohide, hiddenFiles };

// Reads and sets the system switches. Calls block (each ends within the backend's time-out), so callers run them
// off the main thread, one at a time. A switch whose service this system lacks answers `notAvailable`.
class SystemSwitches {
public:
    virtual ~SystemSwitches() = default;
    virtual Result<bool, PlatformError> read(SystemSwitch which) = 0;
    virtual Result<void, PlatformError> set(SystemSwitch which, bool on) = 0;
};
