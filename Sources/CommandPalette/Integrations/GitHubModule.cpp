/*
 * Keeps the list of GitHub repositories up to date from three sources: the cache file, clones on
 * disk and GitHub's REST interface. A refresh is a chain of asynchronous steps: scan the folders,
 * read the token, fetch the pages, write the cache, finish. Worker threads do the slow parts and
 * hand their results back to the module. One flag marks a refresh as running and drops further
 * requests, so each path through the chain has to end in finishRefresh, or no later refresh could
 * start.
 */
#include "CommandPalette/Integrations/GitHubModule.h"

#include "HaldenCore/Core/WorkerTask.h"
#include "HaldenCore/Core/AppPaths.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/Core/UserDefaults.h"
#include "HaldenCore/Services/KeychainManager.h"

#include <QFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QUrlQuery>

#include <utility>

Q_LOGGING_CATEGORY(lcGitHub, "com.quorlin.app.GitHubModule")

QString GitHubFetchError::description() const {
    // Only transport, badServerResponse and decoding use the detail text; the other kinds are
    // built with an empty one and have a fixed sentence here.
    switch (kind) {
    case Kind::transport: return detail;
    case Kind::badServerResponse: return detail + QLatin1Char('.');
    case Kind::decoding: return QStringLiteral("The reply could not be read: ") + detail;
    case Kind::tooManyPages: return QStringLiteral("The server kept sending pages after %1.").arg(GitHubModule::maximumPages);
    case Kind::invalidAPIHost: return QStringLiteral("The GitHub API address is not https.");
    case Kind::keyringLocked: return KeyringRead::unlockMessage(QStringLiteral("GitHub"));
    }
    return detail;
}

// --- construction ----------------------------------------------------------------------------------------------------

GitHubModule::Dependencies GitHubModule::Dependencies::standard() {
    Dependencies d;
    d.now = [] { return QDateTime::currentDateTimeUtc(); };
    d.tokenProvider = [] { return KeychainManager::shared().readKey(tokenAccount); };
    d.repoFetcher = [](const QString& token, QObject* context, std::function<void(FetchResult)> done) {
        // Looked up at each fetch, so a changed address takes effect with the next refresh.
        const QString host = UserDefaults::shared().value(apiHostDefaultsKey, defaultAPIHost).toString();
        const auto base = validatedAPIBase(host);
        if (!base) {
            done(std::unexpected(GitHubFetchError{GitHubFetchError::Kind::invalidAPIHost, {}}));
            return;
        }
        fetchAllRepos(token, *base, pageTimeoutMs, context, std::move(done));
    };
    d.cacheFile = AppPaths::file(QStringLiteral("github-repos.json"));
    return d;
}

GitHubModule::GitHubModule(Dependencies dependencies, QObject* parent) : QObject(parent), m_deps(std::move(dependencies)) {
    setEnabled(true);
}

// Waits for a cache write still running on another thread, so that destroying the module doesn't
// cut it off.
GitHubModule::~GitHubModule() { m_cacheWrite.waitForFinished(); }

// --- lifecycle ---------------------------------------------------------------------------------------------------------

void GitHubModule::activate() {
    // The observer doubles as the sign that the module is active: it is set once here, reset in
    // deactivate, and tested by apply.
    if (!m_paletteShowObserver) {
        QPointer<GitHubModule> self = this;
        m_paletteShowObserver = NotificationCenter::shared().observe(Notifications::paletteDidShow, this, [self](const QVariantMap&) {
            if (!self || !self->isEnabled()) return;
            // Measured from the start of the last attempt, whether or not it succeeded, so a
            // failing server isn't asked again each time the palette opens. Refreshes from
            // activate and apply skip this limit.
            if (self->m_lastAttemptStart && self->m_lastAttemptStart->msecsTo(self->m_deps.now()) < paletteThrottleMs) return;
            self->startRefreshTask();
        });
    }
    QFile cache(m_deps.cacheFile);
    if (cache.open(QIODevice::ReadOnly)) {
        // The cached list gives rows to show before the network answers. A cache that can't be
        // decoded is passed over, and the refresh below fetches the list afresh.
        if (auto repos = GitHubAPIRepo::decodeList(cache.readAll())) {
            m_cachedAPIRepos = *repos;
            rebuildCachedItems();
        }
    }
    startRefreshTask();
}

// Empties the lists in memory but leaves the cache file, from which the next activate fills them
// again.
void GitHubModule::deactivate() {
    if (m_paletteShowObserver) {
        QObject::disconnect(*m_paletteShowObserver);
        m_paletteShowObserver.reset();
    }
    m_cachedRepos.clear();
    m_cachedAPIRepos.clear();
    m_localPaths.clear();
}

void GitHubModule::apply(const GitHubConfig& section) {
    const bool foldersChanged = section.projectDirectories != m_config.projectDirectories;
    m_config = section;
    // An inactive module only stores the new settings; activate starts a refresh that reads them.
    if (!foldersChanged || !isEnabled() || !m_paletteShowObserver) return;
    if (m_isFetching) m_rescanAfterFetch = true; // the running scan reads the old folders
    else startRefreshTask();
}

