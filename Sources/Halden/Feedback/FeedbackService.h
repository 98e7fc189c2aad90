#pragma once

#include "HaldenCore/Services/KeychainManager.h"
#include "VododoziZer/Client.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

class ConfigManager;

// Connects the feedback kit to the configured feedback host and the token in the keyring. The token is saved
// together with the origin of the host it was entered for and is sent only to that origin, over https or to this
// machine; from host and origin comes the handler URL, and while there is one the kit holds a client for it and
// the feedback entries are offered. The token itself is never kept in memory. Main thread, except `authorize`.
class FeedbackService : public QObject {
    Q_OBJECT
public:
    // What the service reaches outside itself; tests replace parts of it.
    struct Environment {
        ConfigManager* config = nullptr;     // none: the shared configuration
        KeychainManager* keychain = nullptr; // none: the shared keyring access
        std::function<void(std::optional<VododoziZer::FeedbackClient>)> configureKit; // none: the kit itself
        std::function<bool()> presentKit;                                             // none: the kit itself
        int retryDelayMs = 300; // before the second attempt of `present`
    };

    // Why a token was or was not saved; the Advanced pane tells the user each reason in its own words.
    enum class SaveResult {
        saved,
        noHost,       // no http(s) host is configured: nothing was touched
        insecureHost, // a plain-http host on another machine: nothing was touched
        keyringFailed,     // the keyring refused; the tool is unavailable
        keyringLocked,     // the keyring is locked or does not answer
        keyringUnavailable // this system has no keyring
    };

    static FeedbackService& shared();
    FeedbackService();
    explicit FeedbackService(Environment environment, QObject* parent = nullptr);

    std::optional<QString> tokenOrigin() const { return m_tokenOrigin; }
    std::optional<QUrl> handlerURL() const { return m_handlerURL; }
    bool isAvailable() const { return m_handlerURL.has_value(); }
    // What the service knows of the stored credential: read at start, or the keyring is locked.
    KeyringRead::State keyringState() const { return m_keyring; }

    // Reads the stored credential's origin on the keyring worker, then applies the configuration (forced).
    void start();
    // Stores `token` (already trimmed, not empty) for the configured host's origin.
    void saveToken(const QString& token, std::function<void(SaveResult)> done = {});
    // Recomputes the handler URL; reconfigures the kit when it changed or when `force` is set.
    void apply(bool force);

    // While available: opens the overlay; when no window can be marked, runs `openSettings` and tries once more
    // 0.3 s later (the settings window is then the window to mark). Unavailable: nothing happens.
    void present(std::function<void()> openSettings);

    // Adds "Authorization: Bearer <token>" for the credential's own origin, read afresh from the keyring;
    // fails (nothing is sent) without a credential for the request's origin. Safe on any thread.
    static Result<void, VododoziZer::FeedbackError> authorize(VododoziZer::FeedbackClient::Request& request,
                                                               const KeychainManager& keychain);

Q_SIGNALS:
    void tokenOriginChanged();
    void keyringStateChanged();
    void handlerURLChanged();
    void availabilityChanged(bool available);

private:
    ConfigManager& config() const;
    KeychainManager& keychain() const;
    void setTokenOrigin(const std::optional<QString>& origin);
    void setHandlerURL(const std::optional<QUrl>& url);
    void setKeyringState(KeyringRead::State state);

    Environment m_environment;
    std::optional<QString> m_tokenOrigin;
    KeyringRead::State m_keyring = KeyringRead::State::answered;
    std::optional<QUrl> m_handlerURL;
    qint64 m_tokenGeneration = 0;
};
