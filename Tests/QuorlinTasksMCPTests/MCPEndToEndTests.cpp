#include "TaskIntegration/TaskAPIServer.h"
#include "TaskIntegration/TaskStore.h"

#include "HaldenCore/Json/JsonCoding.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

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

// The real task API on a free loopback port, the real QuorlinTasksMCP, and the official MCP client.
// The server finds the API through the configuration file, the way an agent's setup starts it.
TEST(MCPEndToEnd, OfficialClientManagesTasksThroughTheTaskAPI) {
    if (const QString missing = missingClientParts(); !missing.isEmpty())
        GTEST_SKIP() << "MCP end-to-end test skipped: " << missing.toStdString();

    QTemporaryDir storeFolder;
    ASSERT_TRUE(storeFolder.isValid());
    TaskStore store(storeFolder.path());
    const QString token = Json::newUuidText();
    TaskAPIServer api(&store, 15, [token] { return std::optional(token); });
    TaskAPIState state;
    api.onStateChange = [&](const TaskAPIState& s) { state = s; };
    api.start(0, false);
    ASSERT_TRUE(waitUntil([&] { return state.kind != TaskAPIState::Kind::stopped; }, 10'000));
    ASSERT_EQ(state.kind, TaskAPIState::Kind::running) << state.message.toStdString();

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

    QProcess client;
    client.setProcessEnvironment(environment);
    client.setWorkingDirectory(testsFolder);
    client.setProcessChannelMode(QProcess::MergedChannels);
    client.start(QStringLiteral("node"), {testsFolder + QStringLiteral("/QuorlinTasksMCPTests/mcp-e2e.mjs"), QStringLiteral(QUORLIN_TASKS_MCP_PATH)});
    ASSERT_TRUE(client.waitForStarted(10'000));
    // The task API answers on this thread, so the event loop runs while the client works.
    const bool finished = waitUntil([&] { return client.state() == QProcess::NotRunning; }, 120'000);
    if (!finished) {
        client.kill();
        client.waitForFinished();
    }
    const QString output = QString::fromUtf8(client.readAll());
    ASSERT_TRUE(finished) << "the client did not finish:\n" << output.toStdString();
    EXPECT_EQ(client.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(client.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("ok - end of input ends the server with status 0"))) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("not ok"))) << output.toStdString();

    // The tasks really live in the store behind the API.
    EXPECT_EQ(store.tasks().size(), 2);
    api.stop();
}
