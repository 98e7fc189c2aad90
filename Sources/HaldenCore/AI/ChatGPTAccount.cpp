#include "HaldenCore/AI/ChatGPTAccount.h"

#include "HaldenCore/AI/AIEndpoints.h"
#include "HaldenCore/AI/AIProviderKind.h"
#include "HaldenCore/AI/ChatGPTSession.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/UserDefaults.h"

#include <QLoggingCategory>
#include <QMutex>
#include <QPointer>

Q_DECLARE_LOGGING_CATEGORY(lcChatGPTAccount)

namespace {

QMutex& fastSupportLock() {
    static QMutex lock;
    return lock;
}

// The user-defaults change of the stored map reaches every account on the main thread.
class FastSupportSignal : public QObject {
    Q_OBJECT
public:
    static FastSupportSignal& shared() {
        static FastSupportSignal* s = new FastSupportSignal();
        return *s;
    }
    void post() { QMetaObject::invokeMethod(this, [this] { Q_EMIT changed(); }, Qt::QueuedConnection); }
Q_SIGNALS:
    void changed();
};

} // namespace

ChatGPTAccount& ChatGPTAccount::shared() {
    static ChatGPTAccount* account = new ChatGPTAccount(ChatGPTSession::shared(), ConfigManager::shared());
    return *account;
}

ChatGPTAccount::ChatGPTAccount(ChatGPTSession& session, ConfigManager& configManager, QObject* parent)
    : QObject(parent), m_session(session), m_configManager(configManager), m_fastSupport(storedFastSupport()) {
    connect(&FastSupportSignal::shared(), &FastSupportSignal::changed, this, &ChatGPTAccount::storedFastSupportChanged);
    connect(&m_session, &ChatGPTSession::refreshTokenRejected, this, [this] { setEmail(std::nullopt); });
    // Whatever read the record first (this account, an AI request) tells the account.
    connect(&m_session, &ChatGPTSession::loaded, this, [this] {
        setEmail(m_session.email());
        setKeyringState(KeyringRead::State::answered);
    });
    readKeyring();
}

void ChatGPTAccount::readKeyring() {
    QPointer<ChatGPTAccount> self(this);
    m_session.load([self](const std::expected<ChatGPTCredentials, AIFailure>& record) {
        if (!self) return;
        if (record) self->setEmail(self->m_session.email());
        self->setKeyringState(record ? KeyringRead::State::answered : KeyringRead::State::locked);
    });
}

void ChatGPTAccount::setKeyringState(KeyringRead::State state) {
    if (m_keyring == state) return;
    m_keyring = state;
    Q_EMIT keyringStateChanged();
}

bool ChatGPTAccount::isFastModeOn() {
    const QVariant value = UserDefaults::shared().value(fastModeKey);
    if (value.typeId() == QMetaType::Bool) return value.toBool();
    // The ini store hands flags back as text.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text == QLatin1String("false")) return false;
    }
    return true;
}

QMap<QString, bool> ChatGPTAccount::storedFastSupport() {
    const QVariant stored = UserDefaults::shared().value(fastSupportKey);
    if (stored.typeId() != QMetaType::QVariantMap) return {};
    QMap<QString, bool> map;
    const QVariantMap raw = stored.toMap();
    for (auto it = raw.begin(); it != raw.end(); ++it) {
        const QVariant& v = it.value();
        if (v.typeId() == QMetaType::Bool) map.insert(it.key(), v.toBool());
        else if (v.typeId() == QMetaType::QString && (v.toString() == QLatin1String("true") ||
                                                      v.toString() == QLatin1String("false")))
            map.insert(it.key(), v.toString() == QLatin1String("true"));
        else return {};
    }
    return map;
}

std::optional<bool> ChatGPTAccount::fastSupport(const QString& model) {
    const auto map = storedFastSupport();
    if (!map.contains(model)) return std::nullopt;
    return map.value(model);
}

