/*
 * Pins down the JSON form of tasks, task changes, inputs and patches, together with the text rules
 * for dates and revisions. Most tests decode a literal, inspect the value and encode it again, so
 * reading may be lenient where writing has one fixed form. Two tests compare a fast path with the
 * general one: direct byte output against the compact JSON form, and list decoding against the
 * full decoder, error texts included. Many cases are the minimal task with one thing changed, so
 * that a failure points at that change.
 */
#include "TaskIntegration/TaskModel.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QTimeZone>

#include <limits>
#include <vector>

namespace {

QJsonObject object(const char* json) { return QJsonDocument::fromJson(json).object(); }

Result<QuorlinTask, Json::CodingError> decodeTask(const char* json) { return Json::decode<QuorlinTask>(json); }

// Later tests edit this text with QByteArray::replace, which does nothing when the pattern is
// absent. Keep the spacing, the title followed by a comma, and updatedAt directly before revision,
// or those cases silently turn into the unmodified task.
const char* minimalTask = R"({"id":"8d2f3a52-1c4b-4e7a-9f00-1234567890ab","title":"Buy milk",
    "createdAt":"2025-03-12T09:00:00Z","updatedAt":"2025-03-12T09:00:00Z","revision":3})";

TEST(TaskDates, WholeSecondsInUtcWithZoneDesignatorsAcceptedOnRead) {
    const QDateTime moment = QDateTime(QDate(2025, 3, 12), QTime(9, 30, 15, 750), Qt::UTC);
    // The fraction is cut, not rounded: 15.750 seconds is written as 15.
    EXPECT_EQ(TaskDates::format(moment), "2025-03-12T09:30:15Z");
    EXPECT_EQ(TaskDates::format(moment.toTimeZone(QTimeZone("Asia/Tokyo"))), "2025-03-12T09:30:15Z");
    // Times before 1970 must round down, not toward zero. -1500 ms is 23:59:58.500, hence 58;
    // dividing toward zero would give -1 s and 23:59:59.
    EXPECT_EQ(TaskDates::format(QDateTime::fromMSecsSinceEpoch(-1500, Qt::UTC)), "1969-12-31T23:59:58Z");

    // The offset is subtracted to reach UTC: 11:30:15 at +02:00 is 09:30:15, and below 04:30:15 at
    // -05:00 is the same moment.
    EXPECT_EQ(TaskDates::parse("2025-03-12T11:30:15+02:00"), QDateTime(QDate(2025, 3, 12), QTime(9, 30, 15), Qt::UTC));
    EXPECT_EQ(TaskDates::parse("2025-03-12T04:30:15-05:00"), QDateTime(QDate(2025, 3, 12), QTime(9, 30, 15), Qt::UTC));
    // The last entry starts with a full-width digit two, so a check that accepts any Unicode digit
    // would fail here. Its literal is split because a hex escape would otherwise swallow the
    // digits that follow it.
    for (const char* bad : {"2025-03-12T09:30:15.250Z", "2025-03-12", "2025-03-12T09:30Z", "2025-02-30T09:30:15Z",
                            "2025-03-12 09:30:15Z", "2025-03-12T24:00:00Z", "2025-03-12T09:30:15", "2025-03-12T09:30:15+0200", "",
                            "0000-01-01T00:00:00Z", "2025-03-12T09:30:15z", "2025-03-12T09:30:15+24:00",
                            "2025-03-12T09:30:15+02-00", "2025-03-12T09:3a:15Z", "2025-03-12T09:30:15Z ",
                            "\xef\xbc\x92" "025-03-12T09:30:15Z"})
        EXPECT_FALSE(TaskDates::parse(bad)) << bad;
}

