/*
 * Sends prompts to the Responses endpoint and turns the event stream that comes back into one
 * reply or one failure. Public calls go through a step that decides whether to ask for the
 * priority tier; a refusal of that tier is remembered for the model and the request is repeated
 * once without it. Each exchange first obtains an access token, then feeds network bytes through a
 * line splitter into an event reader that gathers the text. Callbacks may run after the client
 * object is gone, so they work on copies and on shared state.
 */
#include "AITextProcessing/ChatGPTProvider.h"

#include "AITextProcessing/AIOutput.h"
#include "AITextProcessing/AIRequestLog.h"
#include "AITextProcessing/SSELineSplitter.h"
#include "HaldenCore/AI/AIEndpoints.h"
#include "HaldenCore/AI/AINetwork.h"
#include "HaldenCore/AI/ChatGPTAccount.h"
#include "HaldenCore/AI/ChatGPTSession.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

AIFailure apiError(const QString& text) { return AIProviderError::apiError(text); }

// Gives an empty string both for a missing key and for a value that is not a string; callers that
// must tell these from a real empty string pass the flag.
QString stringAt(const QJsonObject& o, const char* key, bool* present = nullptr) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (present) *present = v.isString();
    return v.toString();
}

// The error of a code and message pair.
AIFailure codeError(const std::optional<QString>& code, const std::optional<QString>& message) {
    // The known plan-usage codes get fixed texts, whatever message came with them. Any other code
    // shows the server's message, or the code itself when there is none: code "x" without a
    // message reads "x".
    if (code) {
        if (*code == QLatin1String("subscription_sharing_usage_limit_exceeded"))
            return apiError(QStringLiteral("ChatGPT plan usage limit reached. Check Usage in ChatGPT settings."));
        if (*code == QLatin1String("subscription_sharing_usage_unavailable") ||
            *code == QLatin1String("subscription_sharing_user_unavailable"))
            return apiError(QStringLiteral("ChatGPT plan usage is temporarily unavailable. Try again later."));
        if (*code == QLatin1String("subscription_sharing_user_not_eligible"))
            return apiError(QStringLiteral("This ChatGPT account isn't eligible for plan usage in other apps."));
        return apiError(message.value_or(*code));
    }
    return apiError(message.value_or(QStringLiteral("ChatGPT request failed.")));
}

// The error body of a failed answer; nothing when it is not JSON or its keys hold other types.
struct ErrorBody {
    bool hasError = false;
    // The first three come from the nested error object, while detail is read from the top level
    // of the body.
    std::optional<QString> code, message, param, detail;
};
std::optional<ErrorBody> decodeErrorBody(const QByteArray& body) {
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    ErrorBody e;
    // Returns false just for a present value of the wrong type. A missing or null key is
    // acceptable and leaves the output empty, so {"detail":"x"} decodes, whereas {"detail":5}
    // makes the whole body undecodable.
    auto optionalString = [](const QJsonObject& obj, const char* key, std::optional<QString>& out) {
        const QJsonValue v = obj.value(QLatin1String(key));
        if (v.isUndefined() || v.isNull()) return true;
        if (!v.isString()) return false;
        out = v.toString();
        return true;
    };
    const QJsonValue error = o.value(QLatin1String("error"));
    if (!error.isUndefined() && !error.isNull()) {
        if (!error.isObject()) return std::nullopt;
        const QJsonObject eo = error.toObject();
        e.hasError = true;
        if (!optionalString(eo, "code", e.code) || !optionalString(eo, "message", e.message) ||
            !optionalString(eo, "param", e.param))
            return std::nullopt;
    }
    if (!optionalString(o, "detail", e.detail)) return std::nullopt;
    return e;
}

// Picks the failure to show for an answer outside 2xx. An error code in the body wins over the
// status, so even a 401 or 429 that carries a code is worded by codeError.
AIFailure statusError(int status, const QByteArray& body) {
    const auto e = decodeErrorBody(body);
    if (e && e->code) return codeError(e->code, e->message);
    // The fallback text, for example "HTTP 503", stands when the body does not decode or has no
    // text; otherwise the error's message is preferred to detail. A 429 ends as the rate-limit
    // case and drops this text.
    QString message = QStringLiteral("HTTP %1").arg(status);
    if (e && e->message) message = *e->message;
    else if (e && e->detail) message = *e->detail;
    if (status == 429) return AIProviderError::of(AIProviderError::Case::rateLimited);
    if (status == 401)
        return apiError(QStringLiteral("ChatGPT rejected the sign-in. Sign in again under Settings > AI Processing. (") +
                        message + QLatin1Char(')'));
    return apiError(message);
}

