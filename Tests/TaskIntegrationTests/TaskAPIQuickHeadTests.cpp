// Plain list requests read where they arrived: what the quick reading takes, it reads as the full parser does, and
// everything it cannot be sure of is left to the full parser.
#include "TaskIntegration/HTTPMessage.h"
#include "TaskIntegration/TaskAPIQuickHead.h"

#include <gtest/gtest.h>

namespace {

std::string text(std::optional<std::string_view> value) { return value ? std::string(*value) : std::string("<none>"); }

TEST(TaskAPIQuickHead, TakesPlainHeadsAsTheFullParserReadsThem) {
    // Odd but acceptable heads: no version, tabs and spaces around a value, a line without a
    // colon, Host given twice. With "Host: a" before "Host: LOCALHOST", the two parsers must
    // settle on the same one of them.
    const QList<QByteArray> taken{
        "GET /v1/tasks HTTP/1.1\r\nHost: 127.0.0.1:8080\r\nAuthorization: Bearer abc\r\n\r\n",
        "GET /v1/tasks HTTP/1.1\r\n\r\n",
        "GET /v1/tasks\r\nAUTHORIZATION:\t bearer  abc \t\r\n\r\n",
        "GET /v1/tasks  HTTP/1.0 extra\r\nhost: a\r\nHost: LOCALHOST\r\nX-Other: ,:;\r\nno colon\r\n\r\n",
        "GET /health HTTP/1.1\r\nHost :x\r\nAuthorization : y\r\n\r\n", // names with a space are other headers
        "GET /v1/tasks/../x.y_z~ HTTP/1.1\r\nConnection: close\r\nContent-Type: a\r\n\r\n",
    };
    for (const QByteArray& bytes : taken) {
        const auto quick = TaskAPIQuickHead::parse(bytes.constData(), bytes.size());
        ASSERT_TRUE(quick) << bytes.toStdString();
        ASSERT_TRUE(isCompleteHTTPRequest(bytes)) << bytes.toStdString();
        const auto full = HTTPRequest::parse(bytes);
        ASSERT_TRUE(full) << bytes.toStdString();
        EXPECT_EQ(full->method, "GET");
        EXPECT_EQ(full->path.toStdString(), std::string(quick->target)) << bytes.toStdString();
        EXPECT_TRUE(full->query.isEmpty());
        EXPECT_TRUE(full->body.isEmpty());
        EXPECT_FALSE(full->headers.contains("origin"));
        // Names are looked up in lower case although the table also writes AUTHORIZATION, so this
        // relies on the full parser folding header names.
        const auto header = [&](const char* name) {
            return full->headers.contains(name) ? full->headers.value(name).toStdString() : std::string("<none>");
        };
        EXPECT_EQ(text(quick->host), header("host")) << bytes.toStdString();
        EXPECT_EQ(text(quick->authorization), header("authorization")) << bytes.toStdString();
    }
}

TEST(TaskAPIQuickHead, LeavesEverythingElseToTheFullParser) {
    // Being left is not being refused: the server still answers "get /v1/tasks" with 200 through
    // the full parser. The last entry is too long whatever maximumSize is, because its header
    // value alone already has that length.
    const QList<QByteArray> left{
        "GET /v1/tasks HTTP/1.1\r\n",                                     // no blank line yet
        "GET /v1/tasks HTTP/1.1\r\n\r\nbody",                             // bytes after the head
        "GET /v1/tasks HTTP/1.1\r\nContent-Length: 0\r\n\r\n",           // a body's length
        "GET /v1/tasks HTTP/1.1\r\ncontent-length:4\r\n\r\n",
        "GET /v1/tasks HTTP/1.1\r\nOrigin: null\r\n\r\n",                // a web page's
        "GET /v1/tasks HTTP/1.1\r\nHost: a\r\norigin: http://a\r\n\r\n",
        "POST /v1/tasks HTTP/1.1\r\n\r\n",
        "get /v1/tasks HTTP/1.1\r\n\r\n",
        " GET /v1/tasks HTTP/1.1\r\n\r\n",
        "GET  /v1/tasks HTTP/1.1\r\n\r\n",
        "GET\t/v1/tasks HTTP/1.1\r\n\r\n",
        "GET /v1/tasks?status=all HTTP/1.1\r\n\r\n",                      // a query
        "GET /v1/tasks? HTTP/1.1\r\n\r\n",
        "GET /v1/%74asks HTTP/1.1\r\n\r\n",                               // escapes
        "GET /v1/tasks#x HTTP/1.1\r\n\r\n",
        "GET http://127.0.0.1/v1/tasks HTTP/1.1\r\n\r\n",
        "GET /v1/tasks HTTP/1.1\nHost: a\r\n\r\n",                        // a bare line feed
        "GET /v1/tasks HTTP/1.1\r\nX: a\rb\r\n\r\n",                      // a bare carriage return
        "GET /v1/tasks HTTP/1.1\r\nX: \xc3\xa9\r\n\r\n",                  // beyond ASCII
        "GET /v1/tasks HTTP/1.1\r\nX: \x01\r\n\r\n",
        "GET /v1/tasks HTTP/1.1\r\nAuthorization: Bearer \xc2\xa0x\r\n\r\n",
        "GET \r\n\r\n",
        "GET /v1/tasks HTTP/1.1\r\nX: " + QByteArray(TaskAPIQuickHead::maximumSize, 'x') + "\r\n\r\n",
    };
    for (const QByteArray& bytes : left)
        EXPECT_FALSE(TaskAPIQuickHead::parse(bytes.constData(), bytes.size())) << bytes.toStdString();
}

TEST(TaskAPIQuickHead, LoopbackHostsAndBearerTokens) {
    struct HostCase { const char* host; bool quick; };
    // Only the bare name or the name followed by exactly the given ":8080" matches, compared as
    // text, so ":08080" fails although it is the same number. The first element names its type
    // because the list's element type is deduced from it.
    for (const HostCase& c : {HostCase{"127.0.0.1", true}, {"127.0.0.1:8080", true}, {"localhost:8080", true},
                              {"LocalHost", true}, {"[::1]:8080", true}, {"[::1]", true}, {"127.0.0.1:8081", false},
                              {"127.0.0.1:08080", false}, {"localhost:", false}, {"localhost.example:8080", false},
                              {"127.0.0.2:8080", false}, {"::1:8080", false}, {"", false}, {"example", false}})
        EXPECT_EQ(isQuickLoopbackHost(c.host, ":8080"), c.quick) << c.host;

    struct BearerCase { const char* value; bool quick; };
    // Both "ab" and "abcd" must fail against "abc", so neither a prefix nor a longer value passes.
    // With two spaces the value compared would be " abc".
    for (const BearerCase& c : {BearerCase{"Bearer abc", true}, {"bEaReR abc", true}, {"Bearer  abc", false},
                                {"Bearer abcd", false}, {"Bearer ab", false}, {"Bearer", false}, {"Basic abc", false},
                                {"abc", false}})
        EXPECT_EQ(isQuickBearer(c.value, "abc"), c.quick) << c.value;
}

} // namespace
