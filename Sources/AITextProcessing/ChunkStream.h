#pragma once

#include "HaldenCore/AI/AIErrors.h"

#include <QByteArray>
#include <QString>

#include <expected>
#include <optional>

// The reading state of one streamed chat-completions reply.
class ChunkStream {
public:
    // One line: nothing, the final reply (reading stops), or the request's error.
    std::expected<std::optional<QString>, AIProviderError> consume(const QByteArray& line);
    // At the end of the stream without "[DONE]".
    std::expected<QString, AIProviderError> finishWithoutDone() const;

    qint64 characterCount() const { return m_count; }
    const QString& text() const { return m_text; }

private:
    QString m_text;
    bool m_finished = false;
    qint64 m_count = 0;
};
