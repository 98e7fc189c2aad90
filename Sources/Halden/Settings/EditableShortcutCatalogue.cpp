/*
 * Builds the list of shortcuts a user may re-bind, writes an edit back as an override, and folds
 * numbered runs of entries into one row. allDefaults() calls one builder per feature, and the
 * builders append to the same list. setEntry() changes a listed row and hands it to save(), which
 * looks the id up in a fresh catalogue and rewrites the stored overrides; applyShortcutOverrides()
 * lays such overrides over a list again. The entry id ties these steps together: it finds the row,
 * selects the module name by its prefix and decides by its ending whether the row belongs to a
 * numbered family.
 */
#include "Halden/Settings/EditableShortcutCatalogue.h"

#include "AITextProcessing/BuiltInActions.h"
#include "ApplicationLauncher/AppLaunchService.h"
#include "ApplicationLauncher/ApplicationLauncherModule.h"
#include "ApplicationLauncher/FinderActions.h"
#include "Halden/Settings/DictationShortcuts.h"
#include "Halden/Settings/SettingsPanes.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Config/HaldenConfig.h"

#include <QHash>
#include <QSet>

#include <climits>

namespace {

using C = ShortcutCategory;

// raw is the text that rawValue() gives out and fromRawValue() reads back, so after a change to
// it, text kept from before no longer matches. title and symbol take no part in that match.
struct CategoryInfo {
    C category;
    const char* raw;
    const char* title;
    const char* symbol;
};

// info() indexes this table with the enum's integer value, so the rows must stand in the order in
// which ShortcutCategory declares its values. For example, finder is the sixth value, so
// int(C::finder) is 5 and categoryTable[5] must be the finder row. A new category needs its row at
// the matching position.
constexpr CategoryInfo categoryTable[] = {
    {C::all, "all", "All", "keyboard"},
    {C::general, "general", "General", "command"},
    {C::windowManagement, "windowManagement", "Window Management", "macwindow.on.rectangle"},
    {C::clipboard, "clipboard", "Clipboard", "doc.on.clipboard"},
    {C::applications, "applications", "Applications", "app.badge.checkmark"},
    {C::finder, "finder", "File Manager", "folder"},
    {C::aiActions, "aiActions", "AI Actions", "sparkles"},
    {C::voiceTranscription, "voiceTranscription", "Voice Transcription", "mic.fill"},
    {C::integrations, "integrations", "Integrations", "puzzlepiece.extension"},
};

const CategoryInfo& info(C category) { return categoryTable[int(category)]; }

constexpr ModifierSet control = ModifierSet::control;
constexpr ModifierSet shift = ModifierSet::shift;
constexpr ModifierSet option = ModifierSet::option;
constexpr ModifierSet command = ModifierSet::command;

// Fills in what the builders share: side-agnostic matching, no note, and available set to true.
// The braces fill the struct by position, so the result depends on the order of the fields in
// EditableShortcutEntry. A builder that needs a note or an unavailable row changes the returned
// copy.
EditableShortcutEntry entry(const QString& id, C category, const QString& module, const QString& action,
                            std::optional<quint16> keyCode, ModifierSet modifiers) {
    return {id, category, module, action, keyCode, modifiers, ModifierMatchStrategy::sideAgnostic, std::nullopt, true};
}

// A row without a key code still carries the control, option and command modifiers, so a test for
// a default binding has to look at keyCode and not at modifiers.
void windowActions(QList<EditableShortcutEntry>& out) {
    const struct {
        const char* id;
        const char* action;
        std::optional<quint16> key;
    } rows[] = {
        {"window.leftHalf", "Left Half", 123},
        {"window.rightHalf", "Right Half", 124},
        {"window.topHalf", "Top Half", 126},
        {"window.bottomHalf", "Bottom Half", 125},
        {"window.center", "Center", 8},
        {"window.fullscreen", "Fullscreen", 36},
        {"window.topLeftQuarter", "Top-Left Quarter", std::nullopt},
        {"window.topRightQuarter", "Top-Right Quarter", std::nullopt},
        {"window.bottomLeftQuarter", "Bottom-Left Quarter", std::nullopt},
        {"window.bottomRightQuarter", "Bottom-Right Quarter", std::nullopt},
        {"window.leftThird", "Left Third", std::nullopt},
        {"window.middleThird", "Middle Third", std::nullopt},
        {"window.rightThird", "Right Third", std::nullopt},
        {"window.leftTwoThirds", "Left Two-Thirds", std::nullopt},
        {"window.rightTwoThirds", "Right Two-Thirds", std::nullopt},
        {"window.restore", "Restore Previous", 51},
    };
    for (const auto& r : rows)
        // The rows show and store what the window module really registers.
        out << entry(QString::fromLatin1(r.id), C::windowManagement, QStringLiteral("Window Management"),
                     QString::fromLatin1(r.action), r.key, control | option | command);
}

// Adds the palette shortcut and then four families of nine, 37 entries in all. The family ids end
// in a dot and a digit, the shape that numberedPrefix() looks for, so fold() can turn each nine
// into one row.
void clipboardFamilies(QList<EditableShortcutEntry>& out) {
    out << entry(QStringLiteral("clipboard.togglePalette"), C::clipboard, QStringLiteral("Clipboard"),
                 QStringLiteral("Toggle Clipboard Palette"), 9, command | shift);
    const struct {
        const char* prefix;
        const char* module;
        const char* before;
        const char* after;
        ModifierSet modifiers;
    } families[] = {
        {"clipboard.directPaste.", "Clipboard", "Paste Entry #", "", control | shift},
        {"clipboard.pasteReverse.", "Clipboard", "Paste Last ", " Entries (Oldest First)", control | option | shift},
        {"downloads.paste.", "Downloads Paste", "Paste Download #", "", option | shift},
        {"downloads.pasteReverse.", "Downloads Paste", "Paste Last ", " Downloads (Oldest First)",
         command | option | shift},
    };
    // For the second family and n = 3 the id is clipboard.pasteReverse.3, the label is "Paste Last
    // 3 Entries (Oldest First)" and the key is digitKeyCodes[2]. The two downloads families are
    // filed under the clipboard category as well, but under their own module name.
    for (const auto& f : families)
        for (int n = 1; n <= 9; ++n)
            out << entry(QString::fromLatin1(f.prefix) + QString::number(n), C::clipboard, QString::fromLatin1(f.module),
                         QString::fromLatin1(f.before) + QString::number(n) + QString::fromLatin1(f.after),
                         digitKeyCodes[n - 1], f.modifiers);
}

void applications(QList<EditableShortcutEntry>& out) {
    // Whatever modifiers a default binding stores, its row carries Ctrl+Alt+Super. Its note names the
    // application that answers here ("Firefox ESR"), or says that none does and so the key does nothing: such a
    // binding registers nothing.
    const AppLaunchService& launch = AppLaunchService::shared();
    for (const AppLauncherBinding& b : AppLauncherConfig::defaultBindings()) {
        const auto app = launch.installedApplication(b.bundleId);
        EditableShortcutEntry e = entry(QStringLiteral("appLauncher.") + b.bundleId, C::applications,
                                        QStringLiteral("Application Launcher"), b.displayName, b.keyCode,
                                        control | option | command);
        // The note is set on every row here. With no application and no text from
        // inactiveKeyNote() it is an empty string, not nullopt.
        e.note = app ? app->name : launch.inactiveKeyNote(b.bundleId, b.displayName).value_or(QString());
        e.available = app.has_value();
        out << e;
    }
}

void finderActions(QList<EditableShortcutEntry>& out) {
    // The launcher's own list, so names and defaults cannot drift apart; an action that cannot work here says so
    // (it registers nothing).
    const bool readsSelection = FinderActions::shared().canReadSelection();
    for (const ApplicationLauncherModule::FinderAction& a : ApplicationLauncherModule::finderActions()) {
        EditableShortcutEntry e = entry(a.id, C::finder, QStringLiteral("File Manager"), a.displayName, a.keyCode, a.modifiers);
        // The row stays in the list with its default key and is only marked. An action that does
        // not read the selection remains available even where reading it is impossible.
        if (a.readsSelection && !readsSelection) {
            e.note = QStringLiteral("Not available on this system");
            e.available = false;
        }
        out << e;
    }
}

void aiActions(QList<EditableShortcutEntry>& out) {
    for (const AIAction& a : BuiltInActions::all())
        out << entry(a.id, C::aiActions, QStringLiteral("AI Text Processing"), a.displayName, a.keyCode, a.modifiers);
}

// The profiles come from the configuration, so this part of the catalogue grows and shrinks with
// them. A profile without stored modifiers gets an empty set. The extra shortcuts start without a
// key, so they have one only after an edit or an override.
void dictation(QList<EditableShortcutEntry>& out, const HaldenConfig& config) {
    const QString module = QStringLiteral("Voice Transcription");
    for (const DictationProfile& p : config.transcription.profiles)
        out << entry(p.shortcutId(), C::voiceTranscription, module, DictationShortcuts::shortcutName(p), p.keyCode,
                     p.modifiers.value_or(ModifierSet()));
    for (const auto& [id, name] : DictationShortcuts::extraShortcuts())
        out << entry(id, C::voiceTranscription, module, name, std::nullopt, ModifierSet());
}

// The integrations' own shortcuts, from their sections' entries in section order.
void integrations(QList<EditableShortcutEntry>& out) {
    // A section may have no shortcuts function, so it is tested before the call.
    for (const SettingsPaneEntry& e : SettingsPanes::entries())
        if (e.shortcuts) out << e.shortcuts();
}

// An optional sign, then decimal digits only, without overflow.
std::optional<qint64> readInteger(QStringView text) {
    if (text.isEmpty()) return std::nullopt;
    bool negative = false;
    if (text.front() == u'+' || text.front() == u'-') {
        negative = text.front() == u'-';
        text = text.mid(1);
    }
    // The second emptiness test catches a lone sign. Eighteen digits make at most
    // 999,999,999,999,999,999, which is below the qint64 limit of about 9.2 × 10^18, so the loop
    // cannot overflow. Leading zeros count towards the length.
    if (text.isEmpty() || text.size() > 18) return std::nullopt;
    qint64 value = 0;
    for (QChar c : text) {
        // Compares with the ASCII digits, so digits of other scripts are refused; QChar::isDigit()
        // would let them through and the subtraction below would give a wrong value.
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return negative ? -value : value;
}

} // namespace

namespace ShortcutCategories {

// The list is built on the first call and kept for the life of the program, so the returned
// reference stays valid. Its order is that of categoryTable.
const QList<ShortcutCategory>& allCases() {
    static const QList<ShortcutCategory> cases = [] {
        QList<ShortcutCategory> list;
        for (const auto& i : categoryTable) list << i.category;
        return list;
    }();
    return cases;
}

QString rawValue(ShortcutCategory category) { return QString::fromLatin1(info(category).raw); }

// The match is exact, including case: "finder" gives C::finder, while "Finder" gives nullopt.
std::optional<ShortcutCategory> fromRawValue(const QString& raw) {
    for (const auto& i : categoryTable)
        if (raw == QLatin1String(i.raw)) return i.category;
    return std::nullopt;
}

QString title(ShortcutCategory category) { return QString::fromLatin1(info(category).title); }
QString symbolName(ShortcutCategory category) { return QString::fromLatin1(info(category).symbol); }

} // namespace ShortcutCategories

// The order of these calls is the order of the rows. save() takes the first entry with a matching
// id, so for an id that occurs twice the earlier builder wins. Application notes and availability
// reflect the moment of the call, so a kept list can fall behind the system.
QList<EditableShortcutEntry> EditableShortcutEntry::allDefaults(const HaldenConfig& config) {
    QList<EditableShortcutEntry> out;
    windowActions(out);
    clipboardFamilies(out);
    applications(out);
    finderActions(out);
    aiActions(out);
    dictation(out, config);
    integrations(out);
    return out;
}

namespace ShortcutOverrideSaver {

// The prefixes include their dot, so the whole first segment of the id has to match. The "finder."
// and "appLauncher." ids lead to the same module. No prefix here begins another, so the order of
// the rows does not matter.
QString moduleId(const QString& entryId) {
    const struct {
        const char* prefix;
        const char* module;
    } table[] = {{"window.", "windowManagement"},     {"clipboard.", "clipboardManager"},
                 {"downloads.", "downloadsPaste"},     {"appLauncher.", "applicationLauncher"},
                 {"finder.", "applicationLauncher"}, {"ai.", "aiTextProcessing"},
                 {"yourls.", "yourls"}};
    for (const auto& row : table)
        if (entryId.startsWith(QLatin1String(row.prefix))) return QString::fromLatin1(row.module);
    return QStringLiteral("unknown");
}

void save(ConfigManager& configManager, const QString& entryId, std::optional<quint16> keyCode, ModifierSet modifiers) {
    ShortcutBinding binding;
    binding.id = entryId;
    binding.moduleId = moduleId(entryId);
    binding.displayName = entryId;
    // Together with the name above, this is the fallback for an id outside the catalogue: the id
    // serves as the name and matching is exact. A catalogue entry replaces both.
    binding.matchStrategy = ModifierMatchStrategy::exact;
    // The catalogue is built from the current configuration so that the shortcuts of dictation
    // profiles are found too. Only the label and the match strategy are taken from it; key and
    // modifiers are the caller's.
    for (const EditableShortcutEntry& e : EditableShortcutEntry::allDefaults(configManager.config()))
        if (e.id == entryId) {
            binding.displayName = e.action;
            binding.matchStrategy = e.matchStrategy;
            break;
        }
    binding.keyCode = keyCode;
    binding.modifiers = modifiers;
    // The edit is made on a copy of the whole list, which is then handed back in one call. An
    // existing override is replaced as a whole, so its stored name and match strategy are renewed
    // along with the key.
    QList<ShortcutBinding> overrides = configManager.shortcutOverrides();
    auto it = std::find_if(overrides.begin(), overrides.end(), [&](const ShortcutBinding& b) { return b.id == entryId; });
    if (it != overrides.end()) *it = binding;
    else overrides << binding;
    configManager.setShortcutOverrides(overrides);
}

void setEntry(ConfigManager& configManager, QList<EditableShortcutEntry>& entries, const QString& entryId,
              std::optional<quint16> keyCode, ModifierSet modifiers) {
    auto it = std::find_if(entries.begin(), entries.end(), [&](const EditableShortcutEntry& e) { return e.id == entryId; });
    if (it == entries.end()) return;
    // Side-agnostic matching does not tell left from right, so the side is dropped before storing.
    // The row and save() get the same value, which keeps the list and the stored override in
    // agreement.
    const ModifierSet stored =
        it->matchStrategy == ModifierMatchStrategy::sideAgnostic ? modifiers.sideNormalized() : modifiers;
    it->keyCode = keyCode;
    it->modifiers = stored;
    save(configManager, entryId, keyCode, stored); // reloads the lists: `it` is not used past this point
}

} // namespace ShortcutOverrideSaver

namespace ShortcutFamilies {

// "clipboard.directPaste.3" gives "clipboard.directPaste". "window.leftHalf" gives nullopt because
// "leftHalf" is no number, and an ending of ".10" does so because 10 is out of range. Endings such
// as "+3" or "03" read as 3 and count as well.
std::optional<QString> numberedPrefix(const QString& id) {
    const qsizetype dot = id.lastIndexOf(u'.');
    if (dot < 0) return std::nullopt;
    const auto n = readInteger(QStringView(id).mid(dot + 1));
    if (!n || *n < 1 || *n > 9) return std::nullopt;
    return id.left(dot);
}

int digitSuffix(const QString& id) {
    const qsizetype dot = id.lastIndexOf(u'.');
    if (dot < 0) return 0;
    const auto n = readInteger(QStringView(id).mid(dot + 1));
    // The range test comes before the cast, so a number too large for int gives 0 and not a
    // truncated value.
    return n && *n >= INT_MIN && *n <= INT_MAX ? int(*n) : 0;
}

// "Paste Entry #1" becomes "Paste Entry #N" by the first pattern, and "Paste Last 1 Entries
// (Oldest First)" becomes "Paste Last N Entries (Oldest First)" by the second. A label without any
// of the patterns comes back unchanged.
QString familyLabel(const QString& firstAction) {
    QString label = firstAction;
    label.replace(QStringLiteral(" #1"), QStringLiteral(" #N"));
    label.replace(QStringLiteral(" 1 "), QStringLiteral(" N "));
    label.replace(QStringLiteral(" 1)"), QStringLiteral(" N)"));
    return label;
}

} // namespace ShortcutFamilies

FoldedShortcuts FoldedShortcuts::fold(const QList<EditableShortcutEntry>& entries) {
    // The first pass collects the members of each family, because whether a family is complete is
    // known only after the last entry. The pointers refer into entries, which must not change
    // while they are in use. prefixes gets one element per entry, so the second pass can share its
    // index.
    QHash<QString, QList<const EditableShortcutEntry*>> byPrefix;
    QList<std::optional<QString>> prefixes;
    for (const EditableShortcutEntry& e : entries) {
        prefixes << ShortcutFamilies::numberedPrefix(e.id);
        if (prefixes.last()) byPrefix[*prefixes.last()] << &e;
    }
    FoldedShortcuts out;
    QSet<QString> taken;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const std::optional<QString>& prefix = prefixes[i];
        // A family with eight or ten members is not folded; its entries remain single rows.
        const bool complete = prefix && byPrefix.value(*prefix).size() == 9;
        if (!complete) {
            out.singles << entries[i];
            continue;
        }
        // The group was added when its first member came by, so the other eight are passed over
        // here.
        if (taken.contains(*prefix)) continue;
        taken.insert(*prefix);
        QList<const EditableShortcutEntry*> members = byPrefix.value(*prefix);
        // Members may arrive in any order. After the sort the lowest digit comes first, and its
        // label, module, modifiers and match strategy stand for the whole group; familyLabel()
        // looks for a 1, so it depends on this order.
        std::stable_sort(members.begin(), members.end(), [](auto* a, auto* b) {
            return ShortcutFamilies::digitSuffix(a->id) < ShortcutFamilies::digitSuffix(b->id);
        });
        NumberedGroup group{*prefix, ShortcutFamilies::familyLabel(members.first()->action), members.first()->module, {},
                            members.first()->modifiers, members.first()->matchStrategy};
        for (auto* m : members) group.memberIds << m->id;
        out.groups << group;
    }
    return out;
}

QList<EditableShortcutEntry> applyShortcutOverrides(QList<EditableShortcutEntry> entries,
                                                    const QList<ShortcutBinding>& overrides) {
    for (const ShortcutBinding& o : overrides) {
        auto it = std::find_if(entries.begin(), entries.end(), [&](const EditableShortcutEntry& e) { return e.id == o.id; });
        if (it == entries.end()) continue;
        // An override without a key removes the default key, which is how a cleared shortcut stays
        // cleared. Label, match strategy, note and availability remain as the catalogue set them.
        it->keyCode = o.keyCode;
        it->modifiers = o.modifiers;
    }
    return entries;
}
