/*
 * Runs the engine supervisor against a fake engine executable and checks what it launches, ends,
 * logs and leaves in the data folder. The fixture copies the fake into a temporary folder, steers
 * it through environment variables and reads back a launch file to which the fake adds a line per
 * launch. A test sets its variables first, then builds the supervisor with make(), calls start()
 * and polls with waitUntil for a state or a launch count. Some tests place further processes
 * beside the supervised engine: a leftover, one of another data folder, or a child run of this
 * program that gets killed. The last test launches nothing and checks how the engine folder is
 * looked up.
 */
#include "VoiceTranscription/Ondel/OndelEngine.h"

#include "Platform/Linux/ProcProcessTable.h"

#include "Support/ChildTestRun.h"
#include "Support/FakeProcessTable.h"
#include "Support/LogCapture.h"
#include "Support/TestFolders.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

#include <sys/stat.h>

namespace {

// Sets environment variables for the engines this test launches, and removes them again.
class EngineEnvironment {
public:
    // Unsets the names given to set(); a value the variable had before is not put back. A name set
    // twice is unset twice, which does no harm.
    ~EngineEnvironment() {
        for (const QByteArray& name : m_names) qunsetenv(name.constData());
    }
    void set(const char* name, const QByteArray& value) {
        // This changes the test process's own environment, which an engine copies when it is
        // launched. An engine already running does not see the change, so set() has to come before
        // start().
        qputenv(name, value);
        m_names.append(name);
    }

private:
    QList<QByteArray> m_names;
};

// One line of the launch file: process id, time of launch in milliseconds, and whether the
// discovery file existed at that moment. The line "4711 250 1" gives pid 4711, atMs 250 and
// discoveryPresent true.
struct Launch {
    qint64 pid = 0;
    qint64 atMs = 0;
    bool discoveryPresent = false;
};

// A pid of 0 or below counts as not alive without a look at the process table. This also guards
// the clean-up kills below, because kill() with pid 0 would signal the test's whole process group.
bool alive(qint64 pid) { return pid > 0 && ProcProcessTable().isAlive(qint32(pid)); }

// The order of the members matters. The paths are built from temporary, so it comes first; engine
// comes last, so it is destroyed first, while the log capture, the environment and the folder
// still exist.
struct EngineFixture : ::testing::Test {
    QTemporaryDir temporary;
    // Only the path is set here. The supervisor creates the folder itself, and a test that needs a
    // file in it beforehand calls mkpath first.
    QString data = temporary.filePath("Ondel");
    QString engineFolder = temporary.filePath("engine");
    QString launches = temporary.filePath("launches.txt");
    EngineEnvironment environment;
    LogCapture log{QStringLiteral("com.quorlin.VoiceTranscription")};
    std::unique_ptr<OndelEngine> engine;

    // Scaled so that 1 s becomes 20 ms.
    static OndelEngine::Timing quickTiming() {
        OndelEngine::Timing t;
        t.readinessTimeout = 2;
        t.probeInterval = 0.02;
        // A run that stays healthy this long clears the count of restarts; a shorter one leaves it
        // standing.
        t.healthyReset = 0.6;
        // Five delays allow five restarts after the first launch, so an engine that keeps quitting
        // is launched six times before the state becomes failed. The delays add up to 0.96 s.
        t.restartDelays = {0.02, 0.04, 0.1, 0.2, 0.6};
        t.killGrace = 0.3;
        // Differs from killGrace, so the 0.5 s in the log line of the quit shows which of the two
        // graces was applied.
        t.quitGrace = 0.5;
        t.leftoverGrace = 0.3;
        t.healthCheckInterval = 0.1;
        return t;
    }

