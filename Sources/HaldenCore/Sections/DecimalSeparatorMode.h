#pragma once

#include "HaldenCore/Json/JsonCoding.h"

#include <optional>

// The calculator's decimal separator; any text that is none of the raw values means `both`.
enum class DecimalSeparatorMode { both, dot, comma };

template <> struct Json::EnumTraits<DecimalSeparatorMode> {
    static constexpr std::string_view name = "DecimalSeparatorMode";
    static constexpr std::array<std::pair<DecimalSeparatorMode, std::string_view>, 3> cases{{
        {DecimalSeparatorMode::both, "both"}, {DecimalSeparatorMode::dot, "dot"}, {DecimalSeparatorMode::comma, "comma"},
    }};
};

inline DecimalSeparatorMode decimalSeparatorModeOrBoth(const QString& text) {
    return Json::fromRawValue<DecimalSeparatorMode>(text).value_or(DecimalSeparatorMode::both);
}
