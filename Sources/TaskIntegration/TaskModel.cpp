#include "TaskIntegration/TaskModel.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace TaskDates {

QString format(const QDateTime& date) {
    // Written by hand: this runs for every date of every task in every list answer.
    const qint64 ms = date.toMSecsSinceEpoch();
    qint64 seconds = ms / 1000;
    if (ms % 1000 < 0) --seconds; // floor, so the fraction is dropped also before 1970
    qint64 days = seconds / 86400;
    qint64 secondOfDay = seconds % 86400;
    if (secondOfDay < 0) {
        secondOfDay += 86400;
        --days;
    }
    const QDate day = QDate::fromJulianDay(2440588 + days); // 2440588: 1970-01-01
    if (day.year() < 0 || day.year() > 9999)
        return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
    const int fields[6] = {day.year(), day.month(), day.day(), int(secondOfDay / 3600), int(secondOfDay / 60 % 60), int(secondOfDay % 60)};
    char text[] = "0000-00-00T00:00:00Z";
    int year = fields[0];
    for (int i = 3; i >= 0; --i, year /= 10) text[i] = char('0' + year % 10);
    for (int f = 1; f < 6; ++f) {
        const int position = 5 + (f - 1) * 3;
        text[position] = char('0' + fields[f] / 10);
        text[position + 1] = char('0' + fields[f] % 10);
    }
    return QString::fromLatin1(text, 20);
}

std::optional<QDateTime> parse(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(
        "^([0-9]{4})-([0-9]{2})-([0-9]{2})T([0-9]{2}):([0-9]{2}):([0-9]{2})(?:(Z)|([+-])([0-9]{2}):([0-9]{2}))$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch()) return std::nullopt;
    auto number = [&](int group) { return m.captured(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    const int hour = number(4), minute = number(5), second = number(6);
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59) return std::nullopt;
    int offset = 0;
    if (m.captured(7).isEmpty()) {
        const int zoneHours = number(9), zoneMinutes = number(10);
        if (zoneHours > 23 || zoneMinutes > 59) return std::nullopt;
        offset = (zoneHours * 60 + zoneMinutes) * 60;
        if (m.captured(8) == QLatin1String("-")) offset = -offset;
    }
    return QDateTime(date, QTime(hour, minute, second), Qt::UTC).addSecs(-offset);
}

QDateTime decode(const Json::Value& value) {
    const QString text = value.as<QString>();
    if (auto date = parse(text)) return *date;
    value.fail(Json::CodingError::Kind::dataCorrupted, QStringLiteral("Expected date string to be ISO8601-formatted."));
}

std::optional<QDateTime> decodeOptional(const Json::Object& object, const QString& key) {
    const Json::Value value = object[key];
    if (value.isNull()) return std::nullopt;
    return decode(value);
}

} // namespace TaskDates

namespace TaskRevisions {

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
    if (!std::isfinite(d) || std::trunc(d) != d || d < 0 || d >= 18446744073709551616.0)
        value.fail(Json::CodingError::Kind::dataCorrupted, QStringLiteral("Number %1 does not fit.").arg(d));
    return quint64(d);
}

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
        if (value > (std::numeric_limits<quint64>::max() - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    if (negative && value != 0) return std::nullopt;
    return value;
}

} // namespace TaskRevisions

namespace {

// A key that must hold a value (absent or null is an error), for values read by our own coders.
Json::Value requiredValue(const Json::Object& object, const QString& key) {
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

std::optional<QString> formatted(const std::optional<QDateTime>& date) {
    if (!date) return std::nullopt;
    return TaskDates::format(*date);
}

bool sameText(const QString& a, const QString& b) {
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

bool sameText(const std::optional<QString>& a, const std::optional<QString>& b) {
    if (a.has_value() != b.has_value()) return false;
    return !a || sameText(*a, *b);
}

} // namespace

bool QuorlinTask::operator==(const QuorlinTask& o) const {
    return id == o.id && sameText(title, o.title) && sameText(notes, o.notes) && dueAt == o.dueAt &&
           dueHasTime == o.dueHasTime && priority == o.priority && estimatedMinutes == o.estimatedMinutes &&
           remindDaysBefore == o.remindDaysBefore && completedAt == o.completedAt && deletedAt == o.deletedAt &&
           createdAt == o.createdAt && updatedAt == o.updatedAt && sameText(source, o.source) &&
           sameText(externalId, o.externalId) && blockedByTaskId == o.blockedByTaskId && revision == o.revision;
}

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
    const Json::Value revision = o[QStringLiteral("revision")];
    t.revision = revision.isNull() ? 0 : TaskRevisions::decode(revision);
    return t;
}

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
    if (expectedRevision) object.insert(QStringLiteral("expectedRevision"), TaskRevisions::encode(*expectedRevision));
    return object;
}
