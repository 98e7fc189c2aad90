/*
 * Translates presence states to names and back through one table, and derives the state from a
 * sample's signals.
 */
#include "RazidodOruzuvudi/PresenceSignals.h"

#include <array>
#include <utility>

namespace {
constexpr std::array<std::pair<PresenceState, const char16_t*>, 4> stateNames{{
    {PresenceState::active, u"active"},
    {PresenceState::watching, u"watching"},
    {PresenceState::listening, u"listening"},
    {PresenceState::away, u"away"},
}};
} // namespace

namespace PresenceStates {

QString rawValue(PresenceState state) {
    for (const auto& [value, name] : stateNames)
        if (value == state) return QString::fromUtf16(name);
    return {};
}

std::optional<PresenceState> fromRawValue(QStringView text) {
    for (const auto& [value, name] : stateNames)
        if (text == QStringView(name)) return value;
    return std::nullopt;
}

} // namespace PresenceStates

// The first matching rule wins. With audio alone, 300 s idle gives listening and 900 s gives away;
// with video, 900 s still gives watching, as video has no idle limit. Lock or blanking overrides
// even fresh input.
PresenceState PresenceSignals::presence() const {
    if (screenLocked || displaysAsleep) return PresenceState::away;
    if (idleSeconds < 120) return PresenceState::active;
    if (videoPlaying) return PresenceState::watching;
    if (audioPlaying && idleSeconds < 900) return PresenceState::listening;
    return PresenceState::away;
}

bool PresenceSignals::isPresent() const { return presence() != PresenceState::away; }
