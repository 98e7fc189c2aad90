#include "Platform/Linux/QtClipboardPasteboard.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace {
QClipboard* clipboard() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr; }
} // namespace

QtClipboardPasteboard::QtClipboardPasteboard() { connectClipboard(); }

// Counting starts once an application object exists; the backend may be made before it.
void QtClipboardPasteboard::connectClipboard() {
    if (m_connected) return;
    QClipboard* board = clipboard();
    if (!board) return;
    m_connected = true;
    connect(board, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
        if (mode == QClipboard::Clipboard) ++m_changeCount;
    });
}

PasteboardSnapshot QtClipboardPasteboard::capture() const {
    const_cast<QtClipboardPasteboard*>(this)->connectClipboard();
    PasteboardSnapshot snapshot;
    QClipboard* board = clipboard();
    const QMimeData* data = board ? board->mimeData(QClipboard::Clipboard) : nullptr;
    if (!data || data->formats().isEmpty()) return snapshot;
    PasteboardSnapshot::Item item;
    for (const QString& format : data->formats()) item.append({format, data->data(format)});
    snapshot.items.append(item);
    return snapshot;
}

void QtClipboardPasteboard::restore(const PasteboardSnapshot& snapshot) {
    connectClipboard();
    QClipboard* board = clipboard();
    if (!board) return;
    board->clear(QClipboard::Clipboard);
    if (snapshot.items.isEmpty()) return;
    // The clipboard holds one item; further items of a snapshot have nowhere to go.
    auto* data = new QMimeData;
    for (const auto& [format, bytes] : snapshot.items.first()) data->setData(format, bytes);
    board->setMimeData(data, QClipboard::Clipboard);
}

std::optional<QString> QtClipboardPasteboard::string() const {
    QClipboard* board = clipboard();
    const QMimeData* data = board ? board->mimeData(QClipboard::Clipboard) : nullptr;
    if (!data || !data->hasText()) return std::nullopt;
    return data->text();
}

void QtClipboardPasteboard::setString(const QString& text) {
    connectClipboard();
    QClipboard* board = clipboard();
    if (!board) return;
    board->clear(QClipboard::Clipboard);
    board->setText(text, QClipboard::Clipboard);
}
