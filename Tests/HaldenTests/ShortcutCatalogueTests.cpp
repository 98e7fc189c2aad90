// The editable shortcut catalogue, the override saver and the folding of numbered families.
#include "AITextProcessing/BuiltInActions.h"
#include "Halden/Settings/EditableShortcutCatalogue.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Config/HaldenConfig.h"
#include "Platform/PlatformRegistry.h"
#include "Support/FakeWorkspace.h"
#include "Support/NotificationRecorder.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QScopeGuard>

namespace {

using C = ShortcutCategory;

// Gives back a pointer into the caller's list, so the list must stay alive and unchanged while the
// pointer is in use. An absent id gives nullptr, which is why the loops below assert before they
// read a field.
const EditableShortcutEntry* find(const QList<EditableShortcutEntry>& list, const QString& id) {
    for (const auto& e : list)
        if (e.id == id) return &e;
    return nullptr;
}

TEST(ShortcutCatalogue, CategoriesRoundTripAndUnknownRawValues) {
    // The count covers the `all` pseudo-category as well as the real ones, so a new category has
    // to be added here too.
    ASSERT_EQ(ShortcutCategories::allCases().size(), 9);
    for (C c : ShortcutCategories::allCases()) EXPECT_EQ(ShortcutCategories::fromRawValue(ShortcutCategories::rawValue(c)), c);
    // Raw values are matched exactly: neither a capitalised "All" nor an empty string falls back
    // to some default category.
    EXPECT_EQ(ShortcutCategories::fromRawValue("All"), std::nullopt);
    EXPECT_EQ(ShortcutCategories::fromRawValue(""), std::nullopt);
    EXPECT_EQ(ShortcutCategories::title(C::aiActions), "AI Actions");
    EXPECT_EQ(ShortcutCategories::symbolName(C::voiceTranscription), "mic.fill");
}

TEST(ShortcutCatalogue, FixedRowsDigitTableAndVariableBlocks) {
    HaldenConfig config = HaldenConfig::defaultConfig();
    // Each dictation profile adds a row of its own, so the list is emptied to leave only fixed
    // rows, launcher rows and AI rows in the count.
    config.transcription.profiles.clear();
    const QList<EditableShortcutEntry> all = EditableShortcutEntry::allDefaults(config);
    const qsizetype apps = AppLauncherConfig::defaultBindings().size();
    const qsizetype ai = BuiltInActions::all().size();
    // The launcher and AI blocks are measured from their own sources and may grow freely. Adding
    // or removing a fixed row changes the 67.
    EXPECT_EQ(all.size(), 67 + apps + ai);
    for (const auto& e : all) EXPECT_EQ(e.matchStrategy, ModifierMatchStrategy::sideAgnostic) << e.id.toStdString();

    struct Row {
        const char* id;
        // No value means the row has no default key. Its modifiers can still be set:
        // window.topLeftQuarter has no key but carries 0xF3, while voiceTranscription.annotate has
        // neither.
        std::optional<quint16> key;
        quint16 modifiers;
        C category;
    } rows[] = {
        {"window.leftHalf", 123, 0xF3, C::windowManagement},
        {"window.bottomHalf", 125, 0xF3, C::windowManagement},
        {"window.topLeftQuarter", std::nullopt, 0xF3, C::windowManagement},
        {"clipboard.togglePalette", 9, 0xCC, C::clipboard},
        {"clipboard.directPaste.5", 23, 0x0F, C::clipboard},
        {"clipboard.directPaste.6", 22, 0x0F, C::clipboard},
        {"clipboard.pasteReverse.9", 25, 0x3F, C::clipboard},
        {"downloads.paste.5", 23, 0x3C, C::clipboard},
        {"downloads.pasteReverse.8", 28, 0xFC, C::clipboard},
        {"finder.openTerminal", 47, 0xC0, C::finder},
        {"finder.closeAllFinderWindows", 7, 0xCC, C::finder},
        {"voiceTranscription.annotate", std::nullopt, 0, C::voiceTranscription},
        {"textCleanup.cleanClipboard", std::nullopt, 0, C::integrations},
        {"typingSimulator.toggle", 17, 0x3F, C::integrations},
    };
    // The digit rows show that key codes do not follow digit order: member 5 has code 23 and
    // member 6 has 22. A code therefore has to be looked up per digit and cannot be computed as a
    // base plus the digit.
    for (const Row& r : rows) {
        const auto* e = find(all, r.id);
        ASSERT_NE(e, nullptr) << r.id;
        EXPECT_EQ(e->keyCode, r.key) << r.id;
        EXPECT_EQ(e->modifiers.rawValue, r.modifiers) << r.id;
        EXPECT_EQ(e->category, r.category) << r.id;
    }
    // Positions are checked as well as contents, because the settings lists take their row order
    // from this list.
    EXPECT_EQ(all[0].id, "window.leftHalf");
    EXPECT_EQ(all[3].id, "window.bottomHalf");
    EXPECT_EQ(find(all, "clipboard.pasteReverse.9")->action, "Paste Last 9 Entries (Oldest First)");
    // Module and category are separate: the downloads rows belong to the clipboard category but
    // keep their own module name.
    EXPECT_EQ(find(all, "downloads.paste.5")->module, "Downloads Paste");

    // Application rows carry Ctrl+Alt+Super whatever the default binding stores.
    for (const AppLauncherBinding& b : AppLauncherConfig::defaultBindings()) {
        const auto* e = find(all, "appLauncher." + b.bundleId);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->modifiers.rawValue, 0xF3);
        EXPECT_EQ(e->action, b.displayName);
    }
    // AI rows keep the built-in modifiers exactly as stored.
    const AIAction& firstAI = BuiltInActions::all().first();
    // An AI row uses the action's id as it stands, whereas a launcher row puts "appLauncher." in
    // front of the bundle id.
    EXPECT_EQ(find(all, firstAI.id)->modifiers, firstAI.modifiers);