void GitHubModule::startRefreshTask() {
    // Queued, so the refresh begins from the event loop after the caller has returned, even when
    // asked for from within finishRefresh.
    QMetaObject::invokeMethod(this, &GitHubModule::refreshRepos, Qt::QueuedConnection);
}

void GitHubModule::readToken(QObject* context, std::function<void(SecretRead)> done) const {
    KeychainManager::onKeyringWorker<SecretRead>(context, m_deps.tokenProvider, std::move(done));
}

void GitHubModule::saveToken(const QString& newToken, std::function<void()> then) {
    // One keyring call after the other: a refresh asked for next reads the token stored here.
    auto provider = m_deps.tokenProvider;
    KeychainManager::onKeyringWorker<bool>(
        this,
        [provider, newToken] {
            // The old token must be read before it is overwritten, as the comparison below decides
            // whether the cached list still belongs to the account.
            const auto current = KeyringRead::secret(provider());
            if (!newToken.isEmpty()) KeychainManager::shared().saveKey(newToken, tokenAccount);
            else KeychainManager::shared().deleteKey(tokenAccount);
            // Saving the same token again keeps the list; with no old token to compare, the answer
            // is "changed".
            return !current || *current != newToken;
        },
        [this, then](bool changed) {
            if (changed) {
                // The list was fetched with the former token, so it goes from memory and from
                // disk; otherwise the next activate would bring it back.
                m_cachedAPIRepos.clear();
                rebuildCachedItems();
                QFile::remove(m_deps.cacheFile);
            }
            if (then) then();
        });
}

// --- refresh -----------------------------------------------------------------------------------------------------------

void GitHubModule::refreshRepos() {
    // A request during a running refresh is dropped, not queued; only changed folders are
    // remembered, through m_rescanAfterFetch.
    if (m_isFetching) return;
    m_isFetching = true;
    m_lastAttemptStart = m_deps.now();
    // Copied here because the worker must not read m_config while apply may be changing it.
    const QStringList folders = m_config.projectDirectories;
    runOnWorker<QMap<QString, QString>>(
        this, [folders] { return discoverLocalRepos(folders); },
        [this](const QMap<QString, QString>& clones) { continueWithClones(clones); });
}

void GitHubModule::continueWithClones(const QMap<QString, QString>& clones) {
    m_localPaths = clones;
    // Local clones are shown before the token and the network come into play, so they appear even
    // if a later step fails.
    rebuildCachedItems();
    readToken(this, [this](const SecretRead& read) { continueWithToken(read); });
}

void GitHubModule::continueWithToken(const SecretRead& read) {
    m_keyringLocked = KeyringRead::isLocked(read);
    if (m_keyringLocked) {
        // The token may well be there: the list fetched with it stays.
        qCWarning(lcGitHub).noquote() << "The GitHub token could not be read:" << read.error().description();
        finishRefresh(std::unexpected(GitHubFetchError{GitHubFetchError::Kind::keyringLocked, {}}));
        return;
    }
    const auto token = KeyringRead::secret(read);
    // Having no token is a normal state, not an error: the remote list and its cache are removed,
    // and the refresh succeeds with the count of the rows that remain.
    if (!token || token->isEmpty()) {
        m_cachedAPIRepos.clear();
        rebuildCachedItems();
        QFile::remove(m_deps.cacheFile);
        qCInfo(lcGitHub).noquote() << QStringLiteral("No GitHub PAT stored; using %1 local repositories.").arg(m_cachedRepos.size());
        finishRefresh(int(m_cachedRepos.size()));
        return;
    }
    m_deps.repoFetcher(*token, this, [this](FetchResult result) {
        // The list from the last good fetch and its cache file stay as they are.
        if (!result) {
            qCCritical(lcGitHub).noquote() << "GitHub repo fetch failed:" << result.error().description();
            finishRefresh(std::unexpected(result.error()));
            return;
        }
        m_cachedAPIRepos = *result;
        rebuildCachedItems();
        const QList<GitHubAPIRepo> repos = *result;
        const QString file = m_deps.cacheFile;
        // The future is kept in a member for the destructor to wait on; the lambda holds its own
        // copies of the list and the path, so it needs nothing from the module.
        m_cacheWrite = QtConcurrent::run([repos, file] { saveCachedRepos(repos, file); });
        auto* watcher = new QFutureWatcher<void>(this);
        // Connected before setFuture, because a write that finishes quickly could otherwise signal
        // before anyone listens. The refresh ends only after the write has ended.
        connect(watcher, &QFutureWatcher<void>::finished, this, [this, watcher, count = int(repos.size())] {
            watcher->deleteLater();
            qCInfo(lcGitHub).noquote() << QStringLiteral("Cached %1 GitHub repos.").arg(count);
            finishRefresh(count);
        });
        watcher->setFuture(m_cacheWrite);
    });
}

