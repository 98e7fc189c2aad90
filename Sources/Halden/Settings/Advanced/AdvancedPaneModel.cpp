/*
 * Turns the pane's state into the words and the button state that the feedback card shows, without
 * keeping state or touching a widget. FeedbackCard works out the host match first with
 * hasTokenForHost and hands that one result to the functions for the placeholder, the status line
 * and the test button. Pass the same match to all of them, or the three would contradict each
 * other.
 */
#include "Halden/Settings/Advanced/AdvancedPaneModel.h"

#include "HaldenCore/Sections/FeedbackConfig.h"

#include <QUrl>

namespace AdvancedPaneModel {

bool hasTokenForHost(const std::optional<QString>& tokenOrigin, const QString& baseURL) {
    const std::optional<QString> hostOrigin = FeedbackConfig::origin(QUrl(baseURL.trimmed()));
    // A missing origin on either side is no match, so an unset token and an unusable host do not
    // count as equal.
    return tokenOrigin && hostOrigin && *tokenOrigin == *hostOrigin;
}

QString tokenPlaceholder(const std::optional<QString>& tokenOrigin, bool hasTokenForHost, KeyringRead::State keyring) {
    if (keyring == KeyringRead::State::reading) return QStringLiteral("Reading the keyring…");
    if (keyring == KeyringRead::State::locked) return QStringLiteral("The keyring is locked");
    if (hasTokenForHost) return QStringLiteral("Saved in the keyring");
    if (tokenOrigin) return QStringLiteral("Enter it again for this host");
    return QStringLiteral("Paste your token");
}

QString connectionText(const std::optional<QString>& tokenOrigin, bool hasTokenForHost, const QString& tokenField,
                       bool isTesting, const std::optional<QString>& status) {
    // This hint outranks an earlier result: after a passed test, a change to another host replaces
    // "✓ Connected" until a token is typed or a test runs.
    if (tokenOrigin && !hasTokenForHost && tokenField.isEmpty() && !isTesting) return otherHost;
    return status.value_or(notTested);
}

QString testButtonLabel(const QString& tokenField) {
    return tokenField.isEmpty() ? QStringLiteral("Test") : QStringLiteral("Save & Test");
}

bool canTest(const QString& tokenField, bool hasTokenForHost, bool isTesting) {
    return !isTesting && (!tokenField.isEmpty() || hasTokenForHost);
}

QString saveFailure(FeedbackService::SaveResult result) {
    using R = FeedbackService::SaveResult;
    switch (result) {
    case R::noHost: return QStringLiteral("Enter the feedback host first.");
    case R::insecureHost: return QStringLiteral("Use an https address for the feedback host.");
    case R::keyringFailed: return QStringLiteral("Couldn't save the token in the keyring.");
    case R::keyringLocked: return QStringLiteral("Unlock the keyring to save the token.");
    case R::keyringUnavailable: return QStringLiteral("The keyring is not available on this system.");
    // Success has no text, so the result is compared with `saved` before this is shown.
    case R::saved: return {};
    }
    return {};
}

QString logReadFailure(const QString& reason) { return QStringLiteral("Couldn't read the log: ") + reason; }

} // namespace AdvancedPaneModel
