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

TypingSimulatorConfig TypingSimulatorConfig::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    TypingSimulatorConfig c;
    o.read("enabled", c.enabled);
    o.read("wordsPerMinute", c.wordsPerMinute);
    o.read("rhythmVariation", c.rhythmVariation);
    o.read("typoRate", c.typoRate);
    o.read("correctionDelayMs", c.correctionDelayMs);
    o.read("clausePauseMs", c.clausePauseMs);
    o.read("sentencePauseMs", c.sentencePauseMs);
    o.read("paragraphPauseMs", c.paragraphPauseMs);
    o.read("thinkingPauseChance", c.thinkingPauseChance);
    o.read("thinkingPauseMs", c.thinkingPauseMs);
    o.read("useRecordedRhythm", c.useRecordedRhythm);
    c.recordedProfile = o.optional<TypingProfile>("recordedProfile");
    o.read("startCountdownSeconds", c.startCountdownSeconds);
    o.read("sourceMode", c.sourceMode);
    o.read("filePath", c.filePath);
    o.read("cleanTextBeforeTyping", c.cleanTextBeforeTyping);
    return c;
}

QJsonValue TypingSimulatorConfig::toJson() const {
    return Json::Writer()
        .set("enabled", enabled)
        .set("wordsPerMinute", wordsPerMinute)
        .set("rhythmVariation", rhythmVariation)
        .set("typoRate", typoRate)
        .set("correctionDelayMs", correctionDelayMs)
        .set("clausePauseMs", clausePauseMs)
        .set("sentencePauseMs", sentencePauseMs)
        .set("paragraphPauseMs", paragraphPauseMs)
        .set("thinkingPauseChance", thinkingPauseChance)
        .set("thinkingPauseMs", thinkingPauseMs)
        .set("useRecordedRhythm", useRecordedRhythm)
        .set("recordedProfile", recordedProfile)
        .set("startCountdownSeconds", startCountdownSeconds)
        .set("sourceMode", sourceMode)
        .set("filePath", filePath)
        .set("cleanTextBeforeTyping", cleanTextBeforeTyping);
}

// --- text clean-up ------------------------------------------------------------------------------

TextCleanupConfig TextCleanupConfig::fromJson(const Json::Value& v) {
    const Json::Object o = v.object();
    TextCleanupConfig c;
    o.read("enabled", c.enabled);
    o.read("straightenQuotes", c.straightenQuotes);
    o.read("normalizeDashes", c.normalizeDashes);
    o.read("expandEllipsis", c.expandEllipsis);
    o.read("removeZeroWidth", c.removeZeroWidth);
    o.read("normalizeSpaces", c.normalizeSpaces);
    o.read("trimLines", c.trimLines);
    o.read("normalizeLineEndings", c.normalizeLineEndings);
    o.read("removeControlCharacters", c.removeControlCharacters);
    return c;
}

QJsonValue TextCleanupConfig::toJson() const {
    return Json::Writer()
        .set("enabled", enabled)
        .set("straightenQuotes", straightenQuotes)
        .set("normalizeDashes", normalizeDashes)
        .set("expandEllipsis", expandEllipsis)
        .set("removeZeroWidth", removeZeroWidth)
        .set("normalizeSpaces", normalizeSpaces)
        .set("trimLines", trimLines)
        .set("normalizeLineEndings", normalizeLineEndings)
        .set("removeControlCharacters", removeControlCharacters);
}
