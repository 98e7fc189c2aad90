#pragma once

#include "CommandPalette/Integrations/GitHubAPIRepo.h"
#include "CommandPalette/Integrations/IntegrationHTTPClient.h"
#include "HaldenCore/Palette/HaldenModule.h"
#include "HaldenCore/Sections/GitHubConfig.h"
#include "HaldenCore/Services/KeychainManager.h"

#include <QDateTime>
#include <QFuture>
#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QUrl>

#include <functional>
#include <optional>

// Why a repository fetch failed.
struct GitHubFetchError {
    enum class Kind {
        transport,         // no HTTP answer (time-out, no network)
        badServerResponse, // a status other than 200
        decoding,          // a page that is not a list of repositories
        tooManyPages,      // a server that never ends its list
        invalidAPIHost,    // the "github.apiHost" default is not https (or http on this machine)
        keyringLocked,     // the token could not be read: the keyring is locked or does not answer
    };
    Kind kind = Kind::transport;
    QString detail; // transport: the client's words; badServerResponse: the status ("HTTP 401 Unauthorized")
    int status = 0; // badServerResponse: the status code
    // A sentence for people and the log: "Host api.github.com not found.", "HTTP 401 Unauthorized."...
    QString description() const;
    FetchProblem problem() const { return {description(), FetchProblem::refusesCredentials(status)}; }
};

// The user's GitHub repositories as palette entries, merged with the local clones below the project folders,
// with sub-commands per repository. Main thread only.
class GitHubModule : public QObject, public HaldenModuleBase {
    Q_OBJECT
public:
    static inline const QString moduleId = QStringLiteral("github");
    static inline const QString tokenAccount = QStringLiteral("github.pat");
    static inline const QString apiHostDefaultsKey = QStringLiteral("github.apiHost");
    static inline const QString defaultAPIHost = QStringLiteral("https://api.github.com");
    static inline const QString webHost = QStringLiteral("github.com");
    static constexpr int pageSize = 100;
    static constexpr int maximumPages = 1000;
    static constexpr int pageTimeoutMs = 60000;
    static constexpr qint64 paletteThrottleMs = 60000;

    using FetchResult = Result<QList<GitHubAPIRepo>, GitHubFetchError>;
    using RepoFetcher = std::function<void(const QString& token, QObject* context, std::function<void(FetchResult)> done)>;
    using FetchOutcome = Result<int, GitHubFetchError>;

    // The module's seams: clock, token lookup, network and cache location. The token lookup may block (a locked
    // keyring): it runs on the keyring worker, never on the main thread.
    struct Dependencies {
        std::function<QDateTime()> now;
        std::function<SecretRead()> tokenProvider;
        RepoFetcher repoFetcher;
        QString cacheFile;
        static Dependencies standard();
    };

    explicit GitHubModule(Dependencies dependencies = Dependencies::standard(), QObject* parent = nullptr);
    ~GitHubModule() override;

    QString id() const override { return moduleId; }
    QString displayName() const override { return QStringLiteral("GitHub Repos"); }
    void activate() override;
    void deactivate() override;
    QList<ShortcutBinding> registerShortcuts() override { return {}; }
    QList<CommandItem> commandPaletteItems() override { return m_cachedRepos; }
    void handleShortcut(const QString&) override {}

    // The "github" section, handed in at start and on each change; new project folders while active refresh.
    void apply(const GitHubConfig& section);
    const GitHubConfig& config() const { return m_config; }

    void refreshRepos();
    // The stored token, read off the main thread; `done` runs on this module's thread.
    void readToken(QObject* context, std::function<void(SecretRead)> done) const;
    // Stores the token (an empty one removes it) on the keyring worker, after the reads asked for before and
    // before those asked for after; the list is reset when the token changes. `then` runs on the main thread.
    void saveToken(const QString& token, std::function<void()> then = {});
    int repoCount() const { return int(m_cachedRepos.size()); }
    bool isFetching() const { return m_isFetching; }
    // The last refresh could not read the token: the keyring is locked or does not answer.
    bool isKeyringLocked() const { return m_keyringLocked; }
    // Why the last refresh failed; none when it fetched (or had no token to fetch with).
    std::optional<FetchProblem> lastFetchProblem() const { return m_lastFetchProblem; }

    // Called once at the end of each refresh that got past the running-refresh check.
    std::function<void(const FetchOutcome&)> onFetchComplete;

Q_SIGNALS:
    // A refresh ended and the module takes the next one; for waiters other than `onFetchComplete`'s user.
    void refreshFinished();

public:

    // Palette entries.
    QList<CommandItem> allRepoItems() const { return m_cachedRepos; }
    void rebuildCachedItems();
    CommandItem makeItem(const GitHubAPIRepo& repo) const;
    QList<CommandItem> subCommands(const QString& repo) const;
    std::optional<QString> localPath(const QString& repo) const;
    bool hasLocalClone(const QString& repo) const;
    const QList<GitHubAPIRepo>& cachedAPIRepos() const { return m_cachedAPIRepos; }
    const QMap<QString, QString>& localPaths() const { return m_localPaths; }

    // "https://github.com/" + the repository name as given.
    static QString webAddress(const QString& fullName);

    // Every repository of the token's user, page by page from `apiBase`.
    static void fetchAllRepos(const QString& token, const QUrl& apiBase, int pageTimeoutMs, QObject* context,
                              std::function<void(FetchResult)> done);
    // The "github.apiHost" text as an API base: https with a host, or http on this machine only.
    static std::optional<QUrl> validatedAPIBase(const QString& text);
    static void saveCachedRepos(const QList<GitHubAPIRepo>& repos, const QString& file);

    // Local clones below the project folders: lower-cased "owner/name" to the clone's folder.
    static QMap<QString, QString> discoverLocalRepos(const QStringList& folders);
    static std::optional<QString> originRemoteURL(const QString& path);
    static std::optional<QString> githubFullName(const QString& url);

private:
    void startRefreshTask();
    void continueWithClones(const QMap<QString, QString>& clones);
    void continueWithToken(const SecretRead& read);
    void finishRefresh(const FetchOutcome& outcome);

    Dependencies m_deps;
    GitHubConfig m_config;
    QList<CommandItem> m_cachedRepos;
    QList<GitHubAPIRepo> m_cachedAPIRepos;
    QMap<QString, QString> m_localPaths;
    bool m_isFetching = false;
    bool m_rescanAfterFetch = false; // folders changed while a scan ran
    bool m_keyringLocked = false;
    std::optional<FetchProblem> m_lastFetchProblem;
    std::optional<QDateTime> m_lastAttemptStart;
    std::optional<QMetaObject::Connection> m_paletteShowObserver;
    QFuture<void> m_cacheWrite; // waited for as the module ends, so no write outlives it
};
