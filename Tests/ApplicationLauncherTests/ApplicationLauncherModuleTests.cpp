/*
 * Drives the launcher module through registerShortcuts, commandPaletteItems and handleShortcut.
 * The first two turn the module's bindings into shortcuts and palette rows, followed by the file
 * manager actions; the third takes a shortcut id and carries out what it stands for. Where a test
 * needs bindings it assigns them first, because the lists are made from them. Results are read
 * from the fake workspace, the HUD messages and the list of forwarded shortcuts, all held by the
 * fixture.
 */
#include "LauncherFixture.h"
#include "Support/ExpectedLog.h"
#include "Support/SiteAddressCases.h"

#include <gtest/gtest.h>

namespace {
// One sample binding of each kind, used by the tests below in different mixes. Key codes 14 and 2
// show up as E and D in the palette hints.
struct LauncherModule : ::testing::Test, LauncherFixture {
    const AppBinding app = AppBinding::make(QStringLiteral("ed"), 14, std::nullopt, QStringLiteral("ed.desktop"),
                                            QStringLiteral("Editor"));
    const AppBinding unbound = AppBinding::make(QStringLiteral("nokey"), std::nullopt, ModifierSet::leftCommand,
                                                QStringLiteral("n.desktop"), QStringLiteral("No key"));
    const AppBinding homeFolder = AppBinding::make(QStringLiteral("docs"), 2, std::nullopt, {}, QStringLiteral("Docs"),
                                                   QStringLiteral("/home/ann/Documents"));
    // This path begins with the text "/home/ann" but lies outside that folder, so a plain prefix
    // comparison would shorten it wrongly.
    const AppBinding otherFolder = AppBinding::make(QStringLiteral("tmp"), 2, std::nullopt, {}, QStringLiteral("Tmp"),
                                                    QStringLiteral("/home/annex/tmp"));
    const AppBinding site = AppBinding::make(QStringLiteral("site"), 4, std::nullopt, QStringLiteral("b.desktop"),
                                             QStringLiteral("Site"), std::nullopt, QStringLiteral("https://example.org"));
    const AppBinding logoSite = AppBinding::make(QStringLiteral("logo"), std::nullopt, std::nullopt, {},
                                                 QStringLiteral("Logo"), std::nullopt,
                                                 QStringLiteral("https://example.com"), QByteArray("png"));
    // Only the two applications are installed. The browser id of the site binding is left out on
    // purpose of the list, as a web address does not need it to be registered or offered.
    LauncherModule() {
        workspace->installed = {{QStringLiteral("ed.desktop"), QStringLiteral("/e")},
                                {QStringLiteral("n.desktop"), QStringLiteral("/n")}};
    }
};
} // namespace

TEST_F(LauncherModule, declaresOneShortcutPerBindingThenTheFileManagerActions) {
    module.bindings = {app, unbound, homeFolder};
    const QList<ShortcutBinding> list = module.registerShortcuts();
    // Three bindings and seven file manager actions, so the actions take indexes 3 to 9.
    ASSERT_EQ(list.size(), 3 + 7);
    EXPECT_EQ(list[0].id, QStringLiteral("appLauncher.ed"));
    EXPECT_EQ(list[0].modifiers.rawValue, 0xF3);
    // A binding without a key is still declared, so its place in the list is kept with an empty
    // key code.
    EXPECT_EQ(list[1].keyCode, std::nullopt);
    EXPECT_EQ(list[1].modifiers.rawValue, 0xC0); // left Command alone reads as both sides
    EXPECT_EQ(list[2].modifiers.rawValue, 0xCC);
    EXPECT_EQ(list[3].id, QStringLiteral("finder.copyPath"));
    EXPECT_EQ(list[3].modifiers, (ModifierSet::command | ModifierSet::option));
    EXPECT_EQ(list[9].id, QStringLiteral("finder.createSymlinkFromCopied"));
    for (const ShortcutBinding& b : list) {
        EXPECT_EQ(b.moduleId, QStringLiteral("applicationLauncher"));
        // Either side of a modifier key triggers these shortcuts, which agrees with the left
        // Command above being widened to 0xC0.
        EXPECT_EQ(b.matchStrategy, ModifierMatchStrategy::sideAgnostic);
    }
}

