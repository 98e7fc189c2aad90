#include "HaldenCore/Sections/DictationProfile.h"

#include "HaldenCore/Shortcuts/KeyCode.h"

const QString DictationProfile::dictateShortcutId = QStringLiteral("voiceTranscription.record");
const QString DictationProfile::screenAwareShortcutId = QStringLiteral("voiceTranscription.recordScreenAware");

DictationProfile DictationProfile::defaultDictate() {
    static const DictationProfile profile = [] {
        DictationProfile p;
        p.id = QUuid::fromString(QStringLiteral("3B0E7C52-9D41-4C8A-A6F3-2E5D1B9C7A01"));
        p.name = QStringLiteral("Dictate");
        p.keyCode = KeyCode::d;
        p.modifiers = ModifierSet::option | ModifierSet::command; // Ctrl+Alt+D shows the desktop on Xfce
        p.postProcessingMode = TranscriptionPostProcessingMode::improve;
        p.contextScreenOCR = true;
        p.legacyShortcutId = QStringLiteral("voiceTranscription.record");
        return p;
    }();
    return profile;
}

DictationProfile DictationProfile::defaultScreenAware() {
    static const DictationProfile profile = [] {
        DictationProfile p;
        p.id = QUuid::fromString(QStringLiteral("3B0E7C52-9D41-4C8A-A6F3-2E5D1B9C7A02"));
        p.name = QStringLiteral("Screen-Aware Writing");
        p.intent = DictationIntent::screenAwareWriting;
        p.postProcessingMode = TranscriptionPostProcessingMode::improve;
        p.contextWindowInfo = true;
        p.contextSelectedText = true;
        p.contextScreenOCR = true;
        p.legacyShortcutId = QStringLiteral("voiceTranscription.recordScreenAware");
        return p;
    }();
    return profile;
}

QString DictationProfile::shortcutId() const {
    if (legacyShortcutId) return *legacyShortcutId;
    return QStringLiteral("voiceTranscription.profile.") + Json::uuidText(id);
}

DictationProfile DictationProfile::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    DictationProfile p;
    o.read("id", p.id); // absent: the fresh random id
    o.read("name", p.name);
    p.keyCode = o.optional<quint16>("keyCode");
    p.modifiers = o.optional<ModifierSet>("modifiers");
    o.read("shortcutMode", p.shortcutMode);
    p.ondelModel = o.optional<QString>("ondelModel");
    p.ondelLanguage = o.optional<QString>("ondelLanguage");
    o.read("useOndelProcessing", p.useOndelProcessing);
    o.read("intent", p.intent);
    o.read("postProcessingMode", p.postProcessingMode);
    o.read("customPrompt", p.customPrompt);
    o.read("contextWindowInfo", p.contextWindowInfo);
    o.read("contextSelectedText", p.contextSelectedText);
    o.read("contextClipboard", p.contextClipboard);
    o.read("contextScreenOCR", p.contextScreenOCR);
    o.read("deliveryMode", p.deliveryMode);
    o.read("keepInClipboard", p.keepInClipboard);
    p.legacyShortcutId = o.optional<QString>("legacyShortcutId");
    return p;
}

QJsonValue DictationProfile::toJson() const {
    return Json::Writer()
        .set("id", id)
        .set("name", name)
        .set("keyCode", keyCode)
        .set("modifiers", modifiers)
        .set("shortcutMode", shortcutMode)
        .set("ondelModel", ondelModel)
        .set("ondelLanguage", ondelLanguage)
        .set("useOndelProcessing", useOndelProcessing)
        .set("intent", intent)
        .set("postProcessingMode", postProcessingMode)
        .set("customPrompt", customPrompt)
        .set("contextWindowInfo", contextWindowInfo)
        .set("contextSelectedText", contextSelectedText)
        .set("contextClipboard", contextClipboard)
        .set("contextScreenOCR", contextScreenOCR)
        .set("deliveryMode", deliveryMode)
        .set("keepInClipboard", keepInClipboard)
        .set("legacyShortcutId", legacyShortcutId);
}
