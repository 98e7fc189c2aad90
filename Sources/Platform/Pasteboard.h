#pragma once

#include <functional>
#include <memory>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

// Reads the clipboard as its owner offers it now, from a worker thread, without waiting on the main thread's
// connection. One thread at a time.
class PasteboardReader {
public:
    virtual ~PasteboardReader() = default;
    // As Pasteboard::types(), data() and plainText().
    virtual QStringList types() = 0;
    virtual QByteArray data(const QString& type) = 0;
    virtual QString plainText() = 0;
};

// The system clipboard as one item of (MIME type, bytes) pairs, with a change count of our own (the desktop has
// none): it grows with every change, ours included. Main thread.
class Pasteboard {
public:
    using Item = QList<QPair<QString, QByteArray>>;

    virtual ~Pasteboard() = default;

    virtual qint64 changeCount() = 0;
    // Every format the clipboard offers, with its data; formats without data are left out.
    virtual Item contents() = 0;
    // The formats offered now, without fetching their data (cheap next to contents()).
    virtual QStringList types() {
        QStringList list;
        for (const auto& pair : contents()) list.append(pair.first);
        return list;
    }
    // The data of one format; empty when it is not offered or cannot be read.
    virtual QByteArray data(const QString& type) {
        for (const auto& [format, bytes] : contents())
            if (format == type) return bytes;
        return {};
    }
    // Replaces the clipboard with these formats, in order. An empty item clears it.
    virtual void setContents(const Item& item) = 0;
    // The plain-text format ("text/plain"), empty when there is none.
    virtual QString plainText() = 0;
    virtual void setPlainText(const QString& text) = 0;
    // Whether an application has read the data of our last write (a paste fetched it).
    virtual bool lastWriteWasRead() = 0;

    // The primary selection (the text selected last, which terminals paste with Shift+Insert).
    virtual QString primaryText() = 0;
    virtual void setPrimaryText(const QString& text) = 0;

    // A reader for a worker thread; none when this clipboard has none (then the main thread reads).
    virtual std::shared_ptr<PasteboardReader> threadSafeReader() { return {}; }

    // Calls `handler` on the main thread whenever the clipboard's owner changes (our own writes included);
    // an empty handler stops that. False when this clipboard cannot tell, so its reader has to poll.
    virtual bool watchChanges(std::function<void()> handler) {
        (void)handler;
        return false;
    }
};
