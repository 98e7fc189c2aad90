/*
 * Compares a binding's modifiers with pressed ones, and carries bindings to and from JSON,
 * on-screen text and hash values. fromJson and toJson use the same member names and must change
 * together.
 */
#include "HaldenCore/Shortcuts/ShortcutBinding.h"

#include "HaldenCore/Shortcuts/ShortcutText.h"

#include <QHash>

bool modifiersMatch(ModifierMatchStrategy strategy, ModifierSet bound, ModifierSet pressed) {
    // Left Control bound (0x01) and right Control pressed (0x02) fail here but match below, where
    // both reduce to 1. An extra modifier of another kind fails under either strategy.
    if (strategy == ModifierMatchStrategy::exact) return bound == pressed;
    return bound.abstractTypes() == pressed.abstractTypes();
}

namespace Json {

ModifierMatchStrategy Coder<ModifierMatchStrategy>::decode(const Value& v) {
    auto [key, payload] = decodeTagged(v, {QStringLiteral("exact"), QStringLiteral("sideAgnostic")});
    payload.object(); // the case's value must be an object; its members are ignored
    // Any key other than "exact" ends up as sideAgnostic, so this relies on decodeTagged passing
    // only the two names listed.
    return key == QLatin1String("exact") ? ModifierMatchStrategy::exact : ModifierMatchStrategy::sideAgnostic;
}

QJsonValue Coder<ModifierMatchStrategy>::encode(ModifierMatchStrategy s) {
    return encodeTagged(s == ModifierMatchStrategy::exact ? QStringLiteral("exact") : QStringLiteral("sideAgnostic"));
}

} // namespace Json

ShortcutBinding ShortcutBinding::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    ShortcutBinding b;
    b.id = o.required<QString>(QStringLiteral("id"));
    b.moduleId = o.required<QString>(QStringLiteral("moduleId"));
    b.displayName = o.required<QString>(QStringLiteral("displayName"));
    // The one optional member: without it the binding is unbound.
    b.keyCode = o.optional<quint16>(QStringLiteral("keyCode"));
    b.modifiers = o.required<ModifierSet>(QStringLiteral("modifiers"));
    b.matchStrategy = o.required<ModifierMatchStrategy>(QStringLiteral("matchStrategy"));
    return b;
}

QJsonValue ShortcutBinding::toJson() const {
    return Json::Writer()
        .set(QStringLiteral("id"), id)
        .set(QStringLiteral("moduleId"), moduleId)
        .set(QStringLiteral("displayName"), displayName)
        .set(QStringLiteral("keyCode"), keyCode)
        .set(QStringLiteral("modifiers"), modifiers)
        .set(QStringLiteral("matchStrategy"), matchStrategy);
}

QString ShortcutBinding::shortcutHintString() const {
    // Tests for a missing value, not for zero: key code 0 is the A key, so 0 with leftControl
    // reads "Ctrl+A".
    if (!keyCode) return {};
    return ShortcutText::combination(*keyCode, modifiers);
}

size_t qHash(const ShortcutBinding& b, size_t seed) {
    // Unbound hashes as 0xFFFF + 0x10000 = 0x1FFFF, beyond any 16-bit code, so it stays distinct
    // from a bound 0xFFFF.
    return qHashMulti(seed, b.id, b.moduleId, b.displayName, b.keyCode.value_or(0xFFFF) + (b.keyCode ? 0 : 0x10000),
                      b.modifiers.rawValue, int(b.matchStrategy));
}