void GitHubModule::finishRefresh(const FetchOutcome& outcome) {
    m_lastFetchProblem = outcome ? std::nullopt : std::optional(outcome.error().problem());
    // Runs while the refresh still counts as running, so a direct call to refreshRepos from this
    // callback returns at once. The flag is cleared before refreshFinished, whose listeners can
    // start a new one.
    if (onFetchComplete) onFetchComplete(outcome);
    m_isFetching = false;
    Q_EMIT refreshFinished();
    // The exchange clears the mark as it reads it, so folders changed during a fetch cause one
    // more refresh, however often they changed.
    if (std::exchange(m_rescanAfterFetch, false)) startRefreshTask();
}

// A failed write is only logged: the list in memory is good, and the refresh still reports
// success.
void GitHubModule::saveCachedRepos(const QList<GitHubAPIRepo>& repos, const QString& file) {
    if (auto written = Json::writeFileAtomically(file, GitHubAPIRepo::encodeList(repos)); !written)
        qCCritical(lcGitHub).noquote() << "Failed to persist GitHub repo cache:" << written.error().description();
}

// --- REST client -------------------------------------------------------------------------------------------------------

std::optional<QUrl> GitHubModule::validatedAPIBase(const QString& text) {
    // Strict parsing rejects malformed text instead of repairing it into an address the user
    // didn't type.
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!HTTPExchange::isWebURL(url) || !url.userInfo().isEmpty()) return std::nullopt;
    const QString scheme = url.scheme().toLower();
    // Each request carries the token in a header, so plain http is accepted only for a server on
    // this same machine.
    if (scheme == QLatin1String("http") && !IntegrationHTTPClient::isLoopbackHost(url.host())) return std::nullopt;
    // pageURL appends to the path and sets its own query, so the base keeps neither query nor
    // fragment: a path of /api/v3/ becomes /api/v3 and then /api/v3/user/repos.
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash);
}

namespace {

// The state of one fetch across its pages. The callbacks share ownership of it, which keeps it
// alive between requests after fetchAllRepos has returned.
struct Paging {
    QString token;
    QUrl apiBase;
    int timeoutMs = 0;
    int page = 1;
    QList<GitHubAPIRepo> repos;
    QPointer<QObject> context;
    std::function<void(GitHubModule::FetchResult)> done;
};

QUrl pageURL(const QUrl& apiBase, int page) {
    QUrl url = apiBase;
    url.setPath(apiBase.path() + QStringLiteral("/user/repos"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("per_page"), QString::number(GitHubModule::pageSize));
    query.addQueryItem(QStringLiteral("page"), QString::number(page));
    query.addQueryItem(QStringLiteral("type"), QStringLiteral("all"));
    query.addQueryItem(QStringLiteral("sort"), QStringLiteral("pushed"));
    url.setQuery(query);
    return url;
}

void fetchPage(std::shared_ptr<Paging> paging) {
    // Bounds the loop in case a server answers every page number with a full page.
    if (paging->page > GitHubModule::maximumPages) {
        paging->done(std::unexpected(GitHubFetchError{GitHubFetchError::Kind::tooManyPages, {}}));
        return;
    }
    ServiceRequest request;
    request.url = pageURL(paging->apiBase, paging->page);
    request.timeoutMs = paging->timeoutMs;
    request.carriesSecret = true;
    request.headers = {{"Authorization", "Bearer " + paging->token.toUtf8()},
                       {"Accept", "application/vnd.github+json"},
                       {"X-GitHub-Api-Version", "2022-11-28"}};
    IntegrationHTTPClient::shared().send(request, paging->context, [paging](ServiceResult result) {
        using Kind = GitHubFetchError::Kind;
        // Any failure ends the whole fetch, and pages already gathered are discarded, so the
        // caller gets a complete list or an error, never a part.
        if (!result) return paging->done(std::unexpected(GitHubFetchError{Kind::transport, result.error().description}));
        if (result->status != 200)
            return paging->done(std::unexpected(
                GitHubFetchError{Kind::badServerResponse, IntegrationHTTPClient::statusText(*result), result->status}));
        // Pages are decoded off the main thread.
        runOnWorker<GitHubModule::FetchResult>(
            paging->context,
            [body = result->body]() -> GitHubModule::FetchResult {
                auto page = GitHubAPIRepo::decodeList(body);
                if (!page) return std::unexpected(GitHubFetchError{Kind::decoding, page.error().description()});
                return *page;
            },
            [paging](const GitHubModule::FetchResult& page) {
                if (!page) return paging->done(page);
                paging->repos += *page;
                // A page that isn't full is the last one. When the total is an exact multiple of
                // the page size, one more request is made and its empty page ends the fetch.
                if (page->size() < GitHubModule::pageSize) return paging->done(paging->repos);
                ++paging->page;
                fetchPage(paging);
            });
    });
}

} // namespace

void GitHubModule::fetchAllRepos(const QString& token, const QUrl& apiBase, int pageTimeoutMs, QObject* context,
                                 std::function<void(FetchResult)> done) {
    auto paging = std::make_shared<Paging>();
    paging->token = token;
    paging->apiBase = apiBase;
    paging->timeoutMs = pageTimeoutMs;
    paging->context = context;
    paging->done = std::move(done);
    fetchPage(paging);
}
