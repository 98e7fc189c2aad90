/*
 * A local HTTP server streams one piece of data over and over until the declared length is
 * reached, the client goes away or the peer is destroyed. The server's threads write the body and
 * count bytes and requests in atomics; a failed write sets a flag under the mutex, which
 * `waitForHangUp` watches from the test's thread.
 */
#include "Support/OversizedAnswerPeer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <httplib.h>

#include <algorithm>
#include <chrono>

OversizedAnswerPeer::OversizedAnswerPeer() : OversizedAnswerPeer(Answer()) {}

OversizedAnswerPeer::OversizedAnswerPeer(Answer answer)
    : m_answer(std::move(answer)), m_server(std::make_unique<httplib::Server>()) {
    auto serve = [this](const httplib::Request&, httplib::Response& res) {
        ++m_requests;
        res.status = m_answer.status;
        const std::string type = m_answer.contentType.toStdString();
        const std::string piece = m_answer.piece.toStdString();
        // The providers run after this handler has returned, so they hold the stop flag by shared
        // ownership.
        auto stopping = m_stopping;
        // Writes one piece (or what is left of it); false when the client is gone.
        auto write = [this, piece](httplib::DataSink& sink, size_t size) {
            if (!sink.is_writable() || !sink.write(piece.data(), size)) {
                noteHangUp();
                return false;
            }
            m_sent += qint64(size);
            return true;
        };
        if (m_answer.shape == Shape::declaredLength) {
            // One piece per call, the last cut to fit: 40000 bytes in pieces of 16384 go out as
            // 16384, 16384 and 7232.
            res.set_content_provider(size_t(m_answer.bytes), type, [write, piece, stopping](size_t, size_t left, httplib::DataSink& sink) {
                return !stopping->load() && write(sink, std::min(piece.size(), left));
            });
            return;
        }
        res.set_chunked_content_provider(type, [this, write, piece, stopping](size_t offset, httplib::DataSink& sink) {
            while (!stopping->load()) {
                // By default reached after 8192 pieces of 16 KiB (128 MiB). From there nothing is
                // written, so only this check notices a client that leaves.
                if (qint64(offset) >= m_answer.stallAfterBytes) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                    if (!sink.is_writable()) {
                        noteHangUp();
                        return false;
                    }
                    continue;
                }
                if (!write(sink, piece.size())) return false;
                offset += piece.size();
            }
            return false;
        });
    };
    m_server->set_keep_alive_max_count(1);
    m_server->Get(".*", serve);
    m_server->Post(".*", serve);
    m_server->Put(".*", serve);
    m_server->Patch(".*", serve);
    m_server->Delete(".*", serve);
    m_port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    while (!m_server->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

OversizedAnswerPeer::~OversizedAnswerPeer() {
    // Set before the join: a stalled provider loops until it sees the flag, and the server thread
    // would wait for it.
    m_stopping->store(true);
    m_server->stop();
    m_thread.join();
}

QUrl OversizedAnswerPeer::url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port)); }

void OversizedAnswerPeer::noteHangUp() {
    {
        std::lock_guard lock(m_mutex);
        m_hungUp = true;
    }
    m_hungUpChanged.notify_all();
}

bool OversizedAnswerPeer::waitForHangUp(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    std::unique_lock lock(m_mutex);
    // The flag is never reset, so a later call returns true at once. The lock is released while
    // events run, which lets `noteHangUp` in, and the waits are short because a client living on
    // this thread needs its events handled to hang up at all.
    while (!m_hungUp && !deadline.hasExpired()) {
        lock.unlock();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        lock.lock();
        m_hungUpChanged.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_hungUp; });
    }
    return m_hungUp;
}
