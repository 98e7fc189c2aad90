/*
 * Supplies what can be learned about other applications from values a test sets: the focused
 * element's text, windows with their pictures, and the text recognised in an image. The three
 * classes are independent and share no state. The element and recogniser fakes lock around their
 * answers, while the window fake has plain fields, so its use and the test's edits must not
 * overlap across threads.
 */
#pragma once

#include "Platform/FocusedElement.h"
#include "Platform/TextRecognizer.h"
#include "Platform/WindowCapture.h"

#include <QHash>
#include <QMutex>
#include <QThread>

#include <atomic>

// The focused element of other applications as the test sets it, per process. Thread-safe; counts its reads.
class FakeFocusedElement : public FocusedElement {
public:
    // Does not gate focusedElement(), which answers the same while `trusted` is false;
    // `trustChecks` shows whether a caller asked.
    bool isTrusted() override {
        ++trustChecks;
        return trusted;
    }
    std::optional<FocusedElementText> focusedElement(qint64 pid, int timeoutMs) override {
        QMutexLocker lock(&m_mutex);
        ++reads;
        // The timeout is only noted, never waited for.
        lastTimeoutMs = timeoutMs;
        if (!elements.contains(pid)) return std::nullopt;
        return elements.value(pid);
    }
    void set(qint64 pid, const FocusedElementText& element) {
        QMutexLocker lock(&m_mutex);
        elements.insert(pid, element);
    }

    std::atomic<bool> trusted{true};
    std::atomic<int> trustChecks{0};
    std::atomic<int> reads{0};
    std::atomic<int> lastTimeoutMs{0};

private:
    QMutex m_mutex;
    QHash<qint64, FocusedElementText> elements;
};

// Windows and their pictures as the test lists them; records what was captured.
class FakeWindowCapture : public WindowCapture {
public:
    bool hasAccess() override {
        ++accessChecks;
        return access;
    }
    bool requestAccess() override {
        ++accessRequests;
        // Granting leaves `access` as it was, so hasAccess() changes only when the test sets that
        // field.
        return grantOnRequest;
    }
    Result<QList<ShareableWindow>, PlatformError> shareableWindows() override {
        ++listings;
        // Distinct from an empty `windows`, which is a successful listing with nothing in it.
        if (!listable) return failure(PlatformError::notAvailable(QStringLiteral("Window capture")));
        return windows;
    }
    std::optional<QImage> capture(quint64 windowId) override {
        // Noted before the lookup, so ids without a picture are recorded as well.
        captured.append(windowId);
        if (!pictures.contains(windowId)) return std::nullopt;
        return pictures.value(windowId);
    }

    bool access = true;
    bool grantOnRequest = true;
    bool listable = true;
    QList<ShareableWindow> windows;
    QHash<quint64, QImage> pictures;
    QList<quint64> captured;
    int accessChecks = 0, accessRequests = 0, listings = 0;
};

// Recognition that answers the pieces the test gives, after an optional delay. Thread-safe.
class FakeTextRecognizer : public TextRecognizer {
public:
    bool isAvailable() override { return available; }
    std::optional<QList<RecognizedPiece>> recognize(const QImage& image) override {
        // Sleeps before locking, so setAnswer() is not blocked meanwhile and the latest answer
        // wins: with a 200 ms delay, an answer set after 50 ms is the one returned.
        if (delayMs > 0) QThread::msleep(ulong(delayMs.load()));
        QMutexLocker lock(&m_mutex);
        lastSize = image.size();
        ++recognitions;
        return answer;
    }
    void setAnswer(std::optional<QList<RecognizedPiece>> pieces) {
        QMutexLocker lock(&m_mutex);
        answer = std::move(pieces);
    }

    std::atomic<bool> available{true};
    std::atomic<int> delayMs{0};
    std::atomic<int> recognitions{0};
    QSize lastSize;

private:
    QMutex m_mutex;
    // Empty until setAnswer(), so recognize() first returns nullopt; a present but empty list is a
    // different answer.
    std::optional<QList<RecognizedPiece>> answer;
};
