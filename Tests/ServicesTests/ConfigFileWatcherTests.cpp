/*
 * Tests the watcher that calls back once after a group of file changes has gone quiet. The first
 * fixture uses a fake event source: it records which folders the watcher asks for and lets a test
 * deliver events by hand, so path matching and timing can be checked apart from the system. The
 * second runs the watcher over real inotify events and files. Since calls arrive through the Qt
 * event loop, tests wait with waitUntil or qWait, and a wait longer than the quiet time shows that
 * no call came.
 */
#include "HaldenCore/Services/ConfigFileWatcher.h"
#include "Platform/Linux/InotifyFileEvents.h"

#include "Support/FakeFileEvents.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// The callback holds a pointer to this object, so a counter must outlive its watcher and stay in
// place. The fixtures keep it as a member, while the watchers are destroyed within the test body.
struct Counter {
    int calls = 0;
    std::function<void()> callback() {
        return [this] { ++calls; };
    }
};

// The temporary folder may itself lie behind a link, so expected paths are built from its resolved
// form. The path must exist, because canonicalFilePath gives an empty string otherwise.
QString real(const QString& path) { return QFileInfo(path).canonicalFilePath(); }

class ConfigFileWatcherFake : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        root = real(dir.path());
        QDir().mkpath(root + "/real/sub/deep");
        // The same folder is now reachable as real and as link, which lets the tests use one name
        // and expect the other.
        ASSERT_TRUE(QFile::link(root + "/real", root + "/link"));
    }
    QTemporaryDir dir;
    QString root;
    std::shared_ptr<FakeFileEvents> events = std::make_shared<FakeFileEvents>();
    Counter counter;
};

TEST_F(ConfigFileWatcherFake, FileReachedThroughALinkMatchesBothForms) {
    // The arguments are files, folders, whether folders are watched recursively, extensions, the
    // quiet time in seconds, the callback and the event source. The file does not exist yet, so
    // its physical form has to come from resolving its parent.
    ConfigFileWatcher watcher({root + "/link/./config.kbd"}, {}, false, {}, 0.05, counter.callback(), events);
    EXPECT_TRUE(watcher.targets().contains(root + "/link/config.kbd"));
    EXPECT_TRUE(watcher.targets().contains(root + "/real/config.kbd"));
    EXPECT_TRUE(watcher.matches(root + "/link/config.kbd"));
    EXPECT_TRUE(watcher.matches(root + "/real/config.kbd"));
    EXPECT_FALSE(watcher.matches(root + "/real/other.kbd"));
    // The parents are watched for their own entries only.
    ASSERT_EQ(events->requests.size(), 1);
    for (const WatchedFolder& folder : events->requests.first()) EXPECT_FALSE(folder.recursive) << folder.path.toStdString();
    EXPECT_EQ(events->latencies.first(), ConfigFileWatcher::eventLatencyMs);
}

TEST_F(ConfigFileWatcherFake, FolderRulesForRecursionAndExtensions) {
    ConfigFileWatcher recursive({}, {root + "/link"}, true, {"yml", "yaml"}, 0.05, counter.callback(), events);
    ConfigFileWatcher flat({}, {root + "/real"}, false, {}, 0.05, counter.callback(), events);
    // Events carry physical paths although the first folder was given as a link. The folder itself
    // matches whatever the extensions are, but realistic does not, since a shared prefix must end
    // at a path separator. Extensions are case-sensitive, and a file named just .yml has none. The
    // flat watcher accepts direct entries, subfolders included, and nothing below them.
    struct Case {
        const ConfigFileWatcher* watcher;
        QString path;
        bool matches;
    };
    const QList<Case> cases = {
        {&recursive, root + "/real/sub/deep/match.yml", true},
        {&recursive, root + "/real/sub/notes.txt", false},
        {&recursive, root + "/real/sub/upper.YML", false},
        {&recursive, root + "/real", true},
        {&recursive, root + "/realistic/x.yml", false},
        {&recursive, root + "/real/.yml", false},
        {&flat, root + "/real/anything.txt", true},
        {&flat, root + "/real/sub/anything.txt", false},
        {&flat, root + "/real/sub", true},
    };
    for (const Case& c : cases) EXPECT_EQ(c.watcher->matches(c.path), c.matches) << c.path.toStdString();
    // The recursive watcher was built first, so the first request is its own.
    EXPECT_TRUE(events->requests.first().contains(WatchedFolder{root + "/real", true}));
}