    void SetUp() override {
        // A copy of its own, so the leftover-engine search of a test running beside this one never meets it.
        ASSERT_TRUE(QDir().mkpath(engineFolder));
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUORLIN_FAKE_ONDEL), executable()));
        // Set explicitly, because the launch needs the owner's execute permission whatever mode
        // the copy came out with.
        QFile::setPermissions(executable(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // Applies to the engines the supervisor launches. Tests that start a further engine by
        // hand give it another file, so that launchLines() counts supervised launches alone.
        environment.set("FAKE_ONDEL_LAUNCHES", launches.toUtf8());
    }
    QString executable() const { return QDir(engineFolder).filePath("ondel"); }

    // Builds a new supervisor from the current value of data, so a test may change that member
    // before the call. An empty locate selects the search in engineFolder. A supervisor from an
    // earlier call is destroyed only after the new one has been constructed.
    OndelEngine& make(OndelEngine::Timing timing = quickTiming(),
                      std::function<std::optional<QString>()> locate = {}) {
        OndelEngine::Options options;
        options.dataDirectory = data;
        const QString folder = engineFolder;
        options.locateExecutable = locate ? locate : [folder] { return OndelEngine::executable(folder); };
        options.timing = timing;
        options.processTable = std::make_shared<ProcProcessTable>();
        engine = std::make_unique<OndelEngine>(options);
        return *engine;
    }

    // Reads the file anew on each call, so it can be polled while engines are still adding lines.
    // A line without exactly three parts is skipped, which covers the empty piece after the last
    // newline: "12 900 1\n" splits into two pieces and gives one Launch. Before the first launch
    // the list is empty.
    QList<Launch> launchLines() const {
        QList<Launch> out;
        for (const QByteArray& line : readFileBytes(launches).split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 3) out.append({parts[0].toLongLong(), parts[1].toLongLong(), parts[2] == "1"});
        }
        return out;
    }
    // Needs a supervisor from make(). It returns false when the time runs out, so callers assert
    // on it before they use the first launch line.
    bool waitForState(OndelEngine::State::Kind kind, int timeoutMs = 10000) {
        return waitUntil([&] { return engine->state().kind == kind; }, timeoutMs);
    }
    // The outcome brings its own full stop, as in "(It exited with status 3.); restarting". The
    // supervisor logs this line for an exit that is followed by a restart, so its count is the
    // number of restarts, not of exits.
    QString quitLine(const QString& outcome) const {
        return QStringLiteral("Ondel engine quit unexpectedly (%1); restarting").arg(outcome);
    }
};

TEST_F(EngineFixture, TwoStartsLaunchOneEngineWithItsArgumentEnvironmentAndLog) {
    make();
    engine->start();
    engine->start();
    // start() changes the state before it returns, while the launch itself comes later. The second
    // call finds the supervisor already starting and must not add a launch.
    EXPECT_EQ(engine->state(), OndelEngine::State::starting());
    ASSERT_TRUE(waitForState(OndelEngine::State::Kind::running));
    EXPECT_EQ(engine->state(), OndelEngine::State::running("fake-1.0"));
    // A condition that is never true turns waitUntil into a fixed pause, here to give a second
    // launch time to show up.
    waitUntil([] { return false; }, 200);
    ASSERT_EQ(launchLines().size(), 1);
    EXPECT_TRUE(QFileInfo::exists(QDir(data).filePath("local-api.json")));
    // The whole file is compared, so it must hold this one line and nothing else. The fake reports
    // the argument and the environment that reached it, and the pid must match the one in the
    // launch file.
    EXPECT_EQ(readFileBytes(QDir(data).filePath("engine.log")),
              QStringLiteral("fake ondel %1 launched: app, embedded=1\n").arg(launchLines().first().pid).toUtf8());
    // Qt's permission flags use one hexadecimal digit per class, so 0x0077 covers group and
    // others. It is not the octal notation of chmod.
    EXPECT_EQ(QFileInfo(data).permissions() & 0x0077, 0) << "the data folder is owner-only";
    EXPECT_TRUE(log.contains(QStringLiteral("Ondel engine launched, pid %1").arg(launchLines().first().pid)));
}

// A start stopped before its turn looks for no engine and reports nothing (without an engine in the build it
// would log that the engine is missing into whatever runs next); the next start launches the one engine.
TEST_F(EngineFixture, AStartStoppedBeforeItsTurnLooksForNothingAndTheNextStartLaunches) {
    // Counts the calls of the locator. The three calls below follow each other without a wait, so
    // the first start is withdrawn before its turn and only the last one may search.
    int looks = 0;
    const QString folder = engineFolder;
    make(quickTiming(), [&looks, folder] {
        ++looks;
        return OndelEngine::executable(folder);
    });
    engine->start();
    engine->stop();
    engine->start();
    ASSERT_TRUE(waitForState(OndelEngine::State::Kind::running));
    EXPECT_EQ(looks, 1);
    EXPECT_EQ(launchLines().size(), 1);
}

