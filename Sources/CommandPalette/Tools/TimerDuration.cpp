// The timer's text functions: durations typed in the palette, the timer-like test and clock texts.
#include "CommandPalette/Tools/TimerModule.h"

#include "HaldenCore/Core/TextTrim.h"
#include "HaldenCore/Palette/ActionPayload.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace {

// A whole signed decimal integer: an optional "+" or "-", then ASCII digits only.
enum class IntegerReading { value, notANumber, overflow };

// The sign is taken first, and digits are then added downwards for a negative number, so the
// lowest 64-bit value can be read too: "-12" goes 0, -1, -12. Empty text and a lone sign are
// notANumber. `out` is written just when the result is value, so a caller must test the result
// before using it.
IntegerReading readInteger(QStringView text, qint64* out) {
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) negative = text[i++] == u'-';
    if (i == text.size()) return IntegerReading::notANumber;
    qint64 value = 0;
    bool overflow = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < u'0' || c > u'9') return IntegerReading::notANumber;
        const int digit = c.unicode() - u'0';
        // Once the number has overflowed, the flag skips the arithmetic but the loop goes on,
        // because a later character that is not a digit must still turn the answer into
        // notANumber. parseColonForm depends on this: it drops the one and rejects the whole text
        // for the other.
        if (overflow || __builtin_mul_overflow(value, qint64(10), &value) ||
            __builtin_add_overflow(value, qint64(negative ? -digit : digit), &value))
            overflow = true;
    }
    if (overflow) return IntegerReading::overflow;
    *out = value;
    return IntegerReading::value;
}

// a * factor + b, or nothing when it does not fit in 64 bits.
std::optional<qint64> multiplyAdd(qint64 a, qint64 factor, qint64 b) {
    qint64 product = 0;
    qint64 sum = 0;
    if (__builtin_mul_overflow(a, factor, &product) || __builtin_add_overflow(product, b, &sum)) return std::nullopt;
    return sum;
}

// The last step of the parsers: a failed or overflowed sum passes through as nothing, and a total
// under one second, such as "0:00", is refused here. 90 seconds get the label "1 minute 30
// seconds".
std::optional<ParsedDuration> duration(std::optional<qint64> seconds) {
    if (!seconds || *seconds < 1) return std::nullopt;
    return ParsedDuration{*seconds, TimerModule::formatNatural(*seconds)};
}

// "1:30", "1:00:30": the pieces between colons, empty and non-numeric ones dropped.
// A numeric piece too large for 64 bits rejects the whole text.
std::optional<ParsedDuration> parseColonForm(QStringView text) {
    QList<qint64> numbers;
    for (const QStringView piece : text.split(u':', Qt::SkipEmptyParts)) {
        qint64 value = 0;
        switch (readInteger(piece, &value)) {
        case IntegerReading::value: numbers.append(value); break;
        case IntegerReading::overflow: return std::nullopt;
        case IntegerReading::notANumber: break;
        }
    }
    // Pieces have no upper limit, so "1:90" is 60 + 90 = 150 seconds. One number alone, as in
    // "5:", or more than three give nothing.
    if (numbers.size() == 2) return duration(multiplyAdd(numbers[0], 60, numbers[1]));
    if (numbers.size() == 3) {
        // Hours are first folded into minutes, then minutes into seconds, with an overflow check
        // at both steps: "1:00:30" gives 1 * 60 + 0 = 60 minutes, then 60 * 60 + 30 = 3630
        // seconds.
        const auto minutes = multiplyAdd(numbers[0], 60, numbers[1]);
        return duration(minutes ? multiplyAdd(*minutes, 60, numbers[2]) : std::nullopt);
    }
    return std::nullopt;
}

