/*
 * Holds the state of connecting one AI provider and checks the endpoint and key as they are
 * edited. Each edit to either goes through restartCheck(), which waits a moment, then runCheck()
 * asks the server and finish() stores the outcome. A generation number ties an answer to the input
 * it was asked for, so late answers are dropped. Views listen to changed() and read the texts,
 * model choices and canConnect() from the result. No check runs until start() is called.
 */
#include "Halden/Settings/AI/ConnectProviderModel.h"

#include "AITextProcessing/AIModelCatalog.h"
#include "Halden/Settings/AI/AIProcessingPaneModel.h"

#include <QPointer>
#include <QUrl>

// The name starts blank for a custom provider, and canConnect() then demands one; other kinds
// start with their own name. A key passed in is only stored here, not yet checked.
ConnectProviderModel::ConnectProviderModel(AIProviderKind kind, const QString& initialKey, QObject* parent)
    : QObject(parent), m_kind(kind), m_name(kind == AIProviderKind::custom ? QString() : kind.name()),
      m_endpointURL(kind.endpointURL()), m_apiKey(initialKey) {
    m_wait.setSingleShot(true);
    m_wait.setTimerType(Qt::PreciseTimer);
    m_wait.setInterval(checkDelayMs);
    QObject::connect(&m_wait, &QTimer::timeout, this, &ConnectProviderModel::runCheck);
}

ConnectProviderModel::~ConnectProviderModel() {
    blockSignals(true); // a cancelled check may report at once; the page is going away
    ++m_generation;     // and its answer is stale
    if (AIRequest request = std::exchange(m_request, nullptr)) request->cancel();
}

void ConnectProviderModel::start() {
    m_started = true;
    restartCheck();
}

void ConnectProviderModel::setName(const QString& name) {
    m_name = name;
    Q_EMIT changed();
}

void ConnectProviderModel::setEndpointURL(const QString& url) {
    // An unchanged value must not restart the check, or it would throw away a result that still
    // holds.
    if (url == m_endpointURL) return;
    m_endpointURL = url;
    restartCheck();
}

void ConnectProviderModel::setAPIKey(const QString& key) {
    if (key == m_apiKey) return;
    m_apiKey = key;
    restartCheck();
}

// The check covers the endpoint and key, not the model, so choosing one doesn't restart it.
void ConnectProviderModel::setModel(const QString& model) {
    m_model = model;
    Q_EMIT changed();
}

// Kinds whose check may run with an empty key. Custom is among them but still has a key field,
// which is why isStatusOnly() is a separate question.
bool ConnectProviderModel::isKeyless() const {
    return m_kind == AIProviderKind::chatGPT || m_kind == AIProviderKind::ollama || m_kind == AIProviderKind::custom;
}

bool ConnectProviderModel::isStatusOnly() const {
    return m_kind == AIProviderKind::chatGPT || m_kind == AIProviderKind::ollama;
}

QString ConnectProviderModel::title(AIProviderKind kind) {
    return kind == AIProviderKind::custom ? QStringLiteral("Add Custom Provider") : QStringLiteral("Connect ") + kind.name();
}

QString ConnectProviderModel::keyFieldLabel() const {
    if (isStatusOnly()) return QStringLiteral("Status");
    return m_kind == AIProviderKind::custom ? QStringLiteral("API Key (Optional)") : QStringLiteral("API Key");
}

void ConnectProviderModel::setCheck(KeyCheck check) {
    m_check = std::move(check);
    Q_EMIT changed();
}

void ConnectProviderModel::restartCheck() {
    // A new identity: the previous run ends without touching the state.
    ++m_generation;
    // Takes back permission to connect a custom provider until the new endpoint or key has been
    // answered.
    m_serverAnswered = false;
    m_wait.stop();
    // The member is emptied before cancel(), which may report at once. The generation has already
    // moved on, so such a report is ignored.
    if (AIRequest old = std::exchange(m_request, nullptr)) old->cancel();
    if (!m_started) return Q_EMIT changed();
    const QString key = m_apiKey.trimmed();
    // Nothing to ask yet. The model list is cleared here, whereas during a new check the previous
    // list stays until the answer arrives.
    if (m_endpointURL.trimmed().isEmpty() || (!isKeyless() && key.isEmpty())) {
        m_models.clear();
        return setCheck({KeyCheck::Case::idle, {}});
    }
    setCheck({KeyCheck::Case::checking, {}});
    // Each edit stops and restarts the single-shot timer, so ten quick keystrokes lead to one
    // check, after the last of them.
    m_wait.start();
}

// Lists the models, and for OpenRouter verifies the key first: a failure there ends the check
// without listing. Both callbacks hold a QPointer and the generation, since an answer can arrive
// after this object is gone or its input has changed. The second request replaces the first in
// m_request, so a cancel reaches the one that is running.
void ConnectProviderModel::runCheck() {
    const quint64 generation = m_generation;
    const QString key = m_apiKey.trimmed();
    const QString endpoint = m_endpointURL;
    QPointer<ConnectProviderModel> self(this);
    const auto list = [self, generation, endpoint, key] {
        if (!self || self->m_generation != generation) return;
        self->m_request = AIModelCatalog::fetch(endpoint, key, self->m_kind.usesAnthropicAuthentication(),
                                                [self, generation](std::expected<QStringList, AIFailure> models) {
                                                    if (self) self->finish(generation, models);
                                                });
    };
    if (m_kind == AIProviderKind::openRouter) {
        m_request = AIModelCatalog::verifyOpenRouterKey(endpoint, key, [self, generation, list](std::optional<AIFailure> failure) {
            if (!self || self->m_generation != generation) return;
            if (failure) return self->finish(generation, std::unexpected(*failure));
            list();
        });
        return;
    }
    list();
}

