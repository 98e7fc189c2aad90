#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <optional>

// How long the engine keeps its dictation history, as the engine's "history_retention" setting names it.
// ("forEver": Qt takes the word forever for a macro.)
enum class OndelHistoryRetention { off, day, week, month, forEver };

namespace OndelHistoryRetentions {
const QList<OndelHistoryRetention>& allCases();
QString rawValue(OndelHistoryRetention retention);
QString label(OndelHistoryRetention retention); // "Off", "24 hours", "7 days", "30 days", "Forever"
// Exact raw values only, letter case included.
std::optional<OndelHistoryRetention> fromRawValue(const QString& text);
// The window in milliseconds; none when every entry counts.
std::optional<quint64> window(OndelHistoryRetention retention);
} // namespace OndelHistoryRetentions

// One dictation of the engine's "history.json".
struct OndelHistoryEntry {
    quint64 timestampMs = 0;
    QString rawText;
    QString finalText;
    std::optional<QString> application;
    quint64 audioMs = 0;
};

struct OndelAppCount {
    QString application;
    qint64 dictations = 0;
    bool operator==(const OndelAppCount&) const = default;
};

// Usage statistics of the dictation history. Pure apart from the one file read; any thread.
struct OndelHistoryStats {
    static constexpr int topAppLimit = 5;

    qint64 dictations = 0;
    qint64 words = 0;
    quint64 audioMs = 0; // saturating
    std::optional<qint64> wordsPerMinute;
    qint64 changedByOutput = 0;
    qint64 streakDays = 0;
    qint64 activeDays = 0;
    QList<OndelAppCount> topApps;

    // changedByOutput in percent of the dictations, rounded half away from zero; none without dictations.
    std::optional<qint64> changedPercent() const;
    bool operator==(const OndelHistoryStats&) const = default;

    // The statistics of the entries within the retention window; an unreadable or malformed file (one bad entry
    // is enough) gives the empty value.
    static OndelHistoryStats load(const std::optional<OndelHistoryRetention>& retention, qint64 nowMs, const QString& file);
    // Every entry of a file, strictly decoded; none when anything in it is malformed.
    static std::optional<QList<OndelHistoryEntry>> decode(const QByteArray& json);
    static OndelHistoryStats summarize(const QList<OndelHistoryEntry>& entries, qint64 today,
                                       const std::function<qint64(quint64)>& dayOf = localDay);
    // The local calendar day of a time, as days since 1970-01-01.
    static qint64 localDay(quint64 ms);
    static qint64 daysFromCivil(qint64 year, qint64 month, qint64 day);
    // Words: runs of characters between white space (Unicode White_Space, by code point).
    static qint64 wordCount(const QString& text);
    // The UTF-8 bytes without leading and trailing white space.
    static QByteArray trimmedBytes(const QString& text);
};
