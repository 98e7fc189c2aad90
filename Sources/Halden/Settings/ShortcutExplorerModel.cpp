/*
 * Works out which shortcut rows, chip counts and texts to show from the entry list, the chosen
 * category and the search text, and writes edits back to the ConfigManager. reloadEntries() fills
 * the list; filtered() then takes one category at a time, folds its entries into single rows and
 * numbered groups, and matches those against query(). The general rows bypass the list and are
 * read from the configuration through member pointers. The constructor loads the defaults alone,
 * so reloadEntries() has to run before stored overrides show up.
 */
#include "Halden/Settings/ShortcutExplorerModel.h"

#include "Halden/Settings/ShortcutRecorderView.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Config/HaldenConfig.h"
#include "HaldenCore/Config/ShortcutConflictChecker.h"
#include "HaldenCore/Core/TextTrim.h"
#include "HaldenCore/Shortcuts/KeyCode.h"

namespace {

using C = ShortcutCategory;

// The text a person types for a combination: "Ctrl+Alt+K", or "none" without a key.
QString textForm(const std::optional<quint16>& keyCode, ModifierSet modifiers) {
    return keyCode ? ModifierDisplayHelper::displayString(*keyCode, modifiers) : QStringLiteral("none");
}

// The modifier words joined without separators, then the key's name: "CtrlAltK"; "None" without a key.
QString symbolForm(const std::optional<quint16>& keyCode, ModifierSet modifiers) {
    if (!keyCode) return QStringLiteral("None");
    // A key code that name() has no name for is written as its number, such as "Key(200)" for 200.
    return ModifierDisplayHelper::symbols(modifiers).join(QString()) +
           KeyCode::name(*keyCode).value_or(QStringLiteral("Key(%1)").arg(*keyCode));
}

// `query` is lower-case already.
bool matches(const QString& text, const QString& query) { return text.toLower().contains(query); }

// Keeps the order of `singles`. One hit among action, module and the two written forms is enough,
// so "ctrl+alt+k" and "ctrlaltk" both find the same entry.
QList<EditableShortcutEntry> matchingSingles(const QList<EditableShortcutEntry>& singles, const QString& q) {
    if (q.isEmpty()) return singles;
    QList<EditableShortcutEntry> out;
    for (const EditableShortcutEntry& e : singles)
        if (matches(e.action, q) || matches(e.module, q) || matches(textForm(e.keyCode, e.modifiers), q) ||
            matches(symbolForm(e.keyCode, e.modifiers), q))
            out << e;
    return out;
}

// A family is tested as a whole: its label, its module or its joined modifier words, so "ctrlalt"
// finds a family on Ctrl+Alt. The members' own actions are not looked at.
QList<NumberedGroup> matchingGroups(const QList<NumberedGroup>& groups, const QString& q) {
    if (q.isEmpty()) return groups;
    QList<NumberedGroup> out;
    for (const NumberedGroup& g : groups)
        if (matches(g.actionLabel, q) || matches(g.module, q) ||
            matches(ModifierDisplayHelper::symbols(g.modifiers).join(QString()), q))
            out << g;
    return out;
}

} // namespace

const QList<GeneralShortcutRow>& GeneralShortcutRow::all() {
    // Each row names its two config fields by member pointer, so generalKeyCode(),
    // generalModifiers() and setGeneral() serve every row with the same code. count() has the
    // number of these rows written in as 2, so a new row means changing it there too.
    static const QList<GeneralShortcutRow> rows{
        {QStringLiteral("general.palette"), QStringLiteral("Toggle Command Palette"), &GeneralConfig::paletteShortcutKeyCode,
         &GeneralConfig::paletteShortcutModifiers, GeneralConfig::defaultPaletteShortcutKeyCode,
         GeneralConfig::defaultPaletteShortcutModifiers},
        {QStringLiteral("general.settings"), QStringLiteral("Open Quorlin Settings"),
         &GeneralConfig::settingsShortcutKeyCode, &GeneralConfig::settingsShortcutModifiers,
         GeneralConfig::defaultSettingsShortcutKeyCode, GeneralConfig::defaultSettingsShortcutModifiers},
    };
    return rows;
}

