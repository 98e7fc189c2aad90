/*
 * Runs the ChatGPT sign-in and its follow-up calls against a local fake server, a fake secret
 * store and a scripted browser. During a sign-in the session opens a URL; browse() picks the
 * nonce, state and redirect address out of it and calls the address back with callbackQuery, after
 * which the server answers the token request with tokenAnswer. Tests change these two functions to
 * steer a run. Keyring writes happen on a worker, so a test waits for it before looking at the
 * store. The second fixture adds the account object, which keeps the provider list in the config
 * in step with the session.
 */
#include "HaldenCore/AI/AIEndpoints.h"
#include "HaldenCore/AI/ChatGPTAccount.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/AI/ChatGPTSession.h"
#include "HaldenCore/AI/OAuthPKCE.h"
#include "HaldenCore/Core/UserDefaults.h"
#include "HaldenCore/HUD/HaldenHUD.h"
#include "HaldenCore/Services/KeychainManager.h"

#include "Support/AITestSupport.h"
#include "Support/ExpectedLog.h"
#include "Support/FakeAIServer.h"
#include "Support/FakeSecretStore.h"
#include "Support/SecretWait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <mutex>

namespace {

// Runs during static initialization, before a test can touch the settings, so that nothing lands
// in the user's own. The comma expression is there to give the constant a value.
const bool isolated = (isolateUserDefaults(), true);

// Builds the three dot-separated pieces of a token, the first two in unpadded base64url. The last
// piece is filler, but it must not be empty, since a token with an empty last piece does not
// decode.
QString unsignedJWT(const QJsonObject& claims) {
    auto part = [](const QByteArray& b) {
        return QString::fromLatin1(b.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
    };
    return part(R"({"alg":"none"})") + "." + part(QJsonDocument(claims).toJson(QJsonDocument::Compact)) + ".sig";
}

// Decodes a form body into a map. If a name occurs twice, the later value wins. QUrlQuery leaves
// "+" as it is, which suits a client that writes a space as "%20".
QMap<QString, QString> formFields(const QByteArray& body) {
    QMap<QString, QString> out;
    for (const auto& [k, v] : QUrlQuery(QString::fromUtf8(body)).queryItems(QUrl::FullyDecoded)) out.insert(k, v);
    return out;
}

// Scripts an answer that carries the object as compact JSON in a single piece.
FakeAIServer::Script json(int status, const QJsonObject& o) {
    FakeAIServer::Script s;
    s.status = status;
    s.pieces = {QJsonDocument(o).toJson(QJsonDocument::Compact).toStdString()};
    return s;
}

// The authorization server, the API host and a browser that follows the redirect with a scripted query.
class ChatGPTSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        (void)isolated;
        // The authorization server and the API are one fake server here, which is why sign-in,
        // token and model requests can all be looked up in one place.
        UserDefaults::shared().setValue(AIEndpoints::chatGPTAuthHostKey, server.baseURL());
        UserDefaults::shared().setValue(AIEndpoints::openAIHostKey, server.baseURL());
        // No client id is built in, so a first sign-in would fail without this setting.
        UserDefaults::shared().setValue(AIEndpoints::chatGPTClientIdKey, QStringLiteral("example_registration"));
        session.openBrowser = [this](const QUrl& url) { browse(url); };
        // Keeps a test short when the redirect does not arrive.
        session.callbackTimeoutMs = 3000;
        // tokenAnswer is called through the member at each request, so a test can replace it after
        // this point. The lock is held meanwhile because goodTokens() reads the nonce that
        // browse() writes.
        server.on("POST", "/api/accounts/oauth/token", FakeAIServer::Handler([this](const FakeAIServer::Recorded& r) {
                      std::lock_guard lock(mutex);
                      return tokenAnswer(formFields(r.body));
                  }));
    }
    // The settings are shared by the whole process. Left behind, they would point the next tests
    // at a server that is gone.
    void TearDown() override {
        UserDefaults::shared().remove(AIEndpoints::chatGPTAuthHostKey);
        UserDefaults::shared().remove(AIEndpoints::openAIHostKey);
        UserDefaults::shared().remove(AIEndpoints::chatGPTClientIdKey);
    }

    // Plays the user's browser: it notes the URL, then follows the redirect to the session's local
    // port with the query that the test has chosen.
    void browse(const QUrl& url) {
        opened.append(url);
        const QUrlQuery q(url);
        {
            // The nonce has to be in place before the redirect is sent, because the token request
            // that follows puts it into the ID token.
            std::lock_guard lock(mutex);
            nonce = q.queryItemValue("nonce", QUrl::FullyDecoded);
        }
        const QUrl redirect(q.queryItemValue("redirect_uri", QUrl::FullyDecoded));
        QString target = redirect.path() + "?" + callbackQuery(q.queryItemValue("state", QUrl::FullyDecoded));
        // The exchange is not waited for here, as this runs inside the session's own call to open
        // the browser. The future is kept for as long as the fixture lives.
        browserAnswers.push_back(rawHttpExchange("127.0.0.1", quint16(redirect.port()),
                                                 {"GET " + target.toUtf8() + " HTTP/1.1\r\n\r\n"}));
    }

    // The redirect's query, given the state that the session sent. The default also names a
    // client, as a first sign-in needs one to register the installation.
    std::function<QString(const QString& state)> callbackQuery = [](const QString& state) {
        return "code=C1&state=" + state + "&client_id=client-7";
    };
    // Token answers; the default is a good sign-in for client-7 (claims built with the nonce that was sent).
    std::function<FakeAIServer::Script(const QMap<QString, QString>&)> tokenAnswer =
        [this](const QMap<QString, QString>&) { return json(200, goodTokens()); };

