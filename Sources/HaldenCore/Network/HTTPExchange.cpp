#include "HaldenCore/Network/HTTPExchange.h"

#include "HaldenCore/Network/HTTPProxy.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>

#include <httplib.h>
#include <netdb.h>
#include <sys/socket.h>
#include <unistd.h>
#include <openssl/x509.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <set>
#include <system_error>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using HTTPExchange::Answer;
using HTTPExchange::Failure;
using HTTPExchange::Outcome;
using HTTPExchange::Request;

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
    QString reason;
};

Failure transport(const QString& text) { return {Failure::Kind::transport, text}; }


int effectivePort(const QUrl& url) { return url.port(url.scheme().toLower() == QLatin1String("https") ? 443 : 80); }

bool sameOrigin(const QUrl& a, const QUrl& b) {
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && effectivePort(a) == effectivePort(b);
}

QString hostText(const QUrl& url) { return QStringLiteral("%1:%2").arg(url.host()).arg(effectivePort(url)); }

// Why no connection to `url`'s host could be made, asked again of the system for its own words ("Connection
// refused"); none when the host name is not known.
std::optional<QString> connectFailure(const QUrl& url) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const QByteArray port = QByteArray::number(effectivePort(url));
    if (getaddrinfo(url.host().toUtf8().constData(), port.constData(), &hints, &found) != 0 || !found) return std::nullopt;
    int error = 0;
    const int fd = ::socket(found->ai_family, found->ai_socktype | SOCK_CLOEXEC, found->ai_protocol);
    if (fd < 0) error = errno;
    else {
        const timeval limit{2, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        if (::connect(fd, found->ai_addr, found->ai_addrlen) != 0) error = errno;
        ::close(fd);
    }
    freeaddrinfo(found);
    if (error == 0) return QStringLiteral("the connection failed");
    return QString::fromLocal8Bit(std::strerror(error));
}