TEST_F(EngineFixture, QuickExitsAreRestartedWithGrowingDelaysThenGivenUp) {
    // Two ways for a run to end before it was ever healthy: the process exits by itself, or the
    // readiness time runs out and the supervisor terminates it, after which the fake exits with
    // status 0. Both must use up the same budget.
    const struct {
        const char* label;
        const char* variable;
        QByteArray value;
        QString outcome;
    } cases[] = {
        {"exits at once", "FAKE_ONDEL_EXIT", "3", QStringLiteral("It exited with status 3.")},
        {"never healthy, terminated", "FAKE_ONDEL_NEVER_HEALTHY", "1", QStringLiteral("It exited with status 0.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The launch file and the captured log start empty for each case; otherwise the counts of
        // six and five below would include the case before.
        QFile::remove(launches);
        log.clear();
        // Lives for one pass of the loop, so the variable of one case is gone before the next case
        // starts its engines.
        EngineEnvironment env;
        env.set(c.variable, c.value);
        OndelEngine::Timing timing = quickTiming();
        // Short, yet long enough for a loaded machine to start the fake: one ended before it runs exits by the
        // signal instead of its own status, and records no launch.
        timing.readinessTimeout = 1;
        make(timing);
        engine->start();
        // The second case needs about 7 s: six readiness waits of 1 s each and 0.96 s of delays.
        ASSERT_TRUE(waitForState(OndelEngine::State::Kind::failed, 20000));
        EXPECT_EQ(engine->state().message, QStringLiteral("The voice engine keeps quitting. ") + c.outcome);
        const QList<Launch> runs = launchLines();
        ASSERT_EQ(runs.size(), 6) << "a first launch and five restarts";
        // The gap between two launches contains the run as well as the delay, so only a lower
        // limit can be checked. For i = 3 the delay is restartDelays[2] = 0.1 s, so the gap must
        // be at least 100 - 5 = 95 ms.
        for (int i = 1; i < runs.size(); ++i)
            EXPECT_GE(runs[i].atMs - runs[i - 1].atMs, qint64(timing.restartDelays[i - 1] * 1000) - 5) << "restart " << i;
        // Six exits give five of these lines, because the sixth is reported with the text of the
        // failed state instead.
        EXPECT_EQ(log.count(quitLine(c.outcome)), 5);
        EXPECT_TRUE(log.contains(engine->state().message));
        waitUntil([] { return false; }, 300);
        EXPECT_EQ(launchLines().size(), 6) << "nothing after giving up";
    }
}

TEST_F(EngineFixture, ARunHealthyLongEnoughResetsTheRestartCount) {
    // Each run stays healthy past the reset time, so the count starts again and seven launches do not give up.
    environment.set("FAKE_ONDEL_EXIT_AFTER_HEALTHY_MS", "1000");
    OndelEngine::Timing timing = quickTiming();
    // The fake exits 1000 ms after it became healthy, which leaves 600 ms between the reset and
    // the exit.
    timing.healthyReset = 0.4;
    timing.readinessTimeout = 30; // each launch must come up, however slowly the machine starts it
    make(timing);
    engine->start();
    // Without a reset the supervisor would stop at six launches, so the seventh is the proof.
    ASSERT_TRUE(waitUntil([&] { return launchLines().size() >= 7; }, 30000));
    EXPECT_NE(engine->state().kind, OndelEngine::State::Kind::failed);
    EXPECT_GE(log.count(quitLine(QStringLiteral("It exited with status 3."))), 6);
}

TEST_F(EngineFixture, ShortHealthyRunsStillUseUpTheBudget) {
    // 50 ms of health is far below the reset time of 0.6 s. Reaching the running state must not
    // clear the count by itself, or an engine that crashes soon after each start would be
    // restarted for ever.
    environment.set("FAKE_ONDEL_EXIT_AFTER_HEALTHY_MS", "50");
    make();
    engine->start();
    ASSERT_TRUE(waitForState(OndelEngine::State::Kind::failed, 20000));
    EXPECT_EQ(launchLines().size(), 6);
    EXPECT_EQ(engine->state().message, "The voice engine keeps quitting. It exited with status 3.");
}

TEST_F(EngineFixture, AnEngineThatStopsAnsweringIsEndedAndRestartedWithinTheBudget) {
    make();
    engine->start();
    ASSERT_TRUE(waitForState(OndelEngine::State::Kind::running));
    const qint64 hung = launchLines().first().pid;
    // Stopped, it answers nothing and cannot act on the terminate request: only the kill ends it.
    ASSERT_EQ(::kill(pid_t(hung), SIGSTOP), 0);
    // Both conditions are needed. The state still says running until the health check notices the
    // silence, and the second launch line appears before the new engine has answered.
    ASSERT_TRUE(waitUntil([&] { return launchLines().size() == 2 && engine->state().isRunning(); }, 30000));
    EXPECT_FALSE(alive(hung));
    // The hang is logged twice: once with the pid when it is noticed, and once as the outcome in
    // the restart line. That outcome must name the silence, not the kill that ended the process.
    EXPECT_EQ(log.count(QStringLiteral("Ondel engine stopped answering, pid %1; ending it").arg(hung)), 1);
    EXPECT_EQ(log.count(quitLine(QStringLiteral("It stopped answering."))), 1);
}

TEST_F(EngineFixture, StopDuringTheReadinessWaitTerminatesTheEngineAndStaysStopped) {
    environment.set("FAKE_ONDEL_NEVER_HEALTHY", "1");
    make();
    engine->start();
    // The fake never becomes healthy here, so there is no running state to wait for. The launch
    // line shows that the fake has run, and processId() that the supervisor knows its process.
    ASSERT_TRUE(waitUntil([&] { return launchLines().size() == 1 && engine->processId() > 0; }));
    const qint64 pid = launchLines().first().pid;
    engine->stop();
    // stop() reports stopped at once, while the process may take a moment longer to end.
    EXPECT_EQ(engine->state(), OndelEngine::State::stopped());
    EXPECT_TRUE(waitUntil([&] { return !alive(pid); }));
    // Far longer than the first restart delay of 20 ms, so an exit mistaken for a crash would have
    // led to a second launch by now.
    waitUntil([] { return false; }, 300);
    EXPECT_EQ(engine->state(), OndelEngine::State::stopped());
    EXPECT_EQ(launchLines().size(), 1);
    EXPECT_TRUE(log.messages().filter("restarting").isEmpty());
}

TEST_F(EngineFixture, AnEngineIgnoringTheTerminateRequestIsKilledAfterTheGraceAndOnlyThenReplaced) {
    environment.set("FAKE_ONDEL_IGNORE_SIGTERM", "1");
    make();
    engine->start();
    ASSERT_TRUE(waitForState(OndelEngine::State::Kind::running));
    const qint64 oldPid = launchLines().first().pid;
    // Started before restart(), so the measured time includes the whole grace after the terminate
    // request.
    QElapsedTimer sinceStop;
    sinceStop.start();
    engine->restart();
    EXPECT_EQ(engine->state(), OndelEngine::State::starting());
    ASSERT_TRUE(waitUntil([&] { return !alive(oldPid); }));
    // The grace is 300 ms; the limit of 250 ms leaves some room for timing.
    EXPECT_GE(sinceStop.elapsed(), 250) << "killed only after the grace";
    ASSERT_TRUE(waitForState(OndelEngine::State::Kind::running));
    ASSERT_EQ(launchLines().size(), 2);
    EXPECT_GE(launchLines()[1].atMs - launchLines()[0].atMs, 250) << "the new engine waited for the old supervisor";
    // Had the new launch come while the old engine was still alive, the search for leftovers would
    // have found it and logged it.
    EXPECT_TRUE(log.messages().filter("Stopping a leftover").isEmpty()) << "the old engine was gone, not a leftover";
}

// At quit no timer runs any more: the engine is ended before the call returns, by the kill once the grace is over
// when it does not act on the terminate request, and its discovery file goes with it.
TEST_F(EngineFixture, TheQuitEndsTheEngineWithinTheGraceAndRemovesItsDiscoveryFile) {
    const struct {
        const char* label;
        bool ignoresTerminate;
        bool stopped;
        bool killed;
    } cases[] = {
        {"answers the terminate request", false, false, false},
        {"ignores the terminate request", true, false, true},
        {"stopped (SIGSTOP)", false, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QFile::remove(launches);
        // Holds the variable for this case alone, since the third case needs a fake that would
        // obey the terminate request if it were not stopped.
        EngineEnvironment variant;
        if (c.ignoresTerminate) variant.set("FAKE_ONDEL_IGNORE_SIGTERM", "1");
        make();
        engine->start();
        ASSERT_TRUE(waitForState(OndelEngine::State::Kind::running));
        const qint64 pid = launchLines().first().pid;
        const QString discovery = QDir(data).filePath("local-api.json");
        ASSERT_TRUE(QFileInfo::exists(discovery));
        if (c.stopped) {
            ASSERT_EQ(::kill(pid_t(pid), SIGSTOP), 0);
        }
        // The log is not cleared between the cases, so a case without a kill compares with the
        // number of lines found before its quit.
        const qsizetype killLines = log.messages().filter("did not end within").size();

        QElapsedTimer quit;
        quit.start();
        // Blocks until the engine is gone, so the checks after it look at once and do not poll.
        engine->stopBeforeQuit();
        const qint64 elapsed = quit.elapsed();
        EXPECT_FALSE(alive(pid)) << "gone when the call returns";
        // Clean-up for a failed expectation, so that no engine outlives the test.
        if (alive(pid)) ::kill(pid_t(pid), SIGKILL);
        EXPECT_FALSE(QFileInfo::exists(discovery));
        EXPECT_EQ(engine->state(), OndelEngine::State::stopped());
        EXPECT_LT(elapsed, 2000) << "the grace and a moment for the kill";
        if (c.killed) {
            EXPECT_GE(elapsed, 450) << "the engine had the grace first";
            // The pid makes the line belong to this case, although the log still holds those of
            // the cases before.
            EXPECT_EQ(log.count(QStringLiteral("The Ondel engine did not end within 0.5 s of the quit; killing it, pid %1").arg(pid)), 1);
        } else {
            EXPECT_EQ(log.messages().filter("did not end within").size(), killLines) << "it ended on its own";
        }
        // Destroys this supervisor before the variable is unset and the next case removes the
        // launch file.
        engine.reset();
    }
}

TEST_F(EngineFixture, ALeftoverEngineOfThisFolderIsStoppedBeforeTheLaunchWithOneLogLine) {
    ASSERT_TRUE(QDir().mkpath(data));
    QProcess leftover;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ONDEL_APPLICATION_SUPPORT_DIR", data);
    // Replaces the value copied from the test's own environment. Otherwise the leftover would add
    // its line to the shared launch file, and the count at the end would be 2.
    env.insert("FAKE_ONDEL_LAUNCHES", temporary.filePath("leftover.txt"));
    leftover.setProcessEnvironment(env);
    leftover.start(executable(), {"app"});
    ASSERT_TRUE(leftover.waitForStarted());
    const qint64 leftoverPid = leftover.processId();
    // The discovery file shows that the leftover is up and uses this data folder before the
    // supervisor begins its search.
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(QDir(data).filePath("local-api.json")); }));

    make();
    engine->start();
    ASSERT_TRUE(waitForState(OndelEngine::State::Kind::running));
    // The state is checked first, because waitForFinished() returns false for a process whose end
    // has already been noticed.
    EXPECT_TRUE(leftover.state() == QProcess::NotRunning || leftover.waitForFinished(3000));
    EXPECT_EQ(log.count(QStringLiteral("Stopping a leftover Ondel engine, pid %1").arg(leftoverPid)), 1);
    // Together with the line above: one message names this pid, and there is no further message of
    // the kind.
    EXPECT_EQ(log.messages().filter("Stopping a leftover Ondel engine").size(), 1);
    EXPECT_EQ(launchLines().size(), 1);
}