// True when the server turned down the tier and not the request as a whole: status 400, the
// capability code, and a param that is absent or names service_tier. The same code with another
// param stays an ordinary failure, because repeating without the tier would not cure it.
bool isTierRefusal(int status, const QByteArray& body) {
    if (status != 400) return false;
    const auto e = decodeErrorBody(body);
    return e && e->code == QStringLiteral("subscription_sharing_unsupported_capability") &&
           (!e->param || *e->param == QLatin1String("service_tier"));
}

void rememberTier(const QString& model, const std::optional<QString>& tier) {
    // A reply that reports no tier proves nothing, so what is remembered stays as it was. A
    // reported "default" stores false, "priority" or "fast" stores true.
    if (!tier) return;
    ChatGPTAccount::setFastSupport(*tier == QLatin1String("priority") || *tier == QLatin1String("fast"), model);
}

// One stream line: nothing, the final reply (with the reported tier), or a failure.
struct StreamState {
    QString text;
    qint64 count = 0;
    std::optional<QString> tier;
};
// The result has three meanings: an empty optional asks for the next line, a string is the
// finished reply, and an unexpected value ends the exchange as a failure.
std::expected<std::optional<QString>, AIFailure> readLine(StreamState& s, const QByteArray& line) {
    // Other stream fields and blank lines are skipped. The event's name is not needed from them,
    // since the type is read from the JSON itself.
    if (!line.startsWith("data:")) return std::nullopt;
    // Dropping five characters removes "data:", and trimming makes "data: {...}" and "data:{...}"
    // equal. A payload that is no JSON object is passed over without failing the stream.
    const QByteArray payload = line.mid(5).trimmed();
    const QJsonDocument doc = QJsonDocument::fromJson(payload);
    if (!doc.isObject()) return std::nullopt;
    const QJsonObject event = doc.object();
    bool hasType = false;
    const QString type = stringAt(event, "type", &hasType);
    if (!hasType) return std::nullopt;
    const QJsonObject response = event.value(QLatin1String("response")).toObject();
    if (type == QLatin1String("response.output_text.delta")) {
        const QString delta = event.value(QLatin1String("delta")).toString();
        s.text += delta;
        s.count += AIOutput::userPerceivedLength(delta);
        return std::nullopt;
    }
    if (type == QLatin1String("response.completed")) {
        const QJsonValue tier = response.value(QLatin1String("service_tier"));
        if (tier.isString()) s.tier = tier.toString();
        // Uses the text gathered from the deltas. With no delta before it this is an empty string,
        // which is still a set optional and so ends the stream as a success.
        return s.text.trimmed();
    }
    if (type == QLatin1String("response.failed") || type == QLatin1String("error")) {
        const QJsonObject inner = response.value(QLatin1String("error")).toObject();
        // The details may sit inside response.error or directly on the event, so each key is tried
        // in the nested object first and then at the top level.
        auto pick = [&](const char* key) -> std::optional<QString> {
            if (inner.value(QLatin1String(key)).isString()) return inner.value(QLatin1String(key)).toString();
            if (event.value(QLatin1String(key)).isString()) return event.value(QLatin1String(key)).toString();
            return std::nullopt;
        };
        return std::unexpected(codeError(pick("code"), pick("message")));
    }
    // Text gathered so far is discarded: a cut-off answer is reported as a failure and not passed
    // on as if it were whole.
    if (type == QLatin1String("response.incomplete"))
        return std::unexpected(apiError(QStringLiteral("ChatGPT stopped before finishing the response.")));
    // Unknown event types are ignored, so additional kinds of event do not break the reading.
    return std::nullopt;
}

} // namespace

ChatGPTProvider::ChatGPTProvider(QString model, TokenSource accessToken)
    : m_model(std::move(model)), m_accessToken(std::move(accessToken)) {
    // An empty std::function would throw when called, so a missing source is replaced here and
    // exchange() can call it without checking.
    if (!m_accessToken)
        m_accessToken = [](std::function<void(std::expected<QString, AIFailure>)> done) {
            ChatGPTSession::shared().accessToken(std::move(done));
        };
}

AIRequest ChatGPTProvider::complete(const QString& systemPrompt, const QString& userContent, AIProgress onProgress,
                                    AICompletion done) {
    // A local copy, so that the callback below captures the string and not this; the reply may
    // arrive after the client has been destroyed.
    const QString model = m_model;
    return fastModeExchange(AIOutput::withResponseFormat(systemPrompt),
                            {{QStringLiteral("user"), AIOutput::inputEnvelope(userContent)}}, std::move(onProgress),
                            [=, done = std::move(done)](std::expected<QString, AIFailure> reply) {
                                // Failures pass through unchanged and are not logged. On success
                                // the log receives both the raw reply and the text extracted from
                                // it, while the caller gets the extracted text.
                                if (!reply) return done(reply);
                                const QString output = AIOutput::extract(*reply);
                                AIRequestLog::record(model, systemPrompt, userContent, *reply, output);
                                done(output);
                            });
}

