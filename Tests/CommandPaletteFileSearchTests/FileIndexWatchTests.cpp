/*
 * Follows file changes from a raw event to the contents of the index. Two tables check the pure
 * rules, which paths count and what an event leads to, and one test drives the index with fake
 * events and a hand-run scheduler. The others use real inotify watches on temporary trees, where
 * changes arrive some time after the file operation, so they poll with waitUntil instead of
 * checking at once. Those tests bootstrap the index, change the disk, wait for the entries to
 * match and finally stop watching.
 */
#include "FileTree.h"
#include "Platform/Linux/InotifyFileEvents.h"
#include "Platform/Linux/InotifyTreeWatch.h"
#include "Support/FakeFileEvents.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

using H = FileIndexFSEventHandling;

// The setter turns on just the flags a case is about; the others keep their defaults, so each row
// in the tables shows everything that matters to it.
FileEvent event(const QString& path, std::function<void(FileEvent&)> set) {
    FileEvent e;
    e.path = path;
    set(e);
    return e;
}

// The suffix of an unfinished download is matched in any case ("setup.CRDOWNLOAD"), but folder
// names are not: "library" in lower case is tracked. The bare "/" is not tracked either.
TEST(FileIndexWatch, PathFilter) {
    struct Case {
        const char* path;
        bool tracked;
    };
    const Case cases[] = {
        {"/r/.git/index", false}, {"/r/notes.txt.swp", false}, {"/r/setup.CRDOWNLOAD", false},
        {"/r/Library/Caches/a.txt", false}, {"/r/library/a.txt", true}, {"/r/a.part", false},
        {"/r/.DS_Store", false}, {"/r/Application Support/x", false}, {"/r/docs/report.pdf", true}, {"/", false},
    };
    for (const Case& c : cases) EXPECT_EQ(FileIndex::shouldTrackFSEventPath(QString::fromUtf8(c.path)), c.tracked) << c.path;
}

// The order of the checks is what counts. Lost events, a changed root and an unmount ask for a
// rebuild before the path is looked at, so even an ignored path, or the empty one of an overflow,
// cannot hide them. After the path filter, removal wins over creation when one event carries both.
// Bare attribute changes matter for files but not for folders.
TEST(FileIndexWatch, Classification) {
    struct Case {
        const char* label;
        FileEvent event;
        H expected;
    };
    const Case cases[] = {
        {"overflow", event({}, [](FileEvent& e) { e.dropped = true; }), H::rebuild},
        {"root gone, even in an ignored folder", event("/r/Library/Caches", [](FileEvent& e) { e.rootChanged = true; }), H::rebuild},
        {"unmount", event("/r/x", [](FileEvent& e) { e.unmounted = true; }), H::rebuild},
        {"hidden", event("/r/.git/x", [](FileEvent& e) { e.created = true; }), H::ignore},
        {"removed and created", event("/r/a", [](FileEvent& e) { e.removed = e.created = true; }), H::remove},
        {"created folder", event("/r/d", [](FileEvent& e) { e.created = e.isFolder = true; }), H::upsert},
        {"renamed", event("/r/a", [](FileEvent& e) { e.renamed = true; }), H::upsert},
        {"folder attributes", event("/r/d", [](FileEvent& e) { e.isFolder = e.attributes = true; }), H::ignore},
        {"file attributes", event("/r/a", [](FileEvent& e) { e.attributes = true; }), H::upsert},
        {"file written", event("/r/a", [](FileEvent& e) { e.modified = true; }), H::upsert},
        {"nothing", event("/r/a", [](FileEvent&) {}), H::ignore},
    };
    for (const Case& c : cases) EXPECT_EQ(FileIndex::classify(c.event), c.expected) << c.label;
}

