#include "HaldenCore/Network/BoundedReply.h"

#include <QNetworkReply>

#include <algorithm>
#include <memory>
#include <new>

namespace AnswerLimits {

QString sizeText(qint64 bytes) {
    if (bytes >= (qint64(1) << 20) && bytes % (qint64(1) << 20) == 0) return QStringLiteral("%1 MiB").arg(bytes >> 20);
    if (bytes >= 1024 && bytes % 1024 == 0) return QStringLiteral("%1 KiB").arg(bytes >> 10);
    return QStringLiteral("%1 bytes").arg(bytes);
}

QString lineTooLarge(qint64 limit) { return QStringLiteral("A line of the answer is larger than %1.").arg(sizeText(limit)); }

QString answerTooLarge(qint64 limit) { return QStringLiteral("The answer is larger than %1.").arg(sizeText(limit)); }

} // namespace AnswerLimits

namespace {

constexpr qint64 readAheadBytes = qint64(256) << 10;

} // namespace

void readBoundedReply(QNetworkReply* reply, qint64 limit, std::function<void(std::optional<QByteArray>)> finished) {
    struct State {
        QByteArray body;
        bool overflowed = false;
        bool ended = false;
    };
    auto state = std::make_shared<State>();
    // Takes what arrived; past the limit (or out of memory) the body is dropped and the reply aborted, which ends it.
    auto take = [reply, limit, state] {
        if (state->overflowed || !reply->isOpen()) return;
        const qint64 available = reply->bytesAvailable();
        if (available <= 0) return;
        if (state->body.size() + available <= limit) {
            try {
                state->body += reply->read(available);
                return;
            } catch (const std::bad_alloc&) {
                // No exception may leave a slot that Qt calls: the answer counts as too large.
            }
        }
        state->overflowed = true;
        state->body = QByteArray();
        if (!reply->isFinished()) reply->abort();
    };
    auto end = [reply, state, take, finished = std::move(finished)] {
        if (state->ended) return;
        state->ended = true; // before the last read, whose abort ends the reply again
        take();
        finished(state->overflowed ? std::nullopt : std::optional<QByteArray>(std::move(state->body)));
    };
    // Qt's network thread reads no further ahead than this: without it, it could hold megabytes past the limit
    // before the first read here.
    reply->setReadBufferSize(std::min(limit + 1, readAheadBytes));
    QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
    QObject::connect(reply, &QNetworkReply::finished, reply, end);
    if (reply->isFinished()) QMetaObject::invokeMethod(reply, end, Qt::QueuedConnection);
}