// Sends the instructions and messages as given: unlike complete(), it adds no response format or
// input envelope, extracts nothing, logs nothing and reports no progress.
AIRequest ChatGPTProvider::completeChat(const QString& systemPrompt, const AIChatMessages& messages,
                                        AICompletion done) {
    return fastModeExchange(systemPrompt, messages, nullptr, std::move(done));
}

AIRequest ChatGPTProvider::fastModeExchange(const QString& instructions, const AIChatMessages& messages,
                                            AIProgress onProgress, AICompletion done) const {
    AIRequest request = makeAIRequest();
    // Needs the user's setting to be on; after that, just a remembered false for this model rules
    // the tier out.
    const bool priority = ChatGPTAccount::isFastModeOn() && ChatGPTAccount::fastSupport(m_model) != false;
    // std::get throws if the error is a FastUnsupported, so that case must be dealt with before
    // this is called. Without priority it cannot arise, because exchange() produces it for
    // priority requests alone.
    auto finish = [done](ExchangeResult r) {
        if (r) return done(r->text);
        done(std::unexpected(std::get<AIFailure>(r.error())));
    };
    if (!priority) {
        exchange(request, instructions, messages, false, std::move(onProgress), finish);
        return request;
    }
    const QString model = m_model;
    auto self = std::make_shared<ChatGPTProvider>(*this); // the retry outlives this client
    exchange(request, instructions, messages, true, onProgress,
             [self, request, instructions, messages, onProgress, model, finish](ExchangeResult r) {
                 if (r) {
                     rememberTier(model, r->serviceTier);
                     return finish(r);
                 }
                 if (std::holds_alternative<FastUnsupported>(r.error())) {
                     ChatGPTAccount::setFastSupport(false, model);
                     // Repeats on the same request object, so the handle the caller already holds
                     // can cancel the second attempt too. With priority off no further refusal can
                     // come back, which limits this to one retry. The refusal was an HTTP 400, so
                     // no progress has been reported yet.
                     return self->exchange(request, instructions, messages, false, onProgress, finish);
                 }
                 finish(r);
             });
    return request;
}

// Sends a tiny prompt with the priority tier whatever the user's fast setting is. An empty result
// means that the account answered, not that it got the tier; that outcome goes into the remembered
// support.
AIRequest ChatGPTProvider::checkFast(std::function<void(std::optional<AIFailure>)> done) {
    AIRequest request = makeAIRequest();
    const AIChatMessages messages{{QStringLiteral("user"), QStringLiteral("OK")}};
    const QString instructions = QStringLiteral("Reply with OK.");
    const QString model = m_model;
    auto self = std::make_shared<ChatGPTProvider>(*this);
    exchange(request, instructions, messages, true, nullptr, [=](ExchangeResult r) {
        if (r) {
            rememberTier(model, r->serviceTier);
            return done(std::nullopt);
        }
        if (std::holds_alternative<FastUnsupported>(r.error())) {
            ChatGPTAccount::setFastSupport(false, model);
            // The tier was refused, but the account may have other trouble as well. A plain repeat
            // finds out, and its failure, if any, is what the caller hears.
            return self->exchange(request, instructions, messages, false, nullptr, [done](ExchangeResult again) {
                if (again) return done(std::nullopt);
                done(std::get<AIFailure>(again.error()));
            });
        }
        done(std::get<AIFailure>(r.error()));
    });
    return request;
}

