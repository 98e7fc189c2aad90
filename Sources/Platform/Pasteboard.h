#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <optional>

// A copy of the general clipboard: its items, each a list of (type, data) pairs in the item's order.
struct PasteboardSnapshot {
    using Item = QList<QPair<QString, QByteArray>>;
    QList<Item> items;
    bool operator==(const PasteboardSnapshot&) const = default;
};

// The general clipboard. Main thread.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    // Grows by one with every change of the clipboard's content, whoever made it.
    virtual qint64 changeCount() const = 0;
    virtual PasteboardSnapshot capture() const = 0;
    // Clears the clipboard, then writes the snapshot's items (an empty snapshot leaves it empty).
    virtual void restore(const PasteboardSnapshot& snapshot) = 0;
    virtual std::optional<QString> string() const = 0;
    // Clears the clipboard and puts plain text on it.
    virtual void setString(const QString& text) = 0;
};
