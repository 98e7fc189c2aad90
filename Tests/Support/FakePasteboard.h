#pragma once

#include "Platform/Pasteboard.h"

#include <functional>
#include <memory>

// What the clipboard held when a reader was asked for, served on any thread; `beforeRead` runs (on the reading
// thread) before the formats are given.
class FakePasteboardReader : public PasteboardReader {
public:
    FakePasteboardReader(Pasteboard::Item item, std::function<void()> beforeRead)
        : m_item(std::move(item)), m_beforeRead(std::move(beforeRead)) {}
    QStringList types() override {
        if (m_beforeRead) m_beforeRead();
        QStringList list;
        for (const auto& pair : m_item) list.append(pair.first);
        return list;
    }
    QByteArray data(const QString& type) override {
        for (const auto& [format, bytes] : m_item)
            if (format == type) return bytes;
        return {};
    }
    QString plainText() override { return QString::fromUtf8(data(QStringLiteral("text/plain"))); }

private:
    Pasteboard::Item m_item;
    std::function<void()> m_beforeRead;
};

// An in-memory clipboard; records writes and can run a hook when a key stroke "copies" into it.
class FakePasteboard : public Pasteboard {
public:
    qint64 changeCount() override { return count; }
    Item contents() override {
        ++mainThreadReads;
        return item;
    }
    void setContents(const Item& newItem) override {
        item = newItem;
        ++count;
        ++writes;
    }
    QString plainText() override {
        ++mainThreadReads;
        for (const auto& [type, bytes] : item)
            if (type == QLatin1String("text/plain")) return QString::fromUtf8(bytes);
        return {};
    }
    void setPlainText(const QString& text) override { setContents({{QStringLiteral("text/plain"), text.toUtf8()}}); }

    bool lastWriteWasRead() override { return readAfterWrite; }
    QString primaryText() override { return primary; }
    void setPrimaryText(const QString& text) override { primary = text; }
    bool watchChanges(std::function<void()> handler) override {
        changed = std::move(handler);
        return reportsChanges;
    }
    std::shared_ptr<PasteboardReader> threadSafeReader() override {
        if (!offersReader) return {};
        return std::make_shared<FakePasteboardReader>(item, beforeRead);
    }
    // Another application copies: the count grows and a watcher is told, as the desktop's clipboard does.
    void copyFromElsewhere(const Item& newItem) {
        item = newItem;
        ++count;
        if (reportsChanges && changed) changed();
    }

    QString primary;
    Item item;
    bool readAfterWrite = true;
    qint64 count = 0;
    int writes = 0;
    bool reportsChanges = false; // false: the monitor has to poll
    std::function<void()> changed;
    bool offersReader = false; // true: a worker reads the clipboard
    std::function<void()> beforeRead;
    int mainThreadReads = 0; // reads through this object rather than a reader
};
