/*
 * Reports an installation id and the application version over HTTP, one request at a time and only
 * when the last success is old enough. start() checks at once and then at each timer tick, and
 * every check passes through reportIfDue(), which holds the conditions. Answers arrive in
 * finished(), which compares tickets so that a cancelled request cannot record a success. The
 * user's choice, the id and the last success are kept in UserDefaults.
 */
#include "HaldenCore/Services/InstallationStatistics.h"

#include "HaldenCore/Json/JsonCoding.h"
#include "HaldenCore/Network/HTTPExchange.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QUuid>

#ifndef QUORLIN_STATISTICS_BASE_URL
#define QUORLIN_STATISTICS_BASE_URL ""
#endif

QUrl InstallationStatistics::configuredBaseUrl() {
    return QUrl(QString::fromUtf8(QUORLIN_STATISTICS_BASE_URL).trimmed());
}

InstallationStatistics& InstallationStatistics::shared() {
    // The version is read once, on the first call, so it must be set on the application before
    // then; without one nothing is ever reported. The object is never deleted, so its destructor
    // does not run at exit.
    static InstallationStatistics* statistics = [] {
        const QString version = QCoreApplication::applicationVersion();
        return new InstallationStatistics(UserDefaults::shared(),
                                          version.isEmpty() ? std::nullopt : std::optional<QString>(version));
    }();
    return *statistics;
}

InstallationStatistics::InstallationStatistics(UserDefaults& defaults, std::optional<QString> version, QUrl baseUrl,
                                               QObject* parent)
    : QObject(parent), m_defaults(defaults), m_version(std::move(version)), m_baseUrl(std::move(baseUrl)) {
    const QVariant stored = m_defaults.value(enabledKey);
    // A missing value means enabled; only a stored false, or the text "false" below, turns
    // reporting off.
    m_isEnabled = stored.typeId() == QMetaType::Bool ? stored.toBool() : true;
    // QSettings files give flags back as text.
    if (stored.typeId() == QMetaType::QString) {
        const QString text = stored.toString();
        if (text == QStringLiteral("false")) m_isEnabled = false;
    }
    m_timer.setInterval(checkIntervalMs);
    m_timer.setTimerType(Qt::CoarseTimer); // a few minutes of tolerance
    connect(&m_timer, &QTimer::timeout, this, [this] { reportIfDue(QDateTime::currentDateTimeUtc()); });
}

InstallationStatistics::~InstallationStatistics() { cancelRequest(); }

void InstallationStatistics::setEnabled(bool enabled) {
    m_isEnabled = enabled;
    m_defaults.setValue(enabledKey, enabled);
    Q_EMIT isEnabledChanged(enabled);
    if (enabled) reportIfDue(QDateTime::currentDateTimeUtc());
    else cancelRequest(); // the timer keeps running and finds reporting off
}

void InstallationStatistics::start() {
    // A second start() neither reports again nor restarts the interval.
    if (m_timer.isActive()) return;
    reportIfDue(QDateTime::currentDateTimeUtc());
    m_timer.start();
}

void InstallationStatistics::stop() {
    m_timer.stop();
    cancelRequest();
}

QByteArray InstallationStatistics::reportBody(const QString& installationId, const QString& version) {
    QJsonObject body;
    body.insert(QStringLiteral("installationId"), installationId);
    body.insert(QStringLiteral("version"), version);
    return Json::compact(body);
}

void InstallationStatistics::reportIfDue(const QDateTime& now) {
    if (!m_isEnabled || !m_version || hasRequestInFlight()) return;
    if (!m_baseUrl.isValid() || m_baseUrl.isEmpty()) return;

    // A missing or invalid time counts as never reported. If the clock was set back, the
    // difference is negative and the report waits.
    const QVariant last = m_defaults.value(lastSuccessKey);
    if (last.typeId() == QMetaType::QDateTime && last.toDateTime().isValid() &&
        last.toDateTime().secsTo(now) < reportIntervalSeconds)
        return;

    QString installationId = m_defaults.value(idKey).toString();
    if (m_defaults.value(idKey).typeId() != QMetaType::QString || installationId.isEmpty())
        installationId = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    // Stored before sending, so a retry after a failure uses the same id.
    m_defaults.setValue(idKey, installationId);

    QUrl url = m_baseUrl;
    // Trailing slashes are cut before reportPath is appended: "/stats//" and "/stats" lead to the
    // same address.
    QString basePath = url.path();
    while (basePath.endsWith(QLatin1Char('/'))) basePath.chop(1);
    url.setPath(basePath + reportPath);
    HTTPExchange::Request request;
    request.method = "POST";
    request.url = url;
    request.headers = {{"Content-Type", "application/json"}, {"User-Agent", "Quorlin"}};
    request.body = reportBody(installationId, *m_version);
    request.timeoutMs = requestTimeoutMs;
    request.maxBodyBytes = maxAnswerBytes;
    request.redirectsToOtherHosts = true; // nothing secret in it
    // Ticket and flag are set before sending, so the state is already right whenever the answer
    // comes.
    const quint64 ticket = ++m_ticket;
    m_inFlight = true;
    HTTPExchange::send(std::move(request), this, [this, ticket, now](const HTTPExchange::Outcome& result) { finished(ticket, now, result); });
}

void InstallationStatistics::finished(quint64 ticket, const QDateTime& now, const HTTPExchange::Outcome& result) {
    if (ticket != m_ticket || !m_inFlight) return; // cancelled meanwhile
    m_inFlight = false;
    // Only status 204 counts as success, and the time saved is that of the check, not of the
    // answer. After anything else the old time stays and a later tick tries again.
    if (result && result->status == 204 && m_isEnabled) m_defaults.setValue(lastSuccessKey, now);
}

void InstallationStatistics::cancelRequest() {
    m_inFlight = false;
    // Disowns the pending answer rather than stopping it. If request 5 is cancelled, the ticket
    // becomes 6 and the next request gets 7, so a late answer to 5 is ignored.
    ++m_ticket;
}
