/*
 * Checks what an index answers to name and recency queries, with entries loaded straight from
 * lists, so none of the paths has to exist on disk. Hits are compared as ordered lists of paths,
 * because the order of rows is part of the answer: score first, then the newer entry, then index
 * order. The character masks are tested on their own, and the last case compares a large index
 * with a slow reference that scores every entry.
 */
#include "FileTree.h"

#include "CommandPalette/FuzzyMatcher.h"

#include <gtest/gtest.h>

namespace {

// The order of `entries` becomes the index order, which settles ties between rows of equal score
// and date.
std::shared_ptr<FileIndex> indexWith(const std::vector<FileIndexEntry>& entries) {
    auto index = std::make_shared<FileIndex>(FileIndex::Options{});
    index->loadTestEntries(entries, {QStringLiteral("/r")}, {});
    return index;
}

// Keeps order and repeats, so a path that was wrongly returned twice shows up in the comparison.
QStringList paths(const QList<FileIndexHit>& hits) {
    QStringList out;
    for (const auto& h : hits) out.append(h.path);
    return out;
}

TEST(FileIndexQueries, EmptyIndexState) {
    // Nothing is loaded or bootstrapped here: each query must cope with an index that has no roots
    // and no entries.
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
        // No value means no filter at all, while an empty set lets nothing through. With any set
        // given, folders drop out.
        std::optional<QSet<QString>> extensions;
        QStringList expected;
    };
    // In the "alpha" case both alpha.md (date 2) and alpha.txt (date 1) have the name "alpha"
    // without extension and score the same, so the date decides. "alpha older document" is the
    // newest with date 3 but comes last, as score goes before date.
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
    // Two PDFs, the folder and the plan; without a filter the folder counts as a hit.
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
    // The limit of 3 covers all three entries, but two share a path, so only two rows come back.
    EXPECT_EQ(index->recentAll(3).size(), 2);
}

TEST(FileIndexQueries, Recency) {
    std::vector<FileIndexEntry> entries;
    // 7 and 40 have no common factor, so the forty dates are 0 to 39 without repeats, and out of
    // step with the index order: f1 gets 7, f6 gets 2.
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
    // No query was matched, so there is no score to give.
    for (qsizetype i = 1; i < all.size(); ++i) EXPECT_EQ(all[i].score, 0);

    // same1 and same2 have the same date, so index order places them.
    EXPECT_EQ(paths(index->recentItems({"png"}, 30)), QStringList({"/r/photo.png", "/r/same1.png", "/r/same2.png"}));
    EXPECT_TRUE(index->recentItems({}, 30).isEmpty());
    // An entry as old as the heap's oldest does not replace it.
    EXPECT_EQ(paths(index->recentItems({"png"}, 2)), QStringList({"/r/photo.png", "/r/same1.png"}));
}

TEST(FileIndexQueries, NonAsciiNames) {
    auto index = indexWith({makeEntry("/r/Über Änderung.txt", 1), makeEntry("/r/plain.txt", 2)});
    // Lower case ü must find Ü, and below ÄND must find Änd: case is ignored beyond ASCII as well.
    EXPECT_EQ(paths(index->search(QStringLiteral("über"), std::nullopt, 50)), QStringList({"/r/Über Änderung.txt"}));
    EXPECT_EQ(paths(index->search(QStringLiteral("ÄND"), std::nullopt, 50)), QStringList({"/r/Über Änderung.txt"}));
    const auto stored = index->entries();
    // The entry read back must equal the one put in, so its accented text has to survive storage
    // unchanged.
    EXPECT_EQ(stored[0], makeEntry("/r/Über Änderung.txt", 1));
}

