/*
 * Tests finding, reading and stopping processes by their executable, first over a fake table and
 * then over /proc with real children. The fake fixes pids, paths and start times and records the
 * signals sent, so the selection rules and the order of signals can be compared exactly. The
 * fixture for real children starts them through one helper and ends whatever still runs after each
 * test. Both halves go through the same RunningExecutable functions, which take the table as their
 * last argument.
 */
#include "HaldenCore/Services/RunningExecutable.h"
#include "Platform/Linux/ProcProcessTable.h"

#include "Support/FakeProcessTable.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

// Seconds since the epoch with a fraction, the same unit as the table's start times.
double now() { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0; }

// --- the algorithms, over a told process table --------------------------------------------------

TEST(RunningExecutable, FindsProcessesOfTheExecutableButNeverItself) {
    QTemporaryDir dir;
    // The folder is resolved first because the results are resolved paths too: with a temporary
    // folder that is itself reached through a link, the comparison with path(20) below would fail.
    const QString tool = QFileInfo(dir.path()).canonicalFilePath() + "/tool";
    QFile::copy(QStandardPaths::findExecutable("true"), tool);
    ASSERT_TRUE(QFile::link(tool, dir.path() + "/tool-link"));

    auto table = std::make_shared<FakeProcessTable>();
    table->selfPid = 40;
    table->processes[1] = FakeProcessTable::running(tool);                         // below 2: never
    table->processes[10] = FakeProcessTable::running(tool);
    table->processes[20] = FakeProcessTable::running(dir.path() + "/tool-link");   // runs the link's target
    table->processes[30] = FakeProcessTable::running(QString("/usr/bin/other"));
    table->processes[40] = FakeProcessTable::running(tool);                        // the calling process
    table->processes[50] = FakeProcessTable::running(std::nullopt);                // path unreadable

    EXPECT_EQ(RunningExecutable::pids(tool, 0, table), (QList<qint32>{10, 20}));
    // Asking by the link gives the same pids as asking by its target, so both the question and the
    // table's paths are resolved before they are compared.
    EXPECT_EQ(RunningExecutable::pids(dir.path() + "/tool-link", 0, table), (QList<qint32>{10, 20}));
    EXPECT_EQ(table->startTimeReads, 0) << "no age is read without a minimum age";
    EXPECT_EQ(RunningExecutable::path(20, table), std::optional<QString>(tool));
    EXPECT_EQ(RunningExecutable::path(50, table), std::nullopt);
}

TEST(RunningExecutable, MinimumAgeNeedsAReadableStartTime) {
    auto table = std::make_shared<FakeProcessTable>();
    // There is no such file to resolve, so the paths have to match as they are written.
    const QString tool = "/usr/bin/tool-that-does-not-exist";
    table->processes[10] = FakeProcessTable::running(tool, now() - 100);
    table->processes[11] = FakeProcessTable::running(tool, now() - 5);
    table->processes[12] = FakeProcessTable::running(tool, std::nullopt);
    table->processes[13] = FakeProcessTable::running(tool, now() - 30.5);
    // With a minimum of 30 seconds, ages 100 and 30.5 pass and 5 is too young; pid 12 has no start
    // time, so its age cannot be shown and it is left out. Time passing during the test only makes
    // the processes older, so 30.5 cannot slip below the limit.
    EXPECT_EQ(RunningExecutable::pids(tool, 30, table), (QList<qint32>{10, 13}));
    // A negative minimum asks for no age at all, so even the process without a start time is
    // listed.
    EXPECT_EQ(RunningExecutable::pids(tool, -1, table), (QList<qint32>{10, 11, 12, 13}));
}

TEST(RunningExecutable, StopTerminatesThenKillsSurvivorsAtTheDeadline) {
    struct Case {
        const char* name;
        bool ignoresTerminate;
        double timeout;
        bool expectKill;
        qint64 maxMs;
    };
    // The upper limits show when stop returns: long before the 5 second time-out if the process
    // ends at terminate, soon after 0.3 seconds if it has to be killed, and almost at once with a
    // zero time-out, where terminate is still sent before kill.
    const QList<Case> cases = {
        {"ends at terminate", false, 5.0, false, 300},
        {"ignores terminate", true, 0.3, true, 1000},
        {"zero time-out", true, 0.0, true, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto table = std::make_shared<FakeProcessTable>();
        table->processes[7] = FakeProcessTable::running(QString("/bin/x"));
        table->processes[7].ignoresTerminate = c.ignoresTerminate;
        QElapsedTimer timer;
        timer.start();
        RunningExecutable::stop({7}, c.timeout, table);
        EXPECT_LT(timer.elapsed(), c.maxMs);
        EXPECT_EQ(table->signalsSent.first(), qMakePair(qint32(7), ProcessTable::Signal::terminate));
        EXPECT_EQ(table->signalsSent.size(), c.expectKill ? 2 : 1);
        EXPECT_FALSE(table->isAlive(7));
        // The lower limit proves that the kill waited for the 0.3 second deadline, with 20 ms of
        // slack.
        if (c.ignoresTerminate && c.timeout > 0) {
            EXPECT_GE(timer.elapsed(), 280);
        }
    }
    auto table = std::make_shared<FakeProcessTable>();
    RunningExecutable::stop({}, 5, table);
    EXPECT_TRUE(table->signalsSent.isEmpty());
}

// --- the /proc process table, with real child processes ------------------------------------------

class ProcProcessTableTest : public ::testing::Test {
protected:
    // Runs after a failed assertion as well, so no sleeping child outlives its test. Each child is
    // killed and waited for before its QProcess is deleted, since QProcess warns when it is
    // destroyed with its process still running.
    void TearDown() override {
        for (QProcess* p : children) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(3000);
            }
            delete p;
        }
    }
    // The fixture owns the returned process, so tests must not delete it. An empty environment
    // means that the child inherits the one of the test.
    QProcess* spawn(const QString& program, const QStringList& arguments, const QProcessEnvironment& env = {}) {
        auto* p = new QProcess;
        children.append(p);
        if (!env.isEmpty()) p->setProcessEnvironment(env);
        p->start(program, arguments);
        p->waitForStarted(5000);
        return p;
    }
    std::shared_ptr<ProcProcessTable> table = std::make_shared<ProcProcessTable>();
    QList<QProcess*> children;
};

