#pragma once

#include "HaldenCore/Network/BoundedReply.h"
#include "HaldenCore/Network/HTTPExchange.h"
#include "Platform/Result.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>
#include <QUrl>

#include <functional>

// One request of an integration: the exchange's request, and whether it carries a secret.
struct ServiceRequest : HTTPExchange::Request {
    // A plain-http peer off this machine is logged once as unencrypted.
    bool carriesSecret = false;
};

using ServiceResponse = HTTPExchange::Answer;

// No HTTP answer arrived.
struct ServiceError {
    enum class Kind {
        timedOut,       // the idle time-out passed
        transport,      // connection refused, host not found, TLS failure, refused redirect...
        unsupportedURL, // not an http or https address with a host
        tooLarge,       // the answer's body passed the request's limit
    };
    Kind kind = Kind::transport;
    QString description; // for people and logs; never holds the query or credentials

    static ServiceError timedOut() { return {Kind::timedOut, QStringLiteral("The request timed out.")}; }
    static ServiceError tooLarge(qint64 limit) { return {Kind::tooLarge, AnswerLimits::answerTooLarge(limit)}; }
};

using ServiceResult = Result<ServiceResponse, ServiceError>;

// Why an integration's last fetch failed, as its pane and the palette tell it: the failure itself first, and the
// token blamed only when the server refused it.
struct FetchProblem {
    QString description; // "Could not connect to 127.0.0.1:9: Connection refused.", "HTTP 401 Unauthorized."
    bool refusesToken = false;
    // The description, followed by `tokenAdvice` ("Check the token.") when the server refused the token.
    QString text(const QString& tokenAdvice) const {
        return refusesToken ? description + QLatin1Char(' ') + tokenAdvice : description;
    }
    // 401 and 403: the server took the request and refused its credentials.
    static bool refusesCredentials(int status) { return status == 401 || status == 403; }
};

// The HTTP client the integrations share (through HTTPExchange, off the main thread). Only http and https;
// redirects only within the same origin. Log lines name the method, host and path, never the query.
class IntegrationHTTPClient : public QObject {
    Q_OBJECT
public:
    using Completion = std::function<void(ServiceResult)>;

    static IntegrationHTTPClient& shared();
    explicit IntegrationHTTPClient(QObject* parent = nullptr);
    ~IntegrationHTTPClient() override;

    // Calls `done` once on the main thread, unless `context` is gone by then.
    void send(const ServiceRequest& request, QObject* context, Completion done);

    // "https://host:port/path" without user info, query or fragment.
    static QString loggableAddress(const QUrl& url);
    // "HTTP 401 Unauthorized": the status, with the server's reason phrase when it sent one.
    static QString statusText(const ServiceResponse& response);
    static bool isLoopbackHost(const QString& host);

private:
    void noteUnencrypted(const QUrl& url);

    QSet<QString> m_warnedHosts;
};
