/*
 * Gathers a whole shortcut layout into one value, checks it, and turns it into JSON and back. A
 * profile comes from the configuration through current(), from the built-in powerLayout(), or from
 * JSON through fromJson(). None of these checks its result, so a caller that needs a valid profile
 * has to run validate() on it. Writing and reading use the same keys, and version 1 is the format
 * both made and accepted here.
 */
#include "HaldenCore/Config/KeyboardShortcutProfile.h"

#include "HaldenCore/Config/HaldenConfig.h"

#include <QSet>

using KeyCombination = KeyboardShortcutProfile::KeyCombination;

// The modifiers are read as a full 16-bit number, so a value above 0xFF can get this far;
// validate() is what turns it down.
KeyCombination KeyCombination::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    return {o.required<quint16>(QStringLiteral("keyCode")), o.required<quint16>(QStringLiteral("modifiers"))};
}

QJsonValue KeyCombination::toJson() const { return Json::Writer().set("keyCode", keyCode).set("modifiers", modifiers); }

QString KeyboardShortcutProfile::ValidationError::description() const {
    switch (kind) {
    case Kind::unsupportedVersion: return QStringLiteral("Unsupported shortcut profile version %1.").arg(version);
    case Kind::emptyName: return QStringLiteral("Shortcut profile has no name.");
    case Kind::duplicateShortcuts: return QStringLiteral("Shortcut profile contains duplicate shortcuts.");
    case Kind::invalidModifiers: return QStringLiteral("Shortcut profile contains invalid modifier keys.");
    }
    return {};
}

KeyboardShortcutProfile KeyboardShortcutProfile::make(const QString& name, KeyCombination palette, KeyCombination settings,
                                                      HyperKeyConfig hyperKey, QList<ShortcutBinding> overrides) {
    // The 1 is the version that validate() accepts, so the two have to change together.
    return {1, name, palette, settings, hyperKey, std::move(overrides)};
}

KeyboardShortcutProfile KeyboardShortcutProfile::current(const HaldenConfig& config, const QList<ShortcutBinding>& overrides) {
    const GeneralConfig& general = config.general;
    // Key and modifiers fall back separately: a configuration that sets only the key gets that key
    // with the default modifiers. rawValue gives the plain bits that KeyCombination stores.
    const KeyCombination palette{
        general.paletteShortcutKeyCode.value_or(GeneralConfig::defaultPaletteShortcutKeyCode),
        general.paletteShortcutModifiers.value_or(GeneralConfig::defaultPaletteShortcutModifiers).rawValue};
    const KeyCombination settings{
        general.settingsShortcutKeyCode.value_or(GeneralConfig::defaultSettingsShortcutKeyCode),
        general.settingsShortcutModifiers.value_or(GeneralConfig::defaultSettingsShortcutModifiers).rawValue};
    return make(QStringLiteral("My Quorlin Shortcuts"), palette, settings, config.hyperKey, overrides);
}

KeyboardShortcutProfile KeyboardShortcutProfile::powerLayout() {
    // Built on the first call, which C++ makes thread-safe, and returned by copy, so a caller may
    // change its own.
    static const KeyboardShortcutProfile layout = [] {
        // The key is optional because 0 is a key code of its own: Left Half has key 0, while
        // Center has no key at all.
        const auto binding = [](const char* id, const char* module, const char* name, std::optional<quint16> key,
                                quint16 modifiers) {
            return ShortcutBinding{QString::fromUtf8(id), QString::fromUtf8(module), QString::fromUtf8(name), key,
                                   ModifierSet(modifiers), ModifierMatchStrategy::sideAgnostic};
        };
        HyperKeyConfig hyper;
        hyper.enabled = true;
        hyper.triggerKey = HyperKeyConfig::TriggerKey::capsLock;
        // Window halves on the hyper key (all four modifiers): Ctrl+A, Ctrl+D and Ctrl+F belong to every application.
        return make(QStringLiteral("Power Shortcuts"), {49, 0x33}, {49, 243}, hyper,
                    {
                        binding("window.leftHalf", "windowManagement", "Left Half", 0, 255),
                        binding("window.rightHalf", "windowManagement", "Right Half", 2, 255),
                        binding("window.center", "windowManagement", "Center", std::nullopt, 0),
                        binding("window.fullscreen", "windowManagement", "Fullscreen", 3, 255),
                        binding("window.restore", "windowManagement", "Restore Previous", std::nullopt, 0),
                        binding("clipboard.togglePalette", "clipboardManager", "Toggle Clipboard Palette", 8, 255),
                    });
    }();
    return layout;
}

Result<void, KeyboardShortcutProfile::ValidationError> KeyboardShortcutProfile::validate() const {
    using Kind = ValidationError::Kind;
    // The error carries the version because description() prints it: version 2 gives "Unsupported
    // shortcut profile version 2."
    if (version != 1) return failure(ValidationError{Kind::unsupportedVersion, version});
    if (name.trimmed().isEmpty()) return failure(ValidationError{Kind::emptyName});
    QSet<QString> ids;
    for (const ShortcutBinding& b : overrides) {
        // Only ids are compared: two overrides with different ids and the same keys pass.
        if (ids.contains(b.id)) return failure(ValidationError{Kind::duplicateShortcuts});
        ids.insert(b.id);
    }
    // 0xFF is all eight bits set, so 255 passes and 256 fails.
    const auto valid = [](quint16 modifiers) { return modifiers <= 0xFF; };
    if (!valid(palette.modifiers) || !valid(settings.modifiers)) return failure(ValidationError{Kind::invalidModifiers});
    // This runs after the id check, so a profile with both a repeated id and bad override
    // modifiers reports duplicateShortcuts.
    for (const ShortcutBinding& b : overrides)
        if (!valid(b.modifiers.rawValue)) return failure(ValidationError{Kind::invalidModifiers});
    return {};
}

KeyboardShortcutProfile KeyboardShortcutProfile::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    // The braces fill the fields in the order they are declared. Swapping palette and settings
    // would still compile, as they have one type.
    return {o.required<qint64>(QStringLiteral("version")),
            o.required<QString>(QStringLiteral("name")),
            o.required<KeyCombination>(QStringLiteral("palette")),
            o.required<KeyCombination>(QStringLiteral("settings")),
            o.required<HyperKeyConfig>(QStringLiteral("hyperKey")),
            o.required<QList<ShortcutBinding>>(QStringLiteral("overrides"))};
}

QJsonValue KeyboardShortcutProfile::toJson() const {
    return Json::Writer()
        .set("version", version)
        .set("name", name)
        .set("palette", palette)
        .set("settings", settings)
        .set("hyperKey", hyperKey)
        .set("overrides", overrides);
}