TEST_F(ProcProcessTableTest, FindsAChildByItsExecutableAndReadsItsArguments) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUORLIN_TEST_SECRET", "do-not-show");
    const QString sh = QFileInfo(QStandardPaths::findExecutable("sh")).canonicalFilePath();
    // The ":" after sleep leaves the shell one more command to run, so it has no reason to replace
    // itself with sleep and the pid keeps sh as its executable. The empty argument between "a" and
    // "b" must come back as an empty string, not vanish.
    QProcess* child = spawn(sh, {"-c", "sleep 30; :", "a", "", "b"}, env);
    const qint32 pid = qint32(child->processId());

    EXPECT_TRUE(RunningExecutable::pids(sh, 0, table).contains(pid));
    EXPECT_FALSE(RunningExecutable::pids(sh, 3600, table).contains(pid)) << "younger than an hour";
    EXPECT_EQ(RunningExecutable::path(pid, table), std::optional<QString>(sh));

    const auto arguments = RunningExecutable::arguments(pid, table);
    ASSERT_TRUE(arguments.has_value());
    EXPECT_EQ(arguments->mid(1), (QStringList{"-c", "sleep 30; :", "a", "", "b"}));
    // The variable was put in the child's environment only, so finding its value here would mean
    // that more than the arguments was read.
    EXPECT_FALSE(arguments->join(' ').contains("do-not-show"));

    const auto started = table->startTime(pid);
    ASSERT_TRUE(started.has_value());
    EXPECT_NEAR(*started, now(), 5.0);
}

TEST_F(ProcProcessTableTest, TheCallingProcessIsNeverListed) {
    const QString self = QFileInfo("/proc/self/exe").canonicalFilePath();
    // Only the test's own pid is looked for, since another run of the same binary may rightly be
    // listed.
    EXPECT_FALSE(RunningExecutable::pids(self, 0, table).contains(table->currentProcessId()));
}

TEST_F(ProcProcessTableTest, VanishedProcessesGiveNone) {
    QProcess* child = spawn("true", {});
    const qint32 pid = qint32(child->processId());
    // Waiting also reaps the child, so its /proc entry is gone and not merely that of a zombie.
    child->waitForFinished(5000);
    EXPECT_EQ(RunningExecutable::path(pid, table), std::nullopt);
    EXPECT_EQ(RunningExecutable::arguments(pid, table), std::nullopt);
    EXPECT_FALSE(table->isAlive(pid));
}

// A child that ended at the terminate signal stays a zombie until its parent reaps it; that counts as ended,
// so stopping returns at once instead of waiting out the time-out.
TEST_F(ProcProcessTableTest, StopReturnsOnceChildrenEndEvenBeforeTheyAreReaped) {
    QProcess* child = spawn("sleep", {"30"});
    const qint32 pid = qint32(child->processId());
    ASSERT_TRUE(table->isAlive(pid));
    QElapsedTimer timer;
    timer.start();
    RunningExecutable::stop({pid}, 10, table);
    EXPECT_LT(timer.elapsed(), 2000);
    child->waitForFinished(3000);
    // QProcess reports an end by signal as a crash, which shows that sleep did not simply run out
    // its 30 seconds.
    EXPECT_EQ(child->exitStatus(), QProcess::CrashExit);
}

TEST_F(ProcProcessTableTest, StopKillsAProcessThatIgnoresTerminate) {
    // An empty trap makes the shell ignore TERM, so only the kill after the deadline can end this
    // loop.
    QProcess* child = spawn("sh", {"-c", "trap '' TERM; while :; do sleep 0.05; done"});
    const qint32 pid = qint32(child->processId());
    QTest::qWait(100); // let the shell install its trap
    RunningExecutable::stop({pid}, 0.3, table);
    ASSERT_TRUE(child->waitForFinished(3000));
    EXPECT_FALSE(table->isAlive(pid));
}

TEST(ProcProcessTable, StatFieldsSurviveOddCommandNames) {
    // A command name may hold spaces and brackets, so the fields begin after the last closing
    // bracket. Here the name is "we ird) (x)", the first field is the state S and the next is the
    // parent's pid 1.
    const auto fields = ProcProcessTable::statFields("123 (we ird) (x)) S 1 123 123 0 -1 4194560");
    ASSERT_TRUE(fields.has_value());
    EXPECT_EQ(fields->first(), "S");
    EXPECT_EQ(fields->at(1), "1");
    EXPECT_FALSE(ProcProcessTable::statFields("garbage").has_value());
}

} // namespace
