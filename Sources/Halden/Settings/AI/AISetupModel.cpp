/*
 * Holds the state behind the AI set-up view and derives its tiles, labels and model lists from it.
 * Provider entries are read from the ConfigManager on demand; only the keys, the running requests
 * and the view's own choices are kept here. Signals from the configuration, the ChatGPT account
 * and the OpenRouter sign-in end in changed(), after which the getters give the new picture.
 * Keyring work runs on a worker and reports back later, so edited keys are tracked to survive a
 * late read. Construction reads no keys; appear() starts that.
 */
#include "Halden/Settings/AI/AISetupModel.h"

#include "Halden/Coordinator/AIWiring.h"
#include "Halden/Settings/AI/AIProcessingPaneModel.h"
#include "Halden/Settings/AI/AIProviderConnection.h"
#include "Halden/Settings/AI/OpenRouterSignIn.h"
#include "HaldenCore/AI/AIEndpoints.h"
#include "HaldenCore/AI/ChatGPTAccount.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/UserDefaults.h"
#include "HaldenCore/Core/WorkerTask.h"
#include "HaldenCore/Services/KeychainManager.h"

#include <QPointer>

namespace {

// The order of the ids counts in the comparison made by configChanged, so reordering the providers
// is a change too.
QStringList providerIds(const HaldenConfig& c) {
    QStringList ids;
    for (const AIProviderEntry& p : c.aiProcessing.providers) ids.append(p.id);
    return ids;
}

} // namespace

AISetupModel::AISetupModel(ConfigManager& config, KeychainManager& keychain, ChatGPTAccount& account,
                           OpenRouterSignIn& openRouter, QObject* parent)
    : QObject(parent), m_config(config), m_keychain(keychain), m_account(account), m_openRouter(openRouter) {
    // The starting point for configChanged: the first configuration signal reloads the keys only
    // if the ids differ from these.
    m_providerIds = providerIds(m_config.config());
    QObject::connect(&m_config, &ConfigManager::configChanged, this, &AISetupModel::configChanged);
    QObject::connect(&m_account, &ChatGPTAccount::emailChanged, this, [this] {
        runFastCheck();
        Q_EMIT changed();
    });
    QObject::connect(&m_account, &ChatGPTAccount::isSigningInChanged, this, &AISetupModel::changed);
    QObject::connect(&m_account, &ChatGPTAccount::keyringStateChanged, this, &AISetupModel::changed);
    QObject::connect(&m_account, &ChatGPTAccount::fastSupportChanged, this, &AISetupModel::changed);
    QObject::connect(&m_openRouter, &OpenRouterSignIn::isSigningInChanged, this, &AISetupModel::changed);
}

AISetupModel::~AISetupModel() {
    // A cancelled request may report at once; nothing of it may reach the view that is going away.
    blockSignals(true);
    // The member is emptied before the cancel, so code that runs during it finds no probe left.
    if (AIRequest probe = std::exchange(m_ollamaProbe, nullptr)) probe->cancel();
}

void AISetupModel::appear() {
    loadAPIKeys();
    // Only a locked keyring is asked again, as it may have been unlocked since; an answer already
    // received is kept.
    if (m_account.keyringState() == KeyringRead::State::locked) m_account.readKeyring();
    // Ends a probe left from an earlier appearance, so that one probe at a time sets the Ollama
    // state.
    if (m_ollamaProbe) m_ollamaProbe->cancel();
    QPointer<AISetupModel> self(this);
    m_ollamaProbe = isOllamaRunning([self](bool running) {
        if (!self) return;
        self->m_ollamaRunning = running;
        Q_EMIT self->changed();
    });
    // Forgets the last combination so that the check below is considered again on each appearance.
    // FastCheck still refuses a second probe for the same sign-in and model.
    m_fastKey.reset();
    runFastCheck();
}

void AISetupModel::configChanged() {
    const QStringList ids = providerIds(m_config.config());
    // A change of name, model or switch leaves the ids alone and so costs no keyring read.
    if (ids != m_providerIds) {
        m_providerIds = ids;
        loadAPIKeys();
    }
    runFastCheck();
    Q_EMIT changed();
}

