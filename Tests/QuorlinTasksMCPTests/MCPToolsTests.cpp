/*
 * Drives an MCP server object directly through its tool-call entry point and checks two sides: the
 * JSON-RPC reply it returns and the HTTP request that reaches a fake task API. The usual path is
 * to script the fake's reply, call a tool by name with JSON arguments, and then compare the result
 * with the last recorded request. Refusals come in two kinds: a bad tool name gives a protocol
 * error, while bad arguments and API failures give a normal reply whose result is marked as an
 * error. Tests of local checks also assert that the fake recorded nothing. A second fixture fixes
 * the clock, time zone and locale, so that task creation from free text gives exact dates.
 */
#include "FakeTaskAPI.h"

#include "JsonPrinters.h"
#include "QuorlinTasksMCP/MCPServer.h"

#include "HaldenCore/Json/JsonCoding.h"
#include "Support/OversizedAnswerPeer.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTimeZone>

namespace {

// Written in upper case so that tests can tell an id passed through as given from one whose case
// was changed.
const QString kTaskID = QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E");

// Gives each test its own fake API and a server pointed at it, so recorded requests and scripted
// replies do not carry over between tests. The static helpers unpack a reply; a missing member
// reads as an empty object, an empty string or false instead of failing.
class MCPToolsTest : public ::testing::Test {
protected:
    // Must stay declared before the server: members are initialised in declaration order, and the
    // server's initialiser asks this object for its base URL.
    FakeTaskAPI api;
    // The token is passed in the environment map, so these tests need no stored secret.
    MCPServer server{TaskHTTPClient({{TaskHTTPClient::urlVariable, api.baseURL()},
                                     {TaskHTTPClient::tokenVariable, QStringLiteral("secret")}})};

    // Leaves the "arguments" member out altogether when the caller passes nothing, which is a
    // different request from an empty object. Tests use this to cover clients that omit it.
    QJsonObject call(const QString& name, const QJsonValue& arguments = QJsonValue::Undefined, const QJsonValue& id = 1) {
        QJsonObject params{{QStringLiteral("name"), name}};
        if (!arguments.isUndefined()) params.insert(QStringLiteral("arguments"), arguments);
        return server.callTool(id, params);
    }
    // A protocol error has no "result", so it comes out as an empty object here. That is why the
    // test for bad tool names compares the whole reply.
    static QJsonObject result(const QJsonObject& reply) { return reply.value(QStringLiteral("result")).toObject(); }
    static QString text(const QJsonObject& reply) {
        return result(reply).value(QStringLiteral("content")).toArray().at(0).toObject().value(QStringLiteral("text")).toString();
    }
    // False also covers an absent flag, and successful results do leave the flag out, as the list
    // and delete tests check.
    static bool isError(const QJsonObject& reply) { return result(reply).value(QStringLiteral("isError")).toBool(); }
};

// A task as the API would return it. The same value is scripted as the reply and expected in the
// result, so a tool that dropped or renamed a member would be noticed.
QJsonObject sampleTask() {
    return QJsonObject{{QStringLiteral("id"), kTaskID}, {QStringLiteral("title"), QStringLiteral("Write tests")},
                       {QStringLiteral("revision"), 4}, {QStringLiteral("createdAt"), QStringLiteral("2025-03-12T09:00:00Z")},
                       {QStringLiteral("updatedAt"), QStringLiteral("2025-03-12T09:00:00Z")}};
}

} // namespace

