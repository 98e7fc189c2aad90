#pragma once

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
    QJsonValue toJson() const;
    bool operator==(const TypingSimulatorConfig&) const = default;
};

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
    QJsonValue toJson() const;
    bool operator==(const TextCleanupConfig&) const = default;
};
