/*
 * Transcribes speech from standard input while it is still arriving. A detached reader thread
 * pumps the input into a queue, and the calling thread takes buffers from it, feeds the decoder
 * and prints a line for each utterance that holds words. The queue is the state the two threads
 * share; closing it carries the reader's sample count or error across. The output order is the
 * ready line, segment lines, then the done line, and a failure ends the run before the done line.
 */
#include "pennet-helper/LiveTranscriber.h"

#include "pennet-helper/Output.h"
#include "pennet-helper/SpeechModel.h"
#include "pennet-helper/StageLog.h"
#include "pennet-helper/ThreadPriority.h"

#include <QJsonArray>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace pennet {

Result<qint64> StdinPCM::pump(const std::function<QByteArray()>& read, const std::function<Result<>(QByteArray)>& send) {
    QByteArray pending;
    qint64 samples = 0;
    // Sends the whole samples pending once they reach `minimum` bytes. With 3,001 bytes nothing
    // goes out; 500 more make 3,501, of which 3,500 are sent as 1,750 samples and one byte waits
    // for its other half.
    const auto sendEven = [&](qsizetype minimum) -> Result<> {
        const qsizetype n = pending.size() & ~qsizetype(1);
        if (n < minimum || n == 0) return {};
        if (auto sent = send(pending.left(n)); !sent) return sent;
        samples += n / 2;
        pending.remove(0, n);
        return {};
    };
    while (true) {
        const QByteArray data = read();
        if (data.isEmpty()) break;
        pending.append(data);
        if (auto sent = sendEven(smallestSend); !sent) return std::unexpected(sent.error());
    }
    // At the end the minimum drops to one sample, so a short remainder still goes out.
    if (auto sent = sendEven(2); !sent) return std::unexpected(sent.error());
    return samples;
}