// Runs after each configuration signal, so it remembers the last pair of account email and model
// and returns early when neither has changed. Without a ChatGPT default the model part is empty
// and no probe starts, but the pair is still stored, so switching back to ChatGPT counts as a
// change.
void AISetupModel::runFastCheck() {
    const auto key = qMakePair(m_account.emailText(), activeChatGPTModel().value_or(QString()));
    if (m_fastKey == key) return;
    m_fastKey = key;
    if (const auto model = activeChatGPTModel()) FastCheck::runIfUnknown(*model, m_account);
}

// Announces the request without comparing it to the old one, so asking for the same provider again
// is signalled again.
void AISetupModel::setConnecting(const std::optional<ConnectRequest>& request) {
    m_connecting = request;
    Q_EMIT connectingChanged();
    Q_EMIT changed();
}

void AISetupModel::setEditingProviderId(const std::optional<QString>& id) {
    if (m_editingProviderId == id) return;
    m_editingProviderId = id;
    Q_EMIT editingProviderIdChanged();
    Q_EMIT changed();
}

void AISetupModel::setShowsMoreProviders(bool on) {
    m_showsMoreProviders = on;
    Q_EMIT changed();
}

void AISetupModel::setConnectError(const std::optional<QString>& error) {
    m_connectError = error;
    Q_EMIT changed();
}

std::optional<AIProviderEntry> AISetupModel::defaultProvider() const {
    return AIWiring::defaultAIProviderEntry(m_config.config().aiProcessing);
}

std::optional<QString> AISetupModel::activeChatGPTModel() const {
    const auto provider = defaultProvider();
    // Matched by the account's fixed entry id, not by kind: an entry with another id gives no
    // model here.
    if (!provider || provider->id != ChatGPTAccount::providerId) return std::nullopt;
    return provider->defaultModel;
}

QString AISetupModel::providerName(const QString& id) const {
    if (const auto p = provider(id)) return AIProcessingPaneModel::providerName(*p);
    return QStringLiteral("provider");
}

// With a key, the entry is added only once the keyring has stored the key, so a failed save leaves
// an error message and an unchanged configuration. Without a key the entry is added at once.
void AISetupModel::connect(const AIProviderEntry& entry, const QString& key) {
    if (key.isEmpty()) {
        AIProviderConnection::add(m_config, entry);
        return;
    }
    QPointer<AISetupModel> self(this);
    ConfigManager* config = &m_config;
    AIProviderConnection::saveKey(m_keychain, key, entry.id, this, [self, config, entry, key](bool stored) {
        if (!self) return;
        if (!stored) {
            self->setConnectError(QStringLiteral("Couldn't save the %1 key to the keyring.").arg(entry.name));
            return;
        }
        // The key goes into the map first, so that a changed() set off by the configuration write
        // already finds it.
        self->m_apiKeys.insert(entry.id, key);
        AIProviderConnection::add(*config, entry);
    });
}

// Changes the text in memory only. The id is not marked as edited, so the next key load replaces
// the text with what the keyring holds.
void AISetupModel::setAPIKeyText(const QString& id, const QString& key) { m_apiKeys.insert(id, key); }

std::optional<AIProviderEntry> AISetupModel::provider(const QString& id) const {
    for (const AIProviderEntry& p : m_config.config().aiProcessing.providers)
        if (p.id == id) return p;
    return std::nullopt;
}

// Replaces the whole entry, its id included. The caller has to pass an entry with the same id, or
// later lookups by the old id miss it.
void AISetupModel::setProvider(const QString& id, const AIProviderEntry& entry) {
    HaldenConfig c = m_config.config();
    for (AIProviderEntry& p : c.aiProcessing.providers) {
        if (p.id != id) continue;
        p = entry;
        m_config.setConfig(c);
        return;
    }
}

