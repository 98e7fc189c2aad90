#pragma once

#include "HaldenCore/AI/AIErrors.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QUrl>

#include <expected>
#include <functional>
#include <optional>

class QTcpServer;
class QTcpSocket;

// The redirect target of a browser sign-in: an HTTP listener on 127.0.0.1 (and ::1 on the same port where that
// can be bound) at a port the system chooses. It answers each connection once with a short page and hands the
// flow the target (path and query) of the first request whose path is the callback path. Main thread.
class LoopbackServer : public QObject {
    Q_OBJECT
public:
    static constexpr int readLimit = 16'384;
    static constexpr int maxConnections = 8;

    explicit LoopbackServer(const QString& callbackPath, QObject* parent = nullptr);
    ~LoopbackServer() override;

    std::expected<quint16, TransportError> start();
    quint16 port() const { return m_port; }

    using Outcome = std::expected<QUrl, AIFailure>;
    // Delivers the first outcome: the callback, `timeoutError` after `timeoutMs`, or a cancellation.
    // An outcome that came before the call is delivered at once.
    void waitForCallback(int timeoutMs, const AIFailure& timeoutError, std::function<void(const Outcome&)> done);
    void cancelWait(); // ends the wait with a cancellation
    void stop();       // closes the listener and every connection; the outcome is kept

    int silentConnectionTimeoutMs = 10'000;

    // The exact response bytes for a request target (for tests and for the answer itself).
    static QByteArray responseFor(bool matched);
    static QString requestTarget(const QByteArray& received);

private:
    void accept(QTcpServer* server);
    void readFrom(QTcpSocket* socket);
    void handle(QTcpSocket* socket);
    void finish(const Outcome& outcome);

    QString m_callbackPath;
    QTcpServer* m_v4 = nullptr;
    QTcpServer* m_v6 = nullptr;
    quint16 m_port = 0;
    QHash<QTcpSocket*, QByteArray> m_buffers;
    std::optional<Outcome> m_result;
    std::function<void(const Outcome&)> m_waiter;
    QTimer m_timeout;
    AIFailure m_timeoutError;
};
