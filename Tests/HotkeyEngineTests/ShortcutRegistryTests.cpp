/*
 * Exercises the shortcut registry in two ways. The ShortcutRegistryMatching tests use a bare
 * registry and look only at its lookups, while the fixture tests join it to a hot-key manager over
 * a fake backend. There, registrations and overrides travel from the registry through the manager
 * into the fake's call log and installed set, and a press on the fake travels back through the
 * manager's callbacks to the handlers kept in the registry. Refused combinations are gathered in a
 * list that several tests expect to stay empty.
 */
#include "HotkeyEngine/CarbonHotkeyManager.h"
#include "HotkeyEngine/ShortcutRegistry.h"
#include "Support/FakeGlobalHotKeys.h"
#include "Support/FakeKeyPoster.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>

namespace {

// The name is derived from the id, and module and strategy have defaults, so two calls with the
// same id, key and modifiers give equal bindings. Comparisons of whole bindings below rely on
// this.
ShortcutBinding binding(const QString& id, std::optional<quint16> keyCode, ModifierSet modifiers,
                        ModifierMatchStrategy strategy = ModifierMatchStrategy::exact,
                        const QString& moduleId = QStringLiteral("module")) {
    return ShortcutBinding{id, moduleId, id + QStringLiteral(" name"), keyCode, modifiers, strategy};
}

// Module, name and strategy all differ from the defaults of binding(), so a registry that copied
// more than the combination would fail the comparison in OverrideChangesOnlyTheCombination.
ShortcutBinding override(const QString& id, std::optional<quint16> keyCode, ModifierSet modifiers) {
    // Only the key code and the modifiers of an override count.
    return ShortcutBinding{id, QStringLiteral("other"), QStringLiteral("Renamed"), keyCode, modifiers,
                           ModifierMatchStrategy::sideAgnostic};
}

class ShortcutRegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        manager.start([this](const QString& id) { registry.executeHandler(id); },
                      [this](const QString& id) { registry.executeKeyUpHandler(id); });
        manager.setOnProblem([this](const QString& id, const CarbonHotkeyManager::Problem&) { problems.append(id); });
        // From here on, registrations reach the backend. The manager is started and its problem
        // callback set before this, so a refusal during the first registration is already
        // recorded.
        registry.setCarbonHotkeyManager(&manager);
    }

    // Shared with the manager, so the test presses keys on, and reads the calls of, the same fake
    // that the manager talks to.
    std::shared_ptr<FakeGlobalHotKeys> hotKeys = std::make_shared<FakeGlobalHotKeys>();
    CarbonHotkeyManager manager{hotKeys, std::make_shared<FakeKeyPoster>()};
    // Declared after the manager and therefore destroyed before it: the pointer given to the
    // registry in SetUp stays valid for the registry's whole life.
    ShortcutRegistry registry;
    QStringList problems;
};

TEST(ShortcutRegistryMatching, FindsBindingsByStrategy) {
    ShortcutRegistry registry;
    // Registered with the right Command key but side-agnostic, so A has to answer to the left one
    // too. B has the same modifier with the exact strategy and answers to the right one only.
    registry.registerBinding(binding("A", 0, ModifierSet::rightCommand, ModifierMatchStrategy::sideAgnostic), {});
    registry.registerBinding(binding("B", 1, ModifierSet::rightCommand, ModifierMatchStrategy::exact), {});
    // Without a key code there is nothing to press: holding left Command, the modifier of C, with
    // key 2 must not find it.
    registry.registerBinding(binding("C", std::nullopt, ModifierSet::leftCommand, ModifierMatchStrategy::sideAgnostic), {});
    struct Case {
        quint16 keyCode;
        ModifierSet modifiers;
        std::optional<QString> expected;
    };
    // Side-agnostic forgives the side, not extra modifiers: key 0 with left Command gives A, but
    // with left Shift added it gives nothing.
    for (const Case& c : {Case{0, ModifierSet::leftCommand, "A"}, Case{0, ModifierSet::rightCommand, "A"},
                          Case{0, ModifierSet::leftCommand | ModifierSet::leftShift, std::nullopt},
                          Case{1, ModifierSet::leftCommand, std::nullopt}, Case{1, ModifierSet::rightCommand, "B"},
                          Case{2, ModifierSet::leftCommand, std::nullopt}}) {
        EXPECT_EQ(registry.findMatch(c.keyCode, c.modifiers), c.expected)
            << c.keyCode << " " << c.modifiers.rawValue;
    }
}