// Shows the new key at once and writes it in the background; an empty key means delete. Marking
// the id as edited makes a key load that is already under way keep this text instead of bringing
// back the old one.
void AISetupModel::saveAPIKey(const QString& key, const QString& id) {
    m_apiKeys.insert(id, key);
    m_editedKeyIds.insert(id);
    KeychainManager* keychain = &m_keychain;
    // Taken now, because the provider may have been removed by the time a failure is reported.
    const QString name = providerName(id);
    const bool deleting = key.isEmpty();
    QPointer<AISetupModel> self(this);
    AIProviderKeyWrites::submit(
        this, [keychain, key, id, deleting] { return deleting ? keychain->deleteKey(id) : keychain->saveKey(key, id); },
        [self, id, name, deleting](bool ok) {
            if (!self || ok) return;
            // Not shown as saved: the next key load shows what the keyring really holds.
            self->m_editedKeyIds.remove(id);
            self->setConnectError(deleting ? QStringLiteral("Couldn't remove the %1 key from the keyring.").arg(name)
                                           : QStringLiteral("Couldn't save the %1 key to the keyring.").arg(name));
        });
    Q_EMIT changed();
}

void AISetupModel::removeProvider(const QString& id) {
    // For ChatGPT the removal is left to the account's sign-out, with no configuration or keyring
    // write made here. A sign-out that could not be confirmed as revoked switches the footnote to
    // its warning.
    if (id == ChatGPTAccount::providerId) {
        QPointer<AISetupModel> self(this);
        m_account.signOut([self](bool revoked) {
            if (!self) return;
            self->m_revocationUnconfirmed = !revoked;
            Q_EMIT self->changed();
        });
        return;
    }
    // Read before the entry goes; afterwards providerName would only give "provider".
    const QString name = providerName(id);
    // One write: the entry goes and the default follows.
    m_config.updateConfig([&](HaldenConfig& c) { c.aiProcessing.removeProvider(id); });
    KeychainManager* keychain = &m_keychain;
    QPointer<AISetupModel> self(this);
    AIProviderKeyWrites::submit(this, [keychain, id] { return keychain->deleteKey(id); }, [self, name](bool ok) {
        if (self && !ok) self->setConnectError(QStringLiteral("Couldn't remove the %1 key from the keyring.").arg(name));
    });
    m_apiKeys.remove(id);
    Q_EMIT changed();
}

// Reads the keys of all configured providers in one job on the worker, from a copy of the entries,
// and replaces the whole map with the result. Keys of providers no longer configured drop out that
// way, unless they are marked as edited.
void AISetupModel::loadAPIKeys() {
    const QList<AIProviderEntry> entries = m_config.config().aiProcessing.providers;
    struct KeysRead {
        QMap<QString, QString> keys;
        bool locked = false;
    };
    KeychainManager::onKeyringWorker<KeysRead>(
        this,
        [keychain = m_keychain, entries] {
            KeysRead read;
            for (const AIProviderEntry& e : entries) {
                const SecretRead key = keychain.readKey(e.id);
                // One locked key is enough to report the whole read as locked, even if other keys
                // were readable.
                read.locked = read.locked || KeyringRead::isLocked(key);
                if (const auto secret = KeyringRead::secret(key)) read.keys.insert(e.id, *secret);
            }
            return read;
        },
        [this](KeysRead read) {
            // Edited keys win over what was read. If the keyring still gave "old" while the user
            // has entered "new", the map keeps "new"; a key edited to empty stays empty as well.
            for (auto it = m_apiKeys.cbegin(); it != m_apiKeys.cend(); ++it)
                if (m_editedKeyIds.contains(it.key())) read.keys.insert(it.key(), it.value());
            m_apiKeys = read.keys;
            m_keysState = read.locked ? KeyringRead::State::locked : KeyringRead::State::answered;
            Q_EMIT changed();
        });
}

// Model and default provider change in a single write, so no listener sees the new provider with
// its former model. An unknown provider id changes neither.
void AISetupModel::selectDefault(const QString& providerId, const QString& model) {
    HaldenConfig c = m_config.config();
    for (AIProviderEntry& p : c.aiProcessing.providers) {
        if (p.id != providerId) continue;
        p.defaultModel = model;
        c.aiProcessing.defaultProviderId = providerId;
        m_config.setConfig(c);
        return;
    }
}

void AISetupModel::signInChatGPT() {
    QPointer<AISetupModel> self(this);
    m_account.signIn([self](const QString& error) {
        if (self) self->setConnectError(error);
    });
}

