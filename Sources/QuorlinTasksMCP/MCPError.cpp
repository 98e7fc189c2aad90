/*
 * Visits a ToolError for its text, using if constexpr because MCPError has no description member.
 */
#include "QuorlinTasksMCP/MCPError.h"

#include <type_traits>

QString errorDescription(const ToolError& error) {
    return std::visit([](const auto& e) -> QString {
        if constexpr (std::is_same_v<std::decay_t<decltype(e)>, MCPError>) return e.errorDescription();
        else return e.description;
    }, error);
}
