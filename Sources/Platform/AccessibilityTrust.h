#pragma once

#include "Platform/PlatformError.h"
#include "Platform/Result.h"

// Whether the application may observe and drive other applications (synthetic key events, window moves).
class AccessibilityTrust {
public:
    virtual ~AccessibilityTrust() = default;

    // Asked afresh on every call; an error when the system offers no such facility.
    virtual Result<bool, PlatformError> isTrusted() = 0;
    // Asks the system to let the user grant trust where it has such a prompt; returns the current answer.
    virtual Result<bool, PlatformError> requestTrust() = 0;
};
