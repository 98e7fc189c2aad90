#pragma once

#include "Platform/AccessibilityTrust.h"

#include <QByteArray>

// On X11 any client may send synthetic input through the XTEST extension, so the application counts as trusted
// exactly when the display offers XTEST. Without an X display, or without XTEST, trust is not available.
// There is nothing to prompt for.
class XTestAccessibilityTrust : public AccessibilityTrust {
public:
    // An empty display name means $DISPLAY.
    explicit XTestAccessibilityTrust(QByteArray displayName = {});

    Result<bool, PlatformError> isTrusted() override;
    Result<bool, PlatformError> requestTrust() override;

private:
    QByteArray m_displayName;
};
