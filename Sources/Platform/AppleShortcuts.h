#pragma once

#include "Platform/PlatformError.h"
#include "Platform/Result.h"

#include <QString>

// The user's Apple Shortcuts and the tool that lists and runs them.
class AppleShortcuts {
public:
    virtual ~AppleShortcuts() = default;
    // False where the system has no Shortcuts at all: nothing of the integration is offered then.
    virtual bool isAvailable() const { return true; }
    // The tool's list output, one "Name (identifier)" per line. Blocks: callers run it off the main thread.
    virtual Result<QString, PlatformError> listOutput() = 0;
    // Runs one shortcut to its end. Blocks.
    virtual Result<void, PlatformError> run(const QString& identifier) = 0;
};
