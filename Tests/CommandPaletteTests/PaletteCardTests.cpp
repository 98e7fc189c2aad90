#include "CommandPalette/PaletteCard.h"
#include "HaldenCore/UI/Modifiers/QNPaint.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <gtest/gtest.h>

namespace {

// The card drawn into an image of `size` at `dpr`, either way, over a backdrop the corners leave visible.
QImage drawn(QSize size, qreal dpr, const QRect& card, const QColor& fill, const QColor& border, bool pieces,
             const QColor& backdrop) {
    QImage image(size * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(backdrop);
    QPainter p(&image);
    if (pieces) PaletteCard::paint(p, card, fill, border);
    else PaletteCard::paintDirectly(p, card, fill, border);
    return image;
}

// The largest difference of any channel between two images of one size, premultiplied as drawn.
int largestDifference(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) return 256;
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x)
            for (int shift : {0, 8, 16, 24}) worst = std::max(worst, std::abs(int((ra[x] >> shift) & 0xff) - int((rb[x] >> shift) & 0xff)));
    }
    return worst;
}

// The card is put together from cached corner pieces and a tiled row: what the rounded path draws, for every size,
// place, appearance and scale, to the rounding of an 8-bit channel (the pieces are blended once more than the path).
TEST(PaletteCard, PiecesDrawWhatThePathDraws) {
    const QColor dark(30, 30, 34, 235), darkBorder(255, 255, 255, 40), light(250, 250, 252, 240), lightBorder(0, 0, 0, 30);
    struct Case {
        const char* label;
        QSize size;
        QRect card;
        qreal dpr;
        QColor fill, border;
    } cases[] = {
        {"palette, dark", {680, 150}, {16, 16, 648, 118}, 1, dark, darkBorder},
        {"palette, light", {680, 150}, {16, 16, 648, 118}, 1, light, lightBorder},
        {"taller, odd place", {700, 500}, {17, 9, 651, 470}, 1, dark, darkBorder},
        {"just tall enough", {200, 100}, {0, 0, 120, 63}, 1, light, lightBorder},
        {"too short for pieces", {200, 100}, {5, 5, 120, 40}, 1, dark, darkBorder},
        {"double scale", {680, 150}, {16, 16, 648, 118}, 2, dark, darkBorder},
        {"fractional scale", {680, 150}, {16, 16, 648, 118}, 1.25, light, lightBorder},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        for (const QColor& backdrop : {QColor(Qt::transparent), QColor(c.fill.rgb())}) {
            SCOPED_TRACE(backdrop.alpha() ? "over the opaque fill (a shaped window)" : "over nothing (a composited window)");
            const QImage direct = drawn(c.size, c.dpr, c.card, c.fill, c.border, false, backdrop);
            EXPECT_LE(largestDifference(drawn(c.size, c.dpr, c.card, c.fill, c.border, true, backdrop), direct), 2);
            EXPECT_LE(largestDifference(drawn(c.size, c.dpr, c.card, c.fill, c.border, true, backdrop), direct), 2) << "again, from the cache";
        }
    }
}

// The window shape is kept per card size and moved to the card's place: the same region the outline gives there.
TEST(PaletteCard, ShapeIsTheOutlinesAtEverySizeAndPlace) {
    for (const QRectF card : {QRectF(16, 16, 648, 118), QRectF(16, 16, 648, 300), QRectF(40, 3, 648, 118), QRectF(16, 16, 648, 118)}) {
        SCOPED_TRACE(QStringLiteral("%1,%2 %3x%4").arg(card.x()).arg(card.y()).arg(card.width()).arg(card.height()).toStdString());
        QPainterPath path;
        path.addRoundedRect(card, PaletteCard::radius, PaletteCard::radius);
        const QSize window(int(card.right()) + 16, int(card.bottom()) + 16);
        EXPECT_EQ(PaletteCard::shape(card), QNPaint::shapeMask(path, window));
    }
    EXPECT_TRUE(PaletteCard::shape(QRectF(10, 10, 0, 50)).isEmpty());
}

} // namespace
