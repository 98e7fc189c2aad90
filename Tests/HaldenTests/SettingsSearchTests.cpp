// The settings search index: rows from the configuration, text and key-combination matching, grouping.
#include "ModuleSections.h"
#include "Halden/Settings/EditableShortcutCatalogue.h"
#include "Halden/Settings/SettingsPaneSearchRows.h"
#include "Halden/Settings/SettingsSearchIndex.h"
#include "HaldenCore/Config/HaldenConfig.h"
#include "HaldenCore/Shortcuts/KeyCode.h"
#include "HaldenCore/Shortcuts/ShortcutText.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "Platform/PlatformRegistry.h"
#include "Support/FakeAppleShortcuts.h"
#include "EverySectionOn.h"

#include <gtest/gtest.h>

namespace {

using S = SettingsSection;

// Key and modifiers are separate optionals, so a test can build an action with one half of a
// shortcut; nullopt means not set, which is different from an empty modifier set.
CustomAIAction action(const QString& id, std::optional<quint16> key, std::optional<ModifierSet> modifiers) {
    CustomAIAction a;
    a.id = id;
    a.displayName = "Action " + id;
    a.keyCode = key;
    a.modifiers = modifiers;
    return a;
}

// The template decides the kind of site: with {query} in it the site is a search, without it a
// bookmark. No modifiers are passed, so a site with a key falls back on the launcher's default
// ones.
WebSearchSite site(const QString& id, const QString& trigger, const QString& urlTemplate, std::optional<quint16> key) {
    WebSearchSite s;
    s.id = id;
    s.trigger = trigger;
    s.displayName = "Site " + id;
    s.urlTemplate = urlTemplate;
    s.iconName = "globe";
    s.keyCode = key;
    return s;
}

// A small configuration with one row of every kind.
HaldenConfig fixture() {
    // Starts from the defaults and replaces whole lists, so the ids that the tests expect from
    // those lists are known exactly.
    HaldenConfig c = HaldenConfig::defaultConfig();
    // Four kinds of binding: an application with a key and the short name "Ed", a folder with a
    // path, a website with a URL, and an application without a key. None sets modifiers, so the
    // first three use the defaults for their kind.
    c.applicationLauncher.bindings = {
        AppLauncherBinding::make("editor", KeyCode::j, std::nullopt, "org.editor", "Editor", std::nullopt, std::nullopt,
                                 std::nullopt, "Ed"),
        AppLauncherBinding::make("dl", KeyCode::d, std::nullopt, "", "Downloads", "~/Downloads"),
        AppLauncherBinding::make("site", KeyCode::w, std::nullopt, "", "Site Link", std::nullopt, "https://example.org"),
        AppLauncherBinding::make("plain", std::nullopt, std::nullopt, "org.plain", "Plain"),
    };
    // Has modifiers of its own, stored for the right side, so a test can press the left side and
    // still expect a match.
    c.finder.folderShortcuts = {AppLauncherBinding::make("docs", KeyCode::o, ModifierSet::rightCommand, "", "Documents",
                                                         "~/Documents", std::nullopt, std::nullopt, "papers")};
    c.aiProcessing.enabled = true;
    // "half" has a key but no modifiers and "full" has both, which separates an incomplete
    // shortcut from a usable one.
    c.aiProcessing.customActions = {action("half", KeyCode::h, std::nullopt),
                                    action("full", KeyCode::k, ModifierSet::leftCommand | ModifierSet::leftShift)};
    // The capital G shows where case is kept and where it is folded, and key code 105 is one that
    // has no name to display.
    c.webSearch.sites = {site("g", "G", "https://g.example/?q={query}", std::nullopt),
                         site("mark", "m", "https://bookmark.example", std::nullopt),
                         site("keyed", "k", "https://k.example/{query}", quint16(105))};
    c.transcription.enabled = true;
    // Without a browser id the row reads "System Default"; the text query "system" relies on that.
    c.general.defaultBrowserBundleId.reset();
    return c;
}

// Keeps the order and any duplicates, so comparing id lists also checks position and that a row
// appears once.
QStringList ids(const QList<SettingsSearchResult>& rows) {
    QStringList list;
    for (const auto& r : rows) list << r.id;
    return list;
}

TEST(SettingsSearch, IndexRowsFromTheConfiguration) {
    const QList<SettingsSearchResult> rows = SettingsSearchIndex::buildIndex(fixture());
    const QStringList all = ids(rows);
    EXPECT_EQ(all.mid(0, 2), QStringList({"section.general", "section.shortcuts"}));
    // The section rows come first, one for each of the 28 sections at positions 0 to 27, so the
    // first row built from a binding is at 28. Adding a section moves this position.
    EXPECT_EQ(all.mid(28, 3), QStringList({"app.editor", "app.dl", "app.plain"})); // no website binding
    EXPECT_EQ(all.last(), "shortcuts.profiles");

    // The id must be in the index: indexOf gives -1 for a missing one, and at() does not accept
    // that.
    auto row = [&](const QString& id) { return rows.at(all.indexOf(id)); };
    // Unset launcher modifiers are the defaults: Ctrl+Alt+Super for applications, Shift+Super for folders.
    EXPECT_EQ(row("app.editor").subtitle, "Ctrl+Alt+Super+J");
    // Every modifier contributes all its spellings, so "cmd", "super" and "command" find the same
    // row. The key's name follows, then the binding's short name in lower case.
    EXPECT_EQ(row("app.editor").keywords, "ctrl control opt option alt cmd command super j ed");
    EXPECT_EQ(row("app.dl").subtitle, "Shift+Super+D");
    EXPECT_EQ(row("app.dl").iconSystemName, "folder.fill");
    // Without a key there is no subtitle at all, and the default modifiers are not shown on their
    // own.
    EXPECT_EQ(row("app.plain").subtitle, std::nullopt);
    EXPECT_TRUE(row("app.plain").keywords.isEmpty());
    // An action needs both halves of its shortcut.
    EXPECT_EQ(row("ai.half").subtitle, std::nullopt);
    EXPECT_EQ(row("ai.half").rawKeyCode, std::nullopt);
    // The raw modifiers keep their sides; it is the matching of a pressed combination that
    // disregards them.
    EXPECT_EQ(row("ai.full").rawModifiers, ModifierSet::leftCommand | ModifierSet::leftShift);
    // Sites: trigger subtitle for search templates, the template for bookmarks; a key without a name.
    EXPECT_EQ(row("web.g").subtitle, "Trigger: G");
    // The subtitle keeps the trigger as stored, "G", while the keywords hold it in lower case.
    EXPECT_EQ(row("web.g").keywords, "g");
    EXPECT_EQ(row("web.mark").subtitle, "https://bookmark.example");
    // Key 105 has no name, so the subtitle stops after the modifiers and the keywords below gain
    // no word for the key.
    EXPECT_EQ(row("web.keyed").subtitle, "Ctrl+Alt+Super");
    EXPECT_EQ(row("web.keyed").keywords, "k ctrl control opt option alt cmd command super");
    EXPECT_EQ(row("general.defaultBrowser").subtitle, "System Default");
    EXPECT_TRUE(all.contains("voice.engine"));

    HaldenConfig off = fixture();
    off.transcription.enabled = false;
    EXPECT_FALSE(ids(SettingsSearchIndex::buildIndex(off)).contains("voice.dictation"));
    // With neither a key name nor modifiers there is nothing to show, and the hint is then nullopt
    // and not an empty string. The keywords are an empty list in the same case.
    EXPECT_EQ(SettingsSearchIndex::shortcutHint(105, {}), std::nullopt);
    EXPECT_TRUE(SettingsSearchIndex::shortcutKeywords(105, {}).isEmpty());
}

TEST(SettingsSearch, TextQueries) {
    const HaldenConfig config = fixture();
    HaldenConfig withBrowser = config;
    // Differs from the first configuration in this one value, so the two "system" cases show that
    // the browser row is matched by its current subtitle.
    withBrowser.general.defaultBrowserBundleId = "org.browser";
    // A case points to its configuration, so both must outlive the table. The include and exclude
    // lists name a few rows each and leave other results open. Queries match parts of words: "app"
    // is in "Applications" but "apps" is not, so the second does not find that section row.
    // "trigger" finds web.g through its subtitle "Trigger: G", while the subtitles of the other
    // two sites lack the word.
    const struct {
        const char* query;
        const HaldenConfig* config;
        QStringList include;
        QStringList exclude;
    } cases[] = {
        {"", &config, {}, {}},
        {" \t ", &config, {}, {}},
        {"apps", &config, {}, {"section.applications"}},
        {"app", &config, {"section.applications"}, {}},
        {" APP\t", &config, {"section.applications"}, {}},
        {"alt", &config, {"app.editor", "web.keyed"}, {"section.general", "app.dl", "app.plain", "ai.half"}},
        {"system", &config, {"general.defaultBrowser"}, {}},
        {"system", &withBrowser, {}, {"general.defaultBrowser"}},
        {"trigger", &config, {"web.g"}, {"web.mark", "web.keyed"}},
        {"ed", &config, {"app.editor"}, {}},
        {"papers", &config, {}, {"finder.docs"}},
        {"power", &config, {"shortcuts.profiles"}, {}},
        {"speech to", &config, {"voice.dictation"}, {}},
        {"appearance", &config, {"general.appearance"}, {}},
        {"dark", &config, {"general.appearance"}, {}},
        {"Theme", &config, {"general.appearance"}, {}},
        {"login", &config, {"general.launchAtLogin"}, {}},
        {"command palette", &config, {"general.palette"}, {}},
        {"update", &config, {"general.updates"}, {}},
        {"left half", &config, {"shortcut.window.leftHalf"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const QStringList found = ids(SettingsSearchIndex::results(c.query, *c.config));
        // The blank cases have empty lists, so the two loops below would check nothing for them;
        // this asks for an empty result outright.
        if (QString(c.query).trimmed().isEmpty()) {
            EXPECT_TRUE(found.isEmpty());
        }
        for (const auto& id : c.include) EXPECT_TRUE(found.contains(id)) << id.toStdString();
        for (const auto& id : c.exclude) EXPECT_FALSE(found.contains(id)) << id.toStdString();
    }
    // "alt" finds no section row.
    for (const auto& id : ids(SettingsSearchIndex::results("alt", config))) EXPECT_FALSE(id.startsWith("section."));
}

TEST(SettingsSearch, KeyCombinationsMatchModifierKindsNotSides) {
    const HaldenConfig config = fixture();
    // Mixes right and left sides on purpose; the kinds are control, option and command, the
    // launcher's defaults for applications.
    const ModifierSet ctrlAltSuper = ModifierSet::rightControl | ModifierSet::leftOption | ModifierSet::rightCommand;
    // The kinds pressed must equal the kinds stored, no fewer and no more. ai.full is stored with
    // command and shift, so K with command alone finds nothing, and app.dl has shift and command,
    // so adding option loses it. ai.half stays out even when no modifier is pressed, since it has
    // no complete shortcut.
    const struct {
        const char* label;
        quint16 key;
        ModifierSet modifiers;
        QStringList expected;
    } cases[] = {
        {"default modifiers, other side", KeyCode::j, ctrlAltSuper, {"app.editor"}},
        {"left stored, right pressed", KeyCode::o, ModifierSet::leftCommand, {"finder.docs"}},
        {"missing kind", KeyCode::k, ModifierSet::leftCommand, {}},
        {"both kinds", KeyCode::k, ModifierSet::rightCommand | ModifierSet::rightShift, {"ai.full"}},
        {"action without modifiers", KeyCode::h, {}, {}},
        {"extra kind", KeyCode::d, ModifierSet::leftShift | ModifierSet::leftCommand | ModifierSet::leftOption, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Compares the complete list, so a second row answering to the same combination would fail
        // as well.
        EXPECT_EQ(ids(SettingsSearchIndex::shortcutResults(c.key, c.modifiers, config)), c.expected);
    }
}

TEST(SettingsSearch, GroupedResultsMergeAndFollowSectionOrder) {
    HaldenConfig config = fixture();
    // Text "e" and the editor's combination: the editor row once, at its text position.
    const auto groups = SettingsSearchIndex::groupedResults("editor", quint16(KeyCode::j),
                                                            ModifierSet::control | ModifierSet::option | ModifierSet::command, config);
    // The groups are pairs of a section and its rows. Here the text and the combination both find
    // app.editor, and the row must still appear once in its group.
    const auto applications = std::find_if(groups.begin(), groups.end(), [](const auto& g) { return g.first == S::applications; });
    ASSERT_NE(applications, groups.end());
    EXPECT_EQ(ids(applications->second), QStringList{"app.editor"});

    // Groups come in case order, whatever the sidebar grouping.
    QList<S> order;
    for (const auto& [section, rows] : SettingsSearchIndex::groupedResults("o", std::nullopt, {}, config)) order << section;
    QList<S> sorted = order;
    const QList<S>& cases = SettingsSections::allCases();
    // Sorts a copy by position in allCases; if the copy then equals the original, the groups
    // already came in that order.
    std::sort(sorted.begin(), sorted.end(), [&](S a, S b) { return cases.indexOf(a) < cases.indexOf(b); });
    EXPECT_EQ(order, sorted);
    EXPECT_EQ(order.first(), S::general);
    // Shows that this section is present while it is on, so its absence further down can be put
    // down to the switch.
    EXPECT_TRUE(order.contains(SettingsSections::aiProcessing));

    // A hidden section's rows are dropped; a blank query with a combination still searches.
    config.aiProcessing.enabled = false;
    const auto hidden = SettingsSearchIndex::groupedResults("  ", quint16(KeyCode::k),
                                                            ModifierSet::leftCommand | ModifierSet::leftShift, config);
    // The combination itself still belongs to ai.full; the result is empty because its section is
    // off.
    EXPECT_TRUE(hidden.isEmpty());
    config.aiProcessing.enabled = true;
    const auto shown = SettingsSearchIndex::groupedResults("  ", quint16(KeyCode::k),
                                                           ModifierSet::leftCommand | ModifierSet::leftShift, config);
    // The size is asserted because the next line reads the first group directly.
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(ids(shown[0].second), QStringList{"ai.full"});
}

TEST(SettingsSearch, CombinationSearchCoversTheShortcutsInForce) {
    const HaldenConfig config = fixture();
    // Looks an entry up by its action name and skips those without a key, so callers may
    // dereference keyCode. It returns a copy, because the list it searches is a temporary that
    // ends with the loop.
    auto entry = [&](const QString& action) -> std::optional<EditableShortcutEntry> {
        for (const EditableShortcutEntry& e : EditableShortcutEntry::allDefaults(config))
            if (e.action == action && e.keyCode) return e;
        return std::nullopt;
    };
    const auto leftHalf = entry("Left Half");
    ASSERT_TRUE(leftHalf);
    // Pressed with the other side's modifiers, as a person may.
    const QStringList byDefault = ids(SettingsSearchIndex::shortcutResults(*leftHalf->keyCode, leftHalf->modifiers, config));
    EXPECT_TRUE(byDefault.contains("shortcut." + leftHalf->id)) << byDefault.join(' ').toStdString();

    // Moved by the user: the new combination finds it, the default no longer does; cleared, nothing does.
    ShortcutBinding moved{leftHalf->id, "windowManagement", "Left Half", quint16(KeyCode::h),
                          ModifierSet::leftControl | ModifierSet::leftOption, ModifierMatchStrategy::sideAgnostic};
    // The moved shortcut is passed as an override, not stored in the configuration. It is stored
    // with the left control and option keys and pressed with the right ones, which must still
    // match.
    EXPECT_TRUE(ids(SettingsSearchIndex::shortcutResults(KeyCode::h, ModifierSet::rightControl | ModifierSet::rightOption,
                                                         config, {moved}))
                    .contains("shortcut." + leftHalf->id));
    // The override replaces the default combination and does not add to it; otherwise the row
    // would answer to keys that no longer trigger the action.
    EXPECT_FALSE(ids(SettingsSearchIndex::shortcutResults(*leftHalf->keyCode, leftHalf->modifiers, config, {moved}))
                     .contains("shortcut." + leftHalf->id));
    ShortcutBinding cleared = moved;
    // The binding stays in the list of overrides without a key. That marks the shortcut as
    // cleared, which is different from having no override and so falling back on the default.
    cleared.keyCode.reset();
    const auto byName = SettingsSearchIndex::results("left half", config, {cleared});
    ASSERT_TRUE(ids(byName).contains("shortcut." + leftHalf->id)); // still listed, without a combination
    // A key code left over from the default would show a combination that the user has removed.
    EXPECT_EQ(byName[ids(byName).indexOf("shortcut." + leftHalf->id)].rawKeyCode, std::nullopt);
    // A numbered family is listed under one name with "#n" in place of the digit, and that text
    // has to be searchable as it is shown.
    EXPECT_TRUE(ids(SettingsSearchIndex::results("paste entry #n", config)).contains("shortcut.clipboard.directPaste"));

    // The palette's combination in force, whatever the configuration stores.
    const QStringList palette = ids(SettingsSearchIndex::shortcutResults(
        GeneralConfig::defaultPaletteShortcutKeyCode, GeneralConfig::defaultPaletteShortcutModifiers, config));
    EXPECT_TRUE(palette.contains("general.palette")) << palette.join(' ').toStdString();
    HaldenConfig changed = config;
    // Stored with the left command key and searched with the right one, so the palette's row
    // follows the same rule on sides as the others.
    changed.general.paletteShortcutKeyCode = KeyCode::k;
    changed.general.paletteShortcutModifiers = ModifierSet::leftCommand;
    EXPECT_TRUE(ids(SettingsSearchIndex::shortcutResults(KeyCode::k, ModifierSet::rightCommand, changed)).contains("general.palette"));
}

// Every shortcut of the catalogue that has a combination (every module's, every section on) is found by pressing
// it, with the other side's modifiers as a person may, and listed in Shortcuts; a numbered family by any member.
TEST(SettingsSearch, EveryCatalogueShortcutIsFoundByItsCombination) {
    const HaldenConfig config = everySectionOn();
    // Splits the catalogue into single shortcuts and numbered families. A family has one row with
    // its own id, so its members have to be looked up by the family's id and not by theirs.
    const FoldedShortcuts folded = FoldedShortcuts::fold(EditableShortcutEntry::allDefaults(config));
    // Reduces a combination to its kinds and rebuilds it with the right-hand keys: left control
    // with left option becomes right control with right option. A shortcut without modifiers stays
    // without them.
    auto rightSides = [](ModifierSet m) {
        ModifierSet out;
        const AbstractModifierTypes kinds = m.sideNormalized().abstractTypes();
        if (kinds.contains(AbstractModifierTypes::control)) out.insert(ModifierSet::rightControl);
        if (kinds.contains(AbstractModifierTypes::option)) out.insert(ModifierSet::rightOption);
        if (kinds.contains(AbstractModifierTypes::shift)) out.insert(ModifierSet::rightShift);
        if (kinds.contains(AbstractModifierTypes::command)) out.insert(ModifierSet::rightCommand);
        return out;
    };
    // Searches with an empty text, so the combination alone produces the rows, and collects those
    // filed under Shortcuts. A match in the module's own section would not count.
    auto foundIn = [&](quint16 key, ModifierSet modifiers) {
        QStringList found;
        for (const auto& [section, rows] : SettingsSearchIndex::groupedResults({}, key, rightSides(modifiers), config))
            for (const SettingsSearchResult& r : rows)
                if (section == S::shortcuts) found << r.id;
        return found;
    };
    int keyed = 0;
    for (const EditableShortcutEntry& e : folded.singles) {
        // An entry without a key cannot be pressed, so it is left out and not counted.
        if (!e.keyCode) continue;
        ++keyed;
        EXPECT_TRUE(foundIn(*e.keyCode, e.modifiers).contains("shortcut." + e.id)) << e.module.toStdString() << ": " << e.action.toStdString();
    }
    // Guards against a catalogue that comes back empty or without keys, for which the loop above
    // would pass without checking anything.
    EXPECT_GT(keyed, 30);
    // A family stores the ids of its members and not their keys, so the unfolded list is needed to
    // find the key of each member.
    const QList<EditableShortcutEntry> all = EditableShortcutEntry::allDefaults(config);
    for (const NumberedGroup& group : folded.groups)
        for (const QString& member : group.memberIds)
            for (const EditableShortcutEntry& e : all)
                if (e.id == member && e.keyCode) {
                    // Any digit of the family must lead to the one row they share, not just the
                    // first.
                    EXPECT_TRUE(foundIn(*e.keyCode, e.modifiers).contains("shortcut." + group.id)) << group.actionLabel.toStdString() << ": " << member.toStdString();
                }
    // The family's row reads as the list's recorder does: its modifiers and the digits.
    ASSERT_FALSE(folded.groups.isEmpty());
    const auto rows = SettingsSearchIndex::results(folded.groups.first().actionLabel, config);
    const auto family = std::find_if(rows.cbegin(), rows.cend(), [&](const auto& r) { return r.id == "shortcut." + folded.groups.first().id; });
    ASSERT_NE(family, rows.cend());
    // The modifier words and the range of digits are joined by plus signs into the form the row
    // must show; a single member's digit here would misdescribe the others.
    EXPECT_EQ(family->subtitle, (ShortcutText::modifierWords(folded.groups.first().modifiers.sideNormalized().abstractTypes())
                                 << QStringLiteral("1–9")).join(u'+'));
}

// The words people type for each section, one per section: each finds a row of that section beyond its title.
TEST(SettingsSearch, EverySectionIsFoundByAWordOfItsRows) {
    const std::pair<S, const char*> words[] = {
        {S::general, "autostart"},          {S::shortcuts, "hyperkey"},         {SettingsSections::keyboard, "kanata"},
        {S::advanced, "debug"},             {S::windowManagement, "snap"},      {S::clipboard, "history size"},
        {S::finder, "reindex"},             {SettingsSections::mouse, "dpi"},                  {SettingsSections::modes, "per app"},
        {S::search, "calculator"},          {S::applications, "launch"},        {S::webSearch, "bookmark"},
        {S::integrationStore, "install"},   {SettingsSections::aiProcessing, "openrouter"},    {S::voiceTranscription, "vocabulary"},
        {SettingsSections::github, "clones"},              {SettingsSections::obsidian, "vault"},             {SettingsSections::whatsapp, "phone"},
        {SettingsSections::betterDisplay, "brightness"},   {SettingsSections::homeAssistant, "entities"},     {SettingsSections::reachy, "robot"},
        {SettingsSections::yourls, "shortener"},           {SettingsSections::timeTracking, "dashboard"},     {SettingsSections::appleShortcuts, "automation"},
        {SettingsSections::tasks, "mcp"},                  {SettingsSections::routine, "bedtime"},            {SettingsSections::textCleanup, "curly"},
        {SettingsSections::typingSimulator, "wpm"},
    };
    // Ties the table to the list of sections: one added without a word here fails at once, before
    // the loop could pass over it.
    ASSERT_EQ(std::size(words), size_t(SettingsSections::allCases().size()));
    // The registry is shared by the whole process, so the fake is set before the first search that
    // needs it and taken out again before the last check of this test.
    PlatformRegistry::shared().set<AppleShortcuts>(std::make_shared<FakeAppleShortcuts>()); // a system that has them
    const HaldenConfig config = everySectionOn();
    // A row must turn up in the group of the very section the word was chosen for; a hit elsewhere
    // leaves found false.
    for (const auto& [section, word] : words) {
        bool found = false;
        for (const auto& [group, rows] : SettingsSearchIndex::groupedResults(QString::fromLatin1(word), std::nullopt, {}, config))
            if (group == section)
                for (const SettingsSearchResult& r : rows) found = found || !r.id.startsWith(QLatin1String("section."));
        EXPECT_TRUE(found) << "\"" << word << "\" finds no row of " << SettingsSections::rawValue(section).toStdString();
    }
    // The words the settings search did not know.
    HaldenConfig voiceOff = config;
    // With transcription off the dictation rows are gone, yet "vocabulary" must still find
    // something, because the pane's tab of that name stays listed.
    voiceOff.transcription.enabled = false;
    for (const char* word : {"break", "bedtime", "brightness", "night light", "dpi", "history size", "calendar", "vocabulary"})
        EXPECT_FALSE(SettingsSearchIndex::groupedResults(QString::fromLatin1(word), std::nullopt, {}, voiceOff).isEmpty()) << word;
    // Where the system has no Shortcuts, neither has the search, as the sidebar does not list the section.
    PlatformRegistry::shared().reset<AppleShortcuts>();
    // The configuration still has the section on; what has changed is the platform, and that alone
    // must empty the result.
    EXPECT_TRUE(SettingsSearchIndex::groupedResults(QStringLiteral("automation"), std::nullopt, {}, config).isEmpty());
}

// What the panes show is found by the words on them: a provider kind of AI Processing's cards or one set up, the
// hyper key of the shortcut profiles written apart, and the words found before.
TEST(SettingsSearch, WordsShownInThePanesFindTheirRow) {
    HaldenConfig config = everySectionOn();
    AIProviderEntry own;
    own.id = QStringLiteral("lab");
    own.name = QStringLiteral("Lab Server");
    // Replaces the whole list with this one provider. The queries "groq", "Gemini" and "cerebras"
    // therefore cannot match a provider that is set up and must match the kinds on offer, while
    // "lab server" can match nothing but this entry's name.
    config.aiProcessing.providers = {own};
    // Queries differ from the labels in case and spacing: "hyper key", "Hyper Key" and "hyperkey"
    // must all lead to the same row.
    const struct {
        const char* query;
        const char* row;
    } cases[] = {
        {"groq", "aiProcessing.providers"},      {"Gemini", "aiProcessing.providers"},  {"cerebras", "aiProcessing.providers"},
        {"lab server", "aiProcessing.providers"}, {"hyper key", "shortcuts.profiles"},  {"Hyper Key", "shortcuts.profiles"},
        {"caps lock", "shortcuts.profiles"},      {"hyperkey", "shortcuts.profiles"},   {"openrouter", "aiProcessing.providers"},
        {"kanata", "keyboard.layout"},            {"browser", "general.defaultBrowser"}, {"licenses", "general.licenses"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        // Gathers the rows of all groups, so the check is about the row being found and not about
        // where it is filed.
        QStringList found;
        for (const auto& [section, rows] : SettingsSearchIndex::groupedResults(QString::fromUtf8(c.query), std::nullopt, {}, config))
            found << ids(rows);
        EXPECT_TRUE(found.contains(QString::fromUtf8(c.row))) << found.join(" | ").toStdString();
    }
    // Not while the section is not listed.
    config.aiProcessing.enabled = false;
    // The row is dropped along with its section, so a result cannot lead to a pane that the
    // sidebar does not show.
    EXPECT_TRUE(SettingsSearchIndex::groupedResults(QStringLiteral("groq"), std::nullopt, {}, config).isEmpty());
}

// The results list draws each row's symbol: every row of every pane names one the kit can draw.
TEST(SettingsSearch, EveryRowsSymbolIsDrawn) {
    const QStringList known = SymbolIcons::knownSymbols();
    // The configuration with every section on is used because rows of a section that is off could
    // be missing from the index, and their symbols would then go unchecked.
    for (const SettingsSearchResult& r : SettingsSearchIndex::buildIndex(everySectionOn()))
        EXPECT_TRUE(known.contains(r.iconSystemName)) << r.id.toStdString() << ": " << r.iconSystemName.toStdString();
}

// A pane's rows are filed under its section and follow the sidebar: none while the section is not listed.
TEST(SettingsSearch, PaneRowsLeadToTheirPaneWhileItIsListed) {
    HaldenConfig config = everySectionOn();
    const auto found = SettingsSearchIndex::results("bedtime", config);
    // An empty result would let the loop below pass without checking a row.
    ASSERT_FALSE(found.isEmpty());
    for (const SettingsSearchResult& r : found) EXPECT_EQ(r.section, SettingsSections::routine) << r.id.toStdString();
    config.routine.enabled = false;
    // The same query on the same configuration with one switch changed, so the loss of the rows is
    // due to that switch.
    EXPECT_TRUE(SettingsSearchIndex::results("bedtime", config).isEmpty());
    // The dictation rows follow transcription; the pane's switch and its tabs, shown either way, stay findable.
    config.transcription.enabled = false;
    // An exact list: the tab's own row remains and the dictation rows that matched the word are
    // gone. A plain check that something was found would not notice them staying.
    EXPECT_EQ(ids(SettingsSearchIndex::results("vocabulary", config)), QStringList{"voice.vocabularyTab"});
    EXPECT_EQ(ids(SettingsSearchIndex::results("enable voice", config)), QStringList{"voice.enabled"});
    // This setting is not on show while transcription is off, so its row must go completely,
    // unlike the switch and the tab above.
    EXPECT_TRUE(SettingsSearchIndex::results("max recording", config).isEmpty());
}

} // namespace
