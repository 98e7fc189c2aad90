#pragma once

#include "Platform/AppleShortcuts.h"

// Apple Shortcuts exist only on Apple's systems: listing and running answer "not available", and nothing is run.
class UnavailableAppleShortcuts : public AppleShortcuts {
public:
    bool isAvailable() const override { return false; }
    Result<QString, PlatformError> listOutput() override { return failure(unavailable()); }
    Result<void, PlatformError> run(const QString&) override { return failure(unavailable()); }

private:
    static PlatformError unavailable() { return PlatformError::notAvailable(QStringLiteral("Apple Shortcuts")); }
};