// Separates "nothing usable" from "something usable but not chosen". When no default is found, one
// provider that is switched on is enough for noActive; if all are off, the result is none, the
// same as with no providers.
AISetupModel::ActiveModelCase AISetupModel::activeModelCase() const {
    if (defaultProvider()) return ActiveModelCase::active;
    const auto& providers = m_config.config().aiProcessing.providers;
    if (std::any_of(providers.begin(), providers.end(), [](const AIProviderEntry& p) { return p.isActive; }))
        return ActiveModelCase::noActive;
    return ActiveModelCase::none;
}

QString AISetupModel::activeModelTitle() const {
    switch (activeModelCase()) {
    case ActiveModelCase::active: return QStringLiteral("Active Model");
    case ActiveModelCase::noActive: return QStringLiteral("No Active Model");
    case ActiveModelCase::none: return QStringLiteral("No Model Connected");
    }
    return {};
}

QString AISetupModel::activeModelSubtitle() const {
    switch (activeModelCase()) {
    case ActiveModelCase::active: return QStringLiteral("Used by AI actions unless an action picks its own.");
    case ActiveModelCase::noActive: return QStringLiteral("The default provider is turned off. Choose another model.");
    case ActiveModelCase::none:
        return QStringLiteral("Sign in or paste an API key below to start using AI actions. Until then their shortcuts "
                              "stay with your other applications.");
    }
    return {};
}

QString AISetupModel::activeModelLabel() const {
    const auto provider = defaultProvider();
    if (!provider) return QStringLiteral("Choose Model");
    return provider->name + QStringLiteral(" \u00B7 ") + AIProviderKind::displayName(provider->defaultModel);
}

bool AISetupModel::showsFastBadge() const {
    const auto provider = defaultProvider();
    if (!provider || AIProviderKind(*provider) != AIProviderKind::chatGPT || !ChatGPTAccount::isFastModeOn()) return false;
    // A model whose fast support has not been learnt yet counts as not fast, so the badge appears
    // only after a positive result.
    return m_account.fastSupport().value(provider->defaultModel, false);
}

// One group for each provider that is switched on. The provider's own model list comes first; the
// kind's curated models stand in only when that list is empty.
QList<ModelGroup> AISetupModel::modelGroups() const {
    QList<ModelGroup> groups;
    for (const AIProviderEntry& p : m_config.config().aiProcessing.providers) {
        if (!p.isActive) continue;
        const AIProviderKind kind(p);
        ModelGroup g{p.id, p.name, kind, p.models};
        if (g.models.isEmpty())
            for (const AIProviderKind::Model& m : kind.curatedModels()) g.models.append(m.id);
        // Keeps the chosen model selectable even when the list lacks it: models "a", "b" with
        // default "c" give "c", "a", "b".
        if (!p.defaultModel.isEmpty() && !g.models.contains(p.defaultModel)) g.models.prepend(p.defaultModel);
        groups.append(g);
    }
    return groups;
}

std::optional<ModelSelection> AISetupModel::modelSelection() const {
    const auto provider = defaultProvider();
    if (!provider) return std::nullopt;
    return ModelSelection{provider->id, provider->defaultModel};
}

// Goes through the kinds in their fixed order and takes the first entry of each out of the
// remaining ones. What is left, such as a second entry of the same kind and all custom ones,
// follows in configuration order, and an empty custom tile closes the grid. With two OpenAI
// entries, the first fills the OpenAI tile and the second comes after all the kinds.
QList<GridTile> AISetupModel::gridTiles() const {
    QList<AIProviderEntry> remaining = m_config.config().aiProcessing.providers;
    QList<GridTile> tiles;
    for (const AIProviderKind& kind : AIProviderKind::allCases()) {
        if (kind == AIProviderKind::custom) continue;
        std::optional<AIProviderEntry> found;
        for (qsizetype i = 0; i < remaining.size(); ++i)
            if (AIProviderKind(remaining[i]) == kind) {
                found = remaining.takeAt(i);
                break;
            }
        // A less common kind stays hidden until more providers are asked for, but never when it is
        // already set up.
        if (!kind.isCommon() && !m_showsMoreProviders && !found) continue;
        // Without a client ID, a new sign-in cannot be offered; an existing entry keeps its tile
        // so that it can still be opened.
        if (kind == AIProviderKind::chatGPT && !found && !offersChatGPTSignIn()) continue;
        tiles.append({kind, found});
    }
    for (const AIProviderEntry& e : remaining) tiles.append({AIProviderKind(e), e});
    tiles.append({AIProviderKind::custom, std::nullopt});
    return tiles;
}