TEST_F(LauncherModule, paletteItemsDescribeEachKind) {
    module.bindings = {app, unbound, homeFolder, otherFolder, site, logoSite};
    const QList<CommandItem> items = module.commandPaletteItems();
    // Six bindings come first in their own order, so index 6 is the first file manager action.
    ASSERT_EQ(items.size(), 6 + 7);
    EXPECT_EQ(items[0].id, QStringLiteral("palette.appLauncher.ed"));
    EXPECT_EQ(items[0].iconBundleId, QStringLiteral("ed.desktop"));
    // No display name is known for this application in the fake, so the subtitle falls back to the
    // desktop id.
    EXPECT_EQ(items[0].subtitle, QStringLiteral("ed.desktop"));
    // The default 0xF3 for applications reads as Ctrl+Alt+Super, and the folder default 0xCC below
    // as Shift+Super.
    EXPECT_EQ(items[0].shortcutHint, QStringLiteral("Ctrl+Alt+Super+E"));
    EXPECT_EQ(items[0].category, CommandItem::Category::app);
    EXPECT_EQ(items[1].shortcutHint, std::nullopt);
    EXPECT_EQ(items[2].subtitle, QStringLiteral("~/Documents"));
    EXPECT_EQ(items[2].iconSystemName, QStringLiteral("folder.fill"));
    EXPECT_EQ(items[2].category, CommandItem::Category::command);
    EXPECT_EQ(items[2].filePath, QStringLiteral("/home/ann/Documents"));
    EXPECT_EQ(items[2].shortcutHint, QStringLiteral("Shift+Super+D"));
    // A sibling whose name merely begins with the home folder's name keeps its full path.
    EXPECT_EQ(items[3].subtitle, QStringLiteral("/home/annex/tmp"));
    EXPECT_EQ(items[4].subtitle, QStringLiteral("https://example.org"));
    EXPECT_EQ(items[4].iconSystemName, QStringLiteral("globe"));
    // The site has a bundle id, but its row shows the globe and must not take that application's
    // icon.
    EXPECT_EQ(items[4].iconBundleId, std::nullopt);
    // Stored logo bytes replace the globe, so the symbol name has to be absent here.
    EXPECT_EQ(items[5].iconSystemName, std::nullopt);
    EXPECT_EQ(items[5].imagePreview, QByteArray("png"));
    EXPECT_EQ(items[6].actionId, QStringLiteral("finder.copyPath"));
    EXPECT_EQ(items[6].shortcutHint, QStringLiteral("Alt+Super+C"));
}

TEST_F(LauncherModule, WhatCannotWorkHereRegistersNothingAndIsNotOffered) {
    // This desktop's file manager tells nobody its selection, and "Editor" is not installed.
    canReadSelection = false;
    workspace->installed = {{QStringLiteral("n.desktop"), QStringLiteral("/n")}};
    workspace->names = {{QStringLiteral("n.desktop"), QStringLiteral("Notes App")}};
    module.bindings = {app, unbound, homeFolder, site};
    // Five entries remain. "ed" goes because its application is not installed; the folder and the
    // site need no application of their own; and of the seven file manager actions only the two
    // that close windows work without a selection.
    const QStringList working{"appLauncher.nokey", "appLauncher.docs", "appLauncher.site", "finder.closeAllExceptFocused",
                              "finder.closeAllFinderWindows"};
    QStringList registered;
    for (const ShortcutBinding& b : module.registerShortcuts()) registered << b.id;
    EXPECT_EQ(registered, working);
    QStringList offered;
    for (const CommandItem& item : module.commandPaletteItems()) {
        // The action id is compared rather than the row id, which carries a "palette." prefix.
        // Shortcuts and rows must match in content and in order.
        offered << item.actionId;
        if (item.actionId == "appLauncher.nokey") {
            EXPECT_EQ(item.subtitle, QStringLiteral("Notes App"));
        }
    }
    EXPECT_EQ(offered, working);
}