// Pins the advertised tool list, which clients read to learn what they may send. The three lists
// below are parallel: index i in each describes the same tool.
TEST(MCPToolDescriptors, FiveToolsInOrderWithClosedSchemas) {
    const QJsonArray tools = MCPServer::tools();
    const QStringList names = {QStringLiteral("task_create"), QStringLiteral("task_list"), QStringLiteral("task_get"),
                               QStringLiteral("task_update"), QStringLiteral("task_delete")};
    // An empty entry means that the schema must not have a "required" member at all, not that it
    // has an empty array.
    const QList<QStringList> required = {{QStringLiteral("text")}, {}, {QStringLiteral("id")}, {QStringLiteral("id")}, {QStringLiteral("id")}};
    // Counts catch a property that is added or lost without being named here. The 17 of
    // task_update are the id plus the 16 arguments that the update mapping test sends on to the
    // API.
    const QList<int> propertyCounts = {5, 1, 1, 17, 1};
    // Stops the test on a length mismatch, since the loop indexes the parallel lists by the
    // position in the tool array.
    ASSERT_EQ(tools.size(), names.size());
    for (int i = 0; i < tools.size(); ++i) {
        const QJsonObject tool = tools.at(i).toObject();
        // QJsonObject returns its keys sorted, so the expected names are in alphabetical order and
        // any extra member fails the comparison.
        EXPECT_EQ(tool.keys(), (QStringList{QStringLiteral("description"), QStringLiteral("inputSchema"), QStringLiteral("name")}));
        EXPECT_EQ(tool.value(QStringLiteral("name")).toString(), names[i]);
        const QJsonObject schema = tool.value(QStringLiteral("inputSchema")).toObject();
        EXPECT_EQ(schema.value(QStringLiteral("type")).toString(), QStringLiteral("object"));
        // Compared as a JSON value because toBool() would also give false for a missing member,
        // and a missing "additionalProperties" means an open schema.
        EXPECT_EQ(schema.value(QStringLiteral("additionalProperties")), QJsonValue(false));
        EXPECT_EQ(schema.value(QStringLiteral("properties")).toObject().size(), propertyCounts[i]) << names[i].toStdString();
        if (required[i].isEmpty()) {
            EXPECT_FALSE(schema.contains(QStringLiteral("required"))) << names[i].toStdString();
        } else {
            EXPECT_EQ(schema.value(QStringLiteral("required")).toArray(), QJsonArray::fromStringList(required[i]));
        }
    }
    // Position 3 is task_update, as the name list above has already checked.
    const QJsonObject update = tools.at(3).toObject().value(QStringLiteral("inputSchema")).toObject().value(QStringLiteral("properties")).toObject();
    EXPECT_EQ(update.value(QStringLiteral("estimated_minutes")).toObject(),
              (QJsonObject{{QStringLiteral("type"), QStringLiteral("integer")}, {QStringLiteral("minimum"), 1}}));
    // The minimum is 0 here but 1 for the estimate: a reminder on the day itself is a valid value,
    // an estimate of no minutes is not.
    EXPECT_EQ(update.value(QStringLiteral("remind_days_before")).toObject().value(QStringLiteral("minimum")), QJsonValue(0));
    EXPECT_EQ(update.value(QStringLiteral("priority")).toObject().value(QStringLiteral("enum")).toArray(),
              (QJsonArray{QStringLiteral("low"), QStringLiteral("normal"), QStringLiteral("high")}));
    EXPECT_EQ(tools.at(1).toObject().value(QStringLiteral("inputSchema")).toObject().value(QStringLiteral("properties")).toObject()
                  .value(QStringLiteral("status")).toObject().value(QStringLiteral("enum")).toArray(),
              (QJsonArray{QStringLiteral("open"), QStringLiteral("completed"), QStringLiteral("all")}));
}

// A call that names no known tool never becomes a tool result. The reply is a JSON-RPC error, and
// the match on names is exact, including letter case.
TEST_F(MCPToolsTest, NameProblemsAreProtocolErrors) {
    const struct { const char* name; QJsonObject params; QString message; } cases[] = {
        {"no name", QJsonObject(), QStringLiteral("Missing tool name")},
        {"name not a string", QJsonObject{{QStringLiteral("name"), 5}}, QStringLiteral("Missing tool name")},
        {"unknown", QJsonObject{{QStringLiteral("name"), QStringLiteral("nope")}}, QStringLiteral("Unknown tool")},
        {"letter case", QJsonObject{{QStringLiteral("name"), QStringLiteral("Task_List")}}, QStringLiteral("Unknown tool")},
    };
    for (const auto& c : cases) {
        // Uses a string id, where the other tests use numbers, to show that the request id comes
        // back with its own type.
        const QJsonObject reply = server.callTool(QStringLiteral("x"), c.params);
        // -32602 is the JSON-RPC code for invalid params. Comparing the whole reply also proves
        // that no "result" is sent beside the error.
        EXPECT_EQ(reply, MCPServer::protocolError(QStringLiteral("x"), -32602, c.message)) << c.name;
    }
    EXPECT_TRUE(api.requests().isEmpty());
}

