#pragma once

#include "CommandPalette/FileSearch/FileIndexTypes.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <span>
#include <string_view>

// The folders near the top of one root as the subfolder editor lists them, kept small while the index lives: each
// path below the root as UTF-8 text, one after another, and a record of its depth and flags. Copies share.
class SubdirectoryList {
public:
    SubdirectoryList() = default;
    SubdirectoryList(const QString& root, const QList<FileIndexSubdirectory>& items);

    // The same from UTF-8 paths, in the given order.
    struct Item {
        std::string_view path;
        int depth = 0;
        bool isIndexedRoot = false, isExcluded = false, isManuallyExcluded = false;
    };
    SubdirectoryList(const QString& root, std::span<const Item> items);

    // Filled one item at a time (the cache's reader): room for `items` of about `textBytes` in all first.
    explicit SubdirectoryList(const QString& root, qsizetype items = 0, qsizetype textBytes = 0);
    void append(const FileIndexSubdirectory& item);
    void squeeze();

    QList<FileIndexSubdirectory> items() const;
    // Each item in turn, without the whole list at once (the cache's writer).
    template <class F> void forEach(F&& f) const {
        for (qsizetype i = 0; i < m_records.size(); ++i) f(item(i));
    }
    qsizetype size() const { return m_records.size(); }
    bool operator==(const SubdirectoryList& other) const { return items() == other.items(); }

private:
    FileIndexSubdirectory item(qsizetype i) const;
    struct Record {
        quint32 end;      // where its text ends
        qint16 depth;
        quint8 flags;
    };
    QString m_prefix; // the root with a "/": what the texts leave out, unless the record says a text is the whole path
    QByteArray m_text;
    QList<Record> m_records;
};

// Per root path, as the index keeps them.
using SubdirectoryLists = QMap<QString, SubdirectoryList>;

SubdirectoryLists compactTree(const FileIndexSubdirTree& tree);
FileIndexSubdirTree expandTree(const SubdirectoryLists& lists);
