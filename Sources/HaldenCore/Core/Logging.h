#pragma once

#include <QLoggingCategory>
#include <QString>

// Log categories are "com.quorlin.<Component>.<Type>", declared where they are used with
// Q_LOGGING_CATEGORY(lcConfigManager, "com.quorlin.HaldenCore.ConfigManager").
// Never log a secret (keys, tokens, passwords); log account names at most.
namespace Logging {

// Past this size the file becomes "<file>.1" (replacing an older one) and a new file is started.
inline constexpr qint64 rotationBytes = 10 * 1024 * 1024;

// Sends every message to stderr and appends it to `logFile` ("Logs/quorlin.log" in the application folder),
// owner-only, rotated at `maxBytes`. Safe to call once at start; messages from any thread.
void installFileLog(const QString& logFile, qint64 maxBytes = rotationBytes);
// The file that a rotated log moved to ("<file>.1").
QString rotatedFile(const QString& logFile);

// Whether debug messages of our own categories ("com.quorlin.*") are logged: the Debug Logging setting.
void setDebugLogging(bool enabled);
// Stops writing to the file (at quit and in tests).
void uninstallFileLog();

// One log line as it is written: "<ISO time> <level> <category>: <message>".
QString formatLine(QtMsgType type, const char* category, const QString& message, const QDateTime& time);

} // namespace Logging
