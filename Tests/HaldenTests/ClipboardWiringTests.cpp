/*
 * Runs a ModuleCoordinator with only the clipboard and Downloads modules, both over one in-memory
 * clipboard, and checks what passes between configuration, coordinator and modules. The fixture's
 * factory builds each module when the coordinator asks for its id. The tests then act from
 * outside, by posting a palette notification or changing the configuration, and read the outcome
 * from the fake clipboard, the module or its history store. Entries are added only once the store
 * has finished loading, and each test ends by stopping the coordinator.
 */
#include "ClipboardManager/ClipboardManagerModule.h"
#include "CommandPalette/DownloadsPaste/DownloadsPasteModule.h"
#include "Halden/Coordinator/ModuleCoordinator.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/Notifications.h"
#include "Support/FakeKeyPoster.h"
#include "Support/FakePasteboard.h"
#include "Support/HeadlessStart.h"
#include "Support/TestFolders.h"

#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// The clipboard and Downloads modules over an in-memory clipboard and an empty Downloads folder.
struct ClipboardWiring {
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    QTemporaryDir downloads;
    // One pasteboard goes to both modules, so a test finds what either of them writes in a single
    // place.
    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    std::shared_ptr<FakeKeyPoster> keys = std::make_shared<FakeKeyPoster>();

    ModuleCoordinator::ModuleFactory modules() {
        // The factory captures the fixture by address. A test therefore declares the fixture
        // before the coordinator, which makes it outlive the coordinator.
        return [this](const QString& id) -> std::shared_ptr<HaldenModule> {
            if (id == ClipboardManagerModule::moduleId) {
                ClipboardManagerModule::Services s;
                s.pasteboard = pasteboard;
                s.keyPoster = keys;
                s.baseFolder = folder.path();
                return std::make_shared<ClipboardManagerModule>(s);
            }
            if (id == DownloadsPasteModule::moduleId) {
                DownloadsPasteModule::Services s;
                s.pasteboard = pasteboard;
                s.downloadsFolder = downloads.path();
                return std::make_shared<DownloadsPasteModule>(s);
            }
            // Null leaves a module out, so the coordinator ends up with two modules however many
            // ids it asks for.
            return nullptr;
        };
    }
    ModuleCoordinator::Environment environment() {
        ModuleCoordinator::Environment env = ModuleCoordinator::Environment::standard();
        // The standard environment is kept except for event recording, which is replaced by a
        // function that does nothing.
        env.recordEvent = [](const QString&) {};
        return env;
    }
};

// Takes the same route as a choice in the command palette. The tests look at the result right
// after the call, so they rely on the notification being handled before post() returns.
void post(const QString& moduleId, const QString& actionId) {
    NotificationCenter::shared().post(Notifications::paletteItemExecuted, {{"moduleId", moduleId}, {"actionId", actionId}});
}

} // namespace

