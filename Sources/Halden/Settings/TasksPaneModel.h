#pragma once

#include <QString>

#include <optional>

struct TaskAPIState;

// The texts and checks of the Tasks pane, without widgets.
namespace TasksPaneModel {

// The port typed into the API field: an optional "+" and ASCII digits, 1 to 65535; none for anything else.
std::optional<quint16> acceptedPort(const QString& text);
// Twenty bullets for a stored token, "Not generated" without one.
QString maskedToken(const QString& token);
// The "Server" row's subtitle; a null state means there is no task module.
QString statusText(const TaskAPIState* state);
// The Local API card's footer, with the port as typed.
QString apiFooter(const QString& portText);
// The agent configuration entry that starts the task MCP server at `command`.
QString mcpConfig(const QString& command);
// The task MCP server beside the application's executable (in a build tree: its own folder next to ours).
QString tasksMCPPath(const QString& applicationDir);

} // namespace TasksPaneModel
