/*
 * Turns tasks, change records and the create and patch requests into JSON and back, with
 * hand-written coders for dates and revisions beneath them. Tasks, which come in long lists, also
 * have a quick route each way: decodeTaskList tries fastTask on the elements and falls back to the
 * full decoder at the first one it cannot take, and appendJson writes text without building a
 * QJsonObject. The quick and the full routes must agree, so a field added to QuorlinTask has to go
 * into both, and into operator==.
 */
#include "TaskIntegration/TaskModel.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <limits>

namespace TaskDates {

// Works on UTC seconds since 1970, so the zone the date carries does not matter. -1 ms gives
// second -1, then day -1 and second 86399, which prints as 1969-12-31T23:59:59Z.
QString format(const QDateTime& date) {
    // Written by hand: this runs for every date of every task in every list answer.
    const qint64 ms = date.toMSecsSinceEpoch();
    qint64 seconds = ms / 1000;
    if (ms % 1000 < 0) --seconds; // floor, so the fraction is dropped also before 1970
    qint64 days = seconds / 86400;
    qint64 secondOfDay = seconds % 86400;
    // Division rounds toward zero, so a negative second count can leave a negative remainder;
    // borrowing one day brings it into 0 to 86399.
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --days;
    }
    const QDate day = QDate::fromJulianDay(2440588 + days); // 2440588: 1970-01-01
    // The template below has room for four year digits only; other years take Qt's formatter.
    if (day.year() < 0 || day.year() > 9999)
        return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
    const int fields[6] = {day.year(), day.month(), day.day(), int(secondOfDay / 3600), int(secondOfDay / 60 % 60), int(secondOfDay % 60)};
    char text[] = "0000-00-00T00:00:00Z";
    int year = fields[0];
    // Fills the year from its last digit back, so short years keep their leading zeros: 987
    // becomes 0987.
    for (int i = 3; i >= 0; --i, year /= 10) text[i] = char('0' + year % 10);
    for (int f = 1; f < 6; ++f) {
        // Month, day, hour, minute and second start at 5, 8, 11, 14 and 17; the separators between
        // them are already in the template.
        const int position = 5 + (f - 1) * 3;
        text[position] = char('0' + fields[f] / 10);
        text[position + 1] = char('0' + fields[f] % 10);
    }
    return QString::fromLatin1(text, 20);
}

namespace {

// Two or four ASCII digits at `at`; -1 when any is not a digit.
int digits(QStringView text, qsizetype at, int count) {
    // The caller must make sure that at + count lies within the text, as there is no bounds check
    // here.
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[at + i].unicode();
        if (c < u'0' || c > u'9') return -1;
        value = value * 10 + (c - u'0');
    }
    return value;
}

} // namespace

