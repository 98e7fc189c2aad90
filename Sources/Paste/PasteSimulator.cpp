/*
 * Builds clipboard contents from history entries and runs a paste as a chain of timers on the
 * event loop. Each paste takes a snapshot if a restore is wanted, writes its item, sends the key
 * stroke after the delay, and later puts the snapshot back. The steps share one pending restore,
 * whose id tells a timer whether a newer paste replaced it and whose change count tells whether
 * the clipboard was written since.
 */
#include "Paste/PasteSimulator.h"

#include "HaldenCore/Core/RTFText.h"

#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWindow>

namespace {
// The type comes from the leading bytes, as the entry records only that it is an image. TIFF has
// two openings, one per byte order; unrecognised bytes are offered as PNG.
QString imageType(const QByteArray& bytes) {
    if (bytes.startsWith("\x89PNG")) return QStringLiteral("image/png");
    if (bytes.startsWith("II*") || bytes.startsWith("MM")) return QStringLiteral("image/tiff");
    if (bytes.startsWith("\xff\xd8")) return QStringLiteral("image/jpeg");
    if (bytes.startsWith("GIF8")) return QStringLiteral("image/gif");
    if (bytes.startsWith("BM")) return QStringLiteral("image/bmp");
    return QStringLiteral("image/png");
}
} // namespace

Pasteboard::Item PasteSimulator::fileURLItem(const QList<QByteArray>& urls) {
    // For two files a and b the URI list is "a\r\nb\r\n", each line ended, while the other is
    // "copy\na\nb" with no line end after the last.
    QByteArray list, gnome("copy");
    for (const QByteArray& url : urls) {
        list += url + "\r\n";
        gnome += '\n' + url;
    }
    return {{QStringLiteral("text/uri-list"), list}, {QStringLiteral("x-special/gnome-copied-files"), gnome}};
}

PasteSimulator::PasteSimulator(Services services, QObject* parent) : QObject(parent), m_services(std::move(services)) {}

Pasteboard::Item PasteSimulator::itemFor(const ClipboardEntry& entry) {
    const QByteArray data = entry.data();
    switch (entry.contentType) {
    case ClipboardContentType::plainText: return {{QStringLiteral("text/plain"), data}};
    case ClipboardContentType::richText:
        // Rich text where the target reads it, its characters everywhere else.
        return {{QStringLiteral("text/rtf"), data}, {QStringLiteral("text/plain"), RTFText::plainText(data).toUtf8()}};
    case ClipboardContentType::image: return {{imageType(data), data}};
    case ClipboardContentType::fileURL: return fileURLItem({data});
    }
    return {};
}

Pasteboard::Item PasteSimulator::itemForMultiple(const QList<ClipboardEntry>& entries) {
    if (entries.isEmpty()) return {};
    // The first entry's kind decides the form for all of them.
    switch (entries.first().contentType) {
    case ClipboardContentType::plainText:
    case ClipboardContentType::richText: {
        // Joined RTF documents would show only the first: the plain texts are joined instead.
        QStringList texts;
        for (const ClipboardEntry& e : entries) {
            const QByteArray data = e.data();
            const auto text = ClipboardContent::utf8Text(data);
            // Entries whose bytes are not UTF-8 are left out, so an image among texts does not end
            // up as garbage in the result.
            if (!text) continue;
            texts.append(e.contentType == ClipboardContentType::richText ? RTFText::plainText(data) : *text);
        }
        return {{QStringLiteral("text/plain"), texts.join(QLatin1Char('\n')).toUtf8()}};
    }
    case ClipboardContentType::image: return itemFor(entries.first());
    case ClipboardContentType::fileURL: {
        QList<QByteArray> urls;
        for (const ClipboardEntry& e : entries) {
            const QByteArray data = e.data();
            if (!ClipboardContent::utf8Text(data)) continue;
            const QUrl url = QUrl::fromEncoded(data, QUrl::StrictMode);
            // A scheme is required, so a text entry such as "hello" among files is dropped.
            if (url.isValid() && !url.scheme().isEmpty()) urls.append(url.toEncoded());
        }
        if (urls.isEmpty()) return {};
        return fileURLItem(urls);
    }
    }
    return {};
}

