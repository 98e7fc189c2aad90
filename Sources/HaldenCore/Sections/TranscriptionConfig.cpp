/*
 * Converts the transcription section between JSON and its structs, accepting two layouts.
 * TranscriptionConfig::fromJson() reads "enabled" first and then tests for "profiles": with that
 * key the members are read directly, without it decodeOldForm() builds the profiles from flat mode
 * settings and parks the engine settings in pendingEngineImport. toJson() writes the newer layout,
 * so an old section that is read and written back has changed form. mergeLegacyOndelIntegration()
 * is a separate step on a config that already exists; fromJson() does not call it.
 */
#include "HaldenCore/Sections/TranscriptionConfig.h"

#include <QHashFunctions>

#include <algorithm>

using namespace Qt::StringLiterals;

// --- microphone ---------------------------------------------------------------------------------

TranscriptionMicrophone TranscriptionMicrophone::fromJson(const Json::Value& v) {
    // The names listed here must match the ones toJson() writes. What remains after the two
    // comparisons below is read as "device", so a further case needs its own branch before that
    // point.
    const auto [caseName, payload] = Json::decodeTagged(
        v, {QStringLiteral("systemDefault"), QStringLiteral("builtIn"), QStringLiteral("device")});
    const Json::Object o = payload.object(); // the case member must be an object, also when its contents are ignored
    if (caseName == QLatin1String("systemDefault")) return systemDefault();
    if (caseName == QLatin1String("builtIn")) return builtIn();
    // With uid in a local it is read before name. As two arguments of one call, C++ would leave
    // their order open.
    const QString uid = o.required<QString>("uid");
    return device(uid, o.required<QString>("name"));
}

// Writes uid and name for a device only. Values left in them under another kind are dropped, so
// such an object does not compare equal after a round trip.
QJsonValue TranscriptionMicrophone::toJson() const {
    switch (kind) {
    case Kind::systemDefault: return Json::encodeTagged(QStringLiteral("systemDefault"));
    case Kind::builtIn: return Json::encodeTagged(QStringLiteral("builtIn"));
    case Kind::device: return Json::encodeTagged(QStringLiteral("device"), Json::Writer().set("uid", uid).set("name", name));
    }
    // Reached only when kind holds a value outside the enumerators. The switch has no default,
    // which lets compilers that check switches warn when a new Kind is not handled.
    return Json::encodeTagged(QStringLiteral("systemDefault"));
}

// Hashes uid and name for devices only. This still fits operator==, which compares all three
// members: equal microphones have the same kind and therefore take the same branch with the same
// inputs.
size_t qHash(const TranscriptionMicrophone& m, size_t seed) {
    if (m.kind == TranscriptionMicrophone::Kind::device) return qHashMulti(seed, int(m.kind), m.uid, m.name);
    return qHashMulti(seed, int(m.kind));
}

// --- engine import records ----------------------------------------------------------------------

VocabularyEntry VocabularyEntry::fromJson(const Json::Value& v) { return Json::readFields<VocabularyEntry>(v); }

// Reading and writing both walk the key list in fields(), so a new member needs one line there and
// no change here.
QJsonValue VocabularyEntry::toJson() const { return Json::writeFields(*this); }

LegacyEngineSettings LegacyEngineSettings::fromJson(const Json::Value& v) { return Json::readFields<LegacyEngineSettings>(v); }

// Nested values follow the same path: the vocabulary and microphone entries in fields() have their
// own fromJson() and toJson().
QJsonValue LegacyEngineSettings::toJson() const { return Json::writeFields(*this); }

PendingModelImport PendingModelImport::fromJson(const Json::Value& v) { return Json::readFields<PendingModelImport>(v); }

QJsonValue PendingModelImport::toJson() const { return Json::writeFields(*this); }

// --- the section --------------------------------------------------------------------------------

