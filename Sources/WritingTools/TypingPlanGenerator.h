#pragma once

#include "HaldenCore/Sections/WritingToolsConfig.h"
#include "WritingTools/TypingPlan.h"

#include <optional>

// Turns a text into a typing plan that looks typed by a person: log-normal key gaps following the speed, the letter
// pair, Shift and a per-word tempo (or the user's recorded pairs), longer pauses at clause, sentence and paragraph
// ends and the odd thinking pause, and typos of four kinds noticed a few letters later and corrected. Every draw
// comes from one SplitMix64 in a fixed order, so the same text, settings and seed give the same plan. Pure; any
// thread.
namespace TypingPlanGenerator {

// Without a seed, 8 bytes of the system's random source.
TypingPlan generate(const QString& text, const TypingSimulatorConfig& config, std::optional<quint64> seed = std::nullopt);

// Every pause: at least 60 ms, at most a day (also for overflowing settings), NaN as the floor; halves away from 0.
qint64 pauseMs(double milliseconds);

} // namespace TypingPlanGenerator
