#include "HaldenCore/Network/HTTPExchange.h"
#include "HaldenCore/Network/HTTPProxy.h"

#include "Support/FakeHTTPServer.h"
#include "Support/OversizedAnswerPeer.h"
#include "Support/TestFolders.h"

#include <QFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <thread>

namespace {

using HTTPExchange::Failure;
using HTTPExchange::Outcome;
using HTTPExchange::Request;

Outcome sendAndAwait(const Request& request) {
    QObject context;
    std::optional<Outcome> result;
    HTTPExchange::send(request, &context, [&](Outcome r) { result = std::move(r); });
    EXPECT_TRUE(waitUntil([&] { return result.has_value(); }, 15000));
    return result.value_or(failure(Failure{Failure::Kind::transport, "no answer"}));
}

Request get(const QUrl& base, const QString& path) {
    Request request;
    request.url = QUrl(base.toString() + path);
    return request;
}

// A refusal with an endless body ends at the limit like any other answer, and the client hangs up long before
// the peer has sent much more than that; the body past the limit is never kept.
TEST(HTTPExchange, EndlessBodiesOfEveryStatusEndAtTheLimit) {
    constexpr qint64 limit = 64 * 1024;
    for (const int status : {401, 407, 200, 403, 500}) {
        SCOPED_TRACE(status);
        OversizedAnswerPeer::Answer endless;
        endless.status = status;
        OversizedAnswerPeer peer(endless);
        Request request = get(peer.url(), "/list");
        request.maxBodyBytes = limit;
        request.timeoutMs = 5000;
        const Outcome result = sendAndAwait(request);
        ASSERT_FALSE(result.has_value()) << result->status;
        EXPECT_EQ(result.error().kind, Failure::Kind::tooLarge);
        EXPECT_EQ(result.error().description, "The answer is larger than 64 KiB.");
        EXPECT_TRUE(peer.waitForHangUp());
        // What the peer got out before the hang-up: the limit and what the sockets buffer, not its 128 MiB.
        EXPECT_LT(peer.bytesSent(), qint64(32) << 20);
    }

    // A declared length past the limit ends the exchange before the body is read.
    OversizedAnswerPeer declared({OversizedAnswerPeer::Shape::declaredLength, qint64(1) << 30, 401});
    Request request = get(declared.url(), "/x");
    request.maxBodyBytes = limit;
    const Outcome result = sendAndAwait(request);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().kind, Failure::Kind::tooLarge);
}

TEST(HTTPExchange, AnswersCarryStatusAndBodyAndRequestsTheirParts) {
    FakeHTTPServer server;
    server.script("PUT", "/thing", {{418, "short and stout"}});
    server.script("GET", "/exact", {{200, QByteArray(1024, 'x')}});
    server.script("GET", "/empty", {{204, {}}});

    Request request = get(server.url(), "/thing?x=1&y=a%20b");
    request.method = "PUT";
    request.headers = {{"X-Probe", "yes"}, {"Content-Type", "text/plain"}};
    request.body = "payload";
    const Outcome result = sendAndAwait(request);
    ASSERT_TRUE(result.has_value()) << result.error().description.toStdString();
    EXPECT_EQ(result->status, 418);
    EXPECT_EQ(result->body, "short and stout");
    const auto seen = server.requests().first();
    EXPECT_EQ(seen.method, "PUT");
    EXPECT_EQ(seen.target, "/thing?x=1&y=a%20b");
    EXPECT_EQ(seen.header("X-Probe"), "yes");
    EXPECT_EQ(seen.contentType, "text/plain");
    EXPECT_EQ(seen.body, "payload");
    EXPECT_FALSE(seen.header("User-Agent").isEmpty()); // GitHub refuses requests without one

    Request exact = get(server.url(), "/exact");
    exact.maxBodyBytes = 1024; // a body of exactly the limit is kept whole
    const Outcome whole = sendAndAwait(exact);
    ASSERT_TRUE(whole.has_value()) << whole.error().description.toStdString();
    EXPECT_EQ(whole->body, QByteArray(1024, 'x'));

    const Outcome empty = sendAndAwait(get(server.url(), "/empty"));
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->status, 204);
    EXPECT_TRUE(empty->body.isEmpty());

    // The blocking form, off the main thread.
    std::optional<Outcome> blocking;
    std::thread([&] { blocking = HTTPExchange::sendAndWait(get(server.url(), "/thing")); }).join();
    ASSERT_TRUE(blocking && blocking->has_value());
    EXPECT_EQ((*blocking)->status, 404); // only PUT is scripted
}

