/*
 * Reads the engine's dictation history from a JSON file and condenses it into figures such as word
 * count, speaking speed, active days and most used applications. load ties the steps together:
 * decode the file, drop entries older than the retention window, then hand the rest to summarize.
 * Days are plain integers counted from 1970-01-01 in local time, so neighbouring days differ by
 * one and a streak can be walked by subtraction. Audio totals stop at the largest value instead of
 * wrapping.
 */
#include "VoiceTranscription/Ondel/OndelHistoryStats.h"

#include <QDateTime>
#include <QFile>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <limits>

namespace OndelHistoryRetentions {

// fromRawValue searches this list, so a retention missing here could be written by rawValue but
// not read back.
const QList<OndelHistoryRetention>& allCases() {
    using R = OndelHistoryRetention;
    static const QList<R> cases{R::off, R::day, R::week, R::month, R::forEver};
    return cases;
}

QString rawValue(OndelHistoryRetention retention) {
    switch (retention) {
    case OndelHistoryRetention::off: return QStringLiteral("off");
    case OndelHistoryRetention::day: return QStringLiteral("day");
    case OndelHistoryRetention::week: return QStringLiteral("week");
    case OndelHistoryRetention::month: return QStringLiteral("month");
    case OndelHistoryRetention::forEver: return QStringLiteral("forever");
    }
    return {};
}

QString label(OndelHistoryRetention retention) {
    switch (retention) {
    case OndelHistoryRetention::off: return QStringLiteral("Off");
    case OndelHistoryRetention::day: return QStringLiteral("24 hours");
    case OndelHistoryRetention::week: return QStringLiteral("7 days");
    case OndelHistoryRetention::month: return QStringLiteral("30 days");
    case OndelHistoryRetention::forEver: return QStringLiteral("Forever");
    }
    return {};
}

// Exact match against rawValue, which keeps both directions in step; unknown or differently cased
// text gives no value.
std::optional<OndelHistoryRetention> fromRawValue(const QString& text) {
    for (const OndelHistoryRetention r : allCases())
        if (rawValue(r) == text) return r;
    return std::nullopt;
}

// The window's length in milliseconds: a day is 24 * 60 * 60 * 1000 = 86,400,000, a week 7 and a
// month 30 of these. Off and forever have no window, so load keeps all entries for both.
std::optional<quint64> window(OndelHistoryRetention retention) {
    switch (retention) {
    case OndelHistoryRetention::day: return 86'400'000ULL;
    case OndelHistoryRetention::week: return 604'800'000ULL;
    case OndelHistoryRetention::month: return 2'592'000'000ULL;
    case OndelHistoryRetention::off:
    case OndelHistoryRetention::forEver: break;
    }
    return std::nullopt;
}

} // namespace OndelHistoryRetentions