TEST_F(EngineFixture, OnlyEnginesOfThisUserOnThisFolderCountAsLeftovers) {
    ASSERT_TRUE(QDir().mkpath(data));
    auto table = std::make_shared<FakeProcessTable>();
    // Builds one entry for the table. A folder of nullopt leaves the variable out of the entry's
    // environment, and a user of nullopt means that the owner is unknown.
    const auto process = [&](const QString& path, std::optional<uint> user, std::optional<QString> folder) {
        FakeProcessTable::Process p = FakeProcessTable::running(path);
        p.userId = user;
        if (folder) p.environment.insert("ONDEL_APPLICATION_SUPPORT_DIR", *folder);
        return p;
    };
    table->processes.insert(2001, process(executable(), table->selfUser, data));
    // data ends in "Ondel", so going up one level and down again leads back to it. The folders
    // must be compared as places, not as texts.
    table->processes.insert(2002, process(executable(), table->selfUser, data + "/../Ondel/")); // the same folder
    table->processes.insert(2003, process(executable(), table->selfUser + 1, data));            // another user
    table->processes.insert(2004, process(executable(), table->selfUser, temporary.filePath("other")));
    table->processes.insert(2005, process(executable(), table->selfUser, std::nullopt));         // environment unreadable
    // An unknown owner is treated like another user: the process is left alone.
    table->processes.insert(2006, process(executable(), std::nullopt, data));
    // User and folder fit, but the executable has a different path, which is enough to spare the
    // process.
    table->processes.insert(2007, process(temporary.filePath("elsewhere/ondel"), table->selfUser, data));
    // Filled in by hand because make() always installs the real process table. The pids above are
    // invented, so their signals must go to the fake table; the engine that is launched is still a
    // real process.
    OndelEngine::Options options;
    options.dataDirectory = data;
    const QString folder = engineFolder;
    options.locateExecutable = [folder] { return OndelEngine::executable(folder); };
    options.timing = quickTiming();
    options.processTable = table;
    engine = std::make_unique<OndelEngine>(options);
    engine->start();
    ASSERT_TRUE(waitForState(OndelEngine::State::Kind::running));
    // A set, because one process may be sent more than one signal.
    QSet<qint32> signalled;
    for (const auto& [pid, signal] : table->signalsSent) signalled.insert(pid);
    EXPECT_EQ(signalled, (QSet<qint32>{2001, 2002}));
    EXPECT_EQ(log.count("Stopping a leftover Ondel engine, pid 2001, 2002"), 1);
}