// The list answer writes each task straight to bytes: they must be the bytes of its JSON form.
TEST(QuorlinTask, DirectBytesEqualTheCompactJsonForm) {
    QuorlinTask base = *Json::decode<QuorlinTask>(QByteArray(minimalTask));
    std::vector<std::pair<const char*, QuorlinTask>> cases{{"minimal", base}};
    // Each case starts from a fresh copy of the base, so changes do not pile up from one case to
    // the next.
    auto add = [&](const char* label, auto change) {
        QuorlinTask t = base;
        change(t);
        cases.emplace_back(label, t);
    };
    // Mixes characters that need escaping with a slash, negative and extreme numbers, and dates on
    // both sides of 1970.
    add("every field", [](QuorlinTask& t) {
        t.notes = QStringLiteral("line\nbreak\ttab \"quoted\" back\\slash /slash");
        t.dueAt = QDateTime(QDate(2025, 3, 14), QTime(17, 0), Qt::UTC);
        t.dueHasTime = false;
        t.priority = TaskPriority::high;
        t.estimatedMinutes = -15;
        t.remindDaysBefore = std::numeric_limits<qint64>::max();
        t.completedAt = QDateTime(QDate(1969, 7, 20), QTime(20, 17, 40), Qt::UTC);
        t.deletedAt = QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC);
        t.source = QString();
        t.externalId = QStringLiteral("ext-1");
        t.blockedByTaskId = QUuid::createUuid();
    });
    // The last visible character lies outside the 16-bit range: QString holds it as two
    // surrogates, which must come out as one UTF-8 sequence.
    add("non-ASCII text", [](QuorlinTask& t) { t.title = QStringLiteral("Caf\u00e9 \u2713 \U0001F600 \x7f"); });
    add("control characters", [](QuorlinTask& t) { t.title = QString::fromUtf16(u"\x01\x1f\b\f\r"); });
    // Half of a surrogate pair has no valid UTF-8 form, so both writers must replace it in the
    // same way.
    add("lone surrogate", [](QuorlinTask& t) { t.title = QString(QChar(0xD800)) + QStringLiteral("x"); });
    add("largest revision", [](QuorlinTask& t) { t.revision = std::numeric_limits<quint64>::max(); });
    // Too large for a signed 64-bit integer, yet exact as a double, since doubles in this range
    // are 2048 apart. The maximum in the case before is not exact as a double, so the two cover
    // different number paths.
    add("revision past 2^63", [](QuorlinTask& t) { t.revision = (quint64(1) << 63) + 4096; });
    // The date parser refuses year 0000, but a task built in memory can still hold such a year,
    // and both writers must agree on it.
    add("year before 1", [](QuorlinTask& t) { t.dueAt = QDateTime(QDate(-5, 1, 1), QTime(0, 0), Qt::UTC); });
    for (const auto& [label, task] : cases) {
        QByteArray direct;
        task.appendJson(direct);
        EXPECT_EQ(direct, Json::compact(task.toJson())) << label;
    }
}

