#pragma once

#include "CommandPalette/FileSearch/EntryStore.h"
#include "CommandPalette/FileSearch/FileIndexTypes.h"
#include "CommandPalette/FileSearch/SubdirectoryList.h"

#include <memory>
#include <optional>

// What the index contains: the exclusion rules, the walk of one root and the entry of one item. Pure with respect
// to the index: they read the file system and return values.
namespace FileIndexWalk {

inline constexpr int defaultMaxDepth = 5;

struct Result {
    std::shared_ptr<const EntryStore> entries; // in enumeration order
    SubdirectoryList tree;                      // folders at depth 1 to 4, sorted by path (as UTF-8)
};

// The built-in name rules (names never indexed).
bool shouldExclude(const QString& name);
bool shouldExclude(std::string_view name);
const QSet<QString>& alwaysExcluded();

bool pathIsExcluded(const QString& path, const QString& rootPath, const QSet<QString>& excluded,
                    const QStringList& excludedPaths);

// Walks `folder` down to `maxDepth`, hidden items skipped, excluded folders and `skipRoots` cut off. Direct
// subfolders of the folder are walked in parallel; the entries keep enumeration order.
Result walkDirectory(const QString& folder, const QSet<QString>& excluded, const QStringList& excludedPaths,
                     int maxDepth, const QSet<QString>& skipRoots);

// The entry of one item; none when it is neither a folder nor a regular file (or cannot be read).
std::optional<FileIndexEntry> buildEntry(const QString& path);

} // namespace FileIndexWalk
