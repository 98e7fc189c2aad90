#pragma once

#include "HaldenCore/Sections/TranscriptionModes.h"
#include "Platform/Pasteboard.h"

#include <QObject>

#include <functional>
#include <memory>

class PasteSimulator;

// The last step of a dictation: the text is pasted into the frontmost application or left on the clipboard.
// When the clipboard is not to keep the text, whatever it held before comes back 0.4 s after the paste, every
// format of it, but only while the clipboard still holds our own write: a copy made in between is kept. Main thread.
class TranscriptionDelivery : public QObject {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<Pasteboard> pasteboard;
        std::function<void()> postPasteKeystroke;
        int pasteDelayMs = 100;
        int writeBackDelayMs = 400; // from the call, about 0.3 s after the paste key stroke
        // The registry's clipboard and the clipboard history's paste key stroke.
        static Services standard();
    };

    explicit TranscriptionDelivery(Services services, QObject* parent = nullptr);
    ~TranscriptionDelivery() override;

    void deliver(const QString& text, TranscriptionDeliveryMode mode, bool keepInClipboard);

private:
    Services m_services;
    std::unique_ptr<PasteSimulator> m_paste;
};
