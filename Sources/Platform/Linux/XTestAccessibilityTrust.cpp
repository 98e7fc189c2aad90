/*
 * Answers whether synthetic input is possible by opening the X display, looking up XTEST and
 * asking for its version. The first step that fails decides the error text, and the connection is
 * closed on every way out.
 */
#include "Platform/Linux/XTestAccessibilityTrust.h"
#include "Platform/X11/XcbConnect.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdlib>
#include <memory>

namespace {
const QString feature = QStringLiteral("Accessibility control (X11 input extension XTEST)");
}

XTestAccessibilityTrust::XTestAccessibilityTrust(QByteArray displayName) : m_displayName(std::move(displayName)) {}

Result<bool, PlatformError> XTestAccessibilityTrust::isTrusted() {
    // A connection of its own per question, so the answer is always fresh.
    const char* name = m_displayName.isEmpty() ? nullptr : m_displayName.constData();
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(xcbConnect(name, nullptr), &xcb_disconnect);
    if (!connection || xcb_connection_has_error(connection.get()))
        return failure(PlatformError::notAvailable(feature, QStringLiteral("No X display could be opened.")));

    // This reply is cached in the connection and belongs to it, so it must not be freed, unlike
    // the version reply below, which the caller frees.
    const xcb_query_extension_reply_t* extension = xcb_get_extension_data(connection.get(), &xcb_test_id);
    if (!extension || !extension->present)
        return failure(PlatformError::notAvailable(feature, QStringLiteral("The X display has no XTEST extension.")));

    // The version request proves the extension answers.
    std::unique_ptr<xcb_test_get_version_reply_t, decltype(&std::free)> version(
        xcb_test_get_version_reply(connection.get(), xcb_test_get_version(connection.get(), 2, 2), nullptr), &std::free);
    if (!version)
        return failure(PlatformError::notAvailable(feature, QStringLiteral("The XTEST extension does not answer.")));
    // The result is either true or a failure; a plain false is never returned.
    return true;
}

// Asking for trust changes nothing, so it just repeats the check.
Result<bool, PlatformError> XTestAccessibilityTrust::requestTrust() { return isTrusted(); }
