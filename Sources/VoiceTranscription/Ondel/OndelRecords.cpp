/*
 * Turns the JSON replies of the dictation engine into plain values, along two routes. On the
 * tolerant route text, flag and texts give none for a value of the wrong type, the Or helpers turn
 * that into a default, and the list readers skip an element without its keys, so the caller gets a
 * result from any reply. On the strict route modelChoices hands the whole reply to the fromJson
 * functions at the end, and a single bad field costs the whole result. Nothing here keeps state
 * between calls.
 */
#include "VoiceTranscription/Ondel/OndelRecords.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <cmath>
#include <limits>

// Arrays and objects are kept as text rather than as a structure, so operator== can compare them
// as strings. As the keys are sorted, {"b":1,"a":2} and {"a":2,"b":1} give equal values.
OndelSettingValue OndelSettingValue::fromJson(const QJsonValue& json) {
    switch (json.type()) {
    case QJsonValue::Bool: return boolean(json.toBool());
    case QJsonValue::Double: return fromNumber(json.toDouble());
    case QJsonValue::String: return string(json.toString());
    case QJsonValue::Array:
        return otherJson(QString::fromUtf8(QJsonDocument(json.toArray()).toJson(QJsonDocument::Compact)));
    case QJsonValue::Object: // QJsonObject keeps its keys sorted, so the text names them in order
        return otherJson(QString::fromUtf8(QJsonDocument(json.toObject()).toJson(QJsonDocument::Compact)));
    case QJsonValue::Null:
    case QJsonValue::Undefined: break;
    }
    return none();
}

// A whole number is sent without a fraction: 3.0 gives "3", while 0.5 gives "0.5".
QString OndelSettingValue::wireString() const {
    switch (kind) {
    case Kind::boolean: return flag ? QStringLiteral("on") : QStringLiteral("off");
    case Kind::number:
        // The finite test has to stay, because infinity equals its own truncation. The size limit
        // keeps the cast to qint64 in range.
        if (std::isfinite(number) && std::trunc(number) == number && std::fabs(number) < 1e15)
            return QString::number(qint64(number)); // -0.0 becomes 0
        // The shortest form has just enough digits to read back as the same double, so 0.1 is sent
        // as "0.1" and not with its binary rounding error.
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    case Kind::string:
    case Kind::other: return text;
    case Kind::null: break;
    }
    return QStringLiteral("none");
}

// Compares only the field that belongs to the kind; the others hold defaults. The boolean true and
// the number 1 differ, since their kinds do.
bool OndelSettingValue::operator==(const OndelSettingValue& o) const {
    if (kind != o.kind) return false;
    switch (kind) {
    case Kind::boolean: return flag == o.flag;
    case Kind::number: return number == o.number;
    case Kind::string:
    case Kind::other: return text == o.text;
    case Kind::null: break;
    }
    return true;
}

