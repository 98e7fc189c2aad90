/*
 * Runs one helper process per transcription, writes PCM to its input and collects the text it
 * prints as JSON lines. The calls go start(), feed() as samples arrive, then finish() with a
 * callback, or cancel() to drop it all. Output lines, the end of the process, a failed start and
 * the deadline can each settle the outcome; if that happens before finish(), it waits in m_done or
 * m_failure. complete() takes the callback out before calling it, so a later event has nothing
 * left to report to.
 */
#include "ondel/StreamRecognizer.h"

#include "pennet-helper/StageLog.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcessEnvironment>

namespace ondel {

namespace {
const QByteArray helperPrefix = "pennet-helper: ";
}

StreamRecognizer::StreamRecognizer(QObject* parent) : QObject(parent) {
    m_deadline.setSingleShot(true);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        // The killed process still emits finished(); by then complete() has emptied m_finished, so
        // ended() reports nothing more.
        m_process.kill();
        complete(std::unexpected(QStringLiteral("The speech recognizer took too long to finish.")));
    });
    connect(&m_process, &QProcess::readyReadStandardOutput, this, &StreamRecognizer::readLines);
    connect(&m_process, &QProcess::finished, this, &StreamRecognizer::ended);
    // QProcess emits no finished() for a program that failed to start, so this case has to reach
    // ended() from here. Other errors are left to finished().
    connect(&m_process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) ended();
    });
}

StreamRecognizer::~StreamRecognizer() { cancel(); }

bool StreamRecognizer::start(const Launch& launch) {
    // The environment set on a process replaces the inherited one, so the system's is copied and
    // extended.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PENNET_SPEECH_MODELS"), launch.modelsRoot);
    m_process.setProcessEnvironment(environment);
    m_process.start(launch.helper, {QStringLiteral("transcribe-stream"), QStringLiteral("--locale"), launch.locale});
    // A start can still fail after this returns true; that failure arrives through errorOccurred.
    return m_process.state() != QProcess::NotRunning || m_process.error() != QProcess::FailedToStart;
}

void StreamRecognizer::feed(const QByteArray& pcm) {
    // Samples for a helper that has gone are dropped silently; finish() reports the failure.
    if (m_process.state() == QProcess::NotRunning || m_failure) return;
    m_process.write(pcm);
}

void StreamRecognizer::finish(int timeoutMs, std::function<void(Outcome)> done) {
    m_finished = std::move(done);
    // The call to ended() is queued so that `done` runs after finish() has returned, as it does on
    // the other paths.
    if (m_failure || m_done || m_process.state() == QProcess::NotRunning) {
        // It ended already; its outcome is known.
        QMetaObject::invokeMethod(this, [this] { ended(); }, Qt::QueuedConnection);
        return;
    }
    // Closing the channel lets data still queued go out first; the helper then sees the end of its
    // input.
    m_process.closeWriteChannel();
    m_deadline.start(timeoutMs);
}

void StreamRecognizer::cancel() {
    // Cleared before the kill, because finished() can be delivered inside waitForFinished() and
    // must find no callback.
    m_finished = nullptr;
    m_deadline.stop();
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(1000);
    }
}

// Lines: {"ready"}, {"segment": {"text"}, "words"} per utterance, {"done"} at the end.
void StreamRecognizer::readLines() {
    // A read may stop in the middle of a line; the rest stays in m_pending until its newline
    // arrives.
    m_pending += m_process.readAllStandardOutput();
    qsizetype end;
    while ((end = m_pending.indexOf('\n')) >= 0) {
        // A line that is not a JSON object parses to an empty one, matches neither branch and is
        // skipped.
        const QJsonObject line = QJsonDocument::fromJson(m_pending.left(end)).object();
        m_pending.remove(0, end + 1);
        if (const QJsonValue segment = line.value(QStringLiteral("segment")); segment.isObject()) {
            const QString text = segment.toObject().value(QStringLiteral("text")).toString().trimmed();
            if (!text.isEmpty()) m_segments.append(text);
            // start() without an argument reuses the interval set in finish(): with 10 seconds, a
            // segment after 8 moves the deadline to 18.
            if (m_deadline.isActive()) m_deadline.start(); // counted from the last progress
        } else if (line.value(QStringLiteral("done")).toBool()) {
            m_done = true;
            pennet::StageLog::mark("engine-done-line");
        }
    }
    // Every segment is in: the transcript does not wait for the helper to tear its recognizer down and exit.
    if (m_done && m_finished) complete(m_segments.join(u' '));
}

// Takes the text after the last prefix in the error output, so earlier messages are passed over.
// Reading drains that output, which is why ended() stores the result in m_failure and asks once.
QString StreamRecognizer::failureText() {
    QByteArray err = m_process.error() == QProcess::FailedToStart ? QByteArray() : m_process.readAllStandardError();
    const qsizetype at = err.lastIndexOf(helperPrefix);
    if (at >= 0) {
        const QByteArray message = err.mid(at + helperPrefix.size()).trimmed();
        if (!message.isEmpty()) return QString::fromUtf8(message);
    }
    if (m_process.error() == QProcess::FailedToStart) return QStringLiteral("The speech recognizer could not be started.");
    return QStringLiteral("The speech recognizer stopped unexpectedly.");
}

void StreamRecognizer::ended() {
    if (m_process.state() != QProcess::NotRunning && !m_done) return; // finished() follows
    // Output still buffered is read before judging, or a final "done" line would be missed and the
    // run taken for a failure. This call may already complete the outcome, which leaves m_finished
    // empty below.
    readLines();
    if (!m_done && !m_failure) m_failure = failureText();
    if (!m_finished) return; // reported at `finish`
    if (m_failure) complete(std::unexpected(*m_failure));
    else complete(m_segments.join(u' '));
}

void StreamRecognizer::complete(Outcome outcome) {
    m_deadline.stop();
    if (auto done = std::exchange(m_finished, nullptr)) done(std::move(outcome));
}

} // namespace ondel
