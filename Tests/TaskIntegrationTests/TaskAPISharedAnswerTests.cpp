// List answers as shared buffers: a large answer lives in a sealed memory file that nobody can change, every
// connection gets it byte for byte (also in pieces, from the kernel straight out of the file), and peers that reset
// their connection in the middle of one end only their own connection.
#include "TaskAPIFixture.h"

#include "Support/TestFolders.h"
#include "TaskIntegration/TaskAPIAnswer.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

namespace {

TEST(TaskAPIAnswerTest, LargeAnswersLiveInASealedMemoryFile) {
    const QByteArray large = "HTTP/1.1 200 OK\r\n\r\n" + QByteArray(200'000, 'x');
    const SharedAnswer answer = TaskAPIAnswer::make(large);
    ASSERT_GE(answer->descriptor(), 0);
    EXPECT_EQ(answer->bytes(), large);
    EXPECT_EQ(answer->size(), large.size());
    const int seals = ::fcntl(answer->descriptor(), F_GET_SEALS);
    EXPECT_EQ(seals & (F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL),
              F_SEAL_WRITE | F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_SEAL);
    EXPECT_LT(::pwrite(answer->descriptor(), "y", 1, 0), 0) << "the answer cannot change while sockets send it";
    EXPECT_NE(::ftruncate(answer->descriptor(), 10), 0);
    EXPECT_EQ(answer->bytes(), large);

    const SharedAnswer small = TaskAPIAnswer::make("HTTP/1.1 204 No Content\r\n\r\n");
    EXPECT_EQ(small->descriptor(), -1);
    EXPECT_EQ(small->bytes(), "HTTP/1.1 204 No Content\r\n\r\n");
}

// In a folder, a large answer is a file without a name there, and the one descriptor of it only reads.
TEST(TaskAPIAnswerTest, LargeAnswersInAFolderAreUnnamedReadOnlyFiles) {
    QTemporaryDir folder;
    const QByteArray large = "HTTP/1.1 200 OK\r\n\r\n" + QByteArray(300'000, 'y');
    const SharedAnswer answer = TaskAPIAnswer::make(large, folder.path());
    ASSERT_GE(answer->descriptor(), 0);
    EXPECT_EQ(answer->bytes(), large);
    EXPECT_EQ(::fcntl(answer->descriptor(), F_GETFL) & O_ACCMODE, O_RDONLY);
    EXPECT_LT(::pwrite(answer->descriptor(), "z", 1, 0), 0) << "the answer cannot change while sockets send it";
    EXPECT_NE(::ftruncate(answer->descriptor(), 10), 0);
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System).isEmpty());
    char first[8] = {};
    EXPECT_EQ(::pread(answer->descriptor(), first, 8, 0), 8);
    EXPECT_EQ(QByteArray(first, 8), large.left(8));
    // A folder that cannot hold one: a sealed memory file instead.
    const SharedAnswer elsewhere = TaskAPIAnswer::make(large, folder.path() + QStringLiteral("/missing"));
    ASSERT_GE(elsewhere->descriptor(), 0);
    EXPECT_EQ(::fcntl(elsewhere->descriptor(), F_GET_SEALS) & F_SEAL_WRITE, F_SEAL_WRITE);
    EXPECT_EQ(elsewhere->bytes(), large);
}

class TaskAPISharedAnswerTest : public TaskAPIFixture {
protected:
    void SetUp() override {
        TaskAPIFixture::SetUp();
        for (int i = 0; i < 3000; ++i) host->store().create(TaskTest::titled(QStringLiteral("Task %1 with a longer title").arg(i)));
        host->store().waitForSaves();
        expected = *TaskAPIServer::route(*HTTPRequest::parse(listRequest()), host->store());
    }
    QByteArray listRequest() const { return TaskTest::request("GET", "/v1/tasks", token); }
    QByteArray expected;
};

// Many readers at once, spread over the worker threads, each with a small receive buffer so that the answer leaves
// the file in many pieces: every one gets exactly the answer of the routes.
TEST_F(TaskAPISharedAnswerTest, EveryReaderGetsTheWholeAnswerInPieces) {
    ASSERT_GT(expected.size(), TaskAPIAnswer::sharedFileSize * 10);
    std::vector<QByteArray> received(16);
    std::vector<std::thread> readers;
    std::atomic<int> done = 0;
    for (size_t i = 0; i < received.size(); ++i) {
        readers.emplace_back([&, i] {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            const int buffer = 8192;
            ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(port);
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                ::send(fd, listRequest().constData(), size_t(listRequest().size()), MSG_NOSIGNAL);
                char chunk[4096];
                for (ssize_t n; (n = ::recv(fd, chunk, sizeof chunk, 0)) > 0;) received[i].append(chunk, n);
            }
            ::close(fd);
            ++done;
        });
    }
    EXPECT_TRUE(waitUntil([&] { return done == int(readers.size()); }, 30'000));
    for (auto& reader : readers) reader.join();
    for (const QByteArray& bytes : received) EXPECT_TRUE(bytes == expected) << bytes.size() << " of " << expected.size();
}

// Peers that ask for the large list and reset their connection while it is being sent: the writes fail for them
// alone (no signal ends the process), and the server goes on answering.
TEST_F(TaskAPISharedAnswerTest, PeersThatResetMidAnswerEndOnlyTheirOwnConnection) {
    std::atomic<int> reset = 0;
    std::atomic<bool> done = false;
    std::thread peers([&] { // the routes run on this test's thread, which keeps its event loop going meanwhile
        for (int round = 0; round < 20; ++round) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            const int buffer = 4096;
            ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(port);
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
                ::send(fd, listRequest().constData(), size_t(listRequest().size()), MSG_NOSIGNAL);
                char first[1024];
                if (::recv(fd, first, sizeof first, 0) > 0) ++reset; // the answer is on its way
                const linger abortive{1, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
            }
            ::close(fd);
        }
        done = true;
    });
    EXPECT_TRUE(waitUntil([&] { return done.load(); }, 30'000));
    peers.join();
    EXPECT_EQ(reset, 20);
    EXPECT_TRUE(waitUntil([&] { return host->server().connectionCount() == 0; }, 10'000));
    EXPECT_EQ(TaskTest::exchange(port, "GET /health HTTP/1.1\r\n\r\n"), healthReply);
    EXPECT_TRUE(call("GET", "/v1/tasks").body.size() > 0);
}

} // namespace