TEST_F(LauncherModule, ARoleResolvesToTheApplicationThatAnswersSoItsRowJoinsThatApplication) {
    // The fake is keyed by the role itself, as if the role had an application answering for it.
    workspace->installed = {{DesktopRoles::webBrowser, QStringLiteral("/apps/firefox-esr.desktop")}};
    workspace->names = {{DesktopRoles::webBrowser, QStringLiteral("Firefox ESR")}};
    module.bindings = {AppBinding::make(DesktopRoles::webBrowser, 11, std::nullopt, DesktopRoles::webBrowser,
                                        QStringLiteral("Web Browser"))};
    const QList<CommandItem> items = module.commandPaletteItems();
    ASSERT_FALSE(items.isEmpty());
    // The title stays the binding's own name, while the subtitle tells which application answers
    // for the role.
    EXPECT_EQ(items[0].title, QStringLiteral("Web Browser"));
    EXPECT_EQ(items[0].subtitle, QStringLiteral("Firefox ESR"));
    EXPECT_EQ(items[0].iconBundleId, DesktopRoles::webBrowser); // the fake's desktop id is the identifier itself
    EXPECT_EQ(items[0].shortcutHint, QStringLiteral("Ctrl+Alt+Super+B"));
}

// A file manager hint shows the user's override, while a binding's hint comes from the binding
// itself, so an override with the id of a binding has no effect on its row.
TEST_F(LauncherModule, overridesChangeFileManagerHintsButNotBindingHints) {
    module.bindings = {app};
    ShortcutBinding moved{QStringLiteral("finder.openTerminal"), {}, {}, quint16(17), ModifierSet::leftControl,
                          ModifierMatchStrategy::exact};
    // An override without a key means the shortcut was taken away.
    ShortcutBinding removed{QStringLiteral("finder.openEditor"), {}, {}, std::nullopt, {}, ModifierMatchStrategy::exact};
    ShortcutBinding ignored{QStringLiteral("appLauncher.ed"), {}, {}, quint16(17), ModifierSet::leftControl,
                            ModifierMatchStrategy::exact};
    overrides = {moved, removed, ignored};
    const QList<CommandItem> items = module.commandPaletteItems();
    EXPECT_EQ(items[0].shortcutHint, QStringLiteral("Ctrl+Alt+Super+E"));
    // Index 0 is the one binding, so the actions start at 1 and openTerminal and openEditor are at
    // 3 and 4.
    EXPECT_EQ(items[3].actionId, QStringLiteral("finder.openTerminal"));
    EXPECT_EQ(items[3].shortcutHint, QStringLiteral("Ctrl+T"));
    // A removed shortcut gives an empty hint that is present, unlike a binding without a key,
    // whose hint is nullopt.
    EXPECT_EQ(items[4].shortcutHint, QString());
}

TEST_F(LauncherModule, pressesReachTheFirstMatchingBindingByKind) {
    // Same id as the first binding but another application, to show that the search stops at the
    // first match.
    const AppBinding duplicate = AppBinding::make(QStringLiteral("ed"), 14, std::nullopt, QStringLiteral("dup.desktop"),
                                                  QStringLiteral("Dup"));
    // The space in the host makes this address invalid for QUrl, so the press falls back to
    // launching the bundle id.
    const AppBinding badURL = AppBinding::make(QStringLiteral("bad"), 5, std::nullopt, QStringLiteral("fallback.desktop"),
                                               QStringLiteral("Bad"), std::nullopt, QStringLiteral("http://exa mple.org"));
    module.bindings = {app, duplicate, homeFolder, site, badURL};
    workspace->installed = {{QStringLiteral("ed.desktop"), QStringLiteral("/e")},
                            {QStringLiteral("fallback.desktop"), QStringLiteral("/f")}};

    module.handleShortcut(QStringLiteral("appLauncher.ed"));
    EXPECT_EQ(workspace->launched, QStringList{QStringLiteral("ed.desktop")});
    module.handleShortcut(QStringLiteral("appLauncher.docs"));
    EXPECT_EQ(workspace->opened, QList<QUrl>{QUrl::fromLocalFile(QStringLiteral("/home/ann/Documents"))});
    module.handleShortcut(QStringLiteral("appLauncher.site"));
    EXPECT_EQ(workspace->opened.last(), QUrl(QStringLiteral("https://example.org")));
    module.handleShortcut(QStringLiteral("appLauncher.bad"));
    EXPECT_EQ(workspace->launched.last(), QStringLiteral("fallback.desktop"));
    // An id that matches no binding does nothing: the totals stay at two launches (ed, fallback)
    // and two opened items (folder, site).
    module.handleShortcut(QStringLiteral("appLauncher.none"));
    EXPECT_EQ(workspace->launched.size(), 2);
    EXPECT_EQ(workspace->opened.size(), 2);
}

