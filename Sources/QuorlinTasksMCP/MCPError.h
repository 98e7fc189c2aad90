#pragma once

#include <QString>

#include <variant>

// The server's own error: bad tool arguments, or a task API that could not be reached or refused the request.
// Its description is the message alone.
struct MCPError {
    enum class Kind { invalidArguments, connection };

    Kind kind;
    QString message;

    static MCPError invalidArguments(QString message) { return {Kind::invalidArguments, std::move(message)}; }
    static MCPError connection(QString message) { return {Kind::connection, std::move(message)}; }

    QString errorDescription() const { return message; }
    bool operator==(const MCPError&) const = default;
};

// The network layer's failure (connection refused, time-out, ...), passed on with its own description.
struct TransportError {
    QString description;
    bool operator==(const TransportError&) const = default;
};

// A request body that could not be written, or a reply body that is not JSON.
struct JsonError {
    QString description;
    bool operator==(const JsonError&) const = default;
};

// Why a tool or a task API request failed.
using ToolError = std::variant<MCPError, TransportError, JsonError>;

// The human-readable text of any failure, as the agent sees it.
QString errorDescription(const ToolError& error);
