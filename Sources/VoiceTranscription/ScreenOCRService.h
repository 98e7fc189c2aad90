#pragma once

#include "Platform/TextRecognizer.h"
#include "Platform/WindowCapture.h"
#include "WindowManagement/WindowIdentifier.h"

#include <QObject>
#include <QThreadPool>

#include <functional>
#include <memory>
#include <optional>

// The text visible in the focused window: the window is found among the shareable windows, captured at its full
// pixel size and read by text recognition on a worker; the lines come back in reading order (top to bottom, left
// to right). Every failure, and a recognition slower than the time limit, gives nothing. Main thread.
class ScreenOCRService : public QObject {
    Q_OBJECT
public:
    using TextDone = std::function<void(std::optional<QString>)>;

    struct Services {
        // The focused window's process and title; none when no window has the focus.
        std::function<std::optional<WindowIdentifier>()> focusedWindow;
        // The frontmost application's process, used with an empty title when there is no focused window.
        std::function<std::optional<qint64>()> frontmostProcess;
        std::shared_ptr<WindowCapture> capture;
        std::shared_ptr<TextRecognizer> recognizer;
        // The registry's backends and the window management's focused window.
        static Services standard();
    };

    static constexpr int defaultTimeLimitMs = 3000;

    explicit ScreenOCRService(Services services, QObject* parent = nullptr);
    ~ScreenOCRService() override;

    int timeLimitMs = defaultTimeLimitMs;

    // The focused window's text within the time limit, else nothing.
    void captureFocusedWindowText(TextDone done);
    // Whether capturing is allowed after asking (the settings pane's request).
    bool requestPermission();
    bool hasAccess() const;

    // The window to read: windows of the process on layer 0 larger than 1 × 1 point; the exact title, else the
    // first whose non-empty title contains the wanted one or is contained in it, else the largest (first of equals).
    static std::optional<ShareableWindow> bestMatch(const QList<ShareableWindow>& windows, qint64 pid, const QString& title);
    // Pieces sorted by their vertical centres, highest first; a piece joins the line when its centre lies strictly
    // above the bottom edge of the line's first piece. Lines left to right, joined by spaces and line feeds; none
    // when blank.
    static std::optional<QString> readingOrderText(QList<RecognizedPiece> pieces);
    // Whichever comes first: the operation's answer, or nothing after `ms` (a later answer is dropped).
    static void firstResult(int ms, QObject* context, const std::function<void(TextDone)>& operation, TextDone done);

private:
    void readFocusedWindow(TextDone done);

    Services m_services;
    QThreadPool m_recognition; // one thread, so the recogniser always runs on the same one
};
