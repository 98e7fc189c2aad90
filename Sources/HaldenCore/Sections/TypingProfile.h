#pragma once

#include "HaldenCore/Json/JsonCoding.h"

#include <QMap>
#include <QString>

#include <optional>

// Running statistics (Welford) of ln(interval in milliseconds); two values merge exactly.
// Decoding is strict: "count", "meanLog" and "m2" are all required.
class LogDurationStats {
public:
    LogDurationStats() = default;

    // Intervals below 1 ms, negative ones and NaN count as 1 ms.
    void add(double milliseconds);
    void merge(LogDurationStats other);

    qint64 count() const { return m_count; }
    double meanLog() const { return m_meanLog; }
    bool isEmpty() const { return m_count <= 0; }

    // Median of the log-normal distribution: exp(meanLog), whatever the count.
    double medianMs() const;
    // Sample standard deviation of the logarithms; 0 below two samples.
    double sigma() const;
    // exp(meanLog) rounded half away from zero; none below the minimum or when it is no 64-bit integer.
    std::optional<qint64> typicalMs(qint64 minimumSamples) const;

    static LogDurationStats fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    bool operator==(const LogDurationStats&) const = default;

private:
    qint64 m_count = 0;
    double m_meanLog = 0;
    double m_m2 = 0;
};

// A recorded typing rhythm. Decoding is strict: every key is required.
struct TypingProfile {
    QMap<QString, LogDurationStats> digraphs; // earlier character lower-cased + later character as typed
    LogDurationStats allDigraphs;             // every interval of `digraphs`, pooled
    LogDurationStats clausePause;
    LogDurationStats sentencePause;
    LogDurationStats paragraphPause;
    LogDurationStats hesitations;
    LogDurationStats correctionReaction;
    LogDurationStats backspaceInterval;
    qint64 characters = 0;
    qint64 backspaces = 0;
    qint64 corrections = 0;    // one per run of backspaces after a typed character
    qint64 wordBoundaries = 0;

    static constexpr qint64 minimumIntervalsForSpeed = 50;
    static constexpr qint64 minimumCharactersForTypoRate = 100;

    // Adds another recording; the statistics equal those of all samples taken together.
    void merge(const TypingProfile& other);

    std::optional<double> wordsPerMinute() const;          // from the log-normal mean of the pooled intervals
    std::optional<double> typoRate() const;                // corrections per character
    std::optional<double> averageCorrectionLength() const; // backspaces per correction

    static TypingProfile fromJson(const Json::Value& v);
    QJsonValue toJson() const;
    // Every key, once: read and written by Json::readFields and Json::writeFields.
    template <class Self, class F> static void fields(Self& self, F&& f);
    bool operator==(const TypingProfile&) const = default;
};

template <class Self, class F> void TypingProfile::fields(Self& self, F&& f) {
    using namespace Qt::StringLiterals;
    f(Json::required(u"digraphs"_s), self.digraphs);
    f(Json::required(u"allDigraphs"_s), self.allDigraphs);
    f(Json::required(u"clausePause"_s), self.clausePause);
    f(Json::required(u"sentencePause"_s), self.sentencePause);
    f(Json::required(u"paragraphPause"_s), self.paragraphPause);
    f(Json::required(u"hesitations"_s), self.hesitations);
    f(Json::required(u"correctionReaction"_s), self.correctionReaction);
    f(Json::required(u"backspaceInterval"_s), self.backspaceInterval);
    f(Json::required(u"characters"_s), self.characters);
    f(Json::required(u"backspaces"_s), self.backspaces);
    f(Json::required(u"corrections"_s), self.corrections);
    f(Json::required(u"wordBoundaries"_s), self.wordBoundaries);
}
