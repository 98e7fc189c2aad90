/*
 * Builds a TaskInput from a tool call's arguments and posts it to the task API: the text is parsed
 * first, the optional arguments are laid over the result, and a rejected argument returns before
 * any request is sent.
 */
#include "QuorlinTasksMCP/MCPServer.h"

#include "HaldenCore/Json/JsonCoding.h"
#include "TaskIntegration/TaskModel.h"
#include "TaskIntegration/TaskTextParser.h"

Result<QJsonValue, ToolError> MCPServer::createTask(const QJsonObject& arguments) {
    const QJsonValue text = arguments.value(QStringLiteral("text"));
    if (!text.isString()) return failure(ToolError(MCPError::invalidArguments(QStringLiteral("text is required"))));
    std::optional<TaskInput> input = TaskTextParser::parse(text.toString(), now(), calendar());
    // Text that the parser can make nothing of gets the same message as missing text.
    if (!input) return failure(ToolError(MCPError::invalidArguments(QStringLiteral("text is required"))));

    const QJsonValue notes = arguments.value(QStringLiteral("notes"));
    // Notes of another type are ignored and leave the parser's value alone.
    if (notes.isString()) input->notes = notes.toString();
    const QJsonValue source = arguments.value(QStringLiteral("source"));
    input->source = source.isString() ? source.toString() : QStringLiteral("mcp");
    const QJsonValue externalId = arguments.value(QStringLiteral("external_id"));
    input->externalId = externalId.isString() ? std::optional(externalId.toString()) : std::nullopt;
    const QJsonValue blocker = arguments.value(QStringLiteral("blocked_by_task_id"));
    // Another type is ignored here too, but a string that is no UUID is refused, so the task is
    // not created without its blocker.
    if (blocker.isString()) {
        input->blockedByTaskId = Json::parseUuid(blocker.toString());
        if (!input->blockedByTaskId)
            return failure(ToolError(MCPError::invalidArguments(QStringLiteral("blocked_by_task_id must be a task UUID"))));
    }
    return client.request(QStringLiteral("POST"), QStringLiteral("/v1/tasks"), input->toJson().toObject());
}