TEST(FileIndexQueries, CharacterAndWordStartMasks) {
    using EntryText::characterBit;
    // Each string is a set of characters, checked one by one. A word starts at the beginning and
    // after a separator: "re.port notes" gives r, p and n.
    struct Case {
        const char* name;
        const char* present;
        const char* startingWords;
        const char* absent; // neither present nor starting a word
    };
    const Case cases[] = {
        {"x-ray", "xray-", "xr", "bq"},
        {"photo_2024", "photo_2", "p2", "xz"},
        {"re.port notes", "repotns. ", "rpn", "ab"},
    };
    for (const Case& c : cases) {
        const std::uint32_t all = EntryText::characterMask(c.name), starts = EntryText::wordStartMask(c.name);
        for (const char* p = c.present; *p; ++p) EXPECT_TRUE(all & characterBit(*p)) << c.name << " holds " << *p;
        for (const char* p = c.startingWords; *p; ++p) EXPECT_TRUE(starts & characterBit(*p)) << c.name << " starts a word with " << *p;
        for (const char* p = c.absent; *p; ++p) {
            EXPECT_FALSE(all & characterBit(*p)) << c.name << " lacks " << *p;
            EXPECT_FALSE(starts & characterBit(*p)) << c.name;
        }
        // Word starts fill the upper 32 bits and all characters the lower 32. The widening must
        // come before the shift, as a 32-bit value can't be shifted by 32.
        EXPECT_EQ(EntryText::masks(c.name), (std::uint64_t(starts) << 32) | all);
    }
    EXPECT_FALSE(EntryText::wordStartMask("report") & characterBit('o')) << "inside a word";
    // One character beyond ASCII turns the whole mask into this constant, whatever plain letters
    // stand beside it. The same holds for word starts, even though "a" starts a word of its own.
    EXPECT_EQ(EntryText::characterMask("über"), EntryText::nonAsciiMask);
    EXPECT_EQ(EntryText::wordStartMask("a über"), EntryText::nonAsciiMask);
}

TEST(FileIndexQueries, ChunkedScanGivesTheSameRowsAsOneFullSort) {
    // More entries than one scan chunk holds, many equal scores and dates, repeated paths and a few non-ASCII
    // names: the per-chunk best rows and the rows skipped by the word-start bound must not change the result.
    static const char* words[] = {"report", "draft", "photo", "notes", "x-ray", "re.port", "budget", "a", "über"};
    std::vector<FileIndexEntry> entries;
    std::uint32_t seed = 11;
    // The fixed seed and the defined wraparound of unsigned numbers give the same entries on each
    // run, so a failure can be repeated.
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    for (int i = 0; i < 90000; ++i) {
        const QString name = QStringLiteral("%1 %2%3").arg(QString::fromUtf8(words[next() % 9]), QString::fromUtf8(words[next() % 9]))
                                 .arg(i % 3 ? QStringLiteral(".txt") : QString());
        // Repeated paths are certain: each of the 500 folders gets 180 entries, but nine words in
        // two places, with or without .txt, make at most 9 * 9 * 2 = 162 names.
        const QString path = QStringLiteral("/r/%1/%2").arg(i % 500).arg(name);
        entries.push_back(makeEntry(path, double(next() % 50), i % 40 == 0));
    }
    auto index = indexWith(entries);

    // The reference: every entry scored, one stable sort, first row of each path.
    auto reference = [&](const QString& query, int limit) {
        const QStringList tokens = query.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        struct Row {
            qsizetype index;
            int score;
        };
        std::vector<Row> rows;
        for (qsizetype i = 0; i < qsizetype(entries.size()); ++i) {
            int sum = 0;
            bool ok = true;
            for (const QString& t : tokens) {
                // Every word of the query must match the name without extension; one miss drops
                // the entry, otherwise the scores add up.
                const auto s = FuzzyMatcher::score(FuzzyMatcher::PreparedQuery(t), entries[i].nameNoExt);
                if (!s) {
                    ok = false;
                    break;
                }
                sum += *s;
            }
            if (ok) rows.push_back(Row{i, sum});
        }
        // Rows were added in index order, and the stable sort keeps that order where score and
        // date are equal.
        std::stable_sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
            if (a.score != b.score) return a.score > b.score;
            return entries[a.index].modDate > entries[b.index].modDate;
        });
        QStringList out;
        for (const Row& r : rows) {
            if (out.size() >= limit) break;
            const QString line = QStringLiteral("%1 %2").arg(entries[r.index].path).arg(r.score);
            // Paths hold spaces themselves, so only the part after the last space, the score, is
            // cut off before comparing. As rows are sorted, the first row of a path is its best
            // one.
            if (std::none_of(out.begin(), out.end(), [&](const QString& o) { return o.section(QLatin1Char(' '), 0, -2) == entries[r.index].path; }))
                out.append(line);
        }
        return out;
    };
    for (const char* q : {"r", "a", "o", "x", "ü", "po", "rep", "ort", "photo n", "draft xray", "zz"}) {
        // Limit 1 shows whether the very best row survives the merging of chunks, 50 whether the
        // order further down does.
        for (int limit : {1, 50}) {
            QStringList got;
            for (const FileIndexHit& h : index->search(QString::fromUtf8(q), std::nullopt, limit))
                got.append(QStringLiteral("%1 %2").arg(h.path).arg(h.score));
            // Scores are compared along with paths, so a right order with wrong scores fails too.
            // No word holds a z, so for "zz" both sides must be empty.
            EXPECT_EQ(got, reference(QString::fromUtf8(q), limit)) << q << " limit " << limit;
        }
    }
}

} // namespace