namespace {

// The dictation settings of the older flat form, read either from "pasteCopy" or from the section itself.
struct LegacyModeSettings {
    // These initialisers are the defaults of the old form and stand for every setting that reading
    // leaves untouched. They are separate from the defaults of DictationProfile, which applyTo()
    // overwrites.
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

    // Works on whichever object the caller picked, so the key names must be the same in
    // "pasteCopy" and in the flat section.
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

    // Copies eight of the ten settings. maxRecordingDuration belongs to the whole section and
    // muteAudioWhenDictating to the engine, so decodeOldForm() places those two itself. Members of
    // the profile not named here keep their built-in values.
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
    // The two sources are not mixed. Once "pasteCopy" is non-null, mode settings lying directly in
    // the section are ignored, even those that "pasteCopy" lacks.
    const LegacyModeSettings mode = pasteCopy.isNull() ? LegacyModeSettings::fromJson(o) : LegacyModeSettings::fromJson(pasteCopy.object());

    // The old form had one set of mode settings, so both built-in profiles receive the same
    // values. An old deliveryMode of clipboard, for example, ends up in Dictate and in
    // Screen-Aware Writing alike.
    DictationProfile dictate = DictationProfile::defaultDictate();
    DictationProfile screenAware = DictationProfile::defaultScreenAware();
    mode.applyTo(dictate);
    mode.applyTo(screenAware);
    c.profiles = {dictate, screenAware};
    c.maxRecordingDuration = mode.maxRecordingDuration;

    // The engine settings are read from the section itself, also when the mode settings came from
    // "pasteCopy".
    LegacyEngineSettings engine;
    o.read("selectedModelId", engine.selectedModelId);
    o.read("language", engine.language);
    o.read("vocabulary", engine.vocabulary);
    o.read("microphone", engine.microphone);
    o.read("playSounds", engine.playSounds);
    // The exception among the engine settings: this value was read with the mode settings, so it
    // may stem from "pasteCopy".
    engine.muteAudioWhenDictating = mode.muteAudioWhenDictating;
    // Set even when none of the engine keys was present; the record then carries the defaults. An
    // old section therefore always yields a pending engine import.
    c.pendingEngineImport = engine;
    c.pendingModelImport.reset();
}

} // namespace

// Also the initialiser of the profiles member, so a default-constructed config starts with these
// two. decodeOldForm() builds the same pair in the same order before laying the old settings over
// it.
QList<DictationProfile> TranscriptionConfig::defaultProfiles() {
    return {DictationProfile::defaultDictate(), DictationProfile::defaultScreenAware()};
}

// Can be repeated with the same arguments without further effect: the ids are known by then, and
// the flag can switch the section on but not off.
void TranscriptionConfig::mergeLegacyOndelIntegration(bool legacyEnabled, const QList<DictationProfile>& legacyProfiles) {
    if (legacyEnabled) enabled = true;
    // Each profile is taken by value because its legacyShortcutId is changed before it is
    // appended; the caller's list stays as it was.
    for (DictationProfile p : legacyProfiles) {
        // Searches the list as it grows, so repeated ids among the incoming profiles are caught
        // too. With A listed and A, B, B coming in, one B is appended.
        const bool known = std::any_of(profiles.cbegin(), profiles.cend(), [&](const DictationProfile& q) { return q.id == p.id; });
        if (known) continue;
        p.legacyShortcutId = QStringLiteral("ondel.profile.") + Json::uuidText(p.id);
        profiles.append(p);
    }
}

// Starts from a default config and overwrites what the JSON provides. "enabled" is read ahead of
// the branch because both layouts share it.
TranscriptionConfig TranscriptionConfig::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    TranscriptionConfig c;
    o.read("enabled", c.enabled);
    // The presence of the key decides, not its content: an empty "profiles" list counts as the
    // newer form and gives a config without profiles, not the built-in pair.
    if (!o.has("profiles")) {
        decodeOldForm(o, c);
        return c;
    }
    c.profiles = o["profiles"].as<QList<DictationProfile>>();
    o.read("maxRecordingDuration", c.maxRecordingDuration);
    // Both pending records may be absent, which means that no import is waiting.
    c.pendingEngineImport = o.optional<LegacyEngineSettings>("pendingEngineImport");
    c.pendingModelImport = o.optional<PendingModelImport>("pendingModelImport");
    return c;
}