// Another instance's engine: the same executable, another data folder.
TEST_F(EngineFixture, AnEngineOfAnotherFolderSurvivesTheStartAndARestartAfterAKill) {
    QTemporaryDir otherData;
    // Declared after its data folder and so destroyed before it: the process is gone when the
    // folder is removed.
    QProcess foreign;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("ONDEL_APPLICATION_SUPPORT_DIR", otherData.path());
    env.insert("FAKE_ONDEL_LAUNCHES", temporary.filePath("foreign.txt"));
    foreign.setProcessEnvironment(env);
    foreign.start(executable(), {"app"});
    ASSERT_TRUE(foreign.waitForStarted());
    ASSERT_TRUE(waitUntil([&] { return QFileInfo::exists(QDir(otherData.path()).filePath("local-api.json")); }));

    make();
    engine->start();
    ASSERT_TRUE(waitForState(OndelEngine::State::Kind::running));
    // A kill from outside makes the supervisor launch again, so the foreign engine has to survive
    // a restart as well as the first start.
    ASSERT_EQ(::kill(pid_t(launchLines().first().pid), SIGKILL), 0);
    // The state stays running until the exit is noticed, so the launch count has to be checked
    // with it.
    ASSERT_TRUE(waitUntil([&] { return launchLines().size() == 2 && engine->state().isRunning(); }));
    EXPECT_EQ(foreign.state(), QProcess::Running);
    EXPECT_TRUE(QFileInfo::exists(QDir(otherData.path()).filePath("local-api.json")));
    EXPECT_TRUE(log.messages().filter("Stopping a leftover").isEmpty());
    foreign.terminate();
    foreign.waitForFinished(5000);
}