// A palette row's hint names a key that does something only while a binding with a key reads as the hint; the
// answer follows registrations, overrides and removals.
TEST(ShortcutRegistryMatching, HintsReadAsTheRegisteredKeysOnly) {
    ShortcutRegistry registry;
    const ShortcutBinding fix = binding("ai.fix", 15, ModifierSet::leftControl | ModifierSet::leftOption);
    // Taken from the binding rather than spelled out, so the test does not depend on how hints are
    // formatted.
    const QString fixHint = fix.shortcutHintString();
    ASSERT_FALSE(fixHint.isEmpty());
    EXPECT_FALSE(registry.hasBindingReading(fixHint)) << "nothing registered";
    registry.registerBinding(fix, {});
    // A binding with modifiers but no key must not make a modifier-only hint or an empty hint
    // count as registered; the two checks after the next one cover this.
    registry.registerBinding(binding("unbound", std::nullopt, ModifierSet::leftControl), {});
    EXPECT_TRUE(registry.hasBindingReading(fixHint));
    EXPECT_FALSE(registry.hasBindingReading(QString()));
    EXPECT_FALSE(registry.hasBindingReading(QStringLiteral("Ctrl")));

    const ShortcutBinding moved = override("ai.fix", 16, ModifierSet::leftControl | ModifierSet::leftOption);
    registry.applyOverride(moved);
    EXPECT_FALSE(registry.hasBindingReading(fixHint)) << "the default key was given up";
    EXPECT_TRUE(registry.hasBindingReading(moved.shortcutHintString()));
    // The override carried the module "other", yet the binding still belongs to "module" and goes
    // away with it.
    registry.unregisterAll(QStringLiteral("module"));
    EXPECT_FALSE(registry.hasBindingReading(moved.shortcutHintString()));
}

TEST(ShortcutRegistryMatching, SameCombinationMatchesTheFirstIdentifier) {
    ShortcutRegistry registry;
    // The identifiers are registered out of order: going by registration, zeta.action would win,
    // but the smallest identifier does. Once alpha.action is gone, mid.action is next, still ahead
    // of zeta.action.
    for (const char* id : {"zeta.action", "alpha.action", "mid.action"})
        registry.registerBinding(binding(id, 4, ModifierSet::leftOption), {});
    EXPECT_EQ(registry.findMatch(4, ModifierSet::leftOption), QStringLiteral("alpha.action"));
    registry.unregister("alpha.action");
    EXPECT_EQ(registry.findMatch(4, ModifierSet::leftOption), QStringLiteral("mid.action"));
}

TEST(ShortcutRegistryMatching, LookupsFromAnotherThreadSeeWholeTables) {
    ShortcutRegistry registry;
    for (int i = 0; i < 20; ++i) registry.registerBinding(binding(QStringLiteral("b%1").arg(i), quint16(i), ModifierSet::leftControl), {});
    // Both counters are shared between the two threads, hence atomic.
    std::atomic<bool> done{false};
    std::atomic<int> misses{0};
    // The reader asks only for keys 0, 7 and 19, whose bindings no override touches. A miss
    // therefore means it saw a table that was empty or half built. Key 5 is left out because b5
    // really does move.
    QThread* reader = QThread::create([&] {
        while (!done)
            for (quint16 key : {0, 7, 19})
                if (registry.findMatch(key, ModifierSet::leftControl) != QStringLiteral("b%1").arg(key)) ++misses;
    });
    reader->start();
    // The tables are rebuilt while b5 moves to key 30 and back; readers always see the other bindings.
    for (int i = 0; i < 2000; ++i)
        registry.replaceOverrides(i % 2 ? QList<ShortcutBinding>{} : QList{override("b5", 30, ModifierSet::leftControl)});
    // Must be set before the wait, as the reader loops until it sees it. The thread object belongs
    // to the caller and may be deleted only once the thread has finished.
    done = true;
    reader->wait();
    delete reader;
    EXPECT_EQ(misses, 0);
}

