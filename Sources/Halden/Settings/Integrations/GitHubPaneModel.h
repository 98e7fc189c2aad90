#pragma once

#include "Halden/Settings/Integrations/TokenConnectionModel.h"
#include "HaldenCore/Sections/GitHubConfig.h"

#include <QStringList>

#include <optional>

// What the GitHub pane shows and decides, without widgets.
namespace GitHubPaneModel {
inline const QString notTested = QStringLiteral("Not tested yet");
inline const QString refreshing = QStringLiteral("Refreshing repositories…");
inline const QString noneFound = QStringLiteral("No repositories found. Check the token.");
inline const QString emptyPlaceholder = QStringLiteral("ghp_…");

// "12 repositories cached", and after a fetch that did not fail "✓ 12 repositories cached".
QString countText(int repoCount);
QString cachedText(int repoCount);
// The message once one is set; else untested below one repository, cached from one on.
QString statusText(const std::optional<QString>& statusMessage, int repoCount);

// A folder path as stored: the home folder and what lies below it written with "~", any other path as given.
QString shortened(const QString& path, const QString& home);
// A stored path with a leading "~" expanded to the home folder.
QString expanded(const QString& stored, const QString& home);
// The name a folder row shows: the last component of the expanded path.
QString folderName(const QString& stored, const QString& home);
// The list with the chosen folder appended; none when exactly that text is already listed.
std::optional<QStringList> adding(const QStringList& folders, const QString& chosenPath, const QString& home);
// The list with the entry at `index` replaced (duplicates allowed); none when the index no longer exists.
std::optional<QStringList> replacing(const QStringList& folders, qsizetype index, const QString& chosenPath, const QString& home);

// Palette keys as this desktop names them.
inline const QString ctrlEnterTitle = QStringLiteral("Ctrl+Enter");
inline const QString shiftEnterTitle = QStringLiteral("Shift+Enter");
// Every quick action in declaration order, with the texts its choice card shows.
struct QuickActionText {
    GitHubQuickAction action;
    QString title;
    QString description;
};
QList<QuickActionText> quickActions();
} // namespace GitHubPaneModel
