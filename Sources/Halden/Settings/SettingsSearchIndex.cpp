/*
 * Builds a flat list of searchable rows from the configuration and searches it by text or by key
 * combination. `buildIndex` makes the list anew for each search, so a changed configuration shows
 * up in the next one. `results` looks for the query in titles, subtitles and keywords, and
 * `shortcutResults` compares key and modifiers. `groupedResults` joins both kinds of hit and sorts
 * them into the sections the sidebar lists. Keywords have to be lower-case throughout, because the
 * text search lowers the query but not the keywords.
 */
#include "Halden/Settings/SettingsSearchIndex.h"

#include "Halden/Settings/AI/AIProcessingPane.h"
#include "Halden/Settings/Features/AppleShortcutsPane.h"
#include "Halden/Settings/SettingsPaneSearchRows.h"

#include "HaldenCore/Config/HaldenConfig.h"
#include "HaldenCore/Core/TextTrim.h"
#include "HaldenCore/Shortcuts/KeyCode.h"
#include "HaldenCore/Shortcuts/ShortcutText.h"

#include <QSet>

#include <algorithm>

namespace SettingsSearchIndex {
namespace {

using FixedRow = SettingsPaneSearchRows::Text;

using S = SettingsSection;

// clang-format off
const FixedRow appleShortcutsRows[] = {
    {"shortcuts.apple", "Apple Shortcuts", "Run shortcuts from the palette", SettingsSections::appleShortcuts, "square.stack.3d.up", "apple shortcuts run refresh list automation workflow shortcuts found shortcuts app open shortcuts"},
};
// Added last by `buildIndex`, and grouping keeps index order, so these rows come at the end of
// their sections' hits.
const FixedRow closingRows[] = {
    {"general.licenses", "Open Source Licenses", nullptr, S::general, "doc.text", "open source licenses license credits third party notices attribution acknowledgements legal"},
    {"advanced.feedback", "Feedback Host", "Send Feedback", S::advanced, "exclamationmark.bubble", "feedback send report bug token host url"},
    {"shortcuts.profiles", "Shortcut Profiles", "Power Shortcuts", S::shortcuts, "bolt", "profile preset power shortcuts hyperkey hyper key caps lock import export download current shortcuts backup share"},
};
// clang-format on


// Subtitle, keywords and key of a row that has its own shortcut.
void setShortcut(SettingsSearchResult& row, quint16 keyCode, ModifierSet modifiers) {
    row.subtitle = shortcutHint(keyCode, modifiers);
    // Replaces the keywords instead of adding to them, so a caller adds its own words afterwards,
    // as `buildIndex` does with a launcher alias.
    row.keywords = shortcutKeywords(keyCode, modifiers);
    row.rawKeyCode = keyCode;
    row.rawModifiers = modifiers;
}

void appendWord(QString& keywords, const QString& word) {
    // Keeps words apart without a leading space: "shift k" and "mail" give "shift k mail", while
    // empty keywords give "mail".
    if (!keywords.isEmpty()) keywords += u' ';
    keywords += word;
}

SettingsSearchResult bindingRow(const AppLauncherBinding& b, const QString& prefix, SettingsSection section,
                                const QString& icon) {
    SettingsSearchResult row;
    row.id = prefix + b.id;
    row.title = b.displayName;
    row.section = section;
    row.iconSystemName = icon;
    // Without a key the row keeps no subtitle, no keywords and no key code, so it is found by its
    // title and passed over by key searches.
    if (b.keyCode) setShortcut(row, *b.keyCode, b.effectiveModifiers());
    return row;
}

// Hints, keywords and key matching all go through this reduction, so two modifier sets that reduce
// to the same types count as the same combination.
AbstractModifierTypes families(ModifierSet modifiers) { return modifiers.sideNormalized().abstractTypes(); }

} // namespace

QString trimmedQuery(const QString& query) {
    // Trims the ends only; `results` does the lower-casing.
    return TextTrim::spacesAndTabs(query).toString();
}

std::optional<QString> shortcutHint(quint16 keyCode, ModifierSet modifiers) {
    QStringList words = ShortcutText::modifierWords(families(modifiers));
    // A key code without a name adds no word. If there are no modifiers either, the result is
    // unset instead of an empty string, so the row shows no subtitle.
    if (KeyCode::name(keyCode)) words << ShortcutText::keyName(keyCode);
    if (words.isEmpty()) return std::nullopt;
    return words.join(ShortcutText::separator);
}

QString shortcutKeywords(quint16 keyCode, ModifierSet modifiers) {
    const AbstractModifierTypes types = families(modifiers);
    QStringList words;
    // Each modifier brings all its usual names, so any of them finds the row. The words stand in a
    // fixed order with the key last, and the query is matched as one run of text: Control and
    // Shift with a key named "K" give "ctrl control shift k", which the query "control shift k"
    // matches.
    if (types.contains(AbstractModifierTypes::control)) words << QStringLiteral("ctrl") << QStringLiteral("control");
    if (types.contains(AbstractModifierTypes::option))
        words << QStringLiteral("opt") << QStringLiteral("option") << QStringLiteral("alt");
    if (types.contains(AbstractModifierTypes::shift)) words << QStringLiteral("shift");
    // "super" is the word this desktop shows for Command.
    if (types.contains(AbstractModifierTypes::command))
        words << QStringLiteral("cmd") << QStringLiteral("command") << QStringLiteral("super");
    if (const auto name = KeyCode::name(keyCode)) words << name->toLower();
    return words.join(u' ');
}

QList<SettingsSearchResult> buildIndex(const HaldenConfig& config, const QList<ShortcutBinding>& shortcutOverrides) {
    QList<SettingsSearchResult> rows;
    // Every section gets a row here, listed or not; `groupedResults` later drops those the sidebar
    // does not list.
    for (SettingsSection s : SettingsSections::allCases()) {
        SettingsSearchResult row;
        row.id = QStringLiteral("section.") + SettingsSections::rawValue(s);
        row.title = SettingsSections::title(s);
        row.section = s;
        row.iconSystemName = SettingsSections::iconName(s);
        rows << row;
    }
    for (const AppLauncherBinding& b : config.applicationLauncher.bindings) {
        // Launcher bindings that open a website get no row from this loop.
        if (b.websiteURL) continue;
        SettingsSearchResult row = bindingRow(b, QStringLiteral("app."), S::applications,
                                              b.folderPath ? QStringLiteral("folder.fill") : QStringLiteral("app.badge.checkmark"));
        // Comes after `bindingRow`, which may have replaced the keywords with those of the
        // shortcut. Lower-cased here because the search does not do it.
        if (b.alias && !b.alias->isEmpty()) appendWord(row.keywords, b.alias->toLower());
        rows << row;
    }
    for (const AppLauncherBinding& b : config.finder.folderShortcuts)
        rows << bindingRow(b, QStringLiteral("finder."), S::finder, QStringLiteral("folder.fill"));
    for (const CustomAIAction& a : config.aiProcessing.customActions) {
        SettingsSearchResult row;
        row.id = QStringLiteral("ai.") + a.id;
        row.title = a.displayName;
        row.section = SettingsSections::aiProcessing;
        row.iconSystemName = QStringLiteral("sparkles");
        // Needs both values: an action with a key but no modifiers set is listed without a
        // shortcut.
        if (a.keyCode && a.modifiers) setShortcut(row, *a.keyCode, *a.modifiers);
        rows << row;
    }
    for (const WebSearchSite& site : config.webSearch.sites) {
        SettingsSearchResult row;
        row.id = QStringLiteral("web.") + site.id;
        row.title = site.displayName;
        row.section = S::webSearch;
        row.iconSystemName = site.iconName;
        row.keywords = site.trigger.toLower();
        if (site.alias && !site.alias->isEmpty()) row.keywords += u' ' + site.alias->toLower();
        if (site.keyCode) {
            const ModifierSet modifiers = site.effectiveModifiers();
            row.subtitle = shortcutHint(*site.keyCode, modifiers);
            // Added by hand instead of through `setShortcut`, which would drop the trigger and
            // alias already there. Trigger "g", alias "Goog" and Shift with a key named "K" give
            // "g goog shift k".
            row.keywords += u' ' + shortcutKeywords(*site.keyCode, modifiers);
            row.rawKeyCode = site.keyCode;
            row.rawModifiers = modifiers;
        } else {
            // With no combination to show, the subtitle holds the trigger of a search site or the
            // address template of any other. Subtitles are searched too, so part of that address
            // finds the site.
            row.subtitle = site.isSearchSite() ? QStringLiteral("Trigger: ") + site.trigger : site.urlTemplate;
        }
        rows << row;
    }
    if (config.shortcuts.enabled) SettingsPaneSearchRows::append(rows, appleShortcutsRows);
    SettingsSearchResult browser;
    browser.id = QStringLiteral("general.defaultBrowser");
    browser.title = QStringLiteral("Default Browser");
    // The fallback text is searchable like any subtitle, so "system" finds this row while no
    // browser is set.
    browser.subtitle = config.general.defaultBrowserBundleId.value_or(QStringLiteral("System Default"));
    browser.section = S::general;
    browser.iconSystemName = QStringLiteral("globe");
    browser.keywords = QStringLiteral("browser default safari chrome firefox edge brave arc");
    rows << browser;
    // These rows already leave out unlisted sections, unlike the ones built above.
    rows << SettingsPaneSearchRows::all(config, shortcutOverrides);
    SettingsPaneSearchRows::append(rows, closingRows);
    return rows;
}

QList<SettingsSearchResult> results(const QString& query, const HaldenConfig& config,
                                    const QList<ShortcutBinding>& shortcutOverrides) {
    const QString needle = trimmedQuery(query).toLower();
    // An empty string is contained in every text, so without this test a blank query would return
    // the whole index.
    if (needle.isEmpty()) return {};
    QList<SettingsSearchResult> found;
    for (const SettingsSearchResult& row : buildIndex(config, shortcutOverrides)) {
        // Title and subtitle are lowered for the comparison, so they may keep their capitals for
        // display.
        if (row.title.toLower().contains(needle) || (row.subtitle && row.subtitle->toLower().contains(needle)) ||
            row.keywords.contains(needle))
            found << row;
    }
    return found;
}

QList<SettingsSearchResult> shortcutResults(quint16 keyCode, ModifierSet modifiers, const HaldenConfig& config,
                                            const QList<ShortcutBinding>& shortcutOverrides) {
    const AbstractModifierTypes pressed = families(modifiers);
    // The modifiers must be equal, not merely included: pressing Shift with a key does not find a
    // row that needs Control and Shift with it.
    const auto matches = [&](quint16 key, ModifierSet mods) { return key == keyCode && families(mods) == pressed; };
    QList<SettingsSearchResult> found;
    for (const SettingsSearchResult& row : buildIndex(config, shortcutOverrides)) {
        // Tests whether a key is set, not its value, so key code 0 counts as a key like any other.
        const bool own = row.rawKeyCode && row.rawModifiers && matches(*row.rawKeyCode, *row.rawModifiers);
        // A row may stand for several combinations; one match among them is enough, and the row is
        // still added once.
        const bool member = std::any_of(row.memberCombinations.cbegin(), row.memberCombinations.cend(),
                                        [&](const auto& c) { return matches(c.first, c.second); });
        if (own || member) found << row;
    }
    return found;
}

QList<std::pair<SettingsSection, QList<SettingsSearchResult>>> groupedResults(const QString& query,
                                                                              std::optional<quint16> keyCode,
                                                                              ModifierSet modifiers,
                                                                              const HaldenConfig& config,
                                                                              const QList<ShortcutBinding>& shortcutOverrides) {
    QList<SettingsSearchResult> all;
    if (!trimmedQuery(query).isEmpty()) all = results(query, config, shortcutOverrides);
    if (keyCode) {
        // Text and key hits are joined, not intersected. A row found both ways stays at its place
        // among the text hits: if text finds a and b and the key finds b and c, the list is a, b,
        // c.
        QSet<QString> seen;
        for (const auto& row : all) seen.insert(row.id);
        for (const auto& row : shortcutResults(*keyCode, modifiers, config, shortcutOverrides))
            if (!seen.contains(row.id)) all << row;
    }
    QList<std::pair<SettingsSection, QList<SettingsSearchResult>>> groups;
    // Groups follow the order of the sections, and rows within a group keep the order of the
    // joined list.
    for (SettingsSection s : SettingsSections::allCases()) {
        if (!SettingsSections::isListed(s, config)) continue;
        QList<SettingsSearchResult> rows;
        for (const auto& row : all)
            if (row.section == s) rows << row;
        // A section without hits gives no group, so callers never get an empty one.
        if (!rows.isEmpty()) groups.append({s, rows});
    }
    return groups;
}

} // namespace SettingsSearchIndex
