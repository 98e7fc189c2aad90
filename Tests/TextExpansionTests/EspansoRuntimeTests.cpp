/*
 * Drives the Espanso runtime through its whole life: switching on, applying changed files,
 * answering waiters, restarting processes that the status command can't see, and switching off.
 * The fake program logs its calls in `control` and takes its answers from files there, so tests
 * steer it by writing files and count restarts from the log. File events come only when a test
 * delivers them. The runtime works asynchronously, so a test first waits for a condition and then
 * checks the counters. Settings, answers and environment values have to be in place before
 * switching on.
 */
#include "EspansoTestSupport.h"
#include "Halden/TextExpansion/EspansoRuntime.h"
#include "HaldenCore/Services/ConfigFileWatcher.h"
#include "Support/FakeFileEvents.h"
#include "Support/FakeProcessTable.h"
#include "Support/TestFolders.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using Kind = EspansoRuntime::ApplyResult::Kind;

namespace {

const QString legacyItems = "matches:\n"
                            "  # mine\n"
                            "  - trigger: \":sig\"\n"
                            "    replace: \"Kind regards\"\n"
                            "  - trigger: \":right\"\n"
                            "    replace: \"\\ue000$|$\"\n"
                            "    force_mode: keys\n"
                            "  - trigger: \":bye\"\n"
                            "    replace: ciao\n";

// A runtime over a temporary Espanso installation: the fake espanso program answering from `control`, its
// configuration and runtime folders, fake file events and a fake process table.
class EspansoRuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        control = dir.filePath("control");
        QDir().mkpath(control);
        QDir().mkpath(dir.filePath("bin"));
        binary = dir.filePath("bin/espanso");
        ASSERT_TRUE(QFile::copy(QStringLiteral(QUORLIN_TEST_SOURCE_DIR "/Tests/Support/fake-espanso"), binary));
        QFile::setPermissions(binary, QFile::permissions(binary) | QFileDevice::ExeOwner);
        qputenv("FAKE_ESPANSO_DIR", control.toUtf8());
        savedHome = qgetenv("HOME");
        QDir().mkpath(dir.filePath("home"));
        qputenv("HOME", dir.filePath("home").toUtf8());
        setup = EspansoSetup{binary, QString("2.2.1"), dir.filePath("cfg"), dir.filePath("run")};
        // Reads `setup` at each call, so a test can still change it after SetUp, for example to
        // take the binary away.
        environment.discover = [this] { return setup; };
        environment.fileEvents = events;
        environment.processes = processes;
        // No spacing, so that tests don't wait between restarts. A test that needs other timings
        // changes `environment` before makeRuntime.
        environment.restartSpacingMs = 0;
        environment.watchDebounceSeconds = 0.05;
        environment.waiterTimeoutMs = 5000;
    }
    void TearDown() override {
        qputenv("HOME", savedHome);
        qunsetenv("FAKE_ESPANSO_DIR");
    }
    // The key is the command line joined with underscores, such as `restart_--unmanaged`. The kind
    // says what is set: `out` and `err` for output, `status` for the exit status, `sleep` for a
    // delay. An answer stays in force until its file is removed or overwritten.
    void answer(const QString& key, const QString& kind, const QByteArray& content) {
        writeFileBytes(control + "/" + key + "." + kind, content);
    }
    QStringList calls() const { return QString::fromUtf8(readFileBytes(control + "/calls")).split('\n', Qt::SkipEmptyParts); }
    // Anchored, so only calls whose command starts with restart are counted. The log covers the
    // whole test, including calls from several runtimes.
    int restarts() const { return int(calls().filter(QRegularExpression("^restart")).size()); }
    std::unique_ptr<EspansoRuntime> makeRuntime() { return std::make_unique<EspansoRuntime>(environment); }
    // Switches on and waits until the start-up sequence and its apply have settled.
    void switchOn(EspansoRuntime& runtime) {
        runtime.setEnabled(true);
        ASSERT_TRUE(waitUntil([&] { return runtime.watcher() && !runtime.isBusy() && !calls().filter("status").isEmpty(); }, 10000));
        // The runtime can be idle for a moment between two steps. 100 ms is twice the 50 ms watch
        // debounce, so a delayed pass can begin before idleness is checked again.
        QTest::qWait(100);
        ASSERT_TRUE(waitUntil([&] { return !runtime.isBusy(); }, 10000));
    }
    // Writing alone goes unnoticed, because the fake events don't watch the disk; the event has to
    // be delivered by hand, after the new text is in place.
    void touchMatches(const QByteArray& text) {
        writeFileBytes(setup.matchesFile(), text);
        events->deliver({FileEvent{setup.matchesFile()}});
    }

    QTemporaryDir dir;
    TemporaryAppFolder app;
    QString control, binary;
    QByteArray savedHome;
    EspansoSetup setup;
    std::shared_ptr<FakeFileEvents> events = std::make_shared<FakeFileEvents>();
    std::shared_ptr<FakeProcessTable> processes = std::make_shared<FakeProcessTable>();
    EspansoRuntime::Environment environment;
};

} // namespace

