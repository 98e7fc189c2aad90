/*
 * Declares the tool schemas a client sees, turns each tool call into a task API request, and wraps
 * the answer as an MCP result. A call enters at callTool, which checks the name; runTool then
 * validates the arguments and sends the request, and toolResult or failureResult shapes the
 * outcome. A missing or unknown tool name gets a JSON-RPC error, while a failure inside a known
 * tool is a normal reply marked isError. Tool and argument names are written out separately in the
 * schemas, the dispatch and updateKeys, so a rename has to be made in each of them.
 */
#include "QuorlinTasksMCP/MCPServer.h"

#include "HaldenCore/Json/JsonCoding.h"

#include <array>
#include <new>
#include <utility>

namespace {

QJsonObject text(const QString& description) {
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("string")}, {QStringLiteral("description"), description}};
}

QJsonObject typed(const char* type) { return QJsonObject{{QStringLiteral("type"), QLatin1String(type)}}; }

QJsonObject stringEnum(const QStringList& cases) {
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("string")}, {QStringLiteral("enum"), QJsonArray::fromStringList(cases)}};
}

QJsonObject integerFrom(int minimum) {
    return QJsonObject{{QStringLiteral("type"), QStringLiteral("integer")}, {QStringLiteral("minimum"), minimum}};
}

QJsonObject descriptor(const QString& name, const QString& description, const QJsonObject& properties,
                       const QStringList& required) {
    // additionalProperties is false, so a client that validates against the schema refuses
    // argument names missing from properties. Each name in updateKeys therefore needs an entry in
    // the task_update schema as well.
    QJsonObject schema{
        {QStringLiteral("type"), QStringLiteral("object")},
        {QStringLiteral("properties"), properties},
        {QStringLiteral("additionalProperties"), false},
    };
    // An empty list is left out and not written as [], because older JSON Schema drafts forbid an
    // empty "required" array. Among the tools here this applies to task_list.
    if (!required.isEmpty()) schema.insert(QStringLiteral("required"), QJsonArray::fromStringList(required));
    return QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("description"), description}, {QStringLiteral("inputSchema"), schema}};
}

const QString taskUUID = QStringLiteral("Task UUID");

// task_update's arguments and the task API's keys for them.
constexpr std::array<std::pair<const char*, const char*>, 16> updateKeys{{
    {"title", "title"},
    {"notes", "notes"},
    {"due_at", "dueAt"},
    {"due_has_time", "dueHasTime"},
    {"priority", "priority"},
    {"estimated_minutes", "estimatedMinutes"},
    {"remind_days_before", "remindDaysBefore"},
    {"completed", "completed"},
    {"deleted", "deleted"},
    {"blocked_by_task_id", "blockedByTaskId"},
    {"clear_notes", "clearNotes"},
    {"clear_due_at", "clearDueAt"},
    {"clear_priority", "clearPriority"},
    {"clear_estimated_minutes", "clearEstimatedMinutes"},
    {"clear_remind_days_before", "clearRemindDaysBefore"},
    {"clear_blocked_by_task_id", "clearBlockedByTaskId"},
}};

} // namespace

