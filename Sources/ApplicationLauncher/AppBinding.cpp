/*
 * Converts launcher bindings between the configuration's stored form and the one the launcher
 * works with, and fills in what a binding leaves open. from() and stored() carry the same nine
 * fields in opposite directions, and the binding's JSON functions go through them, so a field
 * added to one direction must be added to the other or it is lost on saving. AppGroup reads and
 * writes its keys directly.
 */
#include "ApplicationLauncher/AppBinding.h"

#include "HaldenCore/Sections/AppLauncherConfig.h"
#include "HaldenCore/Shortcuts/KeyCode.h"
#include "HaldenCore/Shortcuts/ShortcutBinding.h"

using namespace Qt::StringLiterals;

AppBinding AppBinding::make(std::optional<QString> id, std::optional<quint16> keyCode,
                            std::optional<ModifierSet> modifiers, const QString& bundleId, const QString& displayName,
                            std::optional<QString> folderPath, std::optional<QString> websiteURL,
                            std::optional<QByteArray> logoData, std::optional<QString> alias) {
    // The values follow the member order of the struct, where displayName comes after logoData,
    // not the parameter order. Only a missing id falls back to bundleId; an id that is present but
    // empty is kept.
    return {id.value_or(bundleId), keyCode, modifiers, bundleId, std::move(folderPath), std::move(websiteURL),
            std::move(logoData), displayName, std::move(alias)};
}

ModifierSet AppBinding::effectiveModifiers() const {
    // Presence decides, not content: a stored but empty set is used as it is and does not bring
    // back the defaults.
    if (modifiers) return modifiers->sideNormalized();
    if (isFolder()) return (ModifierSet::command | ModifierSet::shift).sideNormalized();
    return (ModifierSet::control | ModifierSet::option | ModifierSet::command).sideNormalized();
}

std::optional<QString> AppBinding::shortcutHint() const {
    if (!keyCode || !KeyCode::name(*keyCode)) return std::nullopt;
    ShortcutBinding binding;
    binding.keyCode = keyCode;
    binding.modifiers = effectiveModifiers();
    return binding.shortcutHintString();
}

const QList<AppBinding>& AppBinding::defaults() {
    // Built on the first call and kept for the life of the process, so the returned reference
    // stays valid.
    static const QList<AppBinding> list = [] {
        QList<AppBinding> bindings;
        for (const AppLauncherBinding& b : AppLauncherConfig::defaultBindings()) bindings << from(b);
        return bindings;
    }();
    return list;
}

AppBinding AppBinding::from(const AppLauncherBinding& b) {
    return make(b.id, b.keyCode, b.modifiers, b.bundleId, b.displayName, b.folderPath, b.websiteURL, b.logoData, b.alias);
}

AppLauncherBinding AppBinding::stored() const {
    return AppLauncherBinding::make(id, keyCode, modifiers, bundleId, displayName, folderPath, websiteURL, logoData, alias);
}

// The stored form is the configuration's: one coding for both.
AppBinding AppBinding::fromJson(const Json::Value& v) { return from(AppLauncherBinding::fromJson(v)); }

QJsonValue AppBinding::toJson() const { return stored().toJson(); }

AppGroup AppGroup::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    AppGroup g;
    g.id = o.required<QString>(u"id"_s);
    g.name = o.required<QString>(u"name"_s);
    g.bundleIds = o.required<QList<QString>>(u"bundleIds"_s);
    g.triggerKeyCode = o.required<quint16>(u"triggerKeyCode"_s);
    g.mode = o.required<CycleMode>(u"mode"_s);
    return g;
}

QJsonValue AppGroup::toJson() const {
    return Json::Writer()
        .set(u"id"_s, id)
        .set(u"name"_s, name)
        .set(u"bundleIds"_s, QList<QString>(bundleIds))
        .set(u"triggerKeyCode"_s, triggerKeyCode)
        .set(u"mode"_s, mode);
}