TEST(HTTPExchange, RedirectsAreFollowedWithinTheOriginOnly) {
    FakeHTTPServer other; // another port: another origin
    other.script("GET", "/landing", {{200, "elsewhere"}});
    FakeHTTPServer server;
    server.script("GET", "/same", {{200, "same origin"}});
    server.script("GET", "/to-same", {{302, {}, "text/plain", 0, {{"Location", "/same"}}}});
    server.script("POST", "/see-other", {{303, {}, "text/plain", 0, {{"Location", "/same"}}}});
    server.script("GET", "/loop", {{302, {}, "text/plain", 0, {{"Location", "/loop"}}}});
    server.script("GET", "/to-other",
                  {{307, {}, "text/plain", 0, {{"Location", other.url().toString().toUtf8() + "/landing"}}}});

    const Outcome followed = sendAndAwait(get(server.url(), "/to-same"));
    ASSERT_TRUE(followed.has_value()) << followed.error().description.toStdString();
    EXPECT_EQ(followed->body, "same origin");

    Request post = get(server.url(), "/see-other");
    post.method = "POST";
    post.body = "form";
    post.headers = {{"Content-Type", "text/plain"}};
    const Outcome seeOther = sendAndAwait(post);
    ASSERT_TRUE(seeOther.has_value()) << seeOther.error().description.toStdString();
    EXPECT_EQ(seeOther->body, "same origin");
    EXPECT_EQ(server.requests("/same").last().method, "GET");

    Request away = get(server.url(), "/to-other");
    away.headers = {{"Authorization", "Bearer secret"}};
    const Outcome stopped = sendAndAwait(away);
    ASSERT_FALSE(stopped.has_value());
    EXPECT_EQ(stopped.error().kind, Failure::Kind::transport);
    EXPECT_EQ(other.requestCount(), 0);

    // Allowed to other hosts, the request goes there without its credentials.
    away.redirectsToOtherHosts = true;
    const Outcome elsewhere = sendAndAwait(away);
    ASSERT_TRUE(elsewhere.has_value()) << elsewhere.error().description.toStdString();
    EXPECT_EQ(elsewhere->body, "elsewhere");
    ASSERT_EQ(other.requestCount(), 1);
    EXPECT_TRUE(other.requests().first().authorization.isEmpty());

    const Outcome loop = sendAndAwait(get(server.url(), "/loop"));
    ASSERT_FALSE(loop.has_value());
    EXPECT_EQ(loop.error().description, "Too many redirects.");

    // A request that follows none gets the redirect itself as its answer, body and all.
    server.script("GET", "/moved", {{301, R"({"error":"moved"})", "application/json; charset=utf-8", 0, {{"Location", "/same"}}}});
    const qsizetype sameBefore = server.requests("/same").size();
    Request unfollowed = get(server.url(), "/moved");
    unfollowed.followRedirects = false;
    const Outcome redirect = sendAndAwait(unfollowed);
    ASSERT_TRUE(redirect.has_value()) << redirect.error().description.toStdString();
    EXPECT_EQ(redirect->status, 301);
    EXPECT_EQ(redirect->body, R"({"error":"moved"})");
    EXPECT_EQ(server.requests("/same").size(), sameBefore);
}

