/*
 * Holds the settings logic of the typing simulator and of text clean-up: JSON conversion, help
 * texts and store descriptors. Both sections read and write through their own fields() list, and
 * each descriptor() embeds the document from its help(). The one calculation is
 * adoptMeasurements(), which turns a recorded typing profile into style settings and leaves a
 * setting alone when the recording offers too little for it.
 */
#include "HaldenCore/Sections/WritingToolsConfig.h"

#include <cmath>

using namespace Qt::StringLiterals;

// Any mode other than file gives "Clipboard", so a new enumerator needs its own case here.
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
// Counts word boundaries passed, not pauses made. At exactly 50 boundaries a single hesitation
// already gives a chance of 1/50 = 0.02, so a smaller sample would make the result very coarse.
constexpr qint64 minimumWordBoundaries = 50;
// Applies to the length of a thinking pause only; its chance depends on the number of word
// boundaries instead.
constexpr qint64 minimumHesitations = 2;

// Leaves the field as it was when typicalMs() gives no value for this minimum, so a sparse
// recording does not overwrite a setting with zero.
void adoptTypical(const LogDurationStats& stats, qint64 minimumSamples, qint64& field) {
    if (const auto ms = stats.typicalMs(minimumSamples)) field = *ms;
}

} // namespace

// Each setting is decided separately, so one recording may change some and leave others. Those
// left keep their current value, which may be a default, a user's choice or the result of an
// earlier recording, although recordedProfile itself is always replaced.
void TypingSimulatorConfig::adoptMeasurements(const TypingProfile& p) {
    recordedProfile = p;
    useRecordedRhythm = true;
    // Speed is rounded to a whole number, for example 61.6 to 62; the typo rate below is taken
    // over as the fraction it is.
    if (const auto wpm = p.wordsPerMinute()) wordsPerMinute = std::round(*wpm);
    if (const auto rate = p.typoRate()) typoRate = *rate;
    adoptTypical(p.correctionReaction, minimumCorrectionReactions, correctionDelayMs);
    adoptTypical(p.clausePause, minimumClausePauses, clausePauseMs);
    adoptTypical(p.sentencePause, minimumSentencePauses, sentencePauseMs);
    adoptTypical(p.paragraphPause, minimumParagraphPauses, paragraphPauseMs);
    // The chance is hesitations per word boundary: 3 hesitations in 200 boundaries give 0.015. The
    // minimum also keeps a division by zero out, and converting to double first keeps the
    // fraction. No hesitations in enough boundaries is a valid result and sets the chance to 0.
    if (p.wordBoundaries >= minimumWordBoundaries)
        thinkingPauseChance = double(p.hesitations.count()) / double(p.wordBoundaries);
    // With fewer hesitations than the minimum the chance may still have changed above while the
    // pause length stays as it was.
    adoptTypical(p.hesitations, minimumHesitations, thinkingPauseMs);
}

TypingSimulatorConfig TypingSimulatorConfig::fromJson(const Json::Value& v) { return Json::readFields<TypingSimulatorConfig>(v); }

QJsonValue TypingSimulatorConfig::toJson() const { return Json::writeFields(*this); }

// --- text clean-up ------------------------------------------------------------------------------

TextCleanupConfig TextCleanupConfig::fromJson(const Json::Value& v) { return Json::readFields<TextCleanupConfig>(v); }

QJsonValue TextCleanupConfig::toJson() const { return Json::writeFields(*this); }

HelpDocument TextCleanupConfig::help() {
    // Built on the first call and copied out on each one. The list of fixes is written by hand,
    // not derived from the switches in fields(), so a rule added or removed there needs its
    // sentence changed here.
    static const HelpDocument document{
        u"textCleanup"_s,
        u"Text Cleanup"_s,
        u"Normalize copied text so it uses plain punctuation, predictable spacing, and no invisible characters."_s,
        {
            {u"What it fixes"_s,
             u"Each fix can be turned on or off in settings."_s,
             {
                 u"Curly quotes and apostrophes become straight ASCII quotes."_s,
                 u"En, em and figure dashes and the minus sign become a plain hyphen."_s,
                 u"The ellipsis character becomes three periods."_s,
                 u"Zero-width and bidirectional control characters are removed."_s,
                 u"Runs of spaces, and exotic space characters, collapse to single spaces."_s,
                 u"Trailing whitespace is trimmed and CRLF/CR line endings become LF."_s,
             }},
            {u"Using it"_s,
             u"Use the shortcut or the command palette to clean the selected text or the clipboard, then paste. The "
             "typing simulator applies the same fixes before it types."_s},
        },
    };
    return document;
}

IntegrationDescriptor TextCleanupConfig::descriptor() {
    // Initialising this calls help(), which builds its own static first; help() must therefore
    // never call descriptor().
    static const IntegrationDescriptor d = IntegrationDescriptor::make(
        u"textCleanup"_s, u"Text Cleanup"_s, IntegrationCategory::productivity, u"wand.and.sparkles"_s, std::nullopt,
        help(),
        u"Tidy copied text before you paste it: straighten curly quotes, normalize dashes and spacing, and strip "
        "zero-width and hidden control characters."_s);
    return d;
}

HelpDocument TypingSimulatorConfig::help() {
    // The 52 WPM and 3% quoted below repeat the defaults of wordsPerMinute and typoRate (0.03) in
    // the struct. Nothing links them, so change both together.
    static const HelpDocument document{
        u"typingSimulator"_s,
        u"Typing Simulator"_s,
        u"Type text into any app the way a person would, for demos, screen recordings and rehearsed presentations."_s,
        {
            {u"Getting started"_s,
             u"Copy the text you want typed, put the cursor where it should go and press the shortcut."_s,
             {
                 u"The text comes from the clipboard, or from a file chosen in settings."_s,
                 u"Esc stops typing at any time; so does pressing the shortcut again."_s,
                 u"Typing waits until you let go of the shortcut keys, so they never mix with the text."_s,
             }},
            {u"How it types"_s,
             u"Every run is different: the pace changes from word to word, and pauses fall where a person would "
             "stop to think."_s,
             {
                 u"Defaults follow keystroke studies: about 52 WPM, about 3% of letters mistyped, about 60% of typos "
                 "fixed at once."_s,
                 u"Typos are real keystrokes: a neighboring key, a missed, swapped or extra letter, noticed a few "
                 "letters later and fixed with Backspace."_s,
                 u"Style shows how long a 1,000-character page takes with the current settings."_s,
             }},
            {u"Record your own typing"_s,
             u"Type a practice passage in settings so the simulator learns your rhythm."_s,
             {
                 u"Only timings are kept: the time between letters, at pauses and when correcting."_s,
                 u"Once enough typing is recorded, the simulator types with your timing instead of the defaults."_s,
             }},
        },
    };
    return document;
}

IntegrationDescriptor TypingSimulatorConfig::descriptor() {
    static const IntegrationDescriptor d = IntegrationDescriptor::make(
        u"typingSimulator"_s, u"Typing Simulator"_s, IntegrationCategory::productivity, u"keyboard.badge.ellipsis"_s, std::nullopt,
        help(),
        u"Replay text into any app with a natural, variable cadence for demos, screen recordings, and rehearsed "
        "presentations \u2014 pacing, pauses, and the occasional typo-and-fix."_s);
    return d;
}
