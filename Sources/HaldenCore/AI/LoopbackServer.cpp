/*
 * Accepts local connections, collects bytes for each until a request line is complete, and answers
 * through handle(). m_buffers holds the connections still unanswered; leaving it is what makes a
 * connection handled once. A matching request, the timeout and cancelWait() all meet in finish(),
 * which keeps the first outcome in m_result. start() must come before the port is used, while
 * waitForCallback() may come before or after the outcome.
 */
#include "HaldenCore/AI/LoopbackServer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QStringDecoder>
#include <QTcpSocket>

LoopbackServer::LoopbackServer(const QString& callbackPath, QObject* parent)
    : QObject(parent), m_callbackPath(callbackPath) {
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] { finish(std::unexpected(m_timeoutError)); });
}

LoopbackServer::~LoopbackServer() { stop(); }

// Port 0 lets the system pick a free port. A failure on IPv4 is an error; one on IPv6 just leaves
// that listener out, because the redirect address uses 127.0.0.1.
std::expected<quint16, TransportError> LoopbackServer::start() {
    m_v4 = new QTcpServer(this);
    if (!m_v4->listen(QHostAddress::LocalHost, 0)) {
        // The text is copied before stop() closes the server it belongs to.
        const QString error = m_v4->errorString();
        stop();
        return std::unexpected(TransportError{error});
    }
    m_port = m_v4->serverPort();
    connect(m_v4, &QTcpServer::newConnection, this, [this] { accept(m_v4); });
    // "localhost" may resolve to ::1 first; listen there too when the system allows it.
    m_v6 = new QTcpServer(this);
    if (m_v6->listen(QHostAddress::LocalHostIPv6, m_port)) {
        connect(m_v6, &QTcpServer::newConnection, this, [this] { accept(m_v6); });
    } else {
        delete m_v6;
        m_v6 = nullptr;
    }
    return m_port;
}

void LoopbackServer::accept(QTcpServer* server) {
    // One newConnection signal can stand for several waiting connections, so the queue is drained.
    while (QTcpSocket* socket = server->nextPendingConnection()) {
        // Counts unanswered connections: with 8 of them open a ninth is dropped, but an answered
        // one no longer takes a place.
        if (m_buffers.size() >= maxConnections) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        m_buffers.insert(socket, {});
        // Each arrival of data restarts this timer, so a connection is cut after a silence, not
        // after a total time. As a child of the socket it is deleted with it.
        auto* silence = new QTimer(socket);
        silence->setSingleShot(true);
        connect(silence, &QTimer::timeout, socket, [socket] { socket->abort(); });
        silence->start(silentConnectionTimeoutMs);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, silence] {
            silence->start(silentConnectionTimeoutMs);
            readFrom(socket);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            if (m_buffers.contains(socket)) handle(socket); // peer closed before a full request line
        });
        connect(socket, &QObject::destroyed, this, [this, socket] { m_buffers.remove(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        // Bytes that came before readyRead was connected would raise no signal of their own, so
        // they are read here.
        if (socket->bytesAvailable() > 0) readFrom(socket);
    }
}

// A socket missing from m_buffers has been answered, and its further data is ignored. With 16,000
// bytes held, at most 384 more are read; a full buffer is handled even without a line end.
void LoopbackServer::readFrom(QTcpSocket* socket) {
    auto it = m_buffers.find(socket);
    if (it == m_buffers.end()) return;
    it->append(socket->read(readLimit - it->size()));
    if (it->contains("\r\n") || it->size() >= readLimit) handle(socket);
}

// "GET /auth/callback?code=abc HTTP/1.1" gives "/auth/callback?code=abc". The method is not looked
// at. Bytes that are not valid UTF-8, or a line with fewer than two parts, give an empty target
// and so a 404.
QString LoopbackServer::requestTarget(const QByteArray& received) {
    QString text;
    if (!received.isEmpty()) {
        auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = decoder(received);
        if (decoder.hasError()) text.clear();
    }
    const QStringList lines = text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    const QString requestLine = lines.isEmpty() ? QString() : lines.first();
    const QStringList parts = requestLine.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return parts.size() < 2 ? QString() : parts.at(1);
}

QByteArray LoopbackServer::responseFor(bool matched) {
    const QByteArray status = matched ? "200 OK" : "404 Not Found";
    const QByteArray body = matched ? QByteArray("<html><body style=\"font-family:-apple-system;padding:40px\">"
                                                 "You can close this tab and return to Quorlin.</body></html>")
                                    : QByteArray("Not found");
    return "HTTP/1.1 " + status + "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

void LoopbackServer::handle(QTcpSocket* socket) {
    // Taking the buffer first makes later readyRead and disconnected signals for this socket do
    // nothing. It also keeps stop(), which finish() may lead to, from aborting the socket while
    // the page is still being sent.
    const QByteArray received = m_buffers.take(socket);
    const QString target = requestTarget(received);
    const QUrl url(target, QUrl::StrictMode);
    // The query plays no part in the match. A browser's request for "/favicon.ico" gets a 404 and
    // the wait goes on.
    const bool matched = !target.isEmpty() && url.isValid() && url.path() == m_callbackPath;
    if (socket->state() == QAbstractSocket::ConnectedState) {
        socket->write(responseFor(matched));
        socket->disconnectFromHost();
    }
    if (matched) finish(url);
}

void LoopbackServer::waitForCallback(int timeoutMs, const AIFailure& timeoutError,
                                     std::function<void(const Outcome&)> done) {
    if (m_result) {
        done(*m_result);
        return;
    }
    m_waiter = std::move(done);
    m_timeoutError = timeoutError;
    m_timeout.start(timeoutMs);
}

void LoopbackServer::cancelWait() {
    finish(std::unexpected(AIFailure(TransportError{QStringLiteral("Operation canceled"), true})));
}

// Later outcomes are ignored, so a timeout cannot replace a callback. Without a waiter the result
// is kept for waitForCallback(); with one, the waiter is taken out before it runs, so it may call
// stop() or cancelWait() from inside.
void LoopbackServer::finish(const Outcome& outcome) {
    if (m_result) return;
    m_result = outcome;
    m_timeout.stop();
    if (auto waiter = std::exchange(m_waiter, nullptr)) waiter(outcome);
}

void LoopbackServer::stop() {
    m_timeout.stop();
    for (QTcpServer* server : {m_v4, m_v6})
        if (server) server->close();
    // Works on a copy of the keys, because abort() can emit disconnected, whose handler removes
    // the socket from m_buffers. Calling stop() again, as the destructor does, finds nothing left
    // to close.
    const auto sockets = m_buffers.keys();
    for (QTcpSocket* s : sockets) s->abort();
    m_buffers.clear();
}