// Every local check: an "isError" result with the fixed text, and nothing sent to the task API.
TEST_F(MCPToolsTest, ArgumentChecksFailBeforeAnyRequest) {
    // A wrong type counts as a missing value: a number for text or id gets the same message as no
    // argument. The id must be the bare 36-character form, so braces around it are refused, and so
    // is a "/complete" suffix, which would otherwise become part of the request path. The last
    // task_update case sends only names that are not update arguments, such as "dueAt" instead of
    // "due_at", and so counts as having no field to update.
    const struct { QString tool; QJsonValue arguments; QString message; } cases[] = {
        {QStringLiteral("task_create"), QJsonValue::Undefined, QStringLiteral("text is required")},
        {QStringLiteral("task_create"), QStringLiteral("call mom"), QStringLiteral("text is required")},
        {QStringLiteral("task_create"), QJsonObject{{QStringLiteral("text"), 5}}, QStringLiteral("text is required")},
        {QStringLiteral("task_create"), QJsonObject{{QStringLiteral("text"), QStringLiteral("   ")}}, QStringLiteral("text is required")},
        {QStringLiteral("task_create"), QJsonObject{{QStringLiteral("text"), QStringLiteral("Buy milk")}, {QStringLiteral("blocked_by_task_id"), QStringLiteral("first")}},
         QStringLiteral("blocked_by_task_id must be a task UUID")},
        {QStringLiteral("task_list"), QJsonObject{{QStringLiteral("status"), QStringLiteral("Open")}}, QStringLiteral("status must be open, completed, or all")},
        {QStringLiteral("task_list"), QJsonObject{{QStringLiteral("status"), QString()}}, QStringLiteral("status must be open, completed, or all")},
        {QStringLiteral("task_get"), QJsonValue::Undefined, QStringLiteral("id must be a task UUID")},
        {QStringLiteral("task_get"), QJsonObject{{QStringLiteral("id"), 7}}, QStringLiteral("id must be a task UUID")},
        {QStringLiteral("task_get"), QJsonObject{{QStringLiteral("id"), QStringLiteral("0F8FAD5B")}}, QStringLiteral("id must be a task UUID")},
        {QStringLiteral("task_get"), QJsonObject{{QStringLiteral("id"), QStringLiteral("{") + kTaskID + QStringLiteral("}")}}, QStringLiteral("id must be a task UUID")},
        {QStringLiteral("task_get"), QJsonObject{{QStringLiteral("id"), kTaskID + QStringLiteral("/complete")}}, QStringLiteral("id must be a task UUID")},
        {QStringLiteral("task_update"), QJsonObject{{QStringLiteral("title"), QStringLiteral("x")}}, QStringLiteral("id must be a task UUID")},
        {QStringLiteral("task_update"), QJsonObject(), QStringLiteral("id must be a task UUID")},
        {QStringLiteral("task_update"), QJsonObject{{QStringLiteral("id"), kTaskID}}, QStringLiteral("Provide at least one field to update")},
        {QStringLiteral("task_update"), QJsonObject{{QStringLiteral("id"), kTaskID}, {QStringLiteral("source"), QStringLiteral("x")},
                                                   {QStringLiteral("expectedRevision"), 3}, {QStringLiteral("dueAt"), QStringLiteral("x")}},
         QStringLiteral("Provide at least one field to update")},
        {QStringLiteral("task_delete"), QJsonObject{{QStringLiteral("id"), QStringLiteral("not-a-uuid")}}, QStringLiteral("id must be a task UUID")},
    };
    for (const auto& c : cases) {
        const QJsonObject reply = call(c.tool, c.arguments);
        // The arguments are wrapped in an array because QJsonDocument takes only an object or an
        // array, while some cases pass a plain string.
        const std::string label = c.tool.toStdString() + " " + QJsonDocument(QJsonArray{c.arguments}).toJson(QJsonDocument::Compact).toStdString();
        EXPECT_EQ(reply.value(QStringLiteral("id")), QJsonValue(1)) << label;
        // The refusal travels as an ordinary result with the request's id, so it is compared with
        // failureResult and not with protocolError.
        EXPECT_EQ(result(reply), MCPServer::failureResult(c.message)) << label;
        EXPECT_FALSE(result(reply).contains(QStringLiteral("structuredContent"))) << label;
    }
    // Checked once after the loop: the fake keeps every request of the test, so a single one sent
    // by any case would show up here.
    EXPECT_TRUE(api.requests().isEmpty());
}

