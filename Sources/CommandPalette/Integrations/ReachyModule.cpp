/*
 * Turns palette choices into HTTP calls to the Reachy agent and tells the outcome on the HUD. A
 * choice arrives as an action string, is matched against one static table and is dispatched by
 * execute(); simple commands and the status check then go through request(), which checks the
 * answer with jsonObject(). Replies come back asynchronously, so the callbacks hold a QPointer to
 * the module and do nothing once it is gone. The conversation monitor and the lowered output
 * volume are state shared across commands, and stopMonitorAndRestore() ends both together.
 */
#include "CommandPalette/Integrations/ReachyModule.h"

#include "HaldenCore/HUD/HaldenHUD.h"
#include "Platform/PlatformRegistry.h"

#include <QDesktopServices>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QPointer>

// The category is defined once in ReachyTypes.cpp, so both sources log under the same name.
Q_DECLARE_LOGGING_CATEGORY(lcReachy)

namespace {

struct ItemRow {
    const char* id;
    const char* title;
    const char* subtitle;
    const char* icon;
    const char* action;
};

// Row order must match the order of the ReachyAction enumerators, because action() casts the row
// index to the enum. For example "pause" is row 3 and ReachyAction::pause has the value 3; a row
// inserted in one place but not the other would run the wrong command.
const ItemRow itemRows[] = {
    {"reachy.hey", "Reachy Hey", "Wake Reachy and wait until it is listening", "waveform.and.mic", "hey"},
    {"reachy.wakeUp", "Reachy Wake Up", "Alias for Reachy Hey", "sunrise.fill", "wakeUp"},
    {"reachy.dismiss", "Reachy Dismiss", "End this interaction, keep reminders and jobs", "xmark.bubble", "dismiss"},
    {"reachy.pause", "Reachy Pause", "Silence voice, wake, and scheduled speech", "pause.circle", "pause"},
    {"reachy.resume", "Reachy Resume", "Rearm local wake without starting a conversation", "play.circle", "resume"},
    {"reachy.muteMic", "Reachy Mute Mic", "Mute Reachy's microphone", "mic.slash", "muteMic"},
    {"reachy.unmuteMic", "Reachy Unmute Mic", "Unmute Reachy's microphone", "mic", "unmuteMic"},
    {"reachy.volumeUp", "Reachy Volume Up", "Raise Reachy's speaker volume by 10%", "speaker.plus", "volumeUp"},
    {"reachy.volumeDown", "Reachy Volume Down", "Lower Reachy's speaker volume by 10%", "speaker.minus", "volumeDown"},
    {"reachy.status", "Reachy Status", "Check process, robot, and voice state", "heart.text.square", "status"},
    {"reachy.openDashboard", "Reachy Open Dashboard", "Open the configured Reachy Agent dashboard", "safari", "openDashboard"},
};

} // namespace

// Leaves hud unset, which makes the constructor fall back to the shared display.
ReachyModule::Dependencies ReachyModule::Dependencies::standard() {
    Dependencies d;
    d.transport = [](const ServiceRequest& request, QObject* context, std::function<void(ServiceResult)> done) {
        IntegrationHTTPClient::shared().send(request, context, std::move(done));
    };
    d.openURL = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    // Looked up on each call, not captured here, so the module can be built before an output
    // volume service is registered.
    d.audio = [] { return PlatformRegistry::shared().get<OutputVolume>(); };
    d.monitorTiming = ReachyMonitorTiming::live();
    return d;
}

// The HUD and the ducker are initialised from m_deps, not from the moved-from parameter. This
// relies on m_deps being declared before them in the class, since members are initialised in
// declaration order.
ReachyModule::ReachyModule(Dependencies dependencies, QObject* parent)
    : QObject(parent), m_deps(std::move(dependencies)), m_hud(m_deps.hud ? m_deps.hud : &HaldenHUD::shared()),
      m_ducker(m_deps.audio) {
    setEnabled(true);
}

ReachyModule::~ReachyModule() {
    // Ends a pending sleep now. With the live timing, cancel() runs the waiting callback
    // synchronously, while the members still exist.
    if (m_monitor) m_monitor->cancellation->cancel();
}