TEST(FileIndexWatch, LostEventsGiveOneDebouncedRescan) {
    FileTree t;
    t.addAll({"a.txt"});
    ManualScheduler scheduler;
    auto events = std::make_shared<FakeFileEvents>();
    FileIndex::Options o;
    // Jobs wait in a list until runAll, so the test can look at the debounce without real time
    // passing.
    o.scheduler = scheduler.scheduler();
    o.fileEvents = events;
    o.statusChanged = [] {};
    auto index = std::make_shared<FileIndex>(std::move(o));
    // A rebuild repeats an earlier build, so before the first bootstrap there is nothing to queue.
    index->scheduleRebuild();
    EXPECT_TRUE(scheduler.jobs->empty()) << "nothing was ever built";

    index->bootstrap({t.root()}, {}, {}, {});
    ASSERT_EQ(events->liveWatches(), 1);
    // Made on disk after the first scan and not named in any event, so only a real rescan can
    // raise the count to 2.
    t.addAll({"b.txt"});
    // The lost-events mark comes first and the twenty creations follow in the same batch. Those
    // files are never made on disk, so they cannot add to the count after the rescan.
    QList<FileEvent> batch{event({}, [](FileEvent& e) { e.dropped = true; })};
    for (int i = 0; i < 20; ++i) batch.append(event(t.path(QStringLiteral("n%1.txt").arg(i)), [](FileEvent& e) { e.created = true; }));
    events->deliver(batch);
    events->deliver(batch);
    EXPECT_EQ(index->count(), 1) << "nothing applied from a batch with lost events";
    // Each delivery queued a job, and the replaced one stays in this list. It must do nothing when
    // run, which the two tree requests below confirm: one from the bootstrap, one from a single
    // rescan.
    ASSERT_EQ(scheduler.jobs->size(), 2u);
    EXPECT_EQ((*scheduler.jobs)[1].delayMs, 300);
    scheduler.runAll(); // the first was replaced by the second: one rescan
    EXPECT_EQ(index->count(), 2);
    EXPECT_EQ(events->treeRequests.size(), 2) << "the finished rescan watched again";
    // The rescan must release the old watch when it sets up the new one, or watches would pile up
    // with each rescan.
    EXPECT_EQ(events->liveWatches(), 1);
}

TEST(FileIndexWatch, InotifyEndToEnd) {
    FileTree t;
    t.addAll({"root/a.txt", "root/sub/b.txt", "root/node_modules/x.js", "root/.hidden/"});
    FileIndex::Options o;
    o.fileEvents = std::make_shared<InotifyFileEvents>();
    o.watchLatencyMs = 50;
    // Declared before the index because the callback holds a reference to it, and atomic so that
    // the callback may run on another thread.
    std::atomic<int> changes{0};
    o.statusChanged = [&changes] { ++changes; };
    auto index = std::make_shared<FileIndex>(std::move(o));
    index->bootstrap({t.path("root")}, {}, {}, {});
    // a.txt, sub/ and sub/b.txt; the excluded and the hidden folder are not counted.
    ASSERT_EQ(index->count(), 3);
    auto has = [&](const QString& relative) {
        const QString path = t.path(relative);
        for (const auto& e : index->entries())
            if (e.path == path) return true;
        return false;
    };

    t.add("root/created.txt");
    EXPECT_TRUE(waitUntil([&] { return has("root/created.txt"); }));
    // A rename has two halves, the old name going and the new one coming, so both are awaited in
    // one condition.
    QFile::rename(t.path("root/a.txt"), t.path("root/sub/renamed.txt"));
    EXPECT_TRUE(waitUntil([&] { return has("root/sub/renamed.txt") && !has("root/a.txt"); }));
    QFile::remove(t.path("root/sub/b.txt"));
    EXPECT_TRUE(waitUntil([&] { return !has("root/sub/b.txt"); }));
    // A new folder with contents: watched at once, its later files too.
    t.addAll({"root/new/inside.txt", "root/new/deeper/more.txt"});
    // An inotify watch covers one folder, not what lies below it. These files can be on disk
    // before their new folders are watched, so a new folder has to be listed as well as watched.
    EXPECT_TRUE(waitUntil([&] { return has("root/new/deeper/more.txt") && has("root/new/inside.txt"); }));
    // Made once the index already knows the folder, so this one can only come through a watch on
    // deeper itself.
    t.add("root/new/deeper/later.txt");
    EXPECT_TRUE(waitUntil([&] { return has("root/new/deeper/later.txt"); }));
    t.add("root/node_modules/y.js");
    t.add("root/.hidden/h.txt");
    // The root itself removed: a rescan empties the index.
    QDir(t.path("root")).removeRecursively();
    EXPECT_TRUE(waitUntil([&] { return index->count() == 0; }, 8000));
    EXPECT_GT(changes.load(), 0);
    index->stopWatching();
}

