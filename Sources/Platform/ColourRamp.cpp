/*
 * Turns a colour temperature and a gamma into three 16-bit lookup tables. make() takes its channel
 * gains from whitePoint(), which goes from temperature to chromaticity to linear sRGB, divides by
 * the same result for the neutral temperature and encodes the gains last. Nothing is kept between
 * calls.
 */
#include "Platform/ColourRamp.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace ColourRamp {

namespace {

// CIE 1931 chromaticity of a black body (Kim et al.'s cubic fit of the Planckian locus).
std::array<double, 2> planckian(double t) {
    const double x = t <= 4000 ? -0.2661239e9 / (t * t * t) - 0.2343589e6 / (t * t) + 0.8776956e3 / t + 0.179910
                               : -3.0258469e9 / (t * t * t) + 2.1070379e6 / (t * t) + 0.2226347e3 / t + 0.240390;
    double y;
    if (t <= 2222) y = -1.1063814 * x * x * x - 1.34811020 * x * x + 2.18555832 * x - 0.20219683;
    else if (t <= 4000) y = -0.9549476 * x * x * x - 1.37418593 * x * x + 2.09137015 * x - 0.16748867;
    else y = 3.0817580 * x * x * x - 5.87338670 * x * x + 3.75112997 * x - 0.37001483;
    return {x, y};
}

// Linear sRGB of the chromaticity at luminance 1.
std::array<double, 3> linearRGB(const std::array<double, 2>& xy) {
    const double X = xy[0] / xy[1], Y = 1.0, Z = (1.0 - xy[0] - xy[1]) / xy[1];
    return {3.2406 * X - 1.5372 * Y - 0.4986 * Z, -0.9689 * X + 1.8758 * Y + 0.0415 * Z,
            0.0557 * X - 0.2040 * Y + 1.0570 * Z};
}

// The sRGB encoding of a linear level: ramps act on encoded signal values.
double encoded(double linear) {
    return linear <= 0.0031308 ? 12.92 * linear : 1.055 * std::pow(linear, 1 / 2.4) - 0.055;
}

} // namespace

std::optional<std::array<double, 3>> whitePoint(double kelvin) {
    if (std::isnan(kelvin)) return std::nullopt;
    const double t = std::clamp(kelvin, minimumKelvin, maximumKelvin);
    const std::array<double, 3> white = linearRGB(planckian(t));
    const std::array<double, 3> neutral = linearRGB(planckian(neutralKelvin));
    std::array<double, 3> gains{};
    // Very warm whites fall outside sRGB: at 1000 K linear blue comes out near -0.03, so it is
    // held at 0.
    for (int c = 0; c < 3; ++c) gains[c] = std::max(0.0, white[c] / neutral[c]);
    // With the brightest gain scaled to 1, a white point only ever dims channels and no level
    // passes full scale.
    const double brightest = *std::max_element(gains.begin(), gains.end());
    if (!(brightest > 0) || !std::isfinite(brightest)) return std::nullopt;
    for (double& g : gains) g = encoded(g / brightest);
    return gains;
}

std::optional<Ramps> make(double kelvin, double gamma, int size) {
    // A size of 1 would make the divisor size - 1 zero below. An infinite gamma gets through and
    // is clamped.
    if (std::isnan(gamma) || size < 2) return std::nullopt;
    const auto white = whitePoint(kelvin);
    if (!white) return std::nullopt;
    const double exponent = 1.0 / std::clamp(gamma, minimumGamma, maximumGamma);
    Ramps ramps;
    QList<quint16>* channels[] = {&ramps.red, &ramps.green, &ramps.blue};
    for (int c = 0; c < 3; ++c) {
        channels[c]->reserve(size);
        for (int i = 0; i < size; ++i) {
            // With gamma 2 and size 5, entry 1 is 0.25 to the power 0.5, so 0.5, which a gain of 1
            // stores as 32768.
            const double level = std::pow(double(i) / (size - 1), exponent) * (*white)[c];
            channels[c]->append(quint16(std::lround(std::clamp(level, 0.0, 1.0) * 65535)));
        }
    }
    return ramps;
}

} // namespace ColourRamp
