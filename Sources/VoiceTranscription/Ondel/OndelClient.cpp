#include "VoiceTranscription/Ondel/OndelClient.h"

#include "VoiceTranscription/Ondel/OndelEngine.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>

#include <cmath>

namespace {

// Read anew for one request and not kept, because a restarted engine may write another port and
// token.
struct Endpoint {
    int port = 0;
    QByteArray token;
};

// The discovery file as the engine wrote it; none when it is missing, not JSON or lacks a whole "port" or a
// text "token".
std::optional<Endpoint> readEndpoint(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject()) return std::nullopt;
    const QJsonObject o = document.object();
    const QJsonValue port = o.value(QStringLiteral("port"));
    const QJsonValue token = o.value(QStringLiteral("token"));
    if (!port.isDouble() || !token.isString()) return std::nullopt;
    const double number = port.toDouble();
    // Rejects a fraction such as 8080.5 and keeps the conversion to int within range. Values such
    // as -5 or 70000 pass here and are turned away by the URL check in `request`.
    if (std::trunc(number) != number || std::fabs(number) > 2147483647.0) return std::nullopt;
    return Endpoint{int(number), token.toString().toUtf8()};
}

// Fractions of a millisecond are cut off, and large values are capped before the cast, which would
// otherwise overflow: 0.5 gives 500, -1 gives 0. As a transfer time-out, 0 means no limit in Qt,
// not an immediate one.
int milliseconds(double seconds) { return seconds <= 0 ? 0 : int(std::min(seconds * 1000.0, 2147483647.0)); }

// The fallback ensures that a refusal carries a code even when the reply has none.
QString errorCode(const QJsonObject& reply) {
    const QJsonValue code = reply.value(QStringLiteral("code"));
    return code.isString() ? code.toString() : QStringLiteral("failed");
}

} // namespace

// The network manager is a child of the client and goes with it.
OndelClient::OndelClient(QString discoveryFile, QObject* parent)
    : QObject(parent), m_discoveryFile(std::move(discoveryFile)), m_network(new QNetworkAccessManager(this)) {
    m_network->setProxy(QNetworkProxy::NoProxy); // loopback only; never through a configured proxy
}

OndelClient::~OndelClient() = default;

// Created on first use and never deleted, so it is still there for code that runs during static
// destruction.
OndelClient& OndelClient::shared() {
    static OndelClient* client = new OndelClient(QDir(OndelEngine::dataDirectory()).filePath(QStringLiteral("local-api.json")));
    return *client;
}

// Queued on this object: if the client is destroyed before the event loop gets there, `done` is
// not called.
template <class T> void OndelClient::later(Done<T> done, OndelResult<T> result) {
    QMetaObject::invokeMethod(this, [done = std::move(done), result = std::move(result)] { done(result); },
                              Qt::QueuedConnection);
}

// Sends a POST when there is a body, otherwise a GET. Failures found before sending go through
// `later`, so callers need not handle an answer inside their own call.
void OndelClient::request(const QString& path, const std::optional<QByteArray>& body, double timeoutSeconds,
                          Done<Exchange> done) {
    const auto endpoint = readEndpoint(m_discoveryFile);
    if (!endpoint) return later(std::move(done), OndelResult<Exchange>(std::unexpected(OndelClientError::notRunning())));
    const QUrl url(QStringLiteral("http://127.0.0.1:%1%2").arg(endpoint->port).arg(path), QUrl::StrictMode);
    // The parsed port must equal the one read from the file, so the token goes to no other port.
    if (!url.isValid() || endpoint->port < 0 || url.port() != endpoint->port)
        return later(std::move(done), OndelResult<Exchange>(std::unexpected(OndelClientError::unexpectedResponse())));

    QNetworkRequest request(url);
    request.setTransferTimeout(milliseconds(timeoutSeconds));
    request.setRawHeader("Authorization", "Bearer " + endpoint->token);
    QNetworkReply* reply = nullptr;
    if (body) {
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        reply = m_network->post(request, *body);
    } else {
        reply = m_network->get(request);
    }
    const qint64 limit = maxAnswerBytes;
    QPointer<OndelClient> self = this;
    readBoundedReply(reply, limit, [self, reply, limit, done = std::move(done)](std::optional<QByteArray> body) {
        // Comes before the check on `self`, so the reply is released on every path.
        reply->deleteLater();
        // A destroyed client ends the request without an answer. Callbacks further up rely on this
        // when they capture `this` as a plain pointer.
        if (!self) return;
        if (!body) return done(std::unexpected(OndelClientError::transport(AnswerLimits::answerTooLarge(limit))));
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Checked before the error, because Qt also sets an error for HTTP failures: a 404 must
        // reach `control` as status 404, not as a transport error.
        if (status.isValid()) return done(Exchange{status.toInt(), std::move(*body)});
        // A discovery file may outlive its engine; a refused connection then reads the same as a
        // missing file.
        if (reply->error() == QNetworkReply::ConnectionRefusedError) return done(std::unexpected(OndelClientError::notRunning()));
        if (reply->error() != QNetworkReply::NoError) return done(std::unexpected(OndelClientError::transport(reply->errorString())));
        // Status 0 stands for an answer without an HTTP status; `isRunning` and `control` both
        // treat it as a failure.
        done(Exchange{0, std::move(*body)});
    });
}