// Folders renamed or moved under watch: what happens later inside them (several levels down) is reported under
// their new place, never the old one.
TEST(FileIndexWatch, ChangesInsideAMovedFolderCarryItsNewPath) {
    FileTree t;
    t.addAll({"root/a/b/c/old.txt", "root/a/b/c/gone.txt", "root/other/x.txt"});
    FileIndex::Options o;
    o.fileEvents = std::make_shared<InotifyFileEvents>();
    o.watchLatencyMs = 20;
    o.statusChanged = [] {};
    auto index = std::make_shared<FileIndex>(std::move(o));
    index->bootstrap({t.path("root")}, {}, {}, {});
    // The folders a, a/b, a/b/c and other, plus three files.
    ASSERT_EQ(index->count(), 7);
    const auto paths = [&] { return relativePaths(index->entries(), t.path("root")); };

    // What to do, then which paths must be in the index and which must be gone. The steps share
    // one tree and build on each other, so their order matters: the folder made as a/b/c ends as
    // other/y/m/c.
    struct Step {
        const char* label;
        std::function<void()> act;
        QStringList present, absent;
    };
    // The two pointers are copied into the returned function, which is fine because they point to
    // string literals. A failed ASSERT_TRUE in there leaves only that function; the loop goes on
    // to the wait.
    const auto rename = [&](const char* from, const char* to) {
        return [&t, from, to] { ASSERT_TRUE(QFile::rename(t.path(QString::fromUtf8(from)), t.path(QString::fromUtf8(to)))); };
    };
    const Step steps[] = {
        {"parent renamed", rename("root/a", "root/z"), {"z/b/c/old.txt"}, {"a/b/c/old.txt"}},
        {"file made three levels below it", [&] { t.add("root/z/b/c/new.txt"); }, {"z/b/c/new.txt"}, {"a/b/c/new.txt"}},
        {"file removed below it", [&] { QFile::remove(t.path("root/z/b/c/gone.txt")); }, {}, {"z/b/c/gone.txt"}},
        {"middle folder renamed", rename("root/z/b", "root/z/m"), {"z/m/c/new.txt"}, {"z/b/c/new.txt"}},
        {"renamed again and moved into a sibling", rename("root/z", "root/other/y"), {"other/y/m/c/old.txt"}, {"z/m/c/old.txt"}},
        {"file made after both moves", [&] { t.add("root/other/y/m/c/later.txt"); }, {"other/y/m/c/later.txt"},
         {"z/m/c/later.txt", "other/y/b/c/later.txt"}},
    };
    for (const Step& step : steps) {
        step.act();
        // Both lists are checked against one snapshot, so a state halfway through a move does not
        // pass as settled.
        const bool settled = waitUntil([&] {
            const QStringList now = paths();
            for (const QString& p : step.present)
                if (!now.contains(p)) return false;
            for (const QString& p : step.absent)
                if (now.contains(p)) return false;
            return true;
        });
        EXPECT_TRUE(settled) << step.label << ": " << paths().join(QLatin1Char(' ')).toStdString();
    }
    // The full list at the end also catches leftovers that no step names, such as a folder entry
    // kept under an old path.
    EXPECT_EQ(paths(), (QStringList{"other/", "other/x.txt", "other/y/", "other/y/m/", "other/y/m/c/", "other/y/m/c/later.txt",
                                    "other/y/m/c/new.txt", "other/y/m/c/old.txt"}));
    index->stopWatching();
}