    // A dictation profile adds a row named by its shortcut rules, at the head of the dictation block.
    DictationProfile email;
    email.name = "Email";
    email.keyCode = 14;
    // The list in `all` was built before this assignment, so it still serves as the count without
    // profiles. Both profiles are new rows, hence the + 2 below.
    config.transcription.profiles = {DictationProfile::defaultDictate(), email};
    const auto withProfiles = EditableShortcutEntry::allDefaults(config);
    EXPECT_EQ(withProfiles.size(), all.size() + 2);
    // The default profile's row has the bare title; the other profile's name is appended after a
    // colon.
    EXPECT_EQ(find(withProfiles, DictationProfile::dictateShortcutId)->action, "Start/Stop Dictation");
    const auto* emailRow = find(withProfiles, email.shortcutId());
    ASSERT_NE(emailRow, nullptr);
    EXPECT_EQ(emailRow->action, "Start/Stop Dictation: Email");
    EXPECT_EQ(emailRow->keyCode, quint16(14));
    // A key without modifiers is kept as it is; the modifiers forced onto launcher rows are not
    // applied here.
    EXPECT_TRUE(emailRow->modifiers.isEmpty());
}

// A launcher row names the application that answers, or says the key does nothing and why; only the first can be
// changed, as only it registers a key.
TEST(ShortcutCatalogue, LauncherRowsNameTheirApplicationOrWhyTheKeyIsNotActive) {
    auto workspace = std::make_shared<FakeWorkspace>();
    // Only the terminal is installed, so the other four roles take the "Key not active" path.
    workspace->installed = {{DesktopRoles::terminal, "/usr/share/applications/xterm.desktop"}};
    workspace->names = {{DesktopRoles::terminal, "XTerm"}};
    PlatformRegistry::shared().set<Workspace>(workspace);
    // The registry is shared by the whole process. The guard also runs when an ASSERT leaves the
    // test early, so the fake workspace cannot leak into later tests.
    const auto unset = qScopeGuard([] { PlatformRegistry::shared().reset<Workspace>(); });
    // Notes and availability are worked out while the list is built, so the fake has to be
    // registered before this call.
    const QList<EditableShortcutEntry> all = EditableShortcutEntry::allDefaults(HaldenConfig::defaultConfig());
    const struct {
        const QString& role;
        // One field serves both cases: the application's name when the key works, the reason when
        // it does not.
        const char* note;
        bool available;
    } cases[] = {
        {DesktopRoles::terminal, "XTerm", true},
        {DesktopRoles::webBrowser, "Key not active. No web browser is installed.", false},
        {DesktopRoles::fileManager, "Key not active. No file manager is installed.", false},
        {DesktopRoles::mail, "Key not active. No mail program is installed.", false},
        {DesktopRoles::settings, "Key not active. No settings program is installed.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.role.toStdString());
        const auto* e = find(all, "appLauncher." + c.role);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->note, QString::fromLatin1(c.note));
        EXPECT_EQ(e->available, c.available);
    }
}