namespace {

constexpr quint64 maximum = std::numeric_limits<quint64>::max();

// Compares before adding, since the unsigned sum would wrap: with b = 1 and a at the maximum, a is
// greater than maximum - 1 and the maximum is returned.
quint64 saturatingAdd(quint64 a, quint64 b) { return a > maximum - b ? maximum : a + b; }

// A JSON number that is a whole, non-negative integer. Qt reads numbers as doubles, which hold every whole number
// of millisecond times exactly; larger ones are taken as they read.
std::optional<quint64> unsignedInteger(const QJsonValue& value) {
    if (!value.isDouble()) return std::nullopt;
    const double d = value.toDouble();
    // The last bound is 2^64, the first double too large for the result; converting it would be
    // undefined behaviour. Values such as -1 and 1.5 are rejected here too.
    if (!std::isfinite(d) || d < 0 || std::trunc(d) != d || d >= 18446744073709551616.0) return std::nullopt;
    return quint64(d);
}

bool isWhiteSpace(char32_t c) { return QChar::isSpace(c); }

// The code point ending at `end` (exclusive) and starting at `begin`, read from either side of a UTF-16 text.
char32_t codePointAt(QStringView text, qsizetype index) {
    const QChar c = text[index];
    if (c.isHighSurrogate() && index + 1 < text.size() && text[index + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(c, text[index + 1]);
    // A surrogate without its partner comes back as its own value, which is below 0x10000, so
    // callers step over it as one unit.
    return c.unicode();
}

// The text without leading and trailing white space, as a view (no copy).
QStringView trimmedView(QStringView text) {
    qsizetype begin = 0, end = text.size();
    while (begin < end) {
        const char32_t c = codePointAt(text, begin);
        if (!isWhiteSpace(c)) break;
        begin += QChar::requiresSurrogates(c) ? 2 : 1;
    }
    // Walks back one code point at a time, stepping onto the high half when the last unit is the
    // low half of a pair. The checks against `begin` keep it inside what the first loop left, also
    // for text that is all white space.
    while (end > begin) {
        qsizetype start = end - 1;
        if (start > begin && text[start].isLowSurrogate() && text[start - 1].isHighSurrogate()) --start;
        if (!isWhiteSpace(codePointAt(text, start))) break;
        end = start;
    }
    return text.mid(begin, end - begin);
}

// Local days of many times: once a time's day is known, the span from that local midnight to the next is kept,
// and every later time inside it has that day without another conversion (a conversion reads the time zone, which
// costs more than the rest of an entry). A span is kept only when its two ends really lie on its day.
class LocalDays {
public:
    qint64 operator()(quint64 ms) {
        // upperBound finds the first span that starts after `ms`, so only the one before it can
        // contain `ms`; it does if `ms` lies before its exclusive end.
        auto it = m_spans.upperBound(ms);
        if (it != m_spans.begin() && ms < (--it).value().first) return it.value().second;
        const qint64 day = OndelHistoryStats::localDay(ms);
        const QDate date = QDate::fromJulianDay(day + julianDayOf1970);
        // Both midnights are converted separately, because a day with a clock change is not 24
        // hours long.
        const qint64 start = QDateTime(date, QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
        const qint64 end = QDateTime(date.addDays(1), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch();
        // Where a clock change skips midnight, an end can fall on the wrong day, and keeping that
        // span would give later times a wrong day. The day found is returned either way; only the
        // shortcut is lost.
        if (start >= 0 && quint64(start) <= ms && ms < quint64(end) && OndelHistoryStats::localDay(quint64(start)) == day
            && OndelHistoryStats::localDay(quint64(end - 1)) == day)
            m_spans.insert(quint64(start), {quint64(end), day});
        return day;
    }

private:
    static constexpr qint64 julianDayOf1970 = 2440588;
    QMap<quint64, std::pair<quint64, qint64>> m_spans; // start -> (end, day)
};

} // namespace

// All or nothing: one malformed entry rejects the whole document, so figures never come from part
// of a history. The time and both texts are required; "application" and "audio_ms" may be missing
// or null, but a wrong type in either is an error.
std::optional<QList<OndelHistoryEntry>> OndelHistoryStats::decode(const QByteArray& json) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonValue entries = document.object().value(QLatin1StringView("entries"));
    if (!entries.isArray()) return std::nullopt;
    const QJsonArray array = entries.toArray();
    QList<OndelHistoryEntry> out;
    out.reserve(array.size());
    for (auto element = array.constBegin(); element != array.constEnd(); ++element) {
        if (!(*element).isObject()) return std::nullopt;
        const QJsonObject o = (*element).toObject();
        OndelHistoryEntry& entry = out.emplace_back();
        const auto timestamp = unsignedInteger(o.value(QLatin1StringView("timestamp_ms")));
        const QJsonValue raw = o.value(QLatin1StringView("raw_text"));
        const QJsonValue final = o.value(QLatin1StringView("final_text"));
        if (!timestamp || !raw.isString() || !final.isString()) return std::nullopt;
        entry.timestampMs = *timestamp;
        entry.rawText = raw.toString();
        entry.finalText = final.toString();
        const QJsonValue application = o.value(QLatin1StringView("application"));
        if (application.isString()) entry.application = application.toString();
        else if (!application.isNull() && !application.isUndefined()) return std::nullopt;
        const QJsonValue audio = o.value(QLatin1StringView("audio_ms"));
        if (!audio.isNull() && !audio.isUndefined()) {
            const auto ms = unsignedInteger(audio);
            if (!ms) return std::nullopt;
            entry.audioMs = *ms;
        }
    }
    return out;
}

// A file that can't be opened or decoded gives the same empty statistics as a history without
// entries. No retention means no age filter.
OndelHistoryStats OndelHistoryStats::load(const std::optional<OndelHistoryRetention>& retention, qint64 nowMs, const QString& file) {
    QFile handle(file);
    if (!handle.open(QIODevice::ReadOnly)) return {};
    const auto entries = decode(handle.readAll());
    if (!entries) return {};
    const quint64 now = nowMs < 0 ? 0 : quint64(nowMs);
    const std::optional<quint64> window = retention ? OndelHistoryRetentions::window(*retention) : std::nullopt;
    QList<OndelHistoryEntry> kept;
    if (window) {
        // Stops at 0, as the unsigned difference would wrap when the window is longer than the
        // time since 1970. With now = 100,000,000 and a window of one day, entries from 13,600,000
        // on are kept.
        const quint64 cutoff = now > *window ? now - *window : 0;
        for (const OndelHistoryEntry& e : *entries)
            if (e.timestampMs >= cutoff) kept.append(e);
    } else {
        kept = *entries;
    }
    LocalDays days;
    return summarize(kept, localDay(now), [&days](quint64 ms) { return days(ms); });
}

// Counts the changes from white space to anything else, so runs of spaces don't matter and " one
// two " gives 2. Text without spaces between its words counts as one word.
qint64 OndelHistoryStats::wordCount(const QString& text) {
    qint64 words = 0;
    bool inWord = false;
    for (qsizetype i = 0; i < text.size();) {
        const char32_t c = codePointAt(text, i);
        i += QChar::requiresSurrogates(c) ? 2 : 1;
        if (isWhiteSpace(c)) {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            ++words;
        }
    }
    return words;
}

QByteArray OndelHistoryStats::trimmedBytes(const QString& text) { return trimmedView(text).toUtf8(); }

// Does all the counting in one pass and takes the day mapping from the caller; `today` must be
// counted on the same scale as the results of `dayOf`.
OndelHistoryStats OndelHistoryStats::summarize(const QList<OndelHistoryEntry>& entries, qint64 today,
                                               const std::function<qint64(quint64)>& dayOf) {
    OndelHistoryStats stats;
    stats.dictations = entries.size();
    qint64 speedWords = 0;
    quint64 speedAudio = 0;
    QHash<QByteArray, qint64> applications;
    QSet<qint64> days;
    for (const OndelHistoryEntry& e : entries) {
        const qint64 words = wordCount(e.finalText);
        stats.words += words;
        stats.audioMs = saturatingAdd(stats.audioMs, e.audioMs);
        // Speed uses only entries with a known audio length, as words without a duration would
        // inflate it. An entry of 30 words over 15,000 ms beside one of 50 words without audio
        // gives 80 words but 30 * 60000 / 15000 = 120 words per minute.
        if (e.audioMs > 0) {
            speedWords += words;
            speedAudio = saturatingAdd(speedAudio, e.audioMs);
        }
        // Equal texts have equal bytes; only different ones are compared trimmed (the same bytes as UTF-16).
        if (e.rawText != e.finalText && trimmedView(e.rawText) != trimmedView(e.finalText)) ++stats.changedByOutput;
        if (e.application) {
            const QStringView name = trimmedView(*e.application);
            if (!name.isEmpty()) ++applications[name.toUtf8()];
        }
        days.insert(dayOf(e.timestampMs));
    }
    if (speedAudio > 0) stats.wordsPerMinute = qint64(std::round(double(speedWords) * 60000.0 / double(speedAudio)));
    stats.activeDays = days.size();
    // A day still without a dictation doesn't break the streak: counting then starts from
    // yesterday. With today = 10 and days 8 and 9, the walk visits 9 and 8, stops at 7 and gives
    // 2.
    qint64 day = days.contains(today) ? today : today - 1;
    while (days.contains(day)) {
        ++stats.streakDays;
        --day;
    }
    QList<std::pair<QByteArray, qint64>> ranked;
    for (auto it = applications.cbegin(); it != applications.cend(); ++it) ranked.append({it.key(), it.value()});
    // The hash has no fixed order, so ties are settled by name; otherwise equal counts could
    // change places, or drop in and out of the list, between runs.
    std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) {
        if (a.second != b.second) return a.second > b.second;
        return a.first < b.first; // bytes in order, a prefix first
    });
    for (qsizetype i = 0; i < ranked.size() && i < topAppLimit; ++i)
        stats.topApps.append({QString::fromUtf8(ranked[i].first), ranked[i].second});
    return stats;
}

std::optional<qint64> OndelHistoryStats::changedPercent() const {
    if (dictations <= 0) return std::nullopt;
    return qint64(std::round(double(changedByOutput) * 100.0 / double(dictations)));
}

qint64 OndelHistoryStats::localDay(quint64 ms) {
    // Clamped to the signed maximum first, as a larger value would turn negative and land before
    // 1970.
    const QDate date = QDateTime::fromMSecsSinceEpoch(qint64(std::min<quint64>(ms, quint64(std::numeric_limits<qint64>::max()))),
                                                      Qt::LocalTime).date();
    // A time Qt can't turn into a date still gets a day, counted in plain 24-hour steps without
    // the time zone.
    if (!date.isValid()) return qint64(ms / 86'400'000ULL);
    return daysFromCivil(date.year(), date.month(), date.day());
}

// Counts days in the Gregorian calendar with years that begin in March, so the leap day comes last
// and month lengths follow one formula. 1970-01-01 becomes year 1969 and month 10: era 4, year of
// era 369, day of year 306, day of era 135,080, and 584,388 + 135,080 - 719,468 = 0.
qint64 OndelHistoryStats::daysFromCivil(qint64 year, qint64 month, qint64 day) {
    const qint64 y = month <= 2 ? year - 1 : year;
    // Division truncates toward zero, so negative years are shifted first to round down: -1 gives
    // era -1 and year of era 399.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 mp = month <= 2 ? month + 9 : month - 3;
    const qint64 doy = (153 * mp + 2) / 5 + day - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}