std::optional<QDateTime> parse(const QString& text) {
    // "yyyy-MM-ddTHH:mm:ss" then "Z" or "+HH:mm" / "-HH:mm"; read by hand, as it runs for every date of a load.
    const QStringView t(text);
    // Comes first, because the fixed positions read below are in range only for these two sizes:
    // 20 with "Z", 25 with a numeric zone.
    if (t.size() != 20 && t.size() != 25) return std::nullopt;
    auto at = [&](qsizetype i, char16_t c) { return t[i].unicode() == c; };
    if (!at(4, u'-') || !at(7, u'-') || !at(10, u'T') || !at(13, u':') || !at(16, u':')) return std::nullopt;
    const int year = digits(t, 0, 4), month = digits(t, 5, 2), day = digits(t, 8, 2);
    const int hour = digits(t, 11, 2), minute = digits(t, 14, 2), second = digits(t, 17, 2);
    if (year < 0 || month < 0 || day < 0 || hour < 0 || minute < 0 || second < 0) return std::nullopt;
    int offset = 0;
    if (t.size() == 20) {
        if (!at(19, u'Z')) return std::nullopt;
    } else {
        if ((!at(19, u'+') && !at(19, u'-')) || !at(22, u':')) return std::nullopt;
        const int zoneHours = digits(t, 20, 2), zoneMinutes = digits(t, 23, 2);
        if (zoneHours < 0 || zoneMinutes < 0 || zoneHours > 23 || zoneMinutes > 59) return std::nullopt;
        // The zone tells how far local time is ahead of UTC, so it is subtracted below:
        // 2025-03-12T11:30:00+02:00 has offset 7200 and becomes 09:30:00 UTC.
        offset = (zoneHours * 60 + zoneMinutes) * 60;
        if (at(19, u'-')) offset = -offset;
    }
    const QDate date(year, month, day);
    // Rejects what the digit checks let through, such as February 30, hour 24 or second 60.
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    // The inverse of the day step in format: 1970-01-02 is Julian day 2440589, so it starts at
    // second 86400. toJulianDay returns 64 bits, which keeps the product from overflowing.
    const qint64 seconds = (date.toJulianDay() - 2440588) * 86400 + hour * 3600 + minute * 60 + second - offset;
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

QDateTime decode(const Json::Value& value) {
    const QString text = value.as<QString>();
    if (auto date = parse(text)) return *date;
    // fail throws, so the function ends either with a date or with an error.
    value.fail(Json::CodingError::Kind::dataCorrupted, QStringLiteral("Expected date string to be ISO8601-formatted."));
}

// Null means no date, but a value that is present and malformed still throws instead of passing as
// unset.
std::optional<QDateTime> decodeOptional(const Json::Object& object, const QString& key) {
    const Json::Value value = object[key];
    if (value.isNull()) return std::nullopt;
    return decode(value);
}

} // namespace TaskDates

