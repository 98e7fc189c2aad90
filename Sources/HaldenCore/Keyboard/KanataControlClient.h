#pragma once

#include "Platform/Result.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

struct KanataReloadError {
    enum class Kind { rejected, unavailable, timedOut, invalidResponse };
    Kind kind = Kind::invalidResponse;
    QString message;     // rejected only: kanata's reason
    quint16 port = 7878; // unavailable only: the port that did not answer

    static KanataReloadError rejected(QString message) { return {Kind::rejected, std::move(message), 7878}; }
    static KanataReloadError unavailable(quint16 port) { return {Kind::unavailable, {}, port}; }
    static KanataReloadError of(Kind kind) { return {kind, {}, 7878}; }

    QString description() const;
    bool operator==(const KanataReloadError&) const = default;
};

// Reads one JSON object per line from a connected socket. Lines that are not JSON objects are dropped.
class KanataLineReader {
public:
    explicit KanataLineReader(int descriptor) : m_descriptor(descriptor) {}

    // The next object; none at the end of the stream; `timedOut` when a receive fails or runs out of time.
    Result<std::optional<QJsonObject>, KanataReloadError> next();
    qint64 receivedBytes() const { return m_received; }

private:
    int m_descriptor;
    qint64 m_received = 0;
    QByteArray m_pending;
    bool m_ended = false;
};

// Requests on kanata's control port (newline-delimited JSON on 127.0.0.1), one short connection each.
// All block the calling thread; any thread.
namespace KanataControlClient {

// Returns once kanata confirmed the reload (10 s limit, at most 1 MiB read).
Result<void, KanataReloadError> reload(quint16 port);
// The active layer (2 s limit).
Result<QString, KanataReloadError> currentLayerName(quint16 port);
// Fails only when kanata answers with an error within 0.3 s of the request (1 s to connect and send).
Result<void, KanataReloadError> changeLayer(const QString& layer, quint16 port);

// A connected socket with receive and send time-outs (0: none).
Result<int, KanataReloadError> connect(quint16 port, qint64 timeoutSeconds);
// The error text of a message, in either of kanata's two forms.
std::optional<QString> errorMessage(const QJsonObject& message);
// true: the reload is confirmed; false: the message does not decide. Fails for a refused or timed-out reload.
Result<bool, KanataReloadError> reloadOutcome(const QJsonObject& message);
QByteArray changeLayerCommand(const QString& layer);
std::optional<QString> layerChange(const QJsonObject& message);

} // namespace KanataControlClient
