/*
 * Runs the built server program as a child process and checks its exit code and standard streams.
 * Each test starts a FakeTaskAPI, passes its address and a token through the environment, and gets
 * the collected output back once the child has ended. The blocking waits do not hold up the API,
 * which answers on threads of its own.
 */
#include "FakeTaskAPI.h"
#include "JsonPrinters.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>

namespace {

struct ServerRun {
    // Stays -1 when the program did not start or had to be killed after 30 seconds; -2 stands for
    // a crash.
    int exitCode = -1;
    QList<QJsonObject> replies;
    QByteArray stdoutBytes;
    QByteArray stderrBytes;
};

// Starts the server, writes `input` and closes its standard input at once.
ServerRun runServer(const QByteArray& input, const QProcessEnvironment& environment) {
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUORLIN_TASKS_MCP_PATH), {});
    ServerRun run;
    if (!process.waitForStarted(10'000)) return run;
    process.write(input);
    // QProcess closes the channel once the pending input is written, so the child reads all of it
    // and then sees end of input.
    process.closeWriteChannel();
    if (!process.waitForFinished(30'000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    run.stdoutBytes = process.readAllStandardOutput();
    run.stderrBytes = process.readAllStandardError();
    // The piece after the last line feed is empty and skipped. A line that is not a JSON object
    // still counts, as an empty object, so stray output shows up in the number of replies.
    for (const QByteArray& line : run.stdoutBytes.split('\n'))
        if (!line.isEmpty()) run.replies.append(QJsonDocument::fromJson(line).object());
    return run;
}

QProcessEnvironment environmentFor(const FakeTaskAPI& api) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUORLIN_TASKS_URL"), api.baseURL());
    env.insert(QStringLiteral("QUORLIN_TASKS_TOKEN"), QStringLiteral("secret"));
    return env;
}

} // namespace

// Input ends while the first call still waits for the API: its reply and the next one are written in order, then exit 0.
TEST(MCPServerProcess, EndOfInputWaitsForTheReplyInFlight) {
    FakeTaskAPI api;
    // The 400 ms delay keeps the first call open after the input has ended; an immediate answer
    // would not exercise the wait.
    api.setReply({200, "[]", "application/json", 400});
    const ServerRun run = runServer("{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"tools/call\",\"params\":{\"name\":\"task_list\"}}\n"
                              "{\"jsonrpc\":\"2.0\",\"id\":2,\"method\":\"ping\"}\n",
                              environmentFor(api));
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.replies.size(), 2) << run.stdoutBytes.constData();
    EXPECT_EQ(run.replies[0].value(QStringLiteral("id")), QJsonValue(1));
    EXPECT_EQ(run.replies[0].value(QStringLiteral("result")).toObject().value(QStringLiteral("structuredContent")).toObject(),
              (QJsonObject{{QStringLiteral("tasks"), QJsonArray()}}));
    EXPECT_EQ(run.replies[1].value(QStringLiteral("id")), QJsonValue(2));
    EXPECT_TRUE(run.stderrBytes.isEmpty()) << run.stderrBytes.constData();
    // The ping is answered without the API, so the one request is the task_list call.
    EXPECT_EQ(api.requests().size(), 1);
}

// Garbage, notifications and requests mixed: one reply line per request, every line JSON, nothing on stderr.
TEST(MCPServerProcess, StdoutCarriesOnlyReplyLines) {
    FakeTaskAPI api;
    const ServerRun run = runServer("hello\r\n"
                              "{\"jsonrpc\":\"2.0\",\"method\":\"notifications/initialized\"}\n"
                              "{\"jsonrpc\":\"2.0\",\"method\":\"tools/call\",\"params\":{\"name\":\"task_list\"}}\n"
                              "{\"jsonrpc\":\"2.0\",\"id\":\"x\",\"method\":\"tools/list\"}",
                              environmentFor(api));
    EXPECT_EQ(run.exitCode, 0);
    ASSERT_EQ(run.replies.size(), 2) << run.stdoutBytes.constData();
    // Counted on the raw bytes because runServer drops empty lines: two line feeds for two replies
    // leave no room for a blank line.
    EXPECT_EQ(run.stdoutBytes.count('\n'), 2);
    EXPECT_EQ(run.replies[0].value(QStringLiteral("error")).toObject().value(QStringLiteral("code")), QJsonValue(-32700));
    EXPECT_EQ(run.replies[1].value(QStringLiteral("id")), QJsonValue(QStringLiteral("x")));
    EXPECT_TRUE(run.stderrBytes.isEmpty()) << run.stderrBytes.constData();
    EXPECT_TRUE(api.requests().isEmpty()); // a tools/call without an id runs nothing
}
