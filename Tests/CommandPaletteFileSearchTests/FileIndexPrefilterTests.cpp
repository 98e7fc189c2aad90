#include "FileTree.h"

#include "CommandPalette/FuzzyMatcher.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// Name pieces the filter treats apart: case, separators, digits, text beyond ASCII (composed and decomposed
// accents, Greek, a ligature), a name holding every character class, and pieces long enough to make names past
// the short scorer's length.
const QStringList pieces = {
    "Report",        "x-ray",        "photo_2024",  "re.port",     "Über",         "Änderung",
    "CAFÉ",          "cafe\u0301",   "crème",       "ΣΊΣΥΦΟΣ",     "naïve",        "\uFB01le",
    "notes",         "PLAN",         "2024-01-05",  "a b c",       "draft",        "budget",
    "the quick brown fox jumps over the lazy dog 0123456789 -_.",  "averyveryverylongwordthatgoesonandonforeverandever",
};

const char* const queries[] = {
    "rep",  "REP",   "Report", "por",  "ort",   "x-r",    "x-ray",       "ray_p",     "photo_2", "_2",
    "re.po", ".po",  "2024",   "01",   "über",  "ÜBER",   "änd",         "ÄND",       "cafe",    "café",
    "CAFÉ", "cafe\u0301", "crème", "ü", "σίσ", "ΣΊΣ",   "naï",         "naive",     "\uFB01le", "file",
    "quick dog", "photo n", "a b", "lazy", "zz",   "q",   "e",           "-",         "foreverand", "plan report 2024",
};

// Every entry scored by the matcher itself, in one stable sort: score, then the newer entry, then index order.
struct Scored {
    std::size_t index;
    int score;
};

std::vector<Scored> scoredByMatcher(const std::vector<FileIndexEntry>& entries, const QString& query) {
    std::vector<FuzzyMatcher::PreparedQuery> tokens;
    for (const QString& t : query.split(QLatin1Char(' '), Qt::SkipEmptyParts)) tokens.emplace_back(t);
    std::vector<Scored> rows;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        int sum = 0;
        bool ok = true;
        for (const auto& t : tokens) {
            const auto s = FuzzyMatcher::score(t, entries[i].nameNoExt);
            if (!s) {
                ok = false;
                break;
            }
            sum += *s;
        }
        if (ok) rows.push_back(Scored{i, sum});
    }
    std::stable_sort(rows.begin(), rows.end(), [&](const Scored& a, const Scored& b) {
        if (a.score != b.score) return a.score > b.score;
        return entries[a.index].modDate > entries[b.index].modDate;
    });
    return rows;
}

// The first row of each path among the allowed ones: what the index must answer, whatever it passes over unread.
QStringList reference(const std::vector<FileIndexEntry>& entries, const std::vector<Scored>& rows,
                      const std::optional<QSet<QString>>& extensions, int limit) {
    QStringList out;
    QSet<QString> seen;
    for (const Scored& r : rows) {
        if (out.size() >= limit) break;
        const FileIndexEntry& e = entries[r.index];
        if (extensions && (e.isDir || !extensions->contains(e.ext))) continue;
        if (seen.contains(e.path)) continue;
        seen.insert(e.path);
        out.append(QStringLiteral("%1 %2").arg(e.path).arg(r.score));
    }
    return out;
}

QStringList answer(const FileIndex& index, const QString& query, const std::optional<QSet<QString>>& extensions, int limit) {
    QStringList out;
    for (const FileIndexHit& h : index.search(query, extensions, limit)) out.append(QStringLiteral("%1 %2").arg(h.path).arg(h.score));
    return out;
}

void expectAnswersAsReference(const FileIndex& index, const std::vector<FileIndexEntry>& entries) {
    const std::optional<QSet<QString>> extensionSets[] = {std::nullopt, QSet<QString>{"txt", "pdf"}};
    for (const char* q : queries) {
        const QString query = QString::fromUtf8(q);
        const std::vector<Scored> rows = scoredByMatcher(entries, query);
        for (const auto& extensions : extensionSets)
            for (int limit : {1, 5, 50})
                EXPECT_EQ(answer(index, query, extensions, limit), reference(entries, rows, extensions, limit))
                    << q << " limit " << limit << (extensions ? " txt/pdf only" : "");
    }
}