// Missing or non-string status falls back to "open", whereas a string that is not one of the three
// words is refused, as the argument checks show. Unknown arguments such as "extra" are ignored
// although the schema is closed.
TEST_F(MCPToolsTest, ListStatusDefaultsToOpen) {
    // One scripted reply serves all the cases, because only the request differs between them.
    api.setJsonReply(200, QJsonArray());
    const struct { QJsonValue arguments; QString target; } cases[] = {
        {QJsonValue::Undefined, QStringLiteral("/v1/tasks?status=open")},
        {QJsonObject{{QStringLiteral("status"), 1}}, QStringLiteral("/v1/tasks?status=open")},
        {QJsonObject{{QStringLiteral("status"), QStringLiteral("completed")}}, QStringLiteral("/v1/tasks?status=completed")},
        {QJsonObject{{QStringLiteral("status"), QStringLiteral("all")}, {QStringLiteral("extra"), true}}, QStringLiteral("/v1/tasks?status=all")},
    };
    for (const auto& c : cases) {
        const QJsonObject reply = call(QStringLiteral("task_list"), c.arguments);
        EXPECT_FALSE(isError(reply));
        EXPECT_EQ(api.requests().last().method, QStringLiteral("GET"));
        EXPECT_EQ(api.requests().last().target, c.target);
    }
}

// The API answers with a bare array, but structured content has to be an object, so the array is
// placed under "tasks".
TEST_F(MCPToolsTest, ListResultWrapsTheArray) {
    api.setJsonReply(200, QJsonArray{sampleTask()});
    const QJsonObject listed = result(call(QStringLiteral("task_list")));
    const QJsonObject structured{{QStringLiteral("tasks"), QJsonArray{sampleTask()}}};
    EXPECT_EQ(listed.value(QStringLiteral("structuredContent")).toObject(), structured);
    EXPECT_EQ(listed.value(QStringLiteral("resultType")).toString(), QStringLiteral("complete"));
    // Success is shown by the absence of the flag, not by the flag being false.
    EXPECT_FALSE(listed.contains(QStringLiteral("isError")));
    const QString shown = listed.value(QStringLiteral("content")).toArray().at(0).toObject().value(QStringLiteral("text")).toString();
    // The text content holds the same JSON as the structured content, indented, for clients that
    // read only the text.
    EXPECT_EQ(shown.toUtf8(), QJsonDocument(structured).toJson(QJsonDocument::Indented));
    EXPECT_LT(shown.indexOf(QStringLiteral("\"createdAt\"")), shown.indexOf(QStringLiteral("\"title\""))); // sorted keys

    // An empty list must still give an object with an empty "tasks" array, so that a client can
    // tell "no tasks" from a missing answer.
    api.setJsonReply(200, QJsonArray());
    EXPECT_EQ(result(call(QStringLiteral("task_list"))).value(QStringLiteral("structuredContent")).toObject(),
              (QJsonObject{{QStringLiteral("tasks"), QJsonArray()}}));
}

