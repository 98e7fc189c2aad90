/*
 * Drives the MCP server inside the test process, without a reachable API. The protocol tests pass
 * one message to handle() and compare the optional reply; the loop tests send whole input through
 * run() and examine the bytes written. The first group covers what a reply contains, the second
 * how input is cut into lines and replies are ordered. Replies are mostly compared as whole
 * objects, so an extra field fails a test as well as a missing one.
 */
#include "JsonPrinters.h"
#include "QuorlinTasksMCP/MCPServer.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>
#include <sstream>

namespace {

// A server whose tools can never reach an API: nothing here needs one.
MCPServer offlineServer() {
    return MCPServer(TaskHTTPClient({{TaskHTTPClient::urlVariable, QStringLiteral("http://127.0.0.1:9")},
                                     {TaskHTTPClient::tokenVariable, QString()}}));
}

// Text that is not one JSON object gives an empty object, so a comparison with an expected reply
// fails instead of crashing.
QJsonObject parseLine(const QByteArray& line) { return QJsonDocument::fromJson(line).object(); }

// Runs the line loop over `input` and returns what it wrote.
QByteArray runLoop(MCPServer& server, const std::string& input, int* status = nullptr) {
    std::istringstream in(input);
    // The loop writes to a C stream, so a temporary file stands in for standard output; it
    // disappears when closed.
    std::FILE* out = std::tmpfile();
    const int code = server.run(in, out);
    if (status) *status = code;
    std::fflush(out);
    // Reading after writing on the same stream needs a flush or a reposition in between, and the
    // reading has to start at the first byte.
    std::rewind(out);
    QByteArray written;
    char buffer[4096];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, out)) > 0) written.append(buffer, qsizetype(n));
    std::fclose(out);
    return written;
}

// Both error codes share this text and a null id, so the code alone tells them apart.
QJsonObject invalidReply(int code) {
    return QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")}, {QStringLiteral("id"), QJsonValue::Null},
                       {QStringLiteral("error"), QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("message"), QStringLiteral("Invalid JSON-RPC request")}}}};
}

} // namespace

TEST(MCPServerProtocol, MalformedMessages) {
    MCPServer server = offlineServer();
    const QJsonObject invalid = invalidReply(-32700), notARequest = invalidReply(-32600);
    // The first four lines do not parse as JSON and give -32700. The other eight parse but are no
    // request and give -32600: arrays, bare values, and objects whose method is absent or not a
    // string. A batch is refused even when its element is a valid request, and an id of 7 is not
    // echoed from an invalid object.
    const struct { QByteArray line; QJsonObject reply; } cases[] = {
        {"", invalid},
        {"hello", invalid},
        {"{\"method\":\"ping\",", invalid},
        {"{\"id\":1,\"method\":\"ping\"} trailing", invalid},
        {"[]", notARequest},
        {"[{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"ping\"}]", notARequest},
        {"42", notARequest},
        {"\"ping\"", notARequest},
        {"null", notARequest},
        {"{\"id\":7,\"params\":{}}", notARequest},
        {"{\"id\":7,\"method\":5}", notARequest},
        {"{\"id\":7,\"method\":null}", notARequest},
    };
    for (const auto& c : cases) {
        const auto reply = server.handle(c.line);
        // Stops here when there is no reply, because the next line dereferences it.
        ASSERT_TRUE(reply) << c.line.constData();
        EXPECT_EQ(*reply, c.reply) << c.line.constData();
    }
}

TEST(MCPServerProtocol, MessagesWithoutIdGetNoReply) {
    MCPServer server = offlineServer();
    // The methods that normally answer stay silent without an id. The last message does carry an
    // id, and notifications/initialized still gets no reply.
    for (const char* line : {R"({"method":"ping"})", R"({"method":"initialize","params":{}})", R"({"method":"tools/list"})",
                             R"({"method":"tools/call","params":{"name":"task_list"}})", R"({"method":"notifications/cancelled"})",
                             R"({"method":"notifications/initialized"})", R"({"jsonrpc":"2.0","id":1,"method":"notifications/initialized"})"})
        EXPECT_FALSE(server.handle(line)) << line;
}

