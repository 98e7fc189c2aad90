/*
 * Pastes a finished text or leaves it on the clipboard, and can put back what the clipboard held
 * before. In paste mode the order matters: the old contents are read before the paste, the change
 * count after it, and a timer compares that count again before it restores.
 */
#include "VoiceTranscription/TranscriptionDelivery.h"

#include "ClipboardManager/ClipboardMonitor.h"
#include "Paste/PasteKeystroke.h"
#include "Paste/PasteSimulator.h"
#include "Platform/ActiveWindowInfo.h"
#include "Platform/KeyPoster.h"
#include "Platform/PlatformRegistry.h"

#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QUuid>

TranscriptionDelivery::Services TranscriptionDelivery::Services::standard() {
    auto& registry = PlatformRegistry::shared();
    Services s;
    s.pasteboard = registry.get<Pasteboard>();
    // Ctrl+V, or what a terminal in front takes, as the clipboard history pastes.
    auto keystroke = std::make_shared<PasteKeystroke>(registry.get<KeyPoster>(), registry.get<ActiveWindowInfo>(), s.pasteboard);
    // The function shares ownership of the keystroke object, which lives as long as a copy of the
    // function does.
    s.postPasteKeystroke = [keystroke] { keystroke->post(); };
    return s;
}

TranscriptionDelivery::TranscriptionDelivery(Services services, QObject* parent) : QObject(parent), m_services(std::move(services)) {
    PasteSimulator::Services paste;
    paste.pasteboard = m_services.pasteboard;
    paste.postPasteKeystroke = m_services.postPasteKeystroke;
    m_paste = std::make_unique<PasteSimulator>(std::move(paste));
}

TranscriptionDelivery::~TranscriptionDelivery() = default;

void TranscriptionDelivery::deliver(const QString& text, TranscriptionDeliveryMode mode, bool keepInClipboard) {
    const std::shared_ptr<Pasteboard> pasteboard = m_services.pasteboard;
    if (!pasteboard) return;
    if (mode == TranscriptionDeliveryMode::clipboard) {
        // This mode ignores keepInClipboard: nothing is saved and nothing comes back.
        pasteboard->setPlainText(text);
        return;
    }
    Pasteboard::Item previous;
    if (!keepInClipboard) previous = pasteboard->contents();
    const ClipboardEntry entry(QUuid::createUuid(), ClipboardContentType::plainText,
                               ClipboardMonitor::leadingCharacters(text, 200), text.toUtf8(), std::nullopt, std::nullopt,
                               std::nullopt, QDateTime::currentDateTime(), false, false);
    m_paste->paste(entry, m_services.pasteDelayMs, false);
    // Empty when the text is to be kept, and also when the clipboard held nothing before.
    if (previous.isEmpty()) return; // the text stays on the clipboard
    const qint64 ours = pasteboard->changeCount();
    // With this as context the timer does not fire once the delivery is destroyed.
    QTimer::singleShot(m_services.writeBackDelayMs, this, [pasteboard, previous, ours] {
        // If ours is 41 and another copy moves the count to 42, the restore is skipped.
        if (pasteboard->changeCount() == ours) pasteboard->setContents(previous);
    });
}
