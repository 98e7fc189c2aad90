#include "QuorlinTasksMCP/MCPServer.h"

// TEMPORARY until the task text parser lands.
Result<QJsonValue, ToolError> MCPServer::createTask(const QJsonObject& arguments) {
    const QJsonValue text = arguments.value(QStringLiteral("text"));
    if (!text.isString() || text.toString().trimmed().isEmpty())
        return failure(ToolError(MCPError::invalidArguments(QStringLiteral("text is required"))));
    return client.request(QStringLiteral("POST"), QStringLiteral("/v1/tasks"), QJsonObject{{QStringLiteral("title"), text}});
}
