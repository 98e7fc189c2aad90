/*
 * Loads the dashboard's projects, turns typed text into palette rows and posts the time entry
 * whose row is chosen. A search refreshes a stale project list, parses the text and stores one
 * ready request per candidate project in m_pendingLogs. Choosing a row finds that request again
 * through the project id at the end of the row's action id. All requests go through send, which
 * turns a bad address, a transport failure or a non-2xx status into a TimeTrackingError before a
 * reply is read as JSON. Late project replies are dropped by comparing m_generation, which
 * deactivate raises.
 */
#include "CommandPalette/Integrations/TimeTrackingModule.h"

#include "HaldenCore/Core/TextTrim.h"
#include "HaldenCore/HUD/HaldenHUD.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>
#include <QStringDecoder>

Q_LOGGING_CATEGORY(lcTimeTracking, "com.quorlin.app.TimeTrackingModule")

QString TimeTrackingError::description() const {
    // Only a server failure carries its own text; the other kinds have a fixed sentence and ignore
    // message.
    switch (kind) {
    case Kind::server: return message;
    case Kind::notConfigured: return QStringLiteral("Set the dashboard URL in Settings");
    case Kind::unreachable: return QStringLiteral("Can't reach Brenmark — is Tailscale on?");
    case Kind::wrongAccount: return QStringLiteral("Brenmark doesn't know this Tailscale account");
    }
    return message;
}

QByteArray TimeEntryRequest::json() const {
    return Json::compact(Json::Writer()
                             .set(QStringLiteral("projectId"), projectId)
                             .set(QStringLiteral("duration"), duration)
                             .set(QStringLiteral("date"), date)
                             .set(QStringLiteral("start"), start)
                             .set(QStringLiteral("note"), note)
                             .object());
}

// Leaves hud null, so the constructor takes the shared display, and timeoutMs at its default.
TimeTrackingModule::Dependencies TimeTrackingModule::Dependencies::standard() {
    Dependencies d;
    // The staleness check and the parser both read this clock, so replacing it moves them
    // together.
    d.now = [] { return QDateTime::currentDateTimeUtc(); };
    return d;
}

