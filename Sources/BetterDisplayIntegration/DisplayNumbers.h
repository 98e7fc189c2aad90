#pragma once

#include <QtGlobal>

#include <cmath>
#include <limits>

namespace DisplayNumbers {

// A stored number truncated toward zero for display; values beyond the integer range are clamped first, and
// a number that is not one reads 0.
inline qint64 truncated(double value) {
    if (std::isnan(value)) return 0;
    constexpr double lowest = double(std::numeric_limits<int>::min());
    constexpr double highest = double(std::numeric_limits<int>::max());
    return qint64(std::trunc(std::clamp(value, lowest, highest)));
}

} // namespace DisplayNumbers
