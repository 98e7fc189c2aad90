#include "TaskIntegration/TaskModel.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QTimeZone>

namespace {

QJsonObject object(const char* json) { return QJsonDocument::fromJson(json).object(); }

Result<QuorlinTask, Json::CodingError> decodeTask(const char* json) { return Json::decode<QuorlinTask>(json); }

const char* minimalTask = R"({"id":"8d2f3a52-1c4b-4e7a-9f00-1234567890ab","title":"Buy milk",
    "createdAt":"2025-03-12T09:00:00Z","updatedAt":"2025-03-12T09:00:00Z","revision":3})";

TEST(TaskDates, WholeSecondsInUtcWithZoneDesignatorsAcceptedOnRead) {
    const QDateTime moment = QDateTime(QDate(2025, 3, 12), QTime(9, 30, 15, 750), Qt::UTC);
    EXPECT_EQ(TaskDates::format(moment), "2025-03-12T09:30:15Z");
    EXPECT_EQ(TaskDates::format(moment.toTimeZone(QTimeZone("Asia/Tokyo"))), "2025-03-12T09:30:15Z");
    EXPECT_EQ(TaskDates::format(QDateTime::fromMSecsSinceEpoch(-1500, Qt::UTC)), "1969-12-31T23:59:58Z");

    EXPECT_EQ(TaskDates::parse("2025-03-12T11:30:15+02:00"), QDateTime(QDate(2025, 3, 12), QTime(9, 30, 15), Qt::UTC));
    EXPECT_EQ(TaskDates::parse("2025-03-12T04:30:15-05:00"), QDateTime(QDate(2025, 3, 12), QTime(9, 30, 15), Qt::UTC));
    for (const char* bad : {"2025-03-12T09:30:15.250Z", "2025-03-12", "2025-03-12T09:30Z", "2025-02-30T09:30:15Z",
                            "2025-03-12 09:30:15Z", "2025-03-12T24:00:00Z", "2025-03-12T09:30:15", "2025-03-12T09:30:15+0200", ""})
        EXPECT_FALSE(TaskDates::parse(bad)) << bad;
}

TEST(QuorlinTask, MinimalRecordWritesExactlyFiveKeys) {
    const auto task = decodeTask(minimalTask);
    ASSERT_TRUE(task) << task.error().description().toStdString();
    const QJsonObject json = task->toJson().toObject();
    EXPECT_EQ(json.keys(), (QStringList{"createdAt", "id", "revision", "title", "updatedAt"}));
    EXPECT_EQ(json.value("id").toString(), "8D2F3A52-1C4B-4E7A-9F00-1234567890AB"); // lower case read, upper case written
    EXPECT_EQ(json.value("revision").toInteger(), 3);
}

TEST(QuorlinTask, EveryFieldRoundTripsAndDatesComeBackInUtc) {
    const auto task = decodeTask(R"({"id":"8D2F3A52-1C4B-4E7A-9F00-1234567890AB","title":"Report","notes":"n",
        "dueAt":"2025-03-14T12:00:00+01:00","dueHasTime":false,"priority":"high","estimatedMinutes":90,
        "remindDaysBefore":-2,"completedAt":"2025-03-13T10:00:00Z","deletedAt":"2025-03-13T11:00:00Z",
        "createdAt":"2025-03-12T09:00:00Z","updatedAt":"2025-03-13T11:00:00Z","source":"mcp","externalId":"x-1",
        "blockedByTaskId":"00000000-0000-0000-0000-00000000000a","revision":9,"later":"ignored"})");
    ASSERT_TRUE(task) << task.error().description().toStdString();
    EXPECT_EQ(task->priority, TaskPriority::high);
    EXPECT_EQ(task->remindDaysBefore, -2);
    EXPECT_TRUE(task->isDeleted());
    const QJsonObject json = task->toJson().toObject();
    EXPECT_EQ(json.value("dueAt").toString(), "2025-03-14T11:00:00Z");
    EXPECT_FALSE(json.contains("later"));
    EXPECT_EQ(json.size(), 16);
    const auto again = Json::decodeValue<QuorlinTask>(json);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *task);
}

TEST(QuorlinTask, RevisionAndOptionalNullsAreLenientOnRead) {
    auto task = decodeTask(R"({"id":"8d2f3a52-1c4b-4e7a-9f00-1234567890ab","title":"t","notes":null,"priority":null,
        "createdAt":"2025-03-12T09:00:00Z","updatedAt":"2025-03-12T09:00:00Z","revision":null})");
    ASSERT_TRUE(task);
    EXPECT_EQ(task->revision, 0u);
    EXPECT_FALSE(task->notes);
    const QJsonObject json = task->toJson().toObject();
    EXPECT_FALSE(json.contains("notes"));
    EXPECT_EQ(json.value("revision").toInteger(), 0);
}

