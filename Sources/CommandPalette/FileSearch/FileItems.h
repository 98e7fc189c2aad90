#pragma once

#include "HaldenCore/Palette/CommandItem.h"

#include <QString>

#include <functional>
#include <optional>

// How a found path becomes a palette item.
namespace FileItems {
// Answers whether a path lies in a known Obsidian vault (from the known vaults only, never scanning).
using VaultCheck = std::function<bool(const QString& path)>;

inline const QString moduleId = QStringLiteral("fileSearch");
// The extensions whose items get a thumbnail.
bool hasThumbnailExtension(const QString& path);
QString iconName(const QString& path, bool isDirectory);
// A folder guessed from the name: a name with an extension, or a hidden name, is a file.
bool guessIsFolder(const QString& path);
// None for a path without a last component.
std::optional<CommandItem> makeItem(const QString& path, std::optional<bool> isFolder, const QString& homePath,
                                    const VaultCheck& inVault);
// The item after its thumbnail pass: the same identity, the preview, nothing else.
CommandItem withThumbnail(const CommandItem& item, const QByteArray& preview);
} // namespace FileItems