TEST_F(ShortcutRegistryTest, OverrideChangesOnlyTheCombination) {
    registry.registerBinding(binding("palette.toggle", 49, ModifierSet::leftOption), {});
    registry.applyOverride(override("palette.toggle", 40, ModifierSet::leftCommand));

    const ShortcutBinding effective = registry.bindings().value("palette.toggle");
    // Compares the whole binding: key and modifiers come from the override, while module, name and
    // strategy are still those registered.
    EXPECT_EQ(effective, binding("palette.toggle", 40, ModifierSet::leftCommand));
    EXPECT_TRUE(hotKeys->isInstalled(40, ModifierSet::leftCommand.rawValue));
    EXPECT_FALSE(hotKeys->isInstalled(49, ModifierSet::leftOption.rawValue));
    EXPECT_FALSE(registry.findMatch(49, ModifierSet::leftOption));
    EXPECT_EQ(registry.findMatch(40, ModifierSet::leftCommand), QStringLiteral("palette.toggle"));

    // Unbound by the user: no hot key, no match even with the stored modifiers.
    registry.applyOverride(override("palette.toggle", std::nullopt, ModifierSet::leftCommand));
    EXPECT_TRUE(hotKeys->installed.isEmpty());
    EXPECT_FALSE(registry.findMatch(40, ModifierSet::leftCommand));
}

TEST_F(ShortcutRegistryTest, OverrideWithoutBindingCreatesNothing) {
    registry.applyOverride(override("nobody.registered", 3, ModifierSet::leftControl));
    EXPECT_TRUE(registry.bindings().isEmpty());
    // The backend was not even asked: an override alone has no hot key to install.
    EXPECT_TRUE(hotKeys->calls.isEmpty());
}

TEST_F(ShortcutRegistryTest, OverriddenDefaultIsNeverTakenNorReported) {
    // Another application holds the default; the user moved the shortcut elsewhere.
    hotKeys->heldElsewhere.insert({49, FakeGlobalHotKeys::kinds(ModifierSet::leftOption.rawValue)});
    // Applied before the binding exists. The registry has to remember it, and keep it through each
    // unregister below, so that registering with default key 49 goes straight to key 40.
    registry.applyOverride(override("palette.toggle", 40, ModifierSet::leftCommand));
    for (int reload = 0; reload < 3; ++reload) {
        registry.unregister("palette.toggle");
        registry.registerBinding(binding("palette.toggle", 49, ModifierSet::leftOption), {});
        registry.applyOverride(override("palette.toggle", 40, ModifierSet::leftCommand));
    }
    // The searched text is also part of "unregister 49/", so the check catches a release of key 49
    // as well as an attempt to take it.
    EXPECT_FALSE(hotKeys->calls.join(',').contains("register 49/"));
    EXPECT_TRUE(problems.isEmpty());
    EXPECT_TRUE(hotKeys->isInstalled(40, ModifierSet::leftCommand.rawValue));
}

TEST_F(ShortcutRegistryTest, UnchangedRegistrationKeepsItsHotKey) {
    int calls = 0;
    registry.registerBinding(binding("clip.show", 9, ModifierSet::leftCommand | ModifierSet::leftShift), [&] { ++calls; });
    const QStringList before = hotKeys->calls;
    registry.registerBinding(binding("clip.show", 9, ModifierSet::leftCommand | ModifierSet::leftShift), [&] { calls += 10; });
    // Only the handler differs in the second registration, so the hot key is neither given back
    // nor taken again. The count then tells the handlers apart: 10 for the new one alone, 1 for
    // the old one, 11 for both.
    EXPECT_EQ(hotKeys->calls, before);
    hotKeys->press(9, (ModifierSet::leftCommand | ModifierSet::leftShift).rawValue);
    EXPECT_EQ(calls, 10); // the newer handler runs
}

