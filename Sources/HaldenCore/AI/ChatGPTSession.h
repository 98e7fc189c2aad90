#pragma once

#include "HaldenCore/AI/AIErrors.h"
#include "HaldenCore/AI/AIRequest.h"
#include "HaldenCore/AI/ChatGPTCredentials.h"
#include "HaldenCore/AI/LoopbackServer.h"
#include "HaldenCore/Services/KeychainManager.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPair>
#include <QStringList>
#include <QUrl>

#include <expected>
#include <functional>
#include <optional>


// The credentials of the user's ChatGPT account and the only code that talks to its authorization server:
// browser sign-in (authorization code with PKCE, state and nonce, loopback redirect), token exchange and refresh,
// revocation at sign-out and the account's model list. The record lives in the keyring item "chatgpt.account":
// read on the keyring worker the first time it is needed, then kept; every change is written there in order.
// Main thread; every wait is asynchronous.
class ChatGPTSession : public QObject {
    Q_OBJECT
public:
    static inline const QString keychainAccount = QStringLiteral("chatgpt.account");
    static inline const QString callbackPath = QStringLiteral("/auth/callback");
    static inline const QString noClientIdMessage =
        QStringLiteral("No client ID is set. Enter the one OpenAI gave you under Settings > AI Processing > Advanced.");
    static inline const QStringList terminalRefreshErrors{
        QStringLiteral("invalid_grant"),         QStringLiteral("invalid_refresh_token"),
        QStringLiteral("token_expired"),         QStringLiteral("refresh_token_expired"),
        QStringLiteral("refresh_token_invalidated"), QStringLiteral("refresh_token_reused")};

    using Fields = QList<QPair<QString, QString>>;
    template <class T> using Done = std::function<void(std::expected<T, AIFailure>)>;

    static ChatGPTSession& shared();
    explicit ChatGPTSession(KeychainManager* keychain = nullptr, QObject* parent = nullptr);
    ~ChatGPTSession() override;

    using Loaded = std::function<void(std::expected<ChatGPTCredentials, AIFailure>)>;
    // The record, read from the keyring once; a locked keyring fails with keyringLocked (and is asked again at
    // the next call). `done` runs at once when the record is known.
    void load(Loaded done);
    // The e-mail of the record while it holds a refresh token; none until the record is read.
    std::optional<QString> email() const;
    // An access token valid for more than 120 s, refreshing first when needed; concurrent callers share one
    // refresh.
    void accessToken(Done<QString> done);
    // The whole browser sign-in; the e-mail, or "ChatGPT account" when the ID token carries none.
    AIRequest signIn(Done<QString> done);
    // Clears the tokens, then revokes the refresh token; true when nothing had to be revoked or it was revoked.
    void signOut(std::function<void(bool)> done);
    // The slugs of the models the account may use (visibility absent or "list"), in the service's order.
    void models(Done<QStringList> done);

    // Stateless helpers.
    static QString formEncoded(const Fields& fields);
    static void tokenRequest(const Fields& fields, Done<TokenResponse> done);
    static void revoke(const QString& refreshToken, const QString& clientId, std::function<void(bool)> done);
    static QString authorizeURL();
    static QString tokenURL();
    static QString discoveryURL();

    // The browser; tests pass a fake one.
    std::function<void(const QUrl&)> openBrowser;
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTimeUtc(); };
    int callbackTimeoutMs = 300'000;

Q_SIGNALS:
    // The record came from the keyring.
    void loaded();
    // The refresh token was refused for good; the account shows signed out.
    void refreshTokenRejected();

private:
    void finishLoad(const SecretRead& read);
    // The record known (fresh before the first read).
    ChatGPTCredentials record() const;
    void save(const ChatGPTCredentials& record);
    void accessTokenFrom(const ChatGPTCredentials& record, Done<QString> done);
    void signOutFrom(ChatGPTCredentials record, std::function<void(bool)> done);
    void refresh(const QString& refreshToken, const QString& clientId);
    void finishRefresh(const std::expected<QString, AIFailure>& result);
    struct SignInAttempt;
    void beginSignIn(const std::shared_ptr<SignInAttempt>& attempt);
    void continueSignIn(const std::shared_ptr<SignInAttempt>& attempt, const LoopbackServer::Outcome& outcome);

    KeychainManager* m_keychain;
    std::optional<ChatGPTCredentials> m_cached;
    QList<Loaded> m_loadWaiters;
    bool m_refreshing = false;
    QList<Done<QString>> m_refreshWaiters;
    bool m_toldSaveFailure = false;
};
