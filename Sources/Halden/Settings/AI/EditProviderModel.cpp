/*
 * Backs the page that edits one provider entry, reading and writing the entry through a binding so
 * that edits apply at once. It also lists the provider's models and tests the connection, both of
 * which answer later. requestID() ties such an answer to the inputs it was asked for: when the id
 * changes, requestChanged() cancels the work and clears the test result, and callbacks compare ids
 * before they publish. start() and stop() bracket the time in which changes trigger requests.
 */
#include "Halden/Settings/AI/EditProviderModel.h"

#include "AITextProcessing/AIModelCatalog.h"
#include "Halden/Coordinator/AIWiring.h"
#include "Halden/Settings/AI/AIProcessingPaneModel.h"
#include "Halden/Settings/AI/AIProviderConnection.h"
#include "HaldenCore/AI/ChatGPTAccount.h"
#include "HaldenCore/AI/ChatGPTSession.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/TextTrim.h"

#include <QPointer>

EditProviderModel::EditProviderModel(ConfigManager& config, ChatGPTAccount& account, Binding binding, QObject* parent)
    : QObject(parent), m_config(config), m_account(account), m_binding(std::move(binding)) {
    // The session call returns no handle here, so a separate request is created to give both kinds
    // of listing the same interface. Cancelling it does not reach the session; the callback sees
    // isCancelled() and drops the answer.
    m_chatGPTModels = [](std::function<void(std::expected<QStringList, AIFailure>)> done) {
        ChatGPTSession::shared().models(std::move(done));
        return makeAIRequest();
    };
    // Single shot, and start() on a running timer begins the wait again, so a burst of changes
    // leads to one fetch after the last of them.
    m_wait.setSingleShot(true);
    m_wait.setTimerType(Qt::PreciseTimer);
    m_wait.setInterval(fetchDelayMs);
    QObject::connect(&m_wait, &QTimer::timeout, this, [this] {
        if (m_started) m_autoFetch = doFetchModels();
    });
    // This page's own edits arrive here too. Changes that leave the request id alone, such as
    // another default model, refresh the page without dropping a test or fetch.
    QObject::connect(&m_config, &ConfigManager::configChanged, this, [this] {
        if (m_started && requestID() != m_lastRequestID) requestChanged();
        Q_EMIT changed();
    });
    QObject::connect(&m_account, &ChatGPTAccount::fastSupportChanged, this, &EditProviderModel::changed);
    QObject::connect(&m_account, &ChatGPTAccount::emailChanged, this, &EditProviderModel::changed);
    QObject::connect(&m_account, &ChatGPTAccount::keyringStateChanged, this, &EditProviderModel::changed);
}

EditProviderModel::~EditProviderModel() {
    blockSignals(true); // cancelled requests may report at once; the page is going away
    stop();
}

bool EditProviderModel::hasKey() const {
    // Ollama counts as having a key even when the text is empty.
    return kind() == AIProviderKind::ollama || !TextTrim::spacesAndTabs(keyText()).isEmpty();
}

// These kinds list their models without being asked; the others wait for fetchModels().
bool EditProviderModel::autoFetchModels() const {
    return kind() == AIProviderKind::openRouter || kind() == AIProviderKind::groq;
}

QString EditProviderModel::title() const { return AIProcessingPaneModel::providerName(provider()); }

QString EditProviderModel::subtitle() const {
    if (kind() == AIProviderKind::chatGPT) {
        // The keyring states come first, since a missing email would otherwise read as "Not signed
        // in" while the keyring is still being read or is locked.
        if (m_account.keyringState() == KeyringRead::State::reading) return QStringLiteral("Reading the keyring…");
        if (m_account.keyringState() == KeyringRead::State::locked) return KeyringRead::unlockMessage(QStringLiteral("ChatGPT"));
        return m_account.email().value_or(QStringLiteral("Not signed in"));
    }
    return kind().tagline();
}

