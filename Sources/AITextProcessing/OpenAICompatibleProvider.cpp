/*
 * Sends chat requests over HTTP and turns each answer into one reply text or one failure. Both
 * public entry points build a message list and meet in sendChatRequest(), which takes the plain
 * path when there is no progress callback and the streamed path otherwise. Status codes and JSON
 * bodies go through the same two static checks on either path. On the streamed path the network
 * callbacks share one State object, which splits bytes into lines, feeds them to the chunk reader
 * and lets a single result out.
 */
#include "AITextProcessing/OpenAICompatibleProvider.h"

#include "AITextProcessing/AIOutput.h"
#include "AITextProcessing/AIRequestLog.h"
#include "AITextProcessing/ChunkStream.h"
#include "AITextProcessing/SSELineSplitter.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

namespace {

// Sorts a transport failure into the kind the caller sees. An overall time-out becomes a network
// error at any moment, other failures only when no response had begun. A cancellation without that
// time-out stays a TransportError, so callers can still tell it from a fault.
AIFailure fromTransport(const TransportError& error, bool beforeResponse) {
    if (error.overallTimeout || (beforeResponse && !error.cancelled))
        return AIProviderError::networkError(error.description);
    return error;
}

} // namespace

AIRequest OpenAICompatibleProvider::complete(const QString& systemPrompt, const QString& userContent,
                                             AIProgress onProgress, AICompletion done) {
    const AIChatMessages messages{{QStringLiteral("system"), AIOutput::withResponseFormat(systemPrompt)},
                                  {QStringLiteral("user"), AIOutput::inputEnvelope(userContent)}};
    const QString model = m_config.model;
    // The closure holds its own copies of the model and both texts and doesn't use this object, so
    // the reply can be unpacked and logged after complete() has returned. Failed requests skip
    // both steps.
    return sendChatRequest(messages, std::move(onProgress),
                           [=, done = std::move(done)](std::expected<QString, AIFailure> reply) {
                               if (!reply) return done(reply);
                               const QString output = AIOutput::extract(*reply);
                               AIRequestLog::record(model, systemPrompt, userContent, *reply, output);
                               done(output);
                           });
}

AIRequest OpenAICompatibleProvider::completeChat(const QString& systemPrompt, const AIChatMessages& messages,
                                                 AICompletion done) {
    AIChatMessages all{{QStringLiteral("system"), systemPrompt}};
    all += messages;
    // Without a progress callback the request isn't streamed. The messages and the reply also pass
    // as they are, without the envelope and extraction that complete() adds.
    return sendChatRequest(all, nullptr, std::move(done));
}

std::optional<QUrl> OpenAICompatibleProvider::chatCompletionsURL(const QUrl& endpoint) {
    QString base = endpoint.toString(QUrl::FullyEncoded);
    qsizetype start = 0, end = base.size();
    while (start < end && base.at(start) == QLatin1Char('/')) ++start;
    while (end > start && base.at(end - 1) == QLatin1Char('/')) --end;
    // Slashes are trimmed first so that the join has exactly one: a base ending in "/v1//" gives
    // "/v1/chat/completions".
    const QUrl url(base.mid(start, end - start) + QStringLiteral("/chat/completions"), QUrl::StrictMode);
    // The scheme test catches what validity alone lets through: an empty endpoint yields
    // "/chat/completions", which is a valid relative URL but can't be sent to.
    if (!url.isValid() || url.scheme().isEmpty()) return std::nullopt;
    return url;
}

// Returns nothing for 200 to 299 and an error for everything else. The body matters only for the
// general case at the end; with an empty one the message is just "HTTP 500: ".
std::optional<AIProviderError> OpenAICompatibleProvider::checkStatus(const AINetwork::Head& head,
                                                                     const QByteArray& body) {
    const int status = head.status;
    if (status == 0) return AIProviderError::of(AIProviderError::Case::invalidResponse);
    if (status >= 200 && status < 300) return std::nullopt;
    if (status == 429) return AIProviderError::of(AIProviderError::Case::rateLimited);
    if (status == 401) return AIProviderError::of(AIProviderError::Case::unauthorized);
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(body);
    // One invalid UTF-8 sequence replaces the whole text, so no half-decoded bytes are quoted.
    if (decoder.hasError()) text = QStringLiteral("Unknown error");
    // Quote a bounded part of the body (an HTML error page can be large).
    if (text.size() > bodyQuoteLimit) text.truncate(bodyQuoteLimit);
    return AIProviderError::apiError(QStringLiteral("HTTP %1: ").arg(status) + text);
}

std::expected<QString, AIProviderError> OpenAICompatibleProvider::textFromResponseBody(const QByteArray& body) {
    const auto invalid = std::unexpected(AIProviderError::of(AIProviderError::Case::invalidResponse));
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    if (!doc.isObject()) return invalid;
    const QJsonValue choices = doc.object().value(QLatin1String("choices"));
    if (!choices.isArray()) return invalid;
    const QJsonArray list = choices.toArray();
    // Every choice must decode: an object with a message object whose content is a string or absent.
    std::optional<QString> first;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (!list.at(i).isObject()) return invalid;
        const QJsonValue message = list.at(i).toObject().value(QLatin1String("message"));
        if (!message.isObject()) return invalid;
        const QJsonValue content = message.toObject().value(QLatin1String("content"));
        if (!content.isUndefined() && !content.isNull() && !content.isString()) return invalid;
        if (i == 0 && content.isString()) first = content.toString();
    }
    // Reached without a value when the list is empty or the first choice has null or absent
    // content. Text in a later choice is no substitute, while an empty string in the first one
    // counts as a reply.
    if (!first) return invalid;
    return first->trimmed();
}