TEST(MCPServerProtocol, IdsComeBackUnchanged) {
    MCPServer server = offlineServer();
    // An explicit null id differs from an absent one: it gets a reply with a null id. Even an
    // object, which JSON-RPC does not allow as an id, is echoed as it came.
    const QJsonValue ids[] = {QJsonValue(3), QJsonValue(QStringLiteral("a")), QJsonValue(QJsonValue::Null), QJsonValue(-1.5),
                              QJsonValue(QJsonObject{{QStringLiteral("k"), 1}})};
    for (const QJsonValue& id : ids) {
        QJsonObject request{{QStringLiteral("id"), id}, {QStringLiteral("method"), QStringLiteral("ping")}};
        const auto reply = server.handle(QJsonDocument(request).toJson(QJsonDocument::Compact));
        ASSERT_TRUE(reply);
        EXPECT_EQ(*reply, (QJsonObject{{QStringLiteral("jsonrpc"), QStringLiteral("2.0")}, {QStringLiteral("id"), id},
                                       {QStringLiteral("result"), QJsonObject()}}));
    }
    // The number 3 is written as a number, not as text.
    const QByteArray written = QJsonDocument(*server.handle(R"({"id":3,"method":"ping"})")).toJson(QJsonDocument::Compact);
    // Checked in the written text, since a comparison of QJsonValue numbers would not show how the
    // number is spelled. The comma rules out a longer form such as 3.0.
    EXPECT_TRUE(written.contains("\"id\":3,")) << written.constData();
}

TEST(MCPServerProtocol, InitializeAnswersSupportedVersionsOnly) {
    MCPServer server = offlineServer();
    // The five known versions come back as asked; everything else falls back to 2025-06-18. That
    // includes a number with the same digits, an object without the member, and params that are
    // themselves a string: "2024-11-05" given that way is not taken as the version.
    const struct { const char* params; const char* version; } cases[] = {
        {R"({"protocolVersion":"2024-11-05"})", "2024-11-05"},
        {R"({"protocolVersion":"2025-03-26"})", "2025-03-26"},
        {R"({"protocolVersion":"2025-06-18"})", "2025-06-18"},
        {R"({"protocolVersion":"2025-11-25"})", "2025-11-25"},
        {R"({"protocolVersion":"2026-07-28"})", "2026-07-28"}, // listed by server/discover
        {R"({"protocolVersion":"1999-01-01"})", "2025-06-18"},
        {R"({"protocolVersion":""})", "2025-06-18"},
        {R"({"protocolVersion":20250618})", "2025-06-18"},
        {R"({})", "2025-06-18"},
        {R"("2024-11-05")", "2025-06-18"},
        {nullptr, "2025-06-18"},
    };
    for (const auto& c : cases) {
        // The text is left without its closing brace so that params can be added; a null pointer
        // leaves the member out altogether, which is a different case from an empty object.
        QByteArray line = R"({"jsonrpc":"2.0","id":1,"method":"initialize")";
        if (c.params) line += QByteArray(",\"params\":") + c.params;
        line += "}";
        const auto reply = server.handle(line);
        ASSERT_TRUE(reply) << line.constData();
        const QJsonObject result = reply->value(QStringLiteral("result")).toObject();
        EXPECT_EQ(result.value(QStringLiteral("protocolVersion")).toString(), QLatin1String(c.version)) << line.constData();
        // QJsonObject returns its keys sorted, so the expected list has to be alphabetical; the
        // comparison then also rejects additional members.
        EXPECT_EQ(result.keys(), (QStringList{QStringLiteral("capabilities"), QStringLiteral("instructions"),
                                              QStringLiteral("protocolVersion"), QStringLiteral("serverInfo")}));
    }
    const QJsonObject result = server.handle(R"({"id":1,"method":"initialize"})")->value(QStringLiteral("result")).toObject();
    EXPECT_EQ(result.value(QStringLiteral("capabilities")).toObject(), (QJsonObject{{QStringLiteral("tools"), QJsonObject()}}));
    EXPECT_EQ(result.value(QStringLiteral("serverInfo")).toObject(),
              (QJsonObject{{QStringLiteral("name"), QStringLiteral("quorlin-tasks")}, {QStringLiteral("version"), QStringLiteral("1.0.0")}}));
    EXPECT_TRUE(result.value(QStringLiteral("instructions")).toString().startsWith(QStringLiteral("Use these tools when the user asks")));
}