// The id is checked for its form but not normalised: the lower-case id goes into the path in lower
// case and the upper-case one in upper case.
TEST_F(MCPToolsTest, GetAndDeleteUseTheIdAsGiven) {
    api.setJsonReply(200, sampleTask());
    const QString lower = kTaskID.toLower();
    const QJsonObject got = result(call(QStringLiteral("task_get"), QJsonObject{{QStringLiteral("id"), lower}}));
    EXPECT_EQ(api.requests().last().target, QStringLiteral("/v1/tasks/") + lower);
    EXPECT_EQ(got.value(QStringLiteral("structuredContent")).toObject(), sampleTask());

    // A 204 reply has no body to pass on. The result is built as {"deleted": true} instead, so the
    // tool still returns structured content.
    api.setReply({204, {}});
    const QJsonObject deleted = result(call(QStringLiteral("task_delete"), QJsonObject{{QStringLiteral("id"), kTaskID}}));
    EXPECT_EQ(api.requests().last().method, QStringLiteral("DELETE"));
    EXPECT_EQ(api.requests().last().target, QStringLiteral("/v1/tasks/") + kTaskID);
    EXPECT_TRUE(api.requests().last().body.isEmpty());
    EXPECT_EQ(deleted.value(QStringLiteral("structuredContent")).toObject(), (QJsonObject{{QStringLiteral("deleted"), true}}));
    EXPECT_FALSE(deleted.contains(QStringLiteral("isError")));
}

// Sends every update argument at once and compares the full body, so a missing, extra or wrongly
// spelled key fails. The id goes into the path and not into the body.
TEST_F(MCPToolsTest, UpdateMapsEveryArgumentToItsKey) {
    api.setJsonReply(200, sampleTask());
    // Several values are deliberately unsuitable: "urgent" is not in the schema's priority list,
    // -4 is below its minimum, and "yes" is not a boolean. The server forwards them as they are
    // and leaves the judgement to the API. The last three names belong to no update argument and
    // must disappear.
    const QJsonObject arguments{
        {QStringLiteral("id"), kTaskID},
        {QStringLiteral("title"), QStringLiteral("T")},
        {QStringLiteral("notes"), QStringLiteral("N")},
        {QStringLiteral("due_at"), QStringLiteral("2025-03-14")},
        {QStringLiteral("due_has_time"), false},
        {QStringLiteral("priority"), QStringLiteral("urgent")},
        {QStringLiteral("estimated_minutes"), -4},
        {QStringLiteral("remind_days_before"), 2},
        {QStringLiteral("completed"), true},
        {QStringLiteral("deleted"), false},
        {QStringLiteral("blocked_by_task_id"), QStringLiteral("anything")},
        {QStringLiteral("clear_notes"), true},
        {QStringLiteral("clear_due_at"), false},
        {QStringLiteral("clear_priority"), true},
        {QStringLiteral("clear_estimated_minutes"), true},
        {QStringLiteral("clear_remind_days_before"), true},
        {QStringLiteral("clear_blocked_by_task_id"), QStringLiteral("yes")},
        {QStringLiteral("source"), QStringLiteral("dropped")},
        {QStringLiteral("external_id"), QStringLiteral("dropped")},
        {QStringLiteral("expected_revision"), 3},
    };
    // Snake-case names become the API's camel-case keys, for example blocked_by_task_id to
    // blockedByTaskId. A false value is kept too: clear_due_at arrives as clearDueAt false and is
    // not dropped as if it were absent.
    const QJsonObject expected{
        {QStringLiteral("title"), QStringLiteral("T")},
        {QStringLiteral("notes"), QStringLiteral("N")},
        {QStringLiteral("dueAt"), QStringLiteral("2025-03-14")},
        {QStringLiteral("dueHasTime"), false},
        {QStringLiteral("priority"), QStringLiteral("urgent")},
        {QStringLiteral("estimatedMinutes"), -4},
        {QStringLiteral("remindDaysBefore"), 2},
        {QStringLiteral("completed"), true},
        {QStringLiteral("deleted"), false},
        {QStringLiteral("blockedByTaskId"), QStringLiteral("anything")},
        {QStringLiteral("clearNotes"), true},
        {QStringLiteral("clearDueAt"), false},
        {QStringLiteral("clearPriority"), true},
        {QStringLiteral("clearEstimatedMinutes"), true},
        {QStringLiteral("clearRemindDaysBefore"), true},
        {QStringLiteral("clearBlockedByTaskId"), QStringLiteral("yes")},
    };
    EXPECT_FALSE(isError(call(QStringLiteral("task_update"), arguments)));
    const auto sent = api.requests().last();
    EXPECT_EQ(sent.method, QStringLiteral("PATCH"));
    EXPECT_EQ(sent.target, QStringLiteral("/v1/tasks/") + kTaskID);
    // Parsed before comparing, so the order of the keys in the sent bytes does not matter.
    EXPECT_EQ(QJsonDocument::fromJson(sent.body).object(), expected);
}

