#include "CommandPalette/FileSearch/FileIndex.h"

#include "CommandPalette/FuzzyMatcher.h"
#include "CommandPalette/FileSearch/ScoreCeiling.h"
#include "CommandPalette/FileSearch/ShortNameScorer.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <bit>
#include <atomic>
#include <limits>
#include <unordered_set>

namespace {

struct Row {
    std::uint32_t index;
    int score;
    double mod;
};

QThreadPool& queryPool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(std::max(1, QThread::idealThreadCount()));
        return p;
    }();
    return *pool;
}

constexpr std::size_t chunkSize = 1 << 15;

// Higher score, then newer, then index order.
bool better(const Row& a, const Row& b) {
    if (a.score != b.score) return a.score > b.score;
    if (a.mod != b.mod) return a.mod > b.mod;
    return a.index < b.index;
}

struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
};

// Walks sorted rows and keeps the first row of each path, up to `limit`; `lastUsed` is the position of the row that
// gave the last hit.
QList<FileIndexHit> distinctPaths(const EntryStore& store, const std::vector<Row>& rows, int limit, bool withScore,
                                  std::size_t* lastUsed = nullptr) {
    QList<FileIndexHit> out;
    std::unordered_set<std::string> seen;
    for (std::size_t k = 0; k < rows.size() && out.size() < limit; ++k) {
        const Row& r = rows[k];
        std::string path = store.path(r.index);
        if (!seen.insert(path).second) continue;
        out.append(FileIndexHit{QString::fromStdString(path), withScore ? r.score : 0, store.isDir(r.index)});
        if (lastUsed) *lastUsed = k;
    }
    return out;
}

// The bounded min-heap of the newest entries, in index order.
QList<FileIndexHit> topRecent(const EntryStore& store, const std::vector<std::uint32_t>& candidates, int limit) {
    if (candidates.empty() || limit < 1) return {};
    auto mod = [&store](std::uint32_t i) { return store.modDate(i); };
    std::vector<std::uint32_t> heap(candidates.begin(), candidates.begin() + std::min<std::size_t>(candidates.size(), std::size_t(limit)));
    const std::size_t n = heap.size();
    auto siftDown = [&](std::size_t i) {
        for (;;) {
            std::size_t smallest = i;
            const std::size_t l = 2 * i + 1, r = 2 * i + 2;
            if (l < n && mod(heap[l]) < mod(heap[smallest])) smallest = l;
            if (r < n && mod(heap[r]) < mod(heap[smallest])) smallest = r;
            if (smallest == i) return;
            std::swap(heap[i], heap[smallest]);
            i = smallest;
        }
    };
    for (std::size_t i = n / 2; i-- > 0;) siftDown(i);
    for (std::size_t k = n; k < candidates.size(); ++k) {
        if (mod(candidates[k]) > mod(heap[0])) {
            heap[0] = candidates[k];
            siftDown(0);
        }
    }
    std::stable_sort(heap.begin(), heap.end(), [&](std::uint32_t a, std::uint32_t b) { return mod(a) > mod(b); });
    std::vector<Row> rows;
    for (std::uint32_t i : heap) rows.push_back(Row{i, 0, mod(i)});
    return distinctPaths(store, rows, limit, false);
}

} // namespace

namespace {

// The query made ready for the scan.
struct Plan {
    std::vector<FuzzyMatcher::PreparedQuery> tokens;
    std::vector<int> rows;   // letter classes every candidate holds (the characters of ASCII tokens, or notAscii)
    bool canBound = false;   // one ASCII token: names where its first character starts no word score at most `bound`
    int bound = 0;
    int firstStartsWord = 0; // the letter class of that character starting a word
    bool canCeil = false;    // ... and of 2 to 16 characters: CeilingFilter applies
};

int classOf(char c) { return EntryText::characterClass(static_cast<unsigned char>(c)); }

// For one lower-cased ASCII token of 2 to 16 characters: the names of 64 entries whose score ceiling reaches the
// score a row needs, worked out from the bit table alone (ScoreCeiling), so that the others are passed over unread.
class CeilingFilter {
public:
    static constexpr std::size_t maxLength = 16; // starts counted in four bit planes

