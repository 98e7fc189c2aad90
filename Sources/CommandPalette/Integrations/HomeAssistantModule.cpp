/*
 * Fetches the entity states of a Home Assistant server, keeps them as palette items and sends a
 * service call when an item is executed. A refresh runs from refreshEntities through fetchLoop and
 * the token read to fetchWithToken, whose continuation leads back to fetchLoop for another round
 * or the end. Two flags, m_isFetching and m_refreshRequestedWhileFetching, allow one such chain at
 * a time, so each path of fetchWithToken has to call its continuation, or later refreshes would
 * wait for good. Service calls use the names and states of the last fetch and start a refresh when
 * they succeed.
 */
#include "CommandPalette/Integrations/HomeAssistantModule.h"

#include "HaldenCore/Core/WorkerTask.h"
#include "HaldenCore/HUD/HaldenHUD.h"
#include "HaldenCore/Services/KeychainManager.h"

#include <QCollator>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcHomeAssistant, "com.quorlin.app.HomeAssistantModule")

QString HomeAssistantError::description() const {
    switch (kind) {
    case Kind::transport: return detail;
    case Kind::userAuthenticationRequired:
    // The detail is a bare status text such as "HTTP 500 Internal Server Error", so the full stop
    // is added here; a transport detail passes through as worded.
    case Kind::badServerResponse: return detail + QLatin1Char('.');
    case Kind::decoding: return QStringLiteral("The state list could not be read: ") + detail;
    case Kind::keyringLocked: return KeyringRead::unlockMessage(QStringLiteral("Home Assistant"));
    }
    return detail;
}

HomeAssistantError HomeAssistantError::ofStatus(const ServiceResponse& response) {
    // A 403 becomes badServerResponse, yet problem() judges by the status kept here, so it still
    // counts as refused credentials.
    return {response.status == 401 ? Kind::userAuthenticationRequired : Kind::badServerResponse,
            IntegrationHTTPClient::statusText(response), response.status};
}

HomeAssistantModule::Dependencies HomeAssistantModule::Dependencies::standard() {
    Dependencies d;
    d.tokenProvider = [] { return KeychainManager::shared().readKey(tokenAccount); };
    d.hud = &HaldenHUD::shared();
    return d;
}