TEST(MCPServerProtocol, FixedReplies) {
    MCPServer server = offlineServer();
    const QJsonObject discover = server.handle(R"({"id":1,"method":"server/discover"})")->value(QStringLiteral("result")).toObject();
    EXPECT_EQ(discover.keys(), (QStringList{QStringLiteral("capabilities"), QStringLiteral("instructions"), QStringLiteral("resultType"),
                                            QStringLiteral("serverInfo"), QStringLiteral("supportedVersions")}));
    // Discovery lists two versions although initialize accepts five. The array comparison also
    // fixes their order, newest first.
    EXPECT_EQ(discover.value(QStringLiteral("supportedVersions")).toArray(),
              (QJsonArray{QStringLiteral("2026-07-28"), QStringLiteral("2025-06-18")}));
    EXPECT_EQ(discover.value(QStringLiteral("resultType")).toString(), QStringLiteral("complete"));

    // tools/list needs no initialize first.
    const QJsonObject listed = server.handle(R"({"id":2,"method":"tools/list"})")->value(QStringLiteral("result")).toObject();
    EXPECT_EQ(listed.value(QStringLiteral("resultType")).toString(), QStringLiteral("complete"));
    EXPECT_EQ(listed.value(QStringLiteral("tools")).toArray(), MCPServer::tools());
    EXPECT_EQ(listed.value(QStringLiteral("ttlMs")), QJsonValue(60000));
    EXPECT_EQ(listed.value(QStringLiteral("cacheScope")).toString(), QStringLiteral("public"));
    // With the four members checked above, this leaves no room for a fifth.
    EXPECT_EQ(listed.size(), 4);

    // Method names match exactly: a different case, a trailing space or a missing "notifications/"
    // prefix makes them unknown.
    for (const char* method : {"Tools/List", "tools/list ", "resources/list", "initialized"}) {
        QJsonObject request{{QStringLiteral("id"), 9}, {QStringLiteral("method"), QLatin1String(method)}};
        // toJson() without Compact spreads the message over several lines. handle() accepts that
        // because it takes one whole message; cutting input at line feeds is the loop's part.
        EXPECT_EQ(*server.handle(QJsonDocument(request).toJson()), MCPServer::protocolError(9, -32601, QStringLiteral("Method not found"))) << method;
    }
}

TEST(MCPServerProtocol, ToolsCallParamsThatAreNotAnObject) {
    MCPServer server = offlineServer();
    // Absent params and params of the wrong type end in the same protocol error, as neither yields
    // a tool name.
    EXPECT_EQ(*server.handle(R"({"id":4,"method":"tools/call"})"), MCPServer::protocolError(4, -32602, QStringLiteral("Missing tool name")));
    EXPECT_EQ(*server.handle(R"({"id":4,"method":"tools/call","params":["task_list"]})"),
              MCPServer::protocolError(4, -32602, QStringLiteral("Missing tool name")));
    // An arguments member that is not an object counts as no arguments.
    const auto reply = server.handle(R"({"id":5,"method":"tools/call","params":{"name":"task_create","arguments":"call mom"}})");
    // Once the tool is known, a bad argument is reported inside a normal result, not as a protocol
    // error; the string "call mom" is not taken for the task's text.
    EXPECT_EQ(reply->value(QStringLiteral("result")).toObject(), MCPServer::failureResult(QStringLiteral("text is required")));
}

