#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// Runs a program with standard output and standard error in one stream. Blocks the calling thread; any thread.
namespace KanataShell {

using namespace std::chrono_literals;

// Time limits of the programs the keyboard core runs.
inline constexpr std::chrono::milliseconds versionTimeout = 10s;
inline constexpr std::chrono::milliseconds systemctlTimeout = 10s;
inline constexpr std::chrono::milliseconds checkTimeout = 30s;
inline constexpr std::chrono::milliseconds privilegedTimeout = 10min;
// A program that ignores the terminate signal of its time-out is killed this long after it.
inline constexpr std::chrono::milliseconds killGrace = 2s;

struct Result {
    qint32 status = -1; // exit status; -1 when the program could not start, crashed or ran out of time
    QString output;     // standard output and standard error, UTF-8 with invalid bytes replaced
    bool timedOut = false;
};

// Starts `executablePath` with `arguments` (no shell), standard input from the null device. A given environment
// replaces the whole environment of the child; none inherits ours. After `timeout` the program gets SIGTERM, and
// SIGKILL `killGrace` later; its result then has status -1 and says that it ran out of time.
Result run(const QString& executablePath, const QStringList& arguments,
           const std::optional<QMap<QString, QString>>& environment, std::chrono::milliseconds timeout);

// The last `count` non-blank lines of `text`, each trimmed of horizontal white space, joined with one space.
QString lastLines(const QString& text, int count);

} // namespace KanataShell