// In a child process: supervises an engine, tells its process id, and waits to be killed.
TEST(OndelEngineChild, SupervisesUntilKilled) {
    // In an ordinary run this test is skipped. It does its work only when the test further down
    // starts this program again with the supervisor role.
    if (ChildTestRun::role() != QStringLiteral("supervisor")) GTEST_SKIP() << "runs as a child process";
    OndelEngine::Options options;
    options.dataDirectory = qEnvironmentVariable("ENGINE_TEST_DATA");
    const QString executable = qEnvironmentVariable("ENGINE_TEST_EXECUTABLE");
    options.locateExecutable = [executable] { return std::optional<QString>(executable); };
    options.processTable = std::make_shared<ProcProcessTable>();
    OndelEngine engine(options);
    engine.start();
    ASSERT_TRUE(waitUntil([&] { return engine.state().isRunning(); }, 10000));
    std::printf("engine %lld\n", static_cast<long long>(engine.processId()));
    // Output to a pipe is buffered. Without the flush the line would stay in this process during
    // the wait below, and the parent would never learn the pid.
    std::fflush(stdout);
    // The limit lets the child end by itself if nobody kills it.
    waitUntil([] { return false; }, 60000);
}

// A crashed application's engine is asked to end, so that it keeps what a capture recorded.
TEST_F(EngineFixture, TheEngineEndsWithTheApplicationThatStartedIt) {
    if (!ChildTestRun::role().isEmpty()) GTEST_SKIP() << "runs in the parent process only";
    QProcess application;
    QProcessEnvironment env;
    env.insert("ENGINE_TEST_DATA", data);
    env.insert("ENGINE_TEST_EXECUTABLE", executable());
    ChildTestRun::start(application, QStringLiteral("OndelEngineChild.*"), QStringLiteral("supervisor"), env);
    qint64 enginePid = 0;
    // The test framework writes to the same output, so only lines beginning with "engine " count;
    // mid(7) drops those seven characters, and "engine 4711" gives 4711. The wait also ends when
    // the child exits early, and the assertion below then shows the rest of its output.
    ASSERT_TRUE(waitUntil([&] {
        while (application.canReadLine()) {
            const QByteArray line = application.readLine().trimmed();
            if (line.startsWith("engine ")) enginePid = line.mid(7).toLongLong();
        }
        return enginePid > 0 || application.state() == QProcess::NotRunning;
    }, 20000));
    ASSERT_GT(enginePid, 0) << application.readAll().toStdString();
    application.kill(); // no quit sequence: nothing of the application stops the engine
    application.waitForFinished(5000);
    // The engine is a child of the killed process, not of this one, so it is watched through the
    // process table and not through a QProcess.
    EXPECT_TRUE(waitUntil([&] { return !alive(enginePid); }));
    if (alive(enginePid)) ::kill(pid_t(enginePid), SIGKILL);
}

