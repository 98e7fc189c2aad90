/*
 * Computes contrast from relative luminance, for two given colours or for the pixels of a rendered
 * area. The area version counts colours, takes the most frequent as background and returns the
 * highest ratio against it.
 */
#include "Support/Contrast.h"

#include <QHash>

#include <cmath>

namespace Contrast {

namespace {

// Undoes the sRGB transfer curve, since luminance is a weighted sum of linear light.
double channel(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

double luminance(const QColor& c) {
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

} // namespace

double ratio(const QColor& a, const QColor& b) {
    const double la = luminance(a), lb = luminance(b);
    // Black and white give (1 + 0.05) / (0 + 0.05) = 21; equal colours give 1, the lowest possible
    // result.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

double ofRenderedText(const QImage& image, const QRect& area) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const QRect inside = area.intersected(rgb.rect());
    QHash<QRgb, int> counts;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x) ++counts[rgb.pixel(x, y)];
    // An area wholly outside the image has no pixels and counts as no contrast.
    if (counts.isEmpty()) return 1;
    QRgb background = counts.constBegin().key();
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        if (it.value() > counts.value(background)) background = it.key();
    double best = 1;
    for (auto it = counts.constBegin(); it != counts.constEnd(); ++it)
        best = std::max(best, ratio(QColor(background), QColor(it.key())));
    return best;
}

} // namespace Contrast