namespace LiveTranscriber {

namespace {

// Buffers from the reader thread to the decoder, unbounded: input that comes faster waits in memory.
class BufferQueue {
public:
    void push(QByteArray buffer) {
        {
            std::lock_guard lock(m_mutex);
            m_waitingBytes += buffer.size();
            m_buffers.push_back(std::move(buffer));
        }
        m_ready.notify_one();
    }
    // Must come after the last push: once the queue is empty, the outcome set here is what makes
    // pop() return nothing.
    void close(Result<qint64> outcome) {
        {
            std::lock_guard lock(m_mutex);
            m_outcome = std::move(outcome);
            // Marked under the lock, so the number is exactly the samples still undecoded when the
            // input ended.
            StageLog::mark("helper-input-ended", m_waitingBytes / 2);
        }
        m_ready.notify_one();
    }
    // The next buffer; nothing once the reader is done and every buffer was taken.
    std::optional<QByteArray> pop() {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [&] { return !m_buffers.empty() || m_outcome.has_value(); });
        // Buffers go first even when the outcome is already set, so closing the queue loses no
        // speech.
        if (m_buffers.empty()) return std::nullopt;
        QByteArray next = std::move(m_buffers.front());
        m_buffers.pop_front();
        m_waitingBytes -= next.size();
        return next;
    }
    // Call it after pop() has returned nothing; before close() the optional is empty and must not
    // be dereferenced.
    Result<qint64> outcome() {
        std::lock_guard lock(m_mutex);
        return *m_outcome;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<QByteArray> m_buffers;
    std::optional<Result<qint64>> m_outcome;
    // Bytes in m_buffers, changed under m_mutex together with it.
    qint64 m_waitingBytes = 0;
};

QByteArray readStandardInput() {
    QByteArray chunk(65536, Qt::Uninitialized);
    while (true) {
        const ssize_t n = ::read(STDIN_FILENO, chunk.data(), size_t(chunk.size()));
        // A signal can interrupt the read without the input being over, so it is tried again.
        if (n < 0 && errno == EINTR) continue;
        // The empty array is what pump() takes as the end of input.
        if (n <= 0) return {};
        chunk.truncate(n);
        return chunk;
    }
}

constexpr int decodingNiceLevel = -10;

QJsonObject item(qint64 t0, qint64 t1, const QString& text) {
    return QJsonObject{{QStringLiteral("t0"), t0}, {QStringLiteral("t1"), t1}, {QStringLiteral("text"), text}};
}

} // namespace

// Blank words are left out before the times are taken, so the segment runs from the first kept
// word to the last. For " hello" at 0–400, "" at 400–500 and "world " at 500–900, it is "hello
// world" at 0–900 with two words.
std::optional<QJsonObject> segmentLine(const QList<HeardWord>& words) {
    QJsonArray items;
    QStringList texts;
    for (const HeardWord& w : words) {
        const QString text = w.text.trimmed();
        if (text.isEmpty()) continue;
        items.append(item(w.t0, w.t1, text));
        texts.append(text);
    }
    if (texts.isEmpty()) return std::nullopt;
    const QJsonObject first = items.first().toObject();
    const QJsonObject last = items.last().toObject();
    return QJsonObject{{QStringLiteral("segment"), item(first.value(QStringLiteral("t0")).toInteger(),
                                                        last.value(QStringLiteral("t1")).toInteger(), texts.join(u' '))},
                       {QStringLiteral("words"), items}};
}

Result<> run(const std::optional<QString>& preferred) {
    const auto choice = SpeechModel::choose(preferred);
    if (!choice) return failure(QStringLiteral("Speech recognition is not available on this system."));
    if (SpeechModel::status(*choice) != u"installed")
        return failure(QStringLiteral("the speech model for %1 isn't installed").arg(choice->localeIdentifier()));

    // The reader starts before the decoder loads, so audio of the first half second waits in the queue.
    auto queue = std::make_shared<BufferQueue>();
    // The thread holds its own shared pointer, so the queue outlives an early return from run()
    // while the reader is still at work.
    std::thread reader([queue] {
        // The decoder waits on this thread for the speech: it runs as raised as the decoder.
        ThreadPriority::raise(decodingNiceLevel);
        queue->close(StdinPCM::pump(readStandardInput, [&queue](QByteArray buffer) -> Result<> {
            queue->push(std::move(buffer));
            return {};
        }));
    });
    reader.detach(); // it may sit in a read of standard input when a failure ends the process

    // A person waits on this thread at the end of each dictation; on a busy machine it would fall behind the speech.
    ThreadPriority::raise(decodingNiceLevel);
    auto decoder = SpeechDecoder::load(choice->model, SpeechDecoder::Passes::live);
    if (!decoder) return std::unexpected(decoder.error());
    // Printed once the model has loaded, so a failed load ends the run without a ready line.
    emit(QJsonObject{{QStringLiteral("ready"), true}, {QStringLiteral("locale"), choice->localeIdentifier()}});

    const auto write = [](const QList<HeardWord>& words) {
        if (const auto line = segmentLine(words)) emit(*line);
    };
    while (const auto buffer = queue->pop()) {
        // The buffers hold an even number of bytes, so halving the size loses nothing. One buffer
        // may end several utterances or none.
        auto ended = (*decoder)->feed(reinterpret_cast<const int16_t*>(buffer->constData()), size_t(buffer->size() / 2));
        if (!ended) return std::unexpected(ended.error());
        for (const auto& words : *ended) write(words);
    }
    // The loop ended because pop() returned nothing, so the outcome is set.
    const auto samples = queue->outcome();
    if (!samples) return std::unexpected(samples.error());
    StageLog::mark("helper-input-decoded");
    // Gets the words of the utterance that was still open when the input ended; write() prints
    // nothing if there are none.
    auto last = (*decoder)->finish();
    if (!last) return std::unexpected(last.error());
    StageLog::mark("helper-last-utterance");
    write(*last);
    emit(QJsonObject{{QStringLiteral("done"), true}, {QStringLiteral("samples"), *samples}});
    return {};
}

} // namespace LiveTranscriber

} // namespace pennet