// The stored list is read past the coding kit; what it reads, and every error text, must be the kit's.
TEST(QuorlinTask, ListDecodingAgreesWithTheFullDecoder) {
    const QByteArray task = QByteArray(minimalTask);
    const QByteArray full = R"({"id":"8D2F3A52-1C4B-4E7A-9F00-1234567890AB","title":"t","notes":"n","dueAt":"2025-03-12T11:30:15+02:00",
        "dueHasTime":true,"priority":"low","estimatedMinutes":2.0,"remindDaysBefore":-3,"completedAt":null,
        "deletedAt":"2025-03-12T09:00:00Z","createdAt":"2025-03-12T09:00:00Z","updatedAt":"2025-03-12T09:00:00Z",
        "source":"","externalId":"e","blockedByTaskId":"00000000-0000-0000-0000-000000000001","revision":7,"extra":1})";
    // No expected outcome is listed: the full decoder decides whether a document is valid and with
    // what message. The documents cover wrong top-level types, a bad element after a good one, and
    // single faults in one field.
    const QList<QByteArray> documents{
        "[]", "[" + task + "," + full + "]", "[" + task + ",{}]", R"([{"id":"x"}])", "{}", "not json", "[1]",
        "[" + QByteArray(minimalTask).replace("\"revision\":3", "\"revision\":-1") + "]",
        "[" + QByteArray(minimalTask).replace("\"revision\":3", "\"revision\":2.5") + "]",
        "[" + QByteArray(minimalTask).replace("\"revision\":3", "\"revision\":1e30") + "]",
        "[" + QByteArray(minimalTask).replace("\"revision\":3", "\"revision\":null") + "]",
        "[" + QByteArray(minimalTask).replace("\"revision\":3", "\"priority\":\"High\"") + "]",
        "[" + QByteArray(minimalTask).replace("\"revision\":3", "\"estimatedMinutes\":1.5") + "]",
        "[" + QByteArray(minimalTask).replace("\"revision\":3", "\"estimatedMinutes\":\"5\"") + "]",
        "[" + QByteArray(minimalTask).replace("\"revision\":3", "\"dueHasTime\":1") + "]",
        "[" + QByteArray(minimalTask).replace("\"revision\":3", "\"notes\":5") + "]",
        "[" + QByteArray(minimalTask).replace("\"revision\":3", "\"blockedByTaskId\":\"{00000000-0000-0000-0000-000000000001}\"") + "]",
        "[" + QByteArray(minimalTask).replace("2025-03-12T09:00:00Z\",\"rev", "2025-03-12T09:00:00.5Z\",\"rev") + "]",
        "[" + QByteArray(minimalTask).replace("\"title\":\"Buy milk\",", "") + "]",
        "[" + QByteArray(minimalTask).replace("\"title\":\"Buy milk\"", "\"title\":null") + "]",
    };
    for (const QByteArray& document : documents) {
        const auto fast = decodeTaskList(document);
        const auto reference = Json::decode<QList<QuorlinTask>>(document);
        // This has to be an ASSERT: the lines below read a value or an error from both results,
        // which is only valid when both succeeded or both failed.
        ASSERT_EQ(fast.has_value(), reference.has_value()) << document.toStdString();
        if (fast) EXPECT_EQ(*fast, *reference) << document.toStdString();
        else EXPECT_EQ(fast.error().description(), reference.error().description()) << document.toStdString();
    }
}

TEST(QuorlinTask, MinimalRecordWritesExactlyFiveKeys) {
    const auto task = decodeTask(minimalTask);
    ASSERT_TRUE(task) << task.error().description().toStdString();
    const QJsonObject json = task->toJson().toObject();
    // QJsonObject returns its keys sorted, so the expected list is alphabetical. Optional fields
    // without a value are left out, not written as null.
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
    // 12:00 at +01:00 is written as 11:00 in UTC; the original offset is not kept.
    EXPECT_EQ(json.value("dueAt").toString(), "2025-03-14T11:00:00Z");
    EXPECT_FALSE(json.contains("later"));
    // The input has 17 keys and only the unknown "later" is dropped. A dueHasTime of false still
    // counts as a value and is written.
    EXPECT_EQ(json.size(), 16);
    const auto again = Json::decodeValue<QuorlinTask>(json);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, *task);
}

TEST(QuorlinTask, RevisionAndOptionalNullsAreLenientOnRead) {
    auto task = decodeTask(R"({"id":"8d2f3a52-1c4b-4e7a-9f00-1234567890ab","title":"t","notes":null,"priority":null,
        "createdAt":"2025-03-12T09:00:00Z","updatedAt":"2025-03-12T09:00:00Z","revision":null})");
    ASSERT_TRUE(task);
    // A null revision reads as 0 and is then written as 0, whereas a null optional field
    // disappears from the output.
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
    // Inserting replaces an existing key, so each record has exactly one fault. A null title or
    // updatedAt is refused although a null revision is accepted.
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
    // Equality compares milliseconds, finer than the whole seconds that JSON keeps.
    b.updatedAt = b.updatedAt.addMSecs(1);
    EXPECT_NE(a, b);
    b = a;
    QuorlinTask c = a;
    b.title = QString::fromUtf8("Caf\xc3\xa9");      // precomposed é
    c.title = QString::fromUtf8("Cafe\xcc\x81");      // e + combining acute
    // The two titles hold different code points but are canonically equivalent, so comparing raw
    // strings would fail here.
    EXPECT_EQ(b, c);
    // A fraction of a second is lost on the way through JSON.
    b = a;
    // 09:00:00.250 is written as 09:00:00Z and read back without the 250 ms. A task equals its
    // stored copy only if its times are whole seconds.
    b.createdAt = b.createdAt.addMSecs(250);
    EXPECT_NE(*Json::decodeValue<QuorlinTask>(b.toJson()), b);
}