// A capture group's integer: 0 when the group took no part; nothing when it is too large for 64 bits.
std::optional<qint64> groupValue(const QRegularExpressionMatch& match, int group) {
    const QStringView text = match.capturedView(group);
    // An optional group that took no part gives an empty view, which readInteger would call
    // notANumber; it has to count as zero so that "30m" has 0 hours and 0 seconds.
    if (text.isEmpty()) return 0;
    qint64 value = 0;
    if (readInteger(text, &value) != IntegerReading::value) return std::nullopt;
    return value;
}

// "1h30m", "25 minutes", "90s": hours, minutes and seconds in this order, each at most once.
std::optional<ParsedDuration> parseUnitForm(const QString& text) {
    // Expects lower-case text, which parseDuration provides. The three groups are optional, so the
    // pattern also matches empty text; that would add up to 0 and be refused by duration().
    static const QRegularExpression pattern(QStringLiteral(
        R"(^(?:(\d+)\s*h(?:ours?|rs?)?\s*)?(?:(\d+)\s*m(?:in(?:utes?|s)?)?\s*)?(?:(\d+)\s*s(?:ec(?:onds?|s)?)?\s*)?$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) return std::nullopt;
    const auto hours = groupValue(match, 1);
    const auto minutes = groupValue(match, 2);
    const auto seconds = groupValue(match, 3);
    if (!hours || !minutes || !seconds) return std::nullopt;
    // "1h30m" adds up as 3600, then 30 * 60 + 3600 = 5400, then 0 + 5400. An overflow at one step
    // is carried to the end as nothing.
    const auto total = multiplyAdd(*hours, 3600, 0);
    const auto withMinutes = total ? multiplyAdd(*minutes, 60, *total) : std::nullopt;
    return duration(withMinutes ? multiplyAdd(*seconds, 1, *withMinutes) : std::nullopt);
}

// "5 hours", "10 mins": one number and one unit word.
std::optional<ParsedDuration> parseWordFormat(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(R"(^(\d+)\s*(hours?|hrs?|minutes?|mins?|seconds?|secs?)$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) return std::nullopt;
    const auto number = groupValue(match, 1);
    if (!number) return std::nullopt;
    // The alternatives in the pattern begin with h, m or s, so the first letter is enough to
    // choose the factor: "10 mins" is 10 * 60 = 600 seconds. A new unit word with another first
    // letter would fall to the factor 1.
    const QChar unit = match.capturedView(2).front();
    const qint64 factor = unit == u'h' ? 3600 : unit == u'm' ? 60 : 1;
    return duration(multiplyAdd(*number, factor, 0));
}

// Hours appear from 3600 seconds on, and the leading number is not padded: 90 is "1:30" and 3605
// is "1:00:05".
QString clockText(qint64 s) {
    if (s < 3600) return QString::asprintf("%lld:%02lld", (s % 3600) / 60, s % 60);
    return QString::asprintf("%lld:%02lld:%02lld", s / 3600, (s % 3600) / 60, s % 60);
}

} // namespace

QString ParsedDuration::formattedDuration() const { return clockText(seconds); }

std::optional<ParsedDuration> TimerModule::parseDuration(const QString& text) {
    const QString trimmed = TextTrim::spacesAndTabs(text).toString().toLower();
    if (trimmed.isEmpty()) return std::nullopt;
    // A colon settles the form: when parseColonForm refuses the text, no other form is tried.
    if (trimmed.contains(u':')) return parseColonForm(trimmed);
    if (auto parsed = parseUnitForm(trimmed)) return parsed;
    if (auto parsed = parseWordFormat(trimmed)) return parsed;
    qint64 minutes = 0;
    // A bare number counts as minutes, so "5" is 300 seconds. It comes last because the forms
    // before it need a unit.
    if (readInteger(trimmed, &minutes) != IntegerReading::value || minutes < 1) return std::nullopt;
    return duration(multiplyAdd(minutes, 60, 0));
}

// Looser than parseDuration on units, since the shapes are tied to the start of the text alone:
// "10 mins to rest" passes here but does not parse. For bare numbers it is stricter: "1000" parses
// as minutes but is not timer-like.
bool TimerModule::isTimerLikeQuery(const QString& text) {
    const QString trimmed = TextTrim::spacesAndTabs(text).toString().toLower();
    if (trimmed.isEmpty()) return false;
    if (trimmed == QLatin1String("sw") || trimmed.startsWith(QLatin1String("stopwatch")) ||
        trimmed.startsWith(QLatin1String("timer")))
        return true;
    static const QRegularExpression shapes[] = {
        QRegularExpression(QStringLiteral(R"(^\d+[smh])")),
        QRegularExpression(QStringLiteral(R"(^\d+:\d+)")),
        QRegularExpression(QStringLiteral(R"(^\d+\s*(min|hour|sec|hr))")),
    };
    if (trimmed.front().isDigit()) { // every shape begins with a digit
        for (const QRegularExpression& shape : shapes)
            if (shape.match(trimmed).hasMatch()) return true;
    }
    qint64 number = 0;
    return readInteger(trimmed, &number) == IntegerReading::value && number >= 1 && number <= 999;
}

// Fractions are cut off, so 89.9 shows as "1:29". NaN and infinity show as "0:00", since
// converting them to an integer is undefined.
QString TimerModule::formatInterval(double seconds) {
    if (!std::isfinite(seconds)) return clockText(0);
    const double truncated = std::trunc(seconds);
    // The largest qint64 rounds up to 2^63 as a double, which no longer fits back into 64 bits;
    // half of it leaves room for the conversion below.
    const double limit = double(std::numeric_limits<qint64>::max() / 2);
    return clockText(qint64(std::clamp(truncated, -limit, limit)));
}

QString TimerModule::formatNatural(qint64 s) {
    QStringList parts;
    if (s >= 3600) {
        const qint64 h = s / 3600;
        parts << (h == 1 ? QStringLiteral("1 hour") : QStringLiteral("%1 hours").arg(h));
    }
    const qint64 m = (s % 3600) / 60;
    if (m >= 1) parts << (m == 1 ? QStringLiteral("1 minute") : QStringLiteral("%1 minutes").arg(m));
    const qint64 n = s % 60;
    // From one hour on the seconds are left out of the label: 3661 gives "1 hour 1 minute", while
    // 61 gives "1 minute 1 second".
    if (s < 3600 && n >= 1) parts << (n == 1 ? QStringLiteral("1 second") : QStringLiteral("%1 seconds").arg(n));
    return parts.isEmpty() ? QStringLiteral("0 seconds") : parts.join(QLatin1Char(' '));
}

// 300 and "5 minutes" give "timer.start.300.5 minutes". The number holds no dot, so the first dot
// after the prefix ends it, which startRequest relies on.
QString TimerModule::startActionId(qint64 seconds, const QString& label) {
    return startActionPrefix + QString::number(seconds) + QLatin1Char('.') + label;
}

std::optional<TimerStartRequest> TimerModule::startRequest(const QString& payload) {
    const QStringList parts = ActionPayload::splitOnce(payload, QLatin1Char('.'));
    if (parts.isEmpty()) return std::nullopt;
    const QString& number = parts.first();
    const qsizetype digitsFrom = (number.startsWith(QLatin1Char('+')) || number.startsWith(QLatin1Char('-'))) ? 1 : 0;
    if (digitsFrom == number.size()) return std::nullopt;
    // toLongLong accepts white space around a number, so the characters are checked first to hold
    // the payload to a sign and ASCII digits.
    for (qsizetype i = digitsFrom; i < number.size(); ++i)
        if (number[i] < QLatin1Char('0') || number[i] > QLatin1Char('9')) return std::nullopt;
    bool ok = false;
    const qint64 seconds = number.toLongLong(&ok);
    // Zero passes here; canHold is what refuses a count below 1 when the timer is started.
    if (!ok || seconds < 0) return std::nullopt;
    const QString label = parts.size() > 1 ? parts[1] : QString::number(seconds) + QLatin1Char('s');
    return TimerStartRequest{seconds, label};
}
