#pragma once

#include "Halden/Feedback/FeedbackService.h"

#include <QString>

#include <optional>

// What the Advanced pane shows, computed from its state.
namespace AdvancedPaneModel {

inline const QString notTested = QStringLiteral("Not tested yet");
inline const QString saving = QStringLiteral("Saving…");
inline const QString checking = QStringLiteral("Checking…");
inline const QString connected = QStringLiteral("✓ Connected");
inline const QString cannotSend = QStringLiteral("Can't send feedback. Check the host and token.");
inline const QString otherHost = QStringLiteral("The saved token is for another host. Enter it again to use this one.");
inline const QString logsCopied = QStringLiteral("Copied the last 5 minutes of logs.");
inline const QString copyLogsSubtitle = QStringLiteral("Copy the last 5 minutes of logs to the clipboard.");
inline const QString feedbackFooter = QStringLiteral(
    "Send Feedback… appears in the palette and tray menu once both are set. The token is stored in the keyring.");

// The saved token's origin is the configured host's origin (trimmed, parsed as a URL).
bool hasTokenForHost(const std::optional<QString>& tokenOrigin, const QString& baseURL);
// The keyring's state first (still read at start, locked), then whether a token is saved for the host.
QString tokenPlaceholder(const std::optional<QString>& tokenOrigin, bool hasTokenForHost, KeyringRead::State keyring);
// The Connection row's subtitle.
QString connectionText(const std::optional<QString>& tokenOrigin, bool hasTokenForHost, const QString& tokenField,
                       bool isTesting, const std::optional<QString>& status);
// "Test" with an empty field (untrimmed), else "Save & Test".
QString testButtonLabel(const QString& tokenField);
bool canTest(const QString& tokenField, bool hasTokenForHost, bool isTesting);
// Why a token was not saved, in the user's words.
QString saveFailure(FeedbackService::SaveResult result);
// "Couldn't read the log: <reason>"
QString logReadFailure(const QString& reason);

} // namespace AdvancedPaneModel