// The real tree watch, keeping the paths it reports and its watch for the test to look at.
class RecordingFileEvents : public InotifyFileEvents {
public:
    // Puts a recording step in front of the index's handler. Paths are stored before the index
    // sees the batch, so once a test finds a change in the index, reported() already holds its
    // path.
    Result<std::unique_ptr<FileEventSubscription>, PlatformError> watchTree(const TreeWatchRequest& request,
                                                                           Handler handler) override {
        auto stream = InotifyFileEvents::watchTree(request, [this, handler](const QList<FileEvent>& events) {
            {
                // The lock ends with this block, before the index's handler runs, so that handler
                // is not called with the lock held.
                std::lock_guard g(lock);
                for (const FileEvent& e : events) paths.append(e.path);
            }
            handler(events);
        });
        // Borrowed from the subscription that the caller receives: valid only as long as the
        // caller keeps it, and replaced on the next watchTree call. The cast gives null for
        // another kind of subscription, hence the ASSERT_NE before use.
        if (stream) watch = dynamic_cast<InotifyTreeWatch*>(stream->get());
        return stream;
    }
    // Returns a copy taken under the lock, so a test can go through it while events keep arriving.
    QStringList reported() {
        std::lock_guard g(lock);
        return paths;
    }
    void clear() {
        std::lock_guard g(lock);
        paths.clear();
    }
    std::mutex lock;
    QStringList paths;
    InotifyTreeWatch* watch = nullptr;
};

