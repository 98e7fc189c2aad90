#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

// The state of one Home Assistant entity, for the routine's location pause.
namespace HomeAssistantPause {

using TokenSource = std::function<std::optional<QString>()>;
// The Home Assistant integration's token from the secret store.
TokenSource storedToken();

inline constexpr int timeoutMs = 10000;
// One entity's state with its attributes; a longer answer gives none.
inline constexpr qint64 maxAnswerBytes = qint64(1) << 20;

// "<base>/api/states/<entity>", the entity as one percent-encoded segment; none for an empty or invalid base.
std::optional<QUrl> requestURL(const QString& entity, const QString& baseURL);

// Asks the server and waits for the answer; none without a token (nothing is sent), on any transport error or
// time-out, for a status other than 200, for a body past `maxBytes` and for a body without a text "state". Blocks:
// call it off the main thread.
std::optional<QString> fetchState(const QString& entity, const QString& baseURL, const TokenSource& token,
                                  int transferTimeoutMs = timeoutMs, qint64 maxBytes = maxAnswerBytes);

// fetchState on a worker thread; `done` runs on `context`'s thread, unless `context` is gone by then.
void state(const QString& entity, const QString& baseURL, QObject* context,
           std::function<void(std::optional<QString>)> done, TokenSource token = storedToken(),
           int transferTimeoutMs = timeoutMs);

} // namespace HomeAssistantPause
