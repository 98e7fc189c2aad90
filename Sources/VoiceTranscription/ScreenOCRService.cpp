/*
 * Reads the text of the focused window in steps: find the process and title, choose a shareable
 * window, take its picture, recognise it on a worker and order the pieces into lines. The lookup
 * and the capture run synchronously in the calling thread; only recognition goes to the pool.
 * firstResult() wraps the whole chain, so the caller hears either its answer or the timeout, and a
 * step that fails answers with nothing.
 */
#include "VoiceTranscription/ScreenOCRService.h"

#include "HaldenCore/Core/WorkerTask.h"
#include "Platform/ActiveWindowInfo.h"
#include "Platform/PlatformRegistry.h"
#include "WindowManagement/AccessibilityWindow.h"

#include <QLoggingCategory>
#include <QTimer>

#include <algorithm>
#include <atomic>

Q_LOGGING_CATEGORY(lcScreenOCR, "com.quorlin.VoiceTranscription.ScreenOCR")

ScreenOCRService::Services ScreenOCRService::Services::standard() {
    Services s;
    s.focusedWindow = []() -> std::optional<WindowIdentifier> {
        if (const auto window = AccessibilityWindow::focused()) return window->identifier();
        return std::nullopt;
    };
    s.frontmostProcess = []() -> std::optional<qint64> {
        const auto windows = PlatformRegistry::shared().get<ActiveWindowInfo>();
        if (!windows) return std::nullopt;
        const auto front = windows->frontmostApplication();
        if (!front || !*front) return std::nullopt;
        return (*front)->pid;
    };
    s.capture = PlatformRegistry::shared().get<WindowCapture>();
    s.recognizer = PlatformRegistry::shared().get<TextRecognizer>();
    return s;
}

ScreenOCRService::ScreenOCRService(Services services, QObject* parent) : QObject(parent), m_services(std::move(services)) {
    m_recognition.setMaxThreadCount(1);
    // A negative expiry keeps the idle thread alive; with the default one it would end after a
    // pause and the next recognition would run on a new thread.
    m_recognition.setExpiryTimeout(-1);
}

// Blocks until recognition work in the pool has returned. The time limit does not shorten this
// wait, as it only ends the wait for an answer, not the work.
ScreenOCRService::~ScreenOCRService() { m_recognition.waitForDone(); }

bool ScreenOCRService::hasAccess() const { return m_services.capture && m_services.capture->hasAccess(); }

bool ScreenOCRService::requestPermission() {
    if (!m_services.capture) return false;
    return m_services.capture->hasAccess() || m_services.capture->requestAccess();
}

void ScreenOCRService::captureFocusedWindowText(TextDone done) {
    firstResult(timeLimitMs, this, [this](TextDone answer) { readFocusedWindow(std::move(answer)); }, std::move(done));
}

// The flag and the callback are shared by the timer and the operation, because either may come
// last. An operation that answers synchronously reaches `done` before this method returns.
void ScreenOCRService::firstResult(int ms, QObject* context, const std::function<void(TextDone)>& operation, TextDone done) {
    auto answered = std::make_shared<std::atomic<bool>>(false);
    auto shared = std::make_shared<TextDone>(std::move(done));
    auto timer = std::make_shared<QTimer>();
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer.get(), &QTimer::timeout, context, [answered, shared] {
        // exchange() returns the old value, so only the first side to arrive sees false. With a
        // limit of 3000 ms and an answer at 3200 ms, `done` gets nothing at 3000 and the text is
        // dropped.
        if (!answered->exchange(true)) (*shared)(std::nullopt);
    });
    // Started before the operation, so the time its synchronous steps take counts towards the
    // limit.
    timer->start(ms);
    operation([answered, shared, timer](std::optional<QString> text) {
        timer->stop();
        if (!answered->exchange(true)) (*shared)(std::move(text));
    });
}

