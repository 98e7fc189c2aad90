#include "HotkeyEngine/CarbonHotkeyManager.h"
#include "Platform/PlatformRegistry.h"
#include "Support/ExpectedLog.h"
#include "Support/FakeGlobalHotKeys.h"
#include "Support/FakeKeyPoster.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QTest>

namespace {

using Problem = CarbonHotkeyManager::Problem;

constexpr quint16 space = 49, k = 40;
const ModifierSet option = ModifierSet::leftOption;
const ModifierSet command = ModifierSet::leftCommand;

class CarbonHotkeyManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager.start([this](const QString& id) { events << "down " + id; },
                      [this](const QString& id) { events << "up " + id; });
        manager.setOnProblem([this](const QString& id, const Problem& p) { problems.append({id, p}); });
    }

    std::shared_ptr<FakeGlobalHotKeys> hotKeys = std::make_shared<FakeGlobalHotKeys>();
    std::shared_ptr<FakeKeyPoster> poster = std::make_shared<FakeKeyPoster>();
    CarbonHotkeyManager manager{hotKeys, poster};
    QStringList events;
    QList<QPair<QString, Problem>> problems;
};

TEST_F(CarbonHotkeyManagerTest, ReportsPressAndReleaseByBinding) {
    manager.registerBinding("palette.toggle", space, option);
    EXPECT_TRUE(hotKeys->press(space, ModifierSet::rightOption.rawValue));
    EXPECT_TRUE(hotKeys->release(space, option.rawValue));
    EXPECT_EQ(events, (QStringList{"down palette.toggle", "up palette.toggle"}));
}

TEST_F(CarbonHotkeyManagerTest, HotKeysReturnOnlyWhenTheLastReasonEnds) {
    manager.registerBinding("palette.toggle", space, option);
    manager.suspend(SuspensionReason::palette);
    manager.suspend(SuspensionReason::recording);
    manager.resume(SuspensionReason::palette);
    manager.resume(SuspensionReason::remoteControl); // never added: changes nothing
    EXPECT_TRUE(hotKeys->installed.isEmpty());
    EXPECT_FALSE(hotKeys->press(space, option.rawValue));

    manager.registerBinding("ai.run", k, command); // stored while suspended, installed later
    EXPECT_TRUE(hotKeys->installed.isEmpty());
    EXPECT_TRUE(manager.isRegistered("ai.run"));

    manager.resume(SuspensionReason::recording);
    EXPECT_TRUE(manager.suspensions().active.isEmpty());
    EXPECT_TRUE(manager.isInstalled("palette.toggle"));
    EXPECT_TRUE(manager.isInstalled("ai.run"));
    EXPECT_TRUE(hotKeys->press(k, command.rawValue));
    EXPECT_EQ(events, QStringList{"down ai.run"});
}

TEST_F(CarbonHotkeyManagerTest, HeldBindingGetsOneReleaseWhenSuspended) {
    manager.registerBinding("dictation.hold", k, command);
    hotKeys->press(k, command.rawValue);
    manager.suspend(SuspensionReason::palette);
    manager.suspend(SuspensionReason::recording);
    EXPECT_FALSE(hotKeys->release(k, command.rawValue)); // the physical release finds no hot key
    EXPECT_EQ(events, (QStringList{"down dictation.hold", "up dictation.hold"}));
}

TEST_F(CarbonHotkeyManagerTest, UnregisteredWhileHeldGetsNoRelease) {
    manager.registerBinding("dictation.hold", k, command);
    hotKeys->press(k, command.rawValue);
    manager.unregister("dictation.hold");
    manager.suspend(SuspensionReason::palette);
    EXPECT_EQ(events, QStringList{"down dictation.hold"});
}

TEST_F(CarbonHotkeyManagerTest, RefusedCombinationIsReportedOncePerRegistration) {
    const ExpectedLog hotKeyRefused(QStringLiteral("com.quorlin.HotkeyEngine.CarbonHotkeyManager"),
                                    QStringLiteral("RegisterEventHotKey failed for"));
    hotKeys->heldElsewhere.insert({space, FakeGlobalHotKeys::kinds(option.rawValue)});
    manager.registerBinding("palette.toggle", space, option);
    manager.suspend(SuspensionReason::palette);
    manager.resume(SuspensionReason::palette); // tries again, reports nothing new
    ASSERT_EQ(problems.size(), 1);
    EXPECT_EQ(problems[0].first, "palette.toggle");
    EXPECT_EQ(problems[0].second, Problem::registrationFailed(HotKeyRefusal::badAccessStatus));
    EXPECT_FALSE(manager.isInstalled("palette.toggle"));
    EXPECT_TRUE(manager.isRegistered("palette.toggle"));

    manager.registerBinding("palette.toggle", space, option);
    EXPECT_EQ(problems.size(), 2);
}

