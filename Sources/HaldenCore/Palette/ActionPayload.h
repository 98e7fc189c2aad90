#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// Payloads of palette action identifiers ("<prefix><payload>") and the addresses built from them.
namespace ActionPayload {

// The payload after `prefix` when `actionId` starts with it.
std::optional<QString> after(const QString& actionId, const QString& prefix);

// Splits at most once at `separator`: leading separators are skipped, the first part runs to the next
// separator, the second part is the rest (further separators included). Empty parts are dropped,
// so the result holds zero, one or two texts.
QStringList splitOnce(const QString& payload, QChar separator);

struct TimerRequest {
    qint64 seconds = 0;
    QString label;
    bool operator==(const TimerRequest&) const = default;
};

// "<seconds>[.<label>]": an optional sign and decimal digits only. A negative count, a count that
// does not fit in 64 bits, or a non-numeric one gives nothing. Without a label the label is "<seconds>s".
std::optional<TimerRequest> timerRequest(const QString& payload);

// "whatsapp://send?phone=<number>" with the number percent-encoded as a query value.
QUrl whatsAppAppURL(const QString& phone);
// WhatsApp's web send page for the same number.
QUrl whatsAppWebURL(const QString& phone);

// The search site used when no configured site has the trigger.
inline const QString googleSearchTemplate = QStringLiteral("https://www.google.com/search?q={query}");

} // namespace ActionPayload
