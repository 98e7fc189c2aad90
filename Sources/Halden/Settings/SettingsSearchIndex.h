#pragma once

#include "Halden/Settings/SettingsSection.h"
#include "HaldenCore/Shortcuts/ModifierSet.h"
#include "HaldenCore/Shortcuts/ShortcutBinding.h"

#include <QList>
#include <QString>

#include <optional>

class HaldenConfig;

// One searchable row of the settings window.
struct SettingsSearchResult {
    QString id; // also the highlight target of the row's pane
    QString title;
    std::optional<QString> subtitle;
    SettingsSection section = SettingsSection::general;
    QString iconSystemName;
    QString keywords; // lower-case words, single spaces
    std::optional<quint16> rawKeyCode;
    std::optional<ModifierSet> rawModifiers; // absent exactly when rawKeyCode is
    // A numbered family's row (no key of its own): its members' combinations, by each of which it is found.
    QList<std::pair<quint16, ModifierSet>> memberCombinations;
    bool operator==(const SettingsSearchResult&) const = default;
};

// Turns a configuration (and the user's shortcut changes) into searchable rows and filters them; rebuilt on every
// query, nothing cached. The panes' own rows come from SettingsPaneSearchRows.
namespace SettingsSearchIndex {
// Rows whose title, subtitle or keywords contain the query (trimmed of spaces and tabs, lower-cased).
QList<SettingsSearchResult> results(const QString& query, const HaldenConfig& config,
                                    const QList<ShortcutBinding>& shortcutOverrides = {});
// Rows whose own shortcut (or a member's of a family) has this key and the same modifier kinds (sides ignored).
QList<SettingsSearchResult> shortcutResults(quint16 keyCode, ModifierSet modifiers, const HaldenConfig& config,
                                            const QList<ShortcutBinding>& shortcutOverrides = {});
// Text and key-combination results together (a row found both ways once, at its text position), grouped by
// section in case order, sections the sidebar hides left out.
QList<std::pair<SettingsSection, QList<SettingsSearchResult>>> groupedResults(const QString& query,
                                                                              std::optional<quint16> keyCode,
                                                                              ModifierSet modifiers,
                                                                              const HaldenConfig& config,
                                                                              const QList<ShortcutBinding>& shortcutOverrides = {});

// The whole row list, in index order.
QList<SettingsSearchResult> buildIndex(const HaldenConfig& config, const QList<ShortcutBinding>& shortcutOverrides = {});
// "Ctrl+Alt+Space"; modifiers alone for a key without a name; absent when both are empty.
std::optional<QString> shortcutHint(quint16 keyCode, ModifierSet modifiers);
// "ctrl control opt option alt ... space": the words a person may type for the combination.
QString shortcutKeywords(quint16 keyCode, ModifierSet modifiers);
// Spaces and tabs (not line breaks) removed from both ends.
QString trimmedQuery(const QString& query);
} // namespace SettingsSearchIndex
