#include "Halden/Feedback/FeedbackService.h"

#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Sections/FeedbackConfig.h"
#include "HaldenCore/Services/KeychainManager.h"
#include "VododoziZer/VododoziZer.h"

#include <QPointer>
#include <QTimer>

using VododoziZer::FeedbackClient;
using VododoziZer::FeedbackError;

FeedbackService& FeedbackService::shared() {
    static FeedbackService* service = new FeedbackService; // lives as long as the process
    return *service;
}

FeedbackService::FeedbackService() : FeedbackService(Environment{}) {}

FeedbackService::FeedbackService(Environment environment, QObject* parent)
    : QObject(parent), m_environment(std::move(environment)) {}

ConfigManager& FeedbackService::config() const {
    return m_environment.config ? *m_environment.config : ConfigManager::shared();
}

KeychainManager& FeedbackService::keychain() const {
    return m_environment.keychain ? *m_environment.keychain : KeychainManager::shared();
}

void FeedbackService::setTokenOrigin(const std::optional<QString>& origin) {
    if (origin == m_tokenOrigin) return;
    m_tokenOrigin = origin;
    Q_EMIT tokenOriginChanged();
}

void FeedbackService::setHandlerURL(const std::optional<QUrl>& url) {
    if (url == m_handlerURL) return;
    const bool wasAvailable = isAvailable();
    m_handlerURL = url;
    Q_EMIT handlerURLChanged();
    if (wasAvailable != isAvailable()) Q_EMIT availabilityChanged(isAvailable());
}

void FeedbackService::setKeyringState(KeyringRead::State state) {
    if (state == m_keyring) return;
    m_keyring = state;
    Q_EMIT keyringStateChanged();
}

void FeedbackService::start() {
    const qint64 generation = m_tokenGeneration;
    setKeyringState(KeyringRead::State::reading);
    QPointer<FeedbackService> self(this);
    keychain().readKeyLater(FeedbackConfig::credentialKey(), this, [self, generation](const SecretRead& read) {
        if (!self || self->m_tokenGeneration != generation) return; // a save began meanwhile
        self->setKeyringState(KeyringRead::stateOf(read));
        const auto credential = FeedbackConfig::Credential::fromKeychainValue(KeyringRead::secret(read));
        self->setTokenOrigin(credential ? std::optional<QString>(credential->origin) : std::nullopt);
        self->apply(true);
    });
}

void FeedbackService::saveToken(const QString& token, std::function<void(SaveResult)> done) {
    const FeedbackConfig section = config().config().feedback;
    const std::optional<QString> origin = section.origin();
    auto report = [done](SaveResult result) {
        if (done) done(result);
    };
    if (!origin) return report(SaveResult::noHost);
    if (!FeedbackConfig::canCarryToken(QUrl(section.baseURL.trimmed()))) return report(SaveResult::insecureHost);

    const qint64 generation = ++m_tokenGeneration;
    const QString value = FeedbackConfig::Credential{*origin, token}.keychainValue();
    QPointer<FeedbackService> self(this);
    KeychainManager::onKeyringWorker<SaveResult>(
        this,
        [store = keychain(), value] {
            for (const QString& legacy : FeedbackConfig::legacyKeys()) store.deleteKey(legacy);
            SecretWrite written = store.removeKey(FeedbackConfig::credentialKey());
            if (written) written = store.writeKey(value, FeedbackConfig::credentialKey());
            if (written) return SaveResult::saved;
            if (KeyringRead::isLocked(written)) return SaveResult::keyringLocked;
            return store.isAvailable() ? SaveResult::keyringFailed : SaveResult::keyringUnavailable;
        },
        [self, generation, origin, report](SaveResult result) {
            const bool stored = result == SaveResult::saved;
            if (self && self->m_tokenGeneration == generation) {
                self->setKeyringState(result == SaveResult::keyringLocked ? KeyringRead::State::locked : KeyringRead::State::answered);
                self->setTokenOrigin(stored ? origin : std::nullopt);
                self->apply(true);
            }
            report(result);
        });
}

void FeedbackService::apply(bool force) {
    const std::optional<QUrl> url = config().config().feedback.handlerURL(m_tokenOrigin);
    if (!force && url == m_handlerURL) return;
    setHandlerURL(url);
    std::optional<FeedbackClient> client;
    if (url) {
        KeychainManager* store = &keychain();
        client = FeedbackClient(*url, [store](FeedbackClient::Request& request) { return authorize(request, *store); });
    }
    if (m_environment.configureKit) m_environment.configureKit(std::move(client));
    else VododoziZer::configure(std::move(client), {});
}

void FeedbackService::present(std::function<void()> openSettings) {
    if (!isAvailable()) return;
    std::function<bool()> presentKit = m_environment.presentKit;
    if (!presentKit) presentKit = [] { return VododoziZer::present(std::nullopt); };
    if (presentKit()) return;
    if (openSettings) openSettings();
    QTimer::singleShot(m_environment.retryDelayMs, this, [presentKit] { presentKit(); });
}

Result<void, FeedbackError> FeedbackService::authorize(FeedbackClient::Request& request, const KeychainManager& keychain) {
    const auto credential = FeedbackConfig::Credential::fromKeychainValue(keychain.getKey(FeedbackConfig::credentialKey()));
    const std::optional<QString> token = credential ? credential->tokenFor(request.url) : std::nullopt;
    if (!token) return std::unexpected(FeedbackError::authenticationRequired());
    request.setHeader("Authorization", "Bearer " + token->toUtf8());
    return {};
}
