/*
 * Drives the shortcuts palette module with a fake tool, a fake workspace and a hand-moved clock,
 * and checks the parser for the tool's listing on its own. A listing runs on a pool thread:
 * activate, reload or a palette show starts it, and its result sets the status, the palette
 * entries and the onItemsLoaded call. Tests therefore wait with Harness::settled before they look
 * at results. Running a shortcut is awaited too, while editing one and opening the app take effect
 * within the call.
 */
#include "CommandPalette/Tools/ShortcutsModule.h"
#include "HaldenCore/Core/Notifications.h"
#include "Platform/Linux/UnavailableAppleShortcuts.h"

#include "Support/FakeAppleShortcuts.h"
#include "Support/FakeWorkspace.h"
#include "Support/TestFolders.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QThreadPool>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

const QString uuid1 = QStringLiteral("6F9619FF-8B86-D011-B42D-00C04FC964FF");
const QString uuid2 = QStringLiteral("1B4E28BA-2FA1-11D2-883F-0016D3CCA427");

TEST(ShortcutsCLI, KeepsOnlyNamesFollowedByAnIdentifier) {
    // Only the first and fourth texts survive. A vertical tab and U+2028 end a line just as \n
    // does, and spaces after the closing bracket are ignored. Dropped are the line without
    // brackets, the one whose brackets hold 1234, the one with an identifier but no name, and the
    // one with text after the identifier.
    const QString output = QStringLiteral("Morning (") + uuid1 + QStringLiteral(")\n\njunk\r\n") +
                           QStringLiteral("Say (hello) there (") + uuid2 + QStringLiteral(")  \v") +
                           QStringLiteral("Not a uuid (1234)\n (") + uuid1 + QStringLiteral(")\u2028Trailing (") + uuid1 +
                           QStringLiteral(") x\n");
    // Only the last bracketed group is taken as the identifier, so "(hello)" stays in the name.
    EXPECT_EQ(ShortcutsCLI::parse(output),
              (QList<ShortcutEntry>{{uuid1, QStringLiteral("Morning")}, {uuid2, QStringLiteral("Say (hello) there")}}));
}

// Wires a module to fakes and records its callbacks. The lambdas capture this, so a Harness must
// stay where it was built. The module is declared last and so destroyed first, while the members
// its callbacks use still exist.
struct Harness {
    std::shared_ptr<FakeAppleShortcuts> tool = std::make_shared<FakeAppleShortcuts>();
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    // The module reads this clock through deps.now, so tests pass time by assigning to it.
    QDateTime now = QDateTime::currentDateTimeUtc();
    QList<QUrl> opened;
    QStringList errors;
    int loads = 0;
    std::unique_ptr<ShortcutsModule> module;

    // A given tool replaces the fake one for the module; the tool member still exists then but is
    // not consulted.
    explicit Harness(std::shared_ptr<AppleShortcuts> use = nullptr) {
        ShortcutsModule::Dependencies deps;
        std::shared_ptr<AppleShortcuts> chosen = use ? use : std::static_pointer_cast<AppleShortcuts>(tool);
        deps.tool = [chosen] { return chosen; };
        deps.openURL = [this](const QUrl& url) { opened << url; return true; };
        deps.showError = [this](const QString& t) { errors << t; };
        deps.now = [this] { return now; };
        deps.workspace = [this] { return std::static_pointer_cast<Workspace>(workspace); };
        module = std::make_unique<ShortcutsModule>(deps);
        module->onItemsLoaded = [this] { ++loads; };
    }
    // Call it after something has started a listing: with none running, isLoading is already false
    // and it says nothing about a result.
    bool settled() { return waitUntil([&] { return !module->isLoading(); }); }
};

TEST(ShortcutsModule, OnThisSystemTheListingFailsAsNotAvailable) {
    Harness h(std::make_shared<UnavailableAppleShortcuts>());
    h.module->activate();
    ASSERT_TRUE(h.settled());
    EXPECT_EQ(h.module->status(), ShortcutsModule::Status(ShortcutsModule::Failed{"Apple Shortcuts is not available on this system."}));
    EXPECT_TRUE(h.module->commandPaletteItems().isEmpty());
    // onItemsLoaded reports a changed list, not a finished attempt, so a failed first listing does
    // not call it.
    EXPECT_EQ(h.loads, 0);
}

