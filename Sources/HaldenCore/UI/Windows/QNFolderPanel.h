#pragma once

#include <QString>

#include <optional>

class QWidget;

// The kit's modal folder chooser: folders only, one at a time, `prompt` on the accept button, opening in
// `startDirectory` when given. The chosen folder's absolute path without a trailing slash; none when cancelled.
namespace QNFolderPanel {
std::optional<QString> choose(QWidget* parent, const QString& prompt, const QString& startDirectory = QString());
} // namespace QNFolderPanel