    // A complete answer that passes all checks for client-7. The ID token expires after 3600 s but
    // the access token after 7200 s, so a test can tell which of the two ends up in the stored
    // expiry. An empty email leaves the claim out.
    QJsonObject goodTokens(const QString& email = "ann@example.com") const {
        QJsonObject claims{{"iss", server.baseURL()}, {"aud", QJsonArray{"other", "client-7"}},
                           {"exp", double(QDateTime::currentSecsSinceEpoch() + 3600)}, {"nonce", nonce}};
        if (!email.isEmpty()) claims.insert("email", email);
        return {{"id_token", unsignedJWT(claims)}, {"access_token", "AT1"}, {"refresh_token", "RT1"},
                {"expires_in", 7200}, {"scope", "openid chatgpt.tokens.use.direct"}};
    }

    // There are two layers of result: whether an answer came at all, and what it was. A missing
    // answer is recorded as a test failure and turned into an ordinary error, so that callers can
    // go on.
    std::expected<QString, AIFailure> signIn() {
        auto r = awaitResult<std::expected<QString, AIFailure>>([this](auto done) { session.signIn(done); });
        EXPECT_TRUE(r.has_value());
        return r.value_or(std::unexpected(AIFailure(TransportError{"no answer"})));
    }
    std::expected<QString, AIFailure> accessToken() {
        return *awaitResult<std::expected<QString, AIFailure>>([this](auto done) { session.accessToken(done); });
    }
    // Stored after the sessions' own writes still on their way, which would otherwise land over it.
    void storeSignedIn(qint64 secondsLeft, const QString& refreshToken = "RT0") {
        ASSERT_TRUE(awaitKeyringWorker());
        // A fresh record brings its own host id, without which the stored JSON could not be read
        // back.
        ChatGPTCredentials c = ChatGPTCredentials::fresh();
        c.clientId = "client-7";
        c.email = "ann@example.com";
        c.accessToken = "AT0";
        c.refreshToken = refreshToken;
        // A negative number of seconds makes a token that has already expired.
        c.expiresAt = QDateTime::currentDateTimeUtc().addSecs(secondsLeft);
        keychain.saveKey(QString::fromUtf8(Json::compact(c.toJson())), ChatGPTSession::keychainAccount);
    }
    // What the keyring holds once the session's writes are done.
    ChatGPTCredentials stored() {
        // Reads the keyring directly and expects a record to be there, so call it after something
        // was stored.
        EXPECT_TRUE(awaitKeyringWorker());
        return *Json::decode<ChatGPTCredentials>(keychain.getKey(ChatGPTSession::keychainAccount)->toUtf8());
    }
    // Asks the session rather than the keyring, which shows what the session itself works with. If
    // loading fails, the result is an empty record.
    static ChatGPTCredentials record(ChatGPTSession& s) {
        const auto r = awaitResult<std::expected<ChatGPTCredentials, AIFailure>>([&](auto done) { s.load(done); });
        return r && *r ? **r : ChatGPTCredentials();
    }

    // The order of these members matters: they are destroyed from the last to the first, so the
    // session goes before the keychain it points to, and the keychain before the server.
    FakeAIServer server;
    std::shared_ptr<FakeSecretStore> store = std::make_shared<FakeSecretStore>();
    KeychainManager keychain{store};
    ChatGPTSession session{&keychain};
    QList<QUrl> opened;
    std::vector<std::future<QByteArray>> browserAnswers;
    // Guards the nonce, which the browser side writes and the token handler reads.
    std::mutex mutex;
    QString nonce;
};

// Follows one installation through its first sign-in, the use of the token, sign-out and a second
// sign-in.
TEST_F(ChatGPTSessionTest, FirstSignInRegistersTheInstallationAndStoresTheTokens) {
    const auto email = signIn();
    ASSERT_TRUE(email) << describe(email.error()).toStdString();
    EXPECT_EQ(*email, "ann@example.com");

    ASSERT_EQ(opened.size(), 1);
    const QString query = opened.first().query(QUrl::FullyEncoded);
    // An installation without a client of its own presents the registration id and adds its host
    // id and a name hint. The client id that the redirect returns is the one used from then on.
    EXPECT_TRUE(opened.first().toString().startsWith(server.baseURL() +
                                                    "/api/accounts/authorize?client_id=example_registration"
                                                    "&ext_agent_host_id=urn%3Auuid%3A"));
    EXPECT_TRUE(query.contains("&scope=openid%20profile%20email%20offline_access%20resource.invoke%20chatgpt.tokens.use.direct&"));
    EXPECT_TRUE(query.endsWith("&code_challenge_method=S256&agent_name_hint=Quorlin")) << query.toStdString();
    EXPECT_FALSE(query.contains("id_token_hint"));

    const auto tokenCalls = server.requests("/api/accounts/oauth/token");
    ASSERT_EQ(tokenCalls.size(), 1);
    EXPECT_EQ(tokenCalls[0].header("Content-Type"), "application/x-www-form-urlencoded");
    const auto fields = formFields(tokenCalls[0].body);
    EXPECT_TRUE(tokenCalls[0].body.startsWith("grant_type=authorization_code&client_id=client-7&code=C1&code_verifier="));
    // The verifier is revealed only in the token request. Hashing it must give the challenge that
    // went out in the browser's URL, otherwise a real server would refuse the code.
    EXPECT_EQ(OAuthPKCE::challenge(fields["code_verifier"]),
              QUrlQuery(opened.first()).queryItemValue("code_challenge"));
    EXPECT_EQ(fields["resource"], server.baseURL() + "/v1");

    const ChatGPTCredentials c = stored();
    // "urn:uuid:" has 9 characters and a UUID with its dashes 36.
    EXPECT_EQ(c.hostId.size(), 45);
    EXPECT_EQ(c.clientId, "client-7");
    EXPECT_EQ(c.accessToken, "AT1");
    EXPECT_EQ(c.refreshToken, "RT1");
    // The expiry follows expires_in and not the ID token, which ends after 3600 s. Five seconds
    // allow for the time the test itself takes.
    EXPECT_NEAR(QDateTime::currentDateTimeUtc().secsTo(*c.expiresAt), 7200, 5);
    EXPECT_EQ(session.email(), "ann@example.com");
    // The token is fresh: no request.
    server.clearRequests();
    EXPECT_EQ(accessToken(), "AT1");
    EXPECT_TRUE(server.requests().isEmpty());

    // A second sign-in after sign-out presents the stored client and no hints.
    bool revoked = false;
    // Sign-out looks up the revocation address in the server's discovery document before it sends
    // the refresh token there.
    server.on("GET", "/.well-known/openid-configuration", json(200, {{"revocation_endpoint", server.baseURL() + "/revoke"}}));
    server.on("POST", "/revoke", json(200, {}));
    session.signOut([&](bool ok) { revoked = ok; });
    ASSERT_TRUE(waitUntil([&] { return revoked; }));
    EXPECT_EQ(formFields(server.requests("/revoke").value(0).body)["token"], "RT1");
    // This redirect names no client. That is enough now, because sign-out kept the client id in
    // the record.
    callbackQuery = [](const QString& state) { return "code=C2&state=" + state; };
    ASSERT_TRUE(signIn());
    const QString second = opened.last().query(QUrl::FullyEncoded);
    // The host id is the same as in the first sign-in, so the server can recognize the
    // installation.
    EXPECT_TRUE(second.startsWith("client_id=client-7&ext_agent_host_id=" + QUrl::toPercentEncoding(c.hostId)));
    EXPECT_FALSE(second.contains("agent_name_hint"));
    EXPECT_FALSE(second.contains("id_token_hint"));
}

