/*
 * Picks one of two constant palettes and unpacks 0xRRGGBB into a QColor: 0x6C5CE7 gives 108, 92,
 * 231.
 */
#include "HaldenCore/UI/Theme/QNTheme.h"

const QNThemePalette& resolvedPalette(QNAppearance appearance) {
    return appearance == QNAppearance::dark ? QNThemePalette::dark : QNThemePalette::light;
}

QColor qnColor(quint32 rgb, qreal alpha) {
    QColor c = QColor::fromRgb((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
    c.setAlphaF(float(alpha));
    return c;
}