void OndelClient::isRunning(std::function<void(bool)> done) {
    request(QStringLiteral("/health"), std::nullopt, timeouts.health, [done = std::move(done)](OndelResult<Exchange> r) {
        done(r && r->status == 200);
    });
}

void OndelClient::control(QJsonObject command, const std::optional<QString>& expecting, double timeoutSeconds,
                          Done<QJsonObject> done) {
    // Replaces any "version" the caller put into the command.
    command.insert(QStringLiteral("version"), 4);
    const QByteArray body = QJsonDocument(command).toJson(QJsonDocument::Compact);
    request(QStringLiteral("/control"), body, timeoutSeconds,
            [expecting, done = std::move(done)](OndelResult<Exchange> exchange) {
        if (!exchange) return done(std::unexpected(exchange.error()));
        if (exchange->status != 200) return done(std::unexpected(OndelClientError::httpStatus(exchange->status)));
        const QJsonDocument document = QJsonDocument::fromJson(exchange->body);
        const QJsonObject reply = document.object();
        const QJsonValue status = reply.value(QStringLiteral("status"));
        // Anything but a JSON object leaves `reply` empty, so broken JSON, an array and a missing
        // "status" all end here.
        if (!document.isObject() || !status.isString()) return done(std::unexpected(OndelClientError::unexpectedResponse()));
        // Handled before `expecting`; otherwise a refusal would turn into an unexpected response
        // and lose its code and message.
        if (status.toString() == QLatin1String("error")) {
            const QString code = errorCode(reply);
            // Has an error of its own so that callers can tell silence from a refusal.
            if (code == QLatin1String("no-speech")) return done(std::unexpected(OndelClientError::noSpeech()));
            const QJsonValue message = reply.value(QStringLiteral("message"));
            // Without a message the code has to do: "busy" gives "Ondel refused the request
            // (busy)".
            return done(std::unexpected(OndelClientError::refused(
                code, message.isString() ? message.toString() : QStringLiteral("Ondel refused the request (%1)").arg(code))));
        }
        // A valid reply of the wrong kind fails too: `models` expects "models", so a reply with
        // status "ok" is an unexpected response.
        if (expecting && status.toString() != *expecting) return done(std::unexpected(OndelClientError::unexpectedResponse()));
        done(reply);
    });
}

// Accepts any status but "error", since no particular one is expected.
void OndelClient::command(QJsonObject command, Done<void> done) {
    control(std::move(command), std::nullopt, timeouts.command, [done = std::move(done)](OndelResult<QJsonObject> r) {
        if (!r) return done(std::unexpected(r.error()));
        done({});
    });
}

namespace {

// `commandObject("dictation", {{"action", "start"}})` gives an object with "command" set to
// "dictation" and "action" to "start".
QJsonObject commandObject(const char* name, std::initializer_list<std::pair<const char*, QJsonValue>> keys = {}) {
    QJsonObject o{{QStringLiteral("command"), QString::fromLatin1(name)}};
    for (const auto& [key, value] : keys) o.insert(QString::fromLatin1(key), value);
    return o;
}

// An absent value leaves the key out instead of sending null; an empty string that is present is
// still sent.
void insertIfGiven(QJsonObject& o, const char* key, const std::optional<QString>& value) {
    if (value) o.insert(QString::fromLatin1(key), *value);
}

} // namespace