TEST_F(EngineFixture, TheLogHoldsTheLatestLaunchOnlyAndTheMarkerKeepsItsDate) {
    ASSERT_TRUE(QDir().mkpath(data));
    const QString marker = QDir(data).filePath("onboarding-complete");
    writeFileBytes(marker, "kept");
    // Three days back, so that even a rewrite of the marker with the same content would show in
    // its date.
    const QDateTime old = QDateTime::currentDateTime().addDays(-3);
    {
        // ReadWrite keeps the content. The date is set after the content was written, because
        // writing would move it to the present, and the block closes the file before the engine
        // starts.
        QFile file(marker);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(old, QFileDevice::FileModificationTime));
    }
    environment.set("FAKE_ONDEL_EXIT_AFTER_HEALTHY_MS", "100");
    make();
    engine->start();
    ASSERT_TRUE(waitUntil([&] { return launchLines().size() >= 3; }, 20000));
    // A launch line can be there before the log holds the text of the same launch, so the test
    // waits until the log names the latest pid.
    ASSERT_TRUE(waitUntil([&] {
        const QByteArray text = readFileBytes(QDir(data).filePath("engine.log"));
        return text.contains(QByteArray::number(launchLines().last().pid));
    }));
    const QByteArray text = readFileBytes(QDir(data).filePath("engine.log"));
    // After at least three launches a log that was appended to would hold the word three times or
    // more.
    EXPECT_EQ(text.count("launched"), 1) << text.constData();
    EXPECT_EQ(readFileBytes(marker), "kept");
    // Compared in whole seconds, since a file system may store times more coarsely than QDateTime.
    EXPECT_EQ(QFileInfo(marker).lastModified().toSecsSinceEpoch(), old.toSecsSinceEpoch());
}

TEST_F(EngineFixture, AFreshFolderGetsAnEmptyOwnerOnlyMarkerAndLogAndAStaleDiscoveryFileIsGoneBeforeTheLaunch) {
    ASSERT_TRUE(QDir().mkpath(data));
    // Left behind as if by an earlier engine. The fake notes at each launch whether such a file
    // exists, so the restarts are checked as well as the first launch.
    writeFileBytes(QDir(data).filePath("local-api.json"), R"({"port":1,"token":"old"})");
    environment.set("FAKE_ONDEL_EXIT_AFTER_HEALTHY_MS", "100");
    // With this mask a file created with the usual mode 0666 becomes 0644. The 0600 expected below
    // therefore has to come from the supervisor itself.
    const mode_t umaskBefore = ::umask(022); // what a desktop session has
    make();
    engine->start();
    ASSERT_TRUE(waitUntil([&] { return launchLines().size() >= 3; }, 20000));
    ::umask(umaskBefore);
    for (const Launch& launch : launchLines()) EXPECT_FALSE(launch.discoveryPresent) << "launch " << launch.pid;
    EXPECT_TRUE(QFileInfo::exists(QDir(data).filePath("onboarding-complete")));
    EXPECT_EQ(QFileInfo(QDir(data).filePath("onboarding-complete")).size(), 0);
    for (const char* name : {"onboarding-complete", "engine.log"}) {
        struct stat status {};
        ASSERT_EQ(::stat(QDir(data).filePath(name).toLocal8Bit().constData(), &status), 0) << name;
        // The mask 07777 includes the set-id and sticky bits, so the mode must be exactly read and
        // write for the owner.
        EXPECT_EQ(status.st_mode & 07777, 0600u) << name;
    }
}

