#pragma once

#include "Halden/Settings/EditableShortcutCatalogue.h"

#include <QList>
#include <QString>

#include <optional>

class ConfigManager;
struct GeneralConfig;

// The explorer's two general rows: fields of the general section, read with their defaults.
struct GeneralShortcutRow {
    QString id;
    QString label;
    std::optional<quint16> GeneralConfig::*keyCodePath;
    std::optional<ModifierSet> GeneralConfig::*modifiersPath;
    quint16 defaultKeyCode;
    ModifierSet defaultModifiers;

    static const QList<GeneralShortcutRow>& all();
};

// What the shortcut explorer shows, without a screen: the catalogue with the overrides over it, the category and
// search filters, the chip counts, the folding into families, and every edit. Nothing is cached but `entries`.
class ShortcutExplorerModel {
public:
    // The chips, in order, and the categories that hold catalogue entries.
    static const QList<ShortcutCategory>& chipCategories();
    static const QList<ShortcutCategory>& moduleCategories();

    explicit ShortcutExplorerModel(ConfigManager& configManager);

    ShortcutCategory selectedCategory = ShortcutCategory::all;
    QString searchText;

    const QList<EditableShortcutEntry>& entries() const { return m_entries; }
    // The catalogue afresh, with the stored overrides laid over it.
    void reloadEntries();

    // Spaces and tabs trimmed at both ends, lower-cased.
    QString query() const;
    QList<GeneralShortcutRow> filteredGeneralRows() const;
    // The rows one category shows under the chip and the search.
    struct FilteredCategory {
        ShortcutCategory category;
        QList<GeneralShortcutRow> general; // the general category's only
        QList<EditableShortcutEntry> singles;
        QList<NumberedGroup> groups;
    };
    // The categories with rows to show, each with those rows: one filtering pass for the whole list.
    QList<FilteredCategory> filtered() const;
    QList<ShortcutCategory> visibleCategories() const;
    bool showsProfiles() const;
    QList<EditableShortcutEntry> categoryEntries(ShortcutCategory category) const;
    QList<EditableShortcutEntry> filteredSingles(ShortcutCategory category) const;
    QList<NumberedGroup> filteredGroups(ShortcutCategory category) const;
    int count(ShortcutCategory category) const;
    // "No shortcuts found" under "Nothing in this category." or, with any search text, "Try a different…".
    QString emptyStateDetail() const;

    // General rows: the field, or the default while it is absent.
    quint16 generalKeyCode(const GeneralShortcutRow& row) const;
    ModifierSet generalModifiers(const GeneralShortcutRow& row) const;
    void setGeneral(const GeneralShortcutRow& row, std::optional<quint16> keyCode, ModifierSet modifiers);

    // A single row, by id; nothing happens for an id that has left `entries`.
    const EditableShortcutEntry* entry(const QString& id) const;
    void setEntry(const QString& id, std::optional<quint16> keyCode, ModifierSet modifiers);
    // A family: every member gets the digit of its position as key (none when `modifiers` is empty).
    void applyGroupModifiers(ModifierSet modifiers, const NumberedGroup& group);
    // The modifiers a family row shows: its first member's.
    ModifierSet groupModifiers(const NumberedGroup& group) const;
    // The conflict test of general and single rows.
    std::optional<QString> conflicts(quint16 keyCode, ModifierSet modifiers, const QString& excludingId) const;

private:
    ConfigManager& m_configManager;
    QList<EditableShortcutEntry> m_entries;
};
