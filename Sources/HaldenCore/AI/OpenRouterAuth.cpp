/*
 * Runs a browser sign-in from the authorization URL to the API key. signIn starts a local
 * listener, opens the browser and waits; afterCallback checks the returned query and passes the
 * code to exchange, which posts it with the verifier and decodes the key. The stages share one
 * Attempt, kept alive by the callbacks that capture it. Its end() is the one way out of a sign-in,
 * for success, failure and cancel alike. The request's canceller is replaced at each stage, so a
 * cancel acts on the step then under way.
 */
#include "HaldenCore/AI/OpenRouterAuth.h"

#include "HaldenCore/AI/AIEndpoints.h"
#include "HaldenCore/AI/AIJson.h"
#include "HaldenCore/AI/AINetwork.h"
#include "HaldenCore/AI/LoopbackServer.h"
#include "HaldenCore/AI/OAuthPKCE.h"
#include "HaldenCore/Json/JsonCoding.h"

#include <QDesktopServices>
#include <QPointer>
#include <QUrlQuery>

namespace OpenRouterAuth {

namespace {

AIFailure failed(const QString& message) { return OpenRouterAuthError{message}; }

struct KeyAnswer {
    QString key;
    static KeyAnswer fromJson(const Json::Value& v) { return {v.object().required<QString>(QStringLiteral("key"))}; }
};

// The state of one sign-in. A non-empty `done` means that it is still running.
struct Attempt {
    std::unique_ptr<LoopbackServer> server;
    QString verifier, state;
    Done done;
    AIRequest request;
    // The first call wins: it empties `done`, so a later one, such as a late answer after a
    // cancel, returns at once.
    void end(const std::expected<QString, AIFailure>& result) {
        if (!done) return;
        // The end can come from inside the listener's own handler: delete it once that has returned.
        if (server) {
            server->stop();
            server.release()->deleteLater();
        }
        // The canceller set in afterCallback captures the attempt, which itself holds the request;
        // clearing it undoes that ring.
        request->setCanceller(nullptr);
        // `done` is emptied before it is called, so a call of end() from inside the caller's
        // handler does nothing.
        std::exchange(done, nullptr)(result);
    }
};

// The state is checked before the code, so a callback with a wrong state reports the mismatch even
// when it has no code either.
void afterCallback(const std::shared_ptr<Attempt>& attempt, const LoopbackServer::Outcome& outcome) {
    if (!outcome) return attempt->end(std::unexpected(outcome.error()));
    // The first occurrence of a name counts; an item without a value is the empty text.
    QMap<QString, QString> table;
    for (const auto& [name, value] : QUrlQuery(*outcome).queryItems(QUrl::FullyDecoded))
        if (!table.contains(name)) table.insert(name, value);
    // A callback without state is kept: the verifier alone binds the code to this attempt.
    if (table.contains(QStringLiteral("state")) && table.value(QStringLiteral("state")) != attempt->state)
        return attempt->end(std::unexpected(failed(QStringLiteral("State mismatch."))));
    // A missing name gives the empty text, so an absent code and an empty one fail alike.
    const QString code = table.value(QStringLiteral("code"));
    if (code.isEmpty()) return attempt->end(std::unexpected(failed(QStringLiteral("No authorization code."))));
    // exchange returns nothing that could abort the post. A cancel therefore ends the attempt at
    // once, and this shared flag makes the answer that still arrives be ignored.
    auto cancelled = std::make_shared<bool>(false);
    attempt->request->setCanceller([attempt, cancelled] {
        *cancelled = true;
        attempt->end(std::unexpected(AIFailure(TransportError{QStringLiteral("Operation canceled"), true})));
    });
    exchange(code, attempt->verifier, [attempt, cancelled](std::expected<QString, AIFailure> key) {
        if (!*cancelled) attempt->end(key);
    });
}

} // namespace

QUrl keysURL() { return QUrl(AIEndpoints::openRouterHost() + QStringLiteral("/api/v1/auth/keys")); }

AIRequest signIn(Done done, Options options) {
    auto attempt = std::make_shared<Attempt>();
    attempt->request = makeAIRequest();
    attempt->done = std::move(done);
    attempt->server = std::make_unique<LoopbackServer>(QStringLiteral("/callback"));
    // The listener starts first because its port is part of the callback URL.
    auto port = attempt->server->start();
    if (!port) {
        // Here and at the invalid URL below, `done` runs before signIn has returned the request to
        // its caller.
        attempt->end(std::unexpected(AIFailure(port.error())));
        return attempt->request;
    }
    attempt->verifier = OAuthPKCE::randomToken();
    attempt->state = OAuthPKCE::randomToken();

    QUrl callback;
    callback.setScheme(QStringLiteral("http"));
    callback.setHost(QStringLiteral("localhost"));
    callback.setPort(*port);
    callback.setPath(QStringLiteral("/callback"));
    QUrl url(AIEndpoints::openRouterHost() + QStringLiteral("/auth"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("callback_url"), callback.toString());
    // Only the hash of the verifier goes through the browser; the verifier itself is first sent by
    // exchange.
    query.addQueryItem(QStringLiteral("code_challenge"), OAuthPKCE::challenge(attempt->verifier));
    query.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
    query.addQueryItem(QStringLiteral("state"), attempt->state);
    url.setQuery(query);
    // A host text without a scheme parses as a relative path, which counts as valid; the empty
    // host catches it.
    if (!url.isValid() || url.host().isEmpty()) {
        attempt->end(std::unexpected(failed(QStringLiteral("Invalid authorization URL."))));
        return attempt->request;
    }
    // Held weakly, since end() gives the listener up for deletion while a canceller may still
    // exist.
    QPointer<LoopbackServer> server = attempt->server.get();
    attempt->request->setCanceller([server] {
        if (server) server->cancelWait();
    });
    if (options.openBrowser) options.openBrowser(url);
    else QDesktopServices::openUrl(url);
    attempt->server->waitForCallback(options.callbackTimeoutMs, failed(QStringLiteral("Timed out waiting for the browser.")),
                                     [attempt](const LoopbackServer::Outcome& outcome) { afterCallback(attempt, outcome); });
    return attempt->request;
}

void exchange(const QString& code, const QString& verifier, Done done) {
    AINetwork::Request request;
    request.url = keysURL();
    request.method = "POST";
    request.headers = {{"Content-Type", "application/json"}};
    request.idleTimeoutMs = 30'000;
    QJsonObject body{{QStringLiteral("code"), code},
                     {QStringLiteral("code_verifier"), verifier},
                     {QStringLiteral("code_challenge_method"), QStringLiteral("S256")}};
    request.body = Json::compact(body);
    AINetwork::send(request, [done = std::move(done)](std::expected<AINetwork::Response, TransportError> response) {
        if (!response) return done(std::unexpected(AIFailure(response.error())));
        const int status = response->head.status;
        // A 204 goes on to the decoding, a 302 ends here with its number in the message.
        if (status < 200 || status >= 300)
            return done(std::unexpected(
                failed(QStringLiteral("The key exchange returned HTTP %1.").arg(status))));
        auto answer = AIJson::decode<KeyAnswer>(response->body);
        // An answer whose key is the empty text fails like one that does not decode, so success
        // always carries a key.
        if (!answer || answer->key.isEmpty())
            return done(std::unexpected(failed(QStringLiteral("No API key was returned."))));
        done(answer->key);
    });
}

} // namespace OpenRouterAuth