TEST_F(ShortcutRegistryTest, ReplacingOverridesTouchesOnlyChangedBindings) {
    for (int i = 0; i < 4; ++i)
        registry.registerBinding(binding(QStringLiteral("b%1").arg(i), quint16(i), ModifierSet::leftControl), {});
    registry.replaceOverrides({override("b1", 11, ModifierSet::leftControl), override("b1", 21, ModifierSet::leftControl),
                               override("ghost", 7, ModifierSet::leftControl)});
    EXPECT_EQ(registry.bindings().value("b1").keyCode, 21); // the later override wins
    EXPECT_FALSE(registry.bindings().contains("ghost"));

    // Forgets the calls made so far, so that the list below holds only what dropping the overrides
    // causes.
    hotKeys->calls.clear();
    registry.replaceOverrides({});
    // Just b1 goes back, from key 21 to its own key 1, with the old key freed before the new one
    // is taken. The unchanged b0, b2 and b3 cause no calls.
    EXPECT_EQ(hotKeys->calls, (QStringList{"unregister 21/3", "register 1/3"}));
    EXPECT_EQ(registry.bindings().value("b1").keyCode, 1);
}

TEST_F(ShortcutRegistryTest, SwappedCombinationsBothEndUpInstalled) {
    registry.registerBinding(binding("left", 123, ModifierSet::leftControl), {});
    registry.registerBinding(binding("right", 124, ModifierSet::leftControl), {});
    // Each binding's new key is the other's old one: left goes from 123 to 124 and right from 124
    // to 123. Moving them one after the other would ask for a key that the other still holds.
    registry.replaceOverrides({override("left", 124, ModifierSet::leftControl), override("right", 123, ModifierSet::leftControl)});
    EXPECT_TRUE(problems.isEmpty());
    EXPECT_EQ(hotKeys->installed.size(), 2);
    EXPECT_EQ(registry.findMatch(124, ModifierSet::leftControl), QStringLiteral("left"));
    EXPECT_EQ(registry.findMatch(123, ModifierSet::leftControl), QStringLiteral("right"));
}

TEST_F(ShortcutRegistryTest, UnregisteringAModuleRemovesEverythingOfIt) {
    int keyUps = 0;
    registry.registerBinding(binding("dictation.hold", 2, ModifierSet::leftOption, ModifierMatchStrategy::exact, "dictation"), {});
    registry.registerKeyUpHandler("dictation.hold", [&] { ++keyUps; });
    registry.registerBinding(binding("palette.toggle", 49, ModifierSet::leftOption, ModifierMatchStrategy::exact, "palette"), {});
    registry.unregisterAll("dictation");

    EXPECT_EQ(registry.bindings().keys(), QStringList{"palette.toggle"});
    // Called directly, since the hot key is gone and can no longer trigger it. The key-up handler
    // was registered separately from the binding but must leave with its module.
    registry.executeKeyUpHandler("dictation.hold");
    EXPECT_EQ(keyUps, 0);
    EXPECT_FALSE(hotKeys->isInstalled(2, ModifierSet::leftOption.rawValue));
    EXPECT_TRUE(hotKeys->isInstalled(49, ModifierSet::leftOption.rawValue));
}

TEST_F(ShortcutRegistryTest, HotKeysRunHandlersThroughTheRegistry) {
    QStringList ran;
    // The binding is removed while its own handler is still running, so the registry must cope
    // with its tables changing in the middle of executeHandler.
    registry.registerBinding(binding("once", 1, ModifierSet::leftControl), [&] {
        ran << "once";
        registry.unregister("once"); // a handler may remove its own binding
    });
    registry.registerKeyUpHandler("once", [&] { ran << "once up"; });
    // An unknown identifier does nothing; the list of what ran stays empty.
    registry.executeHandler("missing");
    // The binding asks for exactly left Control, yet a press with right Control reaches it: the
    // hot-key level does not tell sides apart, unlike findMatch.
    EXPECT_TRUE(hotKeys->press(1, ModifierSet::rightControl.rawValue));
    EXPECT_EQ(ran, QStringList{"once"});
    EXPECT_FALSE(hotKeys->isInstalled(1, ModifierSet::leftControl.rawValue));
    EXPECT_FALSE(registry.findMatch(1, ModifierSet::leftControl));
}

} // namespace
