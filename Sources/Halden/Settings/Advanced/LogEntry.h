#pragma once

#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QString>
#include <QUuid>

#include <optional>

// One line of Quorlin's log, "<ISO local time, 23 characters> <level> <category>: <message>", as the log viewer
// shows it.
struct LogEntry {
    enum class Level { fault, error, defaultLevel, info, debug };

    QUuid id;    // new for every parsed line
    QString raw; // the line without its line end
    Level level = Level::defaultLevel;

    // The parts, as views into `raw` (alive as long as the entry): a history of tens of thousands of lines is
    // parsed without a copy of each part.
    QStringView timestamp() const; // the first 23 characters; empty only in the read-error entry
    QStringView subsystem() const; // the whole category field, "com.quorlin.HaldenCore.ConfigManager"
    QStringView category() const;  // its last part, "ConfigManager"; empty when the line has none
    QStringView message() const;   // the text after the category's ": ", or the whole line without one

    // None for lines shorter than 26 characters.
    static std::optional<LogEntry> parse(const QString& line);
    // "debug", "info", "error" and "fault" give their level, anything else `defaultLevel`.
    static Level levelFromWord(QStringView word);
    // The one red entry of a log that cannot be read: "Error reading the log: <reason>", category "LogViewer".
    static LogEntry readError(const QString& reason);

    static QString badgeText(Level level);
    // The badge fill, also the category's colour.
    static QNColorToken badgeColor(Level level);
    static QNColorToken messageColor(Level level);

private:
    bool m_hasTimestamp = false;
    qsizetype m_subsystemStart = 0;
    qsizetype m_subsystemLength = 0;
    qsizetype m_categoryStart = 0; // within raw
    qsizetype m_messageStart = 0;
    bool m_isReadError = false;
};

// Which entries the viewer shows.
enum class LogFilter { all, windowManagement, errorsOnly };

namespace LogFilters {
QString title(LogFilter filter); // "All", "Window", "Errors"
// all: categories under "com.quorlin."; windowManagement: under "com.quorlin.WindowManagement."; errorsOnly: all
// with the level error or fault.
bool matches(LogFilter filter, const LogEntry& entry);
// The entries of the lines that parse and match, in order.
QList<LogEntry> parseMatching(const QStringList& lines, LogFilter filter);
} // namespace LogFilters

// How far back the history reaches.
enum class LogTimeRange { oneMin, fiveMin, fifteenMin, oneHour };

namespace LogTimeRanges {
QString title(LogTimeRange range); // "1m", "5m", "15m", "1h"
qint64 seconds(LogTimeRange range);
} // namespace LogTimeRanges
