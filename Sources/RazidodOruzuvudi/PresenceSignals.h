#pragma once

#include <QString>

#include <optional>

// A summary of one presence sample.
enum class PresenceState { active, watching, listening, away };

namespace PresenceStates {
QString rawValue(PresenceState state);
std::optional<PresenceState> fromRawValue(QStringView text);
} // namespace PresenceStates

// One presence sample.
struct PresenceSignals {
    double idleSeconds = 0;      // since the last input event of any kind
    bool videoPlaying = false;   // another application keeps the display awake
    bool audioPlaying = false;   // another application keeps the system awake
    bool micInUse = false;       // another application records from a microphone
    bool screenLocked = false;
    bool displaysAsleep = false;

    bool operator==(const PresenceSignals&) const = default;

    PresenceState presence() const;
    // Unlocked, awake, and input under 120 s ago, video, or audio with input under 900 s ago. The microphone
    // does not count.
    bool isPresent() const;
};
