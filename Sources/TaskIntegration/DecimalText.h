#pragma once

#include <QString>

#include <optional>

// A signed decimal integer as the platform reads one: an optional "+" or "-", then ASCII digits only.
// Anything else, overflow included, gives none.
std::optional<qint64> parseSignedDecimal(const QString& text);