// An explicit null counts as a field to update. If it were treated as absent, this call would fail
// with "Provide at least one field to update" and send nothing.
TEST_F(MCPToolsTest, UpdateForwardsNullUnchanged) {
    api.setJsonReply(200, sampleTask());
    call(QStringLiteral("task_update"), QJsonObject{{QStringLiteral("id"), kTaskID}, {QStringLiteral("due_at"), QJsonValue::Null}});
    EXPECT_EQ(QJsonDocument::fromJson(api.requests().last().body).object(), (QJsonObject{{QStringLiteral("dueAt"), QJsonValue::Null}}));
}

// The excluded names are the tool's argument names. Leaving out "title" keeps only "completed",
// and leaving out both gives an empty object.
TEST(MCPMappedBody, ExclusionSetIsHonoured) {
    const QJsonObject arguments{{QStringLiteral("title"), QStringLiteral("T")}, {QStringLiteral("completed"), true}};
    EXPECT_EQ(MCPServer::mappedBody(arguments, {QStringLiteral("title")}), (QJsonObject{{QStringLiteral("completed"), true}}));
    EXPECT_TRUE(MCPServer::mappedBody(arguments, {QStringLiteral("title"), QStringLiteral("completed")}).isEmpty());
}

// The message is taken from the API's JSON error body when there is one; otherwise it names only
// the status. The "oops" body is not shown to the caller.
TEST_F(MCPToolsTest, APIRefusalsBecomeErrorResults) {
    const struct { FakeTaskAPI::Reply reply; QString message; } cases[] = {
        {{404, R"({"error":"Task not found."})"}, QStringLiteral("Task not found.")},
        {{400, R"({"error":"Invalid JSON body."})"}, QStringLiteral("Invalid JSON body.")},
        {{500, "oops", "text/plain"}, QStringLiteral("Tasks request failed with status 500")},
    };
    for (const auto& c : cases) {
        api.setReply(c.reply);
        // The arguments pass the local checks, so each failure comes from the scripted reply.
        const QJsonObject reply = call(QStringLiteral("task_update"), QJsonObject{{QStringLiteral("id"), kTaskID}, {QStringLiteral("priority"), QStringLiteral("urgent")}});
        EXPECT_EQ(reply.value(QStringLiteral("jsonrpc")).toString(), QStringLiteral("2.0"));
        EXPECT_EQ(result(reply), MCPServer::failureResult(c.message));
    }
}

