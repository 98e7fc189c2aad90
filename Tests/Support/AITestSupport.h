#pragma once

#include "Support/TestFolders.h"

#include <QString>

#include <functional>
#include <optional>

// Points the shared user defaults at a private folder for the whole test program (before the first use),
// so the AI host settings of one test program never reach the user's own settings.
void isolateUserDefaults();

// Runs `start` with a completion and spins the event loop until the completion ran (or `timeoutMs` passed).
template <class T>
std::optional<T> awaitResult(const std::function<void(std::function<void(T)>)>& start, int timeoutMs = 5000) {
    auto out = std::make_shared<std::optional<T>>();
    start([out](T value) { *out = std::move(value); });
    waitUntil([out] { return out->has_value(); }, timeoutMs);
    return *out;
}

#include <QByteArray>
#include <QList>

#include <future>

// Writes `request` in the given pieces (pausing `pauseMs` between them) to host:port from another thread and
// reads the answer to its end. The returned future is ready when the peer closed.
std::future<QByteArray> rawHttpExchange(const QString& host, quint16 port, QList<QByteArray> pieces, int pauseMs = 0);
// Waits for the future while the event loop runs.
QByteArray awaitFuture(std::future<QByteArray>& future, int timeoutMs = 5000);
