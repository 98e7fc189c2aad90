#pragma once

#include <QtGlobal>

// The SplitMix64 generator (state = seed + golden gamma, the published output function): every random draw of a
// typing plan, so a seed always gives the same plan.
class SplitMix64 {
public:
    explicit SplitMix64(quint64 seed) : m_state(seed + gamma) {}

    quint64 next();
    // Uniform in [0, 1): the top 53 bits.
    double uniform() { return double(next() >> 11) * 0x1.0p-53; }
    // A standard normal draw (Box-Muller from two uniform draws).
    double normal();
    // next() modulo n, n > 0.
    qint64 index(qint64 below) { return qint64(next() % quint64(below)); }

    static constexpr quint64 gamma = 0x9E3779B97F4A7C15ull;

private:
    quint64 m_state;
};
