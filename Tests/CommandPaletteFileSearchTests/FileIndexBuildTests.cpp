/*
 * Drives FileIndex through its life on small real folders: walking, saving, loading a cache,
 * rescanning and delaying writes. Harness supplies a clock that the tests move by hand, a
 * scheduler that holds delayed jobs until they are run, and a recorder of watch requests, so no
 * test waits for real time. A second Harness plays a later process: it gets a copy of the first
 * one's cache file in its own folder.
 */
#include "CommandPalette/FileSearch/FileIndexCacheCodec.h"
#include "FileTree.h"
#include "Support/FakeFileEvents.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

// The clock callback holds this, so a Harness must outlive the indexes it makes; declaring it
// first in a test ensures that.
struct Harness {
    QTemporaryDir appFolder;
    ManualScheduler scheduler;
    QDateTime clock = QDateTime::fromSecsSinceEpoch(2000000000, Qt::UTC);
    // Shared and copied into the callback, so the counter stays valid for as long as the index
    // holds that callback.
    std::shared_ptr<std::atomic<int>> notifications = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<FakeFileEvents> events = std::make_shared<FakeFileEvents>();
    QString cache() const { return appFolder.filePath("file-index.cache"); }

    std::shared_ptr<FileIndex> make() {
        FileIndex::Options o;
        o.cachePath = cache();
        o.fileEvents = events;
        o.clock = [this] { return clock; };
        o.scheduler = scheduler.scheduler();
        auto n = notifications;
        o.statusChanged = [n] { ++*n; };
        return std::make_shared<FileIndex>(std::move(o));
    }
};

TEST(FileIndexBuild, BootstrapWithoutCacheWalksSavesAndWatches) {
    FileTree a, b;
    a.addAll({"one.txt", "sub/two.txt"});
    b.addAll({"three.txt"});
    Harness h;
    auto index = h.make();
    // The first root has a trailing slash, which the expected root lists below don't have.
    index->bootstrap({a.root() + "/", b.root()}, {}, {}, {});
    EXPECT_TRUE(index->isReady());
    EXPECT_FALSE(index->isIndexing());
    EXPECT_TRUE(index->scanningDirs().isEmpty());
    // Folders count as entries: one.txt, sub and sub/two.txt in the first tree, three.txt in the
    // second.
    EXPECT_EQ(index->count(), 4);
    EXPECT_EQ(index->indexedRoots(), QStringList({a.root(), b.root()}));
    EXPECT_EQ(index->directoryStats(), (QList<FileIndexDirectoryStat>{{a.root(), 3}, {b.root(), 1}}));
    // One for the start, two for the roots and one for the end.
    EXPECT_EQ(*h.notifications, 4) << "start, each root, end";
    EXPECT_EQ(index->indexedSubdirectories(a.root() + "/./").size(), 1);
    EXPECT_TRUE(QFile::exists(h.cache()));
    // Both roots are watched through a single request.
    ASSERT_EQ(h.events->treeRequests.size(), 1);
    EXPECT_EQ(h.events->treeRequests[0].roots, QStringList({a.root(), b.root()}));
    EXPECT_TRUE(h.events->treeRequests[0].folders.contains(a.path("sub")));
}

TEST(FileIndexBuild, MatchingCacheAnswersAtOnceThenRescans) {
    FileTree a;
    a.addAll({"one.txt"});
    Harness h;
    // The excluded path is given as p/../q and later matched as q, so the two spellings must
    // compare equal.
    h.make()->bootstrap({a.root()}, {"x"}, {a.path("p/../q")}, {{a.root(), 3}});
    a.add("added while away.txt");

    // A second process: the cache is applied; the rescan then finds the file added meanwhile.
    Harness second;
    QFile::copy(h.cache(), second.cache());
    auto index = second.make();
    EXPECT_TRUE(index->loadMatchingCache({a.root()}, {"x"}, {a.path("q")}, {{a.root(), 3}}));
    // Still 1: the count comes from the cache, which knows nothing of the file added since. Only
    // the bootstrap below brings it to 2.
    EXPECT_EQ(index->count(), 1);
    EXPECT_TRUE(index->isReady());
    index->bootstrap({a.root()}, {"x"}, {a.path("q")}, {{a.root(), 3}});
    EXPECT_EQ(index->count(), 2);
}

