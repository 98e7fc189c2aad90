#include "HaldenCore/Sections/TranscriptionConfig.h"

#include <QHashFunctions>

#include <algorithm>

// --- microphone ---------------------------------------------------------------------------------

TranscriptionMicrophone TranscriptionMicrophone::fromJson(const Json::Value& v) {
    const auto [caseName, payload] = Json::decodeTagged(
        v, {QStringLiteral("systemDefault"), QStringLiteral("builtIn"), QStringLiteral("device")});
    const Json::Object o = payload.object(); // the case member must be an object, also when its contents are ignored
    if (caseName == QLatin1String("systemDefault")) return systemDefault();
    if (caseName == QLatin1String("builtIn")) return builtIn();
    const QString uid = o.required<QString>("uid");
    return device(uid, o.required<QString>("name"));
}

QJsonValue TranscriptionMicrophone::toJson() const {
    switch (kind) {
    case Kind::systemDefault: return Json::encodeTagged(QStringLiteral("systemDefault"));
    case Kind::builtIn: return Json::encodeTagged(QStringLiteral("builtIn"));
    case Kind::device: return Json::encodeTagged(QStringLiteral("device"), Json::Writer().set("uid", uid).set("name", name));
    }
    return Json::encodeTagged(QStringLiteral("systemDefault"));
}

size_t qHash(const TranscriptionMicrophone& m, size_t seed) {
    if (m.kind == TranscriptionMicrophone::Kind::device) return qHashMulti(seed, int(m.kind), m.uid, m.name);
    return qHashMulti(seed, int(m.kind));
}

// --- engine import records ----------------------------------------------------------------------

VocabularyEntry VocabularyEntry::fromJson(const Json::Value& v) { return Json::readFields<VocabularyEntry>(v); }

QJsonValue VocabularyEntry::toJson() const { return Json::writeFields(*this); }

LegacyEngineSettings LegacyEngineSettings::fromJson(const Json::Value& v) { return Json::readFields<LegacyEngineSettings>(v); }

QJsonValue LegacyEngineSettings::toJson() const { return Json::writeFields(*this); }

PendingModelImport PendingModelImport::fromJson(const Json::Value& v) { return Json::readFields<PendingModelImport>(v); }

QJsonValue PendingModelImport::toJson() const { return Json::writeFields(*this); }

// --- the section --------------------------------------------------------------------------------

namespace {

// The dictation settings of the older flat form, read either from "pasteCopy" or from the section itself.
struct LegacyModeSettings {
    TranscriptionShortcutMode shortcutMode = TranscriptionShortcutMode::toggle;
    double maxRecordingDuration = 180;
    TranscriptionDeliveryMode deliveryMode = TranscriptionDeliveryMode::paste;
    bool keepInClipboard = true;
    TranscriptionPostProcessingMode postProcessingMode = TranscriptionPostProcessingMode::improve;
    bool contextWindowInfo = false;
    bool contextSelectedText = false;
    bool contextClipboard = false;
    bool contextScreenOCR = true;
    bool muteAudioWhenDictating = true;

    static LegacyModeSettings fromJson(const Json::Object& o) {
        LegacyModeSettings s;
        o.read("shortcutMode", s.shortcutMode);
        o.read("maxRecordingDuration", s.maxRecordingDuration);
        o.read("deliveryMode", s.deliveryMode);
        o.read("keepInClipboard", s.keepInClipboard);
        o.read("postProcessingMode", s.postProcessingMode);
        o.read("contextWindowInfo", s.contextWindowInfo);
        o.read("contextSelectedText", s.contextSelectedText);
        o.read("contextClipboard", s.contextClipboard);
        o.read("contextScreenOCR", s.contextScreenOCR);
        o.read("muteAudioWhenDictating", s.muteAudioWhenDictating);
        return s;
    }

    void applyTo(DictationProfile& p) const {
        p.shortcutMode = shortcutMode;
        p.deliveryMode = deliveryMode;
        p.keepInClipboard = keepInClipboard;
        p.postProcessingMode = postProcessingMode;
        p.contextWindowInfo = contextWindowInfo;
        p.contextSelectedText = contextSelectedText;
        p.contextClipboard = contextClipboard;
        p.contextScreenOCR = contextScreenOCR;
    }
};

// The older form: mode settings laid over the built-in profiles, engine settings kept for import.
void decodeOldForm(const Json::Object& o, TranscriptionConfig& c) {
    const Json::Value pasteCopy = o["pasteCopy"];
    const LegacyModeSettings mode = pasteCopy.isNull() ? LegacyModeSettings::fromJson(o) : LegacyModeSettings::fromJson(pasteCopy.object());

    DictationProfile dictate = DictationProfile::defaultDictate();
    DictationProfile screenAware = DictationProfile::defaultScreenAware();
    mode.applyTo(dictate);
    mode.applyTo(screenAware);
    c.profiles = {dictate, screenAware};
    c.maxRecordingDuration = mode.maxRecordingDuration;

    LegacyEngineSettings engine;
    o.read("selectedModelId", engine.selectedModelId);
    o.read("language", engine.language);
    o.read("vocabulary", engine.vocabulary);
    o.read("microphone", engine.microphone);
    o.read("playSounds", engine.playSounds);
    engine.muteAudioWhenDictating = mode.muteAudioWhenDictating;
    c.pendingEngineImport = engine;
    c.pendingModelImport.reset();
}

} // namespace

QList<DictationProfile> TranscriptionConfig::defaultProfiles() {
    return {DictationProfile::defaultDictate(), DictationProfile::defaultScreenAware()};
}

void TranscriptionConfig::mergeLegacyOndelIntegration(bool legacyEnabled, const QList<DictationProfile>& legacyProfiles) {
    if (legacyEnabled) enabled = true;
    for (DictationProfile p : legacyProfiles) {
        const bool known = std::any_of(profiles.cbegin(), profiles.cend(), [&](const DictationProfile& q) { return q.id == p.id; });
        if (known) continue;
        p.legacyShortcutId = QStringLiteral("ondel.profile.") + Json::uuidText(p.id);
        profiles.append(p);
    }
}

TranscriptionConfig TranscriptionConfig::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    TranscriptionConfig c;
    o.read("enabled", c.enabled);
    if (!o.has("profiles")) {
        decodeOldForm(o, c);
        return c;
    }
    c.profiles = o["profiles"].as<QList<DictationProfile>>();
    o.read("maxRecordingDuration", c.maxRecordingDuration);
    c.pendingEngineImport = o.optional<LegacyEngineSettings>("pendingEngineImport");
    c.pendingModelImport = o.optional<PendingModelImport>("pendingModelImport");
    return c;
}

QJsonValue TranscriptionConfig::toJson() const {
    return Json::Writer()
        .set("enabled", enabled)
        .set("profiles", profiles)
        .set("maxRecordingDuration", maxRecordingDuration)
        .set("pendingEngineImport", pendingEngineImport)
        .set("pendingModelImport", pendingModelImport);
}
