#pragma once

#include "Platform/PlatformError.h"
#include "Platform/Result.h"

#include <functional>

// The application's self-updater: automatic-check and automatic-download preferences and a check the user starts.
// Systems without one install no updater; callers then report the typed "not available" error.
class SoftwareUpdater {
public:
    virtual ~SoftwareUpdater() = default;

    virtual bool automaticallyChecksForUpdates() const = 0;
    virtual void setAutomaticallyChecksForUpdates(bool on) = 0;
    virtual bool automaticallyDownloadsUpdates() const = 0;
    virtual void setAutomaticallyDownloadsUpdates(bool on) = 0;

    // Shows the updater's own progress and result windows; `finished` runs when its interaction ends.
    virtual Result<void, PlatformError> checkForUpdates(std::function<void()> finished) = 0;
};