bool AISetupModel::isSignedOut(const GridTile& tile) const {
    // Requires an answered keyring: while it is being read or is locked, a missing email does not
    // yet mean signed out.
    return tile.kind == AIProviderKind::chatGPT && tile.entry && m_account.keyringState() == KeyringRead::State::answered &&
           !m_account.email();
}

// The order of the checks decides. A running ChatGPT sign-in comes before anything else, then an
// unread or locked keyring, then being signed out, and only then the entry's own switch and model.
TileStatus AISetupModel::tileStatus(const GridTile& tile) const {
    using C = TileStatus::Case;
    if (tile.kind == AIProviderKind::chatGPT && m_account.isSigningIn()) return {C::signingIn, {}};
    if (tile.kind == AIProviderKind::chatGPT && tile.entry && m_account.keyringState() != KeyringRead::State::answered)
        return {C::detail, m_account.keyringState() == KeyringRead::State::reading ? QStringLiteral("Reading the keyring…")
                                                                                   : QStringLiteral("Keyring Locked")};
    if (isSignedOut(tile)) return {C::detail, QStringLiteral("Signed Out")};
    if (tile.entry) {
        if (!tile.entry->isActive) return {C::detail, QStringLiteral("Off")};
        if (!tile.entry->defaultModel.isEmpty()) return {C::detail, AIProviderKind::displayName(tile.entry->defaultModel)};
        return {C::detail, QStringLiteral("No Model")};
    }
    // From here on the tile has no entry, so the text is about how the kind can be connected.
    if (tile.kind == AIProviderKind::ollama)
        return m_ollamaRunning ? TileStatus{C::detail, QStringLiteral("Running on this computer")} : TileStatus{C::method, {}};
    if (tile.kind == AIProviderKind::openRouter && m_openRouter.isSigningIn()) return {C::signingIn, {}};
    return {C::method, {}};
}

QString AISetupModel::tileTitle(const GridTile& tile) const {
    if (!tile.entry) return tile.kind.name();
    return tile.entry->name.isEmpty() ? QStringLiteral("Untitled Provider") : tile.entry->name;
}

bool AISetupModel::tileIsActiveModel(const GridTile& tile) const {
    const auto provider = defaultProvider();
    // A signed-out ChatGPT entry can still be the default in the configuration, but is not marked
    // as the active model.
    return tile.entry && provider && provider->id == tile.entry->id && !isSignedOut(tile);
}

// A click first clears the last error and the sign-out warning. A configured provider opens for
// editing; otherwise OpenRouter and ChatGPT start their sign-in, and the other kinds open the
// connect sheet.
void AISetupModel::selectTile(const GridTile& tile) {
    m_connectError.reset();
    m_revocationUnconfirmed = false;
    QPointer<AISetupModel> self(this);
    const auto onError = [self](const QString& error) {
        if (self) self->setConnectError(error);
    };
    if (tile.entry) {
        setEditingProviderId(tile.entry->id);
    } else if (tile.kind == AIProviderKind::openRouter) {
        m_openRouter.signIn(onError);
    } else if (tile.kind == AIProviderKind::chatGPT) {
        if (offersChatGPTSignIn()) m_account.signIn(onError);
    } else {
        setConnecting(ConnectRequest{QUuid::createUuid(), tile.kind, QString()});
    }
    Q_EMIT changed();
}

void AISetupModel::cancelTileSignIn(const GridTile& tile) {
    if (tile.kind == AIProviderKind::chatGPT) m_account.cancelSignIn();
    else m_openRouter.cancelSignIn();
}

// Clicking an OpenRouter tile without an entry starts the sign-in, so this is the separate way to
// a sheet where its key can be entered.
void AISetupModel::pasteKeyInstead() {
    setConnecting(ConnectRequest{QUuid::createUuid(), AIProviderKind::openRouter, QString()});
}

