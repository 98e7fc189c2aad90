#include "HaldenCore/Shortcuts/ShortcutBinding.h"

#include "HaldenCore/Shortcuts/KeyCode.h"

#include <QHash>

bool modifiersMatch(ModifierMatchStrategy strategy, ModifierSet bound, ModifierSet pressed) {
    if (strategy == ModifierMatchStrategy::exact) return bound == pressed;
    return bound.abstractTypes() == pressed.abstractTypes();
}

namespace Json {

ModifierMatchStrategy Coder<ModifierMatchStrategy>::decode(const Value& v) {
    auto [key, payload] = decodeTagged(v, {QStringLiteral("exact"), QStringLiteral("sideAgnostic")});
    payload.object(); // the case's value must be an object; its members are ignored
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

QString modifierGlyphs(AbstractModifierTypes types) {
    QString out;
    if (types.contains(AbstractModifierTypes::control)) out += QChar(0x2303);
    if (types.contains(AbstractModifierTypes::option)) out += QChar(0x2325);
    if (types.contains(AbstractModifierTypes::shift)) out += QChar(0x21E7);
    if (types.contains(AbstractModifierTypes::command)) out += QChar(0x2318);
    return out;
}

QString ShortcutBinding::shortcutHintString() const {
    if (!keyCode) return {};
    return modifierGlyphs(modifiers.abstractTypes()) + KeyCode::name(*keyCode).value_or(QString());
}

size_t qHash(const ShortcutBinding& b, size_t seed) {
    return qHashMulti(seed, b.id, b.moduleId, b.displayName, b.keyCode.value_or(0xFFFF) + (b.keyCode ? 0 : 0x10000),
                      b.modifiers.rawValue, int(b.matchStrategy));
}
