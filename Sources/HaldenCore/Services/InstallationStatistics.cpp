#include "HaldenCore/Services/InstallationStatistics.h"

#include "HaldenCore/Json/JsonCoding.h"
#include "HaldenCore/Network/BoundedReply.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUuid>

#ifndef QUORLIN_STATISTICS_BASE_URL
#define QUORLIN_STATISTICS_BASE_URL ""
#endif

QUrl InstallationStatistics::configuredBaseUrl() {
    return QUrl(QString::fromUtf8(QUORLIN_STATISTICS_BASE_URL).trimmed());
}

InstallationStatistics& InstallationStatistics::shared() {
    static InstallationStatistics* statistics = [] {
        auto* session = new QNetworkAccessManager;
        session->setCookieJar(new QNetworkCookieJar(session)); // in memory only
        const QString version = QCoreApplication::applicationVersion();
        return new InstallationStatistics(UserDefaults::shared(), session,
                                          version.isEmpty() ? std::nullopt : std::optional<QString>(version));
    }();
    return *statistics;
}

InstallationStatistics::InstallationStatistics(UserDefaults& defaults, QNetworkAccessManager* session,
                                               std::optional<QString> version, QUrl baseUrl, QObject* parent)
    : QObject(parent), m_defaults(defaults), m_session(session), m_version(std::move(version)),
      m_baseUrl(std::move(baseUrl)) {
    const QVariant stored = m_defaults.value(enabledKey);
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

    const QVariant last = m_defaults.value(lastSuccessKey);
    if (last.typeId() == QMetaType::QDateTime && last.toDateTime().isValid() &&
        last.toDateTime().secsTo(now) < reportIntervalSeconds)
        return;

    QString installationId = m_defaults.value(idKey).toString();
    if (m_defaults.value(idKey).typeId() != QMetaType::QString || installationId.isEmpty())
        installationId = QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
    m_defaults.setValue(idKey, installationId);

    QUrl url = m_baseUrl;
    QString basePath = url.path();
    while (basePath.endsWith(QLatin1Char('/'))) basePath.chop(1);
    url.setPath(basePath + reportPath);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("User-Agent", "Quorlin");
    request.setTransferTimeout(requestTimeoutMs);

    QNetworkReply* reply = m_session->post(request, reportBody(installationId, *m_version));
    m_request = reply;
    QPointer<InstallationStatistics> self = this;
    readBoundedReply(reply, maxAnswerBytes, [self, reply, now](std::optional<QByteArray> body) {
        if (self) self->finished(reply, now, body.has_value());
        else reply->deleteLater();
    });
}

void InstallationStatistics::finished(QNetworkReply* reply, const QDateTime& now, bool withinLimit) {
    reply->deleteLater();
    if (reply != m_request) return; // cancelled meanwhile
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (withinLimit && status.isValid() && status.toInt() == 204 && m_isEnabled) m_defaults.setValue(lastSuccessKey, now);
    m_request = nullptr;
}

void InstallationStatistics::cancelRequest() {
    QNetworkReply* reply = m_request;
    m_request = nullptr;
    if (!reply) return;
    reply->disconnect(this);
    reply->abort();
    reply->deleteLater();
}
