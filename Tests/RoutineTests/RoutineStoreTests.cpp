/*
 * Tests how the routine's state and break history are kept on disk, along with the UTC time format
 * both files use. Saves and appends are queued and run in the background: flush waits for them,
 * load does too, and so does the end of a store. The state is replaced as one JSON object, while
 * the history grows by one JSON line per break. Several stores on one folder stand for successive
 * runs of the program. Two tests start this test program again as a child process, once without
 * write access to the history and once to be killed while writing.
 */
#include "RazidodOruzuvudi/RoutineStore.h"
#include "RazidodOruzuvudi/RoutineTime.h"
#include "Support/ChildTestRun.h"
#include "Support/LogCapture.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QThread>
#include <QRandomGenerator>
#include <QSemaphore>
#include <QThreadPool>
#include <QTemporaryDir>

#include <iostream>
#include <thread>

#include <unistd.h>

namespace {

// The text must be in the exact form RoutineTime accepts: the optional result is dereferenced
// without a check.
QDateTime at(const char* text) { return *RoutineTime::parse(QString::fromLatin1(text)); }

// A temporary directory whose routine folder does not exist yet. Tests that put files there first
// must create it themselves. Declare it before any store that uses it, so that the directory is
// removed only after the store has ended.
struct StoreFolder {
    QTemporaryDir dir;
    QString folder() const { return dir.filePath(QStringLiteral("routine")); }
    QString state() const { return folder() + QStringLiteral("/state.json"); }
    QString history() const { return folder() + QStringLiteral("/history.jsonl"); }
    RoutineStore store() const { return RoutineStore(folder()); }
};

TEST(RoutineTime, ReadsOnlyTheInternetFormInUtc) {
    EXPECT_EQ(RoutineTime::parse(u"2026-12-16T15:27:21Z"),
              QDateTime(QDate(2026, 12, 16), QTime(15, 27, 21), Qt::UTC));
    // Rejected in turn: no zone, a fraction, an offset instead of Z, a day that does not exist, a
    // space instead of T, an hour past 23, and empty text.
    for (const char* bad : {"2026-12-16T15:27:21", "2026-12-16T15:27:21.5Z", "2026-12-16T15:27:21+01:00",
                            "2026-02-30T10:00:00Z", "2026-12-16 15:27:21Z", "2026-12-16T25:00:00Z", ""})
        EXPECT_FALSE(RoutineTime::parse(QString::fromLatin1(bad))) << bad;
    // Noon in Berlin in July is 10:00 UTC. The 750 ms are cut off, not rounded up to the next
    // second.
    const QDateTime berlin(QDate(2026, 7, 1), QTime(12, 0, 0, 750), QTimeZone("Europe/Berlin"));
    EXPECT_EQ(RoutineTime::format(berlin), QStringLiteral("2026-07-01T10:00:00Z"));
}

TEST(RoutineStore, NoFilesGiveANewStateAndNoHistoryWithoutLogging) {
    StoreFolder f;
    LogCapture log(QStringLiteral("com.quorlin.RazidodOruzuvudi"));
    RoutineStore store = f.store();
    EXPECT_EQ(store.load(), RoutineState{});
    EXPECT_TRUE(store.history().isEmpty());
    EXPECT_TRUE(log.lines().isEmpty());
    EXPECT_FALSE(QDir(f.folder()).exists()); // only a write makes the folder
}

TEST(RoutineStore, StateIsCompactSortedAndReadsBack) {
    StoreFolder f;
    RoutineStore store = f.store();
    store.save(RoutineState{});
    store.flush();
    // Times that are not set are left out instead of being written as null.
    EXPECT_EQ(readFileBytes(f.state()), QByteArray(R"({"accumulated":0,"awayStreak":0,"postponeCount":0})"));

    RoutineState full;
    full.accumulated = 1234.5;
    full.awayStreak = 12;
    full.lastTick = at("2026-12-16T15:27:21Z");
    full.lastBreakEnd = at("2026-12-16T14:00:00Z");
    full.postponedUntil = at("2026-12-16T16:00:00Z");
    full.postponeDay = at("2026-12-15T23:00:00Z");
    full.postponeCount = 2;
    full.pausedUntil = at("2026-12-17T00:00:00Z");
    store.save(full);
    EXPECT_EQ(store.load(), full); // the load waits for the queued save
    EXPECT_EQ(readFileBytes(f.state()),
              QByteArray(R"({"accumulated":1234.5,"awayStreak":12,"lastBreakEnd":"2026-12-16T14:00:00Z",)"
                         R"("lastTick":"2026-12-16T15:27:21Z","pausedUntil":"2026-12-17T00:00:00Z","postponeCount":2,)"
                         R"("postponeDay":"2026-12-15T23:00:00Z","postponedUntil":"2026-12-16T16:00:00Z"})"));
    // Only the owner may read or write the state.
    EXPECT_EQ(fileMode(f.state()), 0600);
}

// A store's queued writes are done once it is gone: none runs later on a folder its owner has removed.
TEST(RoutineStore, AStoreEndsAfterItsQueuedWrites) {
    StoreFolder f;
    // Declared before the store, because the queued task and the helper thread both use it while
    // the store is being destroyed.
    QSemaphore gate;
    RoutineStore::queue().start([&gate] { gate.acquire(); }); // holds the queue until the store is ending
    std::thread opener;
    {
        RoutineStore store = f.store();
        store.save(RoutineState{});
        store.append(BreakRecord{at("2026-12-16T15:27:21Z")});
        // The store's end blocks this thread until the queue is done, so another thread has to
        // open the gate. The delay gives the destructor time to start while both writes are still
        // held back.
        opener = std::thread([&gate] {
            QThread::msleep(100);
            gate.release();
        });
    }
    // There is no flush before these checks: the files can only be there because the end of the
    // store waited for them.
    EXPECT_TRUE(QFile::exists(f.state()));
    EXPECT_TRUE(QFile::exists(f.history()));
    // A std::thread that is destroyed while still joinable ends the program.
    opener.join();
    RoutineStore(f.folder()).flush();
}

TEST(RoutineStore, FractionalTimesLoadAsWholeSeconds) {
    StoreFolder f;
    RoutineStore store = f.store();
    RoutineState s;
    s.lastTick = at("2026-12-16T15:27:21Z").addMSecs(640);
    store.save(s);
    // Writing drops the 640 ms, so the loaded time differs from the one saved. A comparison of a
    // saved and a loaded state holds only for whole seconds.
    EXPECT_EQ(store.load().lastTick, at("2026-12-16T15:27:21Z"));
}

TEST(RoutineStore, UnreadableStatesStartFreshAndAreLogged) {
    // One bad member spoils the whole state: the accumulated 5 is given up too, and load returns a
    // default RoutineState. Numbers are not converted from text, and a time with a fraction is as
    // unreadable as a missing count.
    const QList<QByteArray> cases{
        R"({"accumulated":5,"awayStreak":0})",                      // postponeCount missing
        R"({"accumulated":"5","awayStreak":0,"postponeCount":0})",  // a number as text
        R"({"accumulated":5,"awayStreak":0,"postponeCount":1.5})",  // not whole
        R"({"accumulated":5,"awayStreak":0,"postponeCount":0,"lastTick":"2026-12-16T15:27:21.000Z"})",
        R"([1,2])",
        "{\"accumulated\":",
    };
    for (const QByteArray& bytes : cases) {
        StoreFolder f;
        QDir().mkpath(f.folder());
        writeFileBytes(f.state(), bytes);
        LogCapture log(QStringLiteral("com.quorlin.RazidodOruzuvudi.Store"));
        RoutineStore store = f.store();
        EXPECT_EQ(store.load(), RoutineState{}) << bytes.constData();
        ASSERT_EQ(log.lines().size(), 1) << bytes.constData();
        EXPECT_EQ(log.lines()[0].type, QtCriticalMsg);
        EXPECT_TRUE(log.lines()[0].message.startsWith(QStringLiteral("Unreadable routine state, starting fresh: ")));
        EXPECT_EQ(readFileBytes(f.state()), bytes); // left for the next save to replace
    }
}

TEST(RoutineStore, UnknownKeysAndNullTimesAreIgnored) {
    StoreFolder f;
    QDir().mkpath(f.folder());
    // A null time counts as not set, whereas a time in the wrong form makes the whole state
    // unreadable.
    writeFileBytes(f.state(), R"({"accumulated":7,"awayStreak":1,"postponeCount":0,"lastTick":null,"extra":[1]})");
    RoutineState expected;
    expected.accumulated = 7;
    expected.awayStreak = 1;
    EXPECT_EQ(f.store().load(), expected);
}

TEST(RoutineStore, AppendsLinesInPlace) {
    StoreFolder f;
    RoutineStore store = f.store();
    store.append({at("2026-12-16T10:00:00Z"), BreakOutcome::taken});
    store.flush();
    const QByteArray first = R"({"date":"2026-12-16T10:00:00Z","outcome":"taken"})" "\n";
    EXPECT_EQ(readFileBytes(f.history()), first);
    EXPECT_EQ(fileMode(f.history()), 0600);

    store.append({at("2026-12-16T11:00:00Z"), BreakOutcome::naturalRest});
    store.append({at("2026-12-16T12:00:00Z"), BreakOutcome::skipped});
    EXPECT_EQ(store.history().size(), 3); // in memory at once
    store.flush();
    const QByteArray all = readFileBytes(f.history());
    // The first line must still be there byte for byte, since appending adds to the file and does
    // not write it anew.
    EXPECT_TRUE(all.startsWith(first));
    EXPECT_EQ(all.mid(first.size()), QByteArray(R"({"date":"2026-12-16T11:00:00Z","outcome":"naturalRest"})" "\n"
                                                R"({"date":"2026-12-16T12:00:00Z","outcome":"skipped"})" "\n"));
}

TEST(RoutineStore, HistorySkipsBadLinesAndIgnoresBlankOnesAndAMissingFinalLineFeed) {
    const QByteArray a = R"({"date":"2026-12-16T10:00:00Z","outcome":"taken"})";
    // Valid JSON with an unknown outcome. Only this line is lost; the records before and after it
    // are kept in order.
    const QByteArray bad = R"({"date":"2026-12-16T10:30:00Z","outcome":"coffee"})";
    const QByteArray c = R"({"date":"2026-12-16T11:00:00Z","outcome":"interrupted"})";
    const QList<BreakRecord> expected{{at("2026-12-16T10:00:00Z"), BreakOutcome::taken},
                                      {at("2026-12-16T11:00:00Z"), BreakOutcome::interrupted}};
    for (const QByteArray& bytes : {a + "\n" + bad + "\n" + c + "\n", a + "\n\n" + bad + "\n\n" + c,
                                    "\n" + a + "\n" + bad + "\n" + c + "\n\n"}) {
        StoreFolder f;
        QDir().mkpath(f.folder());
        writeFileBytes(f.history(), bytes);
        RoutineStore store = f.store();
        store.load();
        EXPECT_EQ(store.history(), expected) << bytes.constData();
    }
}

TEST(RoutineStore, AppendEndsACutLastLineFirst) {
    StoreFolder f;
    QDir().mkpath(f.folder());
    // No line feed at the end, as after a write that was cut short. Without one added first, the
    // new record would join this line and neither could be read.
    writeFileBytes(f.history(), R"({"date":"2026-12-16T10:00:00Z","outcome":"taken"})");
    RoutineStore store = f.store();
    store.load();
    store.append({at("2026-12-16T11:00:00Z"), BreakOutcome::skipped});
    // No flush is needed, because load waits for the writes the other store has queued.
    RoutineStore again = f.store();
    again.load();
    EXPECT_EQ(again.history(), (QList<BreakRecord>{{at("2026-12-16T10:00:00Z"), BreakOutcome::taken},
                                                   {at("2026-12-16T11:00:00Z"), BreakOutcome::skipped}}));
}

// The child appends as a user who may write the history's folder but not the file (nobody, when the tests run as
// root, whom file modes do not stop), and prints what it logged.
TEST(RoutineStoreReadOnly, ChildAppends) {
    // In an ordinary run no role is set and the test is skipped; only the parent test below starts
    // it with one.
    if (ChildTestRun::role() != QLatin1String("routine-read-only")) GTEST_SKIP() << "runs as the child of RoutineStoreReadOnly";
    if (geteuid() == 0) {
        // The group has to change first: once the user is no longer root, setgid would be refused.
        ASSERT_EQ(setgid(65534), 0);
        ASSERT_EQ(setuid(65534), 0);
    }
    LogCapture log(QStringLiteral("com.quorlin.RazidodOruzuvudi.Store"));
    RoutineStore store(qEnvironmentVariable("ROUTINE_FOLDER"));
    store.append({at("2026-12-16T11:00:00Z"), BreakOutcome::skipped});
    store.flush();
    EXPECT_EQ(store.history().size(), 1); // kept in memory for this run
    for (const QString& m : log.messages()) std::cout << "logged: " << m.toStdString() << std::endl;
}

TEST(RoutineStoreReadOnly, AHistoryThatCannotBeOpenedIsNeverReplaced) {
    if (!ChildTestRun::role().isEmpty()) GTEST_SKIP() << "runs in the parent process only";
    StoreFolder f;
    QDir().mkpath(f.folder());
    // The user nobody must be able to pass through the temporary directory to reach the folder
    // inside it.
    QFile::setPermissions(f.dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                            QFileDevice::ReadOther | QFileDevice::ExeOther);
    // QFileDevice keeps one hexadecimal digit for each class of user, so this is 0x7777 and not an
    // octal mode. With the folder open like this, replacing the file would succeed, and the
    // unchanged bytes at the end show that the store did not try it.
    QFile::setPermissions(f.folder(), QFileDevice::Permissions(0x7777)); // anyone may replace files in it
    const QByteArray kept = R"({"date":"2026-12-16T10:00:00Z","outcome":"taken"})" "\n";
    writeFileBytes(f.history(), kept);
    // Set after the contents are written, because an ordinary owner could not open the file for
    // writing afterwards.
    QFile::setPermissions(f.history(), QFileDevice::ReadOwner | QFileDevice::ReadOther);
    QProcessEnvironment env;
    env.insert(QStringLiteral("ROUTINE_FOLDER"), f.folder());
    QProcess child;
    ChildTestRun::start(child, QStringLiteral("RoutineStoreReadOnly.ChildAppends"), QStringLiteral("routine-read-only"), env);
    ASSERT_TRUE(child.waitForFinished(30000));
    const QString out = QString::fromUtf8(child.readAll());
    // The child's own expectations count here as well: a failed one gives a nonzero exit code.
    EXPECT_EQ(child.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("logged: Couldn't append routine history: "))) << out.toStdString();
    EXPECT_EQ(readFileBytes(f.history()), kept);
}

