/*
 * Paints the rounded card from cached pixmaps where the pixel grid allows it, and straight from a
 * path elsewhere. paint() decides between the two: it asks pieces() for three strips rendered by
 * paintDirectly(), then stretches the middle one by tiling, so a change of height needs no new
 * rendering. shape() keeps a cache of its own, with regions stored at the origin and moved to the
 * card's place on return. Both caches are emptied whole when they reach their limit.
 */
#include "CommandPalette/PaletteCard.h"

#include "HaldenCore/UI/Modifiers/QNPaint.h"

#include <QHash>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

// Rows above and below the straight part that hold the corners (with their antialiased edge).
constexpr int capRows = int(PaletteCard::radius) + 1;

struct Pieces {
    QPixmap top, row, bottom;
};

// What the strips depend on. Height is left out on purpose, since only the number of tiled rows
// varies with it.
struct PiecesKey {
    int width;
    qreal dpr;
    QRgb fill, border;
    bool operator==(const PiecesKey&) const = default;
};

size_t qHash(const PiecesKey& k, size_t seed = 0) { return qHashMulti(seed, k.width, k.dpr, k.fill, k.border); }

// A card just tall enough for both corners and one straight row, cut into its three pieces.
Pieces makePieces(int width, qreal dpr, const QColor& fill, const QColor& border) {
    // With radius 30 capRows is 31, so the sample card is 63 rows tall: 31 for the top, one
    // straight row and 31 for the bottom.
    const int height = 2 * capRows + 1;
    QImage image(QSize(width, height) * dpr, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        PaletteCard::paintDirectly(p, QRect(0, 0, width, height), fill, border);
    }
    // The cast loses nothing because paint() comes here only with a whole ratio. At ratio 2 the
    // straight row is copied from device row 62, two rows high.
    const int w = image.width(), d = int(dpr);
    auto piece = [&](int row, int rows) {
        QPixmap pm = QPixmap::fromImage(image.copy(0, row * d, w, rows * d));
        pm.setDevicePixelRatio(dpr);
        return pm;
    };
    return {piece(0, capRows), piece(capRows, 1), piece(capRows + 1, capRows)};
}

const Pieces& pieces(int width, qreal dpr, const QColor& fill, const QColor& border) {
    static QHash<PiecesKey, Pieces> cache;
    const PiecesKey key{width, dpr, fill.rgba(), border.rgba()};
    // The reference points into the cache and lasts until the cache next changes, so a caller must
    // use it before asking for another card.
    if (auto it = cache.constFind(key); it != cache.constEnd()) return *it;
    if (cache.size() >= 8) cache.clear(); // sizes and appearances come and go; a few are in use at once
    return *cache.insert(key, makePieces(width, dpr, fill, border));
}

bool isWhole(qreal v) { return std::abs(v - std::round(v)) < 1e-9; }

} // namespace

void PaletteCard::paintDirectly(QPainter& painter, const QRect& card, const QColor& fill, const QColor& border) {
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // Half a pixel inwards puts the centre of the 1-pixel pen in the middle of the edge pixels, so
    // the straight sides stay sharp.
    path.addRoundedRect(QRectF(card).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.fillPath(path, fill);
    painter.setPen(QPen(border, 1));
    painter.drawPath(path);
    painter.restore();
}

void PaletteCard::paint(QPainter& painter, const QRect& card, const QColor& fill, const QColor& border) {
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QTransform& t = painter.worldTransform();
    // Pixmaps land exactly on device pixels only with a whole scale and a whole shift; scaling,
    // rotation or a fractional offset would blur the strips or open seams.
    const bool wholePixels = isWhole(dpr) && t.type() <= QTransform::TxTranslate && isWhole(t.dx()) && isWhole(t.dy());
    if (!wholePixels || card.height() < 2 * capRows + 1 || card.width() < 2 * capRows) {
        paintDirectly(painter, card, fill, border);
        return;
    }
    const Pieces& p = pieces(card.width(), dpr, fill, border);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawPixmap(card.topLeft(), p.top);
    painter.drawTiledPixmap(QRect(card.left(), card.top() + capRows, card.width(), card.height() - 2 * capRows), p.row);
    // QRect::bottom() is the last row inside the card, hence the + 1. A card at top 0 and 200 high
    // has its bottom strip at 169, with 138 tiled rows between 31 and 168.
    painter.drawPixmap(QPoint(card.left(), card.bottom() + 1 - capRows), p.bottom);
    painter.restore();
}

QRegion PaletteCard::shape(const QRectF& card) {
    // The edges are rounded, not the size, so the region ends where the drawn edges fall: 0.4 to
    // 100.6 becomes 0 to 101.
    const int left = qRound(card.left()), right = qRound(card.right());
    const int top = qRound(card.top()), bottom = qRound(card.bottom());
    const QSize size(right - left, bottom - top);
    if (size.isEmpty()) return {};
    static QHash<QSize, QRegion> cache;
    auto it = cache.constFind(size);
    if (it == cache.constEnd()) {
        if (cache.size() >= 512) cache.clear(); // a motion's frames and the resting sizes stay far below this
        QPainterPath path;
        path.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), radius, radius);
        it = cache.insert(size, QNPaint::shapeMask(path, size));
    }
    return it->translated(left, top);
}