void ChatGPTAccount::setFastSupport(bool supported, const QString& model) {
    QMutexLocker lock(&fastSupportLock());
    QMap<QString, bool> map = storedFastSupport();
    if (map.contains(model) && map.value(model) == supported) return;
    map.insert(model, supported);
    QVariantMap raw;
    for (auto it = map.begin(); it != map.end(); ++it) raw.insert(it.key(), it.value());
    UserDefaults::shared().setValue(fastSupportKey, raw);
    FastSupportSignal::shared().post();
}

void ChatGPTAccount::storedFastSupportChanged() {
    const auto stored = storedFastSupport();
    if (stored == m_fastSupport) return;
    m_fastSupport = stored;
    Q_EMIT fastSupportChanged();
}

void ChatGPTAccount::setEmail(const std::optional<QString>& email) {
    if (m_email == email) return;
    m_email = email;
    Q_EMIT emailChanged();
}

void ChatGPTAccount::setSigningIn(bool on) {
    if (m_isSigningIn == on) return;
    m_isSigningIn = on;
    Q_EMIT isSigningInChanged();
}

void ChatGPTAccount::signIn(std::function<void(const QString&)> onError) {
    if (m_isSigningIn) return;
    setSigningIn(true);
    QPointer<ChatGPTAccount> self(this);
    auto task = makeAIRequest();
    m_signInTask = task;
    const AIRequest inner = m_session.signIn([self, task, onError](std::expected<QString, AIFailure> result) {
        if (!self) return;
        if (!result) {
            if (!isCancellation(result.error())) {
                const QString text = describe(result.error());
                qCCritical(lcChatGPTAccount, "ChatGPT sign-in failed: %s", qUtf8Printable(text));
                if (onError) onError(text);
            }
            self->setSigningIn(false);
            return;
        }
        const QString email = *result;
        task->setCanceller(nullptr); // a later cancel is noticed below
        self->m_session.models([self, task, email](std::expected<QStringList, AIFailure> models) {
            if (!self) return;
            if (task->isCancelled()) {
                self->m_session.signOut([](bool) {});
                self->setSigningIn(false);
                return;
            }
            self->finishSignIn(email, models.value_or(QStringList()));
        });
    });
    task->setCanceller([inner] { inner->cancel(); });
}

void ChatGPTAccount::finishSignIn(const QString& email, const QStringList& models) {
    setEmail(email);
    {
        QMutexLocker lock(&fastSupportLock());
        UserDefaults::shared().remove(fastSupportKey);
    }
    FastSupportSignal::shared().post();
    ++m_signInCount;
    addProvider(models);
    setSigningIn(false);
}

void ChatGPTAccount::cancelSignIn() {
    if (m_signInTask) m_signInTask->cancel();
}

void ChatGPTAccount::signOut(std::function<void(bool)> done) {
    setEmail(std::nullopt);
    removeProvider();
    m_session.signOut(std::move(done));
}

void ChatGPTAccount::addProvider(const QStringList& models) {
    m_configManager.updateConfig([&](HaldenConfig& config) {
        AIProcessingConfig& ai = config.aiProcessing;
        const AIProviderKind kind(AIProviderKind::chatGPT);
        auto it = std::find_if(ai.providers.begin(), ai.providers.end(),
                               [](const AIProviderEntry& e) { return e.id == providerId; });
        if (it != ai.providers.end()) {
            if (!models.isEmpty()) {
                it->models = models;
                it->defaultModel = kind.recommendedModel(models, it->defaultModel).value_or(QString());
            }
            it->isActive = true;
        } else {
            AIProviderEntry entry;
            entry.id = providerId;
            entry.name = QStringLiteral("ChatGPT");
            entry.endpointURL = AIEndpoints::chatGPTAPIBase();
            entry.models = models;
            entry.defaultModel = kind.recommendedModel(models, std::nullopt).value_or(QString());
            entry.isActive = true;
            ai.providers.prepend(entry);
        }
        ai.defaultProviderId = providerId;
    });
}

void ChatGPTAccount::removeProvider() {
    m_configManager.updateConfig([](HaldenConfig& config) { config.aiProcessing.removeProvider(providerId); });
}

#include "ChatGPTAccount.moc"
