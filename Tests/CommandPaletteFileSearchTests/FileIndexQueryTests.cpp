#include "FileTree.h"

#include <gtest/gtest.h>

namespace {

std::shared_ptr<FileIndex> indexWith(const std::vector<FileIndexEntry>& entries) {
    auto index = std::make_shared<FileIndex>(FileIndex::Options{});
    index->loadTestEntries(entries, {QStringLiteral("/r")}, {});
    return index;
}

QStringList paths(const QList<FileIndexHit>& hits) {
    QStringList out;
    for (const auto& h : hits) out.append(h.path);
    return out;
}

TEST(FileIndexQueries, EmptyIndexState) {
    FileIndex index(FileIndex::Options{});
    EXPECT_EQ(index.count(), 0);
    EXPECT_FALSE(index.isReady());
    EXPECT_FALSE(index.lastUpdated());
    EXPECT_TRUE(index.directoryStats().isEmpty());
    EXPECT_TRUE(index.scanningDirs().isEmpty());
    EXPECT_TRUE(index.indexedRoots().isEmpty());
    EXPECT_TRUE(index.indexedSubdirectories(QStringLiteral("/r")).isEmpty());
    EXPECT_TRUE(index.search(QStringLiteral("a"), std::nullopt, 50).isEmpty());
}

TEST(FileIndexQueries, NameQuery) {
    auto index = indexWith({makeEntry("/r/old report.pdf", 10), makeEntry("/r/new report.pdf", 20),
                            makeEntry("/r/reports", 30, true), makeEntry("/r/notes.txt", 40),
                            makeEntry("/r/report plan.md", 5), makeEntry("/r/alpha.txt", 1),
                            makeEntry("/r/sub/alpha.md", 2), makeEntry("/r/alpha older document.md", 3)});
    struct Case {
        const char* label;
        QString query;
        std::optional<QSet<QString>> extensions;
        QStringList expected;
    };
    const Case cases[] = {
        {"empty", "", std::nullopt, {}},
        {"spaces", "   ", std::nullopt, {}},
        {"both words needed, any order", "plan report", std::nullopt, {"/r/report plan.md"}},
        // equal scores: the newer entry first
        {"ties go to the newer entry", "alpha", std::nullopt, {"/r/sub/alpha.md", "/r/alpha.txt", "/r/alpha older document.md"}},
        {"extension filter drops folders", "report", QSet<QString>{"pdf"}, {"/r/new report.pdf", "/r/old report.pdf"}},
        {"empty set gives nothing", "report", QSet<QString>{}, {}},
        {"no match", "zzz", std::nullopt, {}},
        {"extension is not part of the name", "pdf", std::nullopt, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(paths(index->search(c.query, c.extensions, 50)), c.expected) << c.label;

    const auto hits = index->search(QStringLiteral("report"), std::nullopt, 50);
    ASSERT_EQ(hits.size(), 4);
    EXPECT_TRUE(std::any_of(hits.begin(), hits.end(), [](const FileIndexHit& h) { return h.isFolder && h.path == "/r/reports"; }));
    for (qsizetype i = 1; i < hits.size(); ++i) EXPECT_GE(hits[i - 1].score, hits[i].score);
    EXPECT_EQ(index->search(QStringLiteral("report"), std::nullopt, 2).size(), 2);
}

TEST(FileIndexQueries, RepeatedPathsAppearOnce) {
    auto index = indexWith({makeEntry("/r/a.txt", 1), makeEntry("/r/a.txt", 2), makeEntry("/r/ab.txt", 3)});
    EXPECT_EQ(paths(index->search(QStringLiteral("a"), std::nullopt, 50)), QStringList({"/r/a.txt", "/r/ab.txt"}));
    // Recency: the repeated path takes two of the newest places and appears once.
    EXPECT_EQ(paths(index->recentAll(2)), QStringList({"/r/ab.txt", "/r/a.txt"}));
    EXPECT_EQ(index->recentAll(3).size(), 2);
}

TEST(FileIndexQueries, Recency) {
    std::vector<FileIndexEntry> entries;
    for (int i = 0; i < 40; ++i) entries.push_back(makeEntry(QStringLiteral("/r/f%1.txt").arg(i), double((i * 7) % 40)));
    entries.push_back(makeEntry("/r/newest", 100, true));
    entries.push_back(makeEntry("/r/photo.png", 99));
    entries.push_back(makeEntry("/r/same1.png", 50));
    entries.push_back(makeEntry("/r/same2.png", 50));
    auto index = indexWith(entries);

    const auto all = index->recentAll(30);
    ASSERT_EQ(all.size(), 30);
    EXPECT_EQ(all[0].path, QStringLiteral("/r/newest"));
    EXPECT_TRUE(all[0].isFolder) << "folders included";
    for (qsizetype i = 1; i < all.size(); ++i) EXPECT_EQ(all[i].score, 0);

    EXPECT_EQ(paths(index->recentItems({"png"}, 30)), QStringList({"/r/photo.png", "/r/same1.png", "/r/same2.png"}));
    EXPECT_TRUE(index->recentItems({}, 30).isEmpty());
    // An entry as old as the heap's oldest does not replace it.
    EXPECT_EQ(paths(index->recentItems({"png"}, 2)), QStringList({"/r/photo.png", "/r/same1.png"}));
}

TEST(FileIndexQueries, NonAsciiNames) {
    auto index = indexWith({makeEntry("/r/Über Änderung.txt", 1), makeEntry("/r/plain.txt", 2)});
    EXPECT_EQ(paths(index->search(QStringLiteral("über"), std::nullopt, 50)), QStringList({"/r/Über Änderung.txt"}));
    EXPECT_EQ(paths(index->search(QStringLiteral("ÄND"), std::nullopt, 50)), QStringList({"/r/Über Änderung.txt"}));
    const auto stored = index->entries();
    EXPECT_EQ(stored[0], makeEntry("/r/Über Änderung.txt", 1));
}

} // namespace
