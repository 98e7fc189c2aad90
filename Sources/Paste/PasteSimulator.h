#pragma once

#include "Paste/ClipboardEntry.h"
#include "Platform/Pasteboard.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

// Pastes history entries into the focused window: writes the entry (or several, joined) to the clipboard, sends
// the paste key stroke after a delay and, when asked, puts the user's clipboard back 1.5 s later unless something
// else wrote to it meanwhile. A burst of pastes keeps the user's own clipboard as the one to restore. Main thread.
class PasteSimulator : public QObject {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<Pasteboard> pasteboard;
        std::function<void()> postPasteKeystroke;
        int restoreDelayMs = 1500;
        int keyWindowWaitMs = 1000;
    };

    explicit PasteSimulator(Services services, QObject* parent = nullptr);

    void paste(const ClipboardEntry& entry, int delayMs, bool restoreClipboard, std::function<void()> onSettled = {});
    void pasteMultiple(const QList<ClipboardEntry>& entries, int delayMs, bool restoreClipboard,
                       std::function<void()> onSettled = {});
    // Runs `action` once the application's focused window has closed, or after at most about one second.
    void afterKeyWindowCloses(std::function<void()> action);

    // What the clipboard gets for one entry: its bytes under the type of its kind (images under their own type;
    // rich text with its plain text beside it; files as a URI list and the file manager's list).
    static Pasteboard::Item itemFor(const ClipboardEntry& entry);
    // Several entries as one content: texts joined by line feeds (rich text as its plain text), the first image
    // alone, or every file URL.
    static Pasteboard::Item itemForMultiple(const QList<ClipboardEntry>& entries);

    // Files as the clipboard carries them: a URI list and the file manager's own list ("copy" and the URLs).
    static Pasteboard::Item fileURLItem(const QList<QByteArray>& encodedUrls);

    bool hasPendingRestore() const { return m_pending.has_value(); }

private:
    struct PendingRestore {
        Pasteboard::Item snapshot;
        qint64 pastedChangeCount = 0;
        int id = 0;
    };
    // Writes the item (keeping the clipboard to restore, when asked) and schedules the key stroke.
    void pasteItem(const Pasteboard::Item& item, int delayMs, bool restoreClipboard, std::function<void()> onSettled);
    Pasteboard::Item chooseSnapshot();
    int registerRestore(const Pasteboard::Item& snapshot);
    void schedulePaste(int delayMs, std::optional<int> restoreId, std::function<void()> onSettled);
    void finishPaste(std::optional<int> restoreId, std::function<void()> onSettled);

    Services m_services;
    std::optional<PendingRestore> m_pending;
    int m_lastRestoreId = 0;
};
