#pragma once

#include "HaldenCore/AI/AIRequest.h"
#include "HaldenCore/Services/KeychainManager.h"

#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class ChatGPTSession;
class ConfigManager;

// The observable face of the ChatGPT sign-in: the signed-in e-mail, whether a sign-in runs and which models are
// known to answer in fast mode. Starts, cancels and ends sign-ins and keeps the "chatgpt" provider entry of the
// configuration. Also owns the fast-mode preferences in the user defaults. Main thread.
class ChatGPTAccount : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString email READ emailText NOTIFY emailChanged)
    Q_PROPERTY(bool isSigningIn READ isSigningIn NOTIFY isSigningInChanged)
public:
    static inline const QString providerId = QStringLiteral("chatgpt");
    static inline const QString fastSupportKey = QStringLiteral("chatGPTFastSupport");
    static inline const QString fastModeKey = QStringLiteral("chatGPTFastMode");

    static ChatGPTAccount& shared();
    ChatGPTAccount(ChatGPTSession& session, ConfigManager& configManager, QObject* parent = nullptr);

    std::optional<QString> email() const { return m_email; }
    // Whether the account is still read from the keyring, was read, or the keyring is locked (the e-mail is then
    // unknown, not signed out).
    KeyringRead::State keyringState() const { return m_keyring; }
    // Asks the keyring again (after it was locked).
    void readKeyring();
    QString emailText() const { return m_email.value_or(QString()); }
    bool isSigningIn() const { return m_isSigningIn; }
    int signInCount() const { return m_signInCount; }
    QMap<QString, bool> fastSupport() const { return m_fastSupport; }

    // One sign-in at a time; a second call while one runs does nothing.
    void signIn(std::function<void(const QString& error)> onError);
    void cancelSignIn();
    // Clears the e-mail and the provider entry, then signs the session out.
    void signOut(std::function<void(bool revoked)> done);

    // The user's wish for fast answers ("chatGPTFastMode", true unless stored false).
    static bool isFastModeOn();
    static std::optional<bool> fastSupport(const QString& model);
    static void setFastSupport(bool supported, const QString& model);

Q_SIGNALS:
    void emailChanged();
    void keyringStateChanged();
    void isSigningInChanged();
    void fastSupportChanged();

private:
    static QMap<QString, bool> storedFastSupport();
    void storedFastSupportChanged();
    void setEmail(const std::optional<QString>& email);
    void setKeyringState(KeyringRead::State state);
    void setSigningIn(bool on);
    void finishSignIn(const QString& email, const QStringList& models);
    void addProvider(const QStringList& models);
    void removeProvider();

    ChatGPTSession& m_session;
    ConfigManager& m_configManager;
    std::optional<QString> m_email;
    KeyringRead::State m_keyring = KeyringRead::State::reading;
    bool m_isSigningIn = false;
    int m_signInCount = 0;
    QMap<QString, bool> m_fastSupport;
    AIRequest m_signInTask;
};