namespace OndelReplies {

// An empty string counts as present, so a reader that requires a key keeps an element whose key is
// "".
std::optional<QString> text(const QJsonValue& v) {
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

// Other numbers, and strings such as "true", give none, which flagOr then reads as false.
std::optional<bool> flag(const QJsonValue& v) {
    if (v.isBool()) return v.toBool();
    if (v.isDouble()) {
        if (v.toDouble() == 1) return true;
        if (v.toDouble() == 0) return false;
    }
    return std::nullopt;
}

// One element of another type gives up the whole list, so a caller never sees a shortened one. An
// empty array is valid and gives an empty list, not none.
std::optional<QStringList> texts(const QJsonValue& v) {
    if (!v.isArray()) return std::nullopt;
    QStringList out;
    for (const QJsonValue& element : v.toArray()) {
        if (!element.isString()) return std::nullopt;
        out.append(element.toString());
    }
    return out;
}

namespace {

// The objects of a top-level list; none unless it is an array of objects only.
std::optional<QList<QJsonObject>> objects(const QJsonValue& v) {
    // Stricter than the readers built on it: one element that isn't an object empties the whole
    // result, while an object without its required keys is later skipped alone.
    if (!v.isArray()) return std::nullopt;
    QList<QJsonObject> out;
    for (const QJsonValue& element : v.toArray()) {
        if (!element.isObject()) return std::nullopt;
        out.append(element.toObject());
    }
    return out;
}

// The fallback stands in for an absent key and for a value of the wrong type alike, but not for an
// empty string.
QString textOr(const QJsonObject& o, const QString& key, const QString& fallback = {}) {
    return text(o.value(key)).value_or(fallback);
}

bool flagOr(const QJsonObject& o, const QString& key) { return flag(o.value(key)).value_or(false); }

QStringList textsOr(const QJsonObject& o, const QString& key) { return texts(o.value(key)).value_or(QStringList()); }

// Any number with its fraction dropped, held inside the 64-bit range.
qint64 wholePart(const QJsonValue& v) {
    // Truncation goes towards zero: 3.9 gives 3 and -3.9 gives -3. Anything that isn't a number
    // gives 0.
    if (!v.isDouble()) return 0;
    const double d = std::trunc(v.toDouble());
    if (!std::isfinite(d)) return 0;
    // The literal is 2^63, one more than the largest qint64, which a double can't hold exactly.
    // The limits must be tested before the cast, because converting a double outside the range is
    // undefined behaviour.
    if (d >= 9.2233720368547758e18) return std::numeric_limits<qint64>::max();
    if (d <= -9.2233720368547758e18) return std::numeric_limits<qint64>::min();
    return qint64(d);
}

} // namespace

QList<OndelSetting> settings(const QJsonObject& reply) {
    QList<OndelSetting> out;
    // An absent or unusable list becomes an empty one, so the loop just doesn't run. value_or
    // returns the list by value, and the loop keeps that temporary alive.
    for (const QJsonObject& o : objects(reply.value(QStringLiteral("settings"))).value_or(QList<QJsonObject>())) {
        const auto key = text(o.value(QStringLiteral("key")));
        const auto kind = text(o.value(QStringLiteral("kind")));
        // Only key and kind are required. A setting without a value is kept with the null value,
        // and one without "writable" counts as read-only.
        if (!key || !kind) continue;
        out.append({*key, *kind, OndelSettingValue::fromJson(o.value(QStringLiteral("value"))),
                    textsOr(o, QStringLiteral("choices")), flagOr(o, QStringLiteral("writable")),
                    textOr(o, QStringLiteral("about"))});
    }
    return out;
}

QList<OndelModel> models(const QJsonObject& reply) {
    QList<OndelModel> out;
    for (const QJsonObject& o : objects(reply.value(QStringLiteral("models"))).value_or(QList<QJsonObject>())) {
        const auto id = text(o.value(QStringLiteral("id")));
        if (!id) continue;
        // A model without a name shows its id instead; the other fields fall back to empty or
        // false.
        out.append({*id, textOr(o, QStringLiteral("name"), *id), flagOr(o, QStringLiteral("installed")),
                    flagOr(o, QStringLiteral("selected")), textsOr(o, QStringLiteral("languages")),
                    textOr(o, QStringLiteral("size"))});
    }
    return out;
}

QList<OndelVocabularyTerm> vocabulary(const QJsonObject& reply) {
    QList<OndelVocabularyTerm> out;
    for (const QJsonObject& o : objects(reply.value(QStringLiteral("entries"))).value_or(QList<QJsonObject>())) {
        const auto term = text(o.value(QStringLiteral("term")));
        if (!term) continue;
        out.append({*term, textsOr(o, QStringLiteral("sounds_like"))});
    }
    return out;
}

// Each part is read on its own, so a malformed one leaves the others intact.
OndelStatus status(const QJsonObject& reply) {
    OndelStatus s;
    s.appVersion = textOr(reply, QStringLiteral("app_version"));
    const QJsonValue capture = reply.value(QStringLiteral("capture"));
    if (capture.isObject()) {
        // The member's own initial value is the fallback, so a capture object without a state
        // stays "unknown". The meeting state below stays "idle" in the same way.
        s.captureState = textOr(capture.toObject(), QStringLiteral("state"), s.captureState);
        s.captureRecording = text(capture.toObject().value(QStringLiteral("recording")));
    }
    const QJsonValue meeting = reply.value(QStringLiteral("meeting"));
    if (meeting.isObject()) s.meetingState = textOr(meeting.toObject(), QStringLiteral("state"), s.meetingState);
    const QJsonValue model = reply.value(QStringLiteral("model"));
    // The model is set as soon as an object arrives: {} gives a model with empty texts, not none.
    // The permissions follow the same rule, so test the fields and not just the presence.
    if (model.isObject()) {
        const QJsonObject m = model.toObject();
        s.model = OndelStatus::Model{textOr(m, QStringLiteral("id")), textOr(m, QStringLiteral("name")),
                                     textOr(m, QStringLiteral("language")), flagOr(m, QStringLiteral("installed")),
                                     text(m.value(QStringLiteral("preparing"))),
                                     wholePart(m.value(QStringLiteral("downloaded_bytes"))),
                                     text(m.value(QStringLiteral("error")))};
    }
    const QJsonValue permissions = reply.value(QStringLiteral("permissions"));
    if (permissions.isObject()) {
        const QJsonObject p = permissions.toObject();
        s.permissions = OndelStatus::Permissions{flagOr(p, QStringLiteral("ready")), textOr(p, QStringLiteral("microphone")),
                                                 textOr(p, QStringLiteral("accessibility")),
                                                 flagOr(p, QStringLiteral("transcription_model"))};
    }
    return s;
}

std::optional<OndelModelChoices> modelChoices(const QJsonObject& reply) {
    auto decoded = Json::decodeValue<OndelModelChoices>(reply);
    // Why decoding failed is dropped here; the caller learns only that there are no choices.
    if (!decoded) return std::nullopt;
    return *decoded;
}

} // namespace OndelReplies

// --- strict model choices -------------------------------------------------------------------------------------------

using Choice = OndelModelChoices::Choice;

Choice::ErrorRate Choice::ErrorRate::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    // The values are positional and must follow the order of the members: label comes first here,
    // but count comes first in Languages.
    return {o.required<QString>(QStringLiteral("label")), o.required<qint64>(QStringLiteral("one_in"))};
}

