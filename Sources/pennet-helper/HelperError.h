#pragma once

#include <QString>

#include <expected>

namespace pennet {

// The helper's own error: one message, which is also its description when it ends a run.
struct HelperError {
    QString errorDescription;
    explicit HelperError(QString message) : errorDescription(std::move(message)) {}
};

template <class T = void> using Result = std::expected<T, HelperError>;

inline std::unexpected<HelperError> failure(const QString& message) { return std::unexpected(HelperError(message)); }

} // namespace pennet