// The bit table agrees with the masks worked out from each entry's own name.
void expectBitTableOfNames(const EntryStore& store) {
    for (std::size_t i = 0; i < store.size(); ++i) {
        const std::string noExt(store.nameNoExt(i));
        const std::uint64_t masks = EntryText::masks(noExt), pairs = EntryText::pairMask(noExt);
        auto bit = [&](int row) { return (store.bits(row)[i / 64] >> (i % 64)) & 1; };
        for (int c = 0; c < 64; ++c) ASSERT_EQ(bit(c), (masks >> c) & 1) << store.path(i) << " class row " << c;
        for (int b = 0; b < 64; ++b) ASSERT_EQ(bit(EntryStore::holdsPair(b)), (pairs >> b) & 1) << store.path(i) << " pair " << b;
        ASSERT_EQ(bit(EntryStore::notAscii), EntryText::isAscii(noExt) ? 0u : 1u) << store.path(i);
    }
}

// One to three pieces (of all of them, or of the ASCII ones only), joined by separators or nothing.
QString randomName(std::mt19937& rng, bool asciiOnly = false) {
    static const QStringList joiners = {" ", "-", "_", ".", ""};
    static const QStringList extensions = {".txt", ".PDF", ".md", "", ".tar.gz"};
    QString name;
    const int parts = 1 + int(rng() % 3);
    for (int k = 0; k < parts; ++k) {
        if (k) name += joiners[int(rng() % joiners.size())];
        QString piece = pieces[int(rng() % pieces.size())];
        while (asciiOnly && piece.toUtf8().size() != piece.size())
            piece = pieces[int(rng() % pieces.size())];
        if (rng() % 4 == 0) piece = piece.toUpper();
        name += piece;
    }
    return name + extensions[int(rng() % extensions.size())];
}

TEST(FileIndexPrefilter, QueriesAnswerAsEveryEntryScored) {
    // More entries than one scan chunk, few dates (many ties), folders and repeated paths; most names plain ASCII,
    // so that scoring every entry for the reference stays quick.
    std::mt19937 rng(5);
    std::vector<FileIndexEntry> entries;
    for (int i = 0; i < 40000; ++i) {
        if (i % 97 == 1) {
            entries.push_back(entries[std::size_t(rng() % entries.size())]);
            continue;
        }
        const QString path = QStringLiteral("/r/%1/%2").arg(i % 300).arg(randomName(rng, i % 6 != 0));
        entries.push_back(makeEntry(path, double(rng() % 20), i % 50 == 0));
    }
    FileIndex index(FileIndex::Options{});
    index.loadTestEntries(entries, {QStringLiteral("/r")}, {});
    ASSERT_EQ(index.entries(), entries);
    expectBitTableOfNames(*index.snapshot());
    expectAnswersAsReference(index, entries);
}

TEST(FileIndexPrefilter, UpdatesKeepNamesAndFilterRight) {
    // A walked tree changed batch after batch, past the point where kept text is copied into new blocks: every
    // entry keeps its texts, the filter its bits, the answers their rows.
    FileTree tree;
    std::mt19937 rng(9);
    QStringList initial;
    for (int i = 0; i < 300; ++i) initial.append(QStringLiteral("r/d%1/%2").arg(i % 20).arg(randomName(rng)));
    initial.append(QStringLiteral("r/Folder.With.Dots/"));
    tree.addAll(initial);
    ManualScheduler scheduler;
    FileIndex::Options o;
    o.scheduler = scheduler.scheduler();
    o.statusChanged = [] {};
    FileIndex index(std::move(o));
    index.bootstrap({tree.path("r")}, {}, {}, {});
    ASSERT_GT(index.count(), 300);

    for (int round = 0; round < 140; ++round) {
        QList<FileIndexChange> changes;
        const QString added = QStringLiteral("r/new%1/%2").arg(round % 7).arg(randomName(rng));
        tree.add(added);
        changes.append(FileIndexChange{tree.path(added), FileIndexFSEventHandling::upsert});
        const std::vector<FileIndexEntry> now = index.entries();
        const FileIndexEntry& gone = now[std::size_t(rng() % now.size())];
        if (!gone.isDir) {
            QFile::remove(gone.path);
            changes.append(FileIndexChange{gone.path, FileIndexFSEventHandling::remove});
        }
        index.applyIncrementalChanges(changes);
        if (round % 10 == 0) index.insertEntry(tree.path(added)); // a repeated path
    }
    const std::vector<FileIndexEntry> entries = index.entries();
    for (const FileIndexEntry& e : entries) ASSERT_EQ(e, makeEntry(e.path, e.modDate, e.isDir));
    for (const FileIndexEntry& e : entries) EXPECT_TRUE(QFileInfo::exists(e.path)) << e.path.toStdString();
    EXPECT_LT(index.snapshot()->blockCount(), 130u) << "the kept text was copied into few blocks again";
    expectBitTableOfNames(*index.snapshot());
    expectAnswersAsReference(index, entries);
}

} // namespace
