/*
 * Keeps the registration as a flag that the two calls switch and status() reports.
 */
#pragma once

#include "Platform/LoginItems.h"

#include <QStringList>

// In-memory login items: records "register" and "unregister"; `failWith` makes both fail.
class FakeLoginItems : public LoginItems {
public:
    Status status() const override { return registered ? Status::enabled : Status::notRegistered; }
    Result<void, PlatformError> registerApplication() override {
        // The call is recorded even when it fails, and the flag then keeps its earlier value.
        calls << QStringLiteral("register");
        if (failWith) return failure(*failWith);
        registered = true;
        return {};
    }
    Result<void, PlatformError> unregisterApplication() override {
        calls << QStringLiteral("unregister");
        if (failWith) return failure(*failWith);
        registered = false;
        return {};
    }

    bool registered = false;
    // Stays in force for later calls until the test clears it.
    std::optional<PlatformError> failWith;
    QStringList calls;
};
