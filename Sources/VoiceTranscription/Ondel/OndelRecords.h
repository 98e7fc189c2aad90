#pragma once

#include "HaldenCore/Json/JsonCoding.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The values the dictation engine's replies carry. Settings, models, vocabulary and status are read tolerantly,
// key by key with defaults; model choices are decoded strictly.

// The value of one engine setting.
struct OndelSettingValue {
    enum class Kind { boolean, number, string, other, null };

    Kind kind = Kind::null;
    bool flag = false;   // boolean
    double number = 0;   // number
    QString text;        // string; other: the value as compact JSON text with sorted keys

    static OndelSettingValue boolean(bool b) { return {Kind::boolean, b, 0, {}}; }
    static OndelSettingValue fromNumber(double d) { return {Kind::number, false, d, {}}; }
    static OndelSettingValue string(QString s) { return {Kind::string, false, 0, std::move(s)}; }
    static OndelSettingValue otherJson(QString s) { return {Kind::other, false, 0, std::move(s)}; }
    static OndelSettingValue none() { return {}; }

    // From a parsed value; an absent (undefined) or null value gives `null`. The JSON literal decides: 1 is a number.
    static OndelSettingValue fromJson(const QJsonValue& json);
    // The text sent as "value" of "settings-set": "on"/"off", whole numbers below 10^15 as integers, "none".
    QString wireString() const;
    bool operator==(const OndelSettingValue& o) const;
};

// One engine setting of the "settings-get" reply.
struct OndelSetting {
    QString key;
    QString kind;
    OndelSettingValue value;
    QStringList choices;
    bool writable = false;
    QString about;

    const QString& id() const { return key; }
    bool operator==(const OndelSetting&) const = default;
};

// One speech model of the "model-list" reply.
struct OndelModel {
    QString id;
    QString name;
    bool installed = false;
    bool selected = false;
    QStringList languages;
    QString size;

    bool operator==(const OndelModel&) const = default;
};

// One vocabulary entry: the term and how it may be misheard.
struct OndelVocabularyTerm {
    QString term;
    QStringList soundsLike;

    bool operator==(const OndelVocabularyTerm&) const = default;
};

// The engine's status of the "status" reply.
struct OndelStatus {
    struct Model {
        QString id;
        QString name;
        QString language;
        bool installed = false;
        std::optional<QString> preparing; // present while the engine still prepares the model
        qint64 downloadedBytes = 0;
        std::optional<QString> error;
        bool operator==(const Model&) const = default;
    };
    struct Permissions {
        bool ready = false;
        QString microphone;
        QString accessibility;
        bool transcriptionModel = false;
        bool operator==(const Permissions&) const = default;
    };

    QString appVersion;
    QString captureState = QStringLiteral("unknown");
    std::optional<QString> captureRecording; // the raw recording of the capture under way
    QString meetingState = QStringLiteral("idle");
    std::optional<Model> model;
    std::optional<Permissions> permissions;

    bool operator==(const OndelStatus&) const = default;
};

// The models the engine offers for one language ("model-choices"), decoded strictly.
struct OndelModelChoices {
    struct Choice {
        struct ErrorRate {
            QString label;
            qint64 oneIn = 0;
            static ErrorRate fromJson(const Json::Value& v);
            QJsonValue toJson() const;
            bool operator==(const ErrorRate&) const = default;
        };
        struct Languages {
            qint64 count = 0;
            QString label;
            static Languages fromJson(const Json::Value& v);
            QJsonValue toJson() const;
            bool operator==(const Languages&) const = default;
        };
        enum class State { inUse, downloaded, onComputer, notDownloaded, preparing };

        QString id;
        QString name;
        std::optional<QString> role;
        bool recommended = false;
        QString blurb;
        std::optional<qint64> waitMs;
        std::optional<ErrorRate> errorRate;
        Languages languages;
        bool readsVocabulary = false;
        State state = State::notDownloaded;
        QString size;

        static Choice fromJson(const Json::Value& v);
        QJsonValue toJson() const;
        bool operator==(const Choice&) const = default;
    };

    QString language;
    QString languageName;
    QList<Choice> choices;
    qint64 more = 0;

    static OndelModelChoices fromJson(const Json::Value& v);
    // Field names as keys, absent optional fields left out.
    QJsonValue toJson() const;
    bool operator==(const OndelModelChoices&) const = default;
};

template <> struct Json::EnumTraits<OndelModelChoices::Choice::State> {
    using E = OndelModelChoices::Choice::State;
    static constexpr std::string_view name = "State";
    static constexpr std::array<std::pair<E, std::string_view>, 5> cases{{
        {E::inUse, "in-use"}, {E::downloaded, "downloaded"}, {E::onComputer, "on-computer"},
        {E::notDownloaded, "not-downloaded"}, {E::preparing, "preparing"},
    }};
};

// Readers of reply objects, in reply order; elements without their required keys are skipped.
namespace OndelReplies {
QList<OndelSetting> settings(const QJsonObject& reply);
QList<OndelModel> models(const QJsonObject& reply);
QList<OndelVocabularyTerm> vocabulary(const QJsonObject& reply);
OndelStatus status(const QJsonObject& reply);
// The whole reply decoded strictly; none when any required key is missing or mistyped.
std::optional<OndelModelChoices> modelChoices(const QJsonObject& reply);

// The tolerant field rules, also used by the import of the standalone engine's files.
std::optional<QString> text(const QJsonValue& v);
// true/false, and the numbers 1 and 0.
std::optional<bool> flag(const QJsonValue& v);
// Only an array whose every element is a string.
std::optional<QStringList> texts(const QJsonValue& v);
} // namespace OndelReplies
