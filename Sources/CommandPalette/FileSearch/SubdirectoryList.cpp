/*
 * Packs the subfolder entries of a root into one UTF-8 buffer plus small records, and rebuilds
 * them on request. Each append adds a text and the offset where it ends, so an item's text starts
 * where the one before it stopped and the order of records must match the order of texts. Paths
 * below the root are stored without the shared prefix; others are stored whole and flagged, and
 * the flag tells item() whether to put the prefix back. Whole per-root maps are converted either
 * way on top of this.
 */
#include "CommandPalette/FileSearch/SubdirectoryList.h"

#include <algorithm>
#include <limits>

namespace {
enum Flag : quint8 { indexedRoot = 1, excluded = 2, manuallyExcluded = 4, wholePath = 8 };

// The closing slash keeps siblings out: root "/a/b" gives "/a/b/", which "/a/bc" does not start
// with. Root "/" stays as it is.
QString prefixOf(const QString& root) { return root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'); }

// Depth saturates instead of wrapping: 40000 is kept as 32767.
qint16 depthOf(int depth) {
    return qint16(std::clamp(depth, int(std::numeric_limits<qint16>::min()), int(std::numeric_limits<qint16>::max())));
}
} // namespace

SubdirectoryList::SubdirectoryList(const QString& root, const QList<FileIndexSubdirectory>& items) : m_prefix(prefixOf(root)) {
    qsizetype total = 0;
    // Counts UTF-16 units of the full paths, which is only an estimate of the UTF-8 bytes kept;
    // squeeze() gives back the surplus.
    for (const FileIndexSubdirectory& item : items) total += item.url.size();
    m_text.reserve(total);
    m_records.reserve(items.size());
    for (const FileIndexSubdirectory& item : items) append(item);
    squeeze();
}

SubdirectoryList::SubdirectoryList(const QString& root, qsizetype items, qsizetype textBytes) : m_prefix(prefixOf(root)) {
    m_text.reserve(textBytes);
    m_records.reserve(items);
}

void SubdirectoryList::append(const FileIndexSubdirectory& item) {
    const QString& prefix = m_prefix;
    // The root's own path is no longer than the prefix, so it is kept as a whole path.
    const bool below = item.url.size() > prefix.size() && item.url.startsWith(prefix);
    m_text.append((below ? QStringView(item.url).mid(prefix.size()) : QStringView(item.url)).toUtf8());
    const quint8 flags = (item.isIndexedRoot ? indexedRoot : 0) | (item.isExcluded ? excluded : 0) |
                         (item.isManuallyExcluded ? manuallyExcluded : 0) | (below ? 0 : wholePath);
    m_records.append(Record{quint32(m_text.size()), depthOf(item.depth), flags});
}

void SubdirectoryList::squeeze() {
    m_text.squeeze();
    m_records.squeeze();
}

SubdirectoryList::SubdirectoryList(const QString& root, std::span<const Item> items) : m_prefix(prefixOf(root)) {
    const QByteArray prefix = m_prefix.toUtf8();
    const std::string_view p(prefix.constData(), std::size_t(prefix.size()));
    const auto below = [&](std::string_view path) { return path.size() > p.size() && path.substr(0, p.size()) == p; };
    qsizetype total = 0;
    // Paths are UTF-8 already, so this total is exact and no squeeze is needed afterwards.
    for (const Item& item : items) total += qsizetype(item.path.size() - (below(item.path) ? p.size() : 0));
    m_text.reserve(total);
    m_records.reserve(qsizetype(items.size()));
    for (const Item& item : items) {
        const bool inside = below(item.path);
        const std::string_view text = inside ? item.path.substr(p.size()) : item.path;
        m_text.append(text.data(), qsizetype(text.size()));
        const quint8 flags = (item.isIndexedRoot ? indexedRoot : 0) | (item.isExcluded ? excluded : 0) |
                             (item.isManuallyExcluded ? manuallyExcluded : 0) | (inside ? 0 : wholePath);
        m_records.append(Record{quint32(m_text.size()), depthOf(item.depth), flags});
    }
}

FileIndexSubdirectory SubdirectoryList::item(qsizetype i) const {
    // `i` must lie in [0, size()). With the texts "Docs" and "Docs/x" the ends are 4 and 10, so
    // item 1 is bytes 4 to 9.
    const quint32 begin = i == 0 ? 0 : m_records[i - 1].end;
    const Record& r = m_records[i];
    const QString text = QString::fromUtf8(m_text.constData() + begin, qsizetype(r.end - begin));
    return {(r.flags & wholePath) ? text : m_prefix + text, r.depth, bool(r.flags & indexedRoot), bool(r.flags & excluded),
            bool(r.flags & manuallyExcluded)};
}

QList<FileIndexSubdirectory> SubdirectoryList::items() const {
    QList<FileIndexSubdirectory> out;
    out.reserve(m_records.size());
    forEach([&](const FileIndexSubdirectory& item) { out.append(item); });
    return out;
}

SubdirectoryLists compactTree(const FileIndexSubdirTree& tree) {
    SubdirectoryLists lists;
    for (auto it = tree.cbegin(); it != tree.cend(); ++it) lists.insert(it.key(), SubdirectoryList(it.key(), it.value()));
    return lists;
}

FileIndexSubdirTree expandTree(const SubdirectoryLists& lists) {
    FileIndexSubdirTree tree;
    for (auto it = lists.cbegin(); it != lists.cend(); ++it) tree.insert(it.key(), it.value().items());
    return tree;
}