AIRequest OpenAICompatibleProvider::sendChatRequest(const AIChatMessages& messages, AIProgress onProgress,
                                                    AICompletion done) const {
    AIRequest request = makeAIRequest();
    const auto url = chatCompletionsURL(m_config.endpoint);
    if (!url) {
        // Here done runs before the handle is returned, so a caller must not rely on having the
        // handle inside its callback.
        done(std::unexpected(AIFailure(AIProviderError::networkError(QStringLiteral("Invalid endpoint URL.")))));
        return request;
    }
    QJsonArray list;
    for (const auto& [role, content] : messages)
        list.append(QJsonObject{{QStringLiteral("role"), role}, {QStringLiteral("content"), content}});
    QJsonObject body{{QStringLiteral("model"), m_config.model}, {QStringLiteral("messages"), list}};
    if (onProgress) body.insert(QStringLiteral("stream"), true);

    AINetwork::Request http;
    http.url = *url;
    http.method = "POST";
    http.headers = {{"Content-Type", "application/json"}};
    // An empty key leaves the header out altogether, for endpoints that need none.
    if (!m_config.apiKey.isEmpty()) http.headers.append({"Authorization", "Bearer " + m_config.apiKey.toUtf8()});
    http.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    http.idleTimeoutMs = idleTimeoutOverrideMs > 0 ? idleTimeoutOverrideMs : idleTimeoutMs;
    if (overallTimeoutOverrideMs > 0) http.overallTimeoutMs = overallTimeoutOverrideMs;

    if (!onProgress) {
        request->setCanceller(AINetwork::send(http, [done](std::expected<AINetwork::Response, TransportError> r) {
            // This path is told of no separate head, so every failure counts as before the
            // response: all but a plain cancellation become network errors.
            if (!r) return done(std::unexpected(fromTransport(r.error(), true)));
            if (auto error = checkStatus(r->head, r->body)) return done(std::unexpected(AIFailure(*error)));
            auto text = textFromResponseBody(r->body);
            if (!text) return done(std::unexpected(AIFailure(text.error())));
            done(*text);
        }));
        return request;
    }

    // Streamed: an event stream is read line by line; any other answer is collected and read as a plain reply.
    struct State {
        bool eventStream = false;
        bool ended = false;
        AINetwork::Head head;
        QByteArray collected;
        SSELineSplitter splitter{AINetwork::maxLineBytes};
        ChunkStream chunks;
        qint64 reported = 0;
        AIProgress progress;
        AICompletion done;
        // The first result wins. A line can end the request before the stream itself ends, and the
        // flag keeps a later onEnd from calling done a second time.
        void end(std::expected<QString, AIFailure> result) {
            if (ended) return;
            ended = true;
            done(std::move(result));
        }
        // False once the request has ended.
        bool line(const QByteArray& bytes) {
            // The chunk reader answers in three ways: an error or a final reply ends the request
            // and stops the reading, and an empty value means carry on.
            auto step = chunks.consume(bytes);
            if (!step) {
                end(std::unexpected(AIFailure(step.error())));
                return false;
            }
            if (*step) {
                end(**step);
                return false;
            }
            // Lines that add no text leave the count as it was and cause no report.
            if (chunks.characterCount() != reported) {
                reported = chunks.characterCount();
                progress(reported);
            }
            return true;
        }
    };
    http.maxBytes = AINetwork::maxAnswerBytes;
    auto state = std::make_shared<State>();
    state->progress = std::move(onProgress);
    state->done = std::move(done);
    AINetwork::StreamCallbacks callbacks;
    callbacks.onHead = [state](const AINetwork::Head& head) {
        state->head = head;
        state->eventStream = head.mimeType == QLatin1String("text/event-stream");
        // Any other content type waits for onEnd to check the status, because by then the body is
        // collected and can be quoted in the error.
        if (!state->eventStream) return true;
        if (auto error = checkStatus(head, {})) {
            state->end(std::unexpected(AIFailure(*error)));
            return false;
        }
        return true;
    };
    callbacks.onData = [state](const QByteArray& bytes) {
        if (!state->eventStream) {
            // Tested before appending, so the collected body never grows past the limit.
            if (state->collected.size() + bytes.size() > AINetwork::maxBodyBytes) {
                state->end(std::unexpected(AIFailure(AINetwork::answerTooLarge(AINetwork::maxBodyBytes))));
                return false;
            }
            state->collected += bytes;
            return true;
        }
        if (state->splitter.feed(bytes, [&](const QByteArray& l) { return state->line(l); })) return true;
        // feed() also returns false when line() has ended the request; only an overflow still
        // needs its failure reported here.
        if (state->splitter.overflowed()) state->end(std::unexpected(AIFailure(AINetwork::lineTooLarge())));
        return false;
    };
    callbacks.onEnd = [state](const std::optional<TransportError>& error, bool headSeen) {
        if (error) return state->end(std::unexpected(fromTransport(*error, !headSeen)));
        if (state->eventStream) {
            // The last line may lack a terminator and still hold the final reply or an error. In
            // that case finish() returns false, the request has already ended, and there is
            // nothing left to conclude.
            if (!state->splitter.finish([&](const QByteArray& l) { return state->line(l); })) return;
            auto reply = state->chunks.finishWithoutDone();
            if (!reply) return state->end(std::unexpected(AIFailure(reply.error())));
            return state->end(*reply);
        }
        if (auto status = checkStatus(state->head, state->collected))
            return state->end(std::unexpected(AIFailure(*status)));
        auto text = textFromResponseBody(state->collected);
        if (!text) return state->end(std::unexpected(AIFailure(text.error())));
        state->end(*text);
    };
    request->setCanceller(AINetwork::stream(http, std::move(callbacks)));
    return request;
}