// The registration client id is a setting, empty by default: no id is built in, and without one a first sign-in
// fails at once, opening no browser and asking nothing of the server.
TEST_F(ChatGPTSessionTest, TheRegistrationClientIdIsASettingAndNoneIsBuiltIn) {
    UserDefaults::shared().remove(AIEndpoints::chatGPTClientIdKey);
    EXPECT_EQ(AIEndpoints::chatGPTRegistrationClientId(), QString());
    EXPECT_FALSE(AIEndpoints::chatGPTSignInConfigured());
    const auto refused = awaitResult<std::expected<QString, AIFailure>>([this](auto done) { session.signIn(done); });
    ASSERT_TRUE(refused.has_value());
    ASSERT_FALSE(refused->has_value());
    EXPECT_EQ(describe(refused->error()), "ChatGPT sign-in failed: " + ChatGPTSession::noClientIdMessage);
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());

    // Spaces around the id are dropped, as the URL checked below shows.
    UserDefaults::shared().setValue(AIEndpoints::chatGPTClientIdKey, " example_client ");
    EXPECT_TRUE(AIEndpoints::chatGPTSignInConfigured());
    ASSERT_TRUE(signIn());
    EXPECT_TRUE(opened.first().query(QUrl::FullyEncoded).startsWith("client_id=example_client&")) << opened.first().toString().toStdString();
}

