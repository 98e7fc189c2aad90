#pragma once

#include "HaldenCore/Json/JsonCoding.h"
#include "HaldenCore/Shortcuts/ModifierSet.h"

#include <QString>

#include <optional>

// How strictly a key press's modifiers must match a binding's.
enum class ModifierMatchStrategy {
    exact,        // the side bits must be equal
    sideAgnostic, // only the abstract modifier types must be equal
};

// Whether a pressed modifier set satisfies a binding's set under the strategy.
bool modifiersMatch(ModifierMatchStrategy strategy, ModifierSet bound, ModifierSet pressed);

namespace Json {
// JSON: the raw value as a bare number that fits 16 bits.
template <> struct Coder<ModifierSet> {
    static ModifierSet decode(const Value& v) { return ModifierSet(v.as<quint16>()); }
    static QJsonValue encode(ModifierSet m) { return qint64(m.rawValue); }
};
// JSON: {"exact":{}} or {"sideAgnostic":{}}.
template <> struct Coder<ModifierMatchStrategy> {
    static ModifierMatchStrategy decode(const Value& v);
    static QJsonValue encode(ModifierMatchStrategy s);
};
} // namespace Json

// One shortcut declaration; overrides refer to a default binding by `id`.
struct ShortcutBinding {
    QString id;
    QString moduleId;
    QString displayName;
    std::optional<quint16> keyCode; // none: unbound
    ModifierSet modifiers;
    ModifierMatchStrategy matchStrategy = ModifierMatchStrategy::exact;

    // "Ctrl+Alt+Shift+Super+K" (ShortcutText); empty when unbound.
    QString shortcutHintString() const;

    static ShortcutBinding fromJson(const Json::Value& v);
    QJsonValue toJson() const;

    bool operator==(const ShortcutBinding&) const = default;
};

size_t qHash(const ShortcutBinding& b, size_t seed = 0);