void ReachyModule::tell(bool success, const QString& message) const {
    if (success) m_hud->showSuccess(message);
    else m_hud->showError(message);
}

QList<CommandItem> ReachyModule::commandPaletteItems() {
    QList<CommandItem> items;
    for (const ItemRow& row : itemRows) {
        CommandItem item;
        // QLatin1String takes one byte per character, so the table text has to stay within
        // Latin-1; a two-byte UTF-8 character would show as two wrong ones.
        item.id = QLatin1String(row.id);
        item.title = QLatin1String(row.title);
        item.subtitle = QLatin1String(row.subtitle);
        item.iconSystemName = QLatin1String(row.icon);
        item.category = CommandItem::Category::command;
        item.moduleId = moduleId;
        item.actionId = QLatin1String(row.action);
        items.append(item);
    }
    return items;
}

// Matches the action column exactly, case included: "hey" is found, while the item id "reachy.hey"
// gives nullopt.
std::optional<ReachyAction> ReachyModule::action(const QString& raw) {
    for (int i = 0; i < int(std::size(itemRows)); ++i)
        if (raw == QLatin1String(itemRows[i].action)) return ReachyAction(i);
    return std::nullopt;
}

void ReachyModule::handleShortcut(const QString& id) {
    const auto chosen = action(id);
    if (!chosen) return;
    QPointer<ReachyModule> self = this;
    // Queued, so the command starts from the event loop after the caller has returned. Qt drops
    // the call if the module is destroyed first.
    QMetaObject::invokeMethod(this, [self, a = *chosen] { if (self) self->execute(a); }, Qt::QueuedConnection);
}

// --- client -------------------------------------------------------------------------------------------------------------

std::optional<QUrl> ReachyModule::baseURL() const {
    // Blank or whitespace-only text counts as not configured, the same outcome as an address that
    // fails the checks below.
    const QString text = m_config.baseURL.trimmed();
    if (text.isEmpty()) return std::nullopt;
    QUrl url(text, QUrl::StrictMode);
    if (!HTTPExchange::isWebURL(url)) return std::nullopt;
    if (!url.path().endsWith(QLatin1Char('/'))) url.setPath(url.path() + QLatin1Char('/'));
    return url.isValid() ? std::optional(url) : std::nullopt;
}

// Checks the status before the shape of the body, so an error page that isn't JSON still reports
// its HTTP code. A 503 with {"error":"busy"} yields "busy", and a 503 with HTML yields "Reachy
// request failed (HTTP 503)".
Result<QJsonObject, ReachyError> ReachyModule::jsonObject(int statusCode, const QByteArray& data) {
    const QJsonDocument document = QJsonDocument::fromJson(data);
    const std::optional<QJsonObject> object = document.isObject() ? std::optional(document.object()) : std::nullopt;
    const QJsonValue error = object ? object->value(QStringLiteral("error")) : QJsonValue(QJsonValue::Undefined);
    const QString message = error.isString() ? error.toString() : QStringLiteral("Reachy request failed (HTTP %1)").arg(statusCode);
    if (statusCode < 200 || statusCode > 299) return failure(ReachyError::server(message));
    if (!object) return failure(ReachyError::of(ReachyError::Kind::invalidResponse));
    const QJsonValue ok = object->value(QStringLiteral("ok"));
    if (ok.isBool() && !ok.toBool()) return failure(ReachyError::server(message));
    // The mere presence of the key is a failure, even in a 2xx answer without "ok". If its value
    // isn't a string, the generic HTTP text is used.
    if (object->contains(QStringLiteral("error"))) return failure(ReachyError::server(message));
    return *object;
}