// Writes "profiles" even when the list is empty. fromJson() relies on that key to recognise the
// layout; without it the section would be taken for the old form and get the built-in profiles
// back.
QJsonValue TranscriptionConfig::toJson() const {
    return Json::Writer()
        .set("enabled", enabled)
        .set("profiles", profiles)
        .set("maxRecordingDuration", maxRecordingDuration)
        .set("pendingEngineImport", pendingEngineImport)
        .set("pendingModelImport", pendingModelImport);
}

// The document is built on the first call and kept for the rest of the run. C++ guarantees that
// this initialisation happens once, even with several threads calling. In the split texts the u
// prefix of the first piece and the _s suffix of the last apply to the whole joined string.
HelpDocument TranscriptionConfig::help() {
    static const HelpDocument document{
        u"voiceTranscription"_s,
        u"Voice Transcription"_s,
        u"Dictate into any app with an on-device Ondel engine bundled in Quorlin, then let Quorlin polish the text "
        "using what is on your screen."_s,
        {
            {u"How it works"_s,
             u"Press a profile's shortcut and speak. Ondel transcribes on this computer, and Quorlin delivers the text "
             "to the app in front."_s,
             {
                 u"Each profile has its own shortcut, speech model, AI pass, context and delivery."_s,
                 u"Toggle presses to start and stop, push-to-talk records while the keys are held, and hybrid does "
                 "both: a quick tap toggles, a longer hold talks. Recordings in the last two modes stop after the "
                 "maximum duration, in case a key release is missed."_s,
                 u"Only one recording runs at a time. Another profile's shortcut stops it and delivers it with the "
                 "profile that started it, without starting a second one."_s,
                 u"A second press while a dictation is still being polished is ignored."_s,
             }},
            {u"Profiles"_s,
             u"A profile is one way of dictating. Dictate and Screen-Aware Writing come built in; add your own for "
             "other languages or tasks."_s,
             {
                 u"Shortcut mode: toggle, push-to-talk or hybrid."_s,
                 u"Speech model and language: which Ondel model transcribes, and in which language."_s,
                 u"Intent: plain dictation, or writing from a spoken description with the active window as context."_s,
                 u"AI pass: raw keeps the transcript as spoken; light and improve polish it with your AI provider, "
                 "improve more thoroughly."_s,
                 u"Custom prompt: your own instructions for the AI pass."_s,
                 u"Context: the window's details, the selected text, the clipboard and the text on screen."_s,
                 u"Delivery: paste into the app in front or only copy, and whether the text stays on the clipboard."_s,
             }},
            {u"Speech Model"_s,
             u"Download and choose the speech models Ondel uses. Larger models are more accurate but slower; the "
             "comparison shows how they do on this computer."_s},
            {u"Sounds"_s,
             u"Choose the sounds that mark the start and end of a recording, or turn them off. Audio that is playing "
             "can be muted while you dictate."_s},
            {u"Vocabulary"_s,
             u"Add names and terms Ondel should recognize, with the spelling to use, so they come out right in the "
             "finished text."_s},
            {u"Engine Settings"_s,
             u"Settings of the Ondel engine itself, such as the microphone it records from, its default language and "
             "its own text processing."_s},
            {u"Import from Ondel"_s,
             u"If you used Ondel on its own before, Quorlin offers once to import its settings, vocabulary and speech "
             "model, so you can carry on where you left off."_s},
            {u"Requirements"_s,
             u"Dictation needs access to the microphone. Screen-aware writing and screen text also need permission to "
             "record the screen, and pasting needs accessibility access."_s},
        },
    };
    // Returned by value, so a caller can change its document without touching the kept one.
    return document;
}
