/*
 * Runs small bash scripts through KanataShell::run and checks the status, the merged output and
 * the time-out flag that come back. The scripts live in temporary folders, so no installed kanata
 * is needed. The last tests give lastLines plain text and look up bundled files with
 * HaldenCoreResources::url, first beside the test executable and then in folders the test passes
 * in.
 */
#include "HaldenCore/Keyboard/HaldenCoreResources.h"
#include "HaldenCore/Keyboard/KanataShell.h"
#include "KeyboardTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

TEST(KanataShell, RunsWithMergedOutputAndExitStatus) {
    QTemporaryDir dir;
    const QString script = writeScript(dir.filePath("tool"), "echo out; echo err >&2; exit 3\n");
    const auto result = KanataShell::run(script, {}, std::nullopt, 5s);
    EXPECT_EQ(result.status, 3);
    // Checked by containment, so the result does not depend on how the two streams interleave.
    EXPECT_TRUE(result.output.contains("out\n"));
    EXPECT_TRUE(result.output.contains("err\n"));
    EXPECT_FALSE(result.timedOut);
}

TEST(KanataShell, ArgumentsReachTheProgramUnchangedWithoutAShell) {
    QTemporaryDir dir;
    // Prints each argument in its own brackets, which makes the boundaries visible: a shell in
    // between would split "a b", expand $(id) or end the command at the semicolon.
    const QString script = writeScript(dir.filePath("tool"), "for a in \"$@\"; do printf '[%s]' \"$a\"; done\n");
    const auto result = KanataShell::run(script, {"a b", "$(id)", "'\"\\", ";"}, std::nullopt, 5s);
    EXPECT_EQ(result.output, "[a b][$(id)]['\"\\][;]");
}

TEST(KanataShell, GivenEnvironmentReplacesOursAndStandardInputIsEmpty) {
    QTemporaryDir dir;
    qputenv("QUORLIN_SHELL_TEST", "inherited");
    // cat returns only at end of input, so a standard input left open would hold the script until
    // the 5 s limit; anything readable there would show up after the brackets.
    const QString script = writeScript(dir.filePath("tool"), "echo \"[$QUORLIN_SHELL_TEST][$ONLY]\"; cat\n");
    const auto replaced = KanataShell::run(script, {}, QMap<QString, QString>{{"ONLY", "given"}}, 5s);
    EXPECT_EQ(replaced.output, "[][given]\n");
    const auto inherited = KanataShell::run(script, {}, std::nullopt, 5s);
    EXPECT_EQ(inherited.output, "[inherited][]\n");
    qunsetenv("QUORLIN_SHELL_TEST");
}

TEST(KanataShell, MissingProgramGivesMinusOneAndAReason) {
    const auto result = KanataShell::run("/nonexistent/kanata", {}, std::nullopt, 5s);
    EXPECT_EQ(result.status, -1);
    EXPECT_FALSE(result.output.isEmpty());
}

TEST(KanataShell, LargeOutputCompletes) {
    QTemporaryDir dir;
    // Five million bytes are far more than a pipe buffers, so the script can finish only if its
    // output is drained while it runs.
    const QString script = writeScript(dir.filePath("tool"), "head -c 5000000 /dev/zero | tr '\\0' x\n");
    const auto result = KanataShell::run(script, {}, std::nullopt, 20s);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.output.size(), 5000000);
}

TEST(KanataShell, ProgramIgnoringTerminateIsKilledAfterItsTimeOut) {
    QTemporaryDir dir;
    // An empty trap makes bash ignore SIGTERM, so the loop ends only by SIGKILL.
    const QString script = writeScript(dir.filePath("tool"), "trap '' TERM\necho started\nwhile true; do sleep 0.05; done\n");
    QElapsedTimer timer;
    timer.start();
    const auto result = KanataShell::run(script, {}, std::nullopt, 300ms);
    // The 300 ms limit is followed by about 2000 ms of grace before the kill. With the tolerances,
    // the run must take from 2200 ms to just under 3800 ms.
    EXPECT_LT(timer.elapsed(), 300 + 2000 + 1500);
    EXPECT_GE(timer.elapsed(), 300 + 2000 - 100);
    EXPECT_EQ(result.status, -1);
    EXPECT_TRUE(result.timedOut);
    // Output from before the kill is kept, and the time-out message is added to it.
    EXPECT_TRUE(result.output.startsWith("started\n"));
    EXPECT_TRUE(result.output.contains("did not finish within"));
}

TEST(KanataShell, LastLines) {
    struct Case {
        QString text;
        int count;
        QString expected;
    };
    // Blank lines are dropped and the rest trimmed before counting. In the first case a, b and c
    // remain, and the last 2 joined by a space give "b c". Unicode separators and form feeds end a
    // line too.
    const Case cases[] = {
        {"a\n\n  b  \r\nc\n", 2, "b c"},
        {"", 3, ""},
        {"one\ntwo", 5, "one two"},
        {"x\r\ny\u2028z\u0085w\fv", 3, "z w v"},
        {" \t \n\u00a0last\u00a0\n", 1, "last"},
        {"a\nb", 0, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(KanataShell::lastLines(c.text, c.count), c.expected) << c.text.toStdString();
}

TEST(HaldenCoreResources, FindsTheBundleBesideTheExecutable) {
    const auto script = HaldenCoreResources::url("kanata-service", "sh");
    ASSERT_TRUE(script.has_value());
    EXPECT_EQ(QFileInfo(*script).absolutePath(),
              QCoreApplication::applicationDirPath() + "/" + HaldenCoreResources::bundleName);
    EXPECT_TRUE(HaldenCoreResources::url("beginner", "kbd").has_value());
    EXPECT_TRUE(HaldenCoreResources::url("default", "kbd").has_value());
    EXPECT_FALSE(HaldenCoreResources::url("missing", "kbd").has_value());
}

TEST(HaldenCoreResources, FirstFolderWithTheFileWinsAndSubfoldersCount) {
    QTemporaryDir first, second;
    // x.kbd is in both folders with different content, so the content tells which folder was used.
    writeFileBytes(second.filePath("Quorlin_HaldenCore.bundle/x.kbd"), "second");
    writeFileBytes(second.filePath("Quorlin_HaldenCore.bundle/sub/y.txt"), "y");
    writeFileBytes(first.filePath("Quorlin_HaldenCore.bundle/x.kbd"), "first");
    const QStringList folders{"/nonexistent", first.path(), second.path()};
    EXPECT_EQ(readFileBytes(*HaldenCoreResources::url("x", "kbd", std::nullopt, folders)), "first");
    EXPECT_EQ(HaldenCoreResources::url("y", "txt", QString("sub"), folders), second.filePath("Quorlin_HaldenCore.bundle/sub/y.txt"));
    // Without the subfolder argument the search does not descend, so sub/y.txt stays unfound.
    EXPECT_FALSE(HaldenCoreResources::url("y", "txt", std::nullopt, folders).has_value());
}
