#include "HaldenCore/Sections/WritingToolsConfig.h"

#include <cmath>

QString displayName(TypingSourceMode mode) {
    return mode == TypingSourceMode::file ? QStringLiteral("File") : QStringLiteral("Clipboard");
}

// --- typing simulator ---------------------------------------------------------------------------

namespace {

// Minimum samples before a pause is taken over from a recording.
constexpr qint64 minimumCorrectionReactions = 3;
constexpr qint64 minimumClausePauses = 3;
constexpr qint64 minimumSentencePauses = 3;
constexpr qint64 minimumParagraphPauses = 2;
constexpr qint64 minimumWordBoundaries = 50;
constexpr qint64 minimumHesitations = 2;

void adoptTypical(const LogDurationStats& stats, qint64 minimumSamples, qint64& field) {
    if (const auto ms = stats.typicalMs(minimumSamples)) field = *ms;
}

} // namespace

void TypingSimulatorConfig::adoptMeasurements(const TypingProfile& p) {
    recordedProfile = p;
    useRecordedRhythm = true;
    if (const auto wpm = p.wordsPerMinute()) wordsPerMinute = std::round(*wpm);
    if (const auto rate = p.typoRate()) typoRate = *rate;
    adoptTypical(p.correctionReaction, minimumCorrectionReactions, correctionDelayMs);
    adoptTypical(p.clausePause, minimumClausePauses, clausePauseMs);
    adoptTypical(p.sentencePause, minimumSentencePauses, sentencePauseMs);
    adoptTypical(p.paragraphPause, minimumParagraphPauses, paragraphPauseMs);
    if (p.wordBoundaries >= minimumWordBoundaries)
        thinkingPauseChance = double(p.hesitations.count()) / double(p.wordBoundaries);
    adoptTypical(p.hesitations, minimumHesitations, thinkingPauseMs);
}

TypingSimulatorConfig TypingSimulatorConfig::fromJson(const Json::Value& v) { return Json::readFields<TypingSimulatorConfig>(v); }

QJsonValue TypingSimulatorConfig::toJson() const { return Json::writeFields(*this); }

// --- text clean-up ------------------------------------------------------------------------------

TextCleanupConfig TextCleanupConfig::fromJson(const Json::Value& v) { return Json::readFields<TextCleanupConfig>(v); }

QJsonValue TextCleanupConfig::toJson() const { return Json::writeFields(*this); }
