#pragma once

#include "HaldenCore/Core/UserDefaults.h"

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <expected>
#include <optional>

namespace HTTPExchange {
struct Answer;
struct Failure;
} // namespace HTTPExchange

// One small anonymous report a day (a random installation identifier and the version) to the statistics
// server, while enabled. The server's base address is a build setting; without one nothing is ever sent.
// State lives in the user defaults. Main thread only.
class InstallationStatistics : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isEnabled READ isEnabled WRITE setEnabled NOTIFY isEnabledChanged)
public:
    static inline const QString enabledKey = QStringLiteral("installationStatistics.enabled");
    static inline const QString idKey = QStringLiteral("installationStatistics.id");
    static inline const QString lastSuccessKey = QStringLiteral("installationStatistics.lastSuccess");
    static inline const QString reportPath = QStringLiteral("/api/statistics/installation");
    static constexpr int checkIntervalMs = 3600 * 1000;
    static constexpr qint64 reportIntervalSeconds = 86400;
    static constexpr int requestTimeoutMs = 10000;
    // The server answers 204 without a body; a longer one is not kept while it arrives and fails the report.
    static constexpr qint64 maxAnswerBytes = qint64(64) << 10;

    // The build's server address (empty unless configured).
    static QUrl configuredBaseUrl();

    // The standard user defaults and the application's version.
    static InstallationStatistics& shared();

    // Reports go through HTTPExchange: no cookies, no cache.
    InstallationStatistics(UserDefaults& defaults, std::optional<QString> version, QUrl baseUrl = configuredBaseUrl(),
                           QObject* parent = nullptr);
    ~InstallationStatistics() override;

    bool isEnabled() const { return m_isEnabled; }
    void setEnabled(bool enabled);

    void start();
    void stop();
    void reportIfDue(const QDateTime& now);

    bool isStarted() const { return m_timer.isActive(); }
    bool hasRequestInFlight() const { return m_inFlight; }

    // The request body: {"installationId": ..., "version": ...}, compact.
    static QByteArray reportBody(const QString& installationId, const QString& version);

Q_SIGNALS:
    void isEnabledChanged(bool enabled);

private:
    void cancelRequest();
    void finished(quint64 ticket, const QDateTime& now, const std::expected<HTTPExchange::Answer, HTTPExchange::Failure>& result);

    UserDefaults& m_defaults;
    std::optional<QString> m_version;
    QUrl m_baseUrl;
    QTimer m_timer;
    quint64 m_ticket = 0; // the report in flight; a cancelled one's answer is not taken
    bool m_inFlight = false;
    bool m_isEnabled = true;
};
