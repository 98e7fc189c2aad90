#pragma once

#include <QString>

#include <optional>

// Currency words and symbols to ISO 4217 codes ("dollars" and "$" give "USD"); answers at once, offline.
namespace CurrencyAlias {

// A known alias, else any three letters upper-cased (an unknown code fails later, when no rate exists).
std::optional<QString> resolve(const QString& text);

} // namespace CurrencyAlias
