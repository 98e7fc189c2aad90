/*
 * Runs GitRunner against the real git and against small shell scripts put in its place, and checks
 * the boolean its callback delivers. runAndWait turns the asynchronous run into a blocking call,
 * while runSync drives git directly through QProcess to prepare a repository and to read back what
 * was committed.
 */
#include "CommandPalette/Integrations/GitRunner.h"

#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

namespace {

QString runSync(const QString& folder, const QStringList& args) {
    QProcess p;
    p.setWorkingDirectory(folder);
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(QStringLiteral("git"), args);
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAll()).trimmed();
}

std::optional<bool> runAndWait(GitRunner& runner, const QStringList& args, const QString& folder) {
    std::optional<bool> outcome;
    runner.run(args, folder, QStringLiteral("Test"), [&](bool ok) { outcome = ok; });
    // If no callback comes within 20 seconds the result stays nullopt, which equals neither true
    // nor false, so both kinds of expectation fail.
    waitUntil([&] { return outcome.has_value(); }, 20000);
    return outcome;
}

QString writeScript(const QTemporaryDir& dir, const QString& body) {
    const QString path = dir.filePath(QStringLiteral("fake-git"));
    writeFileBytes(path, ("#!/bin/sh\n" + body + "\n").toUtf8());
    // Without the execute permission the script could not be started as a program.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

} // namespace

TEST(GitRunner, ReportsSuccessAndFailureOfRealGit) {
    QTemporaryDir dir;
    const QString repo = dir.filePath(QStringLiteral("repo with space"));
    QDir().mkpath(repo);
    runSync(repo, {"init", "-q"});
    runSync(repo, {"config", "user.email", "t@example.test"});
    runSync(repo, {"config", "user.name", "Test"});
    writeFileBytes(repo + "/a.txt", "hello");

    GitRunner runner;
    EXPECT_EQ(runAndWait(runner, {"add", "-A"}, repo), true);
    // The message reaches git as one argument, never through a shell.
    EXPECT_EQ(runAndWait(runner, {"commit", "-m", "$(touch pwned) `x`; echo"}, repo), true);
    EXPECT_EQ(runSync(repo, {"log", "-1", "--format=%s"}), "$(touch pwned) `x`; echo");
    EXPECT_FALSE(QFile::exists(repo + "/pwned"));
    // Nothing to commit: git exits non-zero.
    EXPECT_EQ(runAndWait(runner, {"commit", "-m", "again"}, repo), false);
    EXPECT_EQ(runAndWait(runner, {"status"}, dir.filePath("missing")), false);
}

TEST(GitRunner, MissingExecutableFails) {
    GitRunner runner;
    runner.setExecutable(QStringLiteral("/nonexistent/git"));
    EXPECT_EQ(runAndWait(runner, {"status"}, QDir::tempPath()), false);
}

TEST(GitRunner, NeverPromptsAndPassesTheFolderFirst) {
    QTemporaryDir dir;
    const QString record = dir.filePath("record");
    GitRunner runner;
    // arg() fills only %1; $1 to $3 have no percent sign and are left for the shell that runs the
    // script.
    runner.setExecutable(writeScript(dir, QStringLiteral("echo \"$GIT_TERMINAL_PROMPT|$1|$2|$3\" > '%1'").arg(record)));
    EXPECT_EQ(runAndWait(runner, {"pull"}, "/some folder"), true);
    EXPECT_EQ(readFileBytes(record).trimmed(), "0|-C|/some folder|pull");
}

TEST(GitRunner, KillsAProcessThatOutlivesTheTimeout) {
    QTemporaryDir dir;
    GitRunner runner;
    // exec replaces the shell with sleep, so killing the one process leaves no child sleeping on.
    runner.setExecutable(writeScript(dir, QStringLiteral("exec sleep 30")));
    runner.setTimeoutMs(200);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(runAndWait(runner, {"push"}, QDir::tempPath()), false);
    // The bound lies far above the 200 ms timeout and far below the 30 s sleep.
    EXPECT_LT(clock.elapsed(), 5000);
}