QString AISetupModel::footnote() const {
    if (m_revocationUnconfirmed)
        return QStringLiteral("Signed out on this computer, but OpenAI didn't confirm the session was revoked. "
                              "You can disconnect Quorlin in ChatGPT settings.");
    return QStringLiteral("Click a connected provider to change its model or remove it. Dictation's AI pass uses your default provider.");
}

bool AISetupModel::offersChatGPTSignIn() { return AIEndpoints::chatGPTSignInConfigured(); }

QString AISetupModel::chatGPTClientId() { return AIEndpoints::chatGPTRegistrationClientId(); }

void AISetupModel::setChatGPTClientId(const QString& id) {
    const QString trimmed = id.trimmed();
    if (trimmed == chatGPTClientId()) return;
    // Blank input removes the stored setting instead of saving an empty one.
    if (trimmed.isEmpty()) UserDefaults::shared().remove(AIEndpoints::chatGPTClientIdKey);
    else UserDefaults::shared().setValue(AIEndpoints::chatGPTClientIdKey, trimmed);
    Q_EMIT changed();
}

QString AISetupModel::chatGPTSignInNote() const {
    if (offersChatGPTSignIn()) return {};
    return QStringLiteral("Sign in with ChatGPT needs the client ID that OpenAI issues for an application; none is set "
                          "(Advanced, below). Until one is, connect OpenAI with an API key.");
}

QString AISetupModel::methodLabel(AIProviderKind kind) {
    switch (kind.method()) {
    case AIProviderKind::Method::signIn: return QStringLiteral("Sign In");
    case AIProviderKind::Method::apiKey: return QStringLiteral("API Key");
    case AIProviderKind::Method::local: return QStringLiteral("Local");
    case AIProviderKind::Method::custom: return QStringLiteral("Any Endpoint");
    }
    return {};
}

void AISetupModel::setPastedKey(const QString& text) {
    // Measured before the text is replaced. Growth by more than one character is taken as a paste:
    // going from 0 to 40 may open the sheet, typing from 10 to 11 only updates the matches.
    const qsizetype before = m_pastedKey.size();
    m_pastedKey = text;
    detectPastedKey(text.size() - before > 1);
    Q_EMIT changed();
}

void AISetupModel::detectPastedKey(bool openingMatch) {
    m_pasteMatches = AIProviderKind::detect(m_pastedKey);
    // Opens the sheet only for a single match. With several, the matches stay and pasteMessage
    // asks the user to choose.
    if (openingMatch && m_pasteMatches.size() == 1) openPasteSheet(m_pasteMatches.first());
    Q_EMIT changed();
}

void AISetupModel::pasteFromClipboard(const QString& clipboardText) {
    m_pastedKey = clipboardText;
    // Clipboard text counts as a paste whatever its length, so the size comparison of setPastedKey
    // is skipped.
    detectPastedKey(true);
}

// The kind has to be passed by value: detectPastedKey hands over the first element of
// m_pasteMatches, and that list is cleared here. The key is copied and the field emptied before
// setConnecting emits, so listeners find the sheet's request and an empty paste field.
void AISetupModel::openPasteSheet(AIProviderKind kind) {
    const QString key = m_pastedKey.trimmed();
    m_pastedKey.clear();
    m_pasteMatches.clear();
    setConnecting(ConnectRequest{QUuid::createUuid(), kind, key});
}

QString AISetupModel::pasteMessage() const {
    if (m_pasteMatches.size() == 1) return QStringLiteral("This looks like a %1 key.").arg(m_pasteMatches.first().name());
    if (m_pasteMatches.size() >= 2) {
        // All candidates are named, so three matches read "A or B or C".
        QStringList names;
        for (const AIProviderKind& k : m_pasteMatches) names.append(k.name());
        return QStringLiteral("This key could be for %1. Which one?").arg(names.join(QStringLiteral(" or ")));
    }
    if (!m_pastedKey.isEmpty()) return QStringLiteral("Quorlin doesn't recognize this key. Choose its provider below.");
    return {};
}
