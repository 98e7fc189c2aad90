// The built Quorlin executable, started as a user would, on this test's own virtual display.
#include "RunningQuorlin.h"
#include "Platform/Linux/ProcProcessTable.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <csignal>
#include <thread>

namespace {

QJsonObject readJson(const QString& path) { return QJsonDocument::fromJson(readFileBytes(path)).object(); }

} // namespace

TEST(QuorlinProcess, StartsLoadsReloadsOnDiskChangesAndQuitsCleanlyOnSigterm) {
    ASSERT_TRUE(QFile::exists(quorlinExecutable())) << quorlinExecutable().toStdString();
    QTemporaryDir home;
    const QString folder = home.filePath("data/Quorlin");
    QDir().mkpath(folder);
    const QString configFile = folder + "/config.json";
    QJsonObject general{{"cheatSheetHoldDelay", 2.5}, {"enableCheatSheet", false}};
    writeFileBytes(configFile, QJsonDocument(QJsonObject{{"general", general}}).toJson());

    RunningQuorlin app(home);
    ASSERT_TRUE(app.waitForOutput("ModuleCoordinator started")) << app.output.toStdString();
    const qint64 startupMs = app.clock.elapsed();
    std::printf("[ startup  ] exec to \"ModuleCoordinator started\": %lld ms\n", static_cast<long long>(startupMs));
    EXPECT_TRUE(app.output.contains("Launched Quorlin")) << app.output.toStdString();
    ASSERT_TRUE(app.waitForOutput("Startup complete")) << app.output.toStdString();
    EXPECT_TRUE(app.output.contains("Watching " + configFile + " for changes")) << app.output.toStdString();

    // The application writes the file back once after loading it (defaults filled in); an edit made before
    // that write would be replaced by it, as it would for a user.
    waitUntil([&] { return readJson(configFile).contains("webSearch"); }, 3000);
    // A change on disk reaches the running application as one reload pass.
    general["cheatSheetHoldDelay"] = 3.5;
    writeFileBytes(configFile, QJsonDocument(QJsonObject{{"general", general}}).toJson());
    ASSERT_TRUE(app.waitForOutput("Configuration reload pass")) << app.output.toStdString();

    ::kill(app.process.processId(), SIGTERM);
    ASSERT_TRUE(app.process.waitForFinished(15000));
    app.output += QString::fromUtf8(app.process.readAll());
    EXPECT_EQ(app.process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(app.process.exitCode(), 0) << app.output.toStdString();
    EXPECT_TRUE(app.output.contains("Terminating gracefully")) << app.output.toStdString();
    // Saved at quit: the value loaded from the file the user edited, the untouched values kept.
    const QJsonObject saved = readJson(configFile).value("general").toObject();
    EXPECT_EQ(saved.value("cheatSheetHoldDelay").toDouble(), 3.5);
    EXPECT_EQ(saved.value("enableCheatSheet").toBool(true), false);
    EXPECT_TRUE(QFile::exists(folder + "/shortcuts.json"));
}

TEST(QuorlinProcess, SigintEndsThroughTheSameQuitSequence) {
    QTemporaryDir home;
    RunningQuorlin app(home);
    ASSERT_TRUE(app.waitForOutput("ModuleCoordinator started")) << app.output.toStdString();
    ::kill(app.process.processId(), SIGINT);
    ASSERT_TRUE(app.process.waitForFinished(15000));
    app.output += QString::fromUtf8(app.process.readAll());
    EXPECT_EQ(app.process.exitCode(), 0);
    EXPECT_TRUE(app.output.contains("Terminating gracefully")) << app.output.toStdString();
    // A first start writes the configuration with its defaults.
    EXPECT_TRUE(readJson(home.filePath("data/Quorlin/config.json")).contains("general"));
}

// A SIGTERM at any moment of the start-up ends it through the quit sequence (not by the alarm that ends a stuck
// quit); the early moments, when the first events are handled inside the start-up, most densely. A signal before
// main() has caught it ends the process at once, before anything was made.
TEST(QuorlinProcess, SigtermAtAnyMomentOfTheStartUpEndsItCleanly) {
    QList<int> delaysMs;
    for (int ms = 0; ms <= 150; ms += 4) delaysMs << ms;
    for (int ms = 175; ms <= 400; ms += 25) delaysMs << ms;
    qint64 longestMs = 0;
    for (const int delayMs : delaysMs) {
        SCOPED_TRACE(delayMs);
        QTemporaryDir home;
        QProcess app;
        app.setProcessEnvironment(isolatedEnvironment(home));
        app.setProcessChannelMode(QProcess::MergedChannels);
        app.start(quorlinExecutable(), {});
        ASSERT_TRUE(app.waitForStarted());
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        ::kill(pid_t(app.processId()), SIGTERM);
        QElapsedTimer clock;
        clock.start();
        const bool ended = app.waitForFinished(15000);
        longestMs = std::max(longestMs, clock.elapsed());
        if (!ended) app.kill(), app.waitForFinished();
        ASSERT_TRUE(ended);
        const QString output = QString::fromUtf8(app.readAll());
        if (app.exitStatus() == QProcess::CrashExit && app.exitCode() == SIGTERM) {
            EXPECT_FALSE(QFileInfo::exists(home.filePath("data/Quorlin"))) << "ended by the signal after it began";
            continue;
        }
        EXPECT_EQ(app.exitStatus(), QProcess::NormalExit) << "signal " << app.exitCode() << "\n" << output.toStdString();
        EXPECT_EQ(app.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("Terminating gracefully")) << output.toStdString();
    }
    std::printf("[ figure   ] longest time from SIGTERM to the end: %lld ms\n", static_cast<long long>(longestMs));
}

// The quit ends the dictation engine the application started, also one that is stopped or ignores the terminate
// request: after a short grace the application kills it itself, well within the quit's deadline (whose alarm would
// end it with status 142), and removes the discovery file the engine could not remove.
TEST(QuorlinProcess, TheQuitEndsItsDictationEngineAlsoAStoppedOrStubbornOne) {
    const struct {
        const char* label;
        bool ignoresTerminate;
        bool stopped;
    } cases[] = {{"an engine that ends on the request", false, false},
                 {"an engine ignoring SIGTERM", true, false},
                 {"a stopped engine", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir home;
        // A copy of its own, so that no other test's leftover-engine search meets it.
        const QString engineFolder = home.filePath("engine");
        ASSERT_TRUE(QDir().mkpath(engineFolder));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUORLIN_FAKE_ONDEL), engineFolder + "/ondel"));
        QFile::setPermissions(engineFolder + "/ondel", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        const QString data = home.filePath("data/Quorlin");
        ASSERT_TRUE(QDir().mkpath(data));
        writeFileBytes(data + "/config.json", R"({"transcription": {"enabled": true}})");
        QProcessEnvironment env = isolatedEnvironment(home);
        env.insert("QUORLIN_ONDEL_ENGINE", engineFolder);
        if (c.ignoresTerminate) env.insert("FAKE_ONDEL_IGNORE_SIGTERM", "1");
        const QString discovery = data + "/Ondel/local-api.json";

        RunningQuorlin app(home, env);
        static const QRegularExpression launched(QStringLiteral("Ondel engine launched, pid (\\d+)"));
        ASSERT_TRUE(waitUntil([&] { return launched.match(app.output).hasMatch() && QFileInfo::exists(discovery); }, 20000))
            << app.output.toStdString();
        const pid_t engine = launched.match(app.output).captured(1).toInt();
        if (c.stopped) {
            ASSERT_EQ(::kill(engine, SIGSTOP), 0);
        }
        QElapsedTimer quit;
        quit.start();
        ::kill(pid_t(app.process.processId()), SIGTERM);
        ASSERT_TRUE(app.process.waitForFinished(15000));
        const qint64 quitMs = quit.elapsed();
        app.output += QString::fromUtf8(app.process.readAll());
        const bool engineAlive = ProcProcessTable().isAlive(engine);
        if (engineAlive) ::kill(engine, SIGKILL);
        std::printf("[ figure   ] %s: SIGTERM to the end %lld ms\n", c.label, static_cast<long long>(quitMs));
        EXPECT_EQ(app.process.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(app.process.exitCode(), 0) << app.output.toStdString();
        EXPECT_FALSE(engineAlive) << "the engine ended before the application";
        EXPECT_FALSE(QFileInfo::exists(discovery));
        EXPECT_LT(quitMs, 4000);
        EXPECT_EQ(app.output.contains("did not end within"), c.ignoresTerminate || c.stopped) << app.output.toStdString();
    }
}

// A second start asks the running Quorlin to open its settings window and ends; no second tray icon.
TEST(QuorlinProcess, SecondStartOpensTheSettingsOfTheFirstAndExits) {
    QTemporaryDir home;
    RunningQuorlin first(home);
    ASSERT_TRUE(first.waitForOutput("Startup complete")) << first.output.toStdString();
    QProcess second;
    second.setProcessEnvironment(isolatedEnvironment(home));
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(quorlinExecutable(), {});
    ASSERT_TRUE(second.waitForFinished(15000));
    const QString said = QString::fromUtf8(second.readAll());
    EXPECT_EQ(second.exitCode(), 0) << said.toStdString();
    EXPECT_TRUE(said.contains("already running")) << said.toStdString();
    EXPECT_FALSE(said.contains("Startup complete")) << said.toStdString();
    EXPECT_TRUE(first.waitForOutput("Another start asked for the settings window")) << first.output.toStdString();
    EXPECT_EQ(first.process.state(), QProcess::Running);
}

// A first Quorlin that holds the lock but answers nothing (stopped here, as a hung one would be): a second start
// says so and exits instead of running a second copy.
TEST(QuorlinProcess, SecondStartWithASilentFirstSaysSoAndExits) {
    QTemporaryDir home;
    RunningQuorlin first(home);
    ASSERT_TRUE(first.waitForOutput("Startup complete")) << first.output.toStdString();
    ::kill(pid_t(first.process.processId()), SIGSTOP);
    QProcess second;
    second.setProcessEnvironment(isolatedEnvironment(home));
    second.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer clock;
    clock.start();
    second.start(quorlinExecutable(), {});
    const bool ended = second.waitForFinished(15000);
    ::kill(pid_t(first.process.processId()), SIGCONT);
    if (!ended) second.kill(), second.waitForFinished();
    ASSERT_TRUE(ended);
    const QString said = QString::fromUtf8(second.readAll());
    EXPECT_EQ(second.exitCode(), 1) << said.toStdString();
    EXPECT_TRUE(said.contains("Quorlin is already running but does not answer; no second copy is started.")) << said.toStdString();
    EXPECT_FALSE(said.contains("Launched Quorlin")) << said.toStdString();
    EXPECT_LT(clock.elapsed(), 6000);
}

// --help and --version answer without a display, and so does an option that is none of ours; a display that cannot
// be opened is one line and status 1.
TEST(QuorlinProcess, CommandLineAnswersAndUnopenableDisplay) {
    QTemporaryDir home;
    QProcessEnvironment env = isolatedEnvironment(home);
    env.remove("DISPLAY");
    const auto run = [&](const QStringList& arguments, const QProcessEnvironment& environment) {
        QProcess p;
        p.setProcessEnvironment(environment);
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(quorlinExecutable(), arguments);
        EXPECT_TRUE(p.waitForFinished(15000));
        return std::pair{p.exitCode(), QString::fromUtf8(p.readAll())};
    };
    const auto [versionCode, version] = run({"--version"}, env);
    EXPECT_EQ(versionCode, 0);
    EXPECT_TRUE(version.startsWith("Quorlin " QUORLIN_VERSION)) << version.toStdString();
    const auto [helpCode, help] = run({"--help"}, env);
    EXPECT_EQ(helpCode, 0);
    EXPECT_TRUE(help.contains("--version") && help.contains("productivity suite")) << help.toStdString();
    EXPECT_FALSE(help.contains("platform")) << "the toolkit's own options are not listed";

    // What is none of ours is said so, with the options, before anything starts; the toolkit's options pass.
    const struct {
        QStringList arguments;
        int code;
        QString says;
    } lines[] = {
        {{"--bogus"}, 1, "Quorlin: Unknown option 'bogus'.\n\n" + help},
        {{"-x"}, 1, "Quorlin: Unknown option 'x'.\n\n" + help},
        {{"stray"}, 1, "Quorlin: Unexpected argument 'stray'.\n\n" + help},
        {{"--version", "--bogus"}, 1, "Quorlin: Unknown option 'bogus'.\n\n" + help},
        {{"-platform", "xcb", "--version"}, 0, version},
        {{"--reverse", "-style", "Fusion", "-v"}, 0, version},
    };
    for (const auto& line : lines) {
        SCOPED_TRACE(line.arguments.join(' ').toStdString());
        const auto [lineCode, said] = run(line.arguments, env);
        EXPECT_EQ(lineCode, line.code);
        EXPECT_EQ(said, line.says);
    }

    env.insert("DISPLAY", ":987");
    const auto [code, said] = run({}, env);
    EXPECT_EQ(code, 1);
    EXPECT_EQ(said, "Quorlin: Cannot open the X display \":987\".\n");
    env.remove("DISPLAY");
    const auto [unsetCode, unset] = run({}, env);
    EXPECT_EQ(unsetCode, 1);
    EXPECT_EQ(unset, "Quorlin: No X display: DISPLAY is not set.\n");
}
