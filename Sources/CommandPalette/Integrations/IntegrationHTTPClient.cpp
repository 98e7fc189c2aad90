/*
 * Passes integration requests to HTTPExchange and turns each outcome into a ServiceResult, keeping
 * user info, query and fragment out of its log lines. An address is checked before anything is
 * sent, and a failure is reworded before the caller sees it. The set of warned hosts is the one
 * state kept between requests.
 */
#include "CommandPalette/Integrations/IntegrationHTTPClient.h"

#include "HaldenCore/Network/HTTPExchange.h"

#include <QHostAddress>
#include <QLoggingCategory>
#include <QPointer>
#include <QSet>

Q_LOGGING_CATEGORY(lcIntegrationHTTP, "com.quorlin.app.IntegrationHTTPClient")

namespace {

// Error texts never quote more of the address than its loggable form.
QString withoutAddress(QString text, const QUrl& url) {
    const QString safe = IntegrationHTTPClient::loggableAddress(url);
    // The text may quote the address encoded, in its default form or without its password, so each
    // form is replaced. An empty form is skipped because QString::replace would insert the safe
    // address between all characters.
    for (const QString& form : {url.toString(QUrl::FullyEncoded), url.toString(), url.toDisplayString()})
        if (!form.isEmpty()) text.replace(form, safe);
    return text;
}

} // namespace

IntegrationHTTPClient& IntegrationHTTPClient::shared() {
    static IntegrationHTTPClient* client = new IntegrationHTTPClient; // lives as long as the process
    return *client;
}

IntegrationHTTPClient::IntegrationHTTPClient(QObject* parent) : QObject(parent) {}

IntegrationHTTPClient::~IntegrationHTTPClient() = default;

QString IntegrationHTTPClient::loggableAddress(const QUrl& url) {
    return url.adjusted(QUrl::RemoveUserInfo | QUrl::RemoveQuery | QUrl::RemoveFragment).toString();
}

QString IntegrationHTTPClient::statusText(const ServiceResponse& response) {
    const QString reason = response.reason.trimmed();
    return QStringLiteral("HTTP %1").arg(response.status) + (reason.isEmpty() ? QString() : QLatin1Char(' ') + reason);
}

bool IntegrationHTTPClient::isLoopbackHost(const QString& host) {
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

void IntegrationHTTPClient::noteUnencrypted(const QUrl& url) {
    if (url.scheme().toLower() != QLatin1String("http") || isLoopbackHost(url.host())) return;
    if (m_warnedHosts.contains(url.host())) return;
    m_warnedHosts.insert(url.host());
    qCWarning(lcIntegrationHTTP).noquote() << "Sending credentials to" << url.host() << "over unencrypted http";
}

void IntegrationHTTPClient::send(const ServiceRequest& request, QObject* context, Completion done) {
    QPointer<QObject> guard = context;
    // A null guard alone cannot tell a destroyed context from one that was not given, hence
    // hadContext: without a context the completion still runs.
    auto finish = [guard, hadContext = context != nullptr, done](ServiceResult result) {
        if (hadContext && !guard) return;
        // g++ 12 warns that an error result's moved answer "may be used uninitialized" (it holds none).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
        done(std::move(result));
#pragma GCC diagnostic pop
    };
    if (!HTTPExchange::isWebURL(request.url)) {
        // Queued, so that even this early failure reaches the caller after send() has returned.
        QMetaObject::invokeMethod(this, [finish] {
            finish(std::unexpected(ServiceError{ServiceError::Kind::unsupportedURL, QStringLiteral("unsupported URL")}));
        }, Qt::QueuedConnection);
        return;
    }
    if (request.carriesSecret) noteUnencrypted(request.url);

    // Copies just the exchange's part of the request; carriesSecret has done its work above.
    HTTPExchange::Request exchange = request;
    const QString address = loggableAddress(request.url);
    const QByteArray method = request.method;
    const QUrl url = request.url;
    const qint64 limit = request.maxBodyBytes;
    HTTPExchange::send(std::move(exchange), this, [finish, address, method, url, limit](HTTPExchange::Outcome result) {
        // Any HTTP status counts as a result here, a 404 as much as a 200; callers judge the
        // status themselves.
        if (result) {
            qCDebug(lcIntegrationHTTP).noquote() << method << address << result->status;
            finish(std::move(*result));
            return;
        }
        const HTTPExchange::Failure& failure = result.error();
        ServiceError error{ServiceError::Kind::transport, withoutAddress(failure.description, url)};
        if (failure.kind == HTTPExchange::Failure::Kind::timedOut) error = ServiceError::timedOut();
        if (failure.kind == HTTPExchange::Failure::Kind::tooLarge) error = ServiceError::tooLarge(limit);
        qCDebug(lcIntegrationHTTP).noquote() << method << address << "failed:" << error.description;
        finish(std::unexpected(error));
    });
}