TEST(ShortcutsModule, ListsShortcutsAsPaletteEntries) {
    Harness h;
    h.tool->output = QStringLiteral("Morning (") + uuid1 + QStringLiteral(")\n");
    h.module->activate();
    ASSERT_TRUE(h.settled());
    EXPECT_EQ(h.module->status(), ShortcutsModule::Status(ShortcutsModule::Loaded{1}));
    EXPECT_EQ(h.loads, 1);
    const QList<CommandItem> items = h.module->commandPaletteItems();
    ASSERT_EQ(items.size(), 1);
    // The entry, its run action and its edit action share one identifier behind different
    // prefixes; handleShortcut tells the two actions apart by those prefixes.
    EXPECT_EQ(items[0].id, QStringLiteral("shortcuts.") + uuid1);
    EXPECT_EQ(items[0].title, QStringLiteral("Morning"));
    EXPECT_EQ(items[0].subtitle, QStringLiteral("Shortcut · Alt+Enter edits in Shortcuts"));
    EXPECT_EQ(items[0].actionId, QStringLiteral("shortcuts.run.") + uuid1);
    EXPECT_EQ(items[0].alternateActionId, QStringLiteral("shortcuts.edit.") + uuid1);
    EXPECT_EQ(items[0].keywords, QStringList{QStringLiteral("shortcut")});

    // The same list again changes the status only; a failure keeps the list.
    h.module->reload();
    ASSERT_TRUE(h.settled());
    EXPECT_EQ(h.loads, 1);
    h.tool->listError = PlatformError::failed(QStringLiteral("Shortcuts"));
    h.module->reload();
    ASSERT_TRUE(h.settled());
    EXPECT_TRUE(std::holds_alternative<ShortcutsModule::Failed>(h.module->status()));
    EXPECT_EQ(h.module->commandPaletteItems().size(), 1);
}

// Palette shows list again only 30 s or more after the latest start, and never while the module is off.
TEST(ShortcutsModule, PaletteShowsListAgainAfterThirtySeconds) {
    Harness h;
    h.module->activate();
    ASSERT_TRUE(h.settled());
    auto show = [&] {
        NotificationCenter::shared().post(Notifications::paletteDidShow);
        return h.settled();
    };
    // Ten seconds after activation is too early. The next 20 make exactly 30, which already
    // counts, so the second show lists again. The last show comes 60 seconds later, and only the
    // disabled module keeps the count at 2.
    h.now = h.now.addSecs(10);
    ASSERT_TRUE(show());
    EXPECT_EQ(h.tool->listings, 1);
    h.now = h.now.addSecs(20);
    ASSERT_TRUE(show());
    EXPECT_EQ(h.tool->listings, 2);
    h.module->setEnabled(false);
    h.now = h.now.addSecs(60);
    ASSERT_TRUE(show());
    EXPECT_EQ(h.tool->listings, 2);
}

TEST(ShortcutsModule, DeactivatingDropsARunningListing) {
    Harness h;
    QSemaphore gate;
    // Holds the listing open so that deactivate surely comes while it is still running.
    h.tool->gate = &gate;
    h.tool->output = QStringLiteral("Morning (") + uuid1 + QStringLiteral(")");
    h.module->activate();
    EXPECT_TRUE(h.module->isLoading());
    h.module->deactivate();
    gate.release();
    // The worker has to finish and its queued result be delivered before the checks; otherwise
    // they could pass merely because the late result had not arrived. It also ends the use of gate
    // before that local variable is destroyed.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(h.module->status(), ShortcutsModule::Status(ShortcutsModule::NotLoaded{}));
    EXPECT_FALSE(h.module->isLoading());
    EXPECT_TRUE(h.module->shortcuts().isEmpty());
    EXPECT_EQ(h.loads, 0);
}

TEST(ShortcutsModule, RunsAndOpensShortcuts) {
    Harness h;
    h.tool->runError = PlatformError::notAvailable(QStringLiteral("Apple Shortcuts"));
    h.module->handleShortcut(QStringLiteral("shortcuts.run.") + uuid2);
    ASSERT_TRUE(waitUntil([&] { return !h.errors.isEmpty(); }));
    // Nothing was listed in this test, so the module knows no name for uuid2 and the message falls
    // back to the word "shortcut".
    EXPECT_EQ(h.errors, QStringList{QStringLiteral("Shortcut failed: shortcut")});
    EXPECT_EQ(h.tool->ran, QStringList{uuid2});

    h.module->openShortcutsApp(); // not installed: nothing starts
    EXPECT_TRUE(h.workspace->launched.isEmpty());
    h.workspace->installed.insert(QStringLiteral("com.apple.shortcuts"), QStringLiteral("/apps/shortcuts.desktop"));
    h.module->openShortcutsApp();
    EXPECT_EQ(h.workspace->launched, QStringList{QStringLiteral("com.apple.shortcuts")});

    h.module->handleShortcut(QStringLiteral("shortcuts.edit.") + uuid1);
    ASSERT_EQ(h.opened.size(), 1);
    EXPECT_EQ(h.opened[0].scheme(), QStringLiteral("shortcuts"));
    EXPECT_EQ(h.opened[0].host(), QStringLiteral("open-shortcut"));
    // The edit action becomes a URL with the scheme shortcuts, the host open-shortcut and the
    // identifier as its id query item.
    EXPECT_EQ(QUrlQuery(h.opened[0]).queryItemValue(QStringLiteral("id")), uuid1);
}

} // namespace
