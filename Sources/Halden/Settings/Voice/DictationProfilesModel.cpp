/*
 * Works out what a dictation profile shows and which shortcut it has, and writes changes back
 * through the config manager. A shortcut can live in two places, the profile and the list of
 * overrides, and reads let the override win. Each write of keys therefore first moves an override
 * into the profile and removes it, leaving one source. Profiles are found by id each time, so
 * callers may hold an older copy.
 */
#include "Halden/Settings/Voice/DictationProfilesModel.h"

#include "Halden/Settings/DictationShortcuts.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Config/ShortcutConflictChecker.h"

namespace DictationProfilesModel {

namespace {

// Gives the first match, or -1 for a profile that is not stored; callers must test for that before
// indexing.
qsizetype storedIndex(const HaldenConfig& config, const QUuid& id) {
    const QList<DictationProfile>& profiles = config.transcription.profiles;
    for (qsizetype i = 0; i < profiles.size(); ++i)
        if (profiles[i].id == id) return i;
    return -1;
}

// Removes every override of `shortcutId`; true when there was one.
bool dropOverride(ConfigManager& manager, const QString& shortcutId) {
    QList<ShortcutBinding> overrides = manager.shortcutOverrides();
    const qsizetype removed = overrides.removeIf([&](const ShortcutBinding& b) { return b.id == shortcutId; });
    // Returns before writing, so a profile without an override causes no needless update of the
    // override list.
    if (removed == 0) return false;
    manager.setShortcutOverrides(overrides);
    return true;
}

void write(ConfigManager& manager, const DictationProfile& profile, const std::function<void(DictationProfile&)>& change) {
    const qsizetype index = storedIndex(manager.config(), profile.id);
    if (index < 0) return;
    // Starts from the stored profile and uses only the id of the one passed in, so a row holding
    // old data cannot undo changes to other fields.
    DictationProfile copy = manager.config().transcription.profiles[index];
    // Were the override left in place, effectiveShortcut() would go on returning it and the new
    // keys would have no effect. With key 3 in the override and key 5 stored, writing only
    // modifiers ends with key 3 plus the new modifiers.
    if (const std::optional<ShortcutBinding> o = overrideFor(copy.shortcutId(), manager.shortcutOverrides())) {
        copy.keyCode = o->keyCode;
        copy.modifiers = o->modifiers;
        dropOverride(manager, copy.shortcutId());
    }
    change(copy);
    manager.updateConfig([&](HaldenConfig& c) {
        // Looked up again because the index was found before the overrides were written; if the
        // profile has gone by now, nothing is stored.
        const qsizetype at = storedIndex(c, copy.id);
        if (at >= 0) c.transcription.profiles[at] = copy;
    });
}

} // namespace

// Only builds the value. It enters the configuration when save() appends it, so an abandoned
// editor leaves no trace.
DictationProfile newProfile() {
    DictationProfile p;
    p.id = QUuid::createUuid();
    p.name = QStringLiteral("New Profile");
    p.keyCode.reset();
    p.modifiers.reset();
    p.shortcutMode = TranscriptionShortcutMode::toggle;
    p.ondelModel.reset();
    p.ondelLanguage.reset();
    p.useOndelProcessing = true;
    p.intent = DictationIntent::dictation;
    p.postProcessingMode = TranscriptionPostProcessingMode::raw;
    p.customPrompt.clear();
    p.contextWindowInfo = p.contextSelectedText = p.contextClipboard = p.contextScreenOCR = false;
    p.deliveryMode = TranscriptionDeliveryMode::paste;
    p.keepInClipboard = true;
    p.legacyShortcutId.reset();
    return p;
}

QString summary(const DictationProfile& profile, const QList<OndelModel>& models) {
    QStringList parts;
    if (profile.ondelModel) {
        // The id stands in for the name when the list lacks the model, for example while the
        // engine is stopped and the list is empty. An unlisted "x" without cleanup reads "x · No
        // engine cleanup · Raw AI pass".
        QString model = *profile.ondelModel;
        for (const OndelModel& m : models)
            if (m.id == *profile.ondelModel) {
                model = m.name;
                break;
            }
        parts << model;
    } else {
        parts << QStringLiteral("Engine's current model");
    }
    parts << (profile.useOndelProcessing ? QStringLiteral("Engine cleanup") : QStringLiteral("No engine cleanup"));
    QString pass;
    switch (profile.postProcessingMode) {
    case TranscriptionPostProcessingMode::raw: pass = QStringLiteral("Raw"); break;
    case TranscriptionPostProcessingMode::light: pass = QStringLiteral("Correct"); break;
    case TranscriptionPostProcessingMode::improve: pass = QStringLiteral("Improve"); break;
    }
    parts << pass + QStringLiteral(" AI pass");
    if (profile.intent == DictationIntent::screenAwareWriting) parts << QStringLiteral("Screen-aware writing");
    return parts.join(QStringLiteral(" \u00B7 "));
}

std::optional<ShortcutBinding> overrideFor(const QString& shortcutId, const QList<ShortcutBinding>& overrides) {
    // The first match wins. dropOverride() removes all matches, so a duplicate cannot come into
    // force after the first is gone.
    for (const ShortcutBinding& b : overrides)
        if (b.id == shortcutId) return b;
    return std::nullopt;
}

Shortcut effectiveShortcut(const DictationProfile& profile, const HaldenConfig& config, const QList<ShortcutBinding>& overrides) {
    if (const std::optional<ShortcutBinding> o = overrideFor(profile.shortcutId(), overrides)) return {o->keyCode, o->modifiers};
    // Reads the stored keys and not those in `profile`, which may be an older copy.
    const qsizetype index = storedIndex(config, profile.id);
    if (index < 0) return {};
    const DictationProfile& stored = config.transcription.profiles[index];
    // A profile may have no modifier set at all; that counts as an empty one.
    return {stored.keyCode, stored.modifiers.value_or(ModifierSet())};
}

void writeKeyCode(ConfigManager& manager, const DictationProfile& profile, std::optional<quint16> keyCode) {
    write(manager, profile, [&](DictationProfile& p) { p.keyCode = keyCode; });
}

void writeModifiers(ConfigManager& manager, const DictationProfile& profile, ModifierSet modifiers) {
    write(manager, profile, [&](DictationProfile& p) { p.modifiers = modifiers.sideNormalized(); });
}

void save(ConfigManager& manager, const DictationProfile& profile) {
    // The given profile is expected to carry the override's keys already, as the editor's draft
    // does; otherwise they are lost here.
    dropOverride(manager, profile.shortcutId());
    manager.updateConfig([&](HaldenConfig& c) {
        const qsizetype at = storedIndex(c, profile.id);
        if (at >= 0) c.transcription.profiles[at] = profile;
        else c.transcription.profiles.append(profile);
    });
}

void remove(ConfigManager& manager, const QUuid& id) {
    // Removing an id that is not stored changes nothing in the list.
    manager.updateConfig([&](HaldenConfig& c) { c.transcription.profiles.removeIf([&](const DictationProfile& p) { return p.id == id; }); });
}

std::optional<QString> conflict(const DictationProfile& profile, quint16 keyCode, ModifierSet modifiers,
                                const HaldenConfig& config, const QList<ShortcutBinding>& overrides) {
    // Reduced to kinds of modifier, so a proposed left Shift with key 3 meets a stored right Shift
    // with key 3.
    const AbstractModifierTypes proposed = modifiers.sideNormalized().abstractTypes();
    for (const DictationProfile& other : config.transcription.profiles) {
        // Skips the profile itself, so recording its own current shortcut again is no conflict
        // here. A profile without a key also drops out, as an empty optional never equals a key
        // code.
        if (other.id == profile.id || other.keyCode != keyCode) continue;
        if (other.modifiers.value_or(ModifierSet()).sideNormalized().abstractTypes() == proposed)
            return DictationShortcuts::shortcutName(other);
    }
    return ShortcutConflictChecker::conflictName(keyCode, modifiers, profile.shortcutId(), config, overrides);
}

} // namespace DictationProfilesModel
