#include "HaldenCore/Config/ConfigManager.h"

#include "Support/ChildTestRun.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>

namespace {

const char* const folderVariable = "QUORLIN_SAVE_LOOP_FOLDER";

// A configuration big enough that each write takes a while; `round` tells the versions apart.
HaldenConfig version(int round) {
    HaldenConfig c;
    c.aiProcessing.didUpgradeTerminalCommandsOutput = true;
    c.aiProcessing.didUpgradeExplainInput = true;
    for (int i = 0; i < 200; ++i) {
        CustomAIAction action;
        action.id = QStringLiteral("action.%1").arg(i);
        action.displayName = QStringLiteral("Action %1").arg(i);
        action.systemPrompt = QString(1500, QLatin1Char('a' + i % 26));
        c.aiProcessing.customActions.append(action);
    }
    c.general.cheatSheetHoldDelay = round;
    return c;
}

// The child: saves config.json over and over until it is killed.
TEST(ConfigSaveLoopChild, SavesUntilKilled) {
    if (ChildTestRun::role() != QStringLiteral("save-loop")) GTEST_SKIP() << "runs as a child process";
    ConfigManager manager(qEnvironmentVariable(folderVariable));
    for (int round = 1;; ++round) {
        manager.setConfig(version(round));
        manager.save();
        if (round == 1) {
            fputs("saving\n", stdout);
            fflush(stdout);
        }
    }
}

// Killed at random moments, the saving process leaves config.json whole (the old or a new version, never a part)
// and no temporary file behind.
TEST(ConfigSaveReliability, KilledWhileSavingLeavesAWholeFile) {
    if (!ChildTestRun::role().isEmpty()) GTEST_SKIP() << "runs in the parent process only";
    QTemporaryDir dir;
    QProcessEnvironment env;
    env.insert(QString::fromLatin1(folderVariable), dir.path());
    QRandomGenerator random(20240601);
    int lastRound = 0;
    int leftovers = 0;
    for (int kill = 0; kill < 40; ++kill) {
        QProcess child;
        ChildTestRun::start(child, QStringLiteral("ConfigSaveLoopChild.*"), QStringLiteral("save-loop"), env);
        ASSERT_TRUE(child.waitForStarted(10000));
        // Wait for the first save, then a random moment within the next several writes.
        ASSERT_TRUE(waitUntil([&] { return child.readAllStandardOutput().contains("saving") || child.state() != QProcess::Running; }, 20000));
        QThread::msleep(random.bounded(1, 120));
        ::kill(pid_t(child.processId()), SIGKILL);
        ASSERT_TRUE(child.waitForFinished(10000));

        const auto onDisk = Json::decode<HaldenConfig>(readFileBytes(dir.filePath("config.json")));
        ASSERT_TRUE(onDisk.has_value()) << "kill " << kill << ": " << onDisk.error().description().toStdString();
        const int round = int(onDisk->general.cheatSheetHoldDelay);
        EXPECT_GE(round, 1);
        // (Built-in web sites get fresh identifiers in every process, so the sections written here are compared.)
        ASSERT_EQ(onDisk->aiProcessing, version(round).aiProcessing) << "kill " << kill << ": a mixture of versions";
        ASSERT_EQ(onDisk->general, version(round).general) << "kill " << kill;
        lastRound = round;

        // Only a temporary file may remain (killed before its rename), under the hidden name a later load
        // removes; that load reads the saved version.
        for (const QString& name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
            if (name != "config.json" && name != "shortcuts.json" && name != "config.last-good.json") {
                ++leftovers;
                EXPECT_TRUE(QRegularExpression("^\\.(config|shortcuts|config\\.last-good)\\.json\\.tmp-[A-Za-z0-9]{6}$").match(name).hasMatch())
                    << "left behind: " << name.toStdString();
            }
        }
        {
            ConfigManager later(dir.path());
            EXPECT_EQ(later.config().aiProcessing, version(round).aiProcessing);
            EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
                      (QStringList{"config.json", "config.last-good.json", "shortcuts.json"}));
        }
    }
    RecordProperty("temporaryFilesLeftByKills", leftovers);
    // A later start reads what the last process saved.
    ConfigManager manager(dir.path());
    EXPECT_EQ(manager.config().general.cheatSheetHoldDelay, lastRound);
    EXPECT_TRUE(QDir(dir.path()).entryList({"*.corrupt-*"}).isEmpty());
}

} // namespace
