#pragma once

#include "HaldenCore/Json/JsonCoding.h"

// How an AI action delivers its result; stored as text in the action.
enum class OutputMode { replaceClipboard, showPreview, explainedPreview };

template <> struct Json::EnumTraits<OutputMode> {
    static constexpr std::string_view name = "OutputMode";
    static constexpr std::array<std::pair<OutputMode, std::string_view>, 3> cases{{
        {OutputMode::replaceClipboard, "replaceClipboard"},
        {OutputMode::showPreview, "showPreview"},
        {OutputMode::explainedPreview, "explainedPreview"},
    }};
};

inline QString rawConfigValue(OutputMode mode) { return Json::rawValue(mode); }

// Exact, case-sensitive; every unknown text (the empty one included) gives replaceClipboard.
inline OutputMode outputModeFromConfigValue(const QString& text) {
    return Json::fromRawValue<OutputMode>(text).value_or(OutputMode::replaceClipboard);
}