// Why a hop without an answer failed, in words for people.
Failure describe(httplib::Error error, const QUrl& url, const std::optional<HTTPProxy::Endpoint>& proxy,
                     long verifyResult, bool gotStatus) {
    using E = httplib::Error;
    const QString host = url.host();
    switch (error) {
    case E::Connection:
        if (proxy) return transport(QStringLiteral("Could not connect to the proxy %1:%2.").arg(proxy->host).arg(proxy->port));
        if (const auto why = connectFailure(url))
            return transport(QStringLiteral("Could not connect to %1: %2.").arg(hostText(url), *why));
        return transport(QStringLiteral("Host %1 not found.").arg(host));
    case E::Read:
        if (!gotStatus)
            return {Failure::Kind::notHTTP, QStringLiteral("%1 closed the connection without an HTTP answer.").arg(host)};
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

bool isRedirect(int status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

// From `at` on, stops the client again and again until dismissed (a stop before the request is under way does
// nothing), so no exchange outlasts its deadline, however slowly the peer sends.
class Watchdog {
public:
    Watchdog(httplib::Client& client, Clock::time_point at)
        : m_thread([this, &client, at] {
              std::unique_lock lock(m_mutex);
              if (m_changed.wait_until(lock, at, [&] { return m_dismissed; })) return;
              m_fired = true;
              do {
                  client.stop();
              } while (!m_changed.wait_for(lock, std::chrono::milliseconds(20), [&] { return m_dismissed; }));
          }) {}
    ~Watchdog() { dismiss(); }
    // True when the deadline had passed.
    bool dismiss() {
        {
            const std::lock_guard lock(m_mutex);
            m_dismissed = true;
        }
        m_changed.notify_all();
        if (m_thread.joinable()) m_thread.join();
        return m_fired;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_dismissed = false;
    bool m_fired = false;
    std::thread m_thread; // last: it uses the members above
};

// Takes a streamed answer's head and pieces as they arrive, on the exchange's thread; false stops the exchange.
class Receiver {
public:
    virtual ~Receiver() = default;
    virtual bool head(int status, const QByteArray& contentType) = 0;
    virtual bool piece(const char* data, size_t size) = 0;
    // The client that sends now (none once it is done), for stopping it.
    virtual void sendsWith(httplib::Client* client) = 0;
};

// One request and its answer, without following redirects; `options` gives the request's limits. With a receiver the
// final answer's head and body go to it (a redirect's do not) and the answer comes back without its body.
Result<Hop, Failure> hop(const Request& options, const QUrl& url, const QByteArray& method,
                         const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& body,
                         std::optional<Clock::time_point> deadline, Receiver* receiver) {
    const qint64 maxBytes = options.maxBodyBytes;
    // A redirect that is followed: its head and body are not the answer.
    const auto followed = [&](int status, bool hasLocation) { return options.followRedirects && isRedirect(status) && hasLocation; };
    const QString host = url.host().contains(QLatin1Char(':')) ? QLatin1Char('[') + url.host() + QLatin1Char(']') : url.host();
    httplib::Client client(QStringLiteral("%1://%2:%3").arg(url.scheme().toLower(), host).arg(effectivePort(url)).toStdString());
    if (!client.is_valid()) return failure(transport(QStringLiteral("Unsupported address.")));
    const auto limit = std::chrono::milliseconds(options.timeoutMs);
    client.set_connection_timeout(limit);
    client.set_read_timeout(limit);
    client.set_write_timeout(limit);
    client.set_follow_location(false);
    client.enable_server_certificate_verification(true);
    std::optional<HTTPProxy::Endpoint> proxy;
    if (options.viaProxy) {
        const auto named = HTTPProxy::forURL(url);
        if (!named) return failure(transport(named.error()));
        proxy = *named;
    }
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
    bool tooLarge = false, stopped = false, redirectHop = false, headGiven = false;
    qint64 received = 0;
    Clock::time_point lastActivity = Clock::now();
    request.response_handler = [&](const httplib::Response& response) {
        redirectHop = followed(response.status, response.has_header("Location"));
        const std::string declared = response.get_header_value("Content-Length");
        if (!declared.empty() && std::strtoll(declared.c_str(), nullptr, 10) > maxBytes) tooLarge = true;
        if (tooLarge || !receiver || redirectHop) return !tooLarge;
        headGiven = true;
        stopped = !receiver->head(response.status, QByteArray::fromStdString(response.get_header_value("Content-Type")));
        return !stopped;
    };
    request.content_receiver = [&](const char* data, size_t size, uint64_t, uint64_t) {
        lastActivity = Clock::now();
        received += qint64(size);
        if (receiver && !redirectHop) {
            // The receiver sees the piece first: its own, tighter limits decide before this one.
            if (!receiver->piece(data, size)) return !(stopped = true);
            return !(tooLarge = received > maxBytes);
        }
        if (received > maxBytes) return !(tooLarge = true);
        if (redirectHop) return true; // a redirect's body is not kept
        try {
            answer.body.append(data, qsizetype(size));
        } catch (const std::bad_alloc&) {
            return !(tooLarge = true);
        }
        return true;
    };

    Flights& flights = Flights::shared();
    if (!flights.track(&client)) return failure(transport(QStringLiteral("The application is quitting.")));
    std::optional<Watchdog> watchdog;
    try {
        if (deadline) watchdog.emplace(client, *deadline);
    } catch (const std::system_error&) {
        flights.untrack(&client);
        return failure(transport(QStringLiteral("No thread could be started for the request.")));
    }
    if (receiver) receiver->sendsWith(&client);
    httplib::Response response;
    httplib::Error error = httplib::Error::Success;
    const bool sent = client.send(request, response, error);
    if (receiver) receiver->sendsWith(nullptr);
    const bool late = watchdog && watchdog->dismiss();
    flights.untrack(&client);

    if (stopped) return failure(transport(QStringLiteral("Stopped.")));
    if (tooLarge) return failure(Failure{Failure::Kind::tooLarge, AnswerLimits::answerTooLarge(maxBytes)});
    if (!sent) {
        if (flights.closing()) return failure(transport(QStringLiteral("The application is quitting.")));
        if (late) return failure(Failure::timedOut());
        // cpp-httplib waits at most the time-out for each read or write (and for the TLS handshake): one that failed
        // after that long timed out.
        const bool idle = Clock::now() - lastActivity >= limit;
        if (error == httplib::Error::ConnectionTimeout
            || ((error == httplib::Error::Read || error == httplib::Error::Write || error == httplib::Error::SSLConnection) && idle))
            return failure(Failure::timedOut());
        Failure described = describe(error, url, proxy, client.get_openssl_verify_result(), response.status > 0);
        if (described.kind == Failure::Kind::transport) described.libraryText = QString::fromStdString(httplib::to_string(error));
        return failure(described);
    }
    answer.status = response.status;
    answer.reason = QString::fromStdString(response.reason);
    answer.location = QByteArray::fromStdString(response.get_header_value("Location"));
    // A head without a body (204, HEAD) is handed over here.
    if (receiver && !headGiven && !followed(answer.status, !answer.location.isEmpty())
        && !receiver->head(answer.status, QByteArray::fromStdString(response.get_header_value("Content-Type"))))
        return failure(transport(QStringLiteral("Stopped.")));
    return answer;
}

Outcome perform(const Request& request, Receiver* receiver = nullptr) {
    if (!HTTPExchange::isWebURL(request.url)) return failure(transport(QStringLiteral("Only http and https addresses are supported.")));
    QUrl url = request.url;
    QByteArray method = request.method;
    QByteArray body = request.body;
    auto headers = request.headers;
    std::optional<Clock::time_point> deadline;
    if (request.deadlineMs > 0) deadline = Clock::now() + std::chrono::milliseconds(request.deadlineMs);
    for (int redirects = 0;; ++redirects) {
        if (deadline && Clock::now() >= *deadline) return failure(Failure::timedOut());
        auto answer = hop(request, url, method, headers, body, deadline, receiver);
        if (!answer) return failure(answer.error());
        if (!request.followRedirects || !isRedirect(answer->status) || answer->location.isEmpty())
            return Answer{answer->status, std::move(answer->body), answer->reason};
        if (redirects == maxRedirects) return failure(transport(QStringLiteral("Too many redirects.")));
        const QUrl next = url.resolved(QUrl::fromEncoded(answer->location));
        if (!HTTPExchange::isWebURL(next)) return failure(transport(QStringLiteral("%1 redirected to an address that is not http or https.").arg(url.host())));
        // Headers such as the token go along: only to the same origin, unless the request allows more.
        if (!sameOrigin(url, next)) {
            const bool lessSafe = url.scheme().toLower() == QLatin1String("https") && next.scheme().toLower() != QLatin1String("https");
            if (!request.redirectsToOtherHosts || lessSafe)
                return failure(transport(QStringLiteral("%1 redirected to another server, which is not followed.").arg(url.host())));
            headers.removeIf([](const auto& header) {
                return header.first.compare("Authorization", Qt::CaseInsensitive) == 0
                    || header.first.compare("Cookie", Qt::CaseInsensitive) == 0;
            });
        }
        if (answer->status == 303 || ((answer->status == 301 || answer->status == 302) && method == "POST")) {
            method = "GET";
            body.clear();
            headers.removeIf([](const auto& header) { return header.first.compare("Content-Type", Qt::CaseInsensitive) == 0; });
        }
        url = next;
    }
}

constexpr qint64 maxWaitingBytes = qint64(1) << 20;

// One streamed exchange: its thread queues what arrives, the calling thread takes it to the handlers.
class Stream final : public Receiver, public std::enable_shared_from_this<Stream> {
public:
    Stream(QObject* context, HTTPExchange::StreamHandlers handlers)
        : m_courier(new QObject), m_context(context), m_hadContext(context != nullptr), m_handlers(std::move(handlers)) {}

    // The exchange's thread.
    bool head(int status, const QByteArray& contentType) override { return push({Event::Kind::head, status, contentType, {}}); }
    bool piece(const char* data, size_t size) override {
        std::unique_lock lock(m_mutex);
        // The calling thread is behind: wait for it (and give up when the exchange is stopped or the application ends).
        while (!m_stopped && m_waiting >= maxWaitingBytes) {
            m_room.wait_for(lock, std::chrono::milliseconds(50));
            if (Flights::shared().closing()) return false;
        }
        return pushLocked({Event::Kind::piece, 0, {}, QByteArray(data, qsizetype(size))});
    }
    void sendsWith(httplib::Client* client) override {
        const std::lock_guard lock(m_mutex);
        m_client = client;
    }
    void end(const Outcome& outcome) {
        Event event{Event::Kind::end, 0, {}, {}};
        if (!outcome) event.failure = outcome.error();
        push(std::move(event));
    }

    // The calling thread.
    void stop() {
        {
            const std::lock_guard lock(m_mutex);
            if (m_stopped) return;
            m_stopped = true;
            if (m_client) m_client->stop();
            m_courier->deleteLater(); // no more is posted to it
        }
        m_room.notify_all();
    }

private:
    struct Event {
        enum class Kind { head, piece, end } kind;
        int status;
        QByteArray contentType;
        QByteArray bytes;
        std::optional<Failure> failure = {};
    };

    bool push(Event event) {
        const std::lock_guard lock(m_mutex);
        return pushLocked(std::move(event));
    }
    bool pushLocked(Event event) {
        if (m_stopped) return false;
        m_waiting += event.bytes.size();
        m_events.push_back(std::move(event));
        if (!m_posted) {
            m_posted = true;
            Flights::shared().deliver([&] {
                QMetaObject::invokeMethod(m_courier, [self = shared_from_this()] { self->drain(); }, Qt::QueuedConnection);
            });
        }
        return true;
    }

    void drain() {
        std::deque<Event> events;
        {
            const std::lock_guard lock(m_mutex);
            events.swap(m_events);
            m_waiting = 0;
            m_posted = false;
        }
        m_room.notify_all();
        for (Event& event : events) {
            if (isStopped()) return;
            if (m_hadContext && !m_context) return stop();
            switch (event.kind) {
            case Event::Kind::head:
                if (m_handlers.onHead && !m_handlers.onHead(event.status, event.contentType)) stop();
                break;
            case Event::Kind::piece:
                if (m_handlers.onData && !m_handlers.onData(event.bytes)) stop();
                break;
            case Event::Kind::end: {
                auto onEnd = std::move(m_handlers.onEnd);
                stop();
                if (onEnd) onEnd(event.failure);
                return;
            }
            }
        }
    }
    bool isStopped() {
        const std::lock_guard lock(m_mutex);
        return m_stopped;
    }

    std::mutex m_mutex;
    std::condition_variable m_room;
    std::deque<Event> m_events;
    qint64 m_waiting = 0;
    bool m_posted = false;
    bool m_stopped = false;
    httplib::Client* m_client = nullptr;
    QObject* m_courier; // on the calling thread
    QPointer<QObject> m_context;
    bool m_hadContext;
    HTTPExchange::StreamHandlers m_handlers; // the calling thread's
};

} // namespace

namespace HTTPExchange {

bool isWebURL(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

void send(Request request, QObject* context, std::function<void(Outcome)> done) {
    Flights& flights = Flights::shared();
    if (!flights.enter()) return; // the application is ending
    struct Pending {
        Request request;
        QObject* courier; // on the calling thread until it hands the result over
        QPointer<QObject> context;
        bool hadContext;
        std::function<void(Outcome)> done;
    };
    // Hands `result` to the calling thread; `pending` goes with it.
    auto hand = [](std::unique_ptr<Pending> pending, Outcome result) {
        QMetaObject::invokeMethod(
            pending->courier,
            [courier = pending->courier, context = pending->context, hadContext = pending->hadContext,
             done = std::move(pending->done), result = std::move(result)] {
                courier->deleteLater();
                if (hadContext && !context) return;
                done(result);
            },
            Qt::QueuedConnection);
    };
    auto* pending = new Pending{std::move(request), new QObject, context, context != nullptr, std::move(done)};
    try {
        std::thread([pending, hand] {
            {
                // Everything the exchange holds goes before it counts as ended.
                std::unique_ptr<Pending> mine(pending);
                Outcome result = perform(mine->request);
                Flights::shared().deliver([&] { hand(std::move(mine), std::move(result)); });
            }
            Flights::shared().leave();
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the answer is a failure, handed over like any other.
        hand(std::unique_ptr<Pending>(pending), failure(transport(QStringLiteral("No thread could be started for the request."))));
        flights.leave();
    }
}

std::function<void()> stream(Request request, QObject* context, StreamHandlers handlers) {
    auto stream = std::make_shared<Stream>(context, std::move(handlers));
    Flights& flights = Flights::shared();
    if (!flights.enter()) {
        stream->stop();
        return [] {};
    }
    try {
        std::thread([stream, request = std::move(request)]() mutable {
            {
                // The stream (and its handlers) goes before the exchange counts as ended.
                const std::shared_ptr<Stream> mine = std::move(stream);
                mine->end(perform(request, mine.get()));
            }
            Flights::shared().leave();
        }).detach();
    } catch (const std::system_error&) {
        stream->end(failure(transport(QStringLiteral("No thread could be started for the request."))));
        flights.leave();
    }
    return [weak = std::weak_ptr<Stream>(stream)] {
        if (auto stream = weak.lock()) stream->stop();
    };
}

Outcome sendAndWait(const Request& request) {
    Flights& flights = Flights::shared();
    if (!flights.enter()) return failure(transport(QStringLiteral("The application is quitting.")));
    Outcome result = perform(request);
    flights.leave();
    return result;
}

} // namespace HTTPExchange