TEST(HTTPExchange, FailuresWithoutAnAnswerAreTyped) {
    // A head that comes too late, and a body that stops coming before its end.
    FakeHTTPServer server;
    server.script("GET", "/slow", {{200, "{}", "application/json; charset=utf-8", 3000}});
    Request slow = get(server.url(), "/slow");
    slow.timeoutMs = 200;
    const Outcome late = sendAndAwait(slow);
    ASSERT_FALSE(late.has_value());
    EXPECT_EQ(late.error().kind, Failure::Kind::timedOut);
    EXPECT_EQ(late.error().description, "The request timed out.");

    OversizedAnswerPeer::Answer stalling;
    stalling.stallAfterBytes = 4096;
    OversizedAnswerPeer peer(stalling);
    Request cut = get(peer.url(), "/list");
    cut.timeoutMs = 300;
    const Outcome cutOff = sendAndAwait(cut);
    ASSERT_FALSE(cutOff.has_value()) << cutOff->status << " with " << cutOff->body.size() << " bytes";
    EXPECT_EQ(cutOff.error().kind, Failure::Kind::timedOut);

    // Nothing listens on the port of a server that is gone.
    const QUrl closed = FakeHTTPServer::unservedURL();
    const Outcome refused = sendAndAwait(get(closed, "/x?secret=abc"));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().kind, Failure::Kind::transport);
    EXPECT_EQ(refused.error().description,
              QStringLiteral("Could not connect to 127.0.0.1:%1: Connection refused.").arg(closed.port()));


    for (const char* address : {"ftp://127.0.0.1/x", "file:///etc/passwd", "http:///nohost"}) {
        const Outcome odd = sendAndAwait(get(QUrl(address), {}));
        ASSERT_FALSE(odd.has_value()) << address;
        EXPECT_EQ(odd.error().kind, Failure::Kind::transport) << address;
    }

    // A peer that answers with something else than HTTP.
    QTcpServer chatty;
    ASSERT_TRUE(chatty.listen(QHostAddress::LocalHost));
    QObject::connect(&chatty, &QTcpServer::newConnection, &chatty, [&] {
        QTcpSocket* socket = chatty.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
            socket->write("SSH-2.0-OpenSSH_9.2\r\n");
            socket->disconnectFromHost();
        });
    });
    const Outcome notHTTP = sendAndAwait(get(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(chatty.serverPort())), "/"));
    ASSERT_FALSE(notHTTP.has_value()) << notHTTP->status;
    EXPECT_EQ(notHTTP.error().kind, Failure::Kind::notHTTP);
}

// A peer that sends its head a byte at a time never lets the idle time-out pass; a deadline still ends the exchange.
TEST(HTTPExchange, ADeadlineEndsAnExchangeThePeerKeepsAlive) {
    QTcpServer dripping;
    ASSERT_TRUE(dripping.listen(QHostAddress::LocalHost));
    QObject::connect(&dripping, &QTcpServer::newConnection, &dripping, [&] {
        QTcpSocket* socket = dripping.nextPendingConnection();
        socket->write("HTTP/1.1 200 OK\r\nX-Drip: ");
        auto* drip = new QTimer(socket);
        QObject::connect(drip, &QTimer::timeout, socket, [socket] { socket->write("a"); });
        drip->start(20);
    });
    Request request = get(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(dripping.serverPort())), "/");
    request.timeoutMs = 10000;
    request.deadlineMs = 300;
    const Outcome result = sendAndAwait(request);
    ASSERT_FALSE(result.has_value()) << result->status;
    EXPECT_EQ(result.error().kind, Failure::Kind::timedOut);
    EXPECT_EQ(result.error().description, "The request timed out.");
}

// Writes a self-signed certificate for `names` (DNS names or IP addresses) and its key; true when done.
bool writeSelfSigned(const QString& certPath, const QString& keyPath, const char* subjectAltNames) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("test peer"), -1, -1, 0);
    X509_set_issuer_name(cert, name);
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, cert, cert, nullptr, nullptr, 0);
    X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &context, NID_subject_alt_name, subjectAltNames);
    X509_add_ext(cert, san, -1);
    X509_EXTENSION_free(san);
    X509_sign(cert, key, EVP_sha256());
    FILE* certFile = fopen(QFile::encodeName(certPath).constData(), "w");
    FILE* keyFile = fopen(QFile::encodeName(keyPath).constData(), "w");
    const bool written = certFile && keyFile && PEM_write_X509(certFile, cert) && PEM_write_PrivateKey(keyFile, key, nullptr, nullptr, 0, nullptr, nullptr);
    if (certFile) fclose(certFile);
    if (keyFile) fclose(keyFile);
    X509_free(cert);
    EVP_PKEY_free(key);
    return written;
}

