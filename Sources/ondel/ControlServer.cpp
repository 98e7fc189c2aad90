#include "ondel/ControlServer.h"

#include "ondel/ConnectionGate.h"

#include <httplib.h>

#include <QJsonDocument>
#include <QRandomGenerator>

#include <chrono>
#include <cerrno>
#include <cstring>
#include <future>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ondel {

namespace {

constexpr int serverThreads = 8;
// Longer than any command takes (a stop waits at most 60 s for its transcript).
constexpr auto longestAnswer = std::chrono::seconds(120);
// A serving thread waits this long for each further piece of a body, and for room to write its answer.
constexpr int transferTimeoutMs = 2500;

// httplib reads and answers a request here; the gate accepts the connections, so this server never listens.
class GatedServer : public httplib::Server {
public:
    bool serveOnce(httplib::Stream& stream) {
        bool closed = false;
        return process_request(stream, true, closed, nullptr);
    }
};

// A listening socket on 127.0.0.1 with a free port, or -1. Its queue is the kernel's largest: a connection beyond
// a full queue is dropped and its client tries again only a second later.
int listenOnLoopback(int& port) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener < 0) return -1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(listener, SOMAXCONN) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ::close(listener);
        return -1;
    }
    port = ntohs(address.sin_port);
    return listener;
}

std::string addressText(const sockaddr_storage& address, int& port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        ::inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
        port = ntohs(v4.sin_port);
    }
    return text;
}

// A connection whose first bytes the gate has already read: they are read again first, then the socket.
class ReplayingStream final : public httplib::Stream {
public:
    ReplayingStream(int socket, std::string received) : m_socket(socket), m_received(std::move(received)) {}

    bool is_readable() const override { return m_offset < m_received.size() || wait(POLLIN); }
    bool is_writable() const override { return wait(POLLOUT); }
    ssize_t read(char* into, size_t size) override {
        if (m_offset < m_received.size()) {
            const size_t n = std::min(size, m_received.size() - m_offset);
            std::memcpy(into, m_received.data() + m_offset, n);
            m_offset += n;
            return ssize_t(n);
        }
        if (!wait(POLLIN)) return -1;
        return retried([&] { return ::recv(m_socket, into, size, MSG_DONTWAIT); });
    }
    ssize_t write(const char* from, size_t size) override {
        if (!wait(POLLOUT)) return -1;
        return retried([&] { return ::send(m_socket, from, size, MSG_DONTWAIT | MSG_NOSIGNAL); });
    }
    void get_remote_ip_and_port(std::string& ip, int& port) const override { ip = name(::getpeername, port); }
    void get_local_ip_and_port(std::string& ip, int& port) const override { ip = name(::getsockname, port); }
    socket_t socket() const override { return m_socket; }

private:
    bool wait(short events) const {
        pollfd one{m_socket, events, 0};
        int ready = 0;
        do ready = ::poll(&one, 1, transferTimeoutMs);
        while (ready < 0 && errno == EINTR);
        return ready > 0;
    }
    template <class Call> static ssize_t retried(Call call) {
        ssize_t n = 0;
        do n = call();
        while (n < 0 && errno == EINTR);
        return n;
    }
    std::string name(int (*query)(int, sockaddr*, socklen_t*), int& port) const {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        port = 0;
        if (query(m_socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return {};
        return addressText(address, port);
    }

    int m_socket;
    std::string m_received;
    size_t m_offset = 0;
};

void answer(httplib::Response& response, int status, const QJsonObject& body) {
    response.status = status;
    response.set_content(QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), "application/json");
}

QJsonObject failure(const char* code, const char* message) {
    return EngineReplies::error({QString::fromLatin1(code), QString::fromLatin1(message)});
}

} // namespace

ControlServer::ControlServer(QByteArray token, QObject* context, Dispatch dispatch)
    : m_token(std::move(token)), m_context(context), m_dispatch(std::move(dispatch)),
      m_workers(std::make_unique<httplib::ThreadPool>(serverThreads)), m_server(std::make_unique<GatedServer>()) {
    install();
}

ControlServer::~ControlServer() { stop(); }

QByteArray ControlServer::newToken() {
    QByteArray bytes(32, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return bytes.toHex();
}

bool ControlServer::authorized(const QByteArray& header, const QByteArray& token) {
    const QByteArray expected = "Bearer " + token;
    if (header.size() != expected.size()) return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < expected.size(); ++i) difference |= uchar(header[i]) ^ uchar(expected[i]);
    return difference == 0;
}

void ControlServer::install() {
    httplib::Server& server = *m_server;
    server.set_payload_max_length(largestBody);
    // The token is checked before anything else, so an unknown caller learns nothing, not even the paths.
    server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response& response) {
        if (authorized(QByteArray::fromStdString(request.get_header_value("Authorization")), m_token))
            return httplib::Server::HandlerResponse::Unhandled;
        answer(response, 401, failure("unauthorized", "The request carries no valid token."));
        return httplib::Server::HandlerResponse::Handled;
    });
    server.Get("/health", [](const httplib::Request&, httplib::Response& response) {
        answer(response, 200, EngineReplies::ok());
    });
    server.Post("/control", [this](const httplib::Request& request, httplib::Response& response) {
        QJsonParseError error{};
        const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(request.body), &error);
        if (error.error != QJsonParseError::NoError || !document.isObject()) {
            answer(response, 400, failure("bad-request", "The command is not a JSON object."));
            return;
        }
        auto promise = std::make_shared<std::promise<QJsonObject>>();
        std::future<QJsonObject> future = promise->get_future();
        auto answered = std::make_shared<std::atomic<bool>>(false);
        const Reply reply = [promise, answered](QJsonObject object) {
            if (!answered->exchange(true)) promise->set_value(std::move(object));
        };
        const QJsonObject command = document.object();
        if (!m_context || !QMetaObject::invokeMethod(m_context, [this, command, reply] { m_dispatch(command, reply); },
                                                     Qt::QueuedConnection)) {
            answer(response, 503, failure("unavailable", "The voice engine is shutting down."));
            return;
        }
        const auto deadline = std::chrono::steady_clock::now() + longestAnswer;
        while (future.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
            if (m_closing) {
                answer(response, 503, failure("unavailable", "The voice engine is shutting down."));
                return;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                answer(response, 504, failure("timeout", "The voice engine did not answer in time."));
                return;
            }
        }
        try {
            answer(response, 200, future.get());
        } catch (const std::future_error&) {
            answer(response, 503, failure("unavailable", "The voice engine is shutting down."));
        }
    });
}

// One request per connection: no thread sits in an idle keep-alive wait, so a SIGTERM ends the engine at once.
void ControlServer::serve(int socket, std::string received) {
    ReplayingStream stream(socket, std::move(received));
    static_cast<GatedServer&>(*m_server).serveOnce(stream);
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
}

std::optional<int> ControlServer::listen() {
    if (m_gate || m_stopped) return std::nullopt;
    int port = 0;
    const int listener = listenOnLoopback(port);
    if (listener < 0) return std::nullopt;
    m_gate = std::make_unique<ConnectionGate>(listener, ConnectionGate::Limits{}, [this](int socket, std::string received) {
        m_workers->enqueue([this, socket, received = std::move(received)]() mutable { serve(socket, std::move(received)); });
    });
    return port;
}

void ControlServer::stop() {
    m_closing = true;
    if (m_stopped) return;
    m_stopped = true;
    if (m_gate) m_gate->stop();
    // Requests already taken answer 503 (they see m_closing) before their threads end.
    m_workers->shutdown();
}

} // namespace ondel