QJsonValue Choice::ErrorRate::toJson() const {
    // Reading and writing use different keys: "one_in" comes in and "oneIn" goes out. The output
    // of toJson therefore doesn't fit fromJson, here and in the types below that have such keys.
    return Json::Writer().set(QStringLiteral("label"), label).set(QStringLiteral("oneIn"), oneIn);
}

Choice::Languages Choice::Languages::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    return {o.required<qint64>(QStringLiteral("count")), o.required<QString>(QStringLiteral("label"))};
}

QJsonValue Choice::Languages::toJson() const {
    return Json::Writer().set(QStringLiteral("count"), count).set(QStringLiteral("label"), label);
}

// Only role, wait_ms and error_rate may be absent. The state is matched by the wire names in
// EnumTraits, so "in-use" becomes State::inUse; a new state needs an entry there.
Choice Choice::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    Choice c;
    c.id = o.required<QString>(QStringLiteral("id"));
    c.name = o.required<QString>(QStringLiteral("name"));
    c.role = o.optional<QString>(QStringLiteral("role"));
    c.recommended = o.required<bool>(QStringLiteral("recommended"));
    c.blurb = o.required<QString>(QStringLiteral("blurb"));
    c.waitMs = o.optional<qint64>(QStringLiteral("wait_ms"));
    c.errorRate = o.optional<ErrorRate>(QStringLiteral("error_rate"));
    c.languages = o.required<Languages>(QStringLiteral("languages"));
    c.readsVocabulary = o.required<bool>(QStringLiteral("reads_vocabulary"));
    c.state = o.required<State>(QStringLiteral("state"));
    c.size = o.required<QString>(QStringLiteral("size"));
    return c;
}

QJsonValue Choice::toJson() const {
    return Json::Writer()
        .set(QStringLiteral("id"), id)
        .set(QStringLiteral("name"), name)
        .set(QStringLiteral("role"), role)
        .set(QStringLiteral("recommended"), recommended)
        .set(QStringLiteral("blurb"), blurb)
        .set(QStringLiteral("waitMs"), waitMs)
        .set(QStringLiteral("errorRate"), errorRate)
        .set(QStringLiteral("languages"), languages)
        .set(QStringLiteral("readsVocabulary"), readsVocabulary)
        .set(QStringLiteral("state"), state)
        .set(QStringLiteral("size"), size);
}

OndelModelChoices OndelModelChoices::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    OndelModelChoices c;
    c.language = o.required<QString>(QStringLiteral("language"));
    c.languageName = o.required<QString>(QStringLiteral("language_name"));
    // Each element goes through Choice::fromJson, so one choice without its blurb fails the entire
    // reply, unlike models, which skips just the bad element.
    c.choices = o.required<QList<Choice>>(QStringLiteral("choices"));
    c.more = o.required<qint64>(QStringLiteral("more"));
    return c;
}

QJsonValue OndelModelChoices::toJson() const {
    return Json::Writer()
        .set(QStringLiteral("language"), language)
        .set(QStringLiteral("languageName"), languageName)
        .set(QStringLiteral("choices"), choices)
        .set(QStringLiteral("more"), more);
}