const QList<ShortcutCategory>& ShortcutExplorerModel::chipCategories() { return ShortcutCategories::allCases(); }

// `all` and `general` are left out because neither is looked up in the entry list; filtered()
// handles them separately. The order here is the order of the categories in its result.
const QList<ShortcutCategory>& ShortcutExplorerModel::moduleCategories() {
    static const QList<ShortcutCategory> list{C::windowManagement, C::clipboard,          C::applications, C::finder,
                                              C::aiActions,        C::voiceTranscription, C::integrations};
    return list;
}

// The manager is held by reference and must outlive the model.
ShortcutExplorerModel::ShortcutExplorerModel(ConfigManager& configManager)
    : m_configManager(configManager), m_entries(EditableShortcutEntry::allDefaults(configManager.config())) {}

void ShortcutExplorerModel::reloadEntries() {
    m_entries = applyShortcutOverrides(EditableShortcutEntry::allDefaults(m_configManager.config()),
                                       m_configManager.shortcutOverrides());
}

QString ShortcutExplorerModel::query() const {
    return TextTrim::spacesAndTabs(searchText).toString().toLower();
}

QList<GeneralShortcutRow> ShortcutExplorerModel::filteredGeneralRows() const {
    const QString q = query();
    if (q.isEmpty()) return GeneralShortcutRow::all();
    QList<GeneralShortcutRow> rows;
    // The category word is tested too, so "gen" keeps both rows whatever their labels and keys
    // are. Keys are matched as they currently read, defaults included.
    for (const GeneralShortcutRow& row : GeneralShortcutRow::all())
        if (matches(row.label, q) || QStringLiteral("general").contains(q) ||
            matches(ModifierDisplayHelper::displayString(generalKeyCode(row), generalModifiers(row)), q))
            rows << row;
    return rows;
}

// General comes first, then the module categories in their fixed order. A category without a
// matching row is left out, so an empty result means that no shortcut row fits.
QList<ShortcutExplorerModel::FilteredCategory> ShortcutExplorerModel::filtered() const {
    QList<FilteredCategory> out;
    const bool all = selectedCategory == C::all;
    if (all || selectedCategory == C::general) {
        const QList<GeneralShortcutRow> rows = filteredGeneralRows();
        if (!rows.isEmpty()) out.append(FilteredCategory{C::general, rows, {}, {}});
    }
    const QString q = query();
    for (ShortcutCategory c : moduleCategories()) {
        if (!all && selectedCategory != c) continue;
        // Folding comes before the search, so a query keeps or drops a numbered family whole and
        // never breaks it into some of its members.
        const FoldedShortcuts folded = FoldedShortcuts::fold(categoryEntries(c));
        FilteredCategory shown{c, {}, matchingSingles(folded.singles, q), matchingGroups(folded.groups, q)};
        if (!shown.singles.isEmpty() || !shown.groups.isEmpty()) out.append(std::move(shown));
    }
    return out;
}

QList<ShortcutCategory> ShortcutExplorerModel::visibleCategories() const {
    QList<ShortcutCategory> out;
    for (const FilteredCategory& f : filtered()) out << f.category;
    return out;
}

// The search runs the other way round here: the phrase must contain the query. "power" shows the
// profiles, "powerful" does not, and with a chip other than `all` they stay away.
bool ShortcutExplorerModel::showsProfiles() const {
    return selectedCategory == C::all &&
           (query().isEmpty() || QStringLiteral("shortcut profiles power shortcuts").contains(query()));
}

QList<EditableShortcutEntry> ShortcutExplorerModel::categoryEntries(ShortcutCategory category) const {
    QList<EditableShortcutEntry> out;
    for (const EditableShortcutEntry& e : m_entries)
        if (e.category == category) out << e;
    return out;
}

QList<EditableShortcutEntry> ShortcutExplorerModel::filteredSingles(ShortcutCategory category) const {
    return matchingSingles(FoldedShortcuts::fold(categoryEntries(category)).singles, query());
}