TEST_F(LauncherModule, webSiteShortcutsOpenOnlyWebAddresses) {
    for (const SiteAddressCase& c : siteAddressCases) {
        SCOPED_TRACE(c.address);
        // The fixture is shared by the rows of the table, so messages and opened addresses are
        // cleared before each press.
        hud.messages.clear();
        workspace->opened.clear();
        module.bindings = {AppBinding::make(QStringLiteral("w"), 1, std::nullopt, QStringLiteral("x.desktop"),
                                            QStringLiteral("W"), std::nullopt, QString::fromLatin1(c.address))};
        module.handleShortcut(QStringLiteral("appLauncher.w"));
        // A row with a refusal text must show exactly that text and open nothing; a row without
        // one must open the address unchanged and stay silent.
        if (c.refusal) {
            EXPECT_EQ(hud.messages, QStringList{QString::fromUtf8(c.refusal)});
            EXPECT_TRUE(workspace->opened.isEmpty());
        } else {
            EXPECT_TRUE(hud.messages.isEmpty());
            EXPECT_EQ(workspace->opened, QList<QUrl>{QUrl(QString::fromLatin1(c.address))});
        }
        // The launch list is not cleared between rows, so a launch caused by one address would
        // fail the rows after it too.
        EXPECT_TRUE(workspace->launched.isEmpty());
    }
}

TEST_F(LauncherModule, copyPathPassesTheKeyThroughOutsideTheFileManager) {
    const ExpectedLog nothingToCopy(QStringLiteral("com.quorlin.ApplicationLauncher.FinderActions"),
                                    QStringLiteral("No Finder selection or folder to copy"));
    // The file manager identifier and files.desktop have the same location, which is the link in
    // this data between the role and the application that is running.
    workspace->installed = {{FinderActions::fileManagerId, QStringLiteral("/apps/files.desktop")},
                            {QStringLiteral("files.desktop"), QStringLiteral("/apps/files.desktop")},
                            {QStringLiteral("ed.desktop"), QStringLiteral("/apps/ed.desktop")}};
    workspace->running = {{QStringLiteral("ed.desktop"), QStringLiteral("Editor"), true},
                          {QStringLiteral("files.desktop"), QStringLiteral("Files"), false}};
    module.handleShortcut(QStringLiteral("finder.copyPath"));
    // The editor is in front, so the key press is handed on to it and the user sees no message.
    EXPECT_EQ(forwarded, QStringList{QStringLiteral("finder.copyPath")});
    EXPECT_TRUE(hud.messages.isEmpty());

    workspace->bringForward(QStringLiteral("files.desktop"));
    module.handleShortcut(QStringLiteral("finder.copyPath"));
    // With the file manager in front the press is consumed: the count stays at one and the HUD
    // explains why nothing was copied.
    EXPECT_EQ(forwarded.size(), 1);
    EXPECT_EQ(hud.messages, QStringList{FinderActions::selectionUnavailable});

    // The forwarding callback is optional, so the module has to check it before the call.
    module.forwardShortcut = nullptr;
    workspace->bringForward(QStringLiteral("ed.desktop"));
    module.handleShortcut(QStringLiteral("finder.copyPath")); // nothing to forward through: nothing happens
    EXPECT_EQ(hud.messages.size(), 1);
}

TEST_F(LauncherModule, selectionActionsReportTheMissingFacility) {
    const ExpectedLog noCurrentFolder(QStringLiteral("com.quorlin.ApplicationLauncher.FinderActions"),
                                      QStringLiteral("Could not determine current Finder folder"));
    const ExpectedLog noSymlinkSource(QStringLiteral("com.quorlin.ApplicationLauncher.FinderActions"),
                                      QStringLiteral("No Finder selection for symlink"));
    for (const char* id : {"finder.createSymlink", "finder.openTerminal", "finder.openEditor",
                           "finder.createSymlinkFromCopied"}) {
        // Cleared for each id, so the comparison proves one message per action and not a pile of
        // them.
        hud.messages.clear();
        module.handleShortcut(QString::fromLatin1(id));
        EXPECT_EQ(hud.messages, QStringList{FinderActions::selectionUnavailable}) << id;
    }
    // Without a folder to start in, the terminal and editor actions must not launch anything.
    EXPECT_TRUE(workspace->launchedInFolder.isEmpty());
}