void OndelClient::settings(Done<QList<OndelSetting>> done) {
    control(commandObject("settings-get"), QStringLiteral("settings"), timeouts.command,
            [done = std::move(done)](OndelResult<QJsonObject> r) {
        if (!r) return done(std::unexpected(r.error()));
        done(OndelReplies::settings(*r));
    });
}

void OndelClient::setSetting(const QString& key, const OndelSettingValue& value, Done<void> done) {
    command(commandObject("settings-set", {{"key", key}, {"value", value.wireString()}}), std::move(done));
}

void OndelClient::models(Done<QList<OndelModel>> done) {
    control(commandObject("model-list"), QStringLiteral("models"), timeouts.command,
            [done = std::move(done)](OndelResult<QJsonObject> r) {
        if (!r) return done(std::unexpected(r.error()));
        done(OndelReplies::models(*r));
    });
}

void OndelClient::modelChoices(const std::optional<QString>& language, Done<OndelModelChoices> done) {
    QJsonObject o = commandObject("model-choices");
    insertIfGiven(o, "language", language);
    control(o, QStringLiteral("model-choices"), timeouts.command, [done = std::move(done)](OndelResult<QJsonObject> r) {
        if (!r) return done(std::unexpected(r.error()));
        // Parsing can fail here even after the envelope was accepted, unlike in the other list
        // calls.
        auto choices = OndelReplies::modelChoices(*r);
        if (!choices) return done(std::unexpected(OndelClientError::unexpectedResponse()));
        done(*choices);
    });
}

void OndelClient::useModel(const QString& model, const std::optional<QString>& language, double timeoutSeconds,
                           double pollIntervalSeconds, Done<void> done, QObject* context) {
    QJsonObject o = commandObject("model-use", {{"model", model}});
    insertIfGiven(o, "language", language);
    QPointer<QObject> guard(context);
    // A `QPointer` is null both when no context was given and when it has been destroyed; this
    // flag tells the two apart.
    const bool hasContext = context != nullptr;
    command(o, [this, model, timeoutSeconds, pollIntervalSeconds, guard, hasContext, done = std::move(done)](OndelResult<void> r) {
        if (hasContext && !guard) return;
        if (!r) return done(std::unexpected(r.error()));
        // The deadline starts when the command is accepted, so the whole call may last longer than
        // `timeoutSeconds` by the time that took.
        pollModel(model, QDeadlineTimer(qint64(milliseconds(timeoutSeconds))), pollIntervalSeconds, done, guard, hasContext);
    });
}

// Asks for the status, then either answers or arms a timer for the next round. Each round starts
// from the event loop, so long waits do not deepen the stack.
void OndelClient::pollModel(const QString& model, QDeadlineTimer deadline, double pollIntervalSeconds, Done<void> done,
                            QPointer<QObject> context, bool hasContext) {
    status([this, model, deadline, pollIntervalSeconds, done, context, hasContext](OndelResult<OndelStatus> s) {
        if (hasContext && !context) return;
        // A failed status request ends the wait at once; it is not tried again.
        if (!s) return done(std::unexpected(s.error()));
        // Another model, no model or one still preparing keeps the poll going.
        if (s->model && s->model->id == model && !s->model->preparing) return done({});
        // Checked after readiness, so there is at least one look and a model that is ready late
        // still counts. With a time-out of 1 s, an interval of 0.4 s and instant answers, the
        // checks fall at 0, 0.4, 0.8 and 1.2 s, and the last gives `modelNotReady`.
        if (deadline.hasExpired()) return done(std::unexpected(OndelClientError::modelNotReady()));
        // The timer belongs to the caller's context when there is one, so destroying it also drops
        // a pending round.
        QObject* timerContext = hasContext ? context.data() : this;
        QTimer::singleShot(milliseconds(pollIntervalSeconds), timerContext,
                           [this, model, deadline, pollIntervalSeconds, done, context, hasContext] {
            pollModel(model, deadline, pollIntervalSeconds, done, context, hasContext);
        });
    });
}

// Answers with the command's own reply and does not poll as `useModel` does.
void OndelClient::installModel(const QString& model, const std::optional<QString>& language, Done<void> done) {
    QJsonObject o = commandObject("model-install", {{"model", model}});
    insertIfGiven(o, "language", language);
    command(o, std::move(done));
}

