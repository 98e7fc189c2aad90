/*
 * Lists the shortcuts of one category, optionally of one module, as rows with recorders. Data goes
 * round in a circle: loadEntries filters the defaults and applies the overrides, rebuildRows shows
 * them, a recorder writes through the override saver, and the change signal leads back to
 * loadEntries. Since a write can thus replace m_entries before it returns, callbacks hold ids and
 * look entries up again instead of keeping pointers.
 */
#include "Halden/Settings/PaneShortcutsSection.h"
#include "Halden/Settings/SettingsPanes.h"

#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Config/HaldenConfig.h"
#include "HaldenCore/Config/ShortcutConflictChecker.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"

#include <QShowEvent>
#include <QVBoxLayout>

// Adapts the general recorder to a family that shares its modifiers: the first digit's key code
// stands in for the whole family, the recorded key is dropped and only the modifiers are passed
// on.
NumberedGroupRecorderView::NumberedGroupRecorderView(std::function<ModifierSet()> modifiers,
                                                     std::function<void(ModifierSet)> onModifiersChanged,
                                                     QWidget* parent)
    : ShortcutRecorderView(
          // The key part is fixed: an unbound family (no modifiers) reads "Click to record".
          [modifiers] { return modifiers().isEmpty() ? std::nullopt : std::optional<quint16>(digitKeyCodes[0]); },
          modifiers,
          [onModifiersChanged](std::optional<quint16>, ModifierSet m) { onModifiersChanged(m); }, {}, parent) {
    setFixedKeyLabel(QStringLiteral("1–9"));
}

PaneShortcutsSection::PaneShortcutsSection(ConfigManager& configManager, ShortcutCategory category,
                                           const std::optional<QString>& module, const QSet<QString>& excluding,
                                           QWidget* parent)
    : QWidget(parent), m_configManager(configManager), m_category(category), m_module(module), m_excluding(excluding),
      m_lastProfiles(configManager.config().transcription.profiles), m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    connect(&m_configManager, &ConfigManager::shortcutOverridesChanged, this, [this] { loadEntries(); });
    connect(&m_configManager, &ConfigManager::configChanged, this, [this](const HaldenConfig& c) {
        // Every configuration write arrives here, but only changed transcription profiles reload
        // the list at once.
        if (c.transcription.profiles == m_lastProfiles) return;
        m_lastProfiles = c.transcription.profiles;
        loadEntries();
    });
    loadEntries();
}

void PaneShortcutsSection::showEvent(QShowEvent* event) {
    // Showing the pane reloads it, which picks up configuration changes the profile check above
    // let pass. Spontaneous events come from the window system, such as restoring a minimised
    // window, and are skipped.
    if (!event->spontaneous()) loadEntries();
    QWidget::showEvent(event);
}

void PaneShortcutsSection::loadEntries() {
    QList<EditableShortcutEntry> kept;
    // Without a module, all modules of the category pass. Filtering comes before the overrides are
    // applied, so it works on the defaults.
    for (const EditableShortcutEntry& e : EditableShortcutEntry::allDefaults(m_configManager.config()))
        if (e.category == m_category && (!m_module || e.module == *m_module) && !m_excluding.contains(e.id)) kept << e;
    m_entries = applyShortcutOverrides(kept, m_configManager.shortcutOverrides());
    rebuildRows();
}

// Both accessors fold afresh on each call, so they follow m_entries and not the rows last built.
QList<EditableShortcutEntry> PaneShortcutsSection::displaySingles() const { return FoldedShortcuts::fold(m_entries).singles; }
QList<NumberedGroup> PaneShortcutsSection::displayGroups() const { return FoldedShortcuts::fold(m_entries).groups; }

QString PaneShortcutsSection::icon(const QString& id) const {
    switch (m_category) {
    case ShortcutCategory::windowManagement: return QStringLiteral("macwindow.on.rectangle");
    case ShortcutCategory::clipboard:
        return id.startsWith(QLatin1String("downloads.")) ? QStringLiteral("arrow.down.circle")
                                                          : QStringLiteral("doc.on.clipboard");
    case ShortcutCategory::applications: return QStringLiteral("app.badge.checkmark");
    case ShortcutCategory::finder: return QStringLiteral("folder");
    case ShortcutCategory::aiActions: return QStringLiteral("sparkles");
    case ShortcutCategory::voiceTranscription: return QStringLiteral("mic");
    default: break;
    }
    // An integration's shortcut shows the symbol of the section that lists it (by the id's first word).
    const QString family = id.section(u'.', 0, 0) + u'.';
    // The dot kept in the prefix stops partial matches: "abc.open" gives "abc.", which "abcd.open"
    // does not start with. The first section listing such an id wins.
    for (const SettingsPaneEntry& e : SettingsPanes::entries())
        if (e.shortcuts)
            for (const EditableShortcutEntry& listed : e.shortcuts())
                if (listed.id.startsWith(family)) return QString::fromLatin1(e.iconName);
    return QStringLiteral("keyboard");
}

// The pointer leads into m_entries and is valid only until the next loadEntries; use it at once
// and do not store it.
const EditableShortcutEntry* PaneShortcutsSection::find(const QString& id) const {
    for (const EditableShortcutEntry& e : m_entries)
        if (e.id == id) return &e;
    return nullptr;
}