// An endless answer from whatever listens on the task API's port is a tool error, and the server answers on.
TEST(MCPToolsOversized, EndlessAnswerIsAToolError) {
    OversizedAnswerPeer peer;
    TaskHTTPClient client({{TaskHTTPClient::urlVariable, peer.url().toString()}, {TaskHTTPClient::tokenVariable, QStringLiteral("secret")}});
    // A small limit keeps the test quick. It also shows in the expected message: 256 * 1024 bytes
    // is reported as 256 KiB.
    client.setMaxReplyBytes(256 * 1024);
    MCPServer server{client};
    // The second round proves that the server still works after cutting off the first reply. The
    // ids are 0 and 1, so an id of zero must be echoed as well.
    for (int i = 0; i < 2; ++i) {
        const QJsonObject reply = server.callTool(i, QJsonObject{{QStringLiteral("name"), QStringLiteral("task_list")}});
        EXPECT_EQ(reply.value(QStringLiteral("id")), QJsonValue(i));
        EXPECT_EQ(reply.value(QStringLiteral("result")).toObject(), MCPServer::failureResult(QStringLiteral("The Tasks reply is larger than 256 KiB.")));
    }
    // Each call reached the peer exactly once: the failure is neither retried nor remembered in
    // place of a new request.
    EXPECT_EQ(peer.requestCount(), 2);
}

// Any array is wrapped under "tasks", whatever its elements are; the numbers here are not tasks.
TEST(MCPToolResult, NonObjectRepliesAreWrappedAndTextIsPretty) {
    const QJsonObject wrapped = MCPServer::toolResult(QJsonArray{1, 2});
    EXPECT_EQ(wrapped.value(QStringLiteral("structuredContent")).toObject(), (QJsonObject{{QStringLiteral("tasks"), QJsonArray{1, 2}}}));
    const QJsonObject content = wrapped.value(QStringLiteral("content")).toArray().at(0).toObject();
    EXPECT_EQ(content.value(QStringLiteral("type")).toString(), QStringLiteral("text"));
    EXPECT_TRUE(content.value(QStringLiteral("text")).toString().contains(QLatin1Char('\n')));
    // Parses the text back, which checks that it is complete JSON with the same content as the
    // structured part.
    EXPECT_EQ(QJsonDocument::fromJson(content.value(QStringLiteral("text")).toString().toUtf8()).object(),
              wrapped.value(QStringLiteral("structuredContent")).toObject());
}

namespace {

// Wednesday 12 March 2025, 10:00 in Amsterdam (UTC+1).
class MCPCreateTaskTest : public MCPToolsTest {
protected:
    // Replaces the server's clock and calendar before a tool is called, so "today" and "tomorrow"
    // do not depend on the machine running the tests.
    void SetUp() override {
        const QTimeZone zone("Europe/Amsterdam");
        // The zone is captured by value because the server keeps the function after SetUp has
        // returned.
        server.now = [zone] { return QDateTime(QDate(2025, 3, 12), QTime(10, 0), zone); };
        // The locale is fixed along with the zone, since the text to be parsed is English and the
        // machine's own locale may differ.
        server.calendar = [zone] { return TaskCalendar(zone, QLocale(QLocale::English, QLocale::UnitedStates)); };
        api.setJsonReply(201, sampleTask());
    }
    // Needs at least one recorded request, because QList::last() must not be called on an empty
    // list. It reads the latest one, so call it straight after the tool call under test.
    QJsonObject sentBody() const { return QJsonDocument::fromJson(api.requests().last().body).object(); }
};

} // namespace

// Follows one text through the parser. The leading "task" is dropped, "tomorrow" is 13 March, and
// 5pm in Amsterdam (UTC+1) is sent as 16:00 UTC. "p1" becomes the priority "high", and what is
// left, "call mom", is the title.
TEST_F(MCPCreateTaskTest, ParsesTheTextIntoTheTaskInput) {
    const QJsonObject reply = call(QStringLiteral("task_create"), QJsonObject{{QStringLiteral("text"), QStringLiteral("task call mom tomorrow at 5pm p1")}});
    EXPECT_EQ(result(reply).value(QStringLiteral("structuredContent")).toObject(), sampleTask());
    EXPECT_EQ(api.requests().last().method, QStringLiteral("POST"));
    EXPECT_EQ(api.requests().last().target, QStringLiteral("/v1/tasks"));
    EXPECT_EQ(sentBody(), (QJsonObject{{QStringLiteral("title"), QStringLiteral("call mom")},
                                      {QStringLiteral("dueAt"), QStringLiteral("2025-03-13T16:00:00Z")},
                                      {QStringLiteral("dueHasTime"), true},
                                      {QStringLiteral("priority"), QStringLiteral("high")},
                                      {QStringLiteral("source"), QStringLiteral("mcp")}}));
}

