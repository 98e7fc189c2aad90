/*
 * Keeps one in-memory credentials record and runs every account operation from it. Public calls go
 * through load() first, so the keyring is read before a token is judged, a browser opened or a
 * sign-out begun; later changes pass through save(), which updates memory and then queues the
 * keyring write. Sign-in moves from signIn() to beginSignIn(), the browser, continueSignIn() and
 * tokenRequest(), with a shared SignInAttempt carrying its state across the waits. Refreshes are
 * gathered behind m_refreshing, so callers that arrive during one wait in m_refreshWaiters.
 * Session callbacks hold a QPointer because the session may be gone when an answer arrives.
 */
#include "HaldenCore/AI/ChatGPTSession.h"

#include "HaldenCore/AI/AIEndpoints.h"
#include "HaldenCore/AI/AIJson.h"
#include "HaldenCore/AI/AINetwork.h"
#include "HaldenCore/AI/OAuthPKCE.h"
#include "HaldenCore/HUD/HaldenHUD.h"
#include "HaldenCore/Services/KeychainManager.h"

#include <QDesktopServices>
#include <QLoggingCategory>
#include <QPointer>
#include <QUrlQuery>

Q_LOGGING_CATEGORY(lcChatGPTAccount, "com.quorlin.ChatGPTAccount")

namespace {

using Fields = ChatGPTSession::Fields;

AIFailure signInFailed(const QString& message) { return ChatGPTAccountError::signInFailed(message); }

// The field is optional so that an error body without it still decodes; tokenRequest() then builds
// a code from the HTTP status.
struct OAuthErrorBody {
    std::optional<QString> error;
    static OAuthErrorBody fromJson(const Json::Value& v) {
        return {v.object().optional<QString>(QStringLiteral("error"))};
    }
};

// A discovery document without this field fails to decode, and revoke() then reports false without
// sending the token anywhere.
struct Discovery {
    QString revocationEndpoint;
    static Discovery fromJson(const Json::Value& v) {
        return {v.object().required<QString>(QStringLiteral("revocation_endpoint"))};
    }
};

struct CatalogModel {
    QString slug;
    std::optional<QString> visibility;
    static CatalogModel fromJson(const Json::Value& v) {
        const Json::Object o = v.object();
        return {o.required<QString>(QStringLiteral("slug")), o.optional<QString>(QStringLiteral("visibility"))};
    }
};
struct Catalog {
    QList<CatalogModel> models;
    static Catalog fromJson(const Json::Value& v) {
        return {AIJson::requiredList<CatalogModel>(v.object(), QStringLiteral("models"))};
    }
};

// The body must already be form-encoded, as formEncoded() returns it. The timeout is in
// milliseconds and bounds idle time.
AINetwork::Request formPost(const QString& url, const QByteArray& body, int timeoutMs) {
    AINetwork::Request r;
    r.url = QUrl(url);
    r.method = "POST";
    r.headers = {{"Content-Type", "application/x-www-form-urlencoded"}};
    r.body = body;
    r.idleTimeoutMs = timeoutMs;
    return r;
}

// The first match wins when a name is repeated. `present` tells a parameter with an empty value
// from a missing one: "error=" sets it to true and still returns an empty string, which
// continueSignIn() treats as a refusal.
QString queryValue(const QList<QPair<QString, QString>>& items, const QString& name, bool* present = nullptr) {
    for (const auto& [key, value] : items)
        if (key == name) {
            if (present) *present = true;
            return value;
        }
    if (present) *present = false;
    return {};
}

} // namespace

// Created at the first call and never deleted, so its destructor does not run at program exit.
ChatGPTSession& ChatGPTSession::shared() {
    static ChatGPTSession* session = new ChatGPTSession();
    return *session;
}

// A keychain passed in is not owned and must outlive the session; null selects the shared one. The
// browser opener is a replaceable function, set here to the desktop's default handler.
ChatGPTSession::ChatGPTSession(KeychainManager* keychain, QObject* parent)
    : QObject(parent), m_keychain(keychain ? keychain : &KeychainManager::shared()) {
    openBrowser = [](const QUrl& url) { QDesktopServices::openUrl(url); };
}

ChatGPTSession::~ChatGPTSession() = default;