// m_hud is read from m_deps because the argument has been moved from by then; this relies on
// m_deps being declared before m_hud in the class.
TimeTrackingModule::TimeTrackingModule(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_deps(std::move(dependencies)), m_hud(m_deps.hud ? m_deps.hud : &HaldenHUD::shared()) {
    setEnabled(true);
}

// Goes back to the state before the first fetch but keeps the config. A log already sent is not
// cancelled, and its outcome is still shown.
void TimeTrackingModule::deactivate() {
    // Without this, a fetch still under way would fill the state emptied below.
    ++m_generation;
    m_state = {};
    m_lastAttempt.reset();
    m_pendingLogs.clear();
}

// --- projects -------------------------------------------------------------------------------------------------------------

void TimeTrackingModule::refreshProjects() {
    // One fetch at a time: activation, a retry and typing can all ask while one is running.
    if (m_state.kind == ProjectsState::Kind::loading) return;
    // Replaces the whole state, so a list loaded earlier is gone until the reply comes and
    // searches show the loading row meanwhile.
    m_state = {ProjectsState::Kind::loading, {}, {}};
    // Stamped when the request starts, so the ages in refreshProjectsIfStale count from the
    // attempt and not from its reply.
    m_lastAttempt = m_deps.now();
    const int generation = m_generation;
    QPointer<TimeTrackingModule> self = this;
    openProjects(m_config.baseURL, [self, generation](Result<QList<TimeTrackingProject>, TimeTrackingError> result) {
        if (!result) qCCritical(lcTimeTracking).noquote() << "Loading projects failed:" << result.error().description();
        // The failure is logged before this check, so it is recorded even when the module is
        // destroyed or was deactivated in the meantime.
        if (!self || self->m_generation != generation) return;
        self->m_state = result ? ProjectsState{ProjectsState::Kind::loaded, *result, {}}
                               : ProjectsState{ProjectsState::Kind::failed, {}, result.error().description()};
        if (self->onProjectsChanged) self->onProjectsChanged();
    });
}

// Runs on each search, so the age limits keep typing from starting a fetch per keystroke.
void TimeTrackingModule::refreshProjectsIfStale() {
    // With no attempt on record the age is the largest value, which passes both limits.
    const qint64 ageMs = m_lastAttempt ? m_lastAttempt->msecsTo(m_deps.now()) : std::numeric_limits<qint64>::max();
    switch (m_state.kind) {
    case ProjectsState::Kind::idle: return refreshProjects();
    case ProjectsState::Kind::loading: return;
    // A failure 4 s old stays shown while typing goes on; one 10 s old or more starts a new fetch.
    // Loaded projects last 5 minutes.
    case ProjectsState::Kind::failed: if (ageMs >= 10000) refreshProjects(); return;
    case ProjectsState::Kind::loaded: if (ageMs >= 300000) refreshProjects(); return;
    }
}

// --- rows -----------------------------------------------------------------------------------------------------------------

namespace {

CommandItem row(const QString& id, const QString& title, const QString& subtitle, const QString& icon, const QString& actionId) {
    return CommandItem::systemRow(id, title, subtitle, icon, TimeTrackingModule::moduleId, actionId);
}

} // namespace

QList<CommandItem> TimeTrackingModule::searchItems(const QString& query) {
    if (!isEnabled()) return {};
    // Comes before the switch, so a fetch started here already shows as the loading row in this
    // answer.
    refreshProjectsIfStale();
    // Requests from the previous text must not outlive it; only rows fills the hash again, and
    // only when there is a valid duration.
    m_pendingLogs.clear();
    // Used as row id and action id alike. It lacks the log prefix, so handleShortcut ignores a
    // hint row that is chosen.
    const QString info = QStringLiteral("timeTracking.info");
    switch (m_state.kind) {
    case ProjectsState::Kind::failed:
        // Return on this row reaches refreshProjects directly, without the 10 s wait.
        return {row(QStringLiteral("timeTracking.failed"), m_state.message, QStringLiteral("Press Return to try again"),
                    QStringLiteral("exclamationmark.triangle"), refreshActionId)};
    case ProjectsState::Kind::idle:
    case ProjectsState::Kind::loading:
        return {row(info, QStringLiteral("Loading projects…"), QStringLiteral("Asking Brenmark for your projects"),
                    QStringLiteral("arrow.triangle.2.circlepath"), info)};
    case ProjectsState::Kind::loaded:
        if (m_state.projects.isEmpty())
            return {row(info, QStringLiteral("No open projects"), QStringLiteral("Brenmark has no project that isn't done"),
                        QStringLiteral("tray"), info)};
        return rows(query, m_state.projects);
    }
    return {};
}

QList<CommandItem> TimeTrackingModule::rows(const QString& query, const QList<TimeTrackingProject>& projects) {
    const TimeTrackingParser::Result result = TimeTrackingParser(m_deps.now()).parse(query, projects);
    const QString info = QStringLiteral("timeTracking.info");
    // No usable duration gives one hint row and nothing to log. "25h" is 1500 minutes and out of
    // range, blank text gets the plain title, and "review" alone asks for a duration.
    if (!result.durationMinutes) {
        const QString title = result.problem == TimeTrackingParser::Problem::durationOutOfRange ? QStringLiteral("A duration is 1 minute to 24 hours")
                              : TextTrim::spacesAndTabs(query).isEmpty()                           ? QStringLiteral("Log time")
                                                                                                 : QStringLiteral("Add a duration");
        return {row(info, title, QStringLiteral("e.g. 30m, 1h30, 45 review, 1h at 12 planning"), QStringLiteral("clock"), info)};
    }
    const QString duration = TimeTrackingParser::Result::durationText(*result.durationMinutes);
    QList<CommandItem> out;
    for (const TimeTrackingProject& project : result.candidates) {
        const QString id = QStringLiteral("timeTracking.log.") + project.id;
        // Request and label are fixed now, so the entry logged is the one the row showed, even if
        // the clock has moved on before Return is pressed. A repeated project id would replace the
        // earlier request.
        m_pendingLogs.insert(project.id, {TimeEntryRequest{project.id, *result.durationMinutes, result.date, result.startTime, result.note},
                                          duration + QStringLiteral(" · ") + project.name});
        out.append(row(id, QStringLiteral("Log ") + duration + QStringLiteral(" to ") + project.name, result.subtitle(),
                       QStringLiteral("clock.badge.checkmark"), id));
    }
    return out;
}

void TimeTrackingModule::handleShortcut(const QString& id) {
    if (id == refreshActionId) return refreshProjects();
    const QString prefix = QStringLiteral("timeTracking.log.");
    if (!id.startsWith(prefix)) return;
    const auto pending = m_pendingLogs.constFind(id.mid(prefix.size()));
    // Nothing is stored under this id when a later search no longer offers the project, or after
    // deactivate.
    if (pending == m_pendingLogs.cend()) return;
    // Copied out of the hash, which the next search clears while the request may still be running.
    const auto [request, label] = *pending;
    QPointer<TimeTrackingModule> self = this;
    log(request, m_config.baseURL, [self, label](Result<void, TimeTrackingError> result) {
        // The generation is not compared here: an entry sent before deactivate may well be stored,
        // so its outcome is still told.
        if (!self) return;
        if (result) return self->m_hud->showSuccess(QStringLiteral("Logged ") + label);
        qCCritical(lcTimeTracking).noquote() << "Logging time failed:" << result.error().description();
        self->m_hud->showError(result.error().description());
    });
}

// --- the dashboard --------------------------------------------------------------------------------------------------------

std::optional<QUrl> TimeTrackingModule::endpoint(const QString& path, const QString& baseURL) {
    QUrl url(baseURL.trimmed(), QUrl::StrictMode);
    if (!HTTPExchange::isWebURL(url)) return std::nullopt;
    QString basePath = url.path();
    while (basePath.startsWith(QLatin1Char('/'))) basePath.remove(0, 1);
    while (basePath.endsWith(QLatin1Char('/'))) basePath.chop(1);
    url.setPath((basePath.isEmpty() ? QString() : QLatin1Char('/') + basePath) + path);
    // A query or fragment in the configured address would otherwise be sent with each call.
    return url.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment);
}

