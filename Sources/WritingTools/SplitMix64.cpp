#include "WritingTools/SplitMix64.h"

#include <algorithm>
#include <cmath>
#include <numbers>

quint64 SplitMix64::next() {
    m_state += gamma;
    quint64 z = m_state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

double SplitMix64::normal() {
    const double u1 = uniform();
    const double u2 = uniform();
    // The smallest positive double keeps the logarithm finite when u1 is 0.
    return std::sqrt(-2 * std::log(std::max(u1, 5e-324))) * std::cos(2 * std::numbers::pi * u2);
}