TEST_F(MCPCreateTaskTest, OptionalArguments) {
    // Lower case on purpose: on creation the blocker's id is sent in upper case, unlike the id in
    // the path of task_get, which keeps its case.
    const QString blocker = QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e");
    // Each case lists only what it adds to the body. An optional argument of the wrong type is
    // ignored, so a numeric blocked_by_task_id is left out, whereas a string that is not a UUID is
    // refused before sending. The source falls back to "mcp" only when it is missing or not a
    // string.
    const struct { const char* name; QJsonObject extra; QJsonObject expected; } cases[] = {
        {"defaults", {}, {{QStringLiteral("source"), QStringLiteral("mcp")}}},
        {"notes", {{QStringLiteral("notes"), QStringLiteral("See https://example.com")}},
         {{QStringLiteral("source"), QStringLiteral("mcp")}, {QStringLiteral("notes"), QStringLiteral("See https://example.com")}}},
        {"notes not text", {{QStringLiteral("notes"), 3}}, {{QStringLiteral("source"), QStringLiteral("mcp")}}},
        {"empty source kept", {{QStringLiteral("source"), QString()}}, {{QStringLiteral("source"), QString()}}},
        {"source not text", {{QStringLiteral("source"), true}}, {{QStringLiteral("source"), QStringLiteral("mcp")}}},
        {"external id", {{QStringLiteral("source"), QStringLiteral("agent")}, {QStringLiteral("external_id"), QStringLiteral("ext-1")}},
         {{QStringLiteral("source"), QStringLiteral("agent")}, {QStringLiteral("externalId"), QStringLiteral("ext-1")}}},
        {"external id not text", {{QStringLiteral("external_id"), 7}}, {{QStringLiteral("source"), QStringLiteral("mcp")}}},
        {"blocker in upper case", {{QStringLiteral("blocked_by_task_id"), blocker}},
         {{QStringLiteral("source"), QStringLiteral("mcp")}, {QStringLiteral("blockedByTaskId"), blocker.toUpper()}}},
        {"blocker not text", {{QStringLiteral("blocked_by_task_id"), 5}}, {{QStringLiteral("source"), QStringLiteral("mcp")}}},
    };
    for (const auto& c : cases) {
        QJsonObject arguments = c.extra;
        arguments.insert(QStringLiteral("text"), QStringLiteral("Buy milk"));
        EXPECT_FALSE(isError(call(QStringLiteral("task_create"), arguments))) << c.name;
        QJsonObject expected = c.expected;
        // These three members are the same in every case because the text is. "Buy milk" names no
        // day, so the task is due today with no time of its own: the date is sent as noon in
        // Amsterdam, 11:00 UTC, and dueHasTime is false.
        expected.insert(QStringLiteral("title"), QStringLiteral("Buy milk"));
        expected.insert(QStringLiteral("dueAt"), QStringLiteral("2025-03-12T11:00:00Z"));
        expected.insert(QStringLiteral("dueHasTime"), false);
        EXPECT_EQ(sentBody(), expected) << c.name;
    }
}

// The check for text runs again after parsing. "tomorrow at 5" is not blank, but the parser takes
// all of it as the date and leaves no title.
TEST_F(MCPCreateTaskTest, TextWithoutATitleIsRefused) {
    for (const char* text : {"tomorrow at 5", "", " \n "}) {
        EXPECT_EQ(result(call(QStringLiteral("task_create"), QJsonObject{{QStringLiteral("text"), QLatin1String(text)}})),
                  MCPServer::failureResult(QStringLiteral("text is required"))) << text;
    }
    EXPECT_TRUE(api.requests().isEmpty());
}
