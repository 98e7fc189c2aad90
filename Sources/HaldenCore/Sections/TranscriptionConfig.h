#pragma once

#include "HaldenCore/Sections/IntegrationDescriptor.h"
#include "HaldenCore/Json/JsonCoding.h"
#include "HaldenCore/Sections/DictationProfile.h"
#include "HaldenCore/Sections/TranscriptionModes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The microphone to record from: {"systemDefault":{}}, {"builtIn":{}} or {"device":{"uid":..,"name":..}}.
struct TranscriptionMicrophone {
    enum class Kind { systemDefault, builtIn, device };

    Kind kind = Kind::systemDefault;
    QString uid;  // device only
    QString name; // device only

    static TranscriptionMicrophone systemDefault() { return {}; }
    static TranscriptionMicrophone builtIn() { return {Kind::builtIn, {}, {}}; }
    static TranscriptionMicrophone device(const QString& uid, const QString& name) { return {Kind::device, uid, name}; }

    static TranscriptionMicrophone fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    bool operator==(const TranscriptionMicrophone&) const = default;
};

size_t qHash(const TranscriptionMicrophone& m, size_t seed = 0);

// One term of the personal vocabulary; every key is required.
struct VocabularyEntry {
    QString id;
    QString term;
    QStringList spokenForms; // what the recogniser may write instead of the term
    bool enabled = true;

    static VocabularyEntry fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    // Every key, once: read and written by Json::readFields and Json::writeFields.
    template <class Self, class F> static void fields(Self& self, F&& f);
    bool operator==(const VocabularyEntry&) const = default;
};

template <class Self, class F> void VocabularyEntry::fields(Self& self, F&& f) {
    using namespace Qt::StringLiterals;
    f(Json::required(u"id"_s), self.id);
    f(Json::required(u"term"_s), self.term);
    f(Json::required(u"spokenForms"_s), self.spokenForms);
    f(Json::required(u"enabled"_s), self.enabled);
}

// Settings of the earlier built-in dictation engine, waiting to be applied to the engine; every key is required.
struct LegacyEngineSettings {
    QString selectedModelId; // empty: none
    QString language = QStringLiteral("auto");
    QList<VocabularyEntry> vocabulary;
    TranscriptionMicrophone microphone;
    bool playSounds = true;
    bool muteAudioWhenDictating = true;

    static LegacyEngineSettings fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    // Every key, once: read and written by Json::readFields and Json::writeFields.
    template <class Self, class F> static void fields(Self& self, F&& f);
    bool operator==(const LegacyEngineSettings&) const = default;
};

template <class Self, class F> void LegacyEngineSettings::fields(Self& self, F&& f) {
    using namespace Qt::StringLiterals;
    f(Json::required(u"selectedModelId"_s), self.selectedModelId);
    f(Json::required(u"language"_s), self.language);
    f(Json::required(u"vocabulary"_s), self.vocabulary);
    f(Json::required(u"microphone"_s), self.microphone);
    f(Json::required(u"playSounds"_s), self.playSounds);
    f(Json::required(u"muteAudioWhenDictating"_s), self.muteAudioWhenDictating);
}

// A speech model whose installation in the dictation engine has still to finish.
struct PendingModelImport {
    QString model;
    std::optional<QString> language;

    static PendingModelImport fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    // Every key, once: read and written by Json::readFields and Json::writeFields.
    template <class Self, class F> static void fields(Self& self, F&& f);
    bool operator==(const PendingModelImport&) const = default;
};

template <class Self, class F> void PendingModelImport::fields(Self& self, F&& f) {
    using namespace Qt::StringLiterals;
    f(Json::required(u"model"_s), self.model);
    f(u"language"_s, self.language);
}

// The "transcription" section. Files without "profiles" are in the older flat form and are read into this one.
struct TranscriptionConfig {
    bool enabled = false;
    QList<DictationProfile> profiles = defaultProfiles();
    double maxRecordingDuration = 180; // seconds; not bounded here
    std::optional<LegacyEngineSettings> pendingEngineImport;
    std::optional<PendingModelImport> pendingModelImport;

    // Dictate, then Screen-Aware Writing.
    static QList<DictationProfile> defaultProfiles();

    // Takes over the profiles of the old root member "ondel": a true flag switches the section on;
    // profiles whose id is already listed are skipped, the others get "ondel.profile.<ID>" and are appended.
    void mergeLegacyOndelIntegration(bool enabled, const QList<DictationProfile>& profiles);

    static TranscriptionConfig fromJson(const Json::Value& v);
    // The built-in help of its settings page.
    static HelpDocument help();
    QJsonValue toJson() const;
    bool operator==(const TranscriptionConfig&) const = default;
};
