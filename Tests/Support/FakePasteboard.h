#pragma once

#include "Platform/Pasteboard.h"

// An in-memory clipboard: every write counts as one change.
class FakePasteboard : public Pasteboard {
public:
    qint64 changeCount() const override { return count; }
    PasteboardSnapshot capture() const override { return content; }
    void restore(const PasteboardSnapshot& snapshot) override {
        content = snapshot;
        ++count;
        ++restores;
    }
    std::optional<QString> string() const override {
        for (const auto& item : content.items)
            for (const auto& [type, data] : item)
                if (type == QLatin1String("text/plain")) return QString::fromUtf8(data);
        return std::nullopt;
    }
    void setString(const QString& text) override {
        content.items = {{{QStringLiteral("text/plain"), text.toUtf8()}}};
        ++count;
    }

    PasteboardSnapshot content;
    qint64 count = 0;
    int restores = 0;
};
