/*
 * Talks to the feedback server over HTTP and reports outcomes as a Result. Requests go through
 * send(), which has them authorized on a worker, sent, and turned into a body or a FeedbackError;
 * decoding() wraps a caller's callback so that it gets a typed value. A shared Call ties the
 * worker step, the network step and the returned Cancel together and lets the first outcome
 * through. The callbacks hold no reference to the client, so a call can outlive it.
 */
#include "VododoziZer/Client.h"

#include "HaldenCore/AI/AINetwork.h"
#include "HaldenCore/Core/WorkerTask.h"

#include <QCoreApplication>

namespace VododoziZer {

// Status 0 marks a failure that is not an HTTP status, such as a cancelled call or an unreadable
// reply; a plain 404 reads Not Found (404).
QString FeedbackError::description() const {
    return status == 0 ? message : QStringLiteral("%1 (%2)").arg(message).arg(status);
}

FeedbackError FeedbackError::cancellation() { return {Kind::cancelled, 0, QStringLiteral("The request was cancelled.")}; }

FeedbackError FeedbackError::authenticationRequired() {
    return {Kind::authorization, 0, QStringLiteral("The feedback server needs a token saved for this address.")};
}

QString httpReasonPhrase(int status) {
    // RFC 9110 section 15, with 102, 103, 207, 208, 226, 428, 429, 431, 451 and 511 of their own RFCs.
    static const QHash<int, const char*> phrases = {
        {100, "Continue"}, {101, "Switching Protocols"}, {102, "Processing"}, {103, "Early Hints"},
        {200, "OK"}, {201, "Created"}, {202, "Accepted"}, {203, "Non-Authoritative Information"},
        {204, "No Content"}, {205, "Reset Content"}, {206, "Partial Content"}, {207, "Multi-Status"},
        {208, "Already Reported"}, {226, "IM Used"},
        {300, "Multiple Choices"}, {301, "Moved Permanently"}, {302, "Found"}, {303, "See Other"},
        {304, "Not Modified"}, {305, "Use Proxy"}, {307, "Temporary Redirect"}, {308, "Permanent Redirect"},
        {400, "Bad Request"}, {401, "Unauthorized"}, {402, "Payment Required"}, {403, "Forbidden"},
        {404, "Not Found"}, {405, "Method Not Allowed"}, {406, "Not Acceptable"},
        {407, "Proxy Authentication Required"}, {408, "Request Timeout"}, {409, "Conflict"}, {410, "Gone"},
        {411, "Length Required"}, {412, "Precondition Failed"}, {413, "Content Too Large"},
        {414, "URI Too Long"}, {415, "Unsupported Media Type"}, {416, "Range Not Satisfiable"},
        {417, "Expectation Failed"}, {421, "Misdirected Request"}, {422, "Unprocessable Content"},
        {423, "Locked"}, {424, "Failed Dependency"}, {425, "Too Early"}, {426, "Upgrade Required"},
        {428, "Precondition Required"}, {429, "Too Many Requests"}, {431, "Request Header Fields Too Large"},
        {451, "Unavailable For Legal Reasons"},
        {500, "Internal Server Error"}, {501, "Not Implemented"}, {502, "Bad Gateway"},
        {503, "Service Unavailable"}, {504, "Gateway Timeout"}, {505, "HTTP Version Not Supported"},
        {506, "Variant Also Negotiates"}, {507, "Insufficient Storage"}, {508, "Loop Detected"},
        {511, "Network Authentication Required"},
    };
    // The table has gaps, 306 and 418 among them, so an unlisted code gets a general phrase.
    const auto it = phrases.constFind(status);
    return it == phrases.cend() ? QStringLiteral("Unknown Status") : QString::fromLatin1(*it);
}

FeedbackClient::Submitted FeedbackClient::Submitted::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    return {o.required<QString>(QStringLiteral("id")), o.optional<QString>(QStringLiteral("status")),
            o.optional<qint64>(QStringLiteral("round"))};
}

QJsonValue FeedbackClient::Submitted::toJson() const {
    return Json::Writer().set(QStringLiteral("id"), id).set(QStringLiteral("status"), status).set(QStringLiteral("round"), round);
}

// Gives the first match. An absent header and one with an empty value both come back empty.
QByteArray FeedbackClient::Request::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

