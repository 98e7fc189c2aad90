/*
 * Gathers the digits in an unsigned value and applies the sign last, so that the lowest qint64,
 * whose magnitude does not fit a positive qint64, still parses.
 */
#include "TaskIntegration/DecimalText.h"

#include <limits>

std::optional<qint64> parseSignedDecimal(const QString& text) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) negative = text[i++] == QLatin1Char('-');
    if (i == text.size()) return std::nullopt;
    // "-9223372036854775808" is accepted, while the same digits without the minus exceed the
    // limit.
    const quint64 limit = quint64(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
    quint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9') return std::nullopt;
        const quint64 digit = c - u'0';
        if (value > (limit - digit) / 10) return std::nullopt; // checked before multiplying, so it cannot wrap
        value = value * 10 + digit;
    }
    return negative ? qint64(0 - value) : qint64(value);
}