TEST_F(EspansoRuntimeTest, SwitchingOnMakesEspansoHeadlessAndRemovesLegacyEntriesWithOneApply) {
    writeFileBytes(setup.matchesFile(), legacyItems.toUtf8());
    writeFileBytes(setup.settingsFile(), "# mine\nbackend: Auto\n");
    auto runtime = makeRuntime();
    switchOn(*runtime);

    expectOnlyLinesChanged(legacyItems, QString::fromUtf8(readFileBytes(setup.matchesFile())), 4, 3, {});
    EXPECT_EQ(readFileBytes(setup.settingsFile()),
              "# mine\nbackend: Auto\nshow_icon: false\nshow_notifications: false\nsearch_shortcut: off\n");
    EXPECT_EQ(QDir(app.file("Backups/Espanso")).entryList(QDir::Files).size(), 1);
    // The match file and the settings were both rewritten, but a single restart picks up both.
    EXPECT_EQ(restarts(), 1);
    ASSERT_TRUE(runtime->lastApply());
    EXPECT_EQ(runtime->lastApply()->result.kind, Kind::reloaded);
    EXPECT_TRUE(runtime->isRunning());
    EXPECT_EQ(readFileBytes(dir.filePath("run/kvs/has_completed_wizard")), "true");

    // Switching on again changes nothing; a second runtime finds nothing to clean or write.
    runtime->setEnabled(true);
    auto second = makeRuntime();
    switchOn(*second);
    // The log and the backup folder are shared with the first runtime, so unchanged counts mean
    // that the second one added nothing.
    EXPECT_EQ(restarts(), 1);
    EXPECT_EQ(QDir(app.file("Backups/Espanso")).entryList(QDir::Files).size(), 1);
}

TEST_F(EspansoRuntimeTest, AnOutsideEditGivesOneRestartAndAnUnchangedFileNone) {
    writeFileBytes(setup.settingsFile(), "show_icon: false\nshow_notifications: false\nsearch_shortcut: off\n");
    writeFileBytes(setup.matchesFile(), "matches:\n");
    auto runtime = makeRuntime();
    switchOn(*runtime);
    EXPECT_EQ(restarts(), 0); // nothing was rewritten, nothing applied
    ASSERT_TRUE(runtime->watchedFiles().contains(setup.matchesFile()));

    touchMatches("matches:\n  - trigger: a\n    replace: b\n");
    ASSERT_TRUE(waitUntil([&] { return restarts() == 1 && !runtime->isBusy(); }));
    EXPECT_EQ(runtime->appliesFinished(), 1);

    events->deliver({FileEvent{setup.matchesFile()}}); // an event without a change
    // The second event does start a pass, but the pass finds the same files and ends without a
    // restart. appliesStarted goes to 2 while appliesFinished stays at 1, so a skipped pass counts
    // only as started.
    ASSERT_TRUE(waitUntil([&] { return runtime->appliesStarted() == 2 && !runtime->isBusy(); }));
    EXPECT_EQ(restarts(), 1);
    EXPECT_EQ(runtime->appliesFinished(), 1);
}

TEST_F(EspansoRuntimeTest, RequestsDuringAPassMergeIntoOneMore) {
    writeFileBytes(setup.settingsFile(), "show_icon: false\nshow_notifications: false\nsearch_shortcut: off\n");
    auto runtime = makeRuntime();
    switchOn(*runtime);
    // Makes each restart last a second, which leaves time to send requests while the pass is still
    // running.
    answer("restart_--unmanaged", "sleep", "1");
    runtime->scheduleApply();
    ASSERT_TRUE(waitUntil([&] { return restarts() == 1; }));
    // Three requests during pass 1 become the single pass 2. They aren't forced, so that pass
    // compares the files and skips the restart.
    runtime->requestApply(false);
    runtime->requestApply(false);
    runtime->requestApply(false);
    ASSERT_TRUE(waitUntil([&] { return runtime->appliesStarted() == 2 && !runtime->isBusy(); }, 8000));
    EXPECT_EQ(restarts(), 1); // the files had not changed since the reload

    runtime->scheduleApply();
    ASSERT_TRUE(waitUntil([&] { return restarts() == 2; }));
    runtime->scheduleApply(); // forced during the pass: the next pass restarts although nothing changed
    // An unforced request after a forced one must not weaken it: pass 4 still restarts. In all
    // there are four passes and three restarts, as only pass 2 was skipped.
    runtime->requestApply(false);
    ASSERT_TRUE(waitUntil([&] { return restarts() == 3 && !runtime->isBusy(); }, 8000));
    EXPECT_EQ(runtime->appliesStarted(), 4);
}