// Removes the name in whatever case before appending, so Content-Type replaces an earlier
// content-type and a single entry is left, at the end.
void FeedbackClient::Request::setHeader(const QByteArray& name, const QByteArray& value) {
    headers.removeIf([&](const QPair<QByteArray, QByteArray>& h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
    headers.append({name, value});
}

// The authorize function is shared so that a worker can still call it after the client is gone.
FeedbackClient::FeedbackClient(QUrl baseURL, Authorize authorize)
    : m_baseURL(std::move(baseURL)), m_authorize(std::make_shared<const Authorize>(std::move(authorize))) {}

// Appends to the base path, where resolving a relative URL could replace its last part: /api and
// prs/7/seen give /api/prs/7/seen. The path is read in encoded form, so an escaped slash stays
// escaped. A query on the base is kept.
QUrl FeedbackClient::endpoint(const QUrl& base, const QString& path) {
    QUrl url = base;
    QString joined = base.path(QUrl::FullyEncoded);
    if (!joined.endsWith(QLatin1Char('/'))) joined += QLatin1Char('/');
    url.setPath(joined + path, QUrl::TolerantMode);
    return url;
}

namespace {

// One exchange from the authorize step to its end; reports once.
struct Call {
    bool finished = false;
    AINetwork::Canceller abort;
    std::function<void(Result<QByteArray, FeedbackError>)> done;

    // The flag is set and the members are emptied before reporting, so a callback that cancels
    // finds the call finished. Moving done out also frees what it captured once it has run.
    void finish(Result<QByteArray, FeedbackError> result) {
        if (finished) return;
        finished = true;
        abort = {};
        auto report = std::move(done);
        report(std::move(result));
    }
};

// The status phrase is the fallback, and a string under "error" in a JSON object wins. A 409 with
// the error "Already merged" gets that text, one with an HTML body gets Conflict.
FeedbackError failureOf(int status, const QByteArray& body) {
    QString message = httpReasonPhrase(status);
    if (auto parsed = Json::parse(body); parsed && parsed->isObject()) {
        const QJsonValue error = parsed->toObject().value(QStringLiteral("error"));
        if (error.isString()) message = error.toString();
    }
    return {FeedbackError::Kind::server, status, message};
}

// The error carries status 0 although the server answered with success: the body is at fault, not
// the exchange.
template <class T> Result<T, FeedbackError> decodeReply(const QByteArray& body) {
    auto decoded = Json::decode<T>(body);
    if (!decoded) return std::unexpected(FeedbackError{FeedbackError::Kind::decoding, 0, decoded.error().description()});
    return *decoded;
}

// The "items" envelope of the pull-request list.
struct Items {
    QList<OpenPR> items;
    static Items fromJson(const Json::Value& v) { return {v.object().required<QList<OpenPR>>(QStringLiteral("items"))}; }
    QJsonValue toJson() const { return Json::Writer().set(QStringLiteral("items"), items); }
};

// Errors pass through as they are, and only a successful body is decoded. T follows from the
// callback's type, except in openPRs(), whose lambda needs it named.
template <class T> FeedbackClient::Done<QByteArray> decoding(FeedbackClient::Done<T> done) {
    return [done = std::move(done)](Result<QByteArray, FeedbackError> body) {
        if (!body) done(std::unexpected(body.error()));
        else done(decodeReply<T>(*body));
    };
}

} // namespace

// Without a path the request goes to the base URL as it stands. The returned Cancel may be called
// at any stage and more than once.
FeedbackClient::Cancel FeedbackClient::send(const QByteArray& method, const std::optional<QString>& path,
                                            const std::optional<QByteArray>& body, Raw done) const {
    auto call = std::make_shared<Call>();
    call->done = std::move(done);
    Request request{path ? endpoint(m_baseURL, *path) : m_baseURL, method, {{"Accept", "application/json"}}, {}};
    if (body) {
        request.body = *body;
        request.setHeader("Content-Type", "application/json");
    }
    auto authorize = m_authorize;
    runOnWorker<Result<Request, FeedbackError>>(
        QCoreApplication::instance(),
        [authorize, request]() mutable -> Result<Request, FeedbackError> {
            // Works on the lambda's own copy, which is handed back with whatever authorize()
            // changed in it. After an error here nothing is sent.
            if (auto ok = (*authorize)(request); !ok) return std::unexpected(ok.error());
            return request;
        },
        [call](Result<Request, FeedbackError> authorized) {
            if (call->finished) return; // cancelled before sending
            if (!authorized) {
                call->finish(std::unexpected(authorized.error()));
                return;
            }
            AINetwork::Request net;
            net.url = authorized->url;
            net.method = authorized->method;
            for (const auto& [name, value] : authorized->headers) net.headers.append({name, value});
            net.body = authorized->body;
            net.idleTimeoutMs = timeoutMs;
            // From here on a Cancel can stop the network request; before, it could only mark the
            // call finished.
            call->abort = AINetwork::send(net, [call](std::expected<AINetwork::Response, TransportError> reply) {
                if (!reply) {
                    call->finish(std::unexpected(reply.error().cancelled
                                                     ? FeedbackError::cancellation()
                                                     : FeedbackError{FeedbackError::Kind::transport, 0, reply.error().description}));
                    return;
                }
                const int status = reply->head.status;
                // A redirect that gets this far counts as a failure as well.
                if (status >= 200 && status <= 299) call->finish(reply->body);
                else call->finish(std::unexpected(failureOf(status, reply->body)));
            });
        });
    return [call] {
        if (call->finished) return;
        if (call->abort) {
            // Called through a copy: aborting may report at once, and finish() would then empty
            // call->abort while it is still running.
            auto abort = call->abort;
            abort();
        }
        // Reports the cancellation when there was nothing to abort or the abort has not reported
        // yet, and otherwise does nothing. Either way the callback has been called by the time
        // Cancel returns.
        call->finish(std::unexpected(FeedbackError::cancellation()));
    };
}

FeedbackClient::Cancel FeedbackClient::config(Done<ClientConfig> done) const {
    return send("GET", QStringLiteral("config"), std::nullopt, decoding(std::move(done)));
}

FeedbackClient::Cancel FeedbackClient::submit(const FeedbackPayload& payload, Done<Submitted> done) const {
    auto body = encodeBody(payload);
    if (!body) {
        const FeedbackError error{FeedbackError::Kind::encoding, 0, body.error().description()};
        // Queued so that the callback runs after submit() has returned, as it does for a request.
        // The Cancel given back here is empty and does not hold the error back.
        QMetaObject::invokeMethod(QCoreApplication::instance(), [done, error] { done(std::unexpected(error)); }, Qt::QueuedConnection);
        return [] {};
    }
    std::optional<QString> path;
    // A follow-up to pull request 12 goes to prs/12/feedback, a first submission to the base URL.
    if (payload.followUpOf) path = QStringLiteral("prs/%1/feedback").arg(payload.followUpOf->pr);
    return send("POST", path, *body, decoding(std::move(done)));
}

FeedbackClient::Cancel FeedbackClient::openPRs(Done<QList<OpenPR>> done) const {
    return send("GET", QStringLiteral("prs"), std::nullopt, decoding<Items>([done = std::move(done)](Result<Items, FeedbackError> items) {
                    if (!items) done(std::unexpected(items.error()));
                    else done(items->items);
                }));
}

// The reply has to parse as JSON, but its content is ignored. As no body is sent, send() adds no
// Content-Type.
FeedbackClient::Cancel FeedbackClient::acknowledge(const QString& path, Done<void> done) const {
    return send("POST", path, std::nullopt, [done = std::move(done)](Result<QByteArray, FeedbackError> body) {
        if (!body) return done(std::unexpected(body.error()));
        if (auto parsed = Json::parse(*body); !parsed)
            return done(std::unexpected(FeedbackError{FeedbackError::Kind::decoding, 0, parsed.error().description()}));
        done({});
    });
}

FeedbackClient::Cancel FeedbackClient::markSeen(qint64 pr, Done<void> done) const {
    return acknowledge(QStringLiteral("prs/%1/seen").arg(pr), std::move(done));
}

FeedbackClient::Cancel FeedbackClient::accept(qint64 pr, Done<void> done) const {
    return acknowledge(QStringLiteral("prs/%1/accept").arg(pr), std::move(done));
}

FeedbackClient::Cancel FeedbackClient::reject(qint64 pr, Done<void> done) const {
    return acknowledge(QStringLiteral("prs/%1/reject").arg(pr), std::move(done));
}

} // namespace VododoziZer
