#include "HaldenCore/Shortcuts/GlobalCombination.h"

#include <algorithm>
#include <array>

namespace GlobalCombination {

namespace {

constexpr std::array<quint16, 23> functionAndMediaKeys{
    122, 120, 99, 118, 96, 97, 98, 100, 101, 109, 103, 111, // F1–F12
    105, 107, 113, 106, 64, 79, 80, 90,                     // F13–F20
    72, 73, 74,                                             // volume up, down, mute
};
constexpr std::array<quint16, 8> navigationKeys{123, 124, 125, 126, 115, 119, 116, 121}; // arrows, Home, End, Page Up/Down

template <size_t N> bool contains(const std::array<quint16, N>& keys, quint16 keyCode) {
    return std::find(keys.begin(), keys.end(), keyCode) != keys.end();
}

} // namespace

bool isStandaloneKey(quint16 keyCode) { return contains(functionAndMediaKeys, keyCode) || contains(navigationKeys, keyCode); }

bool hasEnoughModifiers(quint16 keyCode, ModifierSet modifiers) {
    const AbstractModifierTypes types = modifiers.abstractTypes();
    if (types.contains(AbstractModifierTypes::control) || types.contains(AbstractModifierTypes::option) ||
        types.contains(AbstractModifierTypes::command))
        return true;
    if (contains(functionAndMediaKeys, keyCode)) return true;
    // A bare arrow or Page Down grabbed globally would stop every list and editor from moving: with Shift at least,
    // as GNOME asks.
    return contains(navigationKeys, keyCode) && !types.isEmpty();
}

} // namespace GlobalCombination