QString ChatGPTSession::authorizeURL() { return AIEndpoints::chatGPTAuthHost() + QStringLiteral("/api/accounts/authorize"); }
QString ChatGPTSession::tokenURL() { return AIEndpoints::chatGPTAuthHost() + QStringLiteral("/api/accounts/oauth/token"); }
QString ChatGPTSession::discoveryURL() {
    return AIEndpoints::chatGPTAuthHost() + QStringLiteral("/.well-known/openid-configuration");
}

// The first caller starts the keyring read and later ones only join the list, so several calls
// made before it ends cost one read. Once m_cached is set, the callback runs before load()
// returns, so callers must be ready for both orders.
void ChatGPTSession::load(Loaded done) {
    if (m_cached) return done(*m_cached);
    m_loadWaiters.append(std::move(done));
    if (m_loadWaiters.size() > 1) return; // the read is on its way
    m_keychain->readKeyLater(keychainAccount, this, [this](const SecretRead& read) { finishLoad(read); });
}

// A locked keyring leaves m_cached empty, which makes the next load() read again. An absent or
// undecodable entry counts as a new installation and gives a fresh record, not an error.
void ChatGPTSession::finishLoad(const SecretRead& read) {
    std::expected<ChatGPTCredentials, AIFailure> result = std::unexpected(AIFailure(AIProviderError::keyringLocked(QStringLiteral("ChatGPT"))));
    const bool locked = KeyringRead::isLocked(read);
    // A record already in memory is kept: it may be newer than what this read found.
    if (!locked && !m_cached) {
        ChatGPTCredentials record = ChatGPTCredentials::fresh();
        if (const auto text = KeyringRead::secret(read))
            if (auto decoded = Json::decode<ChatGPTCredentials>(text->toUtf8())) record = *decoded;
        m_cached = record;
    }
    if (!locked) result = *m_cached;
    // The list is emptied before the callbacks run, so one that calls load() again starts or joins
    // a new round instead of changing the list being walked. loaded() goes out first, so its
    // listeners see the record before the waiters act on it.
    const auto waiters = std::exchange(m_loadWaiters, {});
    if (!locked) Q_EMIT loaded();
    for (const Loaded& waiter : waiters) waiter(result);
}

ChatGPTCredentials ChatGPTSession::record() const { return m_cached.value_or(ChatGPTCredentials::fresh()); }

// Memory changes at once and the keyring later, so code that runs right after save() sees the new
// record. A failed write does not undo m_cached: the session goes on with it, but the stored entry
// may be out of date at the next start.
void ChatGPTSession::save(const ChatGPTCredentials& record) {
    m_cached = record;
    const QString text = QString::fromUtf8(Json::compact(record.toJson()));
    m_keychain->writeKeyLater(text, keychainAccount, this, [this](const SecretWrite& written) {
        if (written) return;
        qCCritical(lcChatGPTAccount) << "Could not save ChatGPT credentials to the Keychain";
        // The user is told about a failed save once in the life of the session, since the flag is
        // not reset; each failure is still logged.
        if (!m_toldSaveFailure) {
            m_toldSaveFailure = true;
            HaldenHUD::shared().showError(QStringLiteral("Could not save ChatGPT credentials to the keyring."));
        }
    });
}

// The refresh token decides here, because sign-out and a rejected refresh clear the tokens but
// leave the e-mail in the record.
std::optional<QString> ChatGPTSession::email() const {
    if (!m_cached || !m_cached->refreshToken) return std::nullopt;
    return m_cached->email;
}

// Values are percent-encoded as UTF-8, with a space as %20 and not "+": scope "openid profile"
// becomes "scope=openid%20profile". Names are written as they are, so they must need no encoding.
// The result serves both as a POST body and as the query of the authorization URL.
QString ChatGPTSession::formEncoded(const Fields& fields) {
    QStringList pairs;
    for (const auto& [name, value] : fields) {
        const QByteArray encoded = value.toUtf8().toPercentEncoding(); // keeps A-Z a-z 0-9 - . _ ~
        pairs.append(name + QLatin1Char('=') + QString::fromLatin1(encoded));
    }
    return pairs.join(QLatin1Char('&'));
}