TEST_F(EspansoRuntimeTest, RestartsAreSpaced) {
    environment.restartSpacingMs = 700;
    writeFileBytes(setup.settingsFile(), "show_icon: false\nshow_notifications: false\nsearch_shortcut: off\n");
    auto runtime = makeRuntime();
    switchOn(*runtime);
    QElapsedTimer timer;
    timer.start();
    runtime->scheduleApply();
    ASSERT_TRUE(waitUntil([&] { return runtime->appliesFinished() == 1 && !runtime->isBusy(); }));
    runtime->scheduleApply();
    ASSERT_TRUE(waitUntil([&] { return runtime->appliesFinished() == 2 && !runtime->isBusy(); }));
    // The timer starts before the first apply, so it covers the full gap of 700 ms between the two
    // restarts. The limit of 650 leaves some room for timer inaccuracy.
    EXPECT_GE(timer.elapsed(), 650);
    EXPECT_EQ(restarts(), 2);
}

TEST_F(EspansoRuntimeTest, Waiters) {
    writeFileBytes(setup.settingsFile(), "show_icon: false\nshow_notifications: false\nsearch_shortcut: off\n");
    auto runtime = makeRuntime();
    switchOn(*runtime);

    // Two waiters before a pass get its result, in order.
    QList<QString> answers;
    runtime->nextApply([&](const auto& r) { answers.append(QString("first %1").arg(int(r.kind))); });
    runtime->nextApply([&](const auto& r) { answers.append(QString("second %1").arg(int(r.kind))); });
    runtime->scheduleApply();
    ASSERT_TRUE(waitUntil([&] { return answers.size() == 2; }));
    EXPECT_EQ(answers, (QList<QString>{QString("first %1").arg(int(Kind::reloaded)), QString("second %1").arg(int(Kind::reloaded))}));

    // A waiter that arrives during a pass is answered by the next one.
    answer("restart_--unmanaged", "sleep", "1");
    runtime->scheduleApply();
    // The fake program has logged the second restart but is still sleeping, so the waiter added
    // next surely arrives in the middle of a pass.
    ASSERT_TRUE(waitUntil([&] { return runtime->isBusy() && restarts() == 2; }));
    std::optional<EspansoRuntime::ApplyResult> late;
    runtime->nextApply([&](const auto& r) { late = r; });
    ASSERT_TRUE(waitUntil([&] { return !runtime->isBusy(); }, 8000));
    // The running pass may have read the files before the waiter's change, so its result must not
    // be given to that waiter. Waiting also starts no pass by itself.
    EXPECT_FALSE(late);
    QFile::remove(control + "/restart_--unmanaged.sleep");
    answer("restart_--unmanaged", "status", "1");
    answer("restart_--unmanaged", "err", "could not restart\n");
    runtime->scheduleApply();
    ASSERT_TRUE(waitUntil([&] { return late.has_value(); }));
    // The error text comes from the program's error output, without its final line feed.
    EXPECT_EQ(*late, EspansoRuntime::ApplyResult::failed("could not restart"));

    // Switching off answers everyone with not running, and the later time-out changes nothing.
    QList<EspansoRuntime::ApplyResult> off;
    runtime->nextApply([&](const auto& r) { off.append(r); });
    runtime->nextApply([&](const auto& r) { off.append(r); });
    runtime->setEnabled(false);
    // Checked without waiting: the waiters must have been answered by the time setEnabled returns.
    EXPECT_EQ(off, (QList<EspansoRuntime::ApplyResult>{EspansoRuntime::ApplyResult::of(Kind::notRunning),
                                                        EspansoRuntime::ApplyResult::of(Kind::notRunning)}));
    EXPECT_FALSE(runtime->watcher());
    EXPECT_TRUE(runtime->isRunning()); // switching off leaves what was seen
}

