/*
 * Condenses typing intervals into running statistics of their logarithms and derives speed and
 * correction figures from them. add() folds a sample into a count, a mean and a sum of squared
 * deviations, so the samples are not kept; merge() joins two such summaries, and exp() leads back
 * to milliseconds.
 */
#include "HaldenCore/Sections/TypingProfile.h"

#include <cmath>

void LogDurationStats::add(double milliseconds) {
    const double x = milliseconds >= 1 ? std::log(milliseconds) : 0; // NaN fails the comparison too
    ++m_count;
    const double d = x - m_meanLog;
    m_meanLog += d / double(m_count);
    // Multiplies the distance from the old mean by the distance from the new one, so the mean must
    // be updated in between. Logarithms 0 and 2 give mean 1 and m2 = 2 * (2 - 1) = 2.
    m_m2 += d * (x - m_meanLog);
}

void LogDurationStats::merge(LogDurationStats other) {
    // The two empty cases return early, which also keeps n above zero for the divisions.
    if (other.m_count <= 0) return;
    if (m_count <= 0) {
        *this = other;
        return;
    }
    const qint64 n = m_count + other.m_count;
    const double d = other.m_meanLog - m_meanLog;
    m_meanLog += d * double(other.m_count) / double(n);
    m_m2 += other.m_m2 + d * d * double(m_count) * double(other.m_count) / double(n);
    // Set last, as the line above still needs the old count.
    m_count = n;
}

double LogDurationStats::medianMs() const { return std::exp(m_meanLog); }

double LogDurationStats::sigma() const {
    if (m_count < 2) return 0;
    return std::sqrt(m_m2 / double(m_count - 1));
}

std::optional<qint64> LogDurationStats::typicalMs(qint64 minimumSamples) const {
    // A minimum of 0 lets empty statistics through; they give exp(0) = 1.
    if (m_count < minimumSamples) return std::nullopt;
    const double rounded = std::round(std::exp(m_meanLog));
    // 2^63 is the first double past the range.
    if (!std::isfinite(rounded) || rounded >= 9223372036854775808.0 || rounded < -9223372036854775808.0)
        return std::nullopt;
    return qint64(rounded);
}

LogDurationStats LogDurationStats::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    LogDurationStats s;
    s.m_count = o.required<qint64>("count");
    s.m_meanLog = o.required<double>("meanLog");
    s.m_m2 = o.required<double>("m2");
    return s;
}

QJsonValue LogDurationStats::toJson() const {
    return Json::Writer().set("count", m_count).set("meanLog", m_meanLog).set("m2", m_m2);
}

void TypingProfile::merge(const TypingProfile& other) {
    const TypingProfile b = other; // merging a profile into itself reads the values before they change
    // A pair not yet present is created empty by operator[], and merge() then copies the other
    // side into it.
    for (auto it = b.digraphs.cbegin(); it != b.digraphs.cend(); ++it) digraphs[it.key()].merge(it.value());
    allDigraphs.merge(b.allDigraphs);
    clausePause.merge(b.clausePause);
    sentencePause.merge(b.sentencePause);
    paragraphPause.merge(b.paragraphPause);
    hesitations.merge(b.hesitations);
    correctionReaction.merge(b.correctionReaction);
    backspaceInterval.merge(b.backspaceInterval);
    characters += b.characters;
    backspaces += b.backspaces;
    corrections += b.corrections;
    wordBoundaries += b.wordBoundaries;
}

std::optional<double> TypingProfile::wordsPerMinute() const {
    if (allDigraphs.count() < minimumIntervalsForSpeed) return std::nullopt;
    const double sigma = allDigraphs.sigma();
    // The mean of a log-normal distribution, exp(mean + sigma² / 2), lies above the median when
    // intervals vary. A mean of 200 ms gives 12000 / 200 = 60 words per minute.
    const double meanIntervalMs = std::exp(allDigraphs.meanLog()) * std::exp(sigma * sigma / 2);
    return 12000.0 / meanIntervalMs; // characters per minute / 5
}

std::optional<double> TypingProfile::typoRate() const {
    if (characters < minimumCharactersForTypoRate) return std::nullopt;
    return double(corrections) / double(characters);
}

std::optional<double> TypingProfile::averageCorrectionLength() const {
    if (corrections <= 0) return std::nullopt;
    return double(backspaces) / double(corrections);
}

TypingProfile TypingProfile::fromJson(const Json::Value& v) { return Json::readFields<TypingProfile>(v); }

QJsonValue TypingProfile::toJson() const { return Json::writeFields(*this); }
