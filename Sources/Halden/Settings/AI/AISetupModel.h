#pragma once

#include "Halden/Settings/AI/ModelPickerModel.h"
#include "HaldenCore/AI/AIProviderKind.h"
#include "HaldenCore/AI/AIRequest.h"
#include "HaldenCore/Sections/AIProcessingConfig.h"
#include "HaldenCore/Services/KeychainManager.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <QUuid>

#include <optional>

class ChatGPTAccount;
class ConfigManager;
class OpenRouterSignIn;

// A request to open the connect page of one kind; a fresh id for each, so two requests are two pages.
struct ConnectRequest {
    QUuid id;
    AIProviderKind kind = AIProviderKind::custom;
    QString key;
};

// One cell of the provider grid: a kind not configured yet, or a configured entry.
struct GridTile {
    AIProviderKind kind = AIProviderKind::custom;
    std::optional<AIProviderEntry> entry;
    QString id() const { return entry ? entry->id : QStringLiteral("connect.") + kind.rawValue(); }
};

// What a tile shows under its title.
struct TileStatus {
    enum class Case { detail, method, signingIn };
    Case kind = Case::method;
    QString text; // detail only
    bool operator==(const TileStatus&) const = default;
};

// The logic of the "AI Setup" tab: the keys of the configured providers, the connect and edit requests, the
// provider grid, the pasted-key field and the active model. Every configuration write assigns the whole value;
// keyring reads and the view's own writes run on the keyring worker. Main thread.
class AISetupModel : public QObject {
    Q_OBJECT
public:
    AISetupModel(ConfigManager& config, KeychainManager& keychain, ChatGPTAccount& account, OpenRouterSignIn& openRouter,
                 QObject* parent = nullptr);
    ~AISetupModel() override;

    ConfigManager& configManager() const { return m_config; }
    ChatGPTAccount& account() const { return m_account; }
    OpenRouterSignIn& openRouter() const { return m_openRouter; }

    // The view came on screen: key loading, the local-server probe and the fast-mode probe.
    void appear();

    // State.
    const QMap<QString, QString>& apiKeys() const { return m_apiKeys; }
    // Whether the keys are still read from the keyring, were read, or the keyring is locked.
    KeyringRead::State keysState() const { return m_keysState; }
    const QSet<QString>& editedKeyIds() const { return m_editedKeyIds; }
    const std::optional<ConnectRequest>& connecting() const { return m_connecting; }
    void setConnecting(const std::optional<ConnectRequest>& request);
    const std::optional<QString>& editingProviderId() const { return m_editingProviderId; }
    void setEditingProviderId(const std::optional<QString>& id);
    bool showsMoreProviders() const { return m_showsMoreProviders; }
    void setShowsMoreProviders(bool on);
    bool ollamaRunning() const { return m_ollamaRunning; }
    const std::optional<QString>& connectError() const { return m_connectError; }
    void setConnectError(const std::optional<QString>& error);
    bool revocationUnconfirmed() const { return m_revocationUnconfirmed; }

    // Derived.
    std::optional<AIProviderEntry> defaultProvider() const;
    std::optional<QString> activeChatGPTModel() const;

    // Connect flow: the key into the keyring first, then the entry; a refused key adds nothing.
    void connect(const AIProviderEntry& entry, const QString& key);
    // The edit page's key and entry.
    QString apiKey(const QString& id) const { return m_apiKeys.value(id); }
    void setAPIKeyText(const QString& id, const QString& key);
    std::optional<AIProviderEntry> provider(const QString& id) const;
    void setProvider(const QString& id, const AIProviderEntry& entry);
    // Records the key and queues its write (an empty key deletes the item).
    void saveAPIKey(const QString& key, const QString& id);
    void removeProvider(const QString& id);
    void loadAPIKeys();
    void selectDefault(const QString& providerId, const QString& model);
    void signInChatGPT();

    // Active-model card.
    enum class ActiveModelCase { active, noActive, none };
    ActiveModelCase activeModelCase() const;
    QString activeModelTitle() const;
    QString activeModelSubtitle() const;
    QString activeModelLabel() const; // the picker's label ("Choose Model" without a default provider)
    bool showsFastBadge() const;
    QList<ModelGroup> modelGroups() const;
    std::optional<ModelSelection> modelSelection() const;

    // Provider grid.
    QList<GridTile> gridTiles() const;
    bool isSignedOut(const GridTile& tile) const;
    TileStatus tileStatus(const GridTile& tile) const;
    QString tileTitle(const GridTile& tile) const;
    bool tileIsConnected(const GridTile& tile) const { return tile.entry && !isSignedOut(tile); }
    bool tileIsActiveModel(const GridTile& tile) const;
    bool tileOffersPasteKey(const GridTile& tile) const { return !tile.entry && tile.kind == AIProviderKind::openRouter; }
    void selectTile(const GridTile& tile);
    void cancelTileSignIn(const GridTile& tile);
    void pasteKeyInstead();
    QString footnote() const;
    static QString methodLabel(AIProviderKind kind);

    // Sign in with ChatGPT: offered only while a client id is set (the connect section's Advanced field); without
    // one the OpenAI API key is the way, and the note says why. Empty while the sign-in is offered.
    static bool offersChatGPTSignIn();
    static QString chatGPTClientId();
    void setChatGPTClientId(const QString& id);
    QString chatGPTSignInNote() const;

    // Pasted-key field.
    const QString& pastedKey() const { return m_pastedKey; }
    const QList<AIProviderKind>& pasteMatches() const { return m_pasteMatches; }
    // Each edit of the field: a jump of more than one character (a paste) opens a single match at once.
    void setPastedKey(const QString& text);
    void detectPastedKey(bool openingMatch);
    void pasteFromClipboard(const QString& clipboardText);
    void openPasteSheet(AIProviderKind kind);
    // The line under the field; empty when none shows.
    QString pasteMessage() const;

Q_SIGNALS:
    void changed();
    // A new connect request (open its page) and the edit request (open or close the page).
    void connectingChanged();
    void editingProviderIdChanged();

private:
    void configChanged();
    void runFastCheck();
    QString providerName(const QString& id) const;

    ConfigManager& m_config;
    KeychainManager& m_keychain;
    ChatGPTAccount& m_account;
    OpenRouterSignIn& m_openRouter;

    QMap<QString, QString> m_apiKeys;
    KeyringRead::State m_keysState = KeyringRead::State::reading;
    QSet<QString> m_editedKeyIds;
    std::optional<ConnectRequest> m_connecting;
    std::optional<QString> m_editingProviderId;
    bool m_showsMoreProviders = false;
    QString m_pastedKey;
    QList<AIProviderKind> m_pasteMatches;
    bool m_ollamaRunning = false;
    std::optional<QString> m_connectError;
    bool m_revocationUnconfirmed = false;

    QStringList m_providerIds;
    std::optional<QPair<QString, QString>> m_fastKey;
    AIRequest m_ollamaProbe;
};