TEST(ShortcutCatalogue, ModuleIdentifiersByPrefix) {
    // Only the leading part up to and including its dot decides. "windowleftHalf" lacks the dot
    // and is unknown, while further dots, as in "appLauncher.org.mail", do not matter. Being in
    // the catalogue does not help either: typingSimulator.toggle is a row there and still maps to
    // "unknown".
    const std::pair<const char*, const char*> cases[] = {
        {"window.center", "windowManagement"},       {"clipboard.directPaste.1", "clipboardManager"},
        {"downloads.paste.2", "downloadsPaste"},      {"appLauncher.org.mail", "applicationLauncher"},
        {"finder.openTerminal", "applicationLauncher"}, {"ai.fixGrammar", "aiTextProcessing"},
        {"yourls.shortenSelectedURL", "yourls"},      {"typingSimulator.toggle", "unknown"},
        {"voiceTranscription.record", "unknown"},     {"windowleftHalf", "unknown"},
    };
    for (const auto& [id, module] : cases) EXPECT_EQ(ShortcutOverrideSaver::moduleId(id), module) << id;
}

TEST(ShortcutCatalogue, SaveReplacesInPlaceAndKeepsClearedShortcutsOverridden) {
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    // An unrelated override that comes first; it must keep both its place and its contents through
    // all the saves.
    const ShortcutBinding other{"other.one", "x", "Other", quint16(1), ModifierSet::control, ModifierMatchStrategy::exact};
    config.setShortcutOverrides({other});
    NotificationRecorder notes;

    // The first save appends at index 1 and custom.thing goes to index 2. The third save finds the
    // same id again and rewrites index 1, so the list ends with three overrides, not four.
    ShortcutOverrideSaver::save(config, "finder.openTerminal", quint16(17), ModifierSet::command);
    ShortcutOverrideSaver::save(config, "custom.thing", quint16(2), ModifierSet::leftShift);
    ShortcutOverrideSaver::save(config, "finder.openTerminal", std::nullopt, ModifierSet());
    // Clearing a shortcut is announced like any other save, so listeners also learn that a key has
    // gone.
    EXPECT_EQ(notes.count(Notifications::shortcutsChanged), 3);

    const QList<ShortcutBinding> overrides = config.shortcutOverrides();
    ASSERT_EQ(overrides.size(), 3);
    EXPECT_EQ(overrides[0], other);
    const ShortcutBinding& terminal = overrides[1];
    EXPECT_EQ(terminal.id, "finder.openTerminal");
    EXPECT_EQ(terminal.moduleId, "applicationLauncher");
    EXPECT_EQ(terminal.displayName, "Open Terminal Here");
    EXPECT_EQ(terminal.matchStrategy, ModifierMatchStrategy::sideAgnostic);
    // The override remains with an empty key. That is how a cleared shortcut differs from an
    // untouched one, whose default key would still apply.
    EXPECT_EQ(terminal.keyCode, std::nullopt);
    EXPECT_TRUE(terminal.modifiers.isEmpty());
    // Not in the catalogue: the identifier is the name, and the strategy is exact.
    EXPECT_EQ(overrides[2].displayName, "custom.thing");
    EXPECT_EQ(overrides[2].moduleId, "unknown");
    EXPECT_EQ(overrides[2].matchStrategy, ModifierMatchStrategy::exact);

    // The cleared key is left out of shortcuts.json.
    config.save();
    QFile file(config.shortcutsFileURL());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray json = file.readAll();
    // The quotes are part of the search, so a longer id containing this text cannot match.
    const qsizetype at = json.indexOf("\"finder.openTerminal\"");
    ASSERT_GE(at, 0);
    // Cuts out the object around the id, from the nearest opening brace before it to the first
    // closing brace after it. This relies on an override being written as a flat object; a nested
    // one would cut the slice short.
    const qsizetype objectStart = json.lastIndexOf('{', at);
    const qsizetype objectEnd = json.indexOf('}', at);
    EXPECT_FALSE(json.mid(objectStart, objectEnd - objectStart).contains("keyCode"));
}

