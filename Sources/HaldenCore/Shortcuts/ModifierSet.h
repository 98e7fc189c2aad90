/*
 * Holds keyboard modifiers as bit sets in two forms: one with separate left and right bits, one
 * with a single bit for each kind. Both take their algebra from a shared template, which receives
 * the concrete type as a parameter so that results come back as that type. abstractTypes leads
 * from the sided form to the sideless one, and nothing here leads back, since the side is lost on
 * the way.
 */
#pragma once

#include <QHashFunctions>
#include <QtGlobal>

#include <initializer_list>

// A set of option bits with the usual set algebra, over an unsigned raw value.
template <class Derived, class Raw>
struct OptionSet {
    Raw rawValue = 0;

    constexpr OptionSet() = default;
    // Explicit, so a plain integer cannot turn into a set unnoticed; callers have to name the
    // type.
    constexpr explicit OptionSet(Raw raw) : rawValue(raw) {}
    constexpr OptionSet(std::initializer_list<Derived> members) {
        // The operators widen small integers to int, so results are cast back to Raw here and
        // below.
        for (const Derived& m : members) rawValue = Raw(rawValue | m.rawValue);
    }

    constexpr bool isEmpty() const { return rawValue == 0; }
    // True only when all bits of the other set are present: leftControl (0x01) does not contain
    // control (0x03). An empty set is contained in every set.
    constexpr bool contains(Derived other) const { return (rawValue & other.rawValue) == other.rawValue; }
    constexpr bool isSubset(Derived other) const { return (rawValue & other.rawValue) == rawValue; }
    constexpr bool isSuperset(Derived other) const { return contains(other); }
    constexpr bool isDisjoint(Derived other) const { return (rawValue & other.rawValue) == 0; }

    constexpr Derived unite(Derived o) const { return Derived(Raw(rawValue | o.rawValue)); }
    constexpr Derived intersection(Derived o) const { return Derived(Raw(rawValue & o.rawValue)); }
    constexpr Derived symmetricDifference(Derived o) const { return Derived(Raw(rawValue ^ o.rawValue)); }
    // The complement also sets the bits above Raw's width; the mask and the cast drop them again.
    // For example, 0x0D without 0x04 leaves 0x09.
    constexpr Derived subtracting(Derived o) const { return Derived(Raw(rawValue & ~o.rawValue)); }

    constexpr void insert(Derived o) { rawValue = Raw(rawValue | o.rawValue); }
    constexpr void remove(Derived o) { rawValue = Raw(rawValue & ~o.rawValue); }
    constexpr void formUnion(Derived o) { insert(o); }
    constexpr void formIntersection(Derived o) { rawValue = Raw(rawValue & o.rawValue); }
    constexpr void subtract(Derived o) { remove(o); }

    constexpr Derived operator|(Derived o) const { return unite(o); }
    constexpr Derived operator&(Derived o) const { return intersection(o); }
    constexpr bool operator==(const OptionSet&) const = default;
};

// Control, Shift, Option and Command without sides; computed for display and conflict checks, never stored.
struct AbstractModifierTypes : OptionSet<AbstractModifierTypes, quint8> {
    using OptionSet::OptionSet;
    // Only declared here, because the type is still incomplete inside its own body; the constexpr
    // definitions follow the struct.
    static const AbstractModifierTypes control, shift, option, command;
};
inline constexpr AbstractModifierTypes AbstractModifierTypes::control{quint8(1)};
inline constexpr AbstractModifierTypes AbstractModifierTypes::shift{quint8(2)};
inline constexpr AbstractModifierTypes AbstractModifierTypes::option{quint8(4)};
inline constexpr AbstractModifierTypes AbstractModifierTypes::command{quint8(8)};

// Side-specific modifier bits; bits 8 to 15 name no key but are kept.
struct ModifierSet : OptionSet<ModifierSet, quint16> {
    using OptionSet::OptionSet;

    static const ModifierSet leftControl, rightControl, leftShift, rightShift, leftOption, rightOption, leftCommand,
        rightCommand, control, shift, option, command;

    // Each kind with either side set gets both bits; the unnamed high bits are cleared.
    constexpr ModifierSet sideNormalized() const {
        // Left Control, left Option and a high bit, 0x0111, become 0x33: pairs 0x03 and 0x30 are
        // hit, and the high bit belongs to no pair.
        quint16 out = 0;
        for (quint16 pair : {quint16(0x03), quint16(0x0C), quint16(0x30), quint16(0xC0)})
            if (rawValue & pair) out |= pair;
        return ModifierSet(out);
    }

    constexpr AbstractModifierTypes abstractTypes() const {
        // Left Shift with right Option, 0x24, gives 2 | 4 = 6. A set holding only high bits gives
        // an empty result.
        quint8 out = 0;
        if (rawValue & 0x03) out |= 1;
        if (rawValue & 0x0C) out |= 2;
        if (rawValue & 0x30) out |= 4;
        if (rawValue & 0xC0) out |= 8;
        return AbstractModifierTypes(out);
    }
};
inline constexpr ModifierSet ModifierSet::leftControl{quint16(0x01)};
inline constexpr ModifierSet ModifierSet::rightControl{quint16(0x02)};
inline constexpr ModifierSet ModifierSet::leftShift{quint16(0x04)};
inline constexpr ModifierSet ModifierSet::rightShift{quint16(0x08)};
inline constexpr ModifierSet ModifierSet::leftOption{quint16(0x10)};
inline constexpr ModifierSet ModifierSet::rightOption{quint16(0x20)};
inline constexpr ModifierSet ModifierSet::leftCommand{quint16(0x40)};
inline constexpr ModifierSet ModifierSet::rightCommand{quint16(0x80)};
// The kinds without a side are both bits together, 0x01 | 0x02 = 0x03 here. contains(control)
// therefore asks for both keys at once; to accept either side, compare through abstractTypes.
inline constexpr ModifierSet ModifierSet::control{quint16(0x03)};
inline constexpr ModifierSet ModifierSet::shift{quint16(0x0C)};
inline constexpr ModifierSet ModifierSet::option{quint16(0x30)};
inline constexpr ModifierSet ModifierSet::command{quint16(0xC0)};

// Hashes the raw value, in step with operator==, so left and right Control count as different keys
// in a QHash. Normalize the sides first where they should count as one.
inline size_t qHash(ModifierSet m, size_t seed = 0) { return ::qHash(m.rawValue, seed); }
inline size_t qHash(AbstractModifierTypes m, size_t seed = 0) { return ::qHash(m.rawValue, seed); }
