#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

// Contrast as the accessibility guidelines measure it, on rendered pixels.
namespace Contrast {

// (L1 + 0.05) / (L2 + 0.05) of the two colours' relative luminances, the lighter one first; alpha is ignored.
double ratio(const QColor& a, const QColor& b);

// The contrast of text drawn in `area` of `image`: the area's most frequent colour is the background, the pixel
// that differs most from it is the text's full colour.
double ofRenderedText(const QImage& image, const QRect& area);

} // namespace Contrast
