#pragma once

#include "CommandPalette/Integrations/HomeAssistantCatalog.h"
#include "CommandPalette/Integrations/IntegrationHTTPClient.h"
#include "HaldenCore/Palette/HaldenModule.h"
#include "HaldenCore/Sections/HomeAssistantConfig.h"
#include "HaldenCore/Services/KeychainManager.h"

#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

class HaldenHUD;

// Entities per domain of the last fetch, for the settings pane.
struct HADomainCount {
    QString domain;
    QString displayName;
    int count = 0;
    bool isSupported = false;
    QString iconSystemName;
    bool operator==(const HADomainCount&) const = default;
};

// Why a state fetch failed.
struct HomeAssistantError {
    enum class Kind { transport, userAuthenticationRequired, badServerResponse, decoding, keyringLocked };
    Kind kind = Kind::transport;
    QString detail; // transport: the client's words; a refused status: "HTTP 401 Unauthorized"
    int status = 0; // an answer's status code
    // A sentence for people and the log: "Could not connect to …: Connection refused.", "HTTP 401 Unauthorized."...
    QString description() const;
    FetchProblem problem() const { return {description(), FetchProblem::refusesCredentials(status)}; }
    // An answer whose status is not the one asked for: 401 is userAuthenticationRequired, any other badServerResponse.
    static HomeAssistantError ofStatus(const ServiceResponse& response);
};

// The user's Home Assistant entities as palette items; an executed item becomes a service call. Main thread only.
class HomeAssistantModule : public QObject, public HaldenModuleBase {
    Q_OBJECT
public:
    static inline const QString moduleId = QStringLiteral("homeAssistant");
    static inline const QString tokenAccount = QStringLiteral("homeassistant.token");
    static constexpr int requestTimeoutMs = 15000;
    // Every entity's state with its attributes: large installations send several MiB.
    static constexpr qint64 maxStatesBytes = qint64(32) << 20;

    using FetchOutcome = Result<int, HomeAssistantError>;

    // The token lookup may block (a locked keyring): it runs on the keyring worker, never on the main thread.
    struct Dependencies {
        std::function<SecretRead()> tokenProvider;
        HaldenHUD* hud = nullptr; // outcomes of service calls; none: the shared display
        int timeoutMs = requestTimeoutMs;
        static Dependencies standard();
    };

    explicit HomeAssistantModule(Dependencies dependencies = Dependencies::standard(), QObject* parent = nullptr);

    QString id() const override { return moduleId; }
    QString displayName() const override { return QStringLiteral("Home Assistant"); }
    void activate() override;
    void deactivate() override;
    QList<ShortcutBinding> registerShortcuts() override { return {}; }
    QList<CommandItem> commandPaletteItems() override { return m_cachedItems; }
    void handleShortcut(const QString& id) override;

    // The "homeAssistant" section, handed in at start and on each change; fetches and service calls read it.
    void apply(const HomeAssistantConfig& section) { m_config = section; }
    const HomeAssistantConfig& config() const { return m_config; }

    // The coalesced refresh: returns at once when a fetch runs; that one then fetches once more.
    void refreshEntities();
    // The stored token, read off the main thread; `done` runs on `context`'s thread.
    void readToken(QObject* context, std::function<void(SecretRead)> done) const;
    // Stores the trimmed token (removes it when nothing is left) on the keyring worker, before any read asked
    // for afterwards.
    void saveToken(const QString& token);
    // The last fetch could not read the token: the keyring is locked or does not answer.
    bool isKeyringLocked() const { return m_keyringLocked; }
    // Why the last fetch failed; none when it fetched (or had no address or token).
    std::optional<FetchProblem> lastFetchProblem() const { return m_lastFetchProblem; }

    int entityCount() const { return int(m_cachedItems.size()); }
    // The server listed its states at the last fetch (the entity list may still be empty).
    bool hasFetchedStates() const { return m_hasFetchedStates; }
    const QList<HADomainCount>& discoveredDomainCounts() const { return m_discoveredDomainCounts; }
    const QList<HAEntityInfo>& discoveredEntities() const { return m_discoveredEntities; }
    bool isFetching() const { return m_isFetching; }

    // Told the outcome of every fetch that was not discarded.
    std::function<void(const FetchOutcome&)> onFetchComplete;

Q_SIGNALS:
    // A refresh, with the fetches asked for while it ran, ended; for waiters other than `onFetchComplete`'s user.
    void refreshFinished();

public:

    // The configured base address: trimmed, one trailing "/" removed; only http or https with a host.
    static std::optional<QUrl> baseURL(const QString& configured);
    // `base` with a path component appended (a base path is kept).
    static QUrl appending(const QUrl& base, const QString& path);
    static QList<HADomainCount> buildDomainCounts(const QHash<QString, int>& counts);

private:
    void fetchAndCacheEntities(std::function<void()> then);
    void fetchWithToken(const SecretRead& read, std::function<void()> then);
    // Keeps the outcome's problem and tells `onFetchComplete`.
    void finishFetch(const FetchOutcome& outcome);
    void fetchLoop();
    void callService(const HAServiceCall& call);
    void callServiceWithToken(const HAServiceCall& call, const SecretRead& read);
    void clearCache();
    void apply(const HomeAssistantCatalog& catalog);
    std::optional<QUrl> currentBaseURL() const { return baseURL(m_config.baseURL); }

    Dependencies m_deps;
    HaldenHUD& m_hud;
    HomeAssistantConfig m_config;
    QList<CommandItem> m_cachedItems;
    QHash<QString, QString> m_friendlyNames;
    QHash<QString, QString> m_entityStates;
    bool m_isFetching = false;
    bool m_keyringLocked = false;
    bool m_hasFetchedStates = false;
    std::optional<FetchProblem> m_lastFetchProblem;
    bool m_refreshRequestedWhileFetching = false;
    QList<HADomainCount> m_discoveredDomainCounts;
    QList<HAEntityInfo> m_discoveredEntities;
};
