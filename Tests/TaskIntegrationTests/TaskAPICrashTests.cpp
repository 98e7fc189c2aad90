// kill -9 of the task API's process the moment an answer to a change arrives: every change that was answered is in
// "tasks.json" afterwards.
#include "TaskTestSupport.h"
#include "Support/TestFolders.h"

#include "TaskIntegration/TaskModel.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <atomic>
#include <csignal>
#include <thread>

namespace {

const QByteArray token = "t0ken";

QString hostProgram() {
    return qEnvironmentVariable("QUORLIN_TEST_BINARY_DIR", QStringLiteral(QUORLIN_BINARY_DIR_FALLBACK)) +
           "/Tests/TaskIntegrationTests/TaskAPITestHost";
}

// What the clients were told: the title each task had in its last answered change.
struct Answered {
    QMutex mutex;
    QHash<QString, QString> titles; // id → title
    int changes = 0;

    void record(const QString& id, const QString& title) {
        QMutexLocker lock(&mutex);
        titles.insert(id, title);
        ++changes;
    }
};

// The step of a title "client <n> step <step>".
int step(const QString& title) { return title.section(' ', 3, 3).toInt(); }

std::optional<TaskTest::HTTPReply> send(quint16 port, const QByteArray& method, const QByteArray& target, const QByteArray& body) {
    return TaskTest::parseReply(TaskTest::exchange(port, TaskTest::request(method, target, token, body), false, 3000));
}

// One client: creates tasks and renames its own ones, recording every answered change, until the server is gone.
// The client whose answer makes the round's count reach `killAt` kills the server at once.
void client(int number, quint16 port, Answered& answered, std::atomic<int>& roundAnswers, int killAt, qint64 pid) {
    QList<QString> own;
    for (int step = 0;; ++step) {
        QString title = QStringLiteral("client %1 step %2").arg(number).arg(step);
        const bool rename = !own.isEmpty() && step % 3 == 2;
        const QByteArray body = QJsonDocument(QJsonObject{{"title", title}}).toJson(QJsonDocument::Compact);
        const auto reply = rename ? send(port, "PATCH", "/v1/tasks/" + own.last().toLatin1(), body)
                                  : send(port, "POST", "/v1/tasks", body);
        if (!reply || (reply->status != 201 && reply->status != 200)) return; // the server is gone
        const QString id = QJsonDocument::fromJson(reply->body).object().value("id").toString().toLower();
        if (!rename) own.append(id);
        answered.record(id, title);
        if (++roundAnswers == killAt) ::kill(pid_t(pid), SIGKILL);
    }
}

TEST(TaskAPICrash, NothingAnsweredIsLostWhenKilledAtTheAnswer) {
    if (!QFileInfo::exists(hostProgram())) GTEST_SKIP() << "TaskAPITestHost is not built";
    const int rounds = qEnvironmentVariableIntValue("QUORLIN_CRASH_ROUNDS") > 0 ? qEnvironmentVariableIntValue("QUORLIN_CRASH_ROUNDS") : 12;
    constexpr int clients = 4;
    QTemporaryDir dir;
    Answered answered;
    int lost = 0;
    int kills = 0;

    for (int round = 0; round < rounds; ++round) {
        QProcess host;
        host.start(hostProgram(), {"--folder", dir.path(), "--token", QString::fromLatin1(token)});
        ASSERT_TRUE(waitUntil([&] { return host.canReadLine(); }, 10000)) << host.readAllStandardError().toStdString();
        const quint16 port = quint16(host.readLine().trimmed().mid(10).toUInt());
        ASSERT_NE(port, 0);

        // Killed after a varying number of answers, so the kill meets writes at different stages.
        const int killAt = 10 + int(QRandomGenerator::global()->bounded(60));
        std::atomic<int> roundAnswers = 0;
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c)
            threads.emplace_back(client, round * clients + c, port, std::ref(answered), std::ref(roundAnswers), killAt,
                                 host.processId());
        for (auto& t : threads) t.join();
        ASSERT_TRUE(host.waitForFinished(5000));
        ASSERT_EQ(host.exitStatus(), QProcess::CrashExit) << "round " << round << ": the server was not killed";
        ++kills;

        // What a restart loads.
        const QString file = dir.filePath("tasks.json");
        const auto list = QFileInfo::exists(file) ? decodeTaskList(readFileBytes(file)) : QList<QuorlinTask>();
        ASSERT_TRUE(list) << list.error().description().toStdString();
        QHash<QString, QString> stored;
        for (const QuorlinTask& task : *list) stored.insert(task.id.toString(QUuid::WithoutBraces).toLower(), task.title);
        QMutexLocker lock(&answered.mutex);
        for (auto it = answered.titles.cbegin(); it != answered.titles.cend(); ++it) {
            const auto found = stored.constFind(it.key());
            // A rename sent after the last answered one may be in the file without its answer: a later step.
            if (found == stored.cend() || step(*found) < step(it.value())) ++lost;
        }
        if (lost > 0) break;
    }
    std::printf("kills %d, answered changes %d, lost %d\n", kills, answered.changes, lost);
    EXPECT_EQ(lost, 0);
}

} // namespace
