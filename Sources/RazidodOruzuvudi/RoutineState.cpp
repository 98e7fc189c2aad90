/*
 * Converts the routine's saved state and its break records to compact JSON and back. Times go
 * through RoutineTime and outcomes through one name table, so both directions agree. The decoders
 * report failure differently: BreakRecord::decode() returns nothing and no reason, while
 * RoutineState::decode() returns a message. Keys they do not ask for are ignored.
 */
#include "RazidodOruzuvudi/RoutineState.h"

#include "RazidodOruzuvudi/RoutineTime.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

#include <array>
#include <cmath>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// These names are what encoded records contain, so after renaming one, records written with the
// old name no longer decode.
constexpr std::array<std::pair<BreakOutcome, const char16_t*>, 5> outcomeNames{{
    {BreakOutcome::taken, u"taken"},
    {BreakOutcome::skipped, u"skipped"},
    {BreakOutcome::postponed, u"postponed"},
    {BreakOutcome::naturalRest, u"naturalRest"},
    {BreakOutcome::interrupted, u"interrupted"},
}};

// Thrown by the field readers below and caught in RoutineState::decode(), which turns it into a
// returned message; no caller sees the exception.
struct DecodeError {
    QString message;
};

// Nothing is converted: the text "5" is refused like null, and a missing key is an error, not
// zero.
double number(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    if (v.isUndefined()) throw DecodeError{u"the key \u201c"_s + key + u"\u201d is missing"_s};
    if (!v.isDouble()) throw DecodeError{u"\u201c"_s + key + u"\u201d is not a number"_s};
    return v.toDouble();
}

qint64 integer(const QJsonObject& o, const QString& key) {
    const double v = number(o, key);
    // 3.0 passes and 3.5 does not. The range is checked before the cast because converting a
    // double beyond qint64 is undefined; the bounds lie just inside the type's limits of about
    // 9.22e18.
    if (v != std::trunc(v) || v < -9.2e18 || v > 9.2e18)
        throw DecodeError{u"\u201c"_s + key + u"\u201d is not a whole number"_s};
    return qint64(v);
}

std::optional<QDateTime> time(const QJsonObject& o, const QString& key) {
    const QJsonValue v = o.value(key);
    // Missing means unset, matching setTime(), which writes no key for an empty time. A key that
    // is present but malformed is an error, so damage is not mistaken for "never".
    if (v.isUndefined() || v.isNull()) return std::nullopt;
    if (!v.isString()) throw DecodeError{u"\u201c"_s + key + u"\u201d is not a time"_s};
    auto parsed = RoutineTime::parse(v.toString());
    if (!parsed) throw DecodeError{u"\u201c"_s + key + u"\u201d is not a time of the form 2026-12-16T15:27:21Z"_s};
    return parsed;
}

void setTime(QJsonObject& o, const QString& key, const std::optional<QDateTime>& t) {
    if (t) o.insert(key, RoutineTime::format(*t));
}

} // namespace

namespace BreakOutcomes {

QString rawValue(BreakOutcome outcome) {
    for (const auto& [value, name] : outcomeNames)
        if (value == outcome) return QString::fromUtf16(name);
    return {};
}

std::optional<BreakOutcome> fromRawValue(QStringView text) {
    for (const auto& [value, name] : outcomeNames)
        if (text == QStringView(name)) return value;
    return std::nullopt;
}

} // namespace BreakOutcomes

QByteArray BreakRecord::encoded() const {
    QJsonObject o;
    o.insert(u"date"_s, RoutineTime::format(date));
    o.insert(u"outcome"_s, BreakOutcomes::rawValue(outcome));
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

std::optional<BreakRecord> BreakRecord::decode(const QByteArray& line) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(line, &error);
    // One bad part rejects the whole record; an empty line fails here, and an unknown outcome name
    // fails below.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    const QJsonValue date = o.value(u"date"_s);
    const QJsonValue outcome = o.value(u"outcome"_s);
    if (!date.isString() || !outcome.isString()) return std::nullopt;
    auto when = RoutineTime::parse(date.toString());
    auto how = BreakOutcomes::fromRawValue(outcome.toString());
    if (!when || !how) return std::nullopt;
    return BreakRecord{*when, *how};
}

QByteArray RoutineState::encoded() const {
    QJsonObject o;
    o.insert(u"accumulated"_s, accumulated);
    o.insert(u"awayStreak"_s, awayStreak);
    setTime(o, u"lastBreakEnd"_s, lastBreakEnd);
    setTime(o, u"lastTick"_s, lastTick);
    setTime(o, u"pausedUntil"_s, pausedUntil);
    o.insert(u"postponeCount"_s, postponeCount);
    setTime(o, u"postponeDay"_s, postponeDay);
    setTime(o, u"postponedUntil"_s, postponedUntil);
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

DecodedRoutineState RoutineState::decode(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError) return {std::nullopt, error.errorString()};
    if (!doc.isObject()) return {std::nullopt, u"the file does not hold an object"_s};
    const QJsonObject o = doc.object();
    try {
        // Filled field by field but returned only when every read succeeds; the first bad key
        // throws, and the partly filled state is discarded.
        RoutineState s;
        s.accumulated = number(o, u"accumulated"_s);
        s.awayStreak = number(o, u"awayStreak"_s);
        s.lastBreakEnd = time(o, u"lastBreakEnd"_s);
        s.lastTick = time(o, u"lastTick"_s);
        s.pausedUntil = time(o, u"pausedUntil"_s);
        s.postponeCount = integer(o, u"postponeCount"_s);
        s.postponeDay = time(o, u"postponeDay"_s);
        s.postponedUntil = time(o, u"postponedUntil"_s);
        return {s, {}};
    } catch (const DecodeError& e) {
        return {std::nullopt, e.message};
    }
}
