#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Payloads of palette action identifiers ("<prefix><payload>").
namespace ActionPayload {

// The payload after `prefix` when `actionId` starts with it.
std::optional<QString> after(const QString& actionId, const QString& prefix);

// Splits at most once at `separator`: leading separators are skipped, the first part runs to the next
// separator, the second part is the rest (further separators included). Empty parts are dropped,
// so the result holds zero, one or two texts.
QStringList splitOnce(const QString& payload, QChar separator);

// The search site used when no configured site has the trigger.
inline const QString googleSearchTemplate = QStringLiteral("https://www.google.com/search?q={query}");

} // namespace ActionPayload
