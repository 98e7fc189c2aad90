#pragma once

#include "HaldenCore/Json/JsonCoding.h"
#include "HaldenCore/Sections/TranscriptionModes.h"
#include "HaldenCore/Shortcuts/ModifierSet.h"
#include "HaldenCore/Shortcuts/ShortcutBinding.h"

#include <QString>
#include <QUuid>

#include <optional>

// What a dictation profile produces.
enum class DictationIntent {
    dictation,          // the spoken words are the text
    screenAwareWriting, // the spoken words describe what to write, with the front window as context
};

template <> struct Json::EnumTraits<DictationIntent> {
    static constexpr std::string_view name = "DictationIntent";
    static constexpr std::array<std::pair<DictationIntent, std::string_view>, 2> cases{{
        {DictationIntent::dictation, "dictation"}, {DictationIntent::screenAwareWriting, "screenAwareWriting"},
    }};
};

// One named way of dictating, bound to its own global shortcut.
// The member defaults are what decoding gives for absent keys; the built-in profiles differ from them.
struct DictationProfile {
    QUuid id = QUuid::createUuid();
    QString name = QStringLiteral("Dictation");
    std::optional<quint16> keyCode;        // none: no shortcut
    std::optional<ModifierSet> modifiers;  // none counts as the empty set
    TranscriptionShortcutMode shortcutMode = TranscriptionShortcutMode::toggle;
    std::optional<QString> ondelModel;     // none: the engine keeps its own choice
    std::optional<QString> ondelLanguage;
    bool useOndelProcessing = true;        // false asks the engine for its raw transcript
    DictationIntent intent = DictationIntent::dictation;
    TranscriptionPostProcessingMode postProcessingMode = TranscriptionPostProcessingMode::raw;
    QString customPrompt;
    bool contextWindowInfo = false;
    bool contextSelectedText = false;
    bool contextClipboard = false;
    bool contextScreenOCR = false;
    TranscriptionDeliveryMode deliveryMode = TranscriptionDeliveryMode::paste;
    bool keepInClipboard = true;
    std::optional<QString> legacyShortcutId; // kept from an older layout; when set it is the shortcut id

    static const QString dictateShortcutId;     // "voiceTranscription.record"
    static const QString screenAwareShortcutId; // "voiceTranscription.recordScreenAware"

    // The built-in profiles, with fixed identifiers; every call gives a copy.
    static DictationProfile defaultDictate();
    static DictationProfile defaultScreenAware();

    // `legacyShortcutId` when set, else "voiceTranscription.profile.<ID>".
    QString shortcutId() const;

    static DictationProfile fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    // Every key, once: read and written by Json::readFields and Json::writeFields.
    template <class Self, class F> static void fields(Self& self, F&& f);
    bool operator==(const DictationProfile&) const = default;
};

template <class Self, class F> void DictationProfile::fields(Self& self, F&& f) {
    using namespace Qt::StringLiterals;
    f(u"id"_s, self.id);
    f(u"name"_s, self.name);
    f(u"keyCode"_s, self.keyCode);
    f(u"modifiers"_s, self.modifiers);
    f(u"shortcutMode"_s, self.shortcutMode);
    f(u"ondelModel"_s, self.ondelModel);
    f(u"ondelLanguage"_s, self.ondelLanguage);
    f(u"useOndelProcessing"_s, self.useOndelProcessing);
    f(u"intent"_s, self.intent);
    f(u"postProcessingMode"_s, self.postProcessingMode);
    f(u"customPrompt"_s, self.customPrompt);
    f(u"contextWindowInfo"_s, self.contextWindowInfo);
    f(u"contextSelectedText"_s, self.contextSelectedText);
    f(u"contextClipboard"_s, self.contextClipboard);
    f(u"contextScreenOCR"_s, self.contextScreenOCR);
    f(u"deliveryMode"_s, self.deliveryMode);
    f(u"keepInClipboard"_s, self.keepInClipboard);
    f(u"legacyShortcutId"_s, self.legacyShortcutId);
}