    CeilingFilter(const EntryStore& s, std::string_view token) : m_ceiling(token) {
        m_firstStarts = s.bits(EntryStore::startsWord(classOf(token[0])));
        std::vector<int> buckets;
        for (std::size_t k = 0; k + 1 < token.size(); ++k)
            buckets.push_back(EntryText::pairBucket(static_cast<unsigned char>(token[k]), static_cast<unsigned char>(token[k + 1])));
        std::sort(buckets.begin(), buckets.end());
        buckets.erase(std::unique(buckets.begin(), buckets.end()), buckets.end());
        for (int b : buckets) m_pairs.push_back(s.bits(EntryStore::holdsPair(b)));
        for (std::size_t k = 1; k < token.size(); ++k) m_starts.push_back(s.bits(EntryStore::startsWord(classOf(token[k]))));
    }

    // The `candidates` of word `w` that may score at least `threshold`; `droppedCeiling` rises to the highest
    // ceiling of those left out.
    std::uint64_t keep(std::size_t w, std::uint64_t candidates, int threshold, int& droppedCeiling) {
        if (threshold != m_threshold) {
            m_threshold = threshold;
            for (int g = 0; g < 4; ++g) m_need[g] = m_ceiling.startsNeeded(g & 2, g & 1, threshold);
        }
        const std::uint64_t first = m_firstStarts[w];
        std::uint64_t pairs = ~std::uint64_t(0);
        for (const std::uint64_t* row : m_pairs) pairs &= row[w];
        // Per entry, how many of the token's other characters start one of its words: a 4-bit count per bit.
        std::uint64_t plane[4] = {};
        for (const std::uint64_t* row : m_starts) {
            std::uint64_t carry = row[w];
            for (std::uint64_t& bit : plane) {
                const std::uint64_t next = bit & carry;
                bit ^= carry;
                carry = next;
            }
        }
        std::uint64_t kept = 0;
        for (int g = 0; g < 4; ++g) {
            const std::uint64_t group = candidates & ((g & 2) ? first : ~first) & ((g & 1) ? pairs : ~pairs);
            if (!group) continue;
            const std::uint64_t reach = group & atLeast(plane, m_need[g]);
            kept |= reach;
            if (group != reach) droppedCeiling = std::max(droppedCeiling, m_ceiling.at(g & 2, g & 1, m_need[g] - 1));
        }
        return kept;
    }

private:
    // The entries whose bit-sliced count is at least `k`.
    static std::uint64_t atLeast(const std::uint64_t (&plane)[4], int k) {
        if (k <= 0) return ~std::uint64_t(0);
        if (k > 15) return 0;
        std::uint64_t greater = 0, equal = ~std::uint64_t(0);
        for (int b = 3; b >= 0; --b) {
            if ((k >> b) & 1) {
                equal &= plane[b];
            } else {
                greater |= equal & plane[b];
                equal &= ~plane[b];
            }
        }
        return greater | equal;
    }

    ScoreCeiling m_ceiling;
    const std::uint64_t* m_firstStarts = nullptr;
    std::vector<const std::uint64_t*> m_pairs, m_starts;
    int m_threshold = std::numeric_limits<int>::min();
    int m_need[4] = {}; // by [first character starts a word][all pairs held]
};

Plan plan(const QStringList& pieces) {
    Plan p;
    bool nonAsciiToken = false;
    for (const QString& piece : pieces) {
        p.tokens.emplace_back(piece);
        const FuzzyMatcher::PreparedQuery& t = p.tokens.back();
        if (!t.isAscii) {
            nonAsciiToken = true; // a character beyond ASCII is found in no ASCII name
            continue;
        }
        for (char c : t.asciiBytes) p.rows.push_back(EntryStore::holds(EntryText::characterClass(static_cast<unsigned char>(c))));
    }
    if (nonAsciiToken) p.rows.push_back(EntryStore::notAscii);
    std::sort(p.rows.begin(), p.rows.end());
    p.rows.erase(std::unique(p.rows.begin(), p.rows.end()), p.rows.end());
    const FuzzyMatcher::PreparedQuery& first = p.tokens.front();
    p.canBound = p.tokens.size() == 1 && first.isAscii && !first.asciiBytes.empty();
    if (p.canBound) {
        p.bound = FuzzyMatcher::scoreBoundWithoutWordStart(first);
        p.firstStartsWord = EntryStore::startsWord(EntryText::characterClass(static_cast<unsigned char>(first.asciiBytes.front())));
        p.canCeil = first.asciiBytes.size() >= 2 && first.asciiBytes.size() <= CeilingFilter::maxLength;
    }
    return p;
}

std::optional<int> scoreTokens(const Plan& plan, std::string_view candidate, bool ascii) {
    int sum = 0;
    for (const auto& t : plan.tokens) {
        std::optional<int> s;
        if (ascii && t.isAscii) {
            // The table pads the names, so a short one may be read past its end.
            if (candidate.size() <= ShortNameScorer::maxLength) s = ShortNameScorer::score(t.asciiBytes, candidate);
            else if (FuzzyMatcher::canMatchLowercasedUtf8(t, candidate)) s = FuzzyMatcher::scoreLowercasedAscii(t, candidate);
        } else if (FuzzyMatcher::canMatchLowercasedUtf8(t, candidate)) {
            s = FuzzyMatcher::scoreLowercasedUtf8(t, candidate);
        }
        if (!s) return std::nullopt;
        sum += *s;
    }
    return sum;
}

constexpr Row noRow{std::numeric_limits<std::uint32_t>::max(), std::numeric_limits<int>::min(), 0};

// What one chunk of the scan kept, and the best of what it let go: its best rows, the best row it dropped, and the
// highest score an entry passed over unread could have had.
struct ChunkRows {
    std::vector<Row> kept;
    Row bestDropped = noRow;
    int droppedCeiling = std::numeric_limits<int>::min();
    bool dropped() const { return bestDropped.score != noRow.score || droppedCeiling != std::numeric_limits<int>::min(); }
};

} // namespace