// A burst of events gives one call, once the quiet time has passed since its last event. Each call is held to the
// event before it, so a machine that stalls between two events of a burst only splits the burst, each part with
// its own call.
TEST_F(ConfigFileWatcherFake, OneCallbackPerBurstOnceTheQuietTimeHasPassed) {
    QElapsedTimer sinceEvent;
    QList<qint64> delays; // of each call after the event before it
    int callsSinceEvent = 0;
    int mostCallsPerEvent = 0;
    // The callback refers to the locals above, so they are declared first and outlive the watcher.
    ConfigFileWatcher watcher({root + "/real/config.kbd"}, {}, false, {}, 0.5, [&] {
        delays.append(sinceEvent.elapsed());
        mostCallsPerEvent = std::max(mostCallsPerEvent, ++callsSinceEvent);
    }, events);
    for (int burst = 0; burst < 2; ++burst) {
        const qsizetype before = delays.size();
        for (int i = 0; i < 3; ++i) {
            if (i > 0) QTest::qWait(100); // the event loop runs between the events of a burst
            // The clock starts and the count is reset before the event is delivered, so even a
            // call made during delivery would be measured against this event.
            sinceEvent.start();
            callsSinceEvent = 0;
            events->deliver({FileEvent{root + "/real/config.kbd"}});
        }
        ASSERT_TRUE(waitUntil([&] { return delays.size() > before; }, 30000)) << "burst " << burst;
    }
    EXPECT_EQ(mostCallsPerEvent, 1);
    // Counted from the first event, a call came 300 ms after the last; a coarse timer may fire 5% early.
    for (qint64 delay : delays) EXPECT_GE(delay, 400) << "the quiet time counts from the last event";
}

TEST_F(ConfigFileWatcherFake, UnrelatedEventsAreIgnoredAndDroppedEventsAlwaysFire) {
    ConfigFileWatcher watcher({root + "/real/config.kbd"}, {}, false, {}, 0.02, counter.callback(), events);
    events->deliver({FileEvent{root + "/real/unrelated"}});
    // Five times the quiet time of 20 ms, so a call caused by the unrelated file would have shown
    // by now.
    QTest::qWait(100);
    EXPECT_EQ(counter.calls, 0);
    // The path is empty, so it is the flag and not a path match that causes the call. Waiting for
    // that call before the next event keeps the two from merging into one.
    events->deliver({FileEvent{QString(), true, false}});
    EXPECT_TRUE(waitUntil([&] { return counter.calls == 1; }, 2000));
    events->deliver({FileEvent{root + "/real", false, true}});
    EXPECT_TRUE(waitUntil([&] { return counter.calls == 2; }, 2000));
}

TEST_F(ConfigFileWatcherFake, NothingToWatchAsksForNoWatch) {
    ConfigFileWatcher watcher({}, {}, true, {}, 0.01, counter.callback(), events);
    EXPECT_TRUE(events->requests.isEmpty());
    EXPECT_FALSE(watcher.isWatching());
}

TEST_F(ConfigFileWatcherFake, ReleasedWatcherNeverCallsBack) {
    // Explicit types are needed because make_unique cannot deduce them from bare braces.
    auto watcher = std::make_unique<ConfigFileWatcher>(QStringList{root + "/real/config.kbd"}, QStringList{}, false,
                                                       QSet<QString>{}, 0.1, counter.callback(), events);
    events->deliver({FileEvent{root + "/real/config.kbd"}});
    // The event has started the 100 ms quiet time and the watcher goes away before it ends. The
    // pending call must go with it, and the 250 ms wait would reveal one that did not.
    watcher.reset();
    EXPECT_EQ(events->liveWatches(), 0);
    QTest::qWait(250);
    EXPECT_EQ(counter.calls, 0);
}

