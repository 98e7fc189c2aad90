/*
 * Turns the client's callback answers into plain return values and gives GoogleTest readable text
 * for Qt values and client errors. awaitResult starts a call, waits until the callback has stored
 * a result and hands that result back; GoogleTest picks up the PrintTo overloads when it prints a
 * value in a failure message.
 */
#pragma once

#include "VoiceTranscription/Ondel/OndelClient.h"

#include "Support/TestFolders.h"

#include <QJsonDocument>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

// Runs one asynchronous client call and waits for its answer.
template <class T>
OndelResult<T> awaitResult(const std::function<void(OndelClient::Done<T>)>& call, int timeoutMs = 10000) {
    std::optional<OndelResult<T>> result;
    call([&](OndelResult<T> r) { result = std::move(r); });
    // A timeout is a non-fatal failure plus an error result, so the calling test still gets a
    // value it can examine.
    if (!waitUntil([&] { return result.has_value(); }, timeoutMs)) {
        ADD_FAILURE() << "no answer within " << timeoutMs << " ms";
        return std::unexpected(OndelClientError::transport(QStringLiteral("test: no answer")));
    }
    return *result;
}

// Readable failure messages for Qt texts.
inline void PrintTo(const QString& text, std::ostream* os) { *os << '"' << text.toStdString() << '"'; }
inline void PrintTo(const QByteArray& bytes, std::ostream* os) { *os << '"' << bytes.toStdString() << '"'; }
inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << '{';
    // The separator goes before every element but the first: a and b print as {"a", "b"}, an empty
    // list as {}.
    for (qsizetype i = 0; i < list.size(); ++i) *os << (i ? ", " : "") << '"' << list[i].toStdString() << '"';
    *os << '}';
}

inline QByteArray compactJson(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

inline void PrintTo(const OndelClientError& e, std::ostream* os) {
    *os << "OndelClientError(" << int(e.kind) << ", " << e.description().toStdString() << ")";
}
