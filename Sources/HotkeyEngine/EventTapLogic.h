#pragma once

#include "HaldenCore/Shortcuts/ModifierSet.h"
#include "HotkeyEngine/HyperKeyTrigger.h"
#include "Platform/KeyEventTap.h"

#include <optional>

// What the main thread and the tap thread share, under the tap manager's lock.
struct EventTapSharedState {
    bool isRecordingSuspended = false;
    bool isPaletteFocused = false;
    bool isRemoteControlActive = false;
    bool cheatSheetIsVisible = false;
    double holdDelay = 1.5;
    bool hyperKeyEnabled = false;
    HyperKeyTriggerState hyperKeyTrigger = HyperKeyTriggerState::forTrigger(HyperKeyConfig::TriggerKey::capsLock);
    bool triggerDown = false;
    bool triggerUsedAsModifier = false;

    bool standsAside() const { return isRecordingSuspended || isPaletteFocused || isRemoteControlActive; }
};

// What one event asks of the tap manager.
struct EventTapOutcome {
    // Writes to the shared trigger state, made under the lock.
    enum class TriggerWrite {
        none,
        pressed,  // down, not yet used
        released, // up (and no longer used)
        used,     // another key went down or up while it was held
    };

    KeyTapVerdict verdict;
    TriggerWrite triggerWrite = TriggerWrite::none;
    std::optional<quint16> tapKey; // to post once, after the event

    // The modifier-hold timer and callbacks, in this order: cancel, released, held now, schedule.
    bool cancelHoldTimer = false;
    bool callReleased = false;
    std::optional<ModifierSet> callHeldNow;
    std::optional<ModifierSet> scheduleHold;

    bool operator==(const EventTapOutcome&) const = default;
};

// Makes a trigger write in the shared state (under the tap manager's lock).
void applyTriggerWrite(EventTapSharedState& state, EventTapOutcome::TriggerWrite write);

// The tap's decisions about keyboard events: the hyper-key state machine and the modifier-hold tracker.
// Plain logic: the caller copies the shared state per event and applies the outcome. Tap thread only.
class EventTapLogic {
public:
    EventTapOutcome handle(const KeyTapEvent& event, const EventTapSharedState& state);

    ModifierSet trackedModifiers() const { return m_trackedModifiers; }
    void resetTracking() { m_trackedModifiers = {}; }

    // A hyper-key event's flags: the trigger's own family flag goes (unless its left twin is held), then the
    // hyper flags are added, so a right-side trigger of a hyper family still gives all of them.
    static quint64 hyperKeyFlags(quint64 flagsAsRead, const HyperKeyTriggerState& trigger);

private:
    void trackModifiers(quint64 flags, const EventTapSharedState& state, EventTapOutcome& outcome);

    ModifierSet m_trackedModifiers;
};