namespace TaskRevisions {

// A qint64 goes into QJsonValue as an exact integer. Larger revisions do not fit one and go as a
// double with its 53 bits of precision, so 2^63 + 1 is written as 2^63.
QJsonValue encode(quint64 revision) {
    if (revision <= quint64(std::numeric_limits<qint64>::max())) return qint64(revision);
    return double(revision);
}

quint64 decode(const Json::Value& value) {
    if (!value.raw().isDouble()) value.typeMismatch(QStringLiteral("a whole number"));
    const QVariant variant = value.raw().toVariant();
    if (variant.typeId() == QMetaType::LongLong) {
        const qint64 i = variant.toLongLong();
        if (i < 0) value.fail(Json::CodingError::Kind::dataCorrupted, QStringLiteral("Number %1 does not fit.").arg(i));
        return quint64(i);
    }
    const double d = value.raw().toDouble();
    // The range must be checked before the cast, because converting a double outside quint64 is
    // undefined. The limit is 2^64 itself, since 2^64 - 1 has no exact double.
    if (!std::isfinite(d) || std::trunc(d) != d || d < 0 || d >= 18446744073709551616.0)
        value.fail(Json::CodingError::Kind::dataCorrupted, QStringLiteral("Number %1 does not fit.").arg(d));
    return quint64(d);
}

// Gives none for an empty text, a lone sign, spaces or a number that is too large. "+007" is 7 and
// "-0" is 0, while "-5" is refused.
std::optional<quint64> parseDecimal(const QString& text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    if (i == text.size()) return std::nullopt;
    quint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        const quint64 digit = c - u'0';
        // Tests before multiplying, since unsigned overflow would wrap silently. With value
        // 1844674407370955161 the digit 5 still fits and gives 2^64 - 1, while 6 lowers the
        // quotient to 1844674407370955160 and is refused.
        if (value > (std::numeric_limits<quint64>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    // A minus can be judged only after the last digit, as it is allowed when the number is zero.
    if (negative && value != 0) return std::nullopt;
    return value;
}

} // namespace TaskRevisions

namespace {

// A key that must hold a value (absent or null is an error), for values read by our own coders.
Json::Value requiredValue(const Json::Object& object, const QString& key) {
    // Absent and null are told apart so that the error has the right kind; both errors carry the
    // path of the key, not of the object around it.
    if (!object.containsKey(key))
        throw Json::CodingError(Json::CodingError::Kind::keyNotFound, object.childPath(key),
                                QStringLiteral("No value associated with key \"%1\".").arg(key));
    const Json::Value value = object[key];
    if (value.isNull())
        throw Json::CodingError(Json::CodingError::Kind::valueNotFound, object.childPath(key),
                                QStringLiteral("Expected a value for key \"%1\" but found null.").arg(key));
    return value;
}

QDateTime requiredDate(const Json::Object& object, const QString& key) {
    return TaskDates::decode(requiredValue(object, key));
}

// Puts the date into the text form of the channels before Json::Writer gets it, and keeps an unset
// date unset.
std::optional<QString> formatted(const std::optional<QDateTime>& date) {
    if (!date) return std::nullopt;
    return TaskDates::format(*date);
}

// The plain comparison settles identical texts without normalizing. Otherwise both go to form C,
// so "é" as one character equals "e" followed by a combining accent.
bool sameText(const QString& a, const QString& b) {
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

// Unset and empty differ: a task without notes does not equal one whose notes are an empty text.
bool sameText(const std::optional<QString>& a, const std::optional<QString>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || sameText(*a, *b);
}

} // namespace

// Includes the times and the revision, so the same content at two revisions is not equal. Dates
// compare with their milliseconds, so a task can differ from its own copy read back from JSON,
// where fractions are dropped.
bool QuorlinTask::operator==(const QuorlinTask& o) const {
    return id == o.id && sameText(title, o.title) && sameText(notes, o.notes) && dueAt == o.dueAt &&
           dueHasTime == o.dueHasTime && priority == o.priority && estimatedMinutes == o.estimatedMinutes &&
           remindDaysBefore == o.remindDaysBefore && completedAt == o.completedAt && deletedAt == o.deletedAt &&
           createdAt == o.createdAt && updatedAt == o.updatedAt && sameText(source, o.source) &&
           sameText(externalId, o.externalId) && blockedByTaskId == o.blockedByTaskId && revision == o.revision;
}

// The first bad field throws, so the order of the reads decides which error is reported for a task
// with several. fastTask must not accept a task that this refuses.
QuorlinTask QuorlinTask::fromJson(const Json::Value& value) {
    const Json::Object o = value.object();
    QuorlinTask t;
    t.id = o.required<QUuid>(QStringLiteral("id"));
    t.title = o.required<QString>(QStringLiteral("title"));
    t.notes = o.optional<QString>(QStringLiteral("notes"));
    t.dueAt = TaskDates::decodeOptional(o, QStringLiteral("dueAt"));
    t.dueHasTime = o.optional<bool>(QStringLiteral("dueHasTime"));
    t.priority = o.optional<TaskPriority>(QStringLiteral("priority"));
    t.estimatedMinutes = o.optional<qint64>(QStringLiteral("estimatedMinutes"));
    t.remindDaysBefore = o.optional<qint64>(QStringLiteral("remindDaysBefore"));
    t.completedAt = TaskDates::decodeOptional(o, QStringLiteral("completedAt"));
    t.deletedAt = TaskDates::decodeOptional(o, QStringLiteral("deletedAt"));
    t.createdAt = requiredDate(o, QStringLiteral("createdAt"));
    t.updatedAt = requiredDate(o, QStringLiteral("updatedAt"));
    t.source = o.optional<QString>(QStringLiteral("source"));
    t.externalId = o.optional<QString>(QStringLiteral("externalId"));
    t.blockedByTaskId = o.optional<QUuid>(QStringLiteral("blockedByTaskId"));
    // A null revision counts as 0, which is below those the store hands out, as it raises its
    // counter before using it.
    const Json::Value revision = o[QStringLiteral("revision")];
    t.revision = revision.isNull() ? 0 : TaskRevisions::decode(revision);
    return t;
}

// Unset fields are left out, not written as null. appendJson has to give the same bytes, so a
// change to a key, its condition or its form must be made in both.
QJsonValue QuorlinTask::toJson() const {
    // Keys in sorted order: each insert then appends, which matters for long lists.
    QJsonObject o;
    if (blockedByTaskId) o.insert(QLatin1String("blockedByTaskId"), Json::uuidText(*blockedByTaskId));
    if (completedAt) o.insert(QLatin1String("completedAt"), TaskDates::format(*completedAt));
    o.insert(QLatin1String("createdAt"), TaskDates::format(createdAt));
    if (deletedAt) o.insert(QLatin1String("deletedAt"), TaskDates::format(*deletedAt));
    if (dueAt) o.insert(QLatin1String("dueAt"), TaskDates::format(*dueAt));
    if (dueHasTime) o.insert(QLatin1String("dueHasTime"), *dueHasTime);
    if (estimatedMinutes) o.insert(QLatin1String("estimatedMinutes"), *estimatedMinutes);
    if (externalId) o.insert(QLatin1String("externalId"), *externalId);
    o.insert(QLatin1String("id"), Json::uuidText(id));
    if (notes) o.insert(QLatin1String("notes"), *notes);
    if (priority) o.insert(QLatin1String("priority"), Json::rawValue(*priority));
    if (remindDaysBefore) o.insert(QLatin1String("remindDaysBefore"), *remindDaysBefore);
    o.insert(QLatin1String("revision"), TaskRevisions::encode(revision));
    if (source) o.insert(QLatin1String("source"), *source);
    o.insert(QLatin1String("title"), title);
    o.insert(QLatin1String("updatedAt"), TaskDates::format(updatedAt));
    return o;
}

// Unlike a task, a change must carry its revision; null or absent throws.
TaskChange TaskChange::fromJson(const Json::Value& value) {
    const Json::Object o = value.object();
    TaskChange c;
    c.taskId = o.required<QUuid>(QStringLiteral("taskId"));
    c.revision = TaskRevisions::decode(requiredValue(o, QStringLiteral("revision")));
    c.action = o.required<TaskChangeAction>(QStringLiteral("action"));
    return c;
}

QJsonValue TaskChange::toJson() const {
    QJsonObject object;
    object.insert(QStringLiteral("taskId"), Json::uuidText(taskId));
    object.insert(QStringLiteral("revision"), TaskRevisions::encode(revision));
    object.insert(QStringLiteral("action"), Json::rawValue(action));
    return object;
}

// Only the title is required. Whether it is blank is not checked here; TaskStore::create trims and
// tests it.
TaskInput TaskInput::fromJson(const Json::Value& value) {
    const Json::Object o = value.object();
    TaskInput in;
    in.title = o.required<QString>(QStringLiteral("title"));
    in.notes = o.optional<QString>(QStringLiteral("notes"));
    in.dueAt = TaskDates::decodeOptional(o, QStringLiteral("dueAt"));
    in.dueHasTime = o.optional<bool>(QStringLiteral("dueHasTime"));
    in.priority = o.optional<TaskPriority>(QStringLiteral("priority"));
    in.source = o.optional<QString>(QStringLiteral("source"));
    in.externalId = o.optional<QString>(QStringLiteral("externalId"));
    in.estimatedMinutes = o.optional<qint64>(QStringLiteral("estimatedMinutes"));
    in.remindDaysBefore = o.optional<qint64>(QStringLiteral("remindDaysBefore"));
    in.blockedByTaskId = o.optional<QUuid>(QStringLiteral("blockedByTaskId"));
    return in;
}

QJsonValue TaskInput::toJson() const {
    return Json::Writer()
        .set(QStringLiteral("title"), title)
        .set(QStringLiteral("notes"), notes)
        .set(QStringLiteral("dueAt"), formatted(dueAt))
        .set(QStringLiteral("dueHasTime"), dueHasTime)
        .set(QStringLiteral("priority"), priority)
        .set(QStringLiteral("source"), source)
        .set(QStringLiteral("externalId"), externalId)
        .set(QStringLiteral("estimatedMinutes"), estimatedMinutes)
        .set(QStringLiteral("remindDaysBefore"), remindDaysBefore)
        .set(QStringLiteral("blockedByTaskId"), blockedByTaskId)
        .object();
}

// No field is required, so an empty object is a valid patch. A null date or expectedRevision reads
// as unset and leaves the task alone; removing a value takes one of the clear flags.
TaskPatch TaskPatch::fromJson(const Json::Value& value) {
    const Json::Object o = value.object();
    TaskPatch p;
    const Json::Value expected = o[QStringLiteral("expectedRevision")];
    if (!expected.isNull()) p.expectedRevision = TaskRevisions::decode(expected);
    p.title = o.optional<QString>(QStringLiteral("title"));
    p.notes = o.optional<QString>(QStringLiteral("notes"));
    p.dueAt = TaskDates::decodeOptional(o, QStringLiteral("dueAt"));
    p.dueHasTime = o.optional<bool>(QStringLiteral("dueHasTime"));
    p.priority = o.optional<TaskPriority>(QStringLiteral("priority"));
    p.estimatedMinutes = o.optional<qint64>(QStringLiteral("estimatedMinutes"));
    p.remindDaysBefore = o.optional<qint64>(QStringLiteral("remindDaysBefore"));
    p.completed = o.optional<bool>(QStringLiteral("completed"));
    p.deleted = o.optional<bool>(QStringLiteral("deleted"));
    p.source = o.optional<QString>(QStringLiteral("source"));
    p.externalId = o.optional<QString>(QStringLiteral("externalId"));
    p.blockedByTaskId = o.optional<QUuid>(QStringLiteral("blockedByTaskId"));
    p.clearNotes = o.optional<bool>(QStringLiteral("clearNotes"));
    p.clearDueAt = o.optional<bool>(QStringLiteral("clearDueAt"));
    p.clearPriority = o.optional<bool>(QStringLiteral("clearPriority"));
    p.clearEstimatedMinutes = o.optional<bool>(QStringLiteral("clearEstimatedMinutes"));
    p.clearRemindDaysBefore = o.optional<bool>(QStringLiteral("clearRemindDaysBefore"));
    p.clearBlockedByTaskId = o.optional<bool>(QStringLiteral("clearBlockedByTaskId"));
    return p;
}

QJsonValue TaskPatch::toJson() const {
    QJsonObject object = Json::Writer()
                             .set(QStringLiteral("title"), title)
                             .set(QStringLiteral("notes"), notes)
                             .set(QStringLiteral("dueAt"), formatted(dueAt))
                             .set(QStringLiteral("dueHasTime"), dueHasTime)
                             .set(QStringLiteral("priority"), priority)
                             .set(QStringLiteral("estimatedMinutes"), estimatedMinutes)
                             .set(QStringLiteral("remindDaysBefore"), remindDaysBefore)
                             .set(QStringLiteral("completed"), completed)
                             .set(QStringLiteral("deleted"), deleted)
                             .set(QStringLiteral("source"), source)
                             .set(QStringLiteral("externalId"), externalId)
                             .set(QStringLiteral("blockedByTaskId"), blockedByTaskId)
                             .set(QStringLiteral("clearNotes"), clearNotes)
                             .set(QStringLiteral("clearDueAt"), clearDueAt)
                             .set(QStringLiteral("clearPriority"), clearPriority)
                             .set(QStringLiteral("clearEstimatedMinutes"), clearEstimatedMinutes)
                             .set(QStringLiteral("clearRemindDaysBefore"), clearRemindDaysBefore)
                             .set(QStringLiteral("clearBlockedByTaskId"), clearBlockedByTaskId)
                             .object();
    // Added apart from the writer because it needs the revision coding. QJsonObject keeps its keys
    // sorted, so adding it last does not change where it is written.
    if (expectedRevision) object.insert(QStringLiteral("expectedRevision"), TaskRevisions::encode(*expectedRevision));
    return object;
}

namespace {

// Hex digits with hyphens at 8, 13, 18 and 23, as the stored form has them.
std::optional<QUuid> fastUuid(const QJsonValue& value) {
    // The form is checked here because QUuid::fromString answers malformed text with a null id
    // instead of an error, and that id would end up in the list.
    if (!value.isString()) return std::nullopt;
    const QString text = value.toString();
    if (text.size() != 36) return std::nullopt;
    for (qsizetype i = 0; i < 36; ++i) {
        const char16_t c = text[i].unicode();
        const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (hyphen ? c != u'-' : !hex) return std::nullopt;
    }
    return QUuid::fromString(text);
}

// Each reader gives false when the value needs the full decoder (which then names the error).
bool readText(const QJsonObject& o, QLatin1StringView key, std::optional<QString>& out) {
    const QJsonValue v = o.value(key);
    // Absent and null leave out as it was, which is unset for a fresh task, and count as success.
    if (v.isNull() || v.isUndefined()) return true;
    if (!v.isString()) return false;
    out = v.toString();
    return true;
}

bool readDate(const QJsonObject& o, QLatin1StringView key, std::optional<QDateTime>& out) {
    const QJsonValue v = o.value(key);
    if (v.isNull() || v.isUndefined()) return true;
    if (!v.isString()) return false;
    // A malformed date gives false, so it is not mistaken for an absent one, which gives true with
    // out equally unset.
    out = TaskDates::parse(v.toString());
    return out.has_value();
}

bool readInteger(const QJsonObject& o, QLatin1StringView key, std::optional<qint64>& out) {
    const QJsonValue v = o.value(key);
    if (v.isNull() || v.isUndefined()) return true;
    // toInteger hands this back for what is not a whole qint64, such as 1.5 or a text. A real
    // value equal to the smallest qint64 also gives false and is left to the full decoder.
    constexpr qint64 unreadable = std::numeric_limits<qint64>::min();
    const qint64 i = v.toInteger(unreadable);
    if (!v.isDouble() || i == unreadable) return false;
    out = i;
    return true;
}

// Takes only tasks in the plain expected form. None is no verdict on the task; it makes
// decodeTaskList turn to the full decoder, which accepts the task or names the error.
std::optional<QuorlinTask> fastTask(const QJsonValue& value) {
    if (!value.isObject()) return std::nullopt;
    const QJsonObject o = value.toObject();
    QuorlinTask t;
    const auto id = fastUuid(o.value(QLatin1StringView("id")));
    const QJsonValue title = o.value(QLatin1StringView("title"));
    if (!id || !title.isString()) return std::nullopt;
    t.id = *id;
    t.title = title.toString();
    // readDate succeeds for an absent date too, so these two required dates are read into
    // optionals and tested for a value before they are stored.
    std::optional<QDateTime> createdAt, updatedAt;
    if (!readText(o, QLatin1StringView("notes"), t.notes) || !readText(o, QLatin1StringView("source"), t.source) ||
        !readText(o, QLatin1StringView("externalId"), t.externalId) ||
        !readDate(o, QLatin1StringView("dueAt"), t.dueAt) || !readDate(o, QLatin1StringView("completedAt"), t.completedAt) ||
        !readDate(o, QLatin1StringView("deletedAt"), t.deletedAt) || !readDate(o, QLatin1StringView("createdAt"), createdAt) ||
        !readDate(o, QLatin1StringView("updatedAt"), updatedAt) || !createdAt || !updatedAt ||
        !readInteger(o, QLatin1StringView("estimatedMinutes"), t.estimatedMinutes) ||
        !readInteger(o, QLatin1StringView("remindDaysBefore"), t.remindDaysBefore))
        return std::nullopt;
    t.createdAt = *createdAt;
    t.updatedAt = *updatedAt;
    if (const QJsonValue v = o.value(QLatin1StringView("dueHasTime")); v.isBool()) t.dueHasTime = v.toBool();
    else if (!v.isNull() && !v.isUndefined()) return std::nullopt;
    if (const QJsonValue v = o.value(QLatin1StringView("priority")); v.isString()) {
        const QString p = v.toString();
        // These names must match the EnumTraits cases. A priority added only there would still
        // load, but a list holding one would take the slow route.
        if (p == QLatin1StringView("low")) t.priority = TaskPriority::low;
        else if (p == QLatin1StringView("normal")) t.priority = TaskPriority::normal;
        else if (p == QLatin1StringView("high")) t.priority = TaskPriority::high;
        else return std::nullopt;
    } else if (!v.isNull() && !v.isUndefined()) {
        return std::nullopt;
    }
    if (const QJsonValue v = o.value(QLatin1StringView("blockedByTaskId")); !v.isNull() && !v.isUndefined()) {
        t.blockedByTaskId = fastUuid(v);
        if (!t.blockedByTaskId) return std::nullopt;
    }
    if (const QJsonValue v = o.value(QLatin1StringView("revision")); !v.isNull() && !v.isUndefined()) {
        // -1 marks what is not a whole qint64. Revisions above 2^63 - 1, stored as doubles, also
        // end here and need TaskRevisions::decode, so one such task slows the load but does not
        // fail it.
        const qint64 i = v.toInteger(-1);
        if (!v.isDouble() || i < 0) return std::nullopt;
        t.revision = quint64(i);
    }
    return t;
}

void appendQuoted(QByteArray& out, const QString& text) {
    // Printable ASCII without quote or backslash goes as it is; anything else as Qt's writer spells it.
    bool plain = true;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u >= 0x7f || u == u'"' || u == u'\\') {
            plain = false;
            break;
        }
    }
    if (plain) {
        out += '"';
        for (const QChar c : text) out += char(c.unicode());
        out += '"';
        return;
    }
    // The text goes into a one-element array because a document needs an array or object at its
    // root; cutting one byte at each end removes the brackets, so ["é"] leaves "é" with its
    // quotes.
    const QByteArray one = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    out.append(one.constData() + 1, one.size() - 2);
}

// Needs no escaping, as the formatted date is ASCII without quotes or backslashes.
void appendDate(QByteArray& out, const QDateTime& date) {
    out += '"';
    out += TaskDates::format(date).toLatin1();
    out += '"';
}

// Writes 36 characters with upper-case digits and no braces, a form fastUuid reads back.
void appendUuid(QByteArray& out, const QUuid& id) {
    out += '"';
    out += id.toByteArray(QUuid::WithoutBraces).toUpper();
    out += '"';
}

} // namespace

// Adds to what out already holds. createdAt is written for every task, so at least one key is sure
// to open the object before the closing brace.
void QuorlinTask::appendJson(QByteArray& out) const {
    // The keys in sorted order, as QJsonObject writes them.
    bool first = true;
    // Returns the buffer so that the value can be appended to the result of the call. The first
    // key opens the object and later ones start with a comma, so optional fields need no comma
    // handling of their own. Names go in unescaped and must be plain ASCII.
    auto key = [&](const char* name) -> QByteArray& {
        out += first ? "{\"" : ",\"";
        first = false;
        out += name;
        out += "\":";
        return out;
    };
    if (blockedByTaskId) appendUuid(key("blockedByTaskId"), *blockedByTaskId);
    if (completedAt) appendDate(key("completedAt"), *completedAt);
    appendDate(key("createdAt"), createdAt);
    if (deletedAt) appendDate(key("deletedAt"), *deletedAt);
    if (dueAt) appendDate(key("dueAt"), *dueAt);
    if (dueHasTime) key("dueHasTime") += *dueHasTime ? "true" : "false";
    if (estimatedMinutes) key("estimatedMinutes") += QByteArray::number(*estimatedMinutes);
    if (externalId) appendQuoted(key("externalId"), *externalId);
    appendUuid(key("id"), id);
    if (notes) appendQuoted(key("notes"), *notes);
    if (priority) appendQuoted(key("priority"), Json::rawValue(*priority));
    if (remindDaysBefore) key("remindDaysBefore") += QByteArray::number(*remindDaysBefore);
    if (revision <= quint64(std::numeric_limits<qint64>::max())) key("revision") += QByteArray::number(revision);
    else key("revision") += Json::compact(TaskRevisions::encode(revision)); // a double, as Qt writes one
    if (source) appendQuoted(key("source"), *source);
    appendQuoted(key("title"), title);
    appendDate(key("updatedAt"), updatedAt);
    out += '}';
}

// An empty array gives an empty list at once. Bytes that are not a JSON array go straight to the
// full decoder.
Result<QList<QuorlinTask>, Json::CodingError> decodeTaskList(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (document.isArray()) {
        const QJsonArray array = document.array();
        QList<QuorlinTask> tasks;
        tasks.reserve(array.size());
        for (const QJsonValue& value : array) {
            auto task = fastTask(value);
            // Stopping leaves tasks shorter than the array, which is how the test below sees the
            // failure. The tasks read so far are dropped and the bytes are decoded again from the
            // start.
            if (!task) break;
            tasks.append(std::move(*task));
        }
        if (tasks.size() == array.size()) return tasks;
    }
    return Json::decode<QList<QuorlinTask>>(bytes); // the exact error, with its path
}
