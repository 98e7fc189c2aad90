#pragma once

#include "Platform/PlatformError.h"
#include "Platform/Result.h"

// Starting the application when the user logs in.
class LoginItems {
public:
    enum class Status { enabled, notRegistered, requiresApproval, notFound };

    virtual ~LoginItems() = default;

    virtual Status status() const = 0;
    virtual Result<void, PlatformError> registerApplication() = 0;
    virtual Result<void, PlatformError> unregisterApplication() = 0;
};