QJsonArray MCPServer::tools() {
    const QJsonObject create = descriptor(
        QStringLiteral("task_create"),
        QStringLiteral("Create a Quorlin task from natural language. Date, time, priority, workload, and reminder phrases are parsed by Quorlin."),
        QJsonObject{
            {QStringLiteral("text"), text(QStringLiteral("The task request, for example: submit report Friday at 15.30 high priority"))},
            {QStringLiteral("notes"), text(QStringLiteral("Optional notes: context, steps, and links (web URLs, obsidian://open?vault=…&file=… notes)"))},
            {QStringLiteral("source"), text(QStringLiteral("Optional synchronization source, defaults to mcp"))},
            {QStringLiteral("external_id"), text(QStringLiteral("Optional stable identifier for upsert synchronization"))},
            {QStringLiteral("blocked_by_task_id"), text(QStringLiteral("Optional UUID of the task that must be completed first"))},
        },
        {QStringLiteral("text")});

    // status is not marked required, since runTool takes "open" when it is absent.
    const QJsonObject list = descriptor(
        QStringLiteral("task_list"), QStringLiteral("List open, completed, or all Quorlin tasks."),
        QJsonObject{{QStringLiteral("status"), stringEnum({QStringLiteral("open"), QStringLiteral("completed"), QStringLiteral("all")})}},
        {});

    const QJsonObject get = descriptor(QStringLiteral("task_get"), QStringLiteral("Retrieve one Quorlin task."),
                                       QJsonObject{{QStringLiteral("id"), text(taskUUID)}}, {QStringLiteral("id")});

    // Only id is required here, because any one of the other fields is enough for an update. That
    // at least one of them is present is checked in runTool.
    const QJsonObject update = descriptor(
        QStringLiteral("task_update"),
        QStringLiteral("Update a task. Set blocked_by_task_id to place it after another task, or clear_blocked_by_task_id to make it independent."),
        QJsonObject{
            {QStringLiteral("id"), text(taskUUID)},
            {QStringLiteral("title"), text(QStringLiteral("New title"))},
            {QStringLiteral("notes"), text(QStringLiteral("New notes"))},
            {QStringLiteral("due_at"), text(QStringLiteral("ISO 8601 due date and optional time"))},
            {QStringLiteral("due_has_time"), typed("boolean")},
            {QStringLiteral("priority"), stringEnum({QStringLiteral("low"), QStringLiteral("normal"), QStringLiteral("high")})},
            {QStringLiteral("estimated_minutes"), integerFrom(1)},
            {QStringLiteral("remind_days_before"), integerFrom(0)},
            {QStringLiteral("completed"), typed("boolean")},
            {QStringLiteral("deleted"), typed("boolean")},
            {QStringLiteral("blocked_by_task_id"), text(QStringLiteral("UUID of the task that must be completed first"))},
            {QStringLiteral("clear_notes"), typed("boolean")},
            {QStringLiteral("clear_due_at"), typed("boolean")},
            {QStringLiteral("clear_priority"), typed("boolean")},
            {QStringLiteral("clear_estimated_minutes"), typed("boolean")},
            {QStringLiteral("clear_remind_days_before"), typed("boolean")},
            {QStringLiteral("clear_blocked_by_task_id"), typed("boolean")},
        },
        {QStringLiteral("id")});

    const QJsonObject remove = descriptor(QStringLiteral("task_delete"),
                                          QStringLiteral("Delete a task while retaining its synchronization tombstone."),
                                          QJsonObject{{QStringLiteral("id"), text(taskUUID)}}, {QStringLiteral("id")});

    return QJsonArray{create, list, get, update, remove};
}

QJsonObject MCPServer::callTool(const QJsonValue& id, const QJsonObject& params) {
    // A missing key yields an undefined value, so an absent name and a name of another type, such
    // as 5, both end in the same invalidParams error.
    const QJsonValue name = params.value(QStringLiteral("name"));
    if (!name.isString()) return protocolError(id, invalidParams, QStringLiteral("Missing tool name"));
    static const QStringList known = {QStringLiteral("task_create"), QStringLiteral("task_list"), QStringLiteral("task_get"),
                                      QStringLiteral("task_update"), QStringLiteral("task_delete")};
    // This check has to come before runTool, which compares for four of the names and treats
    // whatever remains as task_update. A new tool needs an entry here and its own branch there;
    // with the entry alone, a call to it would be sent as a PATCH.
    if (!known.contains(name.toString())) return protocolError(id, invalidParams, QStringLiteral("Unknown tool"));

    // Arguments that are absent or not an object count as an empty object. task_list then runs
    // with its default status, while task_get answers with the error about its id.
    const QJsonValue arguments = params.value(QStringLiteral("arguments"));
    try {
        // The result is built inside the try as well, because toolResult holds the reply a second
        // time as indented text and can itself run out of memory.
        const auto outcome = runTool(name.toString(), arguments.isObject() ? arguments.toObject() : QJsonObject());
        return success(id, outcome ? toolResult(*outcome) : failureResult(errorDescription(outcome.error())));
    } catch (const std::bad_alloc&) {
        // A reply within the limit whose copies still do not fit: the call fails, the server goes on.
        return success(id, failureResult(QStringLiteral("Not enough memory for the Tasks reply")));
    }
}