QString TimeTrackingModule::errorMessage(const QByteArray& body, int status) {
    const QJsonDocument document = QJsonDocument::fromJson(body);
    if (document.isObject()) {
        // The first key that holds a string decides. A value of another type is passed over, while
        // an empty string ends the search and leaves the raw text below to be used.
        for (const char* key : {"error", "message", "detail"}) {
            const QJsonValue value = document.object().value(QLatin1String(key));
            if (!value.isString()) continue;
            if (!value.toString().isEmpty()) return value.toString();
            break;
        }
    }
    QStringDecoder decoder(QStringDecoder::Utf8);
    // The cut is at 200 bytes and can split a character; the decoder holds back the incomplete
    // bytes instead of putting a replacement mark at the end.
    const QString start = QString(decoder(body.left(200))).trimmed();
    // A body starting with "<" is taken for an HTML or XML page, so the status is shown instead of
    // markup.
    if (start.isEmpty() || start.startsWith(QLatin1Char('<'))) return QStringLiteral("Brenmark answered with error %1").arg(status);
    return start;
}

void TimeTrackingModule::send(const QByteArray& method, const QString& path, const std::optional<QByteArray>& body,
                              const QString& baseURL, Done done) {
    const auto url = endpoint(path, baseURL);
    if (!url) {
        // Queued, so done runs after send has returned and the caller is not re-entered. With this
        // as context the call is dropped if the module is destroyed first.
        QMetaObject::invokeMethod(this, [done] { done(failure(TimeTrackingError{TimeTrackingError::Kind::notConfigured, {}})); },
                                  Qt::QueuedConnection);
        return;
    }
    ServiceRequest request;
    request.method = method;
    request.url = *url;
    request.timeoutMs = m_deps.timeoutMs;
    if (body) {
        request.body = *body;
        request.headers = {{"Content-Type", "application/json"}};
    }
    IntegrationHTTPClient::shared().send(request, this, [done](ServiceResult result) {
        // Told apart from the other transport failures because a reply did arrive; calling the
        // dashboard unreachable would mislead.
        if (!result && result.error().kind == ServiceError::Kind::tooLarge)
            return done(failure(TimeTrackingError::server(result.error().description)));
        if (!result) return done(failure(TimeTrackingError{TimeTrackingError::Kind::unreachable, {}}));
        if (result->status >= 200 && result->status <= 299) return done(result->body);
        // Checked before the general case, so a 403 shows the account message and its body is not
        // read.
        if (result->status == 403) return done(failure(TimeTrackingError{TimeTrackingError::Kind::wrongAccount, {}}));
        done(failure(TimeTrackingError::server(errorMessage(result->body, result->status))));
    });
}

void TimeTrackingModule::connectedUser(const QString& baseURL, std::function<void(Result<QString, TimeTrackingError>)> done) {
    send("GET", QStringLiteral("/api/me"), std::nullopt, baseURL, [done](Result<QByteArray, TimeTrackingError> body) {
        if (!body) return done(failure(body.error()));
        // Reading a field of the wrong shape throws Json::CodingError; it is caught here so that
        // it reaches done as a failure.
        try {
            const auto parsed = Json::parse(*body);
            if (!parsed) return done(failure(TimeTrackingError::server(parsed.error().description())));
            const Json::Object me = Json::Value(*parsed).object();
            // The login has to be present even when the name is what gets returned.
            const QString login = me.required<QString>(QStringLiteral("login"));
            done(me.optional<QString>(QStringLiteral("name")).value_or(login));
        } catch (const Json::CodingError& e) {
            done(failure(TimeTrackingError::server(e.description())));
        }
    });
}

void TimeTrackingModule::openProjects(const QString& baseURL,
                                      std::function<void(Result<QList<TimeTrackingProject>, TimeTrackingError>)> done) {
    send("GET", QStringLiteral("/api/projects"), std::nullopt, baseURL, [done](Result<QByteArray, TimeTrackingError> body) {
        if (!body) return done(failure(body.error()));
        const auto projects = Json::decode<QList<TimeTrackingProject>>(*body);
        if (!projects) return done(failure(TimeTrackingError::server(projects.error().description())));
        QList<TimeTrackingProject> open;
        // Open means any status other than exactly "done", so a status unknown here still lists
        // its project.
        for (const TimeTrackingProject& p : *projects)
            if (p.status != QLatin1String("done")) open.append(p);
        done(open);
    });
}

void TimeTrackingModule::log(const TimeEntryRequest& request, const QString& baseURL,
                             std::function<void(Result<void, TimeTrackingError>)> done) {
    // The reply's body is not looked at; a 2xx status alone counts as logged.
    send("POST", QStringLiteral("/api/time"), request.json(), baseURL, [done](Result<QByteArray, TimeTrackingError> body) {
        if (!body) return done(failure(body.error()));
        done({});
    });
}
