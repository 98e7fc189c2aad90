#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

// Links in a task's notes, and the note file an Obsidian link points at.
namespace TaskLinks {

// Maps a vault name to the vault's root folder; none for an unknown vault.
using VaultRootResolver = std::function<std::optional<QString>(const QString& vaultName)>;

// Every "scheme://..." link in the text, in order of first appearance, without duplicates; trailing
// punctuation and an unbalanced closing parenthesis are not part of a link.
QList<QUrl> links(const QString& text);

// Only web and Obsidian links may be opened from a task's notes.
bool isOpenable(const QUrl& url);

// The file of the note an "obsidian://open" link names: its "path" when that lies inside one of the known
// vault roots, else "file" inside the vault named by "vault" (with ".md" appended when no file of the exact
// name exists). A link that would lead outside its vault gives none.
std::optional<QUrl> localFile(const QUrl& url, const VaultRootResolver& vaultRoot, const QStringList& knownVaultRoots);

} // namespace TaskLinks