TEST(FileIndexBuild, CacheMatchingRules) {
    FileTree a, b;
    Harness h;
    h.make()->bootstrap({a.root(), b.root()}, {"x", "y"}, {a.path("p1"), a.path("p2")}, {{a.root(), 2}});
    struct Case {
        const char* label;
        QStringList roots;
        QSet<QString> names;
        QStringList paths;
        QMap<QString, int> depths;
        bool matches;
    };
    // Order matters for the roots but not for excluded names or paths: the first case swaps both
    // of the latter and still matches.
    const Case cases[] = {
        {"same", {a.root(), b.root()}, {"y", "x"}, {a.path("p2"), a.path("p1")}, {{a.root(), 2}}, true},
        {"roots reordered", {b.root(), a.root()}, {"x", "y"}, {a.path("p1"), a.path("p2")}, {{a.root(), 2}}, false},
        {"other names", {a.root(), b.root()}, {"x"}, {a.path("p1"), a.path("p2")}, {{a.root(), 2}}, false},
        {"other paths", {a.root(), b.root()}, {"x", "y"}, {a.path("p1")}, {{a.root(), 2}}, false},
        {"other depths", {a.root(), b.root()}, {"x", "y"}, {a.path("p1"), a.path("p2")}, {}, false},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh folder and index, so one loaded cache can't affect the next case.
        Harness other;
        QFile::copy(h.cache(), other.cache());
        EXPECT_EQ(other.make()->loadMatchingCache(c.roots, c.names, c.paths, c.depths), c.matches) << c.label;
    }
    // Short counts give 0 for the missing roots.
    auto payload = FileIndexCacheCodec::readFile(h.cache());
    ASSERT_TRUE(payload);
    // One count for two roots: the first root gets 5 and the second 0.
    payload->fileCounts = {5};
    Harness other;
    FileIndexCacheCodec::writeFile(other.cache(), *payload);
    auto index = other.make();
    ASSERT_TRUE(index->loadMatchingCache({a.root(), b.root()}, {"x", "y"}, {a.path("p1"), a.path("p2")}, {{a.root(), 2}}));
    EXPECT_EQ(index->directoryStats(), (QList<FileIndexDirectoryStat>{{a.root(), 5}, {b.root(), 0}}));
}

TEST(FileIndexBuild, SavesAreThrottledToOneAMinute) {
    FileTree a;
    Harness h;
    auto index = h.make();
    index->loadTestEntries({makeEntry(a.path("x.txt"))}, {a.root()}, {});
    auto written = [&] { return QFileInfo(h.cache()).lastModified(); };

    index->saveToDisk(); // the first write of a process is never deferred
    ASSERT_TRUE(QFile::exists(h.cache()));
    // Removed after each write, so that the file's existence shows whether a new write took place.
    QFile::remove(h.cache());

    h.clock = h.clock.addSecs(10);
    index->saveToDisk();
    index->saveToDisk();
    EXPECT_FALSE(QFile::exists(h.cache())) << "within a minute: deferred";
    ASSERT_EQ(h.scheduler.jobs->size(), 1u) << "one deferred write for both requests";
    // Ten of the sixty seconds have passed, so the write is due in 50 s, or 50000 ms.
    EXPECT_EQ((*h.scheduler.jobs)[0].delayMs, 50000);
    // The clock is moved by hand as well, because running the jobs doesn't advance it.
    h.clock = h.clock.addSecs(50);
    h.scheduler.runAll();
    EXPECT_TRUE(QFile::exists(h.cache()));
    QFile::remove(h.cache());

    // Counted from the deferred write just made, not from the first one.
    h.clock = h.clock.addSecs(61);
    index->saveToDisk();
    EXPECT_TRUE(QFile::exists(h.cache())) << "a minute after the last write: at once";
    EXPECT_TRUE(h.scheduler.jobs->empty());
    (void)written;
}

TEST(FileIndexBuild, SaveBeforeAnyBuildStoresNowAsSavedTime) {
    Harness h;
    auto index = h.make();
    index->saveToDisk();
    const auto payload = FileIndexCacheCodec::readFile(h.cache());
    ASSERT_TRUE(payload);
    // savedAt counts seconds from a reference date other than the Unix epoch, hence the
    // subtraction. The fixed clock allows an exact comparison.
    EXPECT_EQ(payload->savedAt, double(h.clock.toSecsSinceEpoch()) - FileIndexPaths::referenceDateOffset);
}

TEST(FileIndexBuild, RescanBeforeBootstrapAndEmptyRoots) {
    Harness h;
    auto index = h.make();
    // No roots have been set yet, so this must not make the index ready. The bootstrap with an
    // empty list does.
    index->rescan();
    EXPECT_FALSE(index->isReady());
    index->bootstrap({}, {}, {}, {});
    EXPECT_TRUE(index->isReady());
    EXPECT_EQ(index->count(), 0);
    EXPECT_TRUE(index->directoryStats().isEmpty());
    EXPECT_TRUE(h.events->treeRequests.isEmpty()) << "no roots: nothing watched";
}

} // namespace
