/*
 * Checks how feedback reaches the user: the palette item and its route through a real
 * ModuleCoordinator, and then FeedbackService::present on its own. The fixture replaces the
 * coordinator's environment with hooks that record calls and keep the callbacks they receive, so a
 * test can run those callbacks when it chooses. The last test builds a service with a scripted kit
 * instead and counts attempts and settings openings.
 */
#include "Halden/Coordinator/ModuleCoordinator.h"
#include "Halden/Feedback/FeedbackService.h"

#include "Halden/Coordinator/ModuleTable.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/Services/KeychainManager.h"
#include "Support/FakeModule.h"
#include "Support/FakeSecretStore.h"
#include "Support/HeadlessStart.h"
#include "Support/TestFolders.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The coordinator with the feedback hooks of its environment recorded.
struct FeedbackEntries {
    // The folder comes before the config that takes its path. The coordinator is declared last and
    // so destroyed first, while the members its hooks reach through this still exist.
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    bool available = false;
    int presents = 0;
    std::function<void()> openSettingsGiven;
    std::function<void()> availabilityChanged;
    int settingsOpened = 0;
    std::unique_ptr<ModuleCoordinator> coordinator;

    FeedbackEntries() {
        ModuleCoordinator::Environment env;
        env.openURL = [](const QUrl&) { return true; };
        env.hasSchemeHandler = [](const QString&) { return false; };
        env.copyText = [](const QString&) {};
        env.recordEvent = [](const QString&) {};
        // Read afresh on each call. Setting the flag tells the coordinator nothing until
        // availabilityChanged is called as well.
        env.feedbackAvailable = [this] { return available; };
        // Keeps the fallback without running it, so settingsOpened rises only when a test calls
        // openSettingsGiven.
        env.presentFeedback = [this](std::function<void()> openSettings) {
            ++presents;
            openSettingsGiven = std::move(openSettings);
        };
        env.watchFeedbackAvailability = [this](QObject*, std::function<void()> changed) { availabilityChanged = changed; };
        auto log = std::make_shared<QStringList>();
        coordinator = std::make_unique<ModuleCoordinator>(
            config, [log](const QString& id) { return std::make_shared<FakeModule>(id, ModuleTable::row(id)->displayName, log); }, env);
        coordinator->onShowSettings = [this] { ++settingsOpened; };
        startHeadless([&] { coordinator->start(); });
    }
    // A test may already have stopped and reset the coordinator, hence the null check.
    ~FeedbackEntries() {
        if (coordinator) coordinator->stop();
    }

    std::optional<CommandItem> feedbackItem() const {
        for (const CommandItem& item : coordinator->gatherAllItems())
            if (item.id == QLatin1String("quorlin.feedback")) return item;
        return std::nullopt;
    }
};

} // namespace

TEST(FeedbackEntries, ThePaletteItemOnlyWhileTheToolIsAvailable) {
    FeedbackEntries f;
    EXPECT_FALSE(f.feedbackItem().has_value());
    // Attached after the fixture has started the coordinator, so signals sent during the start are
    // not counted.
    QSignalSpy refreshed(f.coordinator.get(), &ModuleCoordinator::paletteItemsChanged);
    f.available = true;
    // Set only if the coordinator registered its watcher. Calling an empty std::function would
    // throw.
    ASSERT_TRUE(f.availabilityChanged);
    f.availabilityChanged();
    EXPECT_EQ(refreshed.size(), 1) << "the palette gathers its items again";
    const auto item = f.feedbackItem();
    ASSERT_TRUE(item.has_value());
    EXPECT_EQ(item->title, QStringLiteral("Send Feedback…"));
    EXPECT_EQ(item->subtitle, QStringLiteral("Mark up Quorlin and send a note"));
    EXPECT_EQ(item->iconSystemName, QStringLiteral("exclamationmark.bubble"));
    EXPECT_EQ(item->category, CommandItem::Category::system);
    EXPECT_EQ(item->moduleId, QStringLiteral("quorlin"));
    EXPECT_EQ(item->actionId, QStringLiteral("feedback.send"));
}

TEST(FeedbackEntries, TheRoutePresentsAMomentLaterWithTheSettingsAsFallback) {
    FeedbackEntries f;
    QElapsedTimer clock;
    // Started before the post, so the measured time covers the whole delay.
    clock.start();
    NotificationCenter::shared().post(Notifications::paletteItemExecuted, {{"moduleId", "quorlin"}, {"actionId", "feedback.send"}});
    EXPECT_EQ(f.presents, 0) << "not at once: the palette closes first";
    ASSERT_TRUE(QTest::qWaitFor([&] { return f.presents == 1; }, 5000));
    // The 10 ms of slack allow for a timer that fires a little early, as Qt's coarse timers may.
    EXPECT_GE(clock.elapsed(), ModuleCoordinator::feedbackDelayMs - 10);
    ASSERT_TRUE(f.openSettingsGiven);
    f.openSettingsGiven();
    EXPECT_EQ(f.settingsOpened, 1);
    // The stored callback now outlives its coordinator. Calling it must neither reach the
    // destroyed object nor raise the count above 1.
    f.coordinator->stop();
    f.coordinator.reset();
    f.openSettingsGiven();
    EXPECT_EQ(f.settingsOpened, 1) << "holds the coordinator weakly";
}

TEST(FeedbackEntries, ServicePresentTriesTheSettingsWindowOnlyWhenNeeded) {
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    auto store = std::make_shared<FakeSecretStore>();
    KeychainManager keychain{store};
    QList<bool> answers; // what the kit answers to each attempt
    int attempts = 0, settings = 0;
    FeedbackService::Environment env;
    env.config = &config;
    env.keychain = &keychain;
    env.configureKit = [](std::optional<VododoziZer::FeedbackClient>) {};
    // Each attempt takes the next answer by its index, and attempts past the end of the list get
    // false.
    env.presentKit = [&] { return answers.value(attempts++, false); };
    FeedbackService service(env);
    service.present([&] { ++settings; });
    EXPECT_EQ(attempts, 0) << "unavailable: nothing happens";
    EXPECT_EQ(settings, 0) << "and the settings stay closed";

    config.updateConfig([](HaldenConfig& c) { c.feedback.baseURL = QStringLiteral("https://fb.example.com"); });
    // The stored origin spells out port 443. It has to equal the origin derived from the host,
    // which leaves the default port out.
    store->items.insert({KeychainManager::serviceName, FeedbackConfig::credentialKey()},
                        FeedbackConfig::Credential{QStringLiteral("https://fb.example.com:443"), QStringLiteral("t")}.keychainValue());
    service.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return service.isAvailable(); }, 10'000));

    answers = {true};
    service.present([&] { ++settings; });
    EXPECT_EQ(attempts, 1);
    EXPECT_EQ(settings, 0) << "shown at once";

    // The index is not reset: attempts is already 1, so the first true is skipped. This present
    // gets false at index 1, which opens the settings, and the later retry gets true at index 2.
    answers = {true, false, true};
    QElapsedTimer clock;
    clock.start();
    service.present([&] { ++settings; });
    EXPECT_EQ(settings, 1) << "no window to mark: the settings window opens";
    ASSERT_TRUE(QTest::qWaitFor([&] { return attempts == 3; }, 5000));
    EXPECT_GE(clock.elapsed(), 290) << "and is marked 0.3 s later";
    // Longer than the 0.3 s delay, so a further retry would show up in the count.
    QTest::qWait(400);
    EXPECT_EQ(attempts, 3) << "only one more attempt";
}