TEST(ClipboardWiring, ModulesTakeTheirPlacesCallbacksAndPaletteRoutes) {
    ClipboardWiring f;
    ModuleCoordinator coordinator(f.config, f.modules(), f.environment());
    startHeadless([&] { coordinator.start(); });
    ASSERT_TRUE(coordinator.moduleAs<ClipboardManagerModule>(ClipboardManagerModule::moduleId));
    ASSERT_TRUE(coordinator.moduleAs<DownloadsPasteModule>(DownloadsPasteModule::moduleId));
    ASSERT_EQ(coordinator.modules().size(), 2);
    EXPECT_EQ(coordinator.modules()[0]->id(), "clipboardManager") << "activation order of the module table";
    EXPECT_TRUE(coordinator.moduleAs<ClipboardManagerModule>(ClipboardManagerModule::moduleId)->onToggleClipboardPalette);
    EXPECT_TRUE(coordinator.moduleAs<ClipboardManagerModule>(ClipboardManagerModule::moduleId)->onFileThumbnailsReady);

    // What follows the action's prefix is the path, taken whole: the space and the dot in "my
    // file.pdf" must not cut it short.
    post("downloadsPaste", "downloads.copyPath./tmp/my file.pdf");
    EXPECT_EQ(f.pasteboard->plainText(), "/tmp/my file.pdf");
    post("downloadsPaste", "downloads.copy./tmp/my file.pdf");
    ASSERT_FALSE(f.pasteboard->contents().isEmpty());
    // Copying the file, unlike copying its path, offers a URI list. Its text is percent-encoded
    // and may end in a line break, so it is trimmed and decoded before the paths are compared.
    EXPECT_EQ(f.pasteboard->contents()[0].first, "text/uri-list");
    EXPECT_EQ(QUrl::fromEncoded(f.pasteboard->contents()[0].second.trimmed()).toLocalFile(), "/tmp/my file.pdf");
    // The count of writes shows that nothing was written, which the contents alone could not:
    // writing the same data again would look unchanged.
    const int writes = f.pasteboard->writes;
    post("downloadsPaste", "downloads.paste.1"); // the folder is empty
    EXPECT_EQ(f.pasteboard->writes, writes);

    auto& store = coordinator.moduleAs<ClipboardManagerModule>(ClipboardManagerModule::moduleId)->store();
    // The store loads on its own after the start. Waiting keeps the added entry from meeting a
    // load still under way.
    ASSERT_TRUE(waitUntil([&] { return !store.isLoading(); }));
    store.add(ClipboardEntry(QUuid::createUuid(), ClipboardContentType::plainText, "t", "t", std::nullopt, std::nullopt,
                             std::nullopt, QDateTime::currentDateTimeUtc(), false, false));
    post("clipboardManager", "clipboard.pin." + store.entries()[0].idText());
    EXPECT_TRUE(store.entries()[0].isPinned);
    coordinator.stop();
}

TEST(ClipboardWiring, TheClipboardSectionSwitchesTheHistoryOff) {
    ClipboardWiring f;
    HaldenConfig config = f.config.config();
    config.clipboard.enabled = false;
    // The section is switched off before the coordinator exists, so the module meets it at its
    // start and not as a later change.
    f.config.setConfig(config);
    ModuleCoordinator coordinator(f.config, f.modules(), f.environment());
    startHeadless([&] { coordinator.start(); });
    ASSERT_TRUE(coordinator.moduleAs<ClipboardManagerModule>(ClipboardManagerModule::moduleId));
    EXPECT_FALSE(coordinator.moduleAs<ClipboardManagerModule>(ClipboardManagerModule::moduleId)->isEnabled());
    // Gives an activation that comes late through the event loop time to show itself before the
    // monitor is checked.
    QTest::qWait(50);
    EXPECT_FALSE(coordinator.moduleAs<ClipboardManagerModule>(ClipboardManagerModule::moduleId)->monitor()) << "never activated";
    coordinator.stop();
}

// The section reaches the module with the reload pass, and the store keeps the new history size.
TEST(ClipboardWiring, AChangedSectionReachesTheHistoryAtTheReload) {
    ClipboardWiring f;
    ModuleCoordinator coordinator(f.config, f.modules(), f.environment());
    startHeadless([&] { coordinator.start(); });
    const auto clipboard = coordinator.moduleAs<ClipboardManagerModule>(ClipboardManagerModule::moduleId);
    ASSERT_TRUE(clipboard);
    EXPECT_EQ(clipboard->config(), f.config.config().clipboard) << "handed at start";
    ClipboardStore& store = clipboard->store();
    ASSERT_TRUE(waitUntil([&] { return !store.isLoading(); }));

    f.config.updateConfig([](HaldenConfig& c) {
        c.clipboard.historySize = 100;
        c.clipboard.preserveOrderOnPaste = true;
        c.clipboard.excludedApps = {QStringLiteral("org.keepassxc.KeePassXC.desktop")};
    });
    // Runs the reload pass directly, so the test need not wait for the coordinator to notice the
    // change.
    coordinator.runConfigReloadPass();
    EXPECT_EQ(clipboard->config(), f.config.config().clipboard);
    // One entry more than the new limit of 100, all unpinned and with different texts, so neither
    // pins nor duplicates can explain the final count.
    for (int n = 0; n < 101; ++n)
        store.add(ClipboardEntry(QUuid::createUuid(), ClipboardContentType::plainText, QString::number(n),
                                 QByteArray::number(n), std::nullopt, std::nullopt, std::nullopt,
                                 QDateTime::currentDateTimeUtc(), false, false));
    EXPECT_EQ(store.entries().size(), 100);
    coordinator.stop();
}
