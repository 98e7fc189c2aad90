#pragma once

#include "HaldenCore/Sections/WritingToolsConfig.h"
#include "WritingTools/TypingPractice.h"

#include <QString>

#include <optional>

// The tabs of Settings > Typing Simulator, in order; the raw values are their labels.
enum class TypingSimulatorTab { typing, style, myTyping };

// What the typing simulator pane shows, apart from the widgets: value texts, the page estimate, the style reset
// and the texts of the recording tab.
namespace TypingSimulatorPaneModel {

QString tabLabel(TypingSimulatorTab tab);

QString wordsPerMinuteText(double wpm);      // "52 WPM"
QString shareText(double share);             // 0.03 -> "3.0%"
QString wholePercentText(double share);      // 0.45 -> "45%"
QString millisecondsText(double ms);         // 950 -> "950 ms", 1500 -> "1.5 s"

// The file path with the home folder written as "~".
QString displayPath(const QString& path, const QString& home);

// How long a page of 1,000 characters takes with these settings: the English passages joined by line feeds,
// planned with seed 1, so the same settings always give the same text.
qint64 pageMilliseconds(const TypingSimulatorConfig& config);
QString estimateText(const TypingSimulatorConfig& config);

// The nine style fields back at their defaults; everything else as it was.
TypingSimulatorConfig resetStyle(TypingSimulatorConfig config);

// The recording tab.
QString recordButtonTitle(bool hasProfile); // "Record Your Typing", then "Record More"
QString idleCoverageText(const std::optional<TypingProfile>& stored, TypingPractice::Language language);
QString recordingCoverageText(const TypingProfile& combined, TypingPractice::Language language);
QString recordingTitle(const TypingProfile& recording); // "12 characters · 48 WPM"
QString profileSummaryTitle(const TypingProfile& profile); // "360 characters · 48 WPM · 2.5% typos"
QString profileSummarySubtitle(const TypingProfile& profile, TypingPractice::Language language);
// The stored profile (or an empty one) with the recording merged in.
TypingProfile combinedProfile(const std::optional<TypingProfile>& stored, const TypingProfile& recording);

// The recording can be saved from this many characters on.
inline constexpr qint64 charactersToSave = 150;

} // namespace TypingSimulatorPaneModel
