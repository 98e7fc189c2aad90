// Fuzz tests of the task API: a table of hostile inputs and a seeded mutator over valid requests, through the
// framer, the parser and the routes in process, and over loopback against a running server. They also run in the
// AddressSanitizer build of these sources (ctest label "sanitizer"), where LeakSanitizer checks the process at exit.
#include "HostileRequests.h"
#include "TaskTestSupport.h"

#include "Support/TestFolders.h"
#include "TaskIntegration/HTTPMessage.h"
#include "TaskIntegration/TaskAPIHost.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <atomic>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QByteArray token = "fuzz-token";

// The framing and length a response must have, whatever the request was.
void expectWellFormed(const QByteArray& response, const QByteArray& input) {
    ASSERT_TRUE(response.startsWith("HTTP/1.1 ")) << input.left(200).toStdString();
    const qsizetype end = response.indexOf("\r\n\r\n");
    ASSERT_GT(end, 0);
    const qsizetype length = response.indexOf("Content-Length: ");
    ASSERT_GT(length, 0);
    const qsizetype lineEnd = response.indexOf("\r\n", length);
    EXPECT_EQ(response.mid(length + 16, lineEnd - length - 16).toLongLong(), response.size() - end - 4);
}

// Everything a server thread and the main thread do with the bytes of one connection, without sockets.
void serve(const QByteArray& input, TaskStore& store, HostileRequests::Mutator& random) {
    HTTPRequestFramer framer;
    for (qsizetype offset = 0; offset < input.size() && framer.size() <= HTTPRequest::maximumSize;) {
        const qsizetype piece = 1 + random.pick(int(std::min<qsizetype>(input.size() - offset, 70000)));
        framer.append(input.mid(offset, piece));
        offset += piece;
        if (framer.isComplete()) break;
    }
    if (framer.size() > HTTPRequest::maximumSize) return; // answered "Request too large"
    const auto request = HTTPRequest::parse(framer.bytes());
    if (!request) {
        expectWellFormed(HTTPResponse::error(HTTPFailure::from(request.error())), input);
        return;
    }
    if (request->path == QLatin1String("/v1/tasks/events")) {
        if (const auto revision = request->eventRevision(); revision && *revision) store.changes(**revision);
        return;
    }
    const auto response = TaskAPIServer::route(*request, store);
    expectWellFormed(response ? *response : HTTPResponse::error(response.error()), input);
}

TEST(TaskAPIFuzz, FramerParserAndRoutesSurviveHostileInput) {
    QTemporaryDir dir;
    TaskStore store(dir.path());
    for (int i = 0; i < 20; ++i) ASSERT_TRUE(store.create(TaskTest::titled(QStringLiteral("seed %1").arg(i))));
    HostileRequests::Mutator random(20261217);
    for (const QByteArray& input : HostileRequests::fixedTable(token)) serve(input, store, random);
    const QList<QByteArray> valid = HostileRequests::validRequests(token);
    for (int i = 0; i < 20'000; ++i) serve(random.mutate(valid[random.pick(int(valid.size()))]), store, random);
    store.waitForSaves();
    EXPECT_TRUE(decodeTaskList(readFileBytes(store.filePath()))) << "the list file stays whole";
}

int connectTo(quint16 port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    timeval timeout{5, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    return fd;
}

// One hostile client: the bytes in pieces, then a half-close, a full close without reading, or a normal read.
void hostileExchange(quint16 port, const QByteArray& bytes, HostileRequests::Mutator& random) {
    const int fd = connectTo(port);
    if (fd < 0) return;
    for (qsizetype offset = 0; offset < bytes.size();) {
        const qsizetype piece = 1 + random.pick(int(std::min<qsizetype>(bytes.size() - offset, 100000)));
        if (::send(fd, bytes.constData() + offset, size_t(piece), MSG_NOSIGNAL) <= 0) break;
        offset += piece;
    }
    switch (random.pick(3)) {
    case 0: ::shutdown(fd, SHUT_WR); [[fallthrough]];
    case 1: {
        char buffer[65536];
        while (::recv(fd, buffer, sizeof buffer, 0) > 0) {}
        break;
    }
    case 2: break; // gone without reading the answer
    }
    ::close(fd);
}

TEST(TaskAPIFuzz, ServerSurvivesHostileClients) {
    QTemporaryDir dir;
    TaskAPIHost::Options options;
    options.folder = dir.path();
    options.tokenProvider = [] { return std::optional<QString>(QString::fromLatin1(token)); };
    options.limits.readTimeoutMs = 500;
    TaskAPIHost host(options);
    const auto port = host.start();
    ASSERT_TRUE(port) << port.error().toStdString();

    const QList<QByteArray> table = HostileRequests::fixedTable(token), valid = HostileRequests::validRequests(token);
    std::atomic<int> finished = 0;
    std::vector<std::thread> clients;
    for (int c = 0; c < 8; ++c) {
        clients.emplace_back([&, c] {
            HostileRequests::Mutator random(quint32(1000 + c));
            for (int i = 0; i < 250; ++i) {
                const QByteArray bytes = random.pick(4) == 0 ? table[random.pick(int(table.size()))]
                                                             : random.mutate(valid[random.pick(int(valid.size()))]);
                hostileExchange(*port, bytes, random);
            }
            ++finished;
        });
    }
    waitUntil([&] { return finished == 8; }, 120'000); // the routes run on this thread meanwhile
    for (auto& client : clients) client.join();

    EXPECT_EQ(TaskTest::parseReply(TaskTest::exchange(*port, "GET /health HTTP/1.1\r\n\r\n"))->status, 200);
    EXPECT_TRUE(waitUntil([&] { return host.server().connectionCount() == 0; }, 10'000)) << "no connection is left";
    host.store().waitForSaves();
    EXPECT_TRUE(decodeTaskList(readFileBytes(host.store().filePath()))) << "the list file stays whole";
}

} // namespace