TEST_F(EspansoRuntimeTest, WaiterWithoutAPassTimesOut) {
    environment.waiterTimeoutMs = 200;
    // Never switched on and never asked to apply, so the 200 ms time-out is the one thing that can
    // answer the waiter.
    auto runtime = makeRuntime();
    std::optional<EspansoRuntime::ApplyResult> result;
    runtime->nextApply([&](const auto& r) { result = r; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(*result, EspansoRuntime::ApplyResult::failed("Espanso didn't pick up the change."));
}

TEST_F(EspansoRuntimeTest, UnseenProcessesAreRestartedAtMostOncePerMinute) {
    writeFileBytes(setup.settingsFile(), "show_icon: false\nshow_notifications: false\nsearch_shortcut: off\n");
    answer("status", "status", "1"); // the status command does not see Espanso
    const double now = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    auto process = [&](const char* role, double age) {
        FakeProcessTable::Process p = FakeProcessTable::running(binary, now - age);
        p.arguments = QStringList{binary, role};
        return p;
    };
    // Age and role both matter. The worker is 61 seconds old and is terminated. The launcher, at
    // 59 seconds, is too young, and the `edit` process is spared at 120 seconds because of its
    // role.
    processes->processes[500] = process("worker", 61);
    processes->processes[501] = process("launcher", 59);
    processes->processes[502] = process("edit", 120);
    auto runtime = makeRuntime();
    switchOn(*runtime);
    ASSERT_TRUE(waitUntil([&] { return !calls().filter("start").isEmpty(); }));
    EXPECT_EQ(processes->signalsSent, (QList<QPair<qint32, ProcessTable::Signal>>{{500, ProcessTable::Signal::terminate}}));

    // Process 500 is again a worker older than a minute, so its age alone would allow another
    // signal. The limit on repeated restarts is what holds it back.
    processes->processes[500] = process("worker", 61);
    bool refreshed = false;
    runtime->refreshStatus([&] { refreshed = true; });
    ASSERT_TRUE(waitUntil([&] { return refreshed; }));
    EXPECT_EQ(processes->signalsSent.size(), 1); // not again within the minute
    EXPECT_FALSE(runtime->isRunning());
}

TEST_F(EspansoRuntimeTest, StartRecordsWhyItFailed) {
    auto runtime = makeRuntime();
    bool done = false;
    // Supervision stays off in this whole test, so the setup is looked up explicitly before the
    // first start.
    runtime->refreshSetup([&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    answer("start", "status", "2");
    answer("start", "err", "port busy\n");
    answer("status", "status", "1"); // still not running afterwards, so the failure stays
    done = false;
    runtime->start([&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(runtime->startError(), QString("port busy"));
    EXPECT_FALSE(runtime->isBusy());
    // Started while supervision is off all the same, and headless.
    EXPECT_TRUE(readFileBytes(setup.settingsFile()).contains("show_icon: false"));

    // Exit status 3 isn't taken as a failure, and it clears the earlier error. The `err` answer
    // still says "port busy", so the status decides and not the output.
    answer("start", "status", "3");
    done = false;
    runtime->start([&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(runtime->startError(), std::nullopt);

    // A failure is cleared once Espanso is seen running.
    answer("start", "status", "2");
    done = false;
    runtime->start([&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    ASSERT_TRUE(runtime->startError());
    // Without this file the status command succeeds again, so the refresh below sees Espanso
    // running.
    QFile::remove(control + "/status.status");
    answer("match_list_-j", "out", R"([{"triggers":[":a"]},{}])");
    done = false;
    runtime->refreshStatus([&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_EQ(runtime->startError(), std::nullopt);
    EXPECT_TRUE(runtime->isRunning());
    std::optional<QSet<QString>> triggers;
    // `done` is still true from the wait before, so here the callback signals by clearing it.
    runtime->refreshLoadedMatches([&](const auto& t) { triggers = t; done = false; });
    ASSERT_TRUE(waitUntil([&] { return !done; }));
    EXPECT_EQ(triggers, (QSet<QString>{":a"}));
    // The entry without triggers stays as an empty list, so positions match the program's output,
    // while the set above leaves it out.
    EXPECT_EQ(runtime->loadedTriggers(), (QList<QStringList>{{":a"}, {}}));
}

TEST_F(EspansoRuntimeTest, WithoutEspansoNothingIsWrittenButLegacyEntriesAreStillCleaned) {
    setup.binary.reset();
    writeFileBytes(setup.matchesFile(), legacyItems.toUtf8());
    auto runtime = makeRuntime();
    runtime->setEnabled(true);
    // switchOn can't be used here, as it waits for a status call in the log and there is no
    // program to make one. The cleaning still leads to an apply, which ends as not running.
    ASSERT_TRUE(waitUntil([&] { return runtime->lastApply().has_value() && !runtime->isBusy(); }));
    EXPECT_FALSE(QFileInfo::exists(setup.settingsFile()));
    EXPECT_FALSE(readFileBytes(setup.matchesFile()).contains(":right"));
    EXPECT_EQ(runtime->lastApply()->result.kind, Kind::notRunning);
    EXPECT_FALSE(runtime->isRunning());
}