void ChatGPTProvider::exchange(const AIRequest& request, const QString& instructions, const AIChatMessages& messages,
                               bool priority, AIProgress onProgress, std::function<void(ExchangeResult)> done) const {
    QJsonArray input;
    for (const auto& [role, content] : messages)
        input.append(QJsonObject{{QStringLiteral("role"), role}, {QStringLiteral("content"), content}});
    QJsonObject body{{QStringLiteral("model"), m_model},
                     {QStringLiteral("instructions"), instructions},
                     {QStringLiteral("input"), input},
                     {QStringLiteral("store"), false},
                     {QStringLiteral("stream"), true}};
    if (priority) body.insert(QStringLiteral("service_tier"), QStringLiteral("priority"));
    const QByteArray encoded = QJsonDocument(body).toJson(QJsonDocument::Compact);
    // Copied now because the token callback runs later: reading the member there would capture
    // this and tie the callback to the client's lifetime.
    const int overall = overallTimeoutOverrideMs;

    auto tokenCancelled = std::make_shared<bool>(false);
    // Covers the wait for the token, when there is no network request to stop yet. Cancelling
    // reports at once and sets the flag, so a token that arrives later neither starts a request
    // nor calls done again.
    request->setCanceller([tokenCancelled, done] {
        *tokenCancelled = true;
        done(std::unexpected(AIFailure(TransportError{QStringLiteral("Operation canceled"), true})));
    });
    m_accessToken([=](std::expected<QString, AIFailure> token) {
        if (*tokenCancelled) return;
        if (!token) return done(std::unexpected(token.error()));
        AINetwork::Request http;
        http.url = QUrl(AIEndpoints::responsesURL());
        http.method = "POST";
        http.headers = {{"Content-Type", "application/json"}, {"Authorization", "Bearer " + token->toUtf8()}};
        http.body = encoded;
        http.idleTimeoutMs = idleTimeoutMs;
        http.maxBytes = AINetwork::maxAnswerBytes;
        if (overall > 0) http.overallTimeoutMs = overall;

        struct State {
            int status = 0;
            bool ended = false;
            QByteArray collected;
            SSELineSplitter splitter{AINetwork::maxLineBytes};
            StreamState stream;
            qint64 reported = 0;
        };
        // Shared by the callbacks below, each of which holds a reference, so it lives as long as
        // the last of them.
        auto state = std::make_shared<State>();
        // Several paths can reach the end of one exchange, for example a finished reply followed
        // by the closing of the stream. The first outcome is delivered and later ones are dropped.
        auto end = [state, done](ExchangeResult r) {
            if (state->ended) return;
            state->ended = true;
            done(std::move(r));
        };
        // Handles one complete line and returns whether to go on. Both a failure and a final reply
        // are delivered before false stops the splitter.
        auto line = [state, end, onProgress](const QByteArray& bytes) {
            auto step = readLine(state->stream, bytes);
            if (!step) {
                end(std::unexpected(step.error()));
                return false;
            }
            if (*step) {
                end(Reply{**step, state->stream.tier});
                return false;
            }
            // Events that add no characters leave the count unchanged and so cause no progress
            // call.
            if (onProgress && state->stream.count != state->reported) {
                state->reported = state->stream.count;
                onProgress(state->reported);
            }
            return true;
        };
        AINetwork::StreamCallbacks callbacks;
        callbacks.onHead = [state](const AINetwork::Head& head) {
            state->status = head.status;
            return true;
        };
        callbacks.onData = [state, line, end](const QByteArray& bytes) {
            // An answer outside 2xx carries an error body and not events, so it is collected for
            // onEnd to decode. Its size is checked before appending, which keeps the buffer within
            // the limit.
            if (state->status < 200 || state->status >= 300) {
                if (state->collected.size() + bytes.size() > AINetwork::maxBodyBytes) {
                    end(std::unexpected(AIFailure(AINetwork::answerTooLarge(AINetwork::maxBodyBytes))));
                    return false;
                }
                state->collected += bytes;
                return true;
            }
            if (state->splitter.feed(bytes, line)) return true;
            // feed() also returns false when the line handler stopped it, and then the outcome is
            // already delivered. An oversized line has no outcome yet, so it gets one here.
            if (state->splitter.overflowed()) end(std::unexpected(AIFailure(AINetwork::lineTooLarge())));
            return false;
        };
        callbacks.onEnd = [state, end, line, priority](const std::optional<TransportError>& error, bool headSeen) {
            if (error) {
                // An overall timeout, or a connection that failed before any header, is shown as a
                // network error. A cancellation, or a drop after the headers, keeps its transport
                // error, so callers can still recognise it.
                if (error->overallTimeout || (!headSeen && !error->cancelled))
                    return end(std::unexpected(AIFailure(AIProviderError::networkError(error->description))));
                return end(std::unexpected(AIFailure(*error)));
            }
            const int status = state->status;
            if (status >= 200 && status < 300) {
                // Flushes a last line that had no newline; it may hold the closing event. If
                // nothing has ended the exchange by then, the stream stopped without completion
                // and counts as a failure, even if text was gathered.
                if (!state->splitter.finish(line)) return;
                return end(std::unexpected(apiError(QStringLiteral("The ChatGPT response ended early."))));
            }
            // Must come before statusError, which would turn the refusal into an ordinary failure
            // and prevent the retry.
            if (priority && isTierRefusal(status, state->collected)) return end(std::unexpected(FastUnsupported{}));
            end(std::unexpected(statusError(status, state->collected)));
        };
        // From here on cancelling acts on the network stream, in place of the token-phase
        // canceller set above.
        request->setCanceller(AINetwork::stream(http, std::move(callbacks)));
    });
}