Pasteboard::Item PasteSimulator::chooseSnapshot() {
    // An unchanged count means the clipboard still holds our last paste, so its snapshot is passed
    // on. If the user had U and pastes A then B, B's snapshot is U, not A. After a copy by the
    // user the counts differ and the current contents are taken.
    if (m_pending && m_services.pasteboard->changeCount() == m_pending->pastedChangeCount) return m_pending->snapshot;
    return m_services.pasteboard->contents();
}

int PasteSimulator::registerRestore(const Pasteboard::Item& snapshot) {
    ++m_lastRestoreId;
    // Must run after setContents(), so that the count includes our own write; taken earlier, it
    // would make that write look like a copy by the user.
    m_pending = PendingRestore{snapshot, m_services.pasteboard->changeCount(), m_lastRestoreId};
    return m_lastRestoreId;
}

void PasteSimulator::paste(const ClipboardEntry& entry, int delayMs, bool restoreClipboard, std::function<void()> onSettled) {
    pasteItem(itemFor(entry), delayMs, restoreClipboard, std::move(onSettled));
}

void PasteSimulator::pasteMultiple(const QList<ClipboardEntry>& entries, int delayMs, bool restoreClipboard,
                                   std::function<void()> onSettled) {
    if (entries.isEmpty()) {
        if (onSettled) onSettled();
        return;
    }
    if (entries.size() == 1) return paste(entries.first(), delayMs, restoreClipboard, std::move(onSettled));
    pasteItem(itemForMultiple(entries), delayMs, restoreClipboard, std::move(onSettled));
}

void PasteSimulator::pasteItem(const Pasteboard::Item& item, int delayMs, bool restoreClipboard,
                               std::function<void()> onSettled) {
    std::optional<Pasteboard::Item> snapshot;
    // The snapshot has to be taken before the next line overwrites the clipboard.
    if (restoreClipboard) snapshot = chooseSnapshot();
    m_services.pasteboard->setContents(item);
    std::optional<int> restoreId;
    if (snapshot) restoreId = registerRestore(*snapshot);
    schedulePaste(delayMs, restoreId, std::move(onSettled));
}

void PasteSimulator::schedulePaste(int delayMs, std::optional<int> restoreId, std::function<void()> onSettled) {
    QPointer<PasteSimulator> self = this;
    QTimer::singleShot(delayMs, this, [self, restoreId, onSettled] {
        if (!self) return;
        if (self->m_services.postPasteKeystroke) self->m_services.postPasteKeystroke();
        self->finishPaste(restoreId, onSettled);
    });
}

void PasteSimulator::finishPaste(std::optional<int> restoreId, std::function<void()> onSettled) {
    if (!restoreId) {
        if (onSettled) onSettled();
        return;
    }
    QPointer<PasteSimulator> self = this;
    const int id = *restoreId;
    // The delay runs from the key stroke, not from the write, which gives the target time to read
    // the clipboard.
    QTimer::singleShot(m_services.restoreDelayMs, this, [self, id, onSettled] {
        if (!self || !self->m_pending || self->m_pending->id != id) return; // a later paste took over
        // Copied because reset() destroys the original, and cleared before the write so that no
        // restore is pending while the old contents go back.
        const PendingRestore pending = *self->m_pending;
        self->m_pending.reset();
        if (self->m_services.pasteboard->changeCount() != pending.pastedChangeCount) return; // the user copied
        self->m_services.pasteboard->setContents(pending.snapshot);
        if (onSettled) onSettled();
    });
}

void PasteSimulator::afterKeyWindowCloses(std::function<void()> action) {
    QPointer<QWindow> window = QGuiApplication::focusWindow();
    auto deadline = std::make_shared<QDeadlineTimer>(m_services.keyWindowWaitMs);
    auto check = std::make_shared<std::function<void()>>();
    QPointer<PasteSimulator> self = this;
    *check = [self, window, deadline, check, action] {
        if (!self) return;
        // Looks again every 10 ms until the window is hidden, destroyed or the deadline passes.
        // With no focused window the wait is skipped.
        if (window && window->isVisible() && !deadline->hasExpired()) {
            QTimer::singleShot(10, self, *check);
            return;
        }
        // The function holds a shared pointer to itself, so it must be cleared to be freed. That
        // happens in this separate timer callback, not while the function itself is running.
        QTimer::singleShot(100, self, [self, action, check] {
            *check = nullptr; // ends the self-reference
            if (self) action();
        });
    };
    (*check)();
}
