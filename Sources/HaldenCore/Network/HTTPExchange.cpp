#include "HaldenCore/Network/HTTPExchange.h"

#include "HaldenCore/Network/HTTPProxy.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include <httplib.h>
#include <netdb.h>
#include <openssl/x509.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <set>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int maxRedirects = 20;

// Every exchange in flight, so that the application's end can stop them and wait for their threads before the
// process destroys what they use. Never destroyed itself: a thread may still leave it during exit.
class Flights {
public:
    static Flights& shared() {
        static Flights* flights = [] {
            auto* made = new Flights;
            qAddPostRoutine([] { Flights::shared().stopAll(); });
            return made;
        }();
        return *flights;
    }

    bool enter() {
        const std::lock_guard lock(m_mutex);
        if (m_closing) return false;
        ++m_running;
        return true;
    }
    void leave() {
        {
            const std::lock_guard lock(m_mutex);
            --m_running;
        }
        m_changed.notify_all();
    }
    bool track(httplib::Client* client) {
        const std::lock_guard lock(m_mutex);
        if (m_closing) return false;
        m_clients.insert(client);
        return true;
    }
    void untrack(httplib::Client* client) {
        const std::lock_guard lock(m_mutex);
        m_clients.erase(client);
    }
    // Runs `post` unless the application is ending (then nobody is left to take a result).
    template <class Post> void deliver(Post&& post) {
        const std::lock_guard lock(m_mutex);
        if (!m_closing) post();
    }
    bool closing() {
        const std::lock_guard lock(m_mutex);
        return m_closing;
    }

private:
    void stopAll() {
        std::unique_lock lock(m_mutex);
        m_closing = true;
        // A client that starts sending just after a round of stops is caught by the next one.
        while (m_running > 0) {
            for (httplib::Client* client : m_clients) client->stop();
            m_changed.wait_for(lock, std::chrono::milliseconds(20));
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::set<httplib::Client*> m_clients;
    int m_running = 0;
    bool m_closing = false;
};

struct Hop {
    int status = 0;
    QByteArray location;
    QByteArray body;
};

HTTPFailure transport(const QString& text) { return {HTTPFailure::Kind::transport, text}; }

bool isWeb(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

int effectivePort(const QUrl& url) { return url.port(url.scheme().toLower() == QLatin1String("https") ? 443 : 80); }

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && effectivePort(a) == effectivePort(b);
}

QString hostText(const QUrl& url) { return QStringLiteral("%1:%2").arg(url.host()).arg(effectivePort(url)); }

bool resolves(const QString& host) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const bool ok = getaddrinfo(host.toUtf8().constData(), nullptr, &hints, &found) == 0;
    if (found) freeaddrinfo(found);
    return ok;
}

// Why a hop without an answer failed, in words for people.
HTTPFailure describe(httplib::Error error, const QUrl& url, const std::optional<HTTPProxy::Endpoint>& proxy,
                     long verifyResult, bool gotStatus) {
    using E = httplib::Error;
    const QString host = url.host();
    switch (error) {
    case E::Connection:
        if (proxy) return transport(QStringLiteral("Could not connect to the proxy %1:%2.").arg(proxy->host).arg(proxy->port));
        if (!resolves(host)) return transport(QStringLiteral("Host %1 not found.").arg(host));
        return transport(QStringLiteral("Could not connect to %1.").arg(hostText(url)));
    case E::Read:
        if (!gotStatus)
            return {HTTPFailure::Kind::notHTTP, QStringLiteral("%1 closed the connection without an HTTP answer.").arg(host)};
        return transport(QStringLiteral("The connection to %1 closed before the answer ended.").arg(host));
    case E::Write: return transport(QStringLiteral("The connection to %1 closed while the request was sent.").arg(host));
    case E::SSLConnection: return transport(QStringLiteral("The secure connection to %1 failed.").arg(hostText(url)));
    case E::SSLServerVerification:
        if (verifyResult != X509_V_OK)
            return transport(QStringLiteral("The certificate of %1 was refused: %2.")
                                 .arg(host, QString::fromUtf8(X509_verify_cert_error_string(verifyResult))));
        return transport(QStringLiteral("The certificate of %1 was refused: it is not made out to that name.").arg(host));
    case E::SSLLoadingCerts: return transport(QStringLiteral("The system's certificates could not be loaded."));
    case E::Compression: return transport(QStringLiteral("The compressed answer of %1 is damaged.").arg(host));
    default: return transport(QString::fromStdString(httplib::to_string(error)));
    }
}

// One request and its answer, without following redirects.
Result<Hop, HTTPFailure> hop(const QUrl& url, const QByteArray& method, const QList<QPair<QByteArray, QByteArray>>& headers,
                             const QByteArray& body, int timeoutMs, qint64 maxBytes) {
    const QString host = url.host().contains(QLatin1Char(':')) ? QLatin1Char('[') + url.host() + QLatin1Char(']') : url.host();
    httplib::Client client(QStringLiteral("%1://%2:%3").arg(url.scheme().toLower(), host).arg(effectivePort(url)).toStdString());
    if (!client.is_valid()) return failure(transport(QStringLiteral("Unsupported address.")));
    const auto limit = std::chrono::milliseconds(timeoutMs);
    client.set_connection_timeout(limit);
    client.set_read_timeout(limit);
    client.set_write_timeout(limit);
    client.set_follow_location(false);
    client.enable_server_certificate_verification(true);
    const std::optional<HTTPProxy::Endpoint> proxy = HTTPProxy::forURL(url);
    if (proxy) {
        client.set_proxy(proxy->host.toStdString(), proxy->port);
        if (!proxy->user.isEmpty()) client.set_proxy_basic_auth(proxy->user.toStdString(), proxy->password.toStdString());
    }

    httplib::Request request;
    request.method = method.toStdString();
    request.path = url.path(QUrl::FullyEncoded).toStdString();
    if (request.path.empty()) request.path = "/";
    if (url.hasQuery()) request.path += "?" + url.query(QUrl::FullyEncoded).toStdString();
    for (const auto& [name, value] : headers) request.headers.emplace(name.toStdString(), value.toStdString());
    request.body = body.toStdString();

    // The receivers run on this thread, inside send().
    Hop answer;
    bool tooLarge = false;
    Clock::time_point lastActivity = Clock::now();
    request.response_handler = [&](const httplib::Response& response) {
        const std::string declared = response.get_header_value("Content-Length");
        if (!declared.empty() && std::strtoll(declared.c_str(), nullptr, 10) > maxBytes) tooLarge = true;
        return !tooLarge;
    };
    request.content_receiver = [&](const char* data, size_t size, uint64_t, uint64_t) {
        lastActivity = Clock::now();
        if (answer.body.size() + qint64(size) > maxBytes) {
            tooLarge = true;
            return false;
        }
        try {
            answer.body.append(data, qsizetype(size));
        } catch (const std::bad_alloc&) {
            tooLarge = true;
            return false;
        }
        return true;
    };

    Flights& flights = Flights::shared();
    if (!flights.track(&client)) return failure(transport(QStringLiteral("The application is quitting.")));
    httplib::Response response;
    httplib::Error error = httplib::Error::Success;
    const bool sent = client.send(request, response, error);
    flights.untrack(&client);

    if (tooLarge) return failure(HTTPFailure{HTTPFailure::Kind::tooLarge, AnswerLimits::answerTooLarge(maxBytes)});
    if (!sent) {
        if (flights.closing()) return failure(transport(QStringLiteral("The application is quitting.")));
        // cpp-httplib waits at most the time-out for each read or write: one that failed after that long timed out.
        const bool idle = Clock::now() - lastActivity >= limit;
        if (error == httplib::Error::ConnectionTimeout
            || ((error == httplib::Error::Read || error == httplib::Error::Write) && idle))
            return failure(HTTPFailure::timedOut());
        return failure(describe(error, url, proxy, client.get_openssl_verify_result(), response.status > 0));
    }
    answer.status = response.status;
    answer.location = QByteArray::fromStdString(response.get_header_value("Location"));
    return answer;
}

bool isRedirect(int status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

HTTPResult exchange(const HTTPRequest& request) {
    if (!isWeb(request.url)) return failure(transport(QStringLiteral("Only http and https addresses are supported.")));
    QUrl url = request.url;
    QByteArray method = request.method;
    QByteArray body = request.body;
    auto headers = request.headers;
    for (int redirects = 0;; ++redirects) {
        auto answer = hop(url, method, headers, body, request.timeoutMs, request.maxBodyBytes);
        if (!answer) return failure(answer.error());
        if (!isRedirect(answer->status) || answer->location.isEmpty()) return HTTPAnswer{answer->status, std::move(answer->body)};
        if (redirects == maxRedirects) return failure(transport(QStringLiteral("Too many redirects.")));
        const QUrl next = url.resolved(QUrl::fromEncoded(answer->location));
        // Headers such as the token go along: only to the same origin.
        if (!sameOrigin(url, next))
            return failure(transport(QStringLiteral("%1 redirected to another server, which is not followed.").arg(url.host())));
        if (answer->status == 303 || ((answer->status == 301 || answer->status == 302) && method == "POST")) {
            method = "GET";
            body.clear();
            headers.removeIf([](const auto& header) { return header.first.compare("Content-Type", Qt::CaseInsensitive) == 0; });
        }
        url = next;
    }
}

} // namespace

namespace HTTPExchange {

void send(HTTPRequest request, QObject* context, std::function<void(HTTPResult)> done) {
    Flights& flights = Flights::shared();
    if (!flights.enter()) return; // the application is ending
    struct Pending {
        HTTPRequest request;
        QObject* courier; // on the calling thread until it hands the result over
        QPointer<QObject> context;
        bool hadContext;
        std::function<void(HTTPResult)> done;
    };
    auto pending = std::make_unique<Pending>(Pending{std::move(request), new QObject, context, context != nullptr, std::move(done)});
    std::thread([pending = std::move(pending)]() mutable {
        {
            // Everything the exchange holds goes before it counts as ended.
            const std::unique_ptr<Pending> mine = std::move(pending);
            HTTPResult result = exchange(mine->request);
            Flights::shared().deliver([&] {
                QMetaObject::invokeMethod(
                    mine->courier,
                    [courier = mine->courier, context = mine->context, hadContext = mine->hadContext,
                     done = std::move(mine->done), result = std::move(result)] {
                        courier->deleteLater();
                        if (hadContext && !context) return;
                        done(result);
                    },
                    Qt::QueuedConnection);
            });
        }
        Flights::shared().leave();
    }).detach();
}

HTTPResult sendAndWait(const HTTPRequest& request) {
    Flights& flights = Flights::shared();
    if (!flights.enter()) return failure(transport(QStringLiteral("The application is quitting.")));
    HTTPResult result = exchange(request);
    flights.leave();
    return result;
}

} // namespace HTTPExchange