void ReachyModule::request(const QString& path, const QByteArray& method, const std::optional<QJsonObject>& body, int timeoutMs,
                           std::function<void(ResponseResult)> done) {
    // Paths are passed without a leading slash; one that starts with a slash would discard the
    // path of the base address.
    const auto base = baseURL();
    const QUrl url = base ? base->resolved(QUrl(path)) : QUrl();
    if (!base || !url.isValid()) {
        // Posted and not called directly, so that done does not run before request() has returned,
        // just as with a network answer.
        QMetaObject::invokeMethod(this, [done] { done(failure(ReachyError::of(ReachyError::Kind::notConfigured))); }, Qt::QueuedConnection);
        return;
    }
    ServiceRequest request;
    request.method = method;
    request.url = url;
    request.timeoutMs = timeoutMs;
    if (body) {
        request.body = QJsonDocument(*body).toJson(QJsonDocument::Compact);
        request.headers = {{"Content-Type", "application/json"}};
    }
    m_deps.transport(request, this, [done](ServiceResult result) {
        // The HTTP client's error is kept whole, because ReachyError::isTimeout() reads its kind.
        if (!result) return done(failure(ReachyError{ReachyError::Kind::transport, {}, result.error()}));
        auto object = jsonObject(result->status, result->body);
        if (!object) return done(failure(object.error()));
        done(ReachyResponse{result->status, result->body, *object});
    });
}

void ReachyModule::statusReport(std::function<void(Result<ReachyConnectionReport, ReachyError>)> done) {
    // Both requests run at once; their outcomes are read health first, then voice.
    struct Gather {
        // The outer optional says whether the answer has arrived, the inner Result whether it
        // succeeded.
        std::optional<ResponseResult> health, voice;
        std::function<void(Result<ReachyConnectionReport, ReachyError>)> done;
    };
    auto gather = std::make_shared<Gather>();
    gather->done = std::move(done);
    // Runs after each answer and returns early on the first, so done is called once, when both are
    // in. If both failed, the health error is the one reported.
    auto finish = [gather] {
        if (!gather->health || !gather->voice) return;
        if (!*gather->health) return gather->done(failure(gather->health->error()));
        if (!*gather->voice) return gather->done(failure(gather->voice->error()));
        const QJsonObject health = (*gather->health)->object;
        const QJsonObject voiceObject = (*gather->voice)->object;
        ReachyConnectionReport report;
        // Needs a real boolean true. An "ok" of false has already become a failure in
        // jsonObject(), so "unhealthy" stands for a missing or non-boolean value.
        report.process = health.value(QStringLiteral("ok")) == QJsonValue(true) ? QStringLiteral("live") : QStringLiteral("unhealthy");
        report.agent = health.value(QStringLiteral("ready")) == QJsonValue(true) ? QStringLiteral("ready") : QStringLiteral("not ready");
        const QJsonValue robotValue = health.value(QStringLiteral("robot"));
        const QJsonObject robot = robotValue.toObject();
        const QJsonValue state = robot.value(QStringLiteral("health_state"));
        const QString healthState = state.isString() ? state.toString() : QStringLiteral("unknown");
        // The nested "connected" wins over the top-level "robot_connected", which is read when the
        // nested one is missing or not a boolean. With neither, the robot counts as disconnected.
        bool connected = false;
        if (robot.value(QStringLiteral("connected")).isBool()) connected = robot.value(QStringLiteral("connected")).toBool();
        else if (health.value(QStringLiteral("robot_connected")).isBool()) connected = health.value(QStringLiteral("robot_connected")).toBool();
        const bool backendReady = robot.value(QStringLiteral("backend_ready")).toBool(false);
        report.robot = connected ? QStringLiteral("connected, ") + healthState + QStringLiteral(", backend ") +
                                       (backendReady ? QStringLiteral("ready") : QStringLiteral("not ready"))
                                 : QStringLiteral("disconnected, ") + healthState;
        // Decodes the raw body again, since the snapshot is built from bytes and not from the
        // parsed object.
        const auto snapshot = ReachyVoiceSnapshot::decode((*gather->voice)->data);
        if (!snapshot) return gather->done(failure(snapshot.error()));
        const QJsonValue phase = voiceObject.value(QStringLiteral("phase"));
        // Live audio outranks the reported phase: phase "idle" with the tool gate open is shown as
        // "listening".
        if (snapshot->recordingAudio || snapshot->toolGateOpen) report.voice = QStringLiteral("listening");
        else if (phase.isString()) report.voice = phase.toString();
        else if (voiceObject.value(QStringLiteral("running")) == QJsonValue(true)) report.voice = QStringLiteral("running");
        else report.voice = QStringLiteral("stopped");
        gather->done(report);
    };
    request(QStringLiteral("api/health"), "GET", std::nullopt, requestTimeoutMs, [gather, finish](ResponseResult r) {
        gather->health = std::move(r);
        finish();
    });
    request(QStringLiteral("api/voice"), "GET", std::nullopt, requestTimeoutMs, [gather, finish](ResponseResult r) {
        gather->voice = std::move(r);
        finish();
    });
}