QList<NumberedGroup> ShortcutExplorerModel::filteredGroups(ShortcutCategory category) const {
    return matchingGroups(FoldedShortcuts::fold(categoryEntries(category)).groups, query());
}

// Counts ignore the search and the folding: a family of nine adds nine. With 30 entries the `all`
// chip reads 32, the 2 being the general rows.
int ShortcutExplorerModel::count(ShortcutCategory category) const {
    if (category == C::all) return int(m_entries.size()) + 2;
    if (category == C::general) return 2;
    return int(categoryEntries(category).size());
}

QString ShortcutExplorerModel::emptyStateDetail() const {
    return searchText.isEmpty() ? QStringLiteral("Nothing in this category.")
                                : QStringLiteral("Try a different search or category.");
}

quint16 ShortcutExplorerModel::generalKeyCode(const GeneralShortcutRow& row) const {
    return (m_configManager.config().general.*row.keyCodePath).value_or(row.defaultKeyCode);
}

ModifierSet ShortcutExplorerModel::generalModifiers(const GeneralShortcutRow& row) const {
    return (m_configManager.config().general.*row.modifiersPath).value_or(row.defaultModifiers);
}

void ShortcutExplorerModel::setGeneral(const GeneralShortcutRow& row, std::optional<quint16> keyCode,
                                       ModifierSet modifiers) {
    // Key code, then modifiers; a cleared key is stored absent, which reads as the default again.
    m_configManager.updateConfig([&](HaldenConfig& c) { c.general.*row.keyCodePath = keyCode; });
    m_configManager.updateConfig([&](HaldenConfig& c) { c.general.*row.modifiersPath = modifiers; });
}

// The pointer leads into m_entries, so use it at once and don't keep it across reloadEntries() or
// any other change to the list.
const EditableShortcutEntry* ShortcutExplorerModel::entry(const QString& id) const {
    for (const EditableShortcutEntry& e : m_entries)
        if (e.id == id) return &e;
    return nullptr;
}

void ShortcutExplorerModel::setEntry(const QString& id, std::optional<quint16> keyCode, ModifierSet modifiers) {
    ShortcutOverrideSaver::setEntry(m_configManager, m_entries, id, keyCode, modifiers);
}

// Position decides the key: the member at index 2 gets digitKeyCodes[2], and members past the end
// of that table are left alone. Empty modifiers clear the key of each member reached.
void ShortcutExplorerModel::applyGroupModifiers(ModifierSet modifiers, const NumberedGroup& group) {
    const ModifierSet normalized = modifiers.sideNormalized();
    for (int p = 0; p < group.memberIds.size() && p < int(digitKeyCodes.size()); ++p) {
        const std::optional<quint16> key =
            normalized.isEmpty() ? std::nullopt : std::optional<quint16>(digitKeyCodes[p]);
        const QString& id = group.memberIds[p];
        // Looked up afresh for each member and not used after save(), so the list may be replaced
        // in between, as reloadEntries() does when the view hears of changed overrides.
        auto it = std::find_if(m_entries.begin(), m_entries.end(), [&](const EditableShortcutEntry& e) { return e.id == id; });
        if (it != m_entries.end()) {
            it->keyCode = key;
            it->modifiers = normalized;
        }
        // A member that has left the list is saved all the same.
        ShortcutOverrideSaver::save(m_configManager, id, key, normalized);
    }
}

// Reads the live entry first, so an edit shows without folding again; `group.modifiers` dates from
// the folding and serves only when the first member is not in the list.
ModifierSet ShortcutExplorerModel::groupModifiers(const NumberedGroup& group) const {
    if (const EditableShortcutEntry* first = entry(group.memberIds.value(0))) return first->modifiers;
    return group.modifiers;
}

// Checks against the manager's current configuration and overrides, not against m_entries, so the
// answer doesn't depend on the last reload. `excludingId` is the row being recorded.
std::optional<QString> ShortcutExplorerModel::conflicts(quint16 keyCode, ModifierSet modifiers,
                                                       const QString& excludingId) const {
    return ShortcutConflictChecker::conflictName(keyCode, modifiers, excludingId, m_configManager.config(),
                                                 m_configManager.shortcutOverrides());
}
