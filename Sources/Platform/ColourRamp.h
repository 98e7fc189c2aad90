#pragma once

#include <QList>

#include <array>

#include <optional>

// Colour ramps of a display output: a white point from a colour temperature and a gamma exponent.
namespace ColourRamp {

constexpr double neutralKelvin = 6500;
constexpr double minimumKelvin = 1000, maximumKelvin = 10000;
constexpr double minimumGamma = 0.1, maximumGamma = 10;

struct Ramps {
    QList<quint16> red, green, blue;
    bool operator==(const Ramps&) const = default;
};

// The red, green and blue signal gains of a colour temperature's white (sRGB-encoded, brightest channel 1);
// 6500 K is (1, 1, 1). The temperature is clamped to the supported range; none when it is not a number.
std::optional<std::array<double, 3>> whitePoint(double kelvin);

// Ramps of `size` entries: entry i is (i / (size - 1)) raised to 1 / gamma, times the white point's channel gain.
// Temperature and gamma are clamped to their ranges first; none when either is not a number or size is below 2.
std::optional<Ramps> make(double kelvin, double gamma, int size);

} // namespace ColourRamp
