/*
 * Pins down the HTTP layer of the task API without sockets: bytes go through the framer, which
 * decides when a request has fully arrived, then through the parser, and replies and errors are
 * turned back into bytes. Expected values are mostly exact, so a changed message, status or header
 * order fails here. Each test stands alone and shares no state with the others.
 */
#include "TaskIntegration/HTTPMessage.h"

#include "TaskTestSupport.h"

#include <gtest/gtest.h>

namespace {

// One request packs in many rules: the method is upper-cased, %2F in the path becomes a slash, and
// %2B5 in the query becomes "+5". Of a repeated query key or header the last value wins, header
// names are compared in lower case, and a line without a colon is skipped. Only the outer blanks
// of a header value go, so the two spaces inside "Bearer  abc" stay.
TEST(HTTPRequest, ParsesTheRequestLineTargetAndHeaders) {
    const auto request = HTTPRequest::parse(
        "get /v1/tasks%2Fx?status=all&flag&status=completed&changedAfter=%2B5 HTTP/1.1\r\n"
        "Authorization:\t Bearer  abc \t\r\nX-Empty:\r\nno colon line\r\nX-Twice: 1\r\nx-twice: 2\r\n\r\nbody bytes");
    ASSERT_TRUE(request);
    EXPECT_EQ(request->method, "GET");
    EXPECT_EQ(request->path, "/v1/tasks/x");
    EXPECT_EQ(request->query.value("status"), "completed");
    EXPECT_TRUE(request->query.contains("flag"));
    EXPECT_EQ(request->query.value("flag"), "");
    EXPECT_EQ(request->query.value("changedAfter"), "+5");
    EXPECT_EQ(request->headers.value("authorization"), "Bearer  abc");
    EXPECT_EQ(request->headers.value("x-empty"), "");
    EXPECT_EQ(request->headers.value("x-twice"), "2");
    EXPECT_EQ(request->body, "body bytes");
}

// The message tells which stage refused the input: first the head must end in CRLF CRLF and be
// UTF-8, then the request line needs a method and a target, then the target must be a valid URL.
// "GET" alone fails at the second stage, "/%zz" at the third.
TEST(HTTPRequest, MalformedRequests) {
    struct Case { QByteArray bytes; const char* message; };
    const QList<Case> cases{
        {"GET / HTTP/1.1\n\n", "Malformed HTTP request"},
        {"GET / HTTP/1.1\r\nX: \xff\xfe\r\n\r\n", "Malformed HTTP request"},
        {"\r\n\r\n", "Malformed request line"},
        {"GET\r\n\r\n", "Malformed request line"},
        {"GET /%zz HTTP/1.1\r\n\r\n", "Invalid URL"},
        {"GET /a<b HTTP/1.1\r\n\r\n", "Invalid URL"},
    };
    for (const Case& c : cases) {
        const auto request = HTTPRequest::parse(c.bytes);
        // Stops the test on a request that parsed, since error() below may only be read from a
        // failed result.
        ASSERT_FALSE(request) << c.bytes.toStdString();
        EXPECT_EQ(request.error(), APIError::badRequest(c.message)) << c.bytes.toStdString();
    }
}

TEST(HTTPRequest, EventRevisionPrefersTheHeaderEvenWhenUnusable) {
    // The result has two layers: the outer one fails on an unusable revision, the inner one is
    // empty when the client named none. The first * below therefore unwraps success, not a number.
    auto revisionOf = [](const QByteArray& head) { return HTTPRequest::parse(head + "\r\n\r\n")->eventRevision(); };
    EXPECT_EQ(*revisionOf("GET /v1/tasks/events HTTP/1.1"), std::nullopt);
    EXPECT_EQ(*revisionOf("GET /v1/tasks/events?changedAfter=7 HTTP/1.1"), std::optional<quint64>(7));
    EXPECT_EQ(*revisionOf("GET /v1/tasks/events?changedAfter=7 HTTP/1.1\r\nLAST-EVENT-ID: 9"), std::optional<quint64>(9));
    // An unusable header fails even though changedAfter=7 is usable, and an empty changedAfter=
    // counts as given but wrong, not as absent.
    for (const QByteArray& head : {QByteArray("GET /v1/tasks/events?changedAfter=7 HTTP/1.1\r\nLast-Event-ID: x"),
                                   QByteArray("GET /v1/tasks/events?changedAfter= HTTP/1.1"),
                                   QByteArray("GET /v1/tasks/events HTTP/1.1\r\nLast-Event-ID: -1")}) {
        const auto revision = revisionOf(head);
        ASSERT_FALSE(revision) << head.toStdString();
        EXPECT_EQ(revision.error().message(), "Last-Event-ID must be a non-negative integer");
    }
}

// Complete means that waiting for more bytes is pointless, not that the request is good. A length
// that is no usable number (empty, "ten", -4) therefore counts as no body, and the request is
// complete at its blank line. The length counts bytes: a single two-byte character satisfies
// Content-Length: 2. With 9223372036854775807, the largest signed 64-bit value, adding the size of
// the head must not overflow into a small total.
TEST(HTTPRequestFramer, CompleteOnlyWithTheWholeBodyInValidUtf8) {
    struct Case { QByteArray bytes; bool complete; };
    const QList<Case> cases{
        {"GET / HTTP/1.1\r\n\r\n", true},
        {"GET / HTTP/1.1\r\n", false},
        {"GET / HTTP/1.1\n\n", false},
        {"POST / HTTP/1.1\r\nContent-Length: 5\r\n\r\nabcd", false},
        {"POST / HTTP/1.1\r\ncontent-length:\t5 \r\n\r\nabcde", true},
        {"POST / HTTP/1.1\r\nContent-Length:\r\n\r\n", true},
        {"POST / HTTP/1.1\r\nContent-Length: ten\r\n\r\n", true},
        {"POST / HTTP/1.1\r\nContent-Length: -4\r\n\r\n", true},
        {"POST / HTTP/1.1\r\nContent-Length: 9223372036854775807\r\n\r\nx", false},
        {"POST / HTTP/1.1\r\nContent-Length: 18446744073709551620\r\n\r\n", true}, // too large: no length, not a wrapped one
        {"POST / HTTP/1.1\r\nContent-Length: 2\r\nContent-Length: 0\r\n\r\nab", true},
        {"POST / HTTP/1.1\r\nContent-Length: 2\r\n\r\n\xc3\xa9", true},
        {"POST / HTTP/1.1\r\nContent-Length: 1\r\n\r\n\xc3", false},  // a cut-off character
        {"POST / HTTP/1.1\r\nContent-Length: 2\r\n\r\n\xff\xfe", false}, // not UTF-8
    };
    for (const Case& c : cases) EXPECT_EQ(isCompleteHTTPRequest(c.bytes), c.complete) << c.bytes.toStdString();

    // Arriving byte by byte gives the same answer at every step as one scan of what has arrived.
    const QByteArray request = "POST /v1/tasks HTTP/1.1\r\nContent-Length: 14\r\n\r\n{\"title\":\"\xc3\xa9\xc3\xa9\"}";
    // Feeding single bytes splits the line ends and the two-byte characters between appends, so
    // whatever the framer remembers from earlier bytes has to survive a cut at any place.
    HTTPRequestFramer framer;
    for (qsizetype i = 0; i < request.size(); ++i) {
        framer.append(request.mid(i, 1));
        EXPECT_EQ(framer.isComplete(), isCompleteHTTPRequest(request.left(i + 1))) << i;
    }
    EXPECT_TRUE(framer.isComplete());
}

TEST(HTTPResponse, ExactBytes) {
    // The 15 is the byte count of {"status":"ok"}; a 204 still carries a length, of 0.
    EXPECT_EQ(HTTPResponse::build(200, "{\"status\":\"ok\"}"),
              "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 15\r\nConnection: close\r\n\r\n{\"status\":\"ok\"}");
    EXPECT_EQ(HTTPResponse::build(204, {}),
              "HTTP/1.1 204 No Content\r\nContent-Type: application/json\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    // Codes of 500 and 503 share the reason phrase "Error"; clients have to go by the number.
    EXPECT_TRUE(HTTPResponse::build(500, {}).startsWith("HTTP/1.1 500 Error\r\n"));
    EXPECT_TRUE(HTTPResponse::build(503, {}).startsWith("HTTP/1.1 503 Error\r\n"));
    EXPECT_TRUE(HTTPResponse::error(HTTPFailure::from(APIError::unauthorized()))
                    .endsWith("\r\n\r\n{\"error\":\"Missing or invalid bearer token.\"}"));
    EXPECT_EQ(HTTPResponse::eventStreamHeader.size(), 101);
    // The id is given in lower case with braces and must come out in upper case without them. The
    // blank line at the end is what makes an event-stream client deliver the event.
    const TaskChange change{QUuid("{8d2f3a52-1c4b-4e7a-9f00-1234567890ab}"), 12, TaskChangeAction::deleted};
    EXPECT_EQ(HTTPResponse::event(change),
              "id: 12\nevent: task-changed\ndata: {\"action\":\"deleted\",\"revision\":12,\"taskId\":\"8D2F3A52-1C4B-4E7A-9F00-1234567890AB\"}\n\n");
}

TEST(HTTPFailure, StatusOfEveryError) {
    // A missing task and an unknown endpoint are both 404, so only the message tells them apart.
    EXPECT_EQ(HTTPFailure::from(TaskStoreError::revisionConflict), (HTTPFailure{409, "Task changed since it was read."}));
    EXPECT_EQ(HTTPFailure::from(TaskStoreError::notFound), (HTTPFailure{404, "Task not found."}));
    for (TaskStoreError e : {TaskStoreError::emptyTitle, TaskStoreError::invalidBlocker, TaskStoreError::dependencyCycle,
                             TaskStoreError::taskBlocked})
        EXPECT_EQ(HTTPFailure::from(e).status, 400);
    EXPECT_EQ(HTTPFailure::from(APIError::methodNotAllowed()), (HTTPFailure{405, "Method not allowed."}));
    EXPECT_EQ(HTTPFailure::from(APIError::notFound()), (HTTPFailure{404, "Endpoint not found."}));
}

// Strings of different length are unequal even when one begins with the other, as "token" and
// "token " do.
TEST(ConstantTimeEqual, ComparesUtf8Bytes) {
    EXPECT_TRUE(constantTimeEqual("", ""));
    EXPECT_TRUE(constantTimeEqual(QString::fromUtf8("t\xc3\xa9st"), QString::fromUtf8("t\xc3\xa9st")));
    EXPECT_FALSE(constantTimeEqual("token", "tokeN"));
    EXPECT_FALSE(constantTimeEqual("token", "token "));
    EXPECT_FALSE(constantTimeEqual("", "x"));
}

} // namespace
