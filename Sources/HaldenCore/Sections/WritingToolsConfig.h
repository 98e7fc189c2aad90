#pragma once

#include "HaldenCore/Sections/IntegrationDescriptor.h"
#include "HaldenCore/Json/JsonCoding.h"
#include "HaldenCore/Sections/TypingProfile.h"

#include <QString>

#include <optional>

// Where the typing simulator takes its text from.
enum class TypingSourceMode { clipboard, file };

template <> struct Json::EnumTraits<TypingSourceMode> {
    static constexpr std::string_view name = "TypingSourceMode";
    static constexpr std::array<std::pair<TypingSourceMode, std::string_view>, 2> cases{{
        {TypingSourceMode::clipboard, "clipboard"}, {TypingSourceMode::file, "file"},
    }};
};

QString displayName(TypingSourceMode mode); // "Clipboard", "File"

// The "typingSimulator" section. No range is checked here; consumers bound what they read.
struct TypingSimulatorConfig {
    bool enabled = false;
    // Style settings.
    double wordsPerMinute = 52;
    double rhythmVariation = 0.45;
    double typoRate = 0.03;          // per letter
    qint64 correctionDelayMs = 390;  // before a typo is noticed
    qint64 clausePauseMs = 500;      // after , ; :
    qint64 sentencePauseMs = 1000;   // after . ! ?
    qint64 paragraphPauseMs = 1800;
    double thinkingPauseChance = 0.015; // at any other word boundary
    qint64 thinkingPauseMs = 3000;
    // Recorded rhythm.
    bool useRecordedRhythm = true;
    std::optional<TypingProfile> recordedProfile;
    qint64 startCountdownSeconds = 3;
    TypingSourceMode sourceMode = TypingSourceMode::clipboard;
    QString filePath;
    bool cleanTextBeforeTyping = true;

    // Keeps the profile and takes over each measurement that has enough samples behind it.
    void adoptMeasurements(const TypingProfile& profile);

    static TypingSimulatorConfig fromJson(const Json::Value& v);
    // The built-in help of its settings page.
    static HelpDocument help();
    // Its entry in the integration store.
    static IntegrationDescriptor descriptor();
    QJsonValue toJson() const;
    // Every key, once: read and written by Json::readFields and Json::writeFields.
    template <class Self, class F> static void fields(Self& self, F&& f);
    bool operator==(const TypingSimulatorConfig&) const = default;
};

template <class Self, class F> void TypingSimulatorConfig::fields(Self& self, F&& f) {
    using namespace Qt::StringLiterals;
    f(u"enabled"_s, self.enabled);
    f(u"wordsPerMinute"_s, self.wordsPerMinute);
    f(u"rhythmVariation"_s, self.rhythmVariation);
    f(u"typoRate"_s, self.typoRate);
    f(u"correctionDelayMs"_s, self.correctionDelayMs);
    f(u"clausePauseMs"_s, self.clausePauseMs);
    f(u"sentencePauseMs"_s, self.sentencePauseMs);
    f(u"paragraphPauseMs"_s, self.paragraphPauseMs);
    f(u"thinkingPauseChance"_s, self.thinkingPauseChance);
    f(u"thinkingPauseMs"_s, self.thinkingPauseMs);
    f(u"useRecordedRhythm"_s, self.useRecordedRhythm);
    f(u"recordedProfile"_s, self.recordedProfile);
    f(u"startCountdownSeconds"_s, self.startCountdownSeconds);
    f(u"sourceMode"_s, self.sourceMode);
    f(u"filePath"_s, self.filePath);
    f(u"cleanTextBeforeTyping"_s, self.cleanTextBeforeTyping);
}

// The "textCleanup" section: the module switch and one switch per clean-up rule.
struct TextCleanupConfig {
    bool enabled = false;
    bool straightenQuotes = true;
    bool normalizeDashes = true;
    bool expandEllipsis = true;
    bool removeZeroWidth = true;
    bool normalizeSpaces = true;
    bool trimLines = true;
    bool normalizeLineEndings = true;
    bool removeControlCharacters = true;

    static TextCleanupConfig fromJson(const Json::Value& v);
    // The built-in help of its settings page.
    static HelpDocument help();
    // Its entry in the integration store.
    static IntegrationDescriptor descriptor();
    QJsonValue toJson() const;
    // Every key, once: read and written by Json::readFields and Json::writeFields.
    template <class Self, class F> static void fields(Self& self, F&& f);
    bool operator==(const TextCleanupConfig&) const = default;
};

template <class Self, class F> void TextCleanupConfig::fields(Self& self, F&& f) {
    using namespace Qt::StringLiterals;
    f(u"enabled"_s, self.enabled);
    f(u"straightenQuotes"_s, self.straightenQuotes);
    f(u"normalizeDashes"_s, self.normalizeDashes);
    f(u"expandEllipsis"_s, self.expandEllipsis);
    f(u"removeZeroWidth"_s, self.removeZeroWidth);
    f(u"normalizeSpaces"_s, self.normalizeSpaces);
    f(u"trimLines"_s, self.trimLines);
    f(u"normalizeLineEndings"_s, self.normalizeLineEndings);
    f(u"removeControlCharacters"_s, self.removeControlCharacters);
}
