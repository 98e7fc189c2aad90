#include "CommandPalette/FileSearch/FileIndex.h"

#include "CommandPalette/FuzzyMatcher.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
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

// Walks sorted rows and keeps the first row of each path, up to `limit`.
template <class Rows> QList<FileIndexHit> distinctPaths(const EntryStore& store, const Rows& rows, int limit, bool withScore) {
    QList<FileIndexHit> out;
    std::unordered_set<std::string> seen;
    for (const Row& r : rows) {
        if (out.size() >= limit) break;
        std::string path = store.path(r.index);
        if (!seen.insert(path).second) continue;
        out.append(FileIndexHit{QString::fromStdString(path), withScore ? r.score : 0, store.record(r.index).isDir});
    }
    return out;
}

// The bounded min-heap of the newest entries, in index order.
QList<FileIndexHit> topRecent(const EntryStore& store, const std::vector<std::uint32_t>& candidates, int limit) {
    if (candidates.empty() || limit < 1) return {};
    auto mod = [&store](std::uint32_t i) { return store.record(i).modDate; };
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

QList<FileIndexHit> FileIndex::search(const QString& query, const std::optional<QSet<QString>>& allowedExtensions,
                                      int limit) const {
    const QStringList pieces = query.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (pieces.isEmpty() || limit < 1) return {};
    std::vector<FuzzyMatcher::PreparedQuery> tokens;
    std::uint32_t needed = 0; // characters every matching name holds (ASCII tokens only)
    bool asciiQuery = true;
    for (const QString& p : pieces) {
        tokens.emplace_back(p);
        if (tokens.back().isAscii) needed |= EntryText::characterMask(tokens.back().asciiBytes);
        else asciiQuery = false;
    }
    // One ASCII word: names where its first character starts no word can score at most `bound`.
    const bool canBound = asciiQuery && tokens.size() == 1 && !tokens.front().asciiBytes.empty();
    const int bound = canBound ? FuzzyMatcher::scoreBoundWithoutWordStart(tokens.front()) : 0;
    const std::uint64_t firstStartsAWord =
        canBound ? std::uint64_t(EntryText::characterBit(static_cast<unsigned char>(tokens.front().asciiBytes.front()))) << 32 : 0;

    std::unordered_set<std::string, TextHash, std::equal_to<>> extensions;
    if (allowedExtensions)
        for (const QString& e : *allowedExtensions) extensions.insert(e.toStdString());
    const std::shared_ptr<const EntryStore> store = snapshot();
    if (allowedExtensions && allowedExtensions->isEmpty()) return {};

    const std::size_t total = store->size();
    const std::size_t chunks = (total + chunkSize - 1) / chunkSize;
    std::vector<std::vector<Row>> found(chunks);
    std::size_t keepPerChunk = std::size_t(limit) * 2;
    std::atomic<bool> truncated{false};
    auto scan = [&](std::size_t c) {
        // The chunk's best rows as a heap with the worst kept row on top; local, since neighbouring vectors of
        // `found` share cache lines.
        std::vector<Row> kept;
        bool dropped = false;
        const std::size_t end = std::min(total, (c + 1) * chunkSize);
        for (std::size_t i = c * chunkSize; i < end; ++i) {
            const std::uint64_t masks = store->letters(i);
            const std::uint32_t letters = std::uint32_t(masks);
            if ((needed & ~letters) != 0) continue;
            const bool ascii = letters != EntryText::nonAsciiMask;
            const bool full = kept.size() >= keepPerChunk;
            // Once the kept rows all score above what a name can reach without the first character starting one
            // of its words, such names are passed over unread.
            const bool beyondReach = full && canBound && ascii && bound < kept.front().score && (masks & firstStartsAWord) == 0;
            if (beyondReach && !allowedExtensions) {
                dropped = true;
                continue;
            }
            // The record is read only for rows that may be kept (their date); names come from the dense table.
            const std::string_view lower = store->lowerName(i);
            const std::string_view candidate = store->lowerNameNoExt(i, lower);
            if (allowedExtensions) {
                const std::string_view ext = candidate.size() == lower.size() ? std::string_view() : lower.substr(candidate.size() + 1);
                if (store->isDir(i) || extensions.find(ext) == extensions.end()) continue;
                if (beyondReach) {
                    dropped = true;
                    continue;
                }
            }
            int sum = 0;
            bool ok = true;
            for (const auto& t : tokens) {
                std::optional<int> s;
                if (ascii && t.isAscii) {
                    // One character is already known to be present (the mask); longer tokens are rejected cheaply.
                    if (t.asciiBytes.size() < 2 || FuzzyMatcher::canMatchLowercasedUtf8(t, candidate))
                        s = FuzzyMatcher::scoreLowercasedAscii(t, candidate);
                }
                else if (FuzzyMatcher::canMatchLowercasedUtf8(t, candidate)) s = FuzzyMatcher::scoreLowercasedUtf8(t, candidate);
                if (!s) {
                    ok = false;
                    break;
                }
                sum += *s;
            }
            if (!ok) continue;
            if (full && sum < kept.front().score) {
                dropped = true;
                continue;
            }
            const Row row{std::uint32_t(i), sum, store->record(i).modDate};
            if (!full) {
                kept.push_back(row);
                std::push_heap(kept.begin(), kept.end(), better);
            } else if (better(row, kept.front())) {
                std::pop_heap(kept.begin(), kept.end(), better);
                kept.back() = row;
                std::push_heap(kept.begin(), kept.end(), better);
                dropped = true;
            } else {
                dropped = true;
            }
        }
        // Repeated paths are rare (direct insertions), so a chunk that dropped rows is marked and the full list is
        // made again when too few distinct paths remain.
        if (dropped) truncated = true;
        found[c] = std::move(kept);
    };
    auto scanAll = [&] {
        std::vector<QFuture<void>> running;
        for (std::size_t c = 1; c < chunks; ++c) running.push_back(QtConcurrent::run(&queryPool(), scan, c));
        if (chunks > 0) scan(0);
        for (auto& f : running) f.waitForFinished();
        std::vector<Row> rows;
        for (auto& f : found) rows.insert(rows.end(), f.begin(), f.end());
        std::sort(rows.begin(), rows.end(), better);
        return rows;
    };
    std::vector<Row> rows = scanAll();
    QList<FileIndexHit> hits = distinctPaths(*store, rows, limit, true);
    if (hits.size() < limit && truncated) {
        keepPerChunk = std::numeric_limits<std::size_t>::max();
        for (auto& f : found) f.clear();
        hits = distinctPaths(*store, scanAll(), limit, true);
    }
    return hits;
}

QList<FileIndexHit> FileIndex::recentItems(const QSet<QString>& allowedExtensions, int limit) const {
    const auto store = snapshot();
    std::unordered_set<std::string> extensions;
    for (const QString& e : allowedExtensions) extensions.insert(e.toStdString());
    std::vector<std::uint32_t> kept;
    for (std::size_t i = 0; i < store->size(); ++i)
        if (!store->record(i).isDir && extensions.count(std::string(store->ext(i)))) kept.push_back(std::uint32_t(i));
    return topRecent(*store, kept, limit);
}

QList<FileIndexHit> FileIndex::recentAll(int limit) const {
    const auto store = snapshot();
    std::vector<std::uint32_t> all(store->size());
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = std::uint32_t(i);
    return topRecent(*store, all, limit);
}
