#include "CommandPalette/FileSearch/SubdirectoryList.h"

#include <algorithm>
#include <limits>

namespace {
enum Flag : quint8 { indexedRoot = 1, excluded = 2, manuallyExcluded = 4, wholePath = 8 };

QString prefixOf(const QString& root) { return root.endsWith(QLatin1Char('/')) ? root : root + QLatin1Char('/'); }

qint16 depthOf(int depth) {
    return qint16(std::clamp(depth, int(std::numeric_limits<qint16>::min()), int(std::numeric_limits<qint16>::max())));
}
} // namespace

SubdirectoryList::SubdirectoryList(const QString& root, const QList<FileIndexSubdirectory>& items) : m_root(root) {
    const QString prefix = prefixOf(root);
    QList<QByteArray> texts;
    texts.reserve(items.size());
    qsizetype total = 0;
    m_records.reserve(items.size());
    for (const FileIndexSubdirectory& item : items) {
        const bool below = item.url.size() > prefix.size() && item.url.startsWith(prefix);
        texts.append((below ? QStringView(item.url).mid(prefix.size()) : QStringView(item.url)).toUtf8());
        total += texts.back().size();
        const quint8 flags = (item.isIndexedRoot ? indexedRoot : 0) | (item.isExcluded ? excluded : 0) |
                             (item.isManuallyExcluded ? manuallyExcluded : 0) | (below ? 0 : wholePath);
        m_records.append(Record{0, depthOf(item.depth), flags});
    }
    m_text.reserve(total);
    for (qsizetype i = 0; i < texts.size(); ++i) {
        m_text.append(texts[i]);
        m_records[i].end = quint32(m_text.size());
    }
}

SubdirectoryList::SubdirectoryList(const QString& root, std::span<const Item> items) : m_root(root) {
    const QByteArray prefix = prefixOf(root).toUtf8();
    const std::string_view p(prefix.constData(), std::size_t(prefix.size()));
    const auto below = [&](std::string_view path) { return path.size() > p.size() && path.substr(0, p.size()) == p; };
    qsizetype total = 0;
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

QList<FileIndexSubdirectory> SubdirectoryList::items() const {
    const QString prefix = prefixOf(m_root);
    QList<FileIndexSubdirectory> out;
    out.reserve(m_records.size());
    quint32 begin = 0;
    for (const Record& r : m_records) {
        const QString text = QString::fromUtf8(m_text.constData() + begin, qsizetype(r.end - begin));
        begin = r.end;
        out.append(FileIndexSubdirectory{(r.flags & wholePath) ? text : prefix + text, r.depth, bool(r.flags & indexedRoot),
                                         bool(r.flags & excluded), bool(r.flags & manuallyExcluded)});
    }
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