// A loopback HTTPS peer with a certificate of its own.
class TLSPeer {
public:
    TLSPeer(const QString& cert, const QString& key)
        : m_server(QFile::encodeName(cert).toStdString().c_str(), QFile::encodeName(key).toStdString().c_str()) {
        m_server.Get(".*", [](const httplib::Request&, httplib::Response& res) { res.set_content("secure", "text/plain"); });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~TLSPeer() {
        m_server.stop();
        m_thread.join();
    }
    QUrl url(const QString& host = QStringLiteral("127.0.0.1")) const {
        return QUrl(QStringLiteral("https://%1:%2/").arg(host).arg(m_port));
    }

private:
    httplib::SSLServer m_server;
    std::thread m_thread;
    int m_port = 0;
};

// The peer's certificate must be one the system trusts, made out to the name the address uses.
TEST(HTTPExchange, TLSChecksThePeersCertificateAndName) {
    QTemporaryDir dir;
    const QString cert = dir.filePath("cert.pem"), key = dir.filePath("key.pem");
    ASSERT_TRUE(writeSelfSigned(cert, key, "IP:127.0.0.1"));
    TLSPeer peer(cert, key);

    const Outcome untrusted = sendAndAwait(get(peer.url(), {}));
    ASSERT_FALSE(untrusted.has_value()) << untrusted->status;
    EXPECT_EQ(untrusted.error().kind, Failure::Kind::transport);
    EXPECT_EQ(untrusted.error().description, "The certificate of 127.0.0.1 was refused: self-signed certificate.");

    // Trusted through OpenSSL's own variable: the same peer answers, and is refused under another name.
    const QByteArray previous = qgetenv("SSL_CERT_FILE");
    qputenv("SSL_CERT_FILE", QFile::encodeName(cert));
    const Outcome trusted = sendAndAwait(get(peer.url(), {}));
    const Outcome otherName = sendAndAwait(get(peer.url("localhost"), {}));
    if (previous.isEmpty()) qunsetenv("SSL_CERT_FILE");
    else qputenv("SSL_CERT_FILE", previous);
    ASSERT_TRUE(trusted.has_value()) << trusted.error().description.toStdString();
    EXPECT_EQ(trusted->body, "secure");
    ASSERT_FALSE(otherName.has_value());
    EXPECT_EQ(otherName.error().description, "The certificate of localhost was refused: it is not made out to that name.");

    // A peer that takes the connection and never answers the handshake: the time-out ends it.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    Request quiet = get(QUrl(QStringLiteral("https://127.0.0.1:%1").arg(silent.serverPort())), "/");
    quiet.timeoutMs = 300;
    const Outcome unanswered = sendAndAwait(quiet);
    ASSERT_FALSE(unanswered.has_value());
    EXPECT_EQ(unanswered.error().kind, Failure::Kind::timedOut);

    // A plain HTTP peer asked for TLS.
    FakeHTTPServer plain;
    QUrl secure = plain.url();
    secure.setScheme("https");
    const Outcome handshake = sendAndAwait(get(secure, "/x"));
    ASSERT_FALSE(handshake.has_value());
    EXPECT_EQ(handshake.error().kind, Failure::Kind::transport);
    EXPECT_EQ(handshake.error().description, QStringLiteral("The secure connection to 127.0.0.1:%1 failed.").arg(secure.port()));
}

TEST(HTTPExchange, TheProxyComesFromTheEnvironmentAsQtReadsIt) {
    struct Case {
        const char* name;
        QList<QPair<QString, QString>> variables;
        const char* url;
        std::optional<QString> proxy; // "host:port user:password", or "error: <text>"
    };
    const QList<Case> cases{
        {"none set", {}, "http://example.com/", std::nullopt},
        {"http", {{"http_proxy", "http://proxy.lan:3128"}}, "http://example.com/", "proxy.lan:3128 :"},
        {"https falls back to http_proxy", {{"http_proxy", "proxy.lan:3128"}}, "https://example.com/", "proxy.lan:3128 :"},
        {"https_proxy for https", {{"http_proxy", "a:1"}, {"https_proxy", "http://u:p@b:2"}}, "https://example.com/", "b:2 u:p"},
        {"https_proxy not for http", {{"https_proxy", "b:2"}}, "http://example.com/", std::nullopt},
        {"default port", {{"http_proxy", "http://proxy.lan"}}, "http://example.com/", "proxy.lan:8080 :"},
        {"loopback goes direct", {{"http_proxy", "a:1"}}, "http://127.0.0.1:9/", std::nullopt},
        {"localhost goes direct", {{"http_proxy", "a:1"}}, "http://localhost:9/", std::nullopt},
        {"no_proxy domain", {{"http_proxy", "a:1"}, {"no_proxy", "lan, .example.com"}}, "http://api.example.com/", std::nullopt},
        {"no_proxy whole parts only", {{"http_proxy", "a:1"}, {"no_proxy", "ample.com"}}, "http://example.com/", "a:1 :"},
        {"no_proxy star", {{"http_proxy", "a:1"}, {"no_proxy", "*"}}, "http://example.com/", std::nullopt},
        {"socks is refused, not bypassed",
         {{"http_proxy", "socks5://u:p@a:1"}},
         "http://example.com/",
         "error: The proxy socks5://a:1 set in http_proxy is not an HTTP proxy; only HTTP proxies are supported."},
        {"socks for https", {{"https_proxy", "socks5h://a:1"}}, "https://example.com/",
         "error: The proxy socks5h://a:1 set in https_proxy is not an HTTP proxy; only HTTP proxies are supported."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcessEnvironment environment;
        for (const auto& [name, value] : c.variables) environment.insert(name, value);
        const auto named = HTTPProxy::forURL(QUrl(c.url), environment);
        const auto proxy = named ? *named : std::nullopt;
        const std::optional<QString> seen =
            !named ? std::optional(QStringLiteral("error: ") + named.error())
            : proxy ? std::optional(QStringLiteral("%1:%2 %3:%4").arg(proxy->host).arg(proxy->port).arg(proxy->user, proxy->password))
                    : std::nullopt;
        EXPECT_EQ(seen, c.proxy);
    }

    // An exchange goes through the proxy the environment names.
    FakeHTTPServer proxy;
    proxy.setHandler([](const FakeHTTPServer::Request& r) { return FakeHTTPServer::Reply{200, "via proxy " + r.header("Host")}; });
    const QByteArray previous = qgetenv("http_proxy");
    qputenv("http_proxy", proxy.url().toString().toUtf8());
    const Outcome result = sendAndAwait(get(QUrl("http://tasks.example.invalid:8123"), "/api/states"));
    // A request that goes directly passes the proxy by, whatever the environment names.
    Request direct = get(QUrl("http://tasks.example.invalid:8123"), "/api/states");
    direct.viaProxy = false;
    const Outcome unproxied = sendAndAwait(direct);
    // A proxy it cannot speak fails the exchange; it never goes direct past it.
    qputenv("http_proxy", "socks5://" + proxy.url().authority().toUtf8());
    const Outcome refused = sendAndAwait(get(QUrl("http://tasks.example.invalid:8123"), "/api/states"));
    if (previous.isEmpty()) qunsetenv("http_proxy");
    else qputenv("http_proxy", previous);
    ASSERT_TRUE(result.has_value()) << result.error().description.toStdString();
    EXPECT_EQ(result->body, "via proxy tasks.example.invalid:8123");
    EXPECT_EQ(proxy.requests().value(0).target, "http://tasks.example.invalid:8123/api/states");
    ASSERT_FALSE(unproxied.has_value()) << unproxied->body.toStdString();
    EXPECT_EQ(unproxied.error().description, "Host tasks.example.invalid not found.");
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().kind, Failure::Kind::transport);
    EXPECT_TRUE(refused.error().description.contains("only HTTP proxies are supported")) << refused.error().description.toStdString();
    EXPECT_EQ(proxy.requests().size(), 1);
}

} // namespace
