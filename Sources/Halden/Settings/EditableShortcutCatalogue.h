#pragma once

#include "HaldenCore/Shortcuts/KeyCode.h"
#include "HaldenCore/Shortcuts/ModifierSet.h"
#include "HaldenCore/Shortcuts/ShortcutBinding.h"

#include <QList>
#include <QString>

#include <array>
#include <optional>

class ConfigManager;
struct HaldenConfig;

// Where an editable shortcut is filed: the explorer's chips and the panes' embedded lists.
enum class ShortcutCategory { all, general, windowManagement, clipboard, applications, finder, aiActions,
                              voiceTranscription, integrations };

namespace ShortcutCategories {
const QList<ShortcutCategory>& allCases();
QString rawValue(ShortcutCategory category);
std::optional<ShortcutCategory> fromRawValue(const QString& raw);
QString title(ShortcutCategory category);
QString symbolName(ShortcutCategory category);
} // namespace ShortcutCategories

// One shortcut the user may re-bind in the settings window.
struct EditableShortcutEntry {
    QString id; // the owning module's binding id
    ShortcutCategory category = ShortcutCategory::all;
    QString module; // the feature's display name
    QString action; // the row label
    std::optional<quint16> keyCode; // the default key; none: no default binding
    ModifierSet modifiers;
    ModifierMatchStrategy matchStrategy = ModifierMatchStrategy::sideAgnostic;
    std::optional<QString> note; // under the label: the application that answers, or why nothing does
    bool available = true;       // false: registers nothing here, so the row cannot be changed
    bool operator==(const EditableShortcutEntry&) const = default;

    // The catalogue, built afresh from the configuration (its dictation profiles) on every call.
    static QList<EditableShortcutEntry> allDefaults(const HaldenConfig& config);
};

// Key codes of the top-row digits 1 to 9, indexed by digit − 1.
inline constexpr auto digitKeyCodes = KeyCode::digits1to9;

// Turns catalogue edits into shortcut overrides.
namespace ShortcutOverrideSaver {
// The module identifier an override of the entry records (by identifier prefix; "unknown" otherwise).
QString moduleId(const QString& entryId);
// Stores the edit as an override: replaces the first override with the same id in place, or appends one.
// A cleared shortcut stays overridden without a key.
void save(ConfigManager& configManager, const QString& entryId, std::optional<quint16> keyCode, ModifierSet modifiers);
// A row's edit: the listed entry takes the key (modifiers side-normalised for side-agnostic rows), then it is saved.
// Nothing happens for an id that is not listed.
void setEntry(ConfigManager& configManager, QList<EditableShortcutEntry>& entries, const QString& entryId,
              std::optional<quint16> keyCode, ModifierSet modifiers);
} // namespace ShortcutOverrideSaver

// Numbered families: nine entries that differ only in a trailing ".1" … ".9".
namespace ShortcutFamilies {
// The identifier's family prefix: the part before the last "." when the text after it reads as 1 to 9.
std::optional<QString> numberedPrefix(const QString& id);
// The number after the last "." (any value); 0 when there is none or it does not read.
int digitSuffix(const QString& id);
// The first member's label with its number replaced by N (" #1", " 1 ", " 1)").
QString familyLabel(const QString& firstAction);
} // namespace ShortcutFamilies

// A numbered family shown as one row.
struct NumberedGroup {
    QString id; // the prefix
    QString actionLabel;
    QString module;
    QStringList memberIds; // digit order
    ModifierSet modifiers; // the first member's
    ModifierMatchStrategy matchStrategy = ModifierMatchStrategy::sideAgnostic;
};

// Splits entries into single rows and complete families (exactly nine members with one prefix), both in the
// order of their first entry.
struct FoldedShortcuts {
    QList<EditableShortcutEntry> singles;
    QList<NumberedGroup> groups;
    static FoldedShortcuts fold(const QList<EditableShortcutEntry>& entries);
};

// The catalogue (or a part of it) with the stored overrides laid over it: an override with a catalogue id sets
// that entry's key and modifiers; others are ignored.
QList<EditableShortcutEntry> applyShortcutOverrides(QList<EditableShortcutEntry> entries,
                                                    const QList<ShortcutBinding>& overrides);
