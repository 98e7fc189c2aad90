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

DictationProfile DictationProfile::fromJson(const Json::Value& v) { return Json::readFields<DictationProfile>(v); }

QJsonValue DictationProfile::toJson() const { return Json::writeFields(*this); }