QList<FileIndexHit> FileIndex::search(const QString& query, const std::optional<QSet<QString>>& allowedExtensions,
                                      int limit) const {
    const QStringList pieces = query.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (pieces.isEmpty() || limit < 1) return {};
    const Plan p = plan(pieces);
    std::unordered_set<std::string, TextHash, std::equal_to<>> extensions;
    if (allowedExtensions)
        for (const QString& e : *allowedExtensions) extensions.insert(e.toStdString());
    const std::shared_ptr<const EntryStore> store = snapshot();
    if (allowedExtensions && allowedExtensions->isEmpty()) return {};

    const EntryStore& s = *store;
    const std::size_t total = s.size();
    const std::size_t words = s.bitWords();
    constexpr std::size_t chunkWords = chunkSize / 64;
    const std::size_t chunks = (words + chunkWords - 1) / chunkWords;
    std::vector<const std::uint64_t*> rows;
    for (int r : p.rows) rows.push_back(s.bits(r));
    const std::uint64_t* firstStarts = p.canBound ? s.bits(p.firstStartsWord) : nullptr;
    const std::uint64_t* notAscii = s.bits(EntryStore::notAscii);
    const char* lowerTable = s.lowerTable();
    std::vector<ChunkRows> found(chunks);
    std::size_t keepPerChunk = std::size_t(limit) * 2;
    // The lowest score a row needs: a chunk that holds `keepPerChunk` rows scoring at least this much raises it
    // for every chunk.
    std::atomic<int> floor{std::numeric_limits<int>::min()};

    auto scan = [&](std::size_t c) {
        // Local, since neighbouring elements of `found` share cache lines.
        ChunkRows out;
        std::vector<Row>& kept = out.kept; // a heap with the worst kept row on top
        std::optional<CeilingFilter> ceiling;
        if (p.canCeil) ceiling.emplace(s, p.tokens.front().asciiBytes);
        auto drop = [&](const Row& r) {
            if (better(r, out.bestDropped)) out.bestDropped = r;
        };
        auto raiseFloor = [&](int score) {
            int was = floor.load(std::memory_order_relaxed);
            while (score > was && !floor.compare_exchange_weak(was, score, std::memory_order_relaxed)) {}
        };
        const std::size_t endWord = std::min(words, (c + 1) * chunkWords);
        for (std::size_t w = c * chunkWords; w < endWord; ++w) {
            std::uint64_t candidates = w + 1 == words && total % 64 ? (std::uint64_t(1) << (total % 64)) - 1 : ~std::uint64_t(0);
            for (const std::uint64_t* row : rows) candidates &= row[w];
            if (!candidates) continue;
            const bool full = kept.size() >= keepPerChunk;
            const int threshold = std::max(full ? kept.front().score : std::numeric_limits<int>::min(), floor.load(std::memory_order_relaxed));
            // Names whose bits show they cannot reach the score a row needs are passed over unread (names beyond
            // ASCII are always read): by their ceiling, or without one, once the first character starts none of
            // their words.
            if (ceiling && threshold != std::numeric_limits<int>::min()) {
                candidates = ceiling->keep(w, candidates, threshold, out.droppedCeiling) | (candidates & notAscii[w]);
                if (!candidates) continue;
            } else if (p.canBound && p.bound < threshold) {
                const std::uint64_t reach = firstStarts[w] | notAscii[w];
                if (candidates & ~reach) out.droppedCeiling = std::max(out.droppedCeiling, p.bound);
                candidates &= reach;
            }
            for (; candidates; candidates &= candidates - 1) {
                const std::size_t i = w * 64 + std::size_t(std::countr_zero(candidates));
                const std::uint32_t start = s.lowerStart(i), length = s.lowerLength(i), dotted = s.dottedExtLength(i);
                const std::string_view candidate(lowerTable + start, length - dotted);
                if (allowedExtensions) {
                    const std::string_view ext = dotted == 0 ? std::string_view() : std::string_view(lowerTable + start + length - dotted + 1, dotted - 1);
                    if (s.isDir(i) || extensions.find(ext) == extensions.end()) continue;
                }
                const bool ascii = (notAscii[w] >> (i % 64) & 1) == 0;
                const std::optional<int> sum = scoreTokens(p, candidate, ascii);
                if (!sum) continue;
                const bool isFull = kept.size() >= keepPerChunk;
                const int worst = isFull ? kept.front().score : std::numeric_limits<int>::min();
                const Row row{std::uint32_t(i), *sum, s.modDate(i)};
                if (*sum < worst || *sum < floor.load(std::memory_order_relaxed)) {
                    drop(row);
                } else if (!isFull) {
                    kept.push_back(row);
                    std::push_heap(kept.begin(), kept.end(), better);
                    if (kept.size() == keepPerChunk) raiseFloor(kept.front().score);
                } else if (better(row, kept.front())) {
                    std::pop_heap(kept.begin(), kept.end(), better);
                    drop(kept.back());
                    kept.back() = row;
                    std::push_heap(kept.begin(), kept.end(), better);
                    raiseFloor(kept.front().score);
                } else {
                    drop(row);
                }
            }
        }
        found[c] = std::move(out);
    };
    auto scanAll = [&] {
        std::vector<QFuture<void>> running;
        for (std::size_t c = 1; c < chunks; ++c) running.push_back(QtConcurrent::run(&queryPool(), scan, c));
        if (chunks > 0) scan(0);
        for (auto& f : running) f.waitForFinished();
        std::vector<Row> rows;
        for (auto& f : found) rows.insert(rows.end(), f.kept.begin(), f.kept.end());
        std::sort(rows.begin(), rows.end(), better);
        return rows;
    };
    std::vector<Row> sorted = scanAll();
    std::size_t lastUsed = 0;
    QList<FileIndexHit> hits = distinctPaths(s, sorted, limit, true, &lastUsed);
    // The kept rows decide the answer unless a row let go would have come before the last row used: possible only
    // when a path is held more than once (direct insertions), since each chunk keeps twice the rows asked for.
    Row bestDropped = noRow;
    int droppedCeiling = std::numeric_limits<int>::min();
    bool anyDropped = false;
    for (const ChunkRows& f : found) {
        if (better(f.bestDropped, bestDropped)) bestDropped = f.bestDropped;
        droppedCeiling = std::max(droppedCeiling, f.droppedCeiling);
        anyDropped = anyDropped || f.dropped();
    }
    const bool settled = !anyDropped || (hits.size() >= limit && !better(bestDropped, sorted[lastUsed]) && droppedCeiling < sorted[lastUsed].score);
    if (!settled) {
        keepPerChunk = std::numeric_limits<std::size_t>::max();
        floor = std::numeric_limits<int>::min();
        hits = distinctPaths(s, scanAll(), limit, true);
    }
    return hits;
}

QList<FileIndexHit> FileIndex::recentItems(const QSet<QString>& allowedExtensions, int limit) const {
    const auto store = snapshot();
    std::unordered_set<std::string> extensions;
    for (const QString& e : allowedExtensions) extensions.insert(e.toStdString());
    std::vector<std::uint32_t> kept;
    for (std::size_t i = 0; i < store->size(); ++i)
        if (!store->isDir(i) && extensions.count(std::string(store->ext(i)))) kept.push_back(std::uint32_t(i));
    return topRecent(*store, kept, limit);
}

QList<FileIndexHit> FileIndex::recentAll(int limit) const {
    const auto store = snapshot();
    std::vector<std::uint32_t> all(store->size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = std::uint32_t(i);
    return topRecent(*store, all, limit);
}
