#include "AITextProcessing/KeyringProvider.h"

#include "AITextProcessing/OpenAICompatibleProvider.h"
#include "HaldenCore/Services/KeychainManager.h"

#include <QCoreApplication>

namespace {

using KeyRead = SecretRead;

// The key to send (empty for none), or the failure that ends the request.
std::expected<QString, AIFailure> keyOf(const KeyRead& read, const QString& provider) {
    if (KeyringRead::isLocked(read)) return std::unexpected(AIFailure(AIProviderError::keyringLocked(provider)));
    return KeyringRead::secret(read).value_or(QString()); // none stored, no store: the endpoint may need none
}

} // namespace

KeyringProvider::KeyringProvider(AIProviderConfig config, QString account, KeychainManager& keychain)
    : m_config(std::move(config)), m_account(std::move(account)), m_keychain(keychain) {}

AIRequest KeyringProvider::complete(const QString& systemPrompt, const QString& userContent, AIProgress onProgress,
                                    AICompletion done) {
    return withKey([=](OpenAICompatibleProvider& client, AICompletion finish) {
        return client.complete(systemPrompt, userContent, onProgress, std::move(finish));
    }, std::move(done));
}

AIRequest KeyringProvider::completeChat(const QString& systemPrompt, const AIChatMessages& messages, AICompletion done) {
    return withKey([=](OpenAICompatibleProvider& client, AICompletion finish) {
        return client.completeChat(systemPrompt, messages, std::move(finish));
    }, std::move(done));
}

// Two stages on one request handle: the key read (cancelling ends the request at once and drops the key when it
// comes), then the client's own request.
AIRequest KeyringProvider::withKey(Send send, AICompletion done) const {
    AIRequest request = makeAIRequest();
    struct Pending {
        bool ended = false;
        AICompletion done;
        void end(std::expected<QString, AIFailure> result) {
            if (ended) return;
            ended = true;
            done(std::move(result));
        }
    };
    auto pending = std::make_shared<Pending>();
    pending->done = std::move(done);
    request->setCanceller([pending] { pending->end(std::unexpected(AIFailure(TransportError{QStringLiteral("Operation canceled"), true}))); });

    m_keychain.readKeyLater(m_account, QCoreApplication::instance(),
                            [=, config = m_config, send = std::move(send)](const KeyRead& read) mutable {
        if (pending->ended) return;
        const auto key = keyOf(read, config.name);
        if (!key) return pending->end(std::unexpected(key.error()));
        config.apiKey = *key;
        auto client = std::make_shared<OpenAICompatibleProvider>(config);
        // The next stage's canceller replaces this one; the client lives until its answer came.
        request->setCanceller(nullptr);
        AIRequest sent = send(*client, [client, pending](std::expected<QString, AIFailure> answer) {
            pending->end(std::move(answer));
        });
        request->setCanceller([sent] { sent->cancel(); });
    });
    return request;
}
