#pragma once

#include "HaldenCore/Sections/FinderConfig.h"

#include <QDateTime>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Paths as the File Manager pane stores and shows them. `home` is the user's home folder (absolute, no slash at
// the end).
namespace FinderPaths {
// "~" for the home folder, "~/<rest>" inside it, anything else unchanged. A sibling whose name only begins with
// the home folder's name ("/home/al" next to "/home/alice") stays absolute.
QString homeRelative(const QString& path, const QString& home);
// A leading "~" (alone or before "/") replaced by `home`.
QString expandTilde(const QString& text, const QString& home);
// The last component of the expanded text ("~" gives the home folder's own name).
QString folderName(const QString& text, const QString& home);
} // namespace FinderPaths

// Shows a folder chooser with `prompt` on its accept button, starting in `startDirectory` (empty: the default);
// the chosen folder's absolute path, none when cancelled.
using FolderChooser = std::function<std::optional<QString>(const QString& prompt, const QString& startDirectory)>;

// The excluded folders list: entries are plain texts compared as such.
namespace ExcludedFolders {
// Appends the home-relative text of `path` unless exactly that text is listed; whether the list changed.
bool add(QStringList& list, const QString& path, const QString& home);
// Replaces the entry at `index` (no duplicate check); whether the index was valid.
bool replace(QStringList& list, qsizetype index, const QString& path, const QString& home);
bool remove(QStringList& list, qsizetype index);
} // namespace ExcludedFolders

namespace FolderShortcuts {
// "Each shortcut opens its folder in the file manager.", plus the palette sentence while a file trigger is set.
QString footer(const QString& fileTrigger);
// A new shortcut for `path`: a free letter of its name (letters of other folder shortcuts count as taken, other
// bindings do not), Super+Shift, "folder.<UUID>".
AppLauncherBinding make(const QList<AppLauncherBinding>& folderShortcuts, const QString& path);
// Points the shortcut at `path`; an empty display name becomes the folder's name.
void repoint(AppLauncherBinding& shortcut, const QString& path);
// Stores a recorded (side-normalised) combination, or clears it.
void setCombination(AppLauncherBinding& shortcut, std::optional<quint16> keyCode, ModifierSet modifiers);
// Removes every element with this id; whether any was removed.
bool removeId(QList<AppLauncherBinding>& list, const QString& id);
// The path line of a row: home-relative, none without a path.
std::optional<QString> pathLine(const AppLauncherBinding& shortcut, const QString& home);
} // namespace FolderShortcuts

namespace FileTypeFilters {
// Split at ",", each piece trimmed and lower-cased, empty pieces dropped; nothing else changes.
QStringList parseExtensions(const QString& text);
// The saved filter: alias and display name normalised, "doc" for an empty icon.
CustomFileTypeFilter make(const QString& id, const QString& alias, const QString& extensions, const QString& icon);
// "png, jpg, gif", then " +<n>" for the rest; empty for no extensions.
QString extensionsSummary(const QStringList& extensions);
bool removeId(QList<CustomFileTypeFilter>& list, const QString& id);
} // namespace FileTypeFilters

// "now", "1 minute ago", "yesterday", "3 days ago", ... for a moment before `now`; a later moment reads "now".
QString relativeTimeText(const QDateTime& date, const QDateTime& now);

namespace FolderDepths {
inline constexpr int defaultDepth = 5;
inline constexpr int minDepth = 1;
inline constexpr int maxDepth = 20;
// The stored text of the first folder shortcut whose path, with "~" expanded, is exactly `rootPath`.
std::optional<QString> shortcutPath(const FinderConfig& finder, const QString& rootPath, const QString& home);
// The depth shown for a root (as stored, unclamped; 5 without an entry).
qint64 current(const FinderConfig& finder, const QString& rootPath, const QString& home);
// One step down or up, kept within 1…20.
qint64 stepped(qint64 current, int direction);
// Writes the stepped depth under the shortcut's path; false (nothing changed) for a root no shortcut names.
bool step(FinderConfig& finder, const QString& rootPath, const QString& home, int direction);
} // namespace FolderDepths
