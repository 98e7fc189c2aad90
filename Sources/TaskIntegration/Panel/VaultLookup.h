#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// Where Obsidian vaults lie, for the note links of the reader; handed in by the application (empty parts: no
// vaults, so no note files).
struct VaultLookup {
    std::function<void()> scanIfNeeded;
    std::function<std::optional<QString>(const QString& name)> vaultRoot;
    std::function<QStringList()> vaultRoots;
};