TEST(QuorlinTask, UnreadableRecords) {
    const QJsonObject base = object(minimalTask);
    struct Case { const char* key; QJsonValue value; };
    const QList<Case> cases{
        {"priority", "High"}, {"priority", "urgent"}, {"title", QJsonValue::Null}, {"id", "not-a-uuid"},
        {"id", "{8d2f3a52-1c4b-4e7a-9f00-1234567890ab}"}, {"createdAt", "2025-03-12T09:00:00.5Z"},
        {"updatedAt", QJsonValue::Null}, {"dueHasTime", "yes"}, {"estimatedMinutes", 1.5}, {"revision", -1},
        {"revision", "3"}, {"blockedByTaskId", 7}, {"notes", 3},
    };
    for (const Case& c : cases) {
        QJsonObject json = base;
        json.insert(c.key, c.value);
        EXPECT_FALSE(Json::decodeValue<QuorlinTask>(json)) << c.key;
    }
    QJsonObject missing = base;
    missing.remove("createdAt");
    EXPECT_FALSE(Json::decodeValue<QuorlinTask>(missing));
    // One bad element fails the whole list.
    EXPECT_FALSE(Json::decodeValue<QList<QuorlinTask>>(QJsonArray{base, QJsonObject{{"id", "x"}}}));
}

TEST(QuorlinTask, EqualityCoversRevisionUpdatedAtAndCanonicalText) {
    const QuorlinTask a = *decodeTask(minimalTask);
    QuorlinTask b = a;
    EXPECT_EQ(a, b);
    b.revision = 4;
    EXPECT_NE(a, b);
    b = a;
    b.updatedAt = b.updatedAt.addMSecs(1);
    EXPECT_NE(a, b);
    b = a;
    QuorlinTask c = a;
    b.title = QString::fromUtf8("Caf\xc3\xa9");      // precomposed é
    c.title = QString::fromUtf8("Cafe\xcc\x81");      // e + combining acute
    EXPECT_EQ(b, c);
    // A fraction of a second is lost on the way through JSON.
    b = a;
    b.createdAt = b.createdAt.addMSecs(250);
    EXPECT_NE(*Json::decodeValue<QuorlinTask>(b.toJson()), b);
}

TEST(TaskChange, JsonFormAndStrictAction) {
    const TaskChange change{QUuid("{8d2f3a52-1c4b-4e7a-9f00-1234567890ab}"), 42, TaskChangeAction::completed};
    EXPECT_EQ(Json::compact(change.toJson()),
              R"({"action":"completed","revision":42,"taskId":"8D2F3A52-1C4B-4E7A-9F00-1234567890AB"})");
    EXPECT_EQ(Json::decodeValue<TaskChange>(change.toJson()), change);
    EXPECT_FALSE(Json::decode<TaskChange>(R"({"taskId":"8D2F3A52-1C4B-4E7A-9F00-1234567890AB","revision":1,"action":"Completed"})"));
    EXPECT_FALSE(Json::decode<TaskChange>(R"({"taskId":"8D2F3A52-1C4B-4E7A-9F00-1234567890AB","action":"changed"})"));
    EXPECT_FALSE(Json::fromRawValue<TaskChangeAction>("Changed"));
}

TEST(TaskInput, OnlyTitleRequiredAndUnknownKeysIgnored) {
    const auto input = Json::decode<TaskInput>(R"({"title":"t","id":"x","revision":5,"due_at":"soon"})");
    ASSERT_TRUE(input);
    EXPECT_EQ(Json::compact(input->toJson()), R"({"title":"t"})");
    EXPECT_TRUE(Json::decode<TaskInput>(R"({"title":"   "})"));
    for (const char* bad : {R"({"title":null})", R"({})", R"([])", "", R"({"title":"t","priority":"Low"})",
                            R"({"title":"t","dueAt":"2025-03-12"})", R"({"title":"t","blockedByTaskId":"nope"})"})
        EXPECT_FALSE(Json::decode<TaskInput>(bad)) << bad;
}

TEST(TaskPatch, AbsentNullAndClearFlagsStayDistinct) {
    const auto empty = Json::decode<TaskPatch>("{}");
    ASSERT_TRUE(empty);
    EXPECT_EQ(Json::compact(empty->toJson()), "{}");

    const auto patch = Json::decode<TaskPatch>(R"({"notes":null,"clearNotes":false,"completed":false,"expectedRevision":7})");
    ASSERT_TRUE(patch);
    EXPECT_FALSE(patch->notes);
    EXPECT_EQ(patch->clearNotes, false);
    EXPECT_EQ(patch->completed, false);
    EXPECT_FALSE(patch->deleted);
    EXPECT_EQ(patch->expectedRevision, 7u);

    for (const char* bad : {R"({"expectedRevision":-1})", R"({"expectedRevision":"3"})", R"({"priority":"Normal"})",
                            R"({"completed":"yes"})", R"({"dueAt":"2025-03-12T09:00:00.1Z"})", R"([])"})
        EXPECT_FALSE(Json::decode<TaskPatch>(bad)) << bad;
}

TEST(TaskRevisions, DecimalTextAsTheQueryAndHeaderRulesRead) {
    EXPECT_EQ(TaskRevisions::parseDecimal("0"), 0u);
    EXPECT_EQ(TaskRevisions::parseDecimal("+5"), 5u);
    EXPECT_EQ(TaskRevisions::parseDecimal("-0"), 0u);
    EXPECT_EQ(TaskRevisions::parseDecimal("-000"), 0u);
    EXPECT_EQ(TaskRevisions::parseDecimal("18446744073709551615"), 18446744073709551615ull);
    for (const char* bad : {"", "+", "-1", "18446744073709551616", "1e3", " 1", "abc", "0x10"})
        EXPECT_FALSE(TaskRevisions::parseDecimal(bad)) << bad;
}

} // namespace