TEST(RoutineStore, AFolderThatCannotBeMadeIsLoggedForBothWrites) {
    QTemporaryDir dir;
    // With a regular file in the path, creating the folder fails even for root, whom permissions
    // would not stop.
    writeFileBytes(dir.filePath(QStringLiteral("blocker")), "a file where the folder should be");
    LogCapture log(QStringLiteral("com.quorlin.RazidodOruzuvudi.Store"));
    RoutineStore store(dir.filePath(QStringLiteral("blocker/routine")));
    store.save(RoutineState{});
    store.append({at("2026-12-16T11:00:00Z"), BreakOutcome::skipped});
    store.flush();
    const QStringList messages = log.messages();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Couldn't save routine state: ")));
    EXPECT_TRUE(messages[1].startsWith(QStringLiteral("Couldn't append routine history: ")));
}

// The child: loads, then appends one record a second later than the last and saves, over and over; after each
// flushed append it prints how many records are on disk.
TEST(RoutineStoreKill, ChildWritesUntilKilled) {
    if (ChildTestRun::role() != QLatin1String("routine-writer")) GTEST_SKIP() << "runs as the child of RoutineStoreKill";
    RoutineStore store(qEnvironmentVariable("ROUTINE_FOLDER"));
    RoutineState state = store.load();
    const QDateTime base = at("2026-01-01T00:00:00Z");
    for (;;) {
        // Counting from the loaded history lets each new child go on where the killed one stopped.
        // The record at index n is dated n seconds after base, so the parent can spot a lost or
        // repeated line.
        const qsizetype n = store.history().size();
        store.append({base.addSecs(n), BreakOutcome::taken});
        state.postponeCount = n;
        state.lastTick = base.addSecs(n);
        store.save(state);
        store.flush();
        // Printed only after the flush, so each number vouches for records already written.
        // std::endl pushes it out at once, before a kill can lose it in the buffer.
        std::cout << n + 1 << std::endl;
    }
}

