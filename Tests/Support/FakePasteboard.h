#pragma once

#include "Platform/Pasteboard.h"

#include <functional>

// An in-memory clipboard; records writes and can run a hook when a key stroke "copies" into it.
class FakePasteboard : public Pasteboard {
public:
    qint64 changeCount() override { return count; }
    Item contents() override { return item; }
    void setContents(const Item& newItem) override {
        item = newItem;
        ++count;
        ++writes;
    }
    QString plainText() override {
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
};
