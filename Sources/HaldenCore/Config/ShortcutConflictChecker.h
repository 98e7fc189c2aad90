#pragma once

#include "HaldenCore/Shortcuts/ModifierSet.h"
#include "HaldenCore/Shortcuts/ShortcutBinding.h"

#include <QList>
#include <QString>

#include <optional>

struct HaldenConfig;

// Which configured shortcut already uses a key combination. Pure functions of their arguments; any thread.
namespace ShortcutConflictChecker {

struct KeyCombination {
    quint16 keyCode = 0;
    ModifierSet modifiers;
};

// Same key, and the same kinds of modifier whichever side each is on.
bool shortcutsClash(KeyCombination a, KeyCombination b);

// The name of the first clashing entry: launcher bindings, folder shortcuts, AI actions, the palette and settings
// shortcuts, web sites, then the overrides. The entry whose id is `excludingId` is skipped.
std::optional<QString> conflictName(quint16 keyCode, ModifierSet modifiers, const QString& excludingId,
                                    const HaldenConfig& config, const QList<ShortcutBinding>& shortcutOverrides);

} // namespace ShortcutConflictChecker