// A folder that leaves the tree (moved out of the root, or renamed to a name the index leaves out) loses its
// watches and those below it: what happens inside it later is reported nowhere, least of all under its old path.
TEST(FileIndexWatch, AFolderThatLeavesTheTreeReportsNothingMore) {
    struct Case {
        const char* label;
        const char* movedTo;
    };
    const Case cases[] = {
        {"moved out of the root", "outside/a"},
        {"renamed to an excluded name", "root/node_modules"},
        {"renamed to a hidden name", "root/.a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        FileTree t;
        t.addAll({"root/a/b/old.txt", "root/keep.txt", "outside/"});
        auto events = std::make_shared<RecordingFileEvents>();
        FileIndex::Options o;
        o.fileEvents = events;
        o.watchLatencyMs = 20;
        o.statusChanged = [] {};
        auto index = std::make_shared<FileIndex>(std::move(o));
        index->bootstrap({t.path("root")}, {}, {}, {});
        const auto paths = [&] { return relativePaths(index->entries(), t.path("root")); };
        ASSERT_EQ(paths(), (QStringList{"a/", "a/b/", "a/b/old.txt", "keep.txt"}));
        ASSERT_NE(events->watch, nullptr);
        // One watch each for root, a and a/b; the folder outside is not below the root.
        EXPECT_EQ(events->watch->watchCount(), 3);

        const QString movedTo = QString::fromUtf8(c.movedTo);
        ASSERT_TRUE(QFile::rename(t.path("root/a"), t.path(movedTo)));
        // Waits for the whole subtree to leave the index before the old name is used again, so the
        // entries that show up next must belong to the new folder.
        EXPECT_TRUE(waitUntil([&] { return paths() == QStringList{"keep.txt"}; })) << paths().join(' ').toStdString();
        // A new folder at the old place, then changes inside the moved one: none may touch the new folder's entries.
        t.add("root/a/b/old.txt");
        const QStringList remade{"a/", "a/b/", "a/b/old.txt", "keep.txt"};
        EXPECT_TRUE(waitUntil([&] { return paths() == remade; })) << paths().join(' ').toStdString();
        // Forgets the paths reported for the move and for the new folder, so what is found later
        // comes from the changes below alone.
        events->clear();
        t.addAll({movedTo + "/new.txt", movedTo + "/b/deeper.txt", movedTo + "/b/c/"});
        ASSERT_TRUE(QFile::remove(t.path(movedTo + "/b/old.txt")));
        // Reported after the changes above: once it is in, they would have been too.
        t.add("root/later.txt");
        EXPECT_TRUE(waitUntil([&] { return paths().contains("later.txt"); }));

        // "later.txt" sorts after "keep.txt", so appending it keeps the expected list in order.
        EXPECT_EQ(paths(), remade + QStringList{"later.txt"});
        QStringList others = events->reported();
        // One new file can cause several events, for example for its creation and its writing, so
        // each mention is taken out.
        others.removeAll(t.path("root/later.txt"));
        EXPECT_EQ(others, QStringList{}) << "reported from the folder that left";
        // Had the moved a and b kept their watches, there would be at least five.
        EXPECT_EQ(events->watch->watchCount(), 3) << "the root and the new folders";
        index->stopWatching();
    }
}

// Most of the watched folders removed at once: the folders left still report under their own paths, renamed too.
TEST(FileIndexWatch, FoldersLeftAfterAMassRemovalKeepTheirPaths) {
    FileTree t;
    QStringList items;
    for (int i = 0; i < 10; ++i) items.append(QStringLiteral("root/keep/k%1/x.txt").arg(i));
    for (int i = 0; i < 200; ++i) items.append(QStringLiteral("root/gone/folder-with-a-longer-name-%1/y.txt").arg(i));
    t.addAll(items);
    FileIndex::Options o;
    o.fileEvents = std::make_shared<InotifyFileEvents>();
    o.watchLatencyMs = 20;
    o.statusChanged = [] {};
    auto index = std::make_shared<FileIndex>(std::move(o));
    index->bootstrap({t.path("root")}, {}, {}, {});
    const auto paths = [&] { return relativePaths(index->entries(), t.path("root")); };
    // keep and gone, ten k folders with a file each (20), and two hundred long-named folders with
    // a file each (400).
    ASSERT_EQ(paths().size(), 2 + 20 + 400);

    QDir(t.path("root/gone")).removeRecursively();
    // keep, its ten folders and their ten files; gone itself has to disappear too.
    EXPECT_TRUE(waitUntil([&] { return paths().size() == 21; })) << paths().size();
    ASSERT_TRUE(QFile::rename(t.path("root/keep"), t.path("root/kept")));
    EXPECT_TRUE(waitUntil([&] { return paths().contains("kept/k9/x.txt"); }));
    // One new file in each of the ten folders, so that a single folder with a wrong or lost path
    // is enough to fail the comparison.
    for (int i = 0; i < 10; ++i) t.add(QStringLiteral("root/kept/k%1/new.txt").arg(i));
    QStringList expected{"kept/"};
    for (int i = 0; i < 10; ++i)
        expected << QStringLiteral("kept/k%1/").arg(i) << QStringLiteral("kept/k%1/new.txt").arg(i) << QStringLiteral("kept/k%1/x.txt").arg(i);
    // The loop adds folders and files in sorted order only as long as the names happen to allow
    // it; sorting makes the list match paths() regardless.
    expected.sort();
    EXPECT_TRUE(waitUntil([&] { return paths() == expected; })) << paths().join(QLatin1Char(' ')).toStdString();
    index->stopWatching();
}

TEST(FileIndexWatch, WatchLimitIsReportedNotMissed) {
    FileTree t;
    t.addAll({"r/a/1.txt", "r/b/2.txt", "r/c/3.txt", "r/d/4.txt"});
    FileIndex::Options o;
    o.fileEvents = std::make_shared<InotifyFileEvents>();
    // r and its four subfolders need five watches, so three folders go without.
    o.maxWatches = 2;
    std::atomic<int> notices{0};
    QString text;
    o.notice = [&](const QString& message) {
        ++notices;
        text = message;
    };
    o.statusChanged = [] {};
    auto index = std::make_shared<FileIndex>(std::move(o));
    index->bootstrap({t.path("r")}, {}, {}, {});
    EXPECT_EQ(index->unwatchedFolders(), 3) << "five folders, two watches";
    EXPECT_EQ(notices.load(), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("3 folders"))) << text.toStdString();
    // Runs into the same limit a second time. The count of notices must stay at 1, or each rescan
    // would bother the user again.
    index->rescan();
    EXPECT_EQ(notices.load(), 1) << "shown once";
    index->stopWatching();
}

} // namespace
