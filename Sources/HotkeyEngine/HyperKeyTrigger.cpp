#include "HotkeyEngine/HyperKeyTrigger.h"

HyperKeyTriggerState HyperKeyTriggerState::forTrigger(HyperKeyConfig::TriggerKey trigger) {
    using T = HyperKeyConfig::TriggerKey;
    switch (trigger) {
    case T::capsLock: return {57, true, 0, 0, 0, true, true, std::nullopt};
    case T::rightShift: return {60, true, 0x4, 0x2, 0x20000, false, false, std::nullopt};
    case T::rightOption: return {61, true, 0x40, 0x20, 0x80000, false, false, std::nullopt};
    case T::rightCommand: return {54, true, 0x10, 0x8, 0x100000, false, false, std::nullopt};
    case T::rightControl: return {62, true, 0x2000, 0x1, 0x40000, false, false, std::nullopt};
    case T::tab: return {48, false, 0, 0, 0, false, false, quint16(48)};
    }
    return {};
}

std::optional<quint16> HyperKeyTriggerState::tapKey() const {
    if (tapIsEscape) return HyperKey::escapeKeyCode;
    return tapVirtualKey;
}
