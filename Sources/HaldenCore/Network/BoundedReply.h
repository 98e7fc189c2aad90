#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <optional>

class QNetworkReply;

// What an HTTP answer may hold in memory, for every client of the application: one line of a streamed answer, a
// body read whole, and a streamed answer in all. Each use fits its own limit to what it reads; past it the
// exchange ends with a clear error instead of growing without bound.
namespace AnswerLimits {

inline constexpr qint64 maxLineBytes = qint64(1) << 20;
inline constexpr qint64 maxBodyBytes = qint64(8) << 20;
inline constexpr qint64 maxAnswerBytes = qint64(16) << 20;

// "1 MiB", "64 KiB", "512 bytes".
QString sizeText(qint64 bytes);
// "A line of the answer is larger than 1 MiB."
QString lineTooLarge(qint64 limit = maxLineBytes);
// "The answer is larger than 8 MiB."
QString answerTooLarge(qint64 limit);

} // namespace AnswerLimits

// Reads `reply`'s body as it arrives and keeps at most `limit` bytes; one byte more aborts the reply at once.
// `finished` runs once, on the reply's thread, when the reply has ended: with the body, or with none when the
// body was larger than `limit` (or could not be kept in memory). Status, headers and errors stay readable on the
// reply, which remains the caller's to delete.
void readBoundedReply(QNetworkReply* reply, qint64 limit, std::function<void(std::optional<QByteArray>)> finished);