bool EditProviderModel::isActiveModel() const {
    const AIProviderEntry p = provider();
    const auto current = AIWiring::defaultAIProviderEntry(m_config.config().aiProcessing);
    // Both conditions count: an active entry that is not the default one gives false.
    return p.isActive && current && current->id == p.id;
}

bool EditProviderModel::showsFastMode() const {
    // A model whose support is not yet known counts as unsupported; fastSupportChanged refreshes
    // the page when the answer comes.
    return kind() == AIProviderKind::chatGPT && m_account.fastSupport().value(provider().defaultModel, false);
}

QString EditProviderModel::modelPlaceholder() const {
    const auto curated = kind().curatedModels();
    return curated.isEmpty() ? QStringLiteral("e.g. llama3.2") : curated.first().id;
}

void EditProviderModel::start() {
    m_started = true;
    // Recorded before any request, as the baseline that later configuration and key changes are
    // compared with.
    m_lastRequestID = requestID();
    if (autoFetchModels() && hasKey()) m_wait.start();
    if (kind() == AIProviderKind::chatGPT) FastCheck::runIfUnknown(provider().defaultModel, m_account);
}

void EditProviderModel::stop() {
    m_started = false;
    m_wait.stop();
    // The member is emptied before cancel(), because a cancelled request may report at once; its
    // callback then no longer matches m_testTask and is ignored.
    if (AIRequest t = std::exchange(m_testTask, nullptr)) t->cancel();
    if (AIRequest f = std::exchange(m_autoFetch, nullptr)) f->cancel();
}

// Called when the request id has moved on. A test result for the earlier inputs says nothing about
// the new ones, so it goes, and an automatic fetch is scheduled again after the delay.
void EditProviderModel::requestChanged() {
    m_lastRequestID = requestID();
    if (AIRequest t = std::exchange(m_testTask, nullptr)) t->cancel();
    m_isTesting = false;
    m_testResult.reset();
    if (AIRequest f = std::exchange(m_autoFetch, nullptr)) f->cancel();
    m_wait.stop();
    if (autoFetchModels() && hasKey()) m_wait.start();
    Q_EMIT changed();
}

void EditProviderModel::saveDraftKey(const QString& text) {
    // The draft keeps the text as typed, while the trimmed form is saved. With "abc" saved, typing
    // a space after it changes the draft but triggers no new save.
    m_draftKey = text;
    const QString stripped = text.trimmed();
    if (stripped != m_binding.savedKey()) m_binding.onSaveKey(stripped);
    if (m_started && requestID() != m_lastRequestID) requestChanged();
    Q_EMIT changed();
}

// Reads the current entry, changes it and writes the whole entry back, so a setter keeps what was
// stored in the other fields in the meantime.
void EditProviderModel::edit(const std::function<void(AIProviderEntry&)>& change) {
    AIProviderEntry p = provider();
    change(p);
    m_binding.setProvider(p);
}

void EditProviderModel::setName(const QString& name) { edit([&](AIProviderEntry& p) { p.name = name; }); }
void EditProviderModel::setEndpointURL(const QString& url) { edit([&](AIProviderEntry& p) { p.endpointURL = url; }); }
void EditProviderModel::setDefaultModel(const QString& model) {
    edit([&](AIProviderEntry& p) { p.defaultModel = model; });
    // Fast support is looked up per model, so a newly chosen model may need its own check.
    if (kind() == AIProviderKind::chatGPT) FastCheck::runIfUnknown(model, m_account);
}
void EditProviderModel::setActive(bool active) { edit([&](AIProviderEntry& p) { p.isActive = active; }); }

AIRequest EditProviderModel::listModels(std::function<void(std::expected<QStringList, AIFailure>)> done) {
    if (kind() == AIProviderKind::chatGPT) return m_chatGPTModels(std::move(done));
    const AIProviderEntry p = provider();
    return AIModelCatalog::fetch(p.endpointURL, keyText(), kind().usesAnthropicAuthentication(), std::move(done));
}