TEST_F(CarbonHotkeyManagerTest, SystemCombinationStaysInstalledAndIsReportedAgainAfterAChange) {
    const ExpectedLog usedByDesktop(QStringLiteral("com.quorlin.HotkeyEngine.CarbonHotkeyManager"),
                                    QStringLiteral("uses a combination that macOS already has"));
    hotKeys->systemShortcuts.insert({space, FakeGlobalHotKeys::kinds(command.rawValue)});
    hotKeys->systemShortcuts.insert({k, FakeGlobalHotKeys::kinds(command.rawValue)});
    manager.registerBinding("palette.toggle", space, ModifierSet::rightCommand);
    EXPECT_TRUE(manager.isInstalled("palette.toggle"));
    manager.registerBinding("palette.toggle", k, command);
    ASSERT_EQ(problems.size(), 2);
    EXPECT_EQ(problems[1].second, Problem::usedByMacOS());
}

TEST_F(CarbonHotkeyManagerTest, PassThroughPostsTheCombinationAndTakesItBack) {
    manager.passThrough("not.registered");
    EXPECT_TRUE(poster->strokes.isEmpty());

    manager.registerBinding("app.safari", k, command | ModifierSet::rightShift);
    manager.passThrough("app.safari");
    EXPECT_EQ(poster->strokes, (QList<FakeKeyPoster::Stroke>{{k, (command | ModifierSet::rightShift).rawValue}}));
    EXPECT_FALSE(manager.isInstalled("app.safari"));
    EXPECT_TRUE(waitUntil([&] { return manager.isInstalled("app.safari"); }, 1000));

    // Suspended in the meantime: the suspension decides.
    manager.passThrough("app.safari");
    manager.suspend(SuspensionReason::remoteControl);
    QTest::qWait(CarbonHotkeyManager::passThroughRegrabMs * 3);
    EXPECT_FALSE(manager.isInstalled("app.safari"));
}

TEST_F(CarbonHotkeyManagerTest, StopGivesEverythingBack) {
    manager.registerBinding("a", 1, command);
    manager.registerBinding("b", 2, command);
    manager.stop();
    EXPECT_TRUE(hotKeys->installed.isEmpty());
    EXPECT_FALSE(hotKeys->handlerInstalled);
    EXPECT_FALSE(manager.isRegistered("a"));
}

TEST(CarbonHotkeyManagerLifetime, DestroyingGivesBackInstalledHotKeys) {
    auto hotKeys = std::make_shared<FakeGlobalHotKeys>();
    {
        CarbonHotkeyManager manager(hotKeys, nullptr);
        manager.start([](const QString&) {});
        manager.registerBinding("a", 1, command);
    }
    EXPECT_TRUE(hotKeys->installed.isEmpty());
    EXPECT_FALSE(hotKeys->handlerInstalled);
}

// Without global hot keys (no X display) the session is reported once, never each binding as "in use".
TEST(CarbonHotkeyManagerUnavailable, ReportedOnceForTheSessionNotPerBinding) {
    const ExpectedLog noHotKeyHandler(QStringLiteral("com.quorlin.HotkeyEngine.CarbonHotkeyManager"),
                                      QStringLiteral("Failed to install Carbon event handler"));
    auto unavailable = std::make_shared<FakeGlobalHotKeys>();
    unavailable->unavailable = true;
    for (const auto& backend : {std::shared_ptr<GlobalHotKeys>(unavailable), std::shared_ptr<GlobalHotKeys>()}) {
        CarbonHotkeyManager manager(backend, nullptr);
        QList<QPair<QString, Problem>> problems;
        manager.setOnProblem([&](const QString& id, const Problem& p) { problems.append({id, p}); });
        manager.start([](const QString&) {});
        manager.registerBinding("a", 1, command);
        manager.registerBinding("b", 2, option);
        manager.suspend(SuspensionReason::palette);
        manager.resume(SuspensionReason::palette);
        manager.passThrough("a");
        EXPECT_EQ(problems, (QList<QPair<QString, Problem>>{{QString(), Problem::notAvailable()}})) << bool(backend);
    }
}

TEST(CarbonHotkeyManagerStatics, ModifierFlagsIgnoreSides) {
    struct Case {
        ModifierSet modifiers;
        quint32 flags;
    };
    for (const Case& c : {Case{{}, 0}, Case{ModifierSet::leftCommand, 0x100}, Case{ModifierSet::rightCommand, 0x100},
                          Case{ModifierSet::leftControl | ModifierSet::leftShift, 0x1200},
                          Case{ModifierSet::rightControl | ModifierSet::rightShift, 0x1200},
                          Case{ModifierSet::option, 0x800},
                          Case{ModifierSet::control | ModifierSet::shift | ModifierSet::option | ModifierSet::command, 0x1B00}})
        EXPECT_EQ(CarbonHotkeyManager::carbonModifiers(c.modifiers), c.flags) << c.modifiers.rawValue;
}

TEST(CarbonHotkeyManagerStatics, SystemShortcutsComeFromTheSharedBackend) {
    auto hotKeys = std::make_shared<FakeGlobalHotKeys>();
    hotKeys->systemShortcuts.insert({space, FakeGlobalHotKeys::kinds(command.rawValue)});
    PlatformRegistry::shared().set<GlobalHotKeys>(hotKeys);
    EXPECT_TRUE(CarbonHotkeyManager::isMacOSShortcut(space, ModifierSet::rightCommand));
    EXPECT_FALSE(CarbonHotkeyManager::isMacOSShortcut(space, option));
    PlatformRegistry::shared().reset<GlobalHotKeys>();
    EXPECT_FALSE(CarbonHotkeyManager::isMacOSShortcut(space, command));
}

} // namespace
