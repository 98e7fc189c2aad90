#pragma once

#include "Platform/AccessibilityTrust.h"

#include <memory>

// Whether the application may drive other applications (global shortcuts, pasting, window moves, typing).
class PermissionManager {
public:
    static PermissionManager& shared();
    // `trust` null: the registry's AccessibilityTrust at the time of each call.
    explicit PermissionManager(std::shared_ptr<AccessibilityTrust> trust);

    // Asked afresh on every read; false where the system cannot tell.
    bool hasAccessibilityPermission() const;
    // Asks the system to prompt the user where it has such a prompt; the answer is read again later.
    void requestAccessibilityPermission() const;

private:
    std::shared_ptr<AccessibilityTrust> trust() const;

    std::shared_ptr<AccessibilityTrust> m_trust;
};