namespace {

// The server spoke HTTP but listed no models: a custom server may still serve a model typed by hand.
bool answeredWithoutList(const AIFailure& failure) {
    const auto* error = std::get_if<AIProviderError>(&failure);
    return error && (error->kind == AIProviderError::Case::apiError || error->kind == AIProviderError::Case::invalidResponse);
}

} // namespace

void ConnectProviderModel::finish(quint64 generation, const std::expected<QStringList, AIFailure>& models) {
    if (generation != m_generation) return; // stale: the endpoint or key changed meanwhile
    m_request.reset();
    // Kept apart from the check result: an API error shows as failed, yet proves that a server is
    // there.
    m_serverAnswered = models.has_value() || answeredWithoutList(models.error());
    if (!models) {
        m_models.clear();
        return setCheck({KeyCheck::Case::failed, m_kind == AIProviderKind::ollama
                                                     ? QStringLiteral("Ollama isn't running. Start it, then try again.")
                                                     : describe(models.error())});
    }
    m_models = *models;
    const auto current = m_model.isEmpty() ? std::nullopt : std::optional<QString>(m_model);
    // The current model is passed along so the recommendation can take it into account; with no
    // recommendation, m_model stays as it was.
    if (const auto recommended = m_kind.recommendedModel(m_models, current)) m_model = *recommended;
    // An empty list counts as failed, but m_serverAnswered is already true, so a custom provider
    // can still connect with a typed model.
    if (m_models.isEmpty()) return setCheck({KeyCheck::Case::failed, QStringLiteral("No models were returned by this provider.")});
    setCheck({KeyCheck::Case::verified, {}});
}

QString ConnectProviderModel::statusText() const {
    switch (m_check.kind) {
    case KeyCheck::Case::idle: {
        const auto page = m_kind.apiKeyPage();
        // The hint to create a key appears only for a kind that needs one and has a key page, and
        // only while the field is empty.
        if (isKeyless() || !page || !m_apiKey.isEmpty()) return {};
        const QString host = page->host().isEmpty() ? m_kind.name() : page->host();
        return QStringLiteral("Create a key on %1, then paste it here.").arg(host);
    }
    case KeyCheck::Case::checking:
        return m_kind == AIProviderKind::ollama ? QStringLiteral("Looking for Ollama…") : QStringLiteral("Checking connection…");
    case KeyCheck::Case::verified:
        return (isKeyless() ? QStringLiteral("Connected · %1 models available") : QStringLiteral("Key works · %1 models available"))
            .arg(m_models.size());
    case KeyCheck::Case::failed: return m_check.message;
    }
    return {};
}

// Keeps the curated order, not the server's. segmentLabels() and showsRecommendedNote() both rely
// on which entry comes first.
QList<AIProviderKind::Model> ConnectProviderModel::curatedInList() const {
    QList<AIProviderKind::Model> out;
    for (const AIProviderKind::Model& m : m_kind.curatedModels())
        if (m_models.contains(m.id)) out.append(m);
    return out;
}

// Tested in order: two or more curated models on offer give segments for any kind. Otherwise a
// custom provider gets a picker, or a text field when no list came; the rest show the chosen model
// or a hint.
ConnectProviderModel::ModelChoice ConnectProviderModel::modelChoice() const {
    if (curatedInList().size() >= 2) return ModelChoice::segmented;
    if (m_kind == AIProviderKind::custom) return m_models.isEmpty() ? ModelChoice::textField : ModelChoice::picker;
    return m_model.isEmpty() ? ModelChoice::hint : ModelChoice::chosenText;
}

QStringList ConnectProviderModel::segmentLabels() const {
    QStringList labels;
    // The first entry is labelled Fast and each later one Quality, so the label depends on
    // position alone.
    for (const AIProviderKind::Model& m : curatedInList())
        labels.append((labels.isEmpty() ? QStringLiteral("Fast \u00B7 ") : QStringLiteral("Quality \u00B7 ")) + m.name);
    return labels;
}

QString ConnectProviderModel::modelText() const {
    if (!m_model.isEmpty()) return AIProviderKind::displayName(m_model);
    return isStatusOnly() ? QStringLiteral("Models appear once the connection is checked.") : QStringLiteral("Paste a key to load models.");
}

bool ConnectProviderModel::showsRecommendedNote() const {
    const auto curated = curatedInList();
    return !curated.isEmpty() && m_model == curated.first().id;
}

QString ConnectProviderModel::modelPickerLabel() const {
    return m_model.isEmpty() ? QStringLiteral("Choose a Model") : AIProviderKind::displayName(m_model);
}

// A custom provider doesn't need a verified check, only a server that answered, plus a name,
// endpoint and model. For example, an API error with all three filled in allows connecting, while
// a failure to reach the server doesn't.
bool ConnectProviderModel::canConnect() const {
    if (m_kind == AIProviderKind::custom)
        return m_serverAnswered && !m_name.trimmed().isEmpty() && !m_endpointURL.trimmed().isEmpty() &&
               !m_model.trimmed().isEmpty();
    return m_check.kind == KeyCheck::Case::verified && !m_model.trimmed().isEmpty();
}

// Meant for when canConnect() is true, as nothing is validated here. A new identifier is requested
// per call, so calling twice describes two entries. Without a server list the typed model becomes
// the only one listed. The key is returned beside the entry, not inside it.
QPair<AIProviderEntry, QString> ConnectProviderModel::connection() const {
    const QString model = m_model.trimmed();
    AIProviderEntry entry{AIProcessingPaneModel::newIdentifier(), m_name.trimmed(), m_endpointURL.trimmed(),
                          m_models.isEmpty() ? QStringList{model} : m_models, model, true};
    return {entry, m_apiKey.trimmed()};
}
