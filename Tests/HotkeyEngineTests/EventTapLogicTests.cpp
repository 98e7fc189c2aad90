/*
 * Checks the decisions of the event tap logic one event at a time, with no real tap, thread or
 * timer. Most tests feed key events through a Driver, which passes the shared state to the logic
 * and then stores the trigger change the outcome asks for, so each event sees what the one before
 * it left behind. An outcome is plain data: a verdict for the event plus requests such as starting
 * or cancelling a hold, which the tests read without anything being carried out. The first tests
 * cover the conversions between modifier sets and flag words that later expectations rest on.
 */
#include "HotkeyEngine/EventTapLogic.h"
#include "HotkeyEngine/ModifierParser.h"
#include "Platform/KeyTranslation.h"

#include <gtest/gtest.h>

namespace {

using Type = KeyTapEvent::Type;
using W = EventTapOutcome::TriggerWrite;
using T = HyperKeyConfig::TriggerKey;

// Family bits, which do not tell left from right. The low bits written beside them in the tests,
// such as 0x1 or 0x2000, name the side.
constexpr quint64 caps = 0x10000, shift = 0x20000, control = 0x40000, option = 0x80000, command = 0x100000;
// Control, Option and Command together: 0x40000 + 0x80000 + 0x100000. Shift is left out, so a
// Shift on a rewritten key can only come from a Shift that is really held.
constexpr quint64 hyper = 0x1C0000;
constexpr quint16 keyH = 4, keyC = 8, keyA = 0;

// A key event defaults to no modifiers. flagsChanged below has no default, because there the flag
// word is what tells a press from a release.
KeyTapEvent down(quint16 key, quint64 flags = 0) { return {Type::keyDown, key, flags}; }
KeyTapEvent up(quint16 key, quint64 flags = 0) { return {Type::keyUp, key, flags}; }
KeyTapEvent flagsChanged(quint16 key, quint64 flags) { return {Type::flagsChanged, key, flags}; }

// Drives the logic as the tap manager does: one state copy per event, the trigger writes applied after.
struct Driver {
    // With no trigger the state keeps its defaults, which lets the modifier hold tests run without
    // a hyper key.
    explicit Driver(std::optional<T> hyperTrigger = std::nullopt) {
        if (hyperTrigger) {
            state.hyperKeyEnabled = true;
            state.hyperKeyTrigger = HyperKeyTriggerState::forTrigger(*hyperTrigger);
        }
    }
    // The write must follow handle: the next event has to find the trigger as this one left it, or
    // a release would not be matched with its press.
    EventTapOutcome send(const KeyTapEvent& event) {
        const EventTapOutcome outcome = logic.handle(event, state);
        applyTriggerWrite(state, outcome.triggerWrite);
        return outcome;
    }
    // The tracked modifiers live in the logic and the trigger in the state. Both last as long as
    // the Driver, so an independent sequence needs a new one.
    EventTapLogic logic;
    EventTapSharedState state;
};

TEST(EventFlagWords, EachSideSetsItsDeviceAndFamilyFlags) {
    struct Case {
        ModifierSet modifiers;
        quint64 flags;
    };
    // Left Command with right Shift gives 0x100000 | 0x8 | 0x20000 | 0x4 = 0x12000C. The plain
    // shift set means both sides, so it sets 0x2 and 0x4 together.
    for (const Case& c : {Case{ModifierSet::leftControl, control | 0x1}, Case{ModifierSet::rightControl, control | 0x2000},
                          Case{ModifierSet::shift, shift | 0x2 | 0x4}, Case{ModifierSet::rightOption, option | 0x40},
                          Case{ModifierSet::leftCommand | ModifierSet::rightShift, command | 0x8 | shift | 0x4},
                          Case{ModifierSet(), 0}}) {
        EXPECT_EQ(KeyTranslation::eventFlagsForModifiers(c.modifiers.rawValue), c.flags) << c.modifiers.rawValue;
        EXPECT_EQ(ModifierParser::parse(c.flags), c.modifiers); // the words read back as they were made
    }
}

TEST(ModifierParser, SidesAndFamilies) {
    struct Case {
        quint64 flags;
        ModifierSet expected;
    };
    // A side bit is enough without its family bit. A family bit alone counts as the left key, but
    // that default gives way once a side is named: control | 0x2000 is right Control only. Caps
    // Lock adds no modifier to the set.
    for (const Case& c : {Case{0x1, ModifierSet::leftControl}, Case{0x2000, ModifierSet::rightControl},
                          Case{control, ModifierSet::leftControl}, Case{control | 0x2000, ModifierSet::rightControl},
                          Case{0x2 | 0x4 | shift, ModifierSet::shift}, Case{shift | 0x4, ModifierSet::rightShift},
                          Case{0x8, ModifierSet::leftCommand}, Case{command | 0x10, ModifierSet::rightCommand},
                          Case{option, ModifierSet::leftOption}, Case{0x40, ModifierSet::rightOption},
                          Case{caps | 0x800000, ModifierSet()},
                          Case{hyper, ModifierSet::leftControl | ModifierSet::leftOption | ModifierSet::leftCommand}})
        EXPECT_EQ(ModifierParser::parse(c.flags), c.expected) << std::hex << c.flags;
}

TEST(HyperKeyFlags, TriggerFamilyIsStrippedBeforeTheHyperFlagsAreAdded) {
    struct Case {
        T trigger;
        quint64 read;
        quint64 expected;
    };
    // For a lone right Shift, 0x20004 loses the family bit 0x20000, keeps the side bit 0x4 and
    // gains the hyper flags, giving 0x1C0004. If left Shift (0x2) is down too, the family bit is
    // still owed to that key and stays. For Option the stripped bit comes straight back with the
    // hyper flags. Tab belongs to no family, so nothing is stripped.
    for (const Case& c : {
             Case{T::capsLock, caps, caps | hyper},                          // Caps Lock flag kept
             Case{T::rightShift, shift | 0x4, 0x4 | hyper},                  // no Shift
             Case{T::rightShift, shift | 0x4 | 0x2, shift | 0x4 | 0x2 | hyper}, // left Shift held too: Shift stays
             Case{T::rightOption, option | 0x40, 0x40 | hyper},              // every hyper flag, Option included
             Case{T::rightCommand, command | 0x10, 0x10 | hyper},
             Case{T::rightControl, control | 0x2000, 0x2000 | hyper},
             Case{T::tab, shift | 0x2, shift | 0x2 | hyper},
         })
        EXPECT_EQ(EventTapLogic::hyperKeyFlags(c.read, HyperKeyTriggerState::forTrigger(c.trigger)), c.expected)
            << int(c.trigger);
}

TEST(HyperKey, CapsLockHeldWithAKeyAndTappedAlone) {
    Driver d(T::capsLock);
    // Key 57 is Caps Lock. It reports through flag changes: the caps flag set is its press, the
    // flag clear its release.
    EventTapOutcome o = d.send(flagsChanged(57, caps));
    EXPECT_EQ(o.verdict.kind, KeyTapVerdict::Kind::swallow);
    EXPECT_TRUE(d.state.triggerDown);
    o = d.send(down(keyH, caps));
    EXPECT_EQ(o.verdict.kind, KeyTapVerdict::Kind::modify);
    EXPECT_EQ(o.verdict.flags, caps | hyper);
    EXPECT_FALSE(o.cancelHoldTimer); // hyper-key events leave the hold timer alone
    EXPECT_EQ(d.send(up(keyH, caps)).verdict.flags, caps | hyper);
    o = d.send(flagsChanged(57, 0));
    EXPECT_EQ(o.verdict.kind, KeyTapVerdict::Kind::swallow);
    EXPECT_EQ(o.tapKey, std::nullopt); // used as a modifier: no Escape
    EXPECT_FALSE(d.state.triggerDown);

    // With no key between press and release, the release asks for key 53, Escape.
    d.send(flagsChanged(57, caps));
    EXPECT_EQ(d.send(flagsChanged(57, 0)).tapKey, quint16(53));
    // A release whose press this tap never saw makes no tap.
    EXPECT_EQ(d.send(flagsChanged(57, 0)).tapKey, std::nullopt);
}

TEST(HyperKey, CapsLockFlagIsClearedFromOtherEvents) {
    Driver d(T::capsLock);
    // The trigger is up, so no hyper flags are added: 0x30002 only loses the caps bit and becomes
    // 0x20002. While the trigger is held the caps bit stays, as the test above shows.
    const EventTapOutcome o = d.send(down(keyA, caps | shift | 0x2));
    EXPECT_EQ(o.verdict, KeyTapVerdict::modify(shift | 0x2));
    EXPECT_TRUE(o.cancelHoldTimer);
}

TEST(HyperKey, RightShiftGivesHyperWithoutShiftAndNoTapKey) {
    Driver d(T::rightShift);
    EXPECT_EQ(d.send(flagsChanged(60, shift | 0x4)).triggerWrite, W::pressed);
    EXPECT_EQ(d.send(down(keyH, shift | 0x4)).verdict, KeyTapVerdict::modify(0x4 | hyper));
    // A left Shift is not the trigger: it goes to modifier tracking, and keeps Shift on the next key.
    EXPECT_EQ(d.send(flagsChanged(56, shift | 0x4 | 0x2)).triggerWrite, W::none);
    EXPECT_EQ(d.send(down(keyH, shift | 0x4 | 0x2)).verdict, KeyTapVerdict::modify(shift | 0x4 | 0x2 | hyper));
    // Left Shift goes up first and the flags still show the right one, so the trigger stays down
    // until its own event for key 60.
    d.send(flagsChanged(56, shift | 0x4));
    EXPECT_EQ(d.send(flagsChanged(60, 0)).tapKey, std::nullopt);

    // A second press with no key in between, so the missing tap key below cannot be put down to
    // the trigger having been used.
    d.send(flagsChanged(60, shift | 0x4));
    const EventTapOutcome lone = d.send(flagsChanged(60, 0));
    EXPECT_EQ(lone.verdict.kind, KeyTapVerdict::Kind::swallow);
    EXPECT_EQ(lone.tapKey, std::nullopt); // a lone Right Shift produces nothing
}

TEST(HyperKey, RightOptionGivesEveryHyperModifier) {
    Driver d(T::rightOption);
    d.send(flagsChanged(61, option | 0x40));
    // The sides are dropped before comparing, because the word 0x1C0040 reads as right Option
    // beside left Control and left Command.
    const KeyTapVerdict v = d.send(down(keyH, option | 0x40)).verdict;
    EXPECT_EQ(ModifierParser::parse(v.flags).abstractTypes(),
              AbstractModifierTypes::control | AbstractModifierTypes::option | AbstractModifierTypes::command);
}

TEST(HyperKey, TabTappedAloneOrHeldWithAKey) {
    Driver d(T::tab);
    // Tab is an ordinary key, so its press and release come as key events, not flag changes. The
    // press is held back since it may turn out to be a modifier; a lone tap is made good on
    // release through tapKey.
    EXPECT_EQ(d.send(down(48)).verdict.kind, KeyTapVerdict::Kind::swallow);
    EventTapOutcome o = d.send(up(48));
    EXPECT_EQ(o.verdict.kind, KeyTapVerdict::Kind::swallow);
    EXPECT_EQ(o.tapKey, quint16(48));

    d.send(down(48));
    EXPECT_EQ(d.send(down(keyH)).verdict, KeyTapVerdict::modify(hyper));
    EXPECT_EQ(d.send(up(keyH)).verdict, KeyTapVerdict::modify(hyper));
    EXPECT_EQ(d.send(up(48)).tapKey, std::nullopt);
    // With Tab up again, keys pass untouched.
    EXPECT_EQ(d.send(down(keyH)).verdict, KeyTapVerdict::pass());
}

TEST(HyperKey, StandingAsideChangesNothingButEndsAHeldTrigger) {
    // Pointers to the three state flags run the same steps for each reason to stand aside, each
    // with a fresh Driver.
    for (auto standAside : {&EventTapSharedState::isPaletteFocused, &EventTapSharedState::isRecordingSuspended,
                            &EventTapSharedState::isRemoteControlActive}) {
        Driver d(T::capsLock);
        d.send(flagsChanged(57, caps));
        d.state.*standAside = true;
        EventTapOutcome o = d.send(down(keyH, caps));
        // The trigger is still down, yet the key gets no hyper flags, and the hold timer and
        // trigger state are left alone.
        EXPECT_EQ(o, EventTapOutcome{});
        o = d.send(flagsChanged(55, command | 0x8));
        EXPECT_EQ(o.verdict, KeyTapVerdict::pass());
        EXPECT_FALSE(o.scheduleHold);
        // The trigger let go while standing aside: the event still passes, the hold ends.
        o = d.send(flagsChanged(57, 0));
        // The H above was not recorded as a use of the trigger, so only standing aside explains
        // why no Escape is asked for.
        EXPECT_EQ(o.verdict, KeyTapVerdict::pass());
        EXPECT_EQ(o.tapKey, std::nullopt);
        EXPECT_FALSE(d.state.triggerDown);
    }
}

// A hold begun before the palette, the recorder or a remote session took over still ends when the keys are let go.
TEST(ModifierHold, LettingGoWhileStandingAsideEndsTheHold) {
    for (auto standAside : {&EventTapSharedState::isPaletteFocused, &EventTapSharedState::isRecordingSuspended,
                            &EventTapSharedState::isRemoteControlActive}) {
        Driver d;
        EXPECT_EQ(d.send(flagsChanged(59, control | 0x1)).scheduleHold, ModifierSet::leftControl);
        // Set by hand, as the Driver only applies trigger writes and does not act on hold
        // requests.
        d.state.cheatSheetIsVisible = true;
        d.state.*standAside = true;

        // A change while standing aside neither shows nor follows a sheet, and stops a pending hold.
        EventTapOutcome o = d.send(flagsChanged(58, control | 0x1 | option | 0x20));
        // Control is still down when Option joins it, so the release call waits for the event that
        // empties the set.
        EXPECT_TRUE(o.cancelHoldTimer);
        EXPECT_FALSE(o.callHeldNow);
        EXPECT_FALSE(o.scheduleHold);
        EXPECT_FALSE(o.callReleased);

        o = d.send(flagsChanged(59, 0));
        EXPECT_EQ(o.verdict, KeyTapVerdict::pass());
        EXPECT_TRUE(o.callReleased);
        EXPECT_TRUE(o.cancelHoldTimer);
        // A leftover Control here would make the next press look like an unchanged set, and no new
        // hold would start.
        EXPECT_TRUE(d.logic.trackedModifiers().isEmpty());

        // Back in charge, the next press starts a new hold.
        d.state.*standAside = false;
        EXPECT_EQ(d.send(flagsChanged(59, control | 0x1)).scheduleHold, ModifierSet::leftControl);
    }
}

TEST(ModifierHold, FirstPressSchedulesChangesRestartOrFollow) {
    Driver d;
    const ModifierSet cmd = ModifierSet::leftCommand, cmdShift = ModifierSet::leftCommand | ModifierSet::leftShift;
    EventTapOutcome o = d.send(flagsChanged(55, command | 0x8));
    EXPECT_EQ(o.scheduleHold, cmd);
    EXPECT_TRUE(o.cancelHoldTimer);
    EXPECT_FALSE(o.callReleased);

    // Repeating the set must not restart the delay, so the outcome is empty.
    o = d.send(flagsChanged(55, command | 0x8)); // the same set again
    EXPECT_EQ(o, EventTapOutcome{});

    // With no sheet showing, a larger set ends the old hold and starts a new delay for Command and
    // Shift together.
    o = d.send(flagsChanged(56, command | 0x8 | shift | 0x2));
    EXPECT_TRUE(o.cancelHoldTimer);
    EXPECT_TRUE(o.callReleased);
    EXPECT_EQ(o.scheduleHold, cmdShift);

    // Once the sheet is visible, a change is reported at once through callHeldNow, with no release
    // and no new delay.
    d.state.cheatSheetIsVisible = true;
    o = d.send(flagsChanged(56, command | 0x8));
    EXPECT_EQ(o.callHeldNow, cmd);
    EXPECT_FALSE(o.callReleased);
    EXPECT_FALSE(o.scheduleHold);

    EXPECT_TRUE(d.send(down(keyC, command | 0x8)).cancelHoldTimer);

    o = d.send(flagsChanged(55, 0));
    EXPECT_TRUE(o.cancelHoldTimer);
    EXPECT_TRUE(o.callReleased);
    EXPECT_TRUE(d.logic.trackedModifiers().isEmpty());
}

// Caps Lock is in no modifier set, so its press takes the tracked set from empty to empty. With no
// hyper key set, its flag also stays on other events.
TEST(ModifierHold, CapsLockAloneHoldsNothing) {
    Driver d;
    const EventTapOutcome o = d.send(flagsChanged(57, caps));
    EXPECT_FALSE(o.scheduleHold);
    EXPECT_EQ(o.verdict, KeyTapVerdict::pass());
    EXPECT_EQ(d.send(down(keyA, caps)).verdict, KeyTapVerdict::pass());
}

} // namespace
