#include "pennet-helper/FrameChoice.h"

#include <algorithm>
#include <cmath>

namespace pennet {

// At most an eighth of an output frame: a coarse time base (1/60 s) keeps a 60 fps recording's stamps exact, and
// a frame a whole tick further off is then the one further off. A millionth of a millisecond more, for stamps that
// lie exactly a tick apart but for floating-point rounding.
FrameChoice::FrameChoice(double fps, double tickMs) : m_toleranceMs(std::min(tickMs, 125.0 / fps) + 1e-6) {}

bool FrameChoice::takesNext(double shownMs, double nextMs, double t) const {
    return std::abs(nextMs - t) <= std::abs(shownMs - t) + m_toleranceMs;
}

} // namespace pennet
