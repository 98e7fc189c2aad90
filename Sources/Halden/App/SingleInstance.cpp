/*
 * Carries one short request between two processes over a local socket. The asking side connects,
 * sends a line and blocks until the reply comes or a wait runs out, so it needs no event loop. The
 * answering side works from signals once listen() has returned true: it checks the line, replies
 * and then calls onShowSettings.
 */
#include "Halden/App/SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QStandardPaths>

Q_LOGGING_CATEGORY(lcSingleInstance, "com.quorlin.app.SingleInstance")

QString SingleInstance::defaultSocketPath() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/quorlin.socket");
}

SingleInstance::SingleInstance(QString socketPath, QObject* parent) : QObject(parent), m_socketPath(std::move(socketPath)) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::askRunningInstanceToShowSettings(int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    // timeoutMs bounds each wait, not the whole call: with 2000, connecting, sending and one wait
    // for the reply can take about 6 seconds together.
    if (!socket.waitForConnected(timeoutMs)) return false;
    socket.write(showSettingsRequest);
    if (!socket.waitForBytesWritten(timeoutMs)) return false;
    // A process that accepted but does not answer is not a Quorlin that will show anything.
    while (socket.bytesAvailable() < qint64(sizeof(acknowledgement) - 1))
        if (!socket.waitForReadyRead(timeoutMs)) return false;
    return socket.readLine() == acknowledgement;
}

bool SingleInstance::listen() {
    QDir().mkpath(QFileInfo(m_socketPath).absolutePath());
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption); // this user only
    if (!m_server->listen(m_socketPath)) {
        // The caller holds the single-instance lock: the socket is a leftover of a process that died.
        QLocalServer::removeServer(m_socketPath);
        if (!m_server->listen(m_socketPath)) {
            qCWarning(lcSingleInstance).noquote() << "Cannot listen on" << m_socketPath << ":" << m_server->errorString();
            return false;
        }
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (!socket->canReadLine()) {
                    // An unfinished line stays in the buffer until more arrives; past 64 bytes it
                    // cannot be the 14-byte request, and the connection is dropped.
                    if (socket->bytesAvailable() > 64) socket->abort();
                    return;
                }
                if (socket->readLine() != showSettingsRequest) return socket->abort();
                qCInfo(lcSingleInstance) << "Another start asked for the settings window";
                socket->write(acknowledgement);
                // Pushed out before the callback runs, so the asking process does not wait for the
                // settings window to open.
                socket->flush();
                if (onShowSettings) onShowSettings();
            });
        }
    });
    return true;
}