// Each redirect is wrong in one or more ways, and the message tells which check came first. The
// state is checked before the error, the error before the code, and the code before the client id.
// With two states the first is compared, so a correct one added later does not help.
TEST_F(ChatGPTSessionTest, CallbackChecksInOrder) {
    const struct {
        const char* name;
        bool storedClient;
        std::function<QString(const QString&)> query;
        QString expected;
    } cases[] = {
        {"wrong state beats error", false, [](const QString&) { return QString("error=access_denied&state=x"); },
         "ChatGPT sign-in failed: State mismatch."},
        {"no state", false, [](const QString&) { return QString("code=1"); }, "ChatGPT sign-in failed: State mismatch."},
        {"first state counts", false, [](const QString& s) { return "state=x&state=" + s + "&code=1"; },
         "ChatGPT sign-in failed: State mismatch."},
        {"denied", false, [](const QString& s) { return "error=access_denied&state=" + s; },
         "ChatGPT sign-in failed: Access was denied."},
        {"other error", false, [](const QString& s) { return "error=server_error&state=" + s; },
         "ChatGPT sign-in failed: server_error"},
        {"error with the server's description", false,
         [](const QString& s) { return "error=invalid_client&error_description=Unknown%20client%3A%20q%C3%BC&state=" + s; },
         "ChatGPT sign-in failed: invalid_client: Unknown client: q\u00fc"},
        {"no code", false, [](const QString& s) { return "state=" + s + "&client_id=c"; },
         "ChatGPT sign-in failed: No authorization code."},
        {"no registration", false, [](const QString& s) { return "state=" + s + "&code=1&client_id="; },
         "ChatGPT sign-in failed: Registration did not return a client ID."},
        {"unexpected client", true, [](const QString& s) { return "state=" + s + "&code=1&client_id=someone"; },
         "ChatGPT sign-in failed: Unexpected client."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(awaitKeyringWorker()); // the last case's writes are done
        // An empty store and a new session make each case a first sign-in. Otherwise the client id
        // or host id from the last case would carry over.
        store->items.clear();
        ChatGPTSession fresh(&keychain);
        fresh.openBrowser = session.openBrowser;
        // With client-7 on record, a redirect that names another client has to be refused instead
        // of replacing it.
        if (c.storedClient) storeSignedIn(3600);
        callbackQuery = c.query;
        server.clearRequests();
        auto r = awaitResult<std::expected<QString, AIFailure>>([&](auto done) { fresh.signIn(done); });
        ASSERT_TRUE(r && !*r);
        EXPECT_EQ(describe(r->error()), c.expected);
        // All these checks come before the code is exchanged, so no case may reach the token
        // address.
        EXPECT_TRUE(server.requests("/api/accounts/oauth/token").isEmpty());
        // The attempt saved its record (host id) before the browser opened.
        EXPECT_TRUE(awaitKeyringWorker());
        EXPECT_TRUE(store->items.contains({KeychainManager::serviceName, ChatGPTSession::keychainAccount}));
    }
}

// `change` alters a good token answer in one spot, or replaces it, so that a case fails for the
// reason it names. The scope is compared as a whole word: "chatgpt.tokens.use.directly" does not
// grant "chatgpt.tokens.use.direct".
TEST_F(ChatGPTSessionTest, TokenAnswersThatFailTheSignIn) {
    const struct {
        const char* name;
        std::function<QJsonObject(QJsonObject)> change;
        int status;
        QString expected;
    } cases[] = {
        {"refused code", [](QJsonObject) { return QJsonObject{{"error", "invalid_grant"}}; }, 400,
         "ChatGPT sign-in failed: invalid_grant"},
        {"no id token", [](QJsonObject o) { o.remove("id_token"); return o; }, 200,
         "ChatGPT sign-in failed: The ID token could not be verified."},
        {"id token without signature piece",
         [](QJsonObject o) { o["id_token"] = o["id_token"].toString().section('.', 0, 1) + "."; return o; }, 200,
         "ChatGPT sign-in failed: The ID token could not be verified."},
        {"scope merely begins like the grant", [](QJsonObject o) { o["scope"] = "chatgpt.tokens.use.directly"; return o; },
         200, "ChatGPT plan usage was not granted. Sign in again and allow plan usage."},
        {"no scope", [](QJsonObject o) { o.remove("scope"); return o; }, 200,
         "ChatGPT plan usage was not granted. Sign in again and allow plan usage."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(awaitKeyringWorker()); // the last case's writes are done
        store->items.clear();
        ChatGPTSession fresh(&keychain);
        fresh.openBrowser = session.openBrowser;
        // Runs with the fixture's mutex held, so goodTokens() can read the nonce of the current
        // attempt.
        tokenAnswer = [&, this](const QMap<QString, QString>&) { return json(c.status, c.change(goodTokens())); };
        auto r = awaitResult<std::expected<QString, AIFailure>>([&](auto done) { fresh.signIn(done); });
        ASSERT_TRUE(r && !*r);
        EXPECT_EQ(describe(r->error()), c.expected);
        // A refused answer must leave no token behind. The client id stays, since the registration
        // itself succeeded and the next attempt can use it.
        EXPECT_FALSE(record(fresh).accessToken);
        EXPECT_EQ(stored().clientId, "client-7"); // stored before the exchange
    }
}

// A missing email is not an error: the account gets a general name instead. Without expires_in the
// record still has an expiry, about an hour ahead, so the token will be refreshed in time.
TEST_F(ChatGPTSessionTest, SignInWithoutEmailClaimAndWithoutExpiry) {
    tokenAnswer = [this](const QMap<QString, QString>&) {
        QJsonObject o = goodTokens("");
        o.remove("expires_in");
        return json(200, o);
    };
    EXPECT_EQ(signIn(), "ChatGPT account");
    EXPECT_NEAR(QDateTime::currentDateTimeUtc().secsTo(*record(session).expiresAt), 3600, 5);
}

// The address is checked before the browser opens, so nothing of the attempt goes out over an
// unencrypted connection to another machine.
TEST_F(ChatGPTSessionTest, PlainHttpAuthorizationServerIsRefusedUnlessLoopback) {
    UserDefaults::shared().setValue(AIEndpoints::chatGPTAuthHostKey, "http://auth.example.com");
    const auto r = signIn();
    ASSERT_FALSE(r);
    EXPECT_EQ(describe(r.error()), "ChatGPT sign-in failed: Invalid authorization URL.");
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ChatGPTSessionTest, CancelledWaitEndsWithCancellation) {
    // The browser does nothing here, so the sign-in is still waiting for its redirect when it is
    // cancelled.
    session.openBrowser = [](const QUrl&) {};
    std::optional<std::expected<QString, AIFailure>> r;
    AIRequest request = session.signIn([&](auto result) { r = result; });
    request->cancel();
    // The result is checked without running the event loop: cancelling has to call back before it
    // returns.
    ASSERT_TRUE(r && !*r);
    EXPECT_TRUE(isCancellation(r->error()));
}

// Ten callers arrive while the token is too close to its end. The first starts the refresh and the
// others join it. Separate refreshes would be wasteful, and with a server that replaces refresh
// tokens a later one could fail with a token already used up.
TEST_F(ChatGPTSessionTest, AccessTokenRefreshesOnceForConcurrentCallers) {
    storeSignedIn(120); // 120 s left is not enough
    tokenAnswer = [](const QMap<QString, QString>& f) {
        EXPECT_EQ(f["grant_type"], "refresh_token");
        EXPECT_EQ(f["refresh_token"], "RT0");
        FakeAIServer::Script s = json(200, {{"access_token", "AT2"}, {"expires_in", 600}});
        s.pauseMs = 1; // answer in pieces: the ten callers all wait on the running refresh
        return s;
    };
    QList<std::expected<QString, AIFailure>> results;
    for (int i = 0; i < 10; ++i) session.accessToken([&](auto r) { results.append(r); });
    ASSERT_TRUE(waitUntil([&] { return results.size() == 10; }));
    for (const auto& r : results) EXPECT_EQ(r, "AT2");
    EXPECT_EQ(server.requests("/api/accounts/oauth/token").size(), 1);
    EXPECT_EQ(stored().refreshToken, "RT0"); // kept when the answer has none
    EXPECT_EQ(stored().accessToken, "AT2");
}

// The limit is 120 s, and the token must have more than that left. The two extra seconds cover the
// time between storing the record and asking for the token.
TEST_F(ChatGPTSessionTest, TokenWithMoreThan120SecondsLeftIsUsedAsStored) {
    storeSignedIn(122);
    EXPECT_EQ(accessToken(), "AT0");
    EXPECT_TRUE(server.requests().isEmpty());
}

// Two kinds of refusal are told apart. A server that is down says nothing about the sign-in, so
// the tokens are kept and a later call can try again. "invalid_grant" means that the refresh token
// is finished, so the tokens are cleared and the user has to sign in again.
TEST_F(ChatGPTSessionTest, RefreshRefusals) {
    storeSignedIn(-10);
    tokenAnswer = [](const QMap<QString, QString>&) {
        FakeAIServer::Script s;
        s.status = 503;
        s.contentType = "text/plain";
        s.pieces = {"unavailable"};
        return s;
    };
    auto r = accessToken();
    ASSERT_FALSE(r);
    // The body is not JSON and so has no error code of its own; the code is made from the HTTP
    // status instead.
    EXPECT_EQ(std::get<TokenError>(r.error()).code, "http_503");
    EXPECT_EQ(describe(r.error()), "ChatGPT sign-in failed: http_503");
    EXPECT_EQ(stored().refreshToken, "RT0");

    QSignalSpy rejected(&session, &ChatGPTSession::refreshTokenRejected);
    tokenAnswer = [](const QMap<QString, QString>&) { return json(400, {{"error", "invalid_grant"}}); };
    r = accessToken();
    ASSERT_FALSE(r);
    EXPECT_EQ(describe(r.error()), "Your ChatGPT sign-in expired. Sign in again under Settings > AI Processing.");
    EXPECT_EQ(rejected.count(), 1);
    const ChatGPTCredentials c = stored();
    // The tokens and their expiry go together. The client id and email stay in the record for the
    // next sign-in, although the session reports no email while it is signed out.
    EXPECT_FALSE(c.accessToken || c.refreshToken || c.expiresAt);
    EXPECT_EQ(c.clientId, "client-7");
    EXPECT_EQ(c.email, "ann@example.com");
    EXPECT_FALSE(session.email());
    // Nothing is left to refresh, so this call gives the plain "not signed in" message instead of
    // the "expired" one.
    r = accessToken();
    EXPECT_EQ(describe(r.error()), "Not signed in to ChatGPT. Sign in under Settings > AI Processing.");
}

// The callback's value tells whether the server has confirmed the revocation, not whether the
// local sign-out worked.
TEST_F(ChatGPTSessionTest, SignOutAndRevocation) {
    const ExpectedLog revocationFailed(QStringLiteral("com.quorlin.ChatGPTAccount"),
                                       QStringLiteral("ChatGPT revocation failed"));
    std::optional<bool> result;
    session.signOut([&](bool ok) { result = ok; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result, true); // nothing to revoke
    EXPECT_TRUE(server.requests().isEmpty());

    // The first session has already read an empty record, so a new one is made after storing the
    // tokens. The same goes for the third one below.
    storeSignedIn(3600);
    ChatGPTSession again(&keychain);
    // The discovery document has no revocation address, so the token cannot be revoked and the
    // result is false.
    server.on("GET", "/.well-known/openid-configuration", json(200, {{"issuer", "x"}}));
    result.reset();
    again.signOut([&](bool ok) { result = ok; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result, false);
    EXPECT_FALSE(stored().refreshToken); // cleared locally first

    storeSignedIn(3600);
    ChatGPTSession third(&keychain);
    server.on("GET", "/.well-known/openid-configuration", json(200, {{"revocation_endpoint", server.baseURL() + "/revoke"}}));
    server.on("POST", "/revoke", json(204, {}));
    result.reset();
    third.signOut([&](bool ok) { result = ok; });
    ASSERT_TRUE(waitUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result, false); // only 200 counts
    const auto revoke = server.requests("/revoke");
    ASSERT_EQ(revoke.size(), 1);
    // Compares the raw body, which also fixes the order of the fields.
    EXPECT_EQ(revoke[0].body, "token=RT0&token_type_hint=refresh_token&client_id=client-7");
}

// A model marked "hide" is left out, while one without a visibility, like "c", counts as listed.
TEST_F(ChatGPTSessionTest, ModelsOfTheAccount) {
    storeSignedIn(3600);
    server.on("GET", "/v1/models",
              json(200, {{"models", QJsonArray{QJsonObject{{"slug", "a"}, {"visibility", "list"}},
                                               QJsonObject{{"slug", "b"}, {"visibility", "hide"}},
                                               QJsonObject{{"slug", "c"}}}}}));
    auto models = awaitResult<std::expected<QStringList, AIFailure>>([&](auto done) { session.models(done); });
    EXPECT_EQ(models, (QStringList{"a", "c"}));
    EXPECT_EQ(server.requests("/v1/models").value(0).header("Authorization"), "Bearer AT0");
    // The answer of the same address is replaced. A failure here gives a fixed message, without
    // the status code.
    server.on("GET", "/v1/models", json(500, {}));
    models = awaitResult<std::expected<QStringList, AIFailure>>([&](auto done) { session.models(done); });
    ASSERT_TRUE(models && !*models);
    EXPECT_EQ(describe(models->error()), "ChatGPT sign-in failed: Could not load models.");
}

// The sign-in itself succeeds while the keyring refuses to store it. The user is told, and the
// session goes on with the record it holds in memory until it ends.
TEST_F(ChatGPTSessionTest, KeyringWriteFailureIsToldOnceAndTheSessionKeepsTheRecord) {
    const ExpectedLog credentialsNotSaved(QStringLiteral("com.quorlin.ChatGPTAccount"),
                                          QStringLiteral("Could not save ChatGPT credentials"));
    store->unavailable = true;
    ASSERT_TRUE(signIn());
    ASSERT_TRUE(awaitKeyringWorker());
    EXPECT_EQ(HaldenHUD::shared().hudState().message(), "Could not save ChatGPT credentials to the keyring.");
    HaldenHUD::shared().dismiss();
    // Puts another message up, so that a second warning from the next sign-in would replace it and
    // be noticed.
    HaldenHUD::shared().show("other");
    // This token can only come from memory, as nothing was saved.
    EXPECT_EQ(accessToken(), "AT1");
    ASSERT_TRUE(signIn());
    ASSERT_TRUE(awaitKeyringWorker());
    EXPECT_EQ(HaldenHUD::shared().hudState().message(), "other");
}

// A locked keyring leaves the record unknown: nothing is refreshed, signed in or cleared, the account reads as
// locked rather than signed out, and the keyring is asked again at the next call.
TEST_F(ChatGPTSessionTest, ALockedKeyringKeepsTheAccountUnknownAndIsAskedAgain) {
    // Stored before the read error is set, so a signed-in account really is there behind the lock.
    storeSignedIn(3600);
    store->readError = PlatformError{PlatformError::Kind::timedOut, "The secret store", "The keyring does not answer."};
    QTemporaryDir dir;
    ConfigManager config(dir.path());
    ChatGPTAccount account(session, config);
    // Reading starts with the account object and finishes later, so right after construction the
    // state is neither locked nor answered.
    EXPECT_EQ(account.keyringState(), KeyringRead::State::reading);
    ASSERT_TRUE(waitUntil([&] { return account.keyringState() == KeyringRead::State::locked; }));
    EXPECT_FALSE(account.email());

    const auto token = accessToken();
    ASSERT_FALSE(token);
    EXPECT_EQ(describe(token.error()), "Unlock the keyring to use ChatGPT.");
    const auto signedIn = awaitResult<std::expected<QString, AIFailure>>([&](auto done) { session.signIn(done); });
    ASSERT_TRUE(signedIn && !*signedIn);
    EXPECT_EQ(describe(signedIn->error()), "Unlock the keyring to use ChatGPT.");
    EXPECT_TRUE(opened.isEmpty());
    std::optional<bool> revoked;
    // Sign-out must not report success or clear the record while it cannot see what there is to
    // revoke.
    session.signOut([&](bool ok) { revoked = ok; });
    ASSERT_TRUE(waitUntil([&] { return revoked.has_value(); }));
    EXPECT_EQ(revoked, false);
    EXPECT_TRUE(server.requests().isEmpty());
    ASSERT_TRUE(awaitKeyringWorker());
    // One write in total means that neither the sign-in nor the sign-out has written an empty
    // record over the one that could not be read.
    EXPECT_EQ(store->writes, 1) << "only the record stored by the test";

    // Once the keyring answers again, the same session and account objects recover, with no
    // restart and no new sign-in.
    store->readError.reset();
    account.readKeyring();
    ASSERT_TRUE(waitUntil([&] { return account.keyringState() == KeyringRead::State::answered; }));
    EXPECT_EQ(account.email(), "ann@example.com");
    EXPECT_EQ(accessToken(), "AT0");
}

TEST(ChatGPTSessionCoding, FormEncodingAndTokens) {
    // The fields keep the order in which they are given, "v" before "k". Letters, digits and
    // "-._~" stay as they are; the rest becomes the escapes of its UTF-8 bytes.
    EXPECT_EQ(ChatGPTSession::formEncoded({{"v", "a b&c=d/\u00e9"}, {"k", "-._~"}}), "v=a%20b%26c%3Dd%2F%C3%A9&k=-._~");
    EXPECT_EQ(ChatGPTSession::formEncoded({}), "");

    // The clock stands at 1,000,000.4 s, between whole seconds. An expiry of 1,000,000 has
    // therefore passed, while 1,000,000.5 is still 0.1 s ahead; rounding either side would change
    // one of these results.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'000'000, Qt::UTC).addMSecs(400);
    auto claims = [](const QJsonValue& aud, double exp, const QJsonValue& nonce) {
        QJsonObject o{{"iss", "https://auth"}, {"aud", aud}, {"exp", exp}};
        // An undefined value leaves the claim out altogether, which is not the same as a nonce
        // with a wrong value. Both have to fail.
        if (!nonce.isUndefined()) o.insert("nonce", nonce);
        return unsignedJWT(o);
    };
    // Decoding and validity are separate steps. A token with the wrong shape gives no claims at
    // all, while a well-formed one decodes and can still be refused for its audience, expiry or
    // nonce.
    const struct {
        const char* name;
        QString jwt;
        bool decodes;
        bool valid;
    } cases[] = {
        {"one audience", claims("cid", 1'000'100, "n"), true, true},
        {"many audiences", claims(QJsonArray{"x", "cid"}, 1'000'100, "n"), true, true},
        {"other audience", claims("x", 1'000'100, "n"), true, false},
        {"expires this second", claims("cid", 1'000'000, "n"), true, false},
        {"fractional future", claims("cid", 1'000'000.5, "n"), true, true},
        {"wrong nonce", claims("cid", 1'000'100, "m"), true, false},
        {"no nonce", claims("cid", 1'000'100, QJsonValue::Undefined), true, false},
        {"two pieces", "a.b", false, false},
        {"empty last piece", claims("cid", 1'000'100, "n").section('.', 0, 1) + ".", false, false},
        {"not base64 json", "a.%%%.c", false, false},
    };
    for (const auto& c : cases) {
        const auto decoded = IDTokenClaims::fromJWT(c.jwt);
        EXPECT_EQ(decoded.has_value(), c.decodes) << c.name;
        if (decoded) {
            EXPECT_EQ(decoded->isValid("https://auth", "cid", "n", now), c.valid) << c.name;
        }
    }

    // The scope is a list separated by spaces, and the grant must be one of its words: the same
    // text with a "2" added is not enough, and a missing scope grants nothing.
    const struct {
        std::optional<QString> scope;
        bool grants;
    } scopes[] = {{QString("openid chatgpt.tokens.use.direct"), true},
                  {QString("chatgpt.tokens.use.direct"), true},
                  {QString("chatgpt.tokens.use.direct2"), false},
                  {std::nullopt, false}};
    for (const auto& s : scopes) {
        TokenResponse t;
        t.scope = s.scope;
        EXPECT_EQ(t.grantsPlanUsage(), s.grants) << s.scope.value_or("none").toStdString();
    }
}

// Dates are stored as seconds from a reference point 978,307,200 s after the Unix epoch, so 0.5 is
// read as 978,307,200,500 ms. Reading them as Unix time would shift all expiries by decades.
TEST(ChatGPTSessionCoding, CredentialsRoundTripWithReferenceDateSeconds) {
    const auto decoded = Json::decode<ChatGPTCredentials>(
        R"({"expiresAt":0.5,"hostId":"urn:uuid:x","unknown":1,"refreshToken":"r"})");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->expiresAt->toMSecsSinceEpoch(), 978'307'200'500);
    EXPECT_FALSE(decoded->accessToken);
    // The unknown key is dropped on writing and unset fields are left out.
    const QByteArray encoded = Json::compact(decoded->toJson());
    EXPECT_EQ(encoded, R"({"expiresAt":0.5,"hostId":"urn:uuid:x","refreshToken":"r"})");
    // The host id is the one key of this record that the reading insists on here: an email alone
    // is refused.
    EXPECT_FALSE(Json::decode<ChatGPTCredentials>(R"({"email":"x"})"));
}

// --- the account object on top of the session ---

AIProviderEntry providerEntry(const QString& id, bool active, const QStringList& models = {}) {
    AIProviderEntry e;
    e.id = id;
    e.name = id;
    e.endpointURL = "https://example.com/v1";
    e.isActive = active;
    e.models = models;
    // Gives an empty default model when the list is empty, where indexing would be out of bounds.
    e.defaultModel = models.value(0);
    return e;
}

// Adds the config and the account object to the session fixture. The base's members are built
// first and destroyed last, so the session outlives the account that uses it.
class ChatGPTAccountTest : public ChatGPTSessionTest {
protected:
    void SetUp() override {
        ChatGPTSessionTest::SetUp();
        // These settings are shared by the process and the base fixture does not remove them, so
        // they are cleared before each test.
        UserDefaults::shared().remove(ChatGPTAccount::fastSupportKey);
        UserDefaults::shared().remove(ChatGPTAccount::fastModeKey);
        server.on("GET", "/v1/models",
                  json(200, {{"models", QJsonArray{QJsonObject{{"slug", "gpt-6.1-sol"}}, QJsonObject{{"slug", "gpt-6-luna"}}}}}));
    }
    // Replaces the list and the default in one update, so the config does not pass through a state
    // in which they disagree.
    void setProviders(const QList<AIProviderEntry>& providers, const std::optional<QString>& defaultId) {
        configManager.updateConfig([&](HaldenConfig& c) {
            c.aiProcessing.providers = providers;
            c.aiProcessing.defaultProviderId = defaultId;
        });
    }
    AIProcessingConfig ai() const { return configManager.config().aiProcessing; }
    // Waits for the flag instead of the callback, which is not called for a cancelled sign-in. An
    // empty result means that no error was reported.
    QString signInOnce() {
        QString error;
        account.signIn([&](const QString& e) { error = e; });
        waitUntil([&] { return !account.isSigningIn(); });
        return error;
    }

    // The folder is declared first because the config manager works in it and must be gone before
    // the folder is removed.
    QTemporaryDir folder;
    ConfigManager configManager{folder.path()};
    ChatGPTAccount account{session, configManager};
};

TEST_F(ChatGPTAccountTest, SignInPutsTheAccountFirstAndMakesItTheDefault) {
    // Another provider is active and the default beforehand, so the test can see the account move
    // ahead of it and take the default over.
    setProviders({providerEntry("groq", true)}, QString("groq"));
    ChatGPTAccount::setFastSupport(true, "gpt-6-luna");
    QSignalSpy signing(&account, &ChatGPTAccount::isSigningInChanged);
    EXPECT_EQ(signInOnce(), "");
    // One change when the sign-in starts and one when it ends.
    EXPECT_EQ(signing.count(), 2);
    EXPECT_EQ(account.email(), "ann@example.com");
    EXPECT_EQ(account.signInCount(), 1);
    const AIProcessingConfig section = ai();
    ASSERT_EQ(section.providers.size(), 2);
    const AIProviderEntry& e = section.providers.first();
    EXPECT_EQ(e.id, "chatgpt");
    EXPECT_EQ(e.name, "ChatGPT");
    EXPECT_EQ(e.endpointURL, server.baseURL() + "/v1");
    EXPECT_EQ(e.models, (QStringList{"gpt-6.1-sol", "gpt-6-luna"}));
    // The default model is the second of the two in the server's list, so it is not simply the
    // first one.
    EXPECT_EQ(e.defaultModel, "gpt-6-luna");
    EXPECT_TRUE(e.isActive);
    EXPECT_EQ(section.defaultProviderId, "chatgpt");
    // The stored fast support starts over with each sign-in.
    EXPECT_EQ(ChatGPTAccount::fastSupport("gpt-6-luna"), std::nullopt);
    // The account's own copy follows the stored setting a little later, so it has to be waited
    // for.
    EXPECT_TRUE(waitUntil([&] { return account.fastSupport().isEmpty(); }));
}

// The model list is not essential to signing in: a failure there is not reported as an error. The
// existing entry keeps its place and its models, and is switched on and made the default.
TEST_F(ChatGPTAccountTest, FailingModelListKeepsAnExistingEntrysModels) {
    AIProviderEntry existing = providerEntry("chatgpt", false, {"old-model"});
    setProviders({providerEntry("groq", true), existing}, QString("groq"));
    server.on("GET", "/v1/models", json(500, {}));
    EXPECT_EQ(signInOnce(), "");
    const AIProcessingConfig section = ai();
    ASSERT_EQ(section.providers.size(), 2);
    EXPECT_EQ(section.providers[1].id, "chatgpt");
    EXPECT_TRUE(section.providers[1].isActive);
    EXPECT_EQ(section.providers[1].models, QStringList{"old-model"});
    EXPECT_EQ(section.defaultProviderId, "chatgpt");
}

// The message reaches the caller, and the provider list stays empty: an entry is added only after
// a successful sign-in.
TEST_F(ChatGPTAccountTest, FailedSignInReportsOnceAndChangesNothing) {
    const ExpectedLog signInFailed(QStringLiteral("com.quorlin.ChatGPTAccount"),
                                   QStringLiteral("ChatGPT sign-in failed"));
    callbackQuery = [](const QString&) { return QString("code=1&state=wrong"); };
    EXPECT_EQ(signInOnce(), "ChatGPT sign-in failed: State mismatch.");
    EXPECT_FALSE(account.email());
    EXPECT_TRUE(ai().providers.isEmpty());
}

TEST_F(ChatGPTAccountTest, SecondSignInWhileOneRunsAndCancellation) {
    session.openBrowser = [](const QUrl&) {}; // the browser never comes back
    int errors = 0;
    account.signIn([&](const QString&) { ++errors; });
    // A sign-in is already running, so this call starts no second one, and its callback is not
    // called either.
    account.signIn([&](const QString&) { ++errors; });
    EXPECT_TRUE(account.isSigningIn());
    account.cancelSignIn();
    EXPECT_TRUE(waitUntil([&] { return !account.isSigningIn(); }));
    // Cancelling is the user's own choice and is not reported as an error.
    EXPECT_EQ(errors, 0);
    EXPECT_TRUE(ai().providers.isEmpty());
}

// If the account was the default, the first remaining provider that is active takes over: "a" is
// inactive and is passed over for "b". With no active one left there is no default. A default that
// points elsewhere is not touched, even if, like "x", it matches no entry.
TEST_F(ChatGPTAccountTest, SignOutMovesTheDefault) {
    const struct {
        const char* name;
        QList<AIProviderEntry> providers;
        std::optional<QString> defaultId;
        std::optional<QString> expected;
    } cases[] = {
        {"first active remaining", {providerEntry("chatgpt", true), providerEntry("a", false), providerEntry("b", true)},
         QString("chatgpt"), QString("b")},
        {"none active", {providerEntry("chatgpt", true), providerEntry("a", false)}, QString("chatgpt"), std::nullopt},
        {"other default stays", {providerEntry("chatgpt", true), providerEntry("a", true)}, QString("x"), QString("x")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        setProviders(c.providers, c.defaultId);
        std::optional<bool> revoked;
        account.signOut([&](bool r) { revoked = r; });
        // Whether the revocation was confirmed does not matter here, only that the sign-out has
        // finished.
        ASSERT_TRUE(waitUntil([&] { return revoked.has_value(); }));
        EXPECT_EQ(ai().defaultProviderId, c.expected);
        for (const AIProviderEntry& e : ai().providers) EXPECT_NE(e.id, "chatgpt");
        EXPECT_FALSE(account.email());
    }
}

// Fast mode is on unless the setting holds a real false. A missing value and one that is not a
// boolean, such as "maybe", both count as on.
TEST_F(ChatGPTAccountTest, FastModePreferences) {
    EXPECT_TRUE(ChatGPTAccount::isFastModeOn());
    UserDefaults::shared().setValue(ChatGPTAccount::fastModeKey, false);
    EXPECT_FALSE(ChatGPTAccount::isFastModeOn());
    UserDefaults::shared().setValue(ChatGPTAccount::fastModeKey, "maybe");
    EXPECT_TRUE(ChatGPTAccount::isFastModeOn());

    QSignalSpy published(&account, &ChatGPTAccount::fastSupportChanged);
    ChatGPTAccount::setFastSupport(true, "m1");
    ChatGPTAccount::setFastSupport(false, "m2");
    EXPECT_EQ(ChatGPTAccount::fastSupport("m1"), true);
    EXPECT_EQ(ChatGPTAccount::fastSupport("m2"), false);
    // Unknown support is kept apart from "not supported", so a model that has not been tried yet
    // is not mistaken for one that has refused.
    EXPECT_EQ(ChatGPTAccount::fastSupport("m3"), std::nullopt);
    EXPECT_TRUE(waitUntil([&] { return account.fastSupport().size() == 2; }));
    const int before = published.count();
    ChatGPTAccount::setFastSupport(true, "m1"); // same value: nothing written, nothing published
    // Gives a change signal that might be queued the chance to arrive before the count is
    // compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(published.count(), before);

    // One value that is not a boolean makes the whole stored map invalid, so "m1" is unknown too,
    // although its own entry is fine.
    UserDefaults::shared().setValue(ChatGPTAccount::fastSupportKey, QVariantMap{{"m1", true}, {"m2", 3}});
    EXPECT_EQ(ChatGPTAccount::fastSupport("m1"), std::nullopt);
    // The next write starts from an empty map instead of the invalid one, so "m4" is stored and
    // "m1" does not come back.
    ChatGPTAccount::setFastSupport(true, "m4");
    EXPECT_EQ(ChatGPTAccount::fastSupport("m4"), true);
    EXPECT_EQ(ChatGPTAccount::fastSupport("m1"), std::nullopt);
}

} // namespace