// --- commands -----------------------------------------------------------------------------------------------------------

void ReachyModule::execute(ReachyAction a) {
    using A = ReachyAction;
    const QString voice = QStringLiteral("api/voice/");
    switch (a) {
    case A::hey:
    case A::wakeUp: return wake();
    case A::dismiss:
        // Monitor and volume are released before the request goes out, so this takes effect at
        // once and also when the agent can't be reached. Pause does the same.
        stopMonitorAndRestore();
        return simpleCommand(voice + QStringLiteral("dismiss"), std::nullopt, QStringLiteral("Reachy dismissed"));
    case A::pause:
        stopMonitorAndRestore();
        return simpleCommand(voice + QStringLiteral("pause"), QJsonObject{{"paused", true}}, QStringLiteral("Reachy paused"));
    case A::resume:
        // Resume shares the pause endpoint; the boolean in the body decides the direction.
        return simpleCommand(voice + QStringLiteral("pause"), QJsonObject{{"paused", false}}, QStringLiteral("Reachy resumed, wake is armed"));
    case A::muteMic: return simpleCommand(voice + QStringLiteral("mic"), QJsonObject{{"muted", true}}, QStringLiteral("Reachy microphone muted"));
    case A::unmuteMic:
        return simpleCommand(voice + QStringLiteral("mic"), QJsonObject{{"muted", false}}, QStringLiteral("Reachy microphone unmuted"));
    case A::volumeUp:
        return simpleCommand(voice + QStringLiteral("volume"), QJsonObject{{"step", 10}}, QStringLiteral("Reachy speaker volume raised"));
    case A::volumeDown:
        return simpleCommand(voice + QStringLiteral("volume"), QJsonObject{{"step", -10}}, QStringLiteral("Reachy speaker volume lowered"));
    case A::status: {
        QPointer<ReachyModule> self = this;
        return statusReport([self](Result<ReachyConnectionReport, ReachyError> r) {
            if (!self) return;
            if (!r) return self->reportFailure(r.error());
            self->tell(true, r->summary());
        });
    }
    case A::openDashboard:
        if (const auto base = baseURL()) m_deps.openURL(*base);
        else tell(false, ReachyError::of(ReachyError::Kind::notConfigured).description());
        return;
    }
}

// The success text is fixed by the caller and shown for any answer that passes jsonObject(); the
// content of the reply is not used.
void ReachyModule::simpleCommand(const QString& path, const std::optional<QJsonObject>& body, const QString& success) {
    QPointer<ReachyModule> self = this;
    request(path, "POST", body, requestTimeoutMs, [self, success](ResponseResult r) {
        if (!self) return;
        if (!r) return self->reportFailure(r.error());
        self->tell(true, success);
    });
}

void ReachyModule::reportFailure(const ReachyError& error) {
    qCCritical(lcReachy).noquote() << "Reachy action failed:" << error.description();
    tell(false, error.description());
}

void ReachyModule::deactivate() { stopMonitorAndRestore(); }

void ReachyModule::stopMonitorAndRestore() {
    if (m_monitor) {
        // Moved out before cancelling, because cancel() can run the monitor's waiting callback
        // synchronously and isMonitoring() must already be false by then. The local pointer keeps
        // the monitor alive through that call.
        const auto monitor = std::move(m_monitor);
        m_monitor.reset();
        monitor->cancellation->cancel();
    }
    // Runs without a monitor too, since a duck may still be owned; with neither, the whole call
    // does nothing, so it can be repeated.
    restoreDuckIfOwned();
}

void ReachyModule::apply(const ReachyConfig& section) {
    m_config = section;
    // Other settings leave a running monitor and an owned duck as they are.
    if (m_config.musicBehavior == ReachyMusicBehavior::none) restoreDuckIfOwned();
}

void ReachyModule::restoreDuckIfOwned() {
    m_ducker.restoreIfOwned();
    // Cleared together with the ownership, so that no start time outlives its duck.
    m_ownedDuckStartedAt.reset();
}
