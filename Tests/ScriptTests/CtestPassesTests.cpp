// scripts/ctest-passes on a small ctest project: which tests run again, and what the summary names.
#include "Support/TestFolders.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A test that fails its first `failures` runs (printing a GoogleTest-like failure), then passes; every run is
// counted in a file named after it.
QString countedTest(const QString& name, int failures, bool x11) {
    QString test = QStringLiteral(
        "add_test(NAME %1 COMMAND sh -c \"n=$(cat ${CMAKE_BINARY_DIR}/%1.runs 2>/dev/null || echo 0); "
        "echo $((n+1)) > ${CMAKE_BINARY_DIR}/%1.runs; [ $n -ge %2 ] || { echo '%1.cpp:7: Failure'; "
        "echo 'Expected: ready on run '$n; exit 1; }\")\n")
                       .arg(name)
                       .arg(failures);
    if (x11) test += QStringLiteral("set_tests_properties(%1 PROPERTIES LABELS x11)\n").arg(name);
    return test;
}

struct Case {
    const char* label;
    int headlessFailures;     // runs before the headless test passes
    int x11Failures;          // runs before the X11 test passes
    int headlessRuns;         // expected runs
    int x11Runs;
    bool passes;
    const char* summary;      // expected line of the summary; empty: no summary at all
};

class CtestPasses : public ::testing::TestWithParam<Case> {};

} // namespace

TEST_P(CtestPasses, RetriesOnlyFailedX11TestsAndNamesThem) {
    const Case c = GetParam();
    QTemporaryDir dir;
    writeFileBytes(dir.filePath("CMakeLists.txt"),
                   ("cmake_minimum_required(VERSION 3.20)\nproject(tiny NONE)\nenable_testing()\n" +
                    countedTest("headless", c.headlessFailures, false) + countedTest("screen", c.x11Failures, true))
                       .toUtf8());
    const QString build = dir.filePath("build");
    ASSERT_EQ(QProcess::execute(QStandardPaths::findExecutable("cmake"), {"-S", dir.path(), "-B", build, "-Wno-dev"}), 0);

    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral(QUORLIN_TEST_SOURCE_DIR "/scripts/ctest-passes"), {build, "2"});
    ASSERT_TRUE(script.waitForFinished(60000));
    const QString output = QString::fromUtf8(script.readAll());

    EXPECT_EQ(script.exitCode() == 0, c.passes) << output.toStdString();
    EXPECT_EQ(readFileBytes(build + "/headless.runs").trimmed().toInt(), c.headlessRuns) << output.toStdString();
    EXPECT_EQ(readFileBytes(build + "/screen.runs").trimmed().toInt(), c.x11Runs) << output.toStdString();
    const qsizetype summary = output.indexOf("Retried X11 tests");
    if (QByteArray(c.summary).isEmpty()) {
        EXPECT_EQ(summary, -1) << output.toStdString();
        return;
    }
    ASSERT_NE(summary, -1) << output.toStdString();
    const QString tail = output.mid(summary);
    EXPECT_TRUE(tail.contains(QString::fromUtf8(c.summary))) << tail.toStdString();
    // The first failure is the one shown, not a later run's.
    EXPECT_TRUE(tail.contains("screen.cpp:7: Failure")) << tail.toStdString();
    EXPECT_TRUE(tail.contains("Expected: ready on run 0")) << tail.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CtestPasses,
    ::testing::Values(Case{"AllPass", 0, 0, 1, 1, true, ""},
                      // A headless failure is final: no second run hides it.
                      Case{"HeadlessFailsOnce", 1, 0, 1, 1, false, ""},
                      // A flaky X11 test passes on its second run, and is still named.
                      Case{"X11PassesOnItsSecondRun", 0, 1, 1, 2, true, "screen: passed on a retry"},
                      // Three runs at most.
                      Case{"X11FailsEveryRun", 0, 5, 1, 3, false, "screen: failed every run"}),
    [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.label); });
