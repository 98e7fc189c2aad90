/*
 * Answers whether the system trusts this application for accessibility, and asks for that trust,
 * through the given AccessibilityTrust or else the registry's.
 */
#include "HaldenCore/Services/PermissionManager.h"

#include "Platform/PlatformRegistry.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPermissionManager, "com.quorlin.HaldenCore.PermissionManager")

PermissionManager& PermissionManager::shared() {
    static PermissionManager* manager = new PermissionManager(nullptr); // never released
    return *manager;
}

PermissionManager::PermissionManager(std::shared_ptr<AccessibilityTrust> trust) : m_trust(std::move(trust)) {}

std::shared_ptr<AccessibilityTrust> PermissionManager::trust() const {
    return m_trust ? m_trust : PlatformRegistry::shared().get<AccessibilityTrust>();
}

bool PermissionManager::hasAccessibilityPermission() const {
    const auto t = trust();
    if (!t) return false;
    // A missing service above and a failed query here both read as no permission.
    return t->isTrusted().value_or(false);
}

void PermissionManager::requestAccessibilityPermission() const {
    const auto t = trust();
    if (!t) return;
    const auto answer = t->requestTrust();
    // A failed request is only logged; the caller does not learn of it.
    if (!answer) qCInfo(lcPermissionManager) << answer.error().description();
}
