#pragma once

#include "HaldenCore/Json/JsonCoding.h"

#include <QDateTime>
#include <QString>
#include <QUuid>

#include <optional>

// The records of the task list: a task, its priority, change records, and the requests that create and
// change tasks. Every channel (the list file, the task API, the event stream) uses their JSON form below.

enum class TaskPriority { low, normal, high };

template <> struct Json::EnumTraits<TaskPriority> {
    static constexpr std::string_view name = "TaskPriority";
    static constexpr std::array<std::pair<TaskPriority, std::string_view>, 3> cases{{
        {TaskPriority::low, "low"}, {TaskPriority::normal, "normal"}, {TaskPriority::high, "high"},
    }};
};

enum class TaskChangeAction { created, updated, completed, reopened, restored, deleted, changed };

template <> struct Json::EnumTraits<TaskChangeAction> {
    using A = TaskChangeAction;
    static constexpr std::string_view name = "TaskChangeAction";
    static constexpr std::array<std::pair<A, std::string_view>, 7> cases{{
        {A::created, "created"}, {A::updated, "updated"}, {A::completed, "completed"}, {A::reopened, "reopened"},
        {A::restored, "restored"}, {A::deleted, "deleted"}, {A::changed, "changed"},
    }};
};

// The one date form of the task channels: "2025-03-12T09:30:00Z", UTC, whole seconds.
namespace TaskDates {

// Drops the fraction of a second.
QString format(const QDateTime& date);
// Accepts "Z" or a numeric zone ("+02:00"); fractions, dates without a time and anything else give none.
std::optional<QDateTime> parse(const QString& text);

QDateTime decode(const Json::Value& value); // throws Json::CodingError
std::optional<QDateTime> decodeOptional(const Json::Object& object, const QString& key);

} // namespace TaskDates

// Revisions are unsigned 64-bit; JSON numbers carry them exactly up to 2^63 - 1.
namespace TaskRevisions {
QJsonValue encode(quint64 revision);
quint64 decode(const Json::Value& value); // throws Json::CodingError
// A decimal text: optional "+", "-" only before zeros, digits only, at most 2^64 - 1.
std::optional<quint64> parseDecimal(const QString& text);
} // namespace TaskRevisions

struct QuorlinTask {
    QUuid id;
    QString title;
    std::optional<QString> notes;
    std::optional<QDateTime> dueAt;
    std::optional<bool> dueHasTime;
    std::optional<TaskPriority> priority;
    std::optional<qint64> estimatedMinutes;
    std::optional<qint64> remindDaysBefore;
    std::optional<QDateTime> completedAt;
    std::optional<QDateTime> deletedAt;
    QDateTime createdAt;
    QDateTime updatedAt;
    std::optional<QString> source;
    std::optional<QString> externalId;
    std::optional<QUuid> blockedByTaskId;
    quint64 revision = 0;

    bool isOpen() const { return !completedAt && !deletedAt; }
    bool isCompleted() const { return completedAt && !deletedAt; }
    bool isDeleted() const { return deletedAt.has_value(); }

    // Texts compare as Unicode text: canonically equivalent texts are equal.
    bool operator==(const QuorlinTask& other) const;

    static QuorlinTask fromJson(const Json::Value& value);
    QJsonValue toJson() const;

    // The compact JSON of toJson(), byte for byte, written straight into `out`.
    void appendJson(QByteArray& out) const;
};

// Every member moves as its bytes do: lists of tasks move them with memmove.
Q_DECLARE_TYPEINFO(QuorlinTask, Q_RELOCATABLE_TYPE);

// The stored list, decoded without building coding paths on the way; the error is the full decoder's.
Result<QList<QuorlinTask>, Json::CodingError> decodeTaskList(const QByteArray& bytes);

struct TaskChange {
    QUuid taskId;
    quint64 revision = 0;
    TaskChangeAction action = TaskChangeAction::updated;

    bool operator==(const TaskChange&) const = default;

    static TaskChange fromJson(const Json::Value& value);
    QJsonValue toJson() const;
};

// A task to create; the store assigns identity, times, state and revision.
struct TaskInput {
    QString title;
    std::optional<QString> notes;
    std::optional<QDateTime> dueAt;
    std::optional<bool> dueHasTime;
    std::optional<TaskPriority> priority;
    std::optional<QString> source;
    std::optional<QString> externalId;
    std::optional<qint64> estimatedMinutes;
    std::optional<qint64> remindDaysBefore;
    std::optional<QUuid> blockedByTaskId;

    static TaskInput fromJson(const Json::Value& value);
    QJsonValue toJson() const;
};

// A change to one task. Value fields only set; a clear flag that is true removes (and wins over the value).
struct TaskPatch {
    std::optional<quint64> expectedRevision;
    std::optional<QString> title;
    std::optional<QString> notes;
    std::optional<QDateTime> dueAt;
    std::optional<bool> dueHasTime;
    std::optional<TaskPriority> priority;
    std::optional<qint64> estimatedMinutes;
    std::optional<qint64> remindDaysBefore;
    std::optional<bool> completed; // true completes, false reopens
    std::optional<bool> deleted;   // true deletes (tombstone), false restores
    std::optional<QString> source;
    std::optional<QString> externalId;
    std::optional<QUuid> blockedByTaskId;
    std::optional<bool> clearNotes;
    std::optional<bool> clearDueAt;
    std::optional<bool> clearPriority;
    std::optional<bool> clearEstimatedMinutes;
    std::optional<bool> clearRemindDaysBefore;
    std::optional<bool> clearBlockedByTaskId;

    static TaskPatch fromJson(const Json::Value& value);
    QJsonValue toJson() const;
};