TEST_F(EngineFixture, AHealthyEngineWhoseStatusFailsRunsWithoutAVersion) {
    environment.set("FAKE_ONDEL_STATUS_FAILS", "1");
    make();
    engine->start();
    ASSERT_TRUE(waitForState(OndelEngine::State::Kind::running));
    // A failed status request costs the version text but not the running state, and it does not
    // count as a failed start.
    EXPECT_EQ(engine->state(), OndelEngine::State::running(QString()));
}

TEST_F(EngineFixture, SupervisionEndsWithTheTextOfWhatIsMissing) {
    const QString blocker = temporary.filePath("blocker");
    // A plain file stands where a folder is needed, so creating "Ondel" below it fails with the
    // system's "Not a directory".
    writeFileBytes(blocker, "a file where the data folder's parent should be");
    const struct {
        const char* label;
        std::function<std::optional<QString>()> locate;
        QString dataFolder;
        QString message;
    } cases[] = {
        {"no engine", [] { return std::nullopt; }, data, "The voice engine isn't included in this build of Quorlin."},
        {"no data folder", {}, blocker + "/Ondel", "Couldn't prepare the voice engine: Not a directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Changed before make(), which reads it. The second case passes an empty locate, so the
        // engine is found and only the data folder fails.
        data = c.dataFolder;
        make(quickTiming(), c.locate);
        engine->start();
        ASSERT_TRUE(waitForState(OndelEngine::State::Kind::failed));
        EXPECT_EQ(engine->state().message, c.message);
        EXPECT_TRUE(launchLines().isEmpty());
        engine->start(); // failed is final for that start; a new start tries again
        EXPECT_EQ(engine->state(), OndelEngine::State::starting());
        ASSERT_TRUE(waitForState(OndelEngine::State::Kind::failed));
    }
}

TEST_F(EngineFixture, ALaunchThatFailsCountsAsAQuickExit) {
    // The locator does return a path, so the supervisor gets as far as the launch. A locator
    // without a result ends supervision at once, while a failed launch goes through all the
    // restarts.
    const QString missing = temporary.filePath("engine/missing-ondel");
    make(quickTiming(), [missing] { return missing; });
    engine->start();
    ASSERT_TRUE(waitForState(OndelEngine::State::Kind::failed, 20000));
    // Only the beginning is compared, because the rest is the reason given for the failed launch.
    EXPECT_TRUE(engine->state().message.startsWith("The voice engine keeps quitting. Couldn't launch it: "))
        << engine->state().message.toStdString();
    EXPECT_EQ(log.messages().filter("Couldn't launch it: ").size(), 6) << "five restart lines and the final one";
}

TEST(OndelEngineLocation, TheOverrideNamesTheEngineFolderWithoutFallBack) {
    QTemporaryDir folder;
    const QString withEngine = folder.filePath("with");
    const QString notExecutable = folder.filePath("plain");
    QDir().mkpath(withEngine);
    QDir().mkpath(notExecutable);
    writeFileBytes(withEngine + "/ondel", "#!/bin/sh\n");
    QFile::setPermissions(withEngine + "/ondel", QFile::ReadOwner | QFile::ExeOwner);
    writeFileBytes(notExecutable + "/ondel", "data");
    // A folder that exists is returned even if its engine cannot be executed; executable() then
    // gives nothing. A folder that does not exist gives nothing from either call, and the standard
    // place is not tried instead.
    const struct {
        QString override;
        std::optional<QString> folder;
        std::optional<QString> executable;
    } cases[] = {
        {withEngine, withEngine, withEngine + "/ondel"},
        {notExecutable, notExecutable, std::nullopt},
        {folder.filePath("nowhere"), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.override.toStdString());
        qputenv("QUORLIN_ONDEL_ENGINE", c.override.toUtf8());
        EXPECT_EQ(OndelEngine::helperURL(), c.folder);
        EXPECT_EQ(OndelEngine::executable(OndelEngine::helperURL()), c.executable);
    }
    qunsetenv("QUORLIN_ONDEL_ENGINE");
    // The result without an override depends on the build and may be nullopt. The comparison below
    // holds in both cases.
    const auto standard = OndelEngine::helperURL();
    qputenv("QUORLIN_ONDEL_ENGINE", "");
    EXPECT_EQ(OndelEngine::helperURL(), standard) << "an empty override is ignored";
    qunsetenv("QUORLIN_ONDEL_ENGINE");
}

} // namespace