TEST(RoutineStoreKill, RandomKillsNeverLoseAWrittenLineOrTheState) {
    StoreFolder f;
    QProcessEnvironment env;
    env.insert(QStringLiteral("ROUTINE_FOLDER"), f.folder());
    qint64 written = 0;
    for (int round = 0; round < 200; ++round) {
        QProcess child;
        ChildTestRun::start(child, QStringLiteral("RoutineStoreKill.ChildWritesUntilKilled"), QStringLiteral("routine-writer"), env);
        ASSERT_TRUE(child.waitForStarted());
        // Kill at a random moment once the child has written (test framework lines come first).
        QByteArray out;
        // Takes the largest line that is a number and passes over the test framework's text. A
        // number cut off by the kill can only be smaller than the full one, so it never claims too
        // much.
        const auto lastCount = [&] {
            qint64 n = 0;
            for (const QByteArray& line : out.split('\n'))
                if (bool ok = false; line.trimmed().toLongLong(&ok), ok) n = std::max(n, line.trimmed().toLongLong());
            return n;
        };
        ASSERT_TRUE(waitUntil([&] { out += child.readAllStandardOutput(); return lastCount() > 0; }, 30000)) << out.constData();
        // Waits 0 to 2999 microseconds, so the kills land at different points of the append and
        // the save.
        QThread::usleep(QRandomGenerator::global()->bounded(3000));
        child.kill();
        child.waitForFinished();
        // Numbers printed just before the kill may still be in the pipe, and they count as
        // promises too.
        out += child.readAllStandardOutput();
        written = std::max(written, lastCount());

        // A state caught halfway through a save would not parse as an object.
        ASSERT_TRUE(QJsonDocument::fromJson(readFileBytes(f.state())).isObject()) << "round " << round;
        RoutineStore reader = f.store();
        const RoutineState state = reader.load();
        const QList<BreakRecord>& history = reader.history();
        // There may be more records than were reported, since the kill can come after an append
        // and before its number is printed. There must not be fewer.
        ASSERT_GE(history.size(), written) << "round " << round;
        for (qsizetype i = 0; i < history.size(); ++i)
            ASSERT_EQ(history[i].date, at("2026-01-01T00:00:00Z").addSecs(i)) << "round " << round << " line " << i;
        // The child appends before it saves, and it saves the count from before the append. With
        // six records on disk the state says 5, or still 4 if the kill came between the two
        // writes.
        EXPECT_LE(state.postponeCount, history.size());
    }
    // Each of the 200 rounds adds at least one record to the same history, so a total above 200
    // shows that records survived from round to round and that some child wrote more than once.
    EXPECT_GT(written, 200);
}

} // namespace
