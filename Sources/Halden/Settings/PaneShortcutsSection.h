#pragma once

#include "Halden/Settings/EditableShortcutCatalogue.h"
#include "Halden/Settings/ShortcutRecorderView.h"

#include "HaldenCore/Sections/DictationProfile.h"

#include <QHash>
#include <QSet>
#include <QWidget>

#include <functional>

class ConfigManager;
class QNSettingsCard;
class QVBoxLayout;

// The recorder of a numbered family: modifiers only, with "1–9" in place of the key; no conflict test.
class NumberedGroupRecorderView : public ShortcutRecorderView {
    Q_OBJECT
public:
    NumberedGroupRecorderView(std::function<ModifierSet()> modifiers,
                              std::function<void(ModifierSet)> onModifiersChanged, QWidget* parent = nullptr);
};

// A feature pane's own shortcuts: one card "Shortcuts" with a recorder per catalogue entry of its category (and
// feature, when given), numbered families folded into one row. Edits are stored at once as overrides; the
// list reloads when the overrides or the dictation profiles change.
class PaneShortcutsSection : public QWidget {
    Q_OBJECT
public:
    PaneShortcutsSection(ConfigManager& configManager, ShortcutCategory category,
                         const std::optional<QString>& module = std::nullopt, const QSet<QString>& excluding = {},
                         QWidget* parent = nullptr);

    const QList<EditableShortcutEntry>& entries() const { return m_entries; }
    QList<EditableShortcutEntry> displaySingles() const;
    QList<NumberedGroup> displayGroups() const;
    // The symbol of a row, by the list's category and then the identifier.
    QString icon(const QString& id) const;
    // What already uses the combination, by name; none when it is free.
    std::optional<QString> checkConflict(quint16 keyCode, ModifierSet modifiers, const QString& excludingId) const;
    void setEntry(const QString& id, std::optional<quint16> keyCode, ModifierSet modifiers);
    void applyGroupModifiers(ModifierSet modifiers, const NumberedGroup& group);
    void loadEntries();

    QNSettingsCard* card() const { return m_card; }
    // The recorder of a row: by entry id, or by family prefix.
    ShortcutRecorderView* recorder(const QString& id) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rebuildRows();
    const EditableShortcutEntry* find(const QString& id) const;

    ConfigManager& m_configManager;
    ShortcutCategory m_category;
    std::optional<QString> m_module;
    QSet<QString> m_excluding;
    QList<EditableShortcutEntry> m_entries;
    QList<DictationProfile> m_lastProfiles;
    QVBoxLayout* m_layout;
    QNSettingsCard* m_card = nullptr;
    QHash<QString, ShortcutRecorderView*> m_recorders;
    QStringList m_shownIds; // the row ids the card was built for
};
