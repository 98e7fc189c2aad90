#pragma once

#include "QuorlinTasksMCP/MCPError.h"
#include "QuorlinTasksMCP/TaskHTTPClient.h"
#include "Platform/Result.h"
#include "TaskIntegration/TaskCalendar.h"

#include <QByteArray>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <istream>
#include <optional>

// The task MCP server: JSON-RPC 2.0 over standard input and output, one message per line,
// offering five task tools that each become one request to the task API.
class MCPServer {
public:
    static inline const QString serverName = QStringLiteral("quorlin-tasks");
    static inline const QString serverVersion = QStringLiteral("1.0.0");
    static inline const QString defaultProtocolVersion = QStringLiteral("2025-06-18");
    // Versions an "initialize" may ask for and get back (these and every one that server/discover lists); any other
    // gets the default.
    static inline const QStringList initializeVersions = {QStringLiteral("2024-11-05"), QStringLiteral("2025-03-26"),
                                                          QStringLiteral("2025-06-18"), QStringLiteral("2025-11-25")};
    static inline const QStringList discoverVersions = {QStringLiteral("2026-07-28"), QStringLiteral("2025-06-18")};
    static inline const QString instructions = QStringLiteral(
        "Use these tools when the user asks to create, inspect, change, complete, reopen, delete, or organize Quorlin "
        "tasks. Tasks are independent unless blocked_by_task_id references another task. task_create accepts natural "
        "language and applies Quorlin date parsing.");
    static inline const QString invalidRequestMessage = QStringLiteral("Invalid JSON-RPC request");
    // The longest input line read; a longer one is answered with a parse error and skipped, never held whole.
    static constexpr std::size_t maximumLineBytes = 16 * 1024 * 1024;

    enum ErrorCode : int {
        parseError = -32700,
        invalidRequest = -32600,
        methodNotFound = -32601,
        invalidParams = -32602,
    };

    explicit MCPServer(TaskHTTPClient client) : client(std::move(client)) {}

    TaskHTTPClient client;
    // The current moment and the user's calendar for task_create's date phrases.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    std::function<TaskCalendar()> calendar = [] { return TaskCalendar::current(); };

    // One line of input; the reply, or none for a notification or a message without an id.
    std::optional<QJsonObject> handle(const QByteArray& line);
    static QJsonObject protocolError(const QJsonValue& id, int code, const QString& message);

    // Reads lines until end of input, writing each reply as one line and flushing it before the next read.
    // Returns the exit status (always 0).
    int run(std::istream& input, std::FILE* output);

    // --- tools ---
    static QJsonArray tools();
    QJsonObject callTool(const QJsonValue& id, const QJsonObject& params);
    Result<QJsonValue, ToolError> createTask(const QJsonObject& arguments);
    static Result<QString, MCPError> requiredID(const QJsonObject& arguments);
    static QJsonObject mappedBody(const QJsonObject& arguments, const QSet<QString>& excluding);
    static QJsonObject toolResult(const QJsonValue& reply);
    static QJsonObject failureResult(const QString& text);

private:
    Result<QJsonValue, ToolError> runTool(const QString& name, const QJsonObject& arguments);
    static QJsonObject success(const QJsonValue& id, const QJsonObject& result);
    static QJsonObject initializeResult(const QJsonObject& params);
    static QJsonObject discoverResult();
    static QJsonObject serverInfo();
    static QJsonObject capabilities();
};
