#include "CommandPalette/Integrations/IntegrationHTTPClient.h"

#include <QHostAddress>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSet>

Q_LOGGING_CATEGORY(lcIntegrationHTTP, "com.quorlin.app.IntegrationHTTPClient")

namespace {

// Qt's error texts may quote the whole address; keep only its loggable form.
QString withoutAddress(QString text, const QUrl& url) {
    const QString safe = IntegrationHTTPClient::loggableAddress(url);
    for (const QString& form : {url.toString(QUrl::FullyEncoded), url.toString(), url.toDisplayString()})
        if (!form.isEmpty()) text.replace(form, safe);
    return text;
}

} // namespace

IntegrationHTTPClient& IntegrationHTTPClient::shared() {
    static IntegrationHTTPClient* client = new IntegrationHTTPClient; // lives as long as the process
    return *client;
}

IntegrationHTTPClient::IntegrationHTTPClient(QObject* parent)
    : QObject(parent), m_manager(new QNetworkAccessManager(this)) {}

IntegrationHTTPClient::~IntegrationHTTPClient() = default;

QString IntegrationHTTPClient::loggableAddress(const QUrl& url) {
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

bool IntegrationHTTPClient::isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool IntegrationHTTPClient::isWebURL(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

void IntegrationHTTPClient::noteUnencrypted(const QUrl& url) {
    if (url.scheme().toLower() != QLatin1String("http") || isLoopbackHost(url.host())) return;
    if (m_warnedHosts.contains(url.host())) return;
    m_warnedHosts.insert(url.host());
    qCWarning(lcIntegrationHTTP).noquote() << "Sending credentials to" << url.host() << "over unencrypted http";
}

void IntegrationHTTPClient::send(const ServiceRequest& request, QObject* context, Completion done) {
    QPointer<QObject> guard = context;
    auto finish = [guard, hadContext = context != nullptr, done](ServiceResult result) {
        if (hadContext && !guard) return;
        done(std::move(result));
    };
    if (!isWebURL(request.url)) {
        QMetaObject::invokeMethod(this, [finish] {
            finish(std::unexpected(ServiceError{ServiceError::Kind::unsupportedURL, QStringLiteral("unsupported URL")}));
        }, Qt::QueuedConnection);
        return;
    }
    if (request.carriesSecret) noteUnencrypted(request.url);

    QNetworkRequest networkRequest(request.url);
    for (const auto& [name, value] : request.headers) networkRequest.setRawHeader(name, value);
    networkRequest.setTransferTimeout(request.timeoutMs);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    QNetworkReply* reply = m_manager->sendCustomRequest(networkRequest, request.method, request.body);
    const QString address = loggableAddress(request.url);
    const QByteArray method = request.method;
    const QUrl url = request.url;
    const qint64 limit = request.maxBodyBytes;
    readBoundedReply(reply, limit, [reply, finish, address, method, url, limit](std::optional<QByteArray> body) {
        reply->deleteLater();
        if (!body) {
            qCDebug(lcIntegrationHTTP).noquote() << method << address << "failed: the answer passed" << limit << "bytes";
            finish(std::unexpected(ServiceError::tooLarge(limit)));
            return;
        }
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Errors that an HTTP status gives are answers; a time-out or a lost connection after the head is not: the
        // body is cut off.
        const auto networkError = reply->error();
        const bool statusError = networkError >= QNetworkReply::ContentAccessDenied && networkError != QNetworkReply::ProtocolFailure;
        if (status.isValid() && (networkError == QNetworkReply::NoError || statusError)) {
            qCDebug(lcIntegrationHTTP).noquote() << method << address << status.toInt();
            finish(ServiceResponse{status.toInt(), std::move(*body)});
            return;
        }
        // Qt reports the idle time-out as an abort; this client aborts only an answer past its limit (above).
        const ServiceError error = reply->error() == QNetworkReply::OperationCanceledError
                                    ? ServiceError::timedOut()
                                    : ServiceError{ServiceError::Kind::transport, withoutAddress(reply->errorString(), url)};
        qCDebug(lcIntegrationHTTP).noquote() << method << address << "failed:" << error.description;
        finish(std::unexpected(error));
    });
}
