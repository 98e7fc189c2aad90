#pragma once

#include <QLoggingCategory>
#include <QString>

// Log categories are "com.quorlin.<Component>.<Type>", declared where they are used with
// Q_LOGGING_CATEGORY(lcConfigManager, "com.quorlin.HaldenCore.ConfigManager").
// Never log a secret (keys, tokens, passwords); log account names at most.
namespace Logging {

// Sends every message to stderr and appends it to `logFile` ("Logs/quorlin.log" in the application folder).
// Safe to call once at start; messages from any thread.
void installFileLog(const QString& logFile);
// Stops writing to the file (at quit and in tests).
void uninstallFileLog();

// One log line as it is written: "<ISO time> <level> <category>: <message>".
QString formatLine(QtMsgType type, const char* category, const QString& message, const QDateTime& time);

} // namespace Logging