// Argument errors return before any request is sent. MCPError values are wrapped in ToolError so
// that they share one error type with the failures of the HTTP client.
Result<QJsonValue, ToolError> MCPServer::runTool(const QString& name, const QJsonObject& arguments) {
    if (name == QLatin1String("task_create")) return createTask(arguments);

    if (name == QLatin1String("task_list")) {
        // A status that is not a string is treated like a missing one and becomes "open". A string
        // must match exactly, so "Open" is refused.
        const QJsonValue given = arguments.value(QStringLiteral("status"));
        const QString status = given.isString() ? given.toString() : QStringLiteral("open");
        // The status is appended to the query without escaping, so the path relies on it being one
        // of these three plain words.
        if (status != QLatin1String("open") && status != QLatin1String("completed") && status != QLatin1String("all"))
            return failure(ToolError(MCPError::invalidArguments(QStringLiteral("status must be open, completed, or all"))));
        return client.request(QStringLiteral("GET"), QStringLiteral("/v1/tasks?status=") + status);
    }

    // The three remaining tools all address a single task, so the id is checked once for them,
    // before it becomes part of the path.
    const auto id = requiredID(arguments);
    if (!id) return failure(ToolError(id.error()));
    const QString path = QStringLiteral("/v1/tasks/") + *id;
    if (name == QLatin1String("task_get")) return client.request(QStringLiteral("GET"), path);
    if (name == QLatin1String("task_delete")) return client.request(QStringLiteral("DELETE"), path);

    const QJsonObject body = mappedBody(arguments, {QStringLiteral("id")});
    // The body is empty when the call held nothing but the id or names that updateKeys lacks.
    // Presence counts and not the value: {"completed": false} is a valid update and is sent.
    if (body.isEmpty()) return failure(ToolError(MCPError::invalidArguments(QStringLiteral("Provide at least one field to update"))));
    return client.request(QStringLiteral("PATCH"), path, body);
}

Result<QString, MCPError> MCPServer::requiredID(const QJsonObject& arguments) {
    const QJsonValue id = arguments.value(QStringLiteral("id"));
    // The text is returned as the caller wrote it; the parsed UUID serves only as a check.
    if (!id.isString() || !Json::parseUuid(id.toString()))
        return failure(MCPError::invalidArguments(QStringLiteral("id must be a task UUID")));
    return id.toString();
}

// Walks the key table and not the arguments, so names that are not in the table are dropped
// silently. Values are copied unchanged, including false and null: {"due_has_time": false} becomes
// {"dueHasTime": false}. Checking types and ranges is left to the receiver of the body.
QJsonObject MCPServer::mappedBody(const QJsonObject& arguments, const QSet<QString>& excluding) {
    QJsonObject body;
    for (const auto& [argument, key] : updateKeys) {
        const QString name = QLatin1String(argument);
        if (excluding.contains(name) || !arguments.contains(name)) continue;
        body.insert(QLatin1String(key), arguments.value(name));
    }
    return body;
}

// MCP requires structuredContent to be an object, so a reply that is not one, such as the array of
// a task list, is put under "tasks": [a, b] becomes {"tasks": [a, b]}. An object passes through as
// it is. The same data is repeated as text for clients that read only content.
QJsonObject MCPServer::toolResult(const QJsonValue& reply) {
    const QJsonObject structured = reply.isObject() ? reply.toObject() : QJsonObject{{QStringLiteral("tasks"), reply}};
    const QString text = QString::fromUtf8(Json::prettyPrinted(structured));
    return QJsonObject{
        {QStringLiteral("resultType"), QStringLiteral("complete")},
        {QStringLiteral("content"), QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), text}}}},
        {QStringLiteral("structuredContent"), structured},
    };
}

// The message goes into content, where the calling model can read it and correct its arguments.
// There is no structuredContent, so isError is what tells a client that the text is not task data.
QJsonObject MCPServer::failureResult(const QString& message) {
    return QJsonObject{
        {QStringLiteral("resultType"), QStringLiteral("complete")},
        {QStringLiteral("content"), QJsonArray{QJsonObject{{QStringLiteral("type"), QStringLiteral("text")}, {QStringLiteral("text"), message}}}},
        {QStringLiteral("isError"), true},
    };
}
