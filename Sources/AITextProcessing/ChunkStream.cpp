/*
 * Assembles a chat reply from streamed chunks, one line at a time. Each line is stripped to its
 * payload and decoded, and its text is added to state that lasts across calls. The reply is handed
 * out when the done marker arrives; if the stream closes without one, the caller asks
 * finishWithoutDone(), which accepts the text if a finish reason was seen.
 */
#include "AITextProcessing/ChunkStream.h"

#include "AITextProcessing/AIOutput.h"

#include <QJsonArray>

#include <cctype>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// One event's data: every listed key optional, but a present key of the wrong type makes the chunk undecodable.
struct Chunk {
    std::optional<QString> errorMessage;
    bool hasChoice = false;
    bool finishReason = false;
    std::optional<QString> content;
};

bool isAbsent(const QJsonValue& v) { return v.isUndefined() || v.isNull(); }

// Missing and null keys are treated alike. A chunk
// {"choices":[{"delta":{"content":"Hi"},"finish_reason":null}]} yields the content "Hi" and no
// finish.
std::optional<Chunk> decodeChunk(const QByteArray& payload) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(payload, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
    const QJsonObject o = doc.object();
    Chunk chunk;
    const QJsonValue failure = o.value(QLatin1String("error"));
    if (!isAbsent(failure)) {
        if (!failure.isObject()) return std::nullopt;
        const QJsonValue message = failure.toObject().value(QLatin1String("message"));
        if (!isAbsent(message)) {
            if (!message.isString()) return std::nullopt;
            chunk.errorMessage = message.toString();
        }
    }
    const QJsonValue choices = o.value(QLatin1String("choices"));
    if (isAbsent(choices)) return chunk;
    if (!choices.isArray()) return std::nullopt;
    const QJsonArray list = choices.toArray();
    // Every choice is checked for its types, but just the first supplies data, so a malformed
    // second choice still rejects the whole chunk.
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QJsonValue choice = list.at(i);
        if (!choice.isObject()) return std::nullopt;
        const QJsonObject c = choice.toObject();
        const QJsonValue finish = c.value(QLatin1String("finish_reason"));
        if (!isAbsent(finish) && !finish.isString()) return std::nullopt;
        const QJsonValue delta = c.value(QLatin1String("delta"));
        std::optional<QString> content;
        if (!isAbsent(delta)) {
            if (!delta.isObject()) return std::nullopt;
            const QJsonValue text = delta.toObject().value(QLatin1String("content"));
            if (!isAbsent(text)) {
                if (!text.isString()) return std::nullopt;
                content = text.toString();
            }
        }
        if (i == 0) {
            chunk.hasChoice = true;
            chunk.finishReason = !isAbsent(finish);
            chunk.content = content;
        }
    }
    return chunk;
}

} // namespace

std::expected<std::optional<QString>, AIProviderError> ChunkStream::consume(const QByteArray& line) {
    if (!line.startsWith("data:")) return std::nullopt;
    QByteArrayView payload = QByteArrayView(line).sliced(5);
    // Trimmed of spaces and tabs (and the other ASCII blanks); a payload is JSON or the done marker.
    while (!payload.isEmpty() && std::isspace(static_cast<unsigned char>(payload.front()))) payload = payload.sliced(1);
    while (!payload.isEmpty() && std::isspace(static_cast<unsigned char>(payload.back()))) payload.chop(1);
    // Unicode space separators at the ends (rare) take the slower text path.
    QByteArray unicodeTrimmed;
    if (!payload.isEmpty() && (static_cast<unsigned char>(payload.front()) >= 0x80 ||
                               static_cast<unsigned char>(payload.back()) >= 0x80)) {
        // The payload is a view, so the trimmed bytes are kept in a variable that outlives this
        // block. A no-break space, for instance, is C2 A0 in UTF-8 and escapes the byte loops
        // above.
        unicodeTrimmed = QString::fromUtf8(payload).trimmed().toUtf8();
        payload = unicodeTrimmed;
    }
    if (payload == "[DONE]") {
        m_finished = true;
        const QString reply = m_text.trimmed();
        // A marker after nothing but blank text is an invalid response, not an empty reply.
        if (reply.isEmpty()) return std::unexpected(AIProviderError::of(AIProviderError::Case::invalidResponse));
        return reply;
    }
    const auto chunk = decodeChunk(payload.toByteArray());
    // An undecodable chunk is skipped, while a decoded error message ends the reply even if text
    // came before it.
    if (!chunk) return std::nullopt;
    if (chunk->errorMessage) return std::unexpected(AIProviderError::apiError(*chunk->errorMessage));
    if (!chunk->hasChoice) return std::nullopt;
    // Noted without returning the reply: this same chunk may still carry text, and the done marker
    // normally follows.
    if (chunk->finishReason) m_finished = true;
    if (chunk->content) {
        m_text += *chunk->content;
        m_count += AIOutput::userPerceivedLength(*chunk->content);
    }
    return std::nullopt;
}

std::expected<QString, AIProviderError> ChunkStream::finishWithoutDone() const {
    const QString reply = m_text.trimmed();
    // Text without a finish reason may be cut off, so both conditions are required.
    if (m_finished && !reply.isEmpty()) return reply;
    return std::unexpected(AIProviderError::of(AIProviderError::Case::invalidResponse));
}
