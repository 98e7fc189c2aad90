#pragma once

#include "HaldenCore/Sections/HyperKeyConfig.h"

#include <QtGlobal>

#include <optional>

// How one hyper-key trigger shows up in keyboard events, and what a lone tap of it produces.
struct HyperKeyTriggerState {
    qint64 keyCode = 57;
    bool isModifierKey = true;   // reports through flag changes
    quint64 nxRightDeviceFlag = 0;
    quint64 nxLeftDeviceFlag = 0; // its left-hand twin
    quint64 abstractFlagRaw = 0;  // its family flag
    bool stripAlphaShift = true;  // clear the Caps Lock flag from events
    bool tapIsEscape = true;
    std::optional<quint16> tapVirtualKey;

    static HyperKeyTriggerState forTrigger(HyperKeyConfig::TriggerKey trigger);
    // The key a lone tap produces; none when a tap produces nothing.
    std::optional<quint16> tapKey() const;
    bool operator==(const HyperKeyTriggerState&) const = default;
};

namespace HyperKey {
inline constexpr quint64 hyperFlags = 0x1C0000; // Command, Option and Control; never Shift
inline constexpr quint16 escapeKeyCode = 53;
} // namespace HyperKey