void ScreenOCRService::readFocusedWindow(TextDone done) {
    std::optional<qint64> pid;
    QString title;
    if (const auto window = m_services.focusedWindow ? m_services.focusedWindow() : std::nullopt) {
        pid = window->pid;
        title = window->title;
    } else if (m_services.frontmostProcess) {
        // The title stays empty here, which makes bestMatch() skip both title passes and take the
        // process's largest window.
        pid = m_services.frontmostProcess();
    }
    if (!pid || !m_services.capture || !m_services.recognizer) return done(std::nullopt);
    const auto windows = m_services.capture->shareableWindows();
    if (!windows) return done(std::nullopt);
    const auto target = bestMatch(*windows, *pid, title);
    if (!target) return done(std::nullopt);
    const auto picture = m_services.capture->capture(target->id);
    if (!picture) return done(std::nullopt);
    // The worker gets its own reference to the recogniser and its own image object, so it does not
    // reach into this service's members from another thread.
    const std::shared_ptr<TextRecognizer> recognizer = m_services.recognizer;
    const QImage image = *picture;
    runOnWorker<std::optional<QString>>(this, [recognizer, image]() -> std::optional<QString> {
        if (!recognizer->isAvailable()) {
            // Static, so the warning is logged once per process, however many dictations ask for
            // screen text.
            static std::atomic<bool> told{false};
            if (!told.exchange(true)) qCWarning(lcScreenOCR) << "Screen text recognition is not available on this system.";
            return std::nullopt;
        }
        const auto pieces = recognizer->recognize(image);
        if (!pieces) return std::nullopt;
        return readingOrderText(*pieces);
    }, std::move(done), &m_recognition);
}

std::optional<ShareableWindow> ScreenOCRService::bestMatch(const QList<ShareableWindow>& windows, qint64 pid, const QString& title) {
    QList<ShareableWindow> candidates;
    for (const ShareableWindow& w : windows)
        if (w.pid == pid && w.layer == 0 && w.frame.width() > 1 && w.frame.height() > 1) candidates.append(w);
    if (!title.isEmpty()) {
        // The exact pass covers all candidates before the looser one starts; otherwise an earlier
        // window titled "Notes" would win over a later exact "Notes - Draft".
        for (const ShareableWindow& w : candidates)
            if (w.title == title) return w;
        for (const ShareableWindow& w : candidates)
            if (!w.title.isEmpty() && (w.title.contains(title) || title.contains(w.title))) return w;
    }
    std::optional<ShareableWindow> largest;
    // The strict comparison keeps the earlier of two equal areas. 1000 × 500 (500000) replaces 800
    // × 600 (480000).
    for (const ShareableWindow& w : candidates)
        if (!largest || w.frame.width() * w.frame.height() > largest->frame.width() * largest->frame.height()) largest = w;
    return largest;
}

std::optional<QString> ScreenOCRService::readingOrderText(QList<RecognizedPiece> pieces) {
    const auto centre = [](const RecognizedPiece& p) { return p.box.y() + p.box.height() / 2; };
    std::stable_sort(pieces.begin(), pieces.end(), [&](const auto& a, const auto& b) { return centre(a) > centre(b); });
    QList<QList<RecognizedPiece>> lines;
    // Take a first piece with y 0.80 and height 0.10. A piece centred at 0.83 joins its line, one
    // centred at 0.79 opens a new line. The comparison stays with the line's first piece, so
    // slightly lower neighbours cannot pull the line downwards step by step.
    for (const RecognizedPiece& piece : pieces) {
        // The box's y is its bottom edge in this bottom-left space.
        if (!lines.isEmpty() && centre(piece) > lines.last().first().box.y()) lines.last().append(piece);
        else lines.append({piece});
    }
    QStringList texts;
    for (QList<RecognizedPiece>& line : lines) {
        // Within a line the pieces still stand in order of height, so they are sorted again by
        // their left edges.
        std::stable_sort(line.begin(), line.end(), [](const auto& a, const auto& b) { return a.box.x() < b.box.x(); });
        QStringList words;
        for (const RecognizedPiece& p : line) words.append(p.text);
        texts.append(words.join(QLatin1Char(' ')));
    }
    const QString text = texts.join(QLatin1Char('\n')).trimmed();
    if (text.isEmpty()) return std::nullopt;
    return text;
}