std::optional<QString> PaneShortcutsSection::checkConflict(quint16 keyCode, ModifierSet modifiers,
                                                           const QString& excludingId) const {
    // Within the list first: same key and the same modifier families, whichever side; unbound rows never clash.
    const auto wanted = modifiers.sideNormalized().abstractTypes();
    for (const EditableShortcutEntry& e : m_entries)
        if (e.id != excludingId && e.keyCode == keyCode && e.modifiers.sideNormalized().abstractTypes() == wanted)
            return e.action;
    // The list above lacks other categories and excluded ids, so the check goes on with the whole
    // configuration and all overrides.
    return ShortcutConflictChecker::conflictName(keyCode, modifiers, excludingId, m_configManager.config(),
                                                 m_configManager.shortcutOverrides());
}

void PaneShortcutsSection::setEntry(const QString& id, std::optional<quint16> keyCode, ModifierSet modifiers) {
    ShortcutOverrideSaver::setEntry(m_configManager, m_entries, id, keyCode, modifiers);
}

void PaneShortcutsSection::applyGroupModifiers(ModifierSet modifiers, const NumberedGroup& group) {
    // Left and right variants are stored alike for the whole family.
    const ModifierSet normalized = modifiers.sideNormalized();
    // The position in the group picks the digit: member 0 gets digitKeyCodes[0], member 2 gets
    // digitKeyCodes[2]. The loop ends at the shorter of the two lists.
    for (int p = 0; p < group.memberIds.size() && p < int(digitKeyCodes.size()); ++p) {
        const QString id = group.memberIds[p];
        // The lookup is repeated for each member because the previous save may have replaced
        // m_entries; an id no longer present is passed over.
        auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const EditableShortcutEntry& e) { return e.id == id; });
        if (it == m_entries.end()) continue;
        // Clearing the modifiers clears the key too; otherwise the bare digits would be left as
        // shortcuts.
        const std::optional<quint16> key =
            normalized.isEmpty() ? std::nullopt : std::optional<quint16>(digitKeyCodes[p]);
        it->keyCode = key;
        it->modifiers = normalized;
        // Saving reloads the list, so `it` is not used past this point.
        ShortcutOverrideSaver::save(m_configManager, id, key, normalized);
    }
}

ShortcutRecorderView* PaneShortcutsSection::recorder(const QString& id) const { return m_recorders.value(id); }

void PaneShortcutsSection::rebuildRows() {
    const FoldedShortcuts folded = FoldedShortcuts::fold(m_entries);
    QStringList ids;
    for (const auto& e : folded.singles) ids << e.id;
    for (const auto& g : folded.groups) ids << g.id;
    // The comparison covers order as well as content, so a family that folds differently forces a
    // new card. With equal ids the recorders stay alive, including the one whose write led here.
    if (m_card && ids == m_shownIds) {
        // Same rows: the recorders read their values again.
        for (ShortcutRecorderView* r : std::as_const(m_recorders)) r->refresh();
        return;
    }
    m_shownIds = ids;
    if (m_card) {
        m_layout->removeWidget(m_card);
        m_card->hide();
        m_card->deleteLater(); // a recorder may be inside its own write callback
    }
    // These pointers belong to the old card, which will delete its recorders later.
    m_recorders.clear();
    m_card = new QNSettingsCard(QStringLiteral("Shortcuts"));
    bool first = true;
    for (const EditableShortcutEntry& e : folded.singles) {
        if (!first) m_card->addDivider(48);
        first = false;
        const QString id = e.id;
        // Fallback for a recorder that outlives its entry, as on a replaced card still waiting for
        // deletion: find then returns null.
        const ModifierSet builtWith = e.modifiers;
        auto* recorder = new ShortcutRecorderView(
            [this, id] { const auto* f = find(id); return f ? f->keyCode : std::nullopt; },
            [this, id, builtWith] { const auto* f = find(id); return f ? f->modifiers : builtWith; },
            [this, id](std::optional<quint16> key, ModifierSet mods) { setEntry(id, key, mods); },
            [this, id](quint16 key, ModifierSet mods) { return checkConflict(key, mods, id); });
        m_recorders.insert(id, recorder);
        recorder->setEnabled(e.available);
        m_card->addWidget(new QNSettingsRow(icon(id), std::nullopt, e.action, e.note, recorder));
    }
    // Separates the two runs only when both have rows. Two singles and one group get one divider
    // between the singles and one here, as the group loop adds none before its first row.
    if (!folded.singles.isEmpty() && !folded.groups.isEmpty()) m_card->addDivider(48);
    first = true;
    for (const NumberedGroup& g : folded.groups) {
        if (!first) m_card->addDivider(48);
        first = false;
        // The first member speaks for the family, whose members are all written with the same
        // modifiers. The group is captured by value because the folded list ends with this
        // function.
        auto* recorder = new NumberedGroupRecorderView(
            [this, g] { const auto* f = find(g.memberIds.value(0)); return f ? f->modifiers : g.modifiers; },
            [this, g](ModifierSet m) { applyGroupModifiers(m, g); });
        // Groups share the map with single shortcuts, so recorder() finds either by id.
        m_recorders.insert(g.id, recorder);
        m_card->addWidget(new QNSettingsRow(icon(g.id), std::nullopt, g.actionLabel, g.module, recorder));
    }
    m_layout->addWidget(m_card);
}
