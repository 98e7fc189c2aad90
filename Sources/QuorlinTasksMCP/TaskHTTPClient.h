#pragma once

#include "QuorlinTasksMCP/MCPError.h"
#include "Platform/Result.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>


// The one way to the task list: JSON requests to the application's local task API with its bearer token.
// Where the API is gets decided once, at construction; the token is looked up on every request.
class TaskHTTPClient {
public:
    static inline const QString urlVariable = QStringLiteral("QUORLIN_TASKS_URL");
    static inline const QString tokenVariable = QStringLiteral("QUORLIN_TASKS_TOKEN");
    static inline const QString tokenAccount = QStringLiteral("tasks.apiToken");
    static constexpr quint16 defaultPort = 17384;
    static constexpr int requestTimeoutMs = 60'000;
    // Above the largest task list the API sends; a longer reply ends the request with an error.
    static constexpr qint64 maxReplyBytes = qint64(64) << 20;

    using Environment = QMap<QString, QString>;

    // Never fails: an unusable URL variable or configuration falls back to the default port.
    explicit TaskHTTPClient(const Environment& environment);

    // The process environment as a map.
    static Environment processEnvironment();

    // Sends one request and waits for the whole reply (or the time-out).
    // `path` starts with "/" and may carry a query. An empty 2xx body gives {"deleted": true}.
    Result<QJsonValue, ToolError> request(const QString& method, const QString& path,
                                          const std::optional<QJsonObject>& body = std::nullopt) const;

    const QUrl& baseURL() const { return m_baseURL; }
    const std::optional<QString>& environmentToken() const { return m_environmentToken; }
    // The stored token is only ever sent to this computer; another host needs the token in the environment.
    bool mayUseStoredToken() const { return m_mayUseStoredToken; }

    // Shorter time-outs for tests.
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    // A smaller reply limit for tests.
    void setMaxReplyBytes(qint64 bytes) { m_maxReplyBytes = bytes; }

private:
    std::optional<QString> token() const;

    QUrl m_baseURL;
    std::optional<QString> m_environmentToken;
    bool m_mayUseStoredToken = true;
    int m_timeoutMs = requestTimeoutMs;
    qint64 m_maxReplyBytes = maxReplyBytes;
};

namespace TaskAPILocation {

// A well-formed base URL from the environment: absolute http or https with a host.
std::optional<QUrl> urlFromEnvironment(const QString& value);
// tasks.apiPort of "config.json" in the application folder, read only; the default port when it cannot be read.
quint16 configuredPort();
// localhost, 127.0.0.0/8 or ::1.
bool isLoopbackHost(const QString& host);

} // namespace TaskAPILocation