TEST(ShortcutCatalogue, NumberedPrefixesAndFolding) {
    // The text after the last dot must parse as a number from 1 to 9. The sign in "+4" is accepted
    // because it still parses to 4, while 0, 10 and -1 fall outside the range, and an empty or
    // mixed suffix is no number.
    const std::pair<const char*, std::optional<QString>> prefixes[] = {
        {"clipboard.directPaste.3", QString("clipboard.directPaste")},
        {"a.b.+4", QString("a.b")},
        {"a.9", QString("a")},
        {"a.0", std::nullopt},
        {"a.10", std::nullopt},
        {"a.-1", std::nullopt},
        {"a.", std::nullopt},
        {"a.1x", std::nullopt},
        {"plain", std::nullopt},
    };
    for (const auto& [id, prefix] : prefixes) EXPECT_EQ(ShortcutFamilies::numberedPrefix(id), prefix) << id;
    // Unlike numberedPrefix, this has no upper limit: 12 is returned as it is. A suffix that is
    // not a number, or a missing dot, gives 0.
    EXPECT_EQ(ShortcutFamilies::digitSuffix("a.12"), 12);
    EXPECT_EQ(ShortcutFamilies::digitSuffix("a.x"), 0);
    EXPECT_EQ(ShortcutFamilies::digitSuffix("nodot"), 0);
    // The number is replaced whether it follows "#", stands between spaces or touches a closing
    // bracket. A label without a number comes back unchanged.
    EXPECT_EQ(ShortcutFamilies::familyLabel("Paste Entry #1"), "Paste Entry #N");
    EXPECT_EQ(ShortcutFamilies::familyLabel("Paste Last 1 Entries (Oldest First)"), "Paste Last N Entries (Oldest First)");
    EXPECT_EQ(ShortcutFamilies::familyLabel("Copy 1)"), "Copy N)");
    EXPECT_EQ(ShortcutFamilies::familyLabel("Unnumbered"), "Unnumbered");

    // Members out of order are sorted by digit; the family sits where its first member came.
    QList<EditableShortcutEntry> entries{{"solo", C::clipboard, "M", "Solo", 1, {}, ModifierMatchStrategy::sideAgnostic, std::nullopt, true}};
    // Digit 3 comes first on purpose, and each member's modifiers equal its digit, so the result
    // reveals which member the group took its values from.
    for (int n : {3, 1, 2, 4, 5, 6, 7, 8, 9})
        entries << EditableShortcutEntry{"fam." + QString::number(n), C::clipboard, "M", "Go #" + QString::number(n),
                                         digitKeyCodes[n - 1], ModifierSet(quint16(n)), ModifierMatchStrategy::sideAgnostic,
                                         std::nullopt, true};
    FoldedShortcuts folded = FoldedShortcuts::fold(entries);
    ASSERT_EQ(folded.groups.size(), 1);
    EXPECT_EQ(folded.singles.size(), 1);
    const NumberedGroup& g = folded.groups[0];
    EXPECT_EQ(g.id, "fam");
    EXPECT_EQ(g.actionLabel, "Go #N");
    EXPECT_EQ(g.memberIds.first(), "fam.1");
    EXPECT_EQ(g.memberIds.last(), "fam.9");
    // Taking the modifiers before sorting would give 3, from fam.3.
    EXPECT_EQ(g.modifiers.rawValue, 1); // the first member after sorting

    // Eight members are no family: they stay single rows in order.
    entries.removeAt(4);
    // Index 4 held fam.4, after solo, fam.3, fam.1 and fam.2. A family needs all nine digits, so
    // the eight left over and solo make nine singles.
    folded = FoldedShortcuts::fold(entries);
    EXPECT_TRUE(folded.groups.isEmpty());
    EXPECT_EQ(folded.singles.size(), 9);
}

} // namespace