TEST(ConfigFileWatcherPaths, PhysicalPathResolvesAsFarAsThePathExists) {
    QTemporaryDir dir;
    const QString root = real(dir.path());
    QDir().mkpath(root + "/target");
    ASSERT_TRUE(QFile::link(root + "/target", root + "/alias"));
    EXPECT_EQ(ConfigFileWatcher::physicalPath(root + "/alias"), root + "/target");
    // Resolves the part of the path that exists and appends the rest unchanged, so a file can be
    // watched before it is created.
    EXPECT_EQ(ConfigFileWatcher::physicalPath(root + "/alias/not/yet.yml"), root + "/target/not/yet.yml");
    EXPECT_EQ(ConfigFileWatcher::physicalPath(root + "/alias/../target/x"), root + "/target/x");
}

// The same watcher over real inotify events.
class ConfigFileWatcherInotify : public ::testing::Test {
protected:
    void SetUp() override { root = real(dir.path()); }
    QTemporaryDir dir;
    QString root;
    std::shared_ptr<FileEvents> events = std::make_shared<InotifyFileEvents>();
    Counter counter;
};

TEST_F(ConfigFileWatcherInotify, EditorSaveByRenameFiresOnce) {
    writeFileBytes(root + "/config.kbd", "old");
    ConfigFileWatcher watcher({root + "/config.kbd"}, {}, false, {}, 0.3, counter.callback(), events);
    ASSERT_TRUE(watcher.isWatching());
    // The rename puts a new file in place of the old, and the save causes several events in the
    // folder. The watcher must still see the change and report it once; the 600 ms wait is twice
    // the quiet time, to catch a second call.
    QSaveFile save(root + "/config.kbd"); // a temporary file renamed over the target
    ASSERT_TRUE(save.open(QIODevice::WriteOnly));
    save.write("new");
    ASSERT_TRUE(save.commit());
    ASSERT_TRUE(waitUntil([&] { return counter.calls == 1; }, 3000));
    QTest::qWait(600);
    EXPECT_EQ(counter.calls, 1);

    writeFileBytes(root + "/unrelated.txt", "x");
    QTest::qWait(700);
    EXPECT_EQ(counter.calls, 1);
}

TEST_F(ConfigFileWatcherInotify, RecursiveFolderSeesFilesInNewSubfolders) {
    QDir().mkpath(root + "/espanso");
    ConfigFileWatcher watcher({}, {root + "/espanso"}, true, {"yml"}, 0.2, counter.callback(), events);
    // An inotify watch covers one folder, not its subfolders, so these new ones need watches of
    // their own after the watcher has started. Neither they nor the .txt file may cause a call, as
    // only yml counts.
    QDir().mkpath(root + "/espanso/match/more");
    writeFileBytes(root + "/espanso/match/more/base.txt", "ignored");
    QTest::qWait(600);
    EXPECT_EQ(counter.calls, 0);
    writeFileBytes(root + "/espanso/match/more/base.yml", "matches: []");
    EXPECT_TRUE(waitUntil([&] { return counter.calls == 1; }, 3000));
}

TEST_F(ConfigFileWatcherInotify, FileInAFolderThatAppearsLater) {
    ConfigFileWatcher watcher({root + "/later/deeper/config.kbd"}, {}, false, {}, 0.2, counter.callback(), events);
    QTest::qWait(100);
    QDir().mkpath(root + "/later/deeper");
    writeFileBytes(root + "/later/deeper/config.kbd", "(defcfg)");
    // Creating the folders and writing the file may reach the watcher as more than one burst, so
    // at least one call is required here, not exactly one.
    EXPECT_TRUE(waitUntil([&] { return counter.calls >= 1; }, 3000));
    const int before = counter.calls;
    QTest::qWait(400);
    // Shows that the watch has moved on to the new parent folder, so a later change of the file is
    // still seen.
    writeFileBytes(root + "/later/deeper/config.kbd", "(defcfg) changed");
    EXPECT_TRUE(waitUntil([&] { return counter.calls == before + 1; }, 3000));
}

} // namespace
