#pragma once

#include <QColor>
#include <QPixmap>
#include <QRegion>

class QPainter;

// The palette's rounded card: its background and border, and the window shape that cuts it out without a
// compositing manager. Both are made once per size and reused: the background as a top and a bottom piece with
// the corners and one straight row between them, the shape as a region per card size.
namespace PaletteCard {

inline constexpr qreal radius = 30;

// Fills the card `card` (widget coordinates) with `fill` and draws its 1-pixel `border`, as a rounded path half a
// pixel inside `card` would (to a level of a channel's rounding).
void paint(QPainter& painter, const QRect& card, const QColor& fill, const QColor& border);
// The same drawn straight from the path, for cards too short or screens too fractional for the pieces.
void paintDirectly(QPainter& painter, const QRect& card, const QColor& fill, const QColor& border);

// The window region of a card at `card`, whose sides are rounded to whole pixels: the pixels the rounded outline
// covers at least half of.
QRegion shape(const QRectF& card);

} // namespace PaletteCard