HomeAssistantModule::HomeAssistantModule(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_deps(std::move(dependencies)), m_hud(m_deps.hud ? *m_deps.hud : HaldenHUD::shared()) {
    setEnabled(true);
}

void HomeAssistantModule::activate() {
    // Queued, so the caller returns first and the fetch reads the settings as they stand when the
    // event loop reaches it.
    QMetaObject::invokeMethod(this, &HomeAssistantModule::refreshEntities, Qt::QueuedConnection);
}

void HomeAssistantModule::deactivate() { clearCache(); }

// Everything taken from a fetch goes together, so no name or state outlives its item. Resetting
// m_hasFetchedStates matters to the palette, which would otherwise explain the empty list by the
// choice of entities. The last problem and the keyring flag are left to the fetch code.
void HomeAssistantModule::clearCache() {
    m_cachedItems.clear();
    m_friendlyNames.clear();
    m_entityStates.clear();
    m_discoveredDomainCounts.clear();
    m_discoveredEntities.clear();
    m_hasFetchedStates = false;
}

void HomeAssistantModule::readToken(QObject* context, std::function<void(SecretRead)> done) const {
    KeychainManager::onKeyringWorker<SecretRead>(context, m_deps.tokenProvider, std::move(done));
}

void HomeAssistantModule::saveToken(const QString& token) {
    const QString trimmed = token.trimmed();
    KeychainManager::onKeyringWorker<bool>(
        this,
        [trimmed] {
            return trimmed.isEmpty() ? KeychainManager::shared().deleteKey(tokenAccount)
                                     : KeychainManager::shared().saveKey(trimmed, tokenAccount);
        },
        [](bool) {});
}

// --- addresses -----------------------------------------------------------------------------------------------------------

std::optional<QUrl> HomeAssistantModule::baseURL(const QString& configured) {
    QString text = configured.trimmed();
    if (text.isEmpty()) return std::nullopt;
    if (text.endsWith(QLatin1Char('/'))) text.chop(1);
    // Strict parsing leaves the URL empty for malformed text instead of repairing it, so the check
    // below turns it down.
    const QUrl url(text, QUrl::StrictMode);
    // Only a web address with a host may receive the token.
    if (!HTTPExchange::isWebURL(url)) return std::nullopt;
    return url;
}

QUrl HomeAssistantModule::appending(const QUrl& base, const QString& path) {
    QUrl url = base;
    QString joined = base.path();
    if (!joined.endsWith(QLatin1Char('/'))) joined += QLatin1Char('/');
    url.setPath(joined + path);
    return url;
}

QList<HADomainCount> HomeAssistantModule::buildDomainCounts(const QHash<QString, int>& counts) {
    QList<HADomainCount> out;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        // A domain unknown to HADomains is still listed, with a derived name, a plain circle and
        // isSupported false.
        if (const auto domain = HADomains::fromRawValue(it.key()))
            out.append({it.key(), HADomains::displayName(*domain), it.value(), true, HADomains::icon(*domain, QString())});
        else
            out.append({it.key(), HomeAssistantCatalogBuilder::displayName(it.key()), it.value(), false, QStringLiteral("circle")});
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // Supported domains come first, then names in the locale's order without regard to case:
    // supported "Switch" and "light" with unsupported "Automation" become light, Switch,
    // Automation. Equal names keep the hash's order, which is not fixed.
    std::stable_sort(out.begin(), out.end(), [&collator](const HADomainCount& a, const HADomainCount& b) {
        if (a.isSupported != b.isSupported) return a.isSupported;
        return collator.compare(a.displayName, b.displayName) < 0;
    });
    return out;
}

// --- fetching ------------------------------------------------------------------------------------------------------------

void HomeAssistantModule::refreshEntities() {
    if (m_isFetching) {
        // Three calls during one fetch raise the same flag and so cost one more round, not three.
        m_refreshRequestedWhileFetching = true;
        return;
    }
    m_isFetching = true;
    m_refreshRequestedWhileFetching = false;
    fetchLoop();
}

void HomeAssistantModule::fetchLoop() {
    fetchAndCacheEntities([this] {
        // The flag is raised by refreshEntities and also by fetchWithToken when it discards an
        // outcome. It is cleared before the next round starts, so that a request arriving during
        // that round counts again.
        if (m_refreshRequestedWhileFetching) {
            m_refreshRequestedWhileFetching = false;
            fetchLoop();
            return;
        }
        // Cleared before the signal, so a directly connected slot that calls refreshEntities
        // starts a new fetch instead of raising a flag that no running loop would read.
        m_isFetching = false;
        Q_EMIT refreshFinished();
    });
}

void HomeAssistantModule::fetchAndCacheEntities(std::function<void()> then) {
    readToken(this, [this, then](const SecretRead& read) { fetchWithToken(read, then); });
}

void HomeAssistantModule::fetchWithToken(const SecretRead& read, std::function<void()> then) {
    m_keyringLocked = KeyringRead::isLocked(read);
    if (m_keyringLocked) {
        // The token may well be there: the entities of the last fetch stay.
        qCWarning(lcHomeAssistant).noquote() << "The Home Assistant token could not be read:" << read.error().description();
        finishFetch(std::unexpected(HomeAssistantError{HomeAssistantError::Kind::keyringLocked, {}}));
        then();
        return;
    }
    const auto base = currentBaseURL();
    const auto token = KeyringRead::secret(read);
    // Not being set up is no failure: the cache is emptied and an outcome of 0 clears any earlier
    // problem. Past this point both optionals hold a value.
    if (!base || !token || token->isEmpty()) {
        clearCache();
        qCInfo(lcHomeAssistant) << "Home Assistant not configured (missing URL or token); cleared cache.";
        finishFetch(0);
        then();
        return;
    }
    ServiceRequest request;
    request.url = appending(*base, QStringLiteral("api/states"));
    request.headers = {{"Authorization", "Bearer " + token->toUtf8()}, {"Content-Type", "application/json"}};
    request.timeoutMs = m_deps.timeoutMs;
    // 32 shifted left by 20 is 33,554,432 bytes; a longer body arrives as a client error and is
    // reported as a transport failure.
    request.maxBodyBytes = maxStatesBytes;
    request.carriesSecret = true;

    using Built = Result<HomeAssistantCatalog, HomeAssistantError>;
    // Settings changed while the request ran: the outcome is thrown away and the loop fetches again.
    auto land = [this, base, token, then](const Built& outcome) {
        // The token is read again because it may have been replaced during the request; base and
        // token are the copies the request was built from. Failures pass this check too, so an
        // error from an old address is not shown for the new one.
        readToken(this, [this, base, token, then, outcome](const SecretRead& now) {
            if (currentBaseURL() != base || KeyringRead::secret(now) != token) {
                // The raised flag sends fetchLoop round again, and leaving without finishFetch
                // keeps the discarded outcome from onFetchComplete.
                m_refreshRequestedWhileFetching = true;
                then();
                return;
            }
            if (outcome) {
                apply(*outcome);
                qCInfo(lcHomeAssistant).noquote() << QStringLiteral("Cached %1 Home Assistant entities.").arg(m_cachedItems.size());
                finishFetch(int(m_cachedItems.size()));
            } else {
                // A failed fetch leaves the cached entities as they were and records only the
                // problem.
                qCCritical(lcHomeAssistant).noquote() << "Home Assistant fetch failed:" << outcome.error().description();
                finishFetch(std::unexpected(outcome.error()));
            }
            then();
        });
    };
    IntegrationHTTPClient::shared().send(request, this, [this, land](ServiceResult result) {
        using Kind = HomeAssistantError::Kind;
        if (!result) return land(std::unexpected(HomeAssistantError{Kind::transport, result.error().description}));
        // Only 200 is accepted here, whereas a service call takes the whole range from 200 to 299.
        if (result->status != 200) return land(std::unexpected(HomeAssistantError::ofStatus(*result)));
        // Decoding and the catalogue run off the main thread; the result is applied here.
        const std::optional<QStringList> chosen = m_config.enabledEntityIds;
        runOnWorker<Built>(
            this,
            [body = result->body, chosen]() -> Built {
                auto states = HAStateResponse::decodeList(body);
                if (!states) return std::unexpected(HomeAssistantError{Kind::decoding, states.error().description()});
                return HomeAssistantCatalogBuilder::build(*states, chosen);
            },
            land);
    });
}

void HomeAssistantModule::finishFetch(const FetchOutcome& outcome) {
    // Stored before the callback, so a handler that asks lastFetchProblem() sees this outcome; a
    // success clears the earlier problem. m_isFetching is still true at that moment, so a refresh
    // asked for by the handler becomes another round.
    m_lastFetchProblem = outcome ? std::nullopt : std::optional(outcome.error().problem());
    if (onFetchComplete) onFetchComplete(outcome);
}

// Replaces rather than merges: an entity the server no longer lists disappears, and items, names
// and states stem from the same answer. An empty catalogue still counts as fetched.
void HomeAssistantModule::apply(const HomeAssistantCatalog& catalog) {
    m_hasFetchedStates = true;
    m_cachedItems = catalog.items;
    m_friendlyNames = catalog.friendlyNames;
    m_entityStates = catalog.entityStates;
    m_discoveredDomainCounts = buildDomainCounts(catalog.domainCounts);
    m_discoveredEntities = catalog.entities;
}

// --- service calls -------------------------------------------------------------------------------------------------------

void HomeAssistantModule::handleShortcut(const QString& id) {
    const auto entity = HomeAssistantActionResolver::entityId(id);
    if (!entity) return;
    const QString name = m_friendlyNames.value(*entity, *entity);
    // An entity without a cached state is passed on as nullopt, which the resolver can tell from a
    // state that is an empty string.
    const std::optional<QString> state =
        m_entityStates.contains(*entity) ? std::optional(m_entityStates.value(*entity)) : std::nullopt;
    const auto call = HomeAssistantActionResolver::resolve(id, name, state);
    if (!call) return;
    QPointer<HomeAssistantModule> self = this;
    QMetaObject::invokeMethod(this, [self, call = *call] { if (self) self->callService(call); }, Qt::QueuedConnection);
}

void HomeAssistantModule::callService(const HAServiceCall& call) {
    readToken(this, [this, call](const SecretRead& read) { callServiceWithToken(call, read); });
}

void HomeAssistantModule::callServiceWithToken(const HAServiceCall& call, const SecretRead& read) {
    // Told apart from a missing token, so the user is asked to unlock the keyring rather than to
    // configure the integration again.
    if (KeyringRead::isLocked(read)) {
        m_hud.showError(KeyringRead::unlockMessage(QStringLiteral("Home Assistant")));
        return;
    }
    const auto base = currentBaseURL();
    const auto token = KeyringRead::secret(read);
    if (!base || !token || token->isEmpty()) {
        m_hud.showError(QStringLiteral("Home Assistant not configured"));
        return;
    }
    // Domains and services come partly from the server's entity ids: they may name a path segment, nothing more.
    static const QRegularExpression segment(QStringLiteral("^[a-z0-9_]+$"));
    // "light" and "turn_on" pass; an empty name, a capital letter, a dot or a slash does not, so
    // neither part can change the shape of the path built below.
    if (!segment.match(call.domain).hasMatch() || !segment.match(call.service).hasMatch()) {
        qCWarning(lcHomeAssistant).noquote() << "Ignored a service call with an unusable domain or service name";
        return;
    }
    QJsonObject body;
    for (auto it = call.additionalData.cbegin(); it != call.additionalData.cend(); ++it) body.insert(it.key(), it.value());
    // Inserted last, so the call's own entity replaces an "entity_id" in the additional data. With
    // brightness 128 and "light.desk" the body is {"brightness":128,"entity_id":"light.desk"}.
    body.insert(QStringLiteral("entity_id"), call.entityId);

    ServiceRequest request;
    request.method = "POST";
    request.url = appending(*base, QStringLiteral("api/services/") + call.domain + QLatin1Char('/') + call.service);
    request.headers = {{"Authorization", "Bearer " + token->toUtf8()}, {"Content-Type", "application/json"}};
    request.body = Json::compact(body);
    request.timeoutMs = m_deps.timeoutMs;
    request.carriesSecret = true;
    IntegrationHTTPClient::shared().send(request, this, [this, label = call.successLabel](ServiceResult result) {
        // A missing answer is tested first, because the status may be read only when there is one.
        // The log gets the reason; the display gets a fixed short text.
        if (!result || result->status < 200 || result->status > 299) {
            const QString reason = !result ? result.error().description : HomeAssistantError::ofStatus(*result).description();
            qCCritical(lcHomeAssistant).noquote() << "Home Assistant service call failed:" << reason;
            m_hud.showError(QStringLiteral("Home Assistant action failed"));
            return;
        }
        m_hud.showSuccess(label);
        // handleShortcut hands the cached state to the resolver, so the state must be fetched anew
        // after a call that may have changed it.
        refreshEntities();
    });
}
