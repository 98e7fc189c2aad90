/*
 * Changes files on disk under an index and checks that small batches of changes bring its entries
 * and per-root counts in line. Each case lays out a tree, bootstraps the index on it, changes the
 * disk, then passes the matching changes to applyIncrementalChanges, whose result says whether
 * anything changed. The disk must change before the batch goes in, since an upsert takes up what
 * it finds there.
 */
#include "FileTree.h"
#include "Support/FakeFileEvents.h"

#include <gtest/gtest.h>

namespace {

using H = FileIndexFSEventHandling;

// The tree is declared first so that it is destroyed last and outlives this handle on the index.
struct Indexed {
    FileTree tree;
    std::shared_ptr<FileIndex> index;
    ManualScheduler scheduler;

    void build(const QStringList& roots, const QMap<QString, int>& depths = {}) {
        FileIndex::Options o;
        o.scheduler = scheduler.scheduler();
        o.statusChanged = [] {};
        // The count is shared by all copies of the clock, and each reading is one second later
        // than the last. Two updates can then not carry the same time, which RenameWithinRoot
        // needs to see lastUpdated move.
        auto tick = std::make_shared<qint64>(0);
        o.clock = [tick] { return QDateTime::fromSecsSinceEpoch(1900000000 + ++*tick, Qt::UTC); };
        index = std::make_shared<FileIndex>(std::move(o));
        QStringList absolute;
        QMap<QString, int> absoluteDepths;
        for (const QString& r : roots) absolute.append(tree.path(r));
        for (auto it = depths.cbegin(); it != depths.cend(); ++it) absoluteDepths.insert(tree.path(it.key()), it.value());
        index->bootstrap(absolute, {}, {}, absoluteDepths);
    }
    QStringList paths() const { return relativePaths(index->entries(), tree.root()); }
    // -1 marks a root the index does not list, so it can't be mistaken for a listed root with 0
    // entries.
    qint64 countOf(const QString& root) const {
        for (const auto& s : index->directoryStats())
            if (s.url == tree.path(root)) return s.fileCount;
        return -1;
    }
    bool apply(const QList<QPair<QString, H>>& changes) {
        QList<FileIndexChange> list;
        for (const auto& [p, h] : changes) list.append(FileIndexChange{tree.path(p), h});
        return index->applyIncrementalChanges(list);
    }
};

TEST(FileIndexIncremental, RenameWithinRoot) {
    Indexed t;
    t.tree.addAll({"r/a.txt", "r/b.txt"});
    t.build({"r"});
    const auto before = t.index->lastUpdated();
    QFile::rename(t.tree.path("r/a.txt"), t.tree.path("r/c.txt"));
    EXPECT_TRUE(t.apply({{"r/a.txt", H::remove}, {"r/c.txt", H::upsert}}));
    EXPECT_EQ(t.paths(), QStringList({"r/b.txt", "r/c.txt"}));
    EXPECT_EQ(t.index->entries().back().name, QStringLiteral("c.txt")) << "new entries go to the end";
    EXPECT_EQ(t.countOf("r"), 2);
    EXPECT_NE(t.index->lastUpdated(), before);
    // The second time a.txt is already gone and c.txt reads the same, so the batch reports no
    // change.
    EXPECT_FALSE(t.apply({{"r/a.txt", H::remove}, {"r/c.txt", H::upsert}})) << "applied once";
}

TEST(FileIndexIncremental, FolderCreatedWithContentsIsWalkedOnce) {
    Indexed t;
    t.tree.addAll({"r/x.txt"});
    t.build({"r"});
    t.tree.addAll({"r/new/one.txt", "r/new/deeper/two.txt"});
    // Walking r/new already finds what the other three changes name; they must not add it again.
    EXPECT_TRUE(t.apply({{"r/new", H::upsert}, {"r/new/one.txt", H::upsert}, {"r/new/deeper", H::upsert},
                         {"r/new/deeper/two.txt", H::upsert}}));
    EXPECT_EQ(t.paths(), QStringList({"r/new/", "r/new/deeper/", "r/new/deeper/two.txt", "r/new/one.txt", "r/x.txt"}));
    // Folders count too: x.txt, new, one.txt, deeper and two.txt.
    EXPECT_EQ(t.countOf("r"), 5);
}

TEST(FileIndexIncremental, FolderRemovedAndNestedRoots) {
    Indexed t;
    t.tree.addAll({"r/keep.txt", "r/gone/a.txt", "r/gone/inner/b.txt", "r/gone/inner/c.txt", "r/other/d.txt"});
    t.build({"r", "r/gone/inner"});
    // These are keep.txt, gone, gone/a.txt, other and other/d.txt. The nested root's own folder is
    // in neither count.
    EXPECT_EQ(t.countOf("r"), 5);
    EXPECT_EQ(t.countOf("r/gone/inner"), 2);

    // An upsert of the outer folder re-walks it without entering the nested root.
    EXPECT_FALSE(t.apply({{"r/gone", H::upsert}})) << "identical re-read";
    EXPECT_TRUE(t.paths().contains(QStringLiteral("r/gone/inner/b.txt")));

    QDir(t.tree.path("r/gone")).removeRecursively();
    EXPECT_TRUE(t.apply({{"r/gone", H::remove}}));
    EXPECT_EQ(t.paths(), QStringList({"r/keep.txt", "r/other/", "r/other/d.txt"}));
    // Only gone and gone/a.txt come off this root, 5 - 2 = 3; b.txt and c.txt come off the nested
    // one.
    EXPECT_EQ(t.countOf("r"), 3);
    EXPECT_EQ(t.countOf("r/gone/inner"), 0) << "the nested root's entries count against it";
}

TEST(FileIndexIncremental, AncestorOfRootRemoved) {
    Indexed t;
    t.tree.addAll({"top/r/a.txt"});
    t.build({"top/r"});
    EXPECT_FALSE(t.apply({{"top", H::upsert}})) << "an ancestor that still exists changes nothing";
    QDir(t.tree.path("top")).removeRecursively();
    EXPECT_TRUE(t.apply({{"top", H::remove}}));
    EXPECT_EQ(t.index->count(), 0);
    EXPECT_EQ(t.countOf("top/r"), 0);
}

TEST(FileIndexIncremental, BatchRules) {
    Indexed t;
    t.tree.addAll({"r/a.txt", "r/d1/d2/d3/d4/f4.txt", "r/build/x.o", "rx/y.txt"});
    t.build({"r"});
    const qsizetype count = t.index->count();
    // `created` is put on disk just before the batch; when it is empty, nothing is made and
    // r/a.txt is looked up instead. `changed` and `present` are apart because a re-read can leave
    // a present entry as it was.
    struct Case {
        const char* label;
        QList<QPair<QString, H>> changes;
        QString created;
        bool changed;
        bool present;
    };
    // Depth counts from the root: r/d1/d2/d3/d4/f5.txt is at level 5 and gets in, the file under
    // d5/d6 is at level 7 and stays out. In the two mixed batches the file exists on disk, so the
    // upsert wins in either order.
    const Case cases[] = {
        {"too deep", {{"r/d1/d2/d3/d4/d5/d6/f.txt", H::upsert}}, "r/d1/d2/d3/d4/d5/d6/f.txt", false, false},
        {"at depth 5", {{"r/d1/d2/d3/d4/f5.txt", H::upsert}}, "r/d1/d2/d3/d4/f5.txt", true, true},
        {"excluded folder", {{"r/build/y.o", H::upsert}}, "r/build/y.o", false, false},
        {"outside the root (shares its first letters)", {{"rx/z.txt", H::upsert}}, "rx/z.txt", false, false},
        {"upsert beats an earlier remove", {{"r/b.txt", H::remove}, {"r/b.txt", H::upsert}}, "r/b.txt", true, true},
        {"upsert beats a later remove", {{"r/c.txt", H::upsert}, {"r/c.txt", H::remove}}, "r/c.txt", true, true},
        {"unchanged re-read", {{"r/a.txt", H::upsert}}, "", false, true},
    };
    qsizetype expected = count;
    for (const Case& c : cases) {
        if (!c.created.isEmpty()) t.tree.add(c.created);
        EXPECT_EQ(t.apply(c.changes), c.changed) << c.label;
        // The cases share one index, so their entries add up: three of them change it, by one
        // entry each.
        if (c.changed) ++expected;
        const QString shown = c.created.isEmpty() ? QStringLiteral("r/a.txt") : c.created;
        EXPECT_EQ(t.paths().contains(shown), c.present) << c.label;
    }
    EXPECT_EQ(t.index->count(), expected);
}

TEST(FileIndexIncremental, DirectInsertAndRemove) {
    Indexed t;
    t.tree.addAll({"r/a.txt"});
    t.build({"r"});
    // A direct insert does not look for an entry with the same path, so the count goes from 1 to
    // 2.
    t.index->insertEntry(t.tree.path("r/a.txt"));
    EXPECT_EQ(t.index->count(), 2) << "the existing entry stays";
    // A path with nothing on disk adds no entry.
    t.index->insertEntry(t.tree.path("r/missing.txt"));
    EXPECT_EQ(t.index->count(), 2);
    // Removal takes out both entries of the path, not just the first.
    t.index->removeEntry(t.tree.path("r/a.txt"));
    EXPECT_EQ(t.index->count(), 0);
}

TEST(FileIndexIncremental, MatchingRoot) {
    Indexed t;
    t.tree.addAll({"r/a.txt"});
    t.build({"r"});
    // A file directly in the root has used one of the five levels.
    EXPECT_EQ(FileIndex::matchingRoot(t.tree.path("r/a.txt"), {t.tree.path("r")}, {})->remainingDepth, 4);
    EXPECT_FALSE(FileIndex::matchingRoot(t.tree.path("rx/a.txt"), {t.tree.path("r")}, {}));
    // Both roots hold the path; the inner one wins although it is listed second.
    EXPECT_EQ(FileIndex::matchingRoot(t.tree.path("r/n/x"), {t.tree.path("r"), t.tree.path("r/n")}, {})->rootPath,
              t.tree.path("r/n"));
}

} // namespace
