#pragma once

#include "HaldenCore/AI/OpenRouterAuth.h"

#include <QObject>
#include <QUuid>

#include <functional>
#include <optional>

class ConfigManager;
class KeychainManager;

// Runs at most one OpenRouter browser sign-in at a time. A successful attempt stores the returned key in the
// keyring and adds an OpenRouter provider entry; an attempt that was cancelled or superseded stores and reports
// nothing (a key it already stored is deleted again). Main thread.
class OpenRouterSignIn : public QObject {
    Q_OBJECT
public:
    using Authorize = std::function<AIRequest(OpenRouterAuth::Done)>;

    static OpenRouterSignIn& shared();
    // No `authorize`: OpenRouter's browser authorisation.
    OpenRouterSignIn(ConfigManager& config, KeychainManager& keychain, Authorize authorize = {}, QObject* parent = nullptr);

    bool isSigningIn() const { return m_attemptID.has_value(); }
    // Ignored while an attempt is current. `onError` gets the text of a failure of the current attempt.
    void signIn(std::function<void(const QString&)> onError);
    void cancelSignIn();

Q_SIGNALS:
    void isSigningInChanged();

private:
    bool isCurrent(const QUuid& id) const { return m_attemptID == id; }
    void authorized(const QUuid& id, const QString& key, std::function<void(const QString&)> onError);
    void listed(const QUuid& id, const QString& key, const QStringList& models, std::function<void(const QString&)> onError);
    void fail(const QUuid& id, const AIFailure& failure, const std::function<void(const QString&)>& onError);
    void end(const QUuid& id);

    ConfigManager& m_config;
    KeychainManager& m_keychain;
    Authorize m_authorize;
    std::optional<QUuid> m_attemptID;
    AIRequest m_task;
};
