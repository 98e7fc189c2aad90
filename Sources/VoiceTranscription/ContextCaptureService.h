#pragma once

#include "VoiceTranscription/RecordingContextSnapshot.h"
#include "WindowManagement/WindowIdentifier.h"

#include <QObject>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

class ActiveWindowInfo;
class FocusedElement;
class Pasteboard;
class ScreenOCRService;
class Workspace;

// Captures what the user looks at when a recording starts: the frontmost application, its focused window's title,
// the focused field's text, the selection, the clipboard and the focused window's recognised text, as the options
// ask. Every piece may be absent, the long ones are capped, and nothing fails a capture. Main thread; the
// accessibility reads run on a worker of their own.
class ContextCaptureService : public QObject {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<Workspace> workspace;
        std::shared_ptr<ActiveWindowInfo> windows;
        std::shared_ptr<FocusedElement> focusedElement;
        std::shared_ptr<Pasteboard> pasteboard;
        // The focused window's process and title (window management's focused window).
        std::function<std::optional<WindowIdentifier>()> focusedWindow;
        // The focused window's recognised text within its time limit; null when there is no recognition.
        std::function<void(std::function<void(std::optional<QString>)>)> screenText;
        // Screen capture is allowed without asking.
        std::function<bool()> hasScreenCaptureAccess;
        // The registry's backends, the window management's focused window and `ocr`.
        static Services standard(ScreenOCRService* ocr);
    };

    static constexpr qsizetype maximumLength = 2000; // grapheme clusters
    static constexpr int focusedElementTimeoutMs = 300;

    explicit ContextCaptureService(Services services, QObject* parent = nullptr);
    ~ContextCaptureService() override;

    // `done` gets the snapshot on the main thread, unless this service is gone by then.
    void capture(const TranscriptionContextOptions& options, std::function<void(RecordingContextSnapshot)> done);

    // A text of more than 2,000 grapheme clusters cut to its first 2,000 and "…".
    static std::optional<QString> capped(const std::optional<QString>& text);
    // None when empty after trimming white space; otherwise the text, untrimmed.
    static std::optional<QString> nonBlank(const std::optional<QString>& text);

private:
    struct Element {
        bool trusted = false;
        std::optional<QString> text;
        std::optional<QString> selection;
    };
    void readApplication(RecordingContextSnapshot& snapshot);
    void readElement(std::function<void(Element)> done);
    std::optional<QString> primarySelectionFallback();
    std::optional<QString> clipboardText();

    Services m_services;
    QThreadPool m_accessibility; // one thread for every accessibility query
};