// `done` can run before this returns, when the URL is refused. Failures keep their kind: a
// transport error, an unreadable success body, or a TokenError with the server's code, which
// refresh() looks up in terminalRefreshErrors.
void ChatGPTSession::tokenRequest(const Fields& fields, Done<TokenResponse> done) {
    const QUrl url(tokenURL());
    if (!url.isValid() || !AIEndpoints::isSecureOrLoopback(url)) {
        done(std::unexpected(signInFailed(QStringLiteral("Invalid authorization URL."))));
        return;
    }
    AINetwork::send(formPost(tokenURL(), formEncoded(fields).toUtf8(), 30'000),
                    [done = std::move(done)](std::expected<AINetwork::Response, TransportError> response) {
                        if (!response) return done(std::unexpected(AIFailure(response.error())));
                        const int status = response->head.status;
                        if (status >= 200 && status < 300) {
                            auto decoded = AIJson::decode<TokenResponse>(response->body);
                            if (!decoded) return done(std::unexpected(AIFailure(AIProviderError::of(
                                              AIProviderError::Case::invalidResponse))));
                            return done(*decoded);
                        }
                        // With no usable "error" field the status stands in: a 503 with an HTML
                        // body gives the code "http_503". No such code is in
                        // terminalRefreshErrors, so a server outage does not sign the user out.
                        auto body = AIJson::decode<OAuthErrorBody>(response->body);
                        const QString code = body && body->error ? *body->error
                                                                 : QStringLiteral("http_") + QString::number(status);
                        done(std::unexpected(AIFailure(TokenError{code})));
                    });
}

void ChatGPTSession::accessToken(Done<QString> done) {
    QPointer<ChatGPTSession> self(this);
    load([self, done = std::move(done)](std::expected<ChatGPTCredentials, AIFailure> record) mutable {
        if (!self) return;
        if (!record) return done(std::unexpected(record.error()));
        self->accessTokenFrom(*record, std::move(done));
    });
}

// Decides in this order: join a refresh under way, refuse when signed out, hand out the current
// token, or start a refresh. Joining comes first so that a second refresh is not sent with the
// same refresh token while the first is unanswered.
void ChatGPTSession::accessTokenFrom(const ChatGPTCredentials& r, Done<QString> done) {
    if (m_refreshing) {
        m_refreshWaiters.append(std::move(done));
        return;
    }
    // The token and client id are dereferenced below without further checks, so this test has to
    // come before them.
    if (!r.isSignedIn()) {
        done(std::unexpected(AIFailure(ChatGPTAccountError::of(ChatGPTAccountError::Case::notSignedIn))));
        return;
    }
    // With 121 s left the token is handed out; with exactly 120 s left it is refreshed. A record
    // without an expiry time is refreshed too.
    if (r.expiresAt && now().msecsTo(*r.expiresAt) > 120'000) {
        done(*r.accessToken);
        return;
    }
    // The flag and the waiter must be in place before refresh(): tokenRequest() can fail at once,
    // and finishRefresh() would then find nobody to answer and the flag would be set after it was
    // cleared.
    m_refreshing = true;
    m_refreshWaiters.append(std::move(done));
    refresh(*r.refreshToken, *r.clientId);
}

// Ends in finishRefresh() on success, rejection and other failures alike, which releases the
// waiters. Only the terminal codes clear the tokens; after a network error the record stays as it
// was and a later call can try again.
void ChatGPTSession::refresh(const QString& refreshToken, const QString& clientId) {
    const Fields fields{{QStringLiteral("grant_type"), QStringLiteral("refresh_token")},
                        {QStringLiteral("client_id"), clientId},
                        {QStringLiteral("refresh_token"), refreshToken},
                        {QStringLiteral("resource"), AIEndpoints::chatGPTAPIBase()}};
    QPointer<ChatGPTSession> self(this);
    tokenRequest(fields, [self](std::expected<TokenResponse, AIFailure> result) {
        if (!self) return;
        if (result) {
            // Starts from the record as it is now, not as it was when the request went out, so
            // other fields saved meanwhile are kept.
            ChatGPTCredentials r = self->record();
            r.accessToken = result->accessToken;
            // A server that does not rotate the refresh token leaves it out; the one on record
            // then stays in use.
            if (result->refreshToken) r.refreshToken = result->refreshToken;
            // Without a stated lifetime an hour is assumed. Given the 120 s margin in
            // accessTokenFrom(), such a token is handed out for just under 3480 s.
            r.expiresAt = self->now().addSecs(result->expiresIn.value_or(3600));
            self->save(r);
            self->finishRefresh(result->accessToken);
            return;
        }
        const auto* token = std::get_if<TokenError>(&result.error());
        if (token && terminalRefreshErrors.contains(token->code)) {
            qCInfo(lcChatGPTAccount, "ChatGPT refresh token rejected (%s), signing out", qUtf8Printable(token->code));
            // The client id, e-mail and ID token stay in the record, so the next sign-in reuses
            // the registration and can send the ID token as a hint.
            ChatGPTCredentials r = self->record();
            r.accessToken.reset();
            r.refreshToken.reset();
            r.expiresAt.reset();
            // Saved before the signal, so a listener that asks for email() already gets none. The
            // waiters are answered last, with sessionExpired in place of the raw code.
            self->save(r);
            Q_EMIT self->refreshTokenRejected();
            self->finishRefresh(std::unexpected(AIFailure(ChatGPTAccountError::of(ChatGPTAccountError::Case::sessionExpired))));
            return;
        }
        self->finishRefresh(std::unexpected(result.error()));
    });
}

void ChatGPTSession::finishRefresh(const std::expected<QString, AIFailure>& result) {
    // The flag is cleared and the list taken before the callbacks run: a waiter that asks for a
    // token again is judged afresh and may start a new refresh, without touching the list being
    // walked.
    m_refreshing = false;
    const auto waiters = std::exchange(m_refreshWaiters, {});
    for (const auto& w : waiters) w(result);
}

// State of one sign-in, shared by the callbacks that may finish it. A non-empty `done` means that
// the attempt is still open; end() empties it, so the first result counts and later calls do
// nothing.
struct ChatGPTSession::SignInAttempt {
    std::unique_ptr<LoopbackServer> server;
    ChatGPTCredentials record;
    QString redirectURI, verifier, state, nonce;
    Done<QString> done;
    AIRequest request;
    void end(const std::expected<QString, AIFailure>& result) {
        if (!done) return;
        // The end can come from inside the listener's own handler: delete it once that has returned.
        if (server) {
            server->stop();
            server.release()->deleteLater();
        }
        // The canceller can hold this attempt while the attempt holds the request; dropping it
        // breaks that cycle so both can be freed.
        request->setCanceller(nullptr);
        // `done` is emptied before it is called, so a callback that cancels the request or
        // otherwise comes back to end() is not run twice.
        std::exchange(done, nullptr)(result);
    }
};

// The request's canceller is replaced as the flow advances: while the keyring is read it ends the
// attempt directly, while the browser is open it ends the listener's wait, and during the token
// exchange it also marks the answer as unwanted. With a record in memory the attempt may even fail
// before this returns.
AIRequest ChatGPTSession::signIn(Done<QString> done) {
    auto attempt = std::make_shared<SignInAttempt>();
    attempt->request = makeAIRequest();
    attempt->done = std::move(done);
    attempt->request->setCanceller([attempt] {
        attempt->end(std::unexpected(AIFailure(TransportError{QStringLiteral("Operation canceled"), true})));
    });
    QPointer<ChatGPTSession> self(this);
    load([self, attempt](std::expected<ChatGPTCredentials, AIFailure> record) {
        if (!self || !attempt->done) return; // cancelled while the keyring was read
        if (!record) return attempt->end(std::unexpected(record.error()));
        attempt->record = *record;
        self->beginSignIn(attempt);
    });
    return attempt->request;
}

// Everything that can fail locally, from the client id to the listener and the URL, is settled
// before the browser opens. The listener must start first because its port is part of the redirect
// address.
void ChatGPTSession::beginSignIn(const std::shared_ptr<SignInAttempt>& attempt) {
    // Without a client id of its own nothing can register this installation: no browser is opened.
    if (!attempt->record.clientId && !AIEndpoints::chatGPTSignInConfigured()) {
        attempt->end(std::unexpected(signInFailed(noClientIdMessage)));
        return;
    }
    attempt->server = std::make_unique<LoopbackServer>(callbackPath);
    auto port = attempt->server->start();
    if (!port) {
        attempt->end(std::unexpected(AIFailure(port.error())));
        return;
    }
    attempt->redirectURI = QStringLiteral("http://127.0.0.1:%1/auth/callback").arg(*port);
    // The verifier stays here until the token exchange; the browser sees only its challenge. The
    // state ties the callback to this attempt, and the nonce does the same for the ID token.
    attempt->verifier = OAuthPKCE::randomToken();
    attempt->state = OAuthPKCE::randomToken();
    attempt->nonce = OAuthPKCE::randomToken();
    const ChatGPTCredentials& r = attempt->record;
    // An installation with no client id yet sends the registration id, and continueSignIn() then
    // expects the callback to return the id to keep.
    Fields query{{QStringLiteral("client_id"), r.clientId.value_or(AIEndpoints::chatGPTRegistrationClientId())},
                 {QStringLiteral("ext_agent_host_id"), r.hostId},
                 {QStringLiteral("response_type"), QStringLiteral("code")},
                 {QStringLiteral("redirect_uri"), attempt->redirectURI},
                 {QStringLiteral("scope"), QStringLiteral("openid profile email offline_access resource.invoke "
                                                          "chatgpt.tokens.use.direct")},
                 {QStringLiteral("resource"), AIEndpoints::chatGPTAPIBase()},
                 {QStringLiteral("state"), attempt->state},
                 {QStringLiteral("nonce"), attempt->nonce},
                 {QStringLiteral("code_challenge"), OAuthPKCE::challenge(attempt->verifier)},
                 {QStringLiteral("code_challenge_method"), QStringLiteral("S256")}};
    // The ID token hint needs a client id on record as well. Sign-out clears the ID token, so the
    // hint is absent at the sign-in that follows.
    if (r.clientId && r.idToken) query.append({QStringLiteral("id_token_hint"), *r.idToken});
    else if (!r.clientId) query.append({QStringLiteral("agent_name_hint"), QStringLiteral("Quorlin")});
    const QUrl url(authorizeURL() + QLatin1Char('?') + formEncoded(query), QUrl::StrictMode);
    // The host is tested separately because QUrl accepts URLs without one as valid.
    if (!url.isValid() || url.host().isEmpty() || !AIEndpoints::isSecureOrLoopback(url)) {
        attempt->end(std::unexpected(signInFailed(QStringLiteral("Invalid authorization URL."))));
        return;
    }
    // Stores the host id that is about to be sent, so the keyring entry carries the same one even
    // if the user abandons the browser page.
    save(r);
    QPointer<LoopbackServer> server = attempt->server.get();
    // Cancelling now goes through the listener: cancelWait() delivers a cancelled outcome to
    // continueSignIn(), which ends the attempt. The QPointer turns a cancel after the listener's
    // deletion into nothing.
    attempt->request->setCanceller([server] {
        if (server) server->cancelWait();
    });
    // The browser may open before the wait is registered: the listener keeps an outcome that comes
    // early, and waitForCallback() delivers it at once.
    openBrowser(url);
    QPointer<ChatGPTSession> self(this);
    attempt->server->waitForCallback(callbackTimeoutMs, signInFailed(QStringLiteral("Timed out waiting for the browser.")),
                                     [self, attempt](const LoopbackServer::Outcome& outcome) {
                                         if (self) self->continueSignIn(attempt, outcome);
                                     });
}

// Takes the listener's outcome to a stored account. The state is compared before the error, code
// or client id is acted on, so a callback that does not belong to this attempt is reported as a
// mismatch whatever else it carries.
void ChatGPTSession::continueSignIn(const std::shared_ptr<SignInAttempt>& attempt,
                                    const LoopbackServer::Outcome& outcome) {
    if (!outcome) return attempt->end(std::unexpected(outcome.error()));
    const QList<QPair<QString, QString>> items = QUrlQuery(*outcome).queryItems(QUrl::FullyDecoded);
    bool hasState = false, hasError = false, hasCode = false, hasClient = false;
    const QString state = queryValue(items, QStringLiteral("state"), &hasState);
    const QString error = queryValue(items, QStringLiteral("error"), &hasError);
    const QString code = queryValue(items, QStringLiteral("code"), &hasCode);
    const QString returnedClient = queryValue(items, QStringLiteral("client_id"), &hasClient);
    if (!hasState || state != attempt->state) return attempt->end(std::unexpected(signInFailed(QStringLiteral("State mismatch."))));
    if (hasError) {
        if (error == QLatin1String("access_denied"))
            return attempt->end(std::unexpected(signInFailed(QStringLiteral("Access was denied."))));
        // The server's own words, when it gave any, say what to mend (an unknown client id, say).
        const QString detail = queryValue(items, QStringLiteral("error_description")).trimmed();
        // For example, error "invalid_request" with description "Missing scope" reads
        // "invalid_request: Missing scope"; without a description the code stands alone.
        return attempt->end(std::unexpected(signInFailed(detail.isEmpty() ? error : error + QStringLiteral(": ") + detail)));
    }
    if (!hasCode) return attempt->end(std::unexpected(signInFailed(QStringLiteral("No authorization code."))));
    QString clientId;
    // With an id on record the callback may omit client_id, but one that it names must be the
    // same. Without one the callback has to supply it, since the token exchange and later
    // refreshes need it.
    if (attempt->record.clientId) {
        if (!returnedClient.isEmpty() && returnedClient != *attempt->record.clientId)
            return attempt->end(std::unexpected(signInFailed(QStringLiteral("Unexpected client."))));
        clientId = *attempt->record.clientId;
    } else {
        if (returnedClient.isEmpty())
            return attempt->end(std::unexpected(signInFailed(QStringLiteral("Registration did not return a client ID."))));
        clientId = returnedClient;
    }
    // The client id is saved before the exchange, so a registration survives a failed exchange and
    // the next sign-in does not register again. It is put into the current record, not the
    // attempt's copy, which dates from before the browser opened.
    ChatGPTCredentials r = record();
    r.clientId = clientId;
    save(r);

    const Fields fields{{QStringLiteral("grant_type"), QStringLiteral("authorization_code")},
                        {QStringLiteral("client_id"), clientId},
                        {QStringLiteral("code"), code},
                        {QStringLiteral("code_verifier"), attempt->verifier},
                        {QStringLiteral("redirect_uri"), attempt->redirectURI},
                        {QStringLiteral("resource"), AIEndpoints::chatGPTAPIBase()}};
    QPointer<ChatGPTSession> self(this);
    auto cancelled = std::make_shared<bool>(false);
    // The listener's outcome is already settled here, so cancelWait() would do nothing; this
    // canceller ends the attempt itself. The flag then keeps a late token answer from being saved
    // after the caller was told of the cancellation.
    attempt->request->setCanceller([attempt, cancelled] {
        *cancelled = true;
        attempt->end(std::unexpected(AIFailure(TransportError{QStringLiteral("Operation canceled"), true})));
    });
    tokenRequest(fields, [self, attempt, clientId, cancelled](std::expected<TokenResponse, AIFailure> result) {
        if (*cancelled || !self) return;
        if (!result) return attempt->end(std::unexpected(result.error()));
        // A missing or unreadable ID token fails like an invalid one. The claims are checked
        // against the authorization host, the client id, this attempt's nonce and the current
        // time. This check and the plan check come before the save, so a failure in either leaves
        // the tokens on record unchanged.
        const auto claims = result->idToken ? IDTokenClaims::fromJWT(*result->idToken) : std::nullopt;
        if (!claims || !claims->isValid(AIEndpoints::chatGPTAuthHost(), clientId, attempt->nonce, self->now()))
            return attempt->end(std::unexpected(signInFailed(QStringLiteral("The ID token could not be verified."))));
        if (!result->grantsPlanUsage())
            return attempt->end(std::unexpected(
                AIFailure(ChatGPTAccountError::of(ChatGPTAccountError::Case::planUsageNotGranted))));
        ChatGPTCredentials r = self->record();
        r.email = claims->email;
        r.idToken = result->idToken;
        r.accessToken = result->accessToken;
        if (result->refreshToken) r.refreshToken = result->refreshToken;
        r.expiresAt = self->now().addSecs(result->expiresIn.value_or(3600));
        self->save(r);
        attempt->end(claims->email.value_or(QStringLiteral("ChatGPT account")));
    });
}

// The record must be loaded first, because the refresh token to revoke may so far exist only in
// the keyring.
void ChatGPTSession::signOut(std::function<void(bool)> done) {
    QPointer<ChatGPTSession> self(this);
    load([self, done = std::move(done)](std::expected<ChatGPTCredentials, AIFailure> record) mutable {
        if (!self) return;
        if (!record) return done(false); // a locked keyring: nothing could be cleared or revoked
        self->signOutFrom(*record, std::move(done));
    });
}

// The tokens are copied out, cleared and saved before the network is used, so the local sign-out
// stands even when revocation fails; `done(false)` then speaks of the server side alone. The
// client id, host id and e-mail stay for the next sign-in.
void ChatGPTSession::signOutFrom(ChatGPTCredentials r, std::function<void(bool)> done) {
    const auto refreshToken = r.refreshToken;
    const auto clientId = r.clientId;
    r.idToken.reset();
    r.accessToken.reset();
    r.refreshToken.reset();
    r.expiresAt.reset();
    save(r);
    if (refreshToken && clientId) revoke(*refreshToken, *clientId, std::move(done));
    else done(true);
}

// Two requests in a row: the discovery document names the revocation endpoint, then the token is
// posted there. No session is captured, so the work goes on if the session is destroyed meanwhile.
void ChatGPTSession::revoke(const QString& refreshToken, const QString& clientId, std::function<void(bool)> done) {
    AINetwork::Request discovery;
    discovery.url = QUrl(discoveryURL());
    AINetwork::send(discovery, [refreshToken, clientId, done = std::move(done)](
                                   std::expected<AINetwork::Response, TransportError> response) {
        if (!response) {
            qCCritical(lcChatGPTAccount, "ChatGPT revocation failed: %s", qUtf8Printable(response.error().description));
            return done(false);
        }
        auto decoded = AIJson::decode<Discovery>(response->body);
        if (!decoded) {
            qCCritical(lcChatGPTAccount, "ChatGPT revocation failed: %s", "the discovery document could not be read");
            return done(false);
        }
        const QUrl endpoint(decoded->revocationEndpoint, QUrl::StrictMode);
        if (!endpoint.isValid() || endpoint.scheme().isEmpty()) return done(false);
        const Fields fields{{QStringLiteral("token"), refreshToken},
                            {QStringLiteral("token_type_hint"), QStringLiteral("refresh_token")},
                            {QStringLiteral("client_id"), clientId}};
        AINetwork::send(formPost(endpoint.toString(), formEncoded(fields).toUtf8(), 15'000),
                        [done](std::expected<AINetwork::Response, TransportError> answer) {
                            if (!answer) {
                                qCCritical(lcChatGPTAccount, "ChatGPT revocation failed: %s",
                                           qUtf8Printable(answer.error().description));
                                return done(false);
                            }
                            // Status 200 alone counts as revoked; another 2xx is reported as
                            // false.
                            done(answer->head.status == 200);
                        });
    });
}

// Asks accessToken() first, so a list request may trigger a refresh or fail because the account is
// signed out, before anything is sent to the models address.
void ChatGPTSession::models(Done<QStringList> done) {
    accessToken([done = std::move(done)](std::expected<QString, AIFailure> token) {
        if (!token) return done(std::unexpected(token.error()));
        AINetwork::Request request;
        request.url = QUrl(AIEndpoints::chatGPTAPIBase() + QStringLiteral("/models"));
        request.idleTimeoutMs = 15'000;
        request.headers = {{"Authorization", "Bearer " + token->toUtf8()}};
        AINetwork::send(request, [done](std::expected<AINetwork::Response, TransportError> response) {
            if (!response) return done(std::unexpected(AIFailure(response.error())));
            const int status = response->head.status;
            if (status < 200 || status >= 300)
                return done(std::unexpected(signInFailed(QStringLiteral("Could not load models."))));
            auto catalog = AIJson::decode<Catalog>(response->body);
            if (!catalog)
                return done(std::unexpected(AIFailure(AIProviderError::of(AIProviderError::Case::invalidResponse))));
            QStringList slugs;
            // Models without a visibility, "a", and with "list", "b", are kept; "c" with some
            // other value is dropped, giving a, b.
            for (const CatalogModel& m : catalog->models)
                if (!m.visibility || *m.visibility == QLatin1String("list")) slugs.append(m.slug);
            done(slugs);
        });
    });
}