void OndelClient::status(Done<OndelStatus> done) {
    control(commandObject("status"), QStringLiteral("status"), timeouts.command, [done = std::move(done)](OndelResult<QJsonObject> r) {
        if (!r) return done(std::unexpected(r.error()));
        done(OndelReplies::status(*r));
    });
}

void OndelClient::vocabulary(Done<QList<OndelVocabularyTerm>> done) {
    control(commandObject("vocabulary-list"), QStringLiteral("vocabulary"), timeouts.command,
            [done = std::move(done)](OndelResult<QJsonObject> r) {
        if (!r) return done(std::unexpected(r.error()));
        done(OndelReplies::vocabulary(*r));
    });
}

void OndelClient::addVocabulary(const QString& term, const QStringList& soundsLike, Done<void> done) {
    // An empty `soundsLike` is sent as an empty array, not left out.
    command(commandObject("vocabulary-add", {{"term", term}, {"sounds_like", QJsonArray::fromStringList(soundsLike)}}),
            std::move(done));
}

void OndelClient::removeVocabulary(const QString& term, Done<void> done) {
    command(commandObject("vocabulary-remove", {{"term", term}}), std::move(done));
}

void OndelClient::pasteLast(Done<void> done) { command(commandObject("paste-last"), std::move(done)); }

void OndelClient::meetingRecord(const std::optional<QString>& title, Done<void> done) {
    QJsonObject o = commandObject("meeting-record");
    insertIfGiven(o, "title", title);
    command(o, std::move(done));
}

void OndelClient::meetingStop(Done<void> done) { command(commandObject("meeting-stop"), std::move(done)); }

void OndelClient::annotateStart(Done<void> done) {
    command(commandObject("pennet-capture", {{"action", QStringLiteral("start")}}), std::move(done));
}

void OndelClient::annotateStop(Done<void> done) {
    command(commandObject("pennet-capture", {{"action", QStringLiteral("stop")}}), std::move(done));
}

void OndelClient::annotateToggle(Done<void> done) {
    command(commandObject("pennet-capture", {{"action", QStringLiteral("toggle")}}), std::move(done));
}

void OndelClient::startDictation(bool raw, const std::optional<QString>& model, const std::optional<QString>& language,
                                 Done<void> done) {
    QJsonObject o = commandObject("dictation", {{"action", QStringLiteral("start")}});
    // Sent only when true; otherwise the key is absent.
    if (raw) o.insert(QStringLiteral("raw"), true);
    insertIfGiven(o, "model", model);
    insertIfGiven(o, "language", language);
    command(o, std::move(done));
}

void OndelClient::stopDictation(Done<QString> done) {
    // Uses the longer stop time-out, as the reply carries the finished transcript. A recording
    // without speech arrives as the `noSpeech` error, not as an empty text.
    control(commandObject("dictation", {{"action", QStringLiteral("stop")}, {"print", true}}), QStringLiteral("transcript"),
            timeouts.stop, [done = std::move(done)](OndelResult<QJsonObject> r) {
        if (!r) return done(std::unexpected(r.error()));
        done(OndelReplies::text(r->value(QStringLiteral("text"))).value_or(QString()));
    });
}

void OndelClient::cancelDictation(Done<void> done) {
    command(commandObject("dictation", {{"action", QStringLiteral("cancel")}}), [done = std::move(done)](OndelResult<void> r) {
        // A cancel may overtake the start of a recording or follow its end; either way nothing is
        // being recorded, which is what the caller wanted. Other errors are passed on.
        if (!r && r.error().isRefused(QStringLiteral("not-recording"))) return done({});
        done(r);
    });
}

void OndelClient::holdHUD(double seconds, Done<void> done) {
    // The small addend makes up for binary rounding: 1.005 * 1000 comes out just below 1005 and
    // would be floored to 1004. Real fractions are still cut, so 1.2345 s gives 1234.
    const qint64 ms = seconds <= 0 ? 0 : qint64(std::floor(seconds * 1000.0 + 1e-9));
    command(commandObject("dictation-hud", {{"action", QStringLiteral("hold")}, {"timeout_ms", ms}}), std::move(done));
}

void OndelClient::releaseHUD(HUDOutcome outcome, Done<void> done) {
    // The outcome's raw value is itself the action word on the wire, so a new `HUDOutcome` needs a
    // value the engine knows as an action.
    command(commandObject("dictation-hud", {{"action", rawValue(outcome)}}), std::move(done));
}
