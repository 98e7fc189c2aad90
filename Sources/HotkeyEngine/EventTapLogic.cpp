#include "HotkeyEngine/EventTapLogic.h"

#include "HotkeyEngine/ModifierParser.h"
#include "Platform/KeyTranslation.h"

using Type = KeyTapEvent::Type;
using TriggerWrite = EventTapOutcome::TriggerWrite;

quint64 EventTapLogic::hyperKeyFlags(quint64 flagsAsRead, const HyperKeyTriggerState& trigger) {
    quint64 flags = flagsAsRead;
    if (trigger.abstractFlagRaw && !(flagsAsRead & trigger.nxLeftDeviceFlag)) flags &= ~trigger.abstractFlagRaw;
    return flags | HyperKey::hyperFlags;
}

void applyTriggerWrite(EventTapSharedState& state, TriggerWrite write) {
    switch (write) {
    case TriggerWrite::pressed: state.triggerDown = true; state.triggerUsedAsModifier = false; break;
    case TriggerWrite::released: state.triggerDown = false; state.triggerUsedAsModifier = false; break;
    case TriggerWrite::used: state.triggerUsedAsModifier = true; break;
    case TriggerWrite::none: break;
    }
}

namespace {

// The trigger's own press (true) or release (false); none for an event of another key. A modifier trigger
// reports through flag changes: Caps Lock by the Caps Lock flag, the others by their right-side device flag.
std::optional<bool> triggerTransition(const KeyTapEvent& event, const HyperKeyTriggerState& trigger) {
    if (event.keyCode != trigger.keyCode) return std::nullopt;
    if (trigger.isModifierKey) {
        if (event.type != Type::flagsChanged) return std::nullopt;
        const quint64 downFlag = trigger.keyCode == 57 ? KeyTranslation::eventFlagCapsLock : trigger.nxRightDeviceFlag;
        return bool(event.flags & downFlag);
    }
    if (event.type == Type::flagsChanged) return std::nullopt;
    return event.type == Type::keyDown;
}

} // namespace

EventTapOutcome EventTapLogic::handle(const KeyTapEvent& event, const EventTapSharedState& state) {
    EventTapOutcome outcome;
    const HyperKeyTriggerState& trigger = state.hyperKeyTrigger;

    if (state.standsAside()) {
        // The event passes untouched; a trigger let go meanwhile still ends the hold, so none is left behind.
        if (state.hyperKeyEnabled && state.triggerDown && triggerTransition(event, trigger) == false)
            outcome.triggerWrite = TriggerWrite::released;
        // Nothing new is held, but letting go of every modifier still ends a hold begun before (the cheat sheet).
        if (event.type == Type::flagsChanged) {
            outcome.cancelHoldTimer = true;
            if (ModifierParser::parse(event.flags).isEmpty()) {
                outcome.callReleased = true;
                m_trackedModifiers = {};
            }
        }
        return outcome;
    }

    if (state.hyperKeyEnabled) {
        if (trigger.stripAlphaShift && (event.flags & KeyTranslation::eventFlagCapsLock))
            outcome.verdict = KeyTapVerdict::modify(event.flags & ~KeyTranslation::eventFlagCapsLock);
        if (const std::optional<bool> down = triggerTransition(event, trigger)) {
            if (*down) {
                outcome.triggerWrite = TriggerWrite::pressed;
                outcome.verdict = KeyTapVerdict::swallow();
            } else {
                outcome.triggerWrite = TriggerWrite::released;
                outcome.verdict = KeyTapVerdict::swallow();
                // Only a press seen by this tap makes a tap: a release after a reset posts nothing.
                if (state.triggerDown && !state.triggerUsedAsModifier) outcome.tapKey = trigger.tapKey();
            }
            return outcome;
        }
        if (event.type != Type::flagsChanged && state.triggerDown) {
            outcome.triggerWrite = TriggerWrite::used;
            outcome.verdict = KeyTapVerdict::modify(hyperKeyFlags(event.flags, trigger));
            return outcome; // hyper-key events leave the hold timer alone
        }
    }

    if (event.type == Type::keyDown) outcome.cancelHoldTimer = true;
    else if (event.type == Type::flagsChanged) trackModifiers(event.flags, state, outcome);
    return outcome;
}

void EventTapLogic::trackModifiers(quint64 flags, const EventTapSharedState& state, EventTapOutcome& outcome) {
    const ModifierSet now = ModifierParser::parse(flags);
    const ModifierSet before = std::exchange(m_trackedModifiers, now);
    if (now.isEmpty()) {
        outcome.cancelHoldTimer = true;
        outcome.callReleased = true;
    } else if (before.isEmpty()) {
        outcome.cancelHoldTimer = true;
        outcome.scheduleHold = now;
    } else if (before != now) {
        outcome.cancelHoldTimer = true;
        if (state.cheatSheetIsVisible) {
            outcome.callHeldNow = now;
        } else {
            outcome.callReleased = true;
            outcome.scheduleHold = now;
        }
    }
}