TEST(MCPServerLoop, OneReplyLinePerRequestInOrder) {
    MCPServer server = offlineServer();
    int status = -1;
    // Six input lines give five replies: the message without an id is silent, while the blank line
    // counts as a malformed message and gets an error. The first line also shows that "\r\n" is
    // accepted as a line ending.
    const QByteArray written = runLoop(server,
                                       "{\"id\":1,\"method\":\"ping\"}\r\n"
                                       "{\"method\":\"ping\"}\n"
                                       "\n"
                                       "{\"id\":\"two\",\"method\":\"ping\"}\n"
                                       "{\"id\":3,\"method\":\"tools/call\",\"params\":{\"name\":\"task_list\"}}\n"
                                       "{\"id\":4,\"method\":\"ping\"}", // no final line break
                                       &status);
    EXPECT_EQ(status, 0);
    ASSERT_TRUE(written.endsWith('\n'));
    // The final line feed is cut off first, as split would otherwise add an empty sixth element;
    // the assertion above ensures that the byte removed is that line feed.
    const QList<QByteArray> lines = written.chopped(1).split('\n');
    ASSERT_EQ(lines.size(), 5) << written.constData();
    EXPECT_EQ(parseLine(lines[0]).value(QStringLiteral("id")), QJsonValue(1));
    EXPECT_EQ(parseLine(lines[1]), invalidReply(-32700));
    EXPECT_EQ(parseLine(lines[2]).value(QStringLiteral("id")), QJsonValue(QStringLiteral("two")));
    // A failing tool call does not stop the loop: the ping after it is still answered.
    EXPECT_EQ(parseLine(lines[3]).value(QStringLiteral("result")).toObject(),
              MCPServer::failureResult(QStringLiteral("No Tasks bearer token is available")));
    EXPECT_EQ(parseLine(lines[4]).value(QStringLiteral("id")), QJsonValue(4));
}

// A line past the 16 MiB limit is answered with a parse error and skipped; the lines around it are served.
TEST(MCPServerLoop, OverlongLineIsRefusedAndSkipped) {
    MCPServer server = offlineServer();
    // Valid JSON apart from its length, with 32 MiB of padding against a limit of 16 MiB. Its
    // reply has a null id instead of 2.
    const std::string overlong = "{\"id\":2,\"method\":\"ping\",\"pad\":\"" + std::string(32 * 1024 * 1024, 'x') + "\"}";
    const std::string head = "{\"id\":3,\"method\":\"ping\",\"pad\":\"";
    // The 2 leaves space for the closing quote and brace, so head, padding and ending add up to
    // exactly the limit. Such a line is still served, and its line feed does not count towards the
    // length.
    const std::string justFits = head + std::string(MCPServer::maximumLineBytes - head.size() - 2, 'y') + "\"}";
    ASSERT_EQ(justFits.size(), MCPServer::maximumLineBytes);
    const QList<QByteArray> lines = runLoop(server, "{\"id\":1,\"method\":\"ping\"}\n" + overlong + "\n" + justFits + "\n" +
                                                        "{\"id\":4,\"method\":\"ping\"}\n")
                                        .split('\n');
    // Four replies, each ended by a line feed, split into five pieces with an empty last one. The
    // overlong line thus gives a single error, however many reads it takes to skip it.
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(parseLine(lines[0]).value(QStringLiteral("id")), 1);
    EXPECT_EQ(parseLine(lines[1]), invalidReply(-32700));
    EXPECT_EQ(parseLine(lines[2]).value(QStringLiteral("id")), 3);
    EXPECT_TRUE(parseLine(lines[2]).contains(QStringLiteral("result")));
    EXPECT_EQ(parseLine(lines[3]).value(QStringLiteral("id")), 4);
    EXPECT_TRUE(lines[4].isEmpty());
}

TEST(MCPServerLoop, OnlyALineFeedEndsALine) {
    MCPServer server = offlineServer();
    // A "\r" that is not followed by "\n" stays in the line: two messages on one line are not JSON.
    const QByteArray written = runLoop(server, "{\"id\":1,\"method\":\"ping\"}\r{\"id\":2,\"method\":\"ping\"}\n");
    // The second object is trailing text after the first, as in the malformed cases. Had the loop
    // split the line, two replies would be written and parseLine would return an empty object.
    EXPECT_EQ(parseLine(written.trimmed()), invalidReply(-32700));
    // No input at all gives no output, unlike a blank line, which is answered with an error.
    EXPECT_TRUE(runLoop(server, "").isEmpty());
}
