#include "TaskIntegration/TaskAPIServer.h"
#include "TaskIntegration/TaskStore.h"

#include "HaldenCore/Json/JsonCoding.h"
#include "JsonPrinters.h"
#include "Support/ExpectedLog.h"
#include "Support/SyncRecorder.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

namespace {

const QString testsFolder = QStringLiteral(QUORLIN_TESTS_FOLDER);

// What the Node.js client needs; empty when everything is there.
QString missingClientParts() {
    if (QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty()) return QStringLiteral("Node.js (node) is not on PATH");
    for (const char* package : {"@modelcontextprotocol/sdk", "ajv"}) {
        if (!QFileInfo::exists(testsFolder + QStringLiteral("/node_modules/") + QLatin1String(package) + QStringLiteral("/package.json")))
            return QStringLiteral("the npm package %1 is not installed (run npm ci in Tests/)").arg(QLatin1String(package));
    }
    return {};
}

} // namespace

// The real task API on a free loopback port over a temporary folder, and the official MCP client run with Node.js.
class MCPEndToEnd : public ::testing::Test {
protected:
    QTemporaryDir storeFolder;
    TaskStore store{storeFolder.path()};
    const QString token = Json::newUuidText();
    TaskAPIServer api{&store, 15, [token = token] { return std::optional(token); }};
    TaskAPIState state;

    void SetUp() override {
        if (const QString missing = missingClientParts(); !missing.isEmpty())
            GTEST_SKIP() << "MCP end-to-end test skipped: " << missing.toStdString();
        ASSERT_TRUE(storeFolder.isValid());
        api.onStateChange = [&](const TaskAPIState& s) { state = s; };
        api.start(0, false);
        ASSERT_TRUE(waitUntil([&] { return state.kind != TaskAPIState::Kind::stopped; }, 10'000));
        ASSERT_EQ(state.kind, TaskAPIState::Kind::running) << state.message.toStdString();
    }
    void TearDown() override { api.stop(); }

    // Runs a client script of this folder with QuorlinTasksMCP and `arguments`; what it printed, once it ended.
    // The task API answers on this thread, so the event loop runs while the client works.
    QString runClient(const QString& script, const QStringList& arguments, const QProcessEnvironment& environment) {
        QProcess client;
        client.setProcessEnvironment(environment);
        client.setWorkingDirectory(testsFolder);
        client.setProcessChannelMode(QProcess::MergedChannels);
        client.start(QStringLiteral("node"), QStringList{testsFolder + QStringLiteral("/QuorlinTasksMCPTests/") + script,
                                                         QStringLiteral(QUORLIN_TASKS_MCP_PATH)} + arguments);
        EXPECT_TRUE(client.waitForStarted(10'000));
        const bool finished = waitUntil([&] { return client.state() == QProcess::NotRunning; }, 120'000);
        if (!finished) {
            client.kill();
            client.waitForFinished();
        }
        const QString output = QString::fromUtf8(client.readAll());
        EXPECT_TRUE(finished) << "the client did not finish:\n" << output.toStdString();
        EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(client.exitCode(), 0) << output.toStdString();
        return output;
    }
    // One tool call, the server given the API's address and token; its result.
    QJsonObject callTool(const QString& tool, const QJsonObject& arguments) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("QUORLIN_TASKS_URL"), QStringLiteral("http://127.0.0.1:%1").arg(state.port));
        environment.insert(QStringLiteral("QUORLIN_TASKS_TOKEN"), token);
        const QString output = runClient(QStringLiteral("mcp-call.mjs"),
                                         {tool, QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact))},
                                         environment);
        return QJsonDocument::fromJson(output.toUtf8()).object();
    }
};

// The server finds the API through the configuration file, the way an agent's setup starts it.
TEST_F(MCPEndToEnd, OfficialClientManagesTasksThroughTheTaskAPI) {
    // The server's data folder: "Quorlin/config.json" names the API's port.
    QTemporaryDir dataHome;
    ASSERT_TRUE(dataHome.isValid());
    const QJsonObject config{{QStringLiteral("tasks"), QJsonObject{{QStringLiteral("apiPort"), int(state.port)}}}};
    writeFileBytes(dataHome.filePath(QStringLiteral("Quorlin/config.json")), QJsonDocument(config).toJson());

    QJsonObject serverEnvironment{{QStringLiteral("XDG_DATA_HOME"), dataHome.path()}, {QStringLiteral("QUORLIN_TASKS_TOKEN"), token}};
    const QProcessEnvironment ours = QProcessEnvironment::systemEnvironment();
    if (ours.contains(QStringLiteral("TZ"))) serverEnvironment.insert(QStringLiteral("TZ"), ours.value(QStringLiteral("TZ")));
    QProcessEnvironment environment = ours;
    environment.insert(QStringLiteral("MCP_SERVER_ENV"), QString::fromUtf8(QJsonDocument(serverEnvironment).toJson(QJsonDocument::Compact)));

    const QString output = runClient(QStringLiteral("mcp-e2e.mjs"), {}, environment);
    EXPECT_TRUE(output.contains(QStringLiteral("ok - end of input ends the server with status 0"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("not ok"))) << output.toStdString();

    // The tasks really live in the store behind the API.
    EXPECT_EQ(store.tasks().size(), 2);
}

// A task the API could not save reaches the agent as a tool error that says why, and is not listed.
TEST_F(MCPEndToEnd, ATaskThatCouldNotBeSavedIsAToolErrorWithTheReason) {
    const ExpectedLog notSaved(QStringLiteral("com.quorlin.TaskIntegration.Store"), QStringLiteral("Could not save tasks"));
    {
        FailingSyncs full;
        full.failWith(ENOSPC);
        EXPECT_EQ(callTool(QStringLiteral("task_create"), {{QStringLiteral("text"), QStringLiteral("water the plants")}}),
                  QJsonObject({{QStringLiteral("isError"), true},
                               {QStringLiteral("text"), "Tasks could not be saved: " + QString::fromLocal8Bit(std::strerror(ENOSPC))}}));
    }
    const QJsonObject listed = callTool(QStringLiteral("task_list"), {});
    EXPECT_FALSE(listed.value(QStringLiteral("isError")).toBool());
    EXPECT_FALSE(listed.value(QStringLiteral("text")).toString().contains(QStringLiteral("water the plants")));
    EXPECT_TRUE(store.tasks().isEmpty());
}