// Drops the handle, so stop() cannot cancel this fetch; a late answer is handled by the self and
// id checks in doFetchModels().
void EditProviderModel::fetchModels() { doFetchModels(); }

AIRequest EditProviderModel::doFetchModels() {
    const QString id = requestID();
    m_isFetching = true;
    m_fetchError.reset();
    Q_EMIT changed();
    QPointer<EditProviderModel> self(this);
    // Shared with the callback so that it can see its own request. The pointer is still null if
    // the answer comes before listModels() returns, hence the null test ahead of isCancelled().
    auto request = std::make_shared<AIRequest>();
    *request = listModels([self, id, request](std::expected<QStringList, AIFailure> models) {
        if (!self) return;
        self->m_isFetching = false;
        const bool cancelled = *request && (*request)->isCancelled();
        // An outdated answer, good or bad, is dropped, but changed() is still needed because
        // m_isFetching has just become false.
        if (cancelled || self->requestID() != id) return Q_EMIT self->changed();
        if (!models) {
            self->m_fetchError = QStringLiteral("Could not fetch models: ") + describe(models.error());
        } else if (models->isEmpty()) {
            self->m_fetchError = QStringLiteral("No models were returned by this provider.");
        } else {
            const QStringList list = *models;
            self->edit([&](AIProviderEntry& p) {
                // An empty default is passed on as no current choice. If nothing is recommended
                // the first model is taken, which exists because the empty list was handled above.
                const auto current = p.defaultModel.isEmpty() ? std::nullopt : std::optional<QString>(p.defaultModel);
                p.models = list;
                p.defaultModel = AIProviderKind(p).recommendedModel(list, current).value_or(list.first());
            });
        }
        Q_EMIT self->changed();
    });
    return *request;
}

void EditProviderModel::startTest() {
    if (AIRequest t = std::exchange(m_testTask, nullptr)) t->cancel();
    const QString id = requestID();
    m_isTesting = true;
    Q_EMIT changed();
    QPointer<EditProviderModel> self(this);
    auto task = std::make_shared<AIRequest>();
    const auto publish = [self, id, task](std::optional<TestResult> result) {
        if (!self || !result) return;
        // Lets through the answer of the latest test alone. An answer arriving before the call has
        // returned finds both handles null, which match, so it is accepted.
        if ((*task && (*task)->isCancelled()) || self->m_testTask != *task || self->requestID() != id) return;
        self->m_testResult = result;
        self->m_isTesting = false;
        self->m_testTask.reset();
        Q_EMIT self->changed();
    };
    // OpenRouter lists its models without a key, so a successful listing would not prove the key;
    // it is verified directly instead.
    if (kind() == AIProviderKind::openRouter) {
        *task = AIModelCatalog::verifyOpenRouterKey(provider().endpointURL, keyText(), [publish](std::optional<AIFailure> failure) {
            publish(failure ? TestResult{false, describe(*failure)} : TestResult{true, QStringLiteral("Connected, API key accepted")});
        });
    } else {
        *task = listModels([publish](std::expected<QStringList, AIFailure> models) {
            if (!models) return publish(TestResult{false, describe(models.error())});
            const qsizetype n = models->size();
            // One model gives "Connected, 1 model available"; 0 or 2 use the plural.
            publish(TestResult{true, QStringLiteral("Connected, %1 %2 available").arg(n).arg(n == 1 ? QStringLiteral("model") : QStringLiteral("models"))});
        });
    }
    m_testTask = *task;
}

void EditProviderModel::useThisModel() {
    // Activates the entry before making it the default, since isActiveModel() requires both.
    setActive(true);
    const QString id = provider().id;
    m_config.updateConfig([&](HaldenConfig& c) { c.aiProcessing.defaultProviderId = id; });
}