TEST(TaskChange, JsonFormAndStrictAction) {
    const TaskChange change{QUuid("{8d2f3a52-1c4b-4e7a-9f00-1234567890ab}"), 42, TaskChangeAction::completed};
    EXPECT_EQ(Json::compact(change.toJson()),
              R"({"action":"completed","revision":42,"taskId":"8D2F3A52-1C4B-4E7A-9F00-1234567890AB"})");
    EXPECT_EQ(Json::decodeValue<TaskChange>(change.toJson()), change);
    // Action names are case-sensitive, and the line below shows that a change without a revision
    // is refused.
    EXPECT_FALSE(Json::decode<TaskChange>(R"({"taskId":"8D2F3A52-1C4B-4E7A-9F00-1234567890AB","revision":1,"action":"Completed"})"));
    EXPECT_FALSE(Json::decode<TaskChange>(R"({"taskId":"8D2F3A52-1C4B-4E7A-9F00-1234567890AB","action":"changed"})"));
    EXPECT_FALSE(Json::fromRawValue<TaskChangeAction>("Changed"));
}

TEST(TaskInput, OnlyTitleRequiredAndUnknownKeysIgnored) {
    // Unknown keys are skipped without looking at their values: neither the malformed id nor
    // "soon" causes an error.
    const auto input = Json::decode<TaskInput>(R"({"title":"t","id":"x","revision":5,"due_at":"soon"})");
    ASSERT_TRUE(input);
    EXPECT_EQ(Json::compact(input->toJson()), R"({"title":"t"})");
    // Decoding checks only that a title is present as text; a blank one passes, so callers cannot
    // rely on decoding to refuse it.
    EXPECT_TRUE(Json::decode<TaskInput>(R"({"title":"   "})"));
    for (const char* bad : {R"({"title":null})", R"({})", R"([])", "", R"({"title":"t","priority":"Low"})",
                            R"({"title":"t","dueAt":"2025-03-12"})", R"({"title":"t","blockedByTaskId":"nope"})"})
        EXPECT_FALSE(Json::decode<TaskInput>(bad)) << bad;
}

TEST(TaskPatch, AbsentNullAndClearFlagsStayDistinct) {
    const auto empty = Json::decode<TaskPatch>("{}");
    ASSERT_TRUE(empty);
    EXPECT_EQ(Json::compact(empty->toJson()), "{}");

    // A null notes reads like an absent one, so null alone does not carry a request to clear;
    // clearNotes is the separate flag for that. An explicit false stays a value of its own, unlike
    // the absent "deleted".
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
    // A minus sign is accepted only when the value is zero, so "-0" and "-000" pass while "-1"
    // does not.
    EXPECT_EQ(TaskRevisions::parseDecimal("-0"), 0u);
    EXPECT_EQ(TaskRevisions::parseDecimal("-000"), 0u);
    // This is 2^64 - 1, the largest revision. The number one higher, in the list below, must be
    // refused and not wrap round to 0.
    EXPECT_EQ(TaskRevisions::parseDecimal("18446744073709551615"), 18446744073709551615ull);
    for (const char* bad : {"", "+", "-1", "18446744073709551616", "1e3", " 1", "abc", "0x10"})
        EXPECT_FALSE(TaskRevisions::parseDecimal(bad)) << bad;
}

} // namespace
