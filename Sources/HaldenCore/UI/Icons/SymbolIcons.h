#pragma once

#include <QColor>
#include <QPixmap>
#include <QRectF>
#include <QString>

class QPainter;

// Symbol images by the symbol names callers use ("gearshape", "chevron.right", "eye.slash", ...): drawn from the
// installed freedesktop icon theme's symbolic icons, from our own small SVGs where the theme has none, and from
// a neutral fallback glyph for unknown names. Every image is a one-colour glyph tinted at draw time.
namespace SymbolIcons {

// The freedesktop icon name for a symbol name; empty when the table has none.
QString freedesktopName(const QString& symbol);
// The SVG file of a freedesktop icon name in the installed theme; empty when not installed.
QString themeFile(const QString& iconName);
// Whether the symbol is drawn from the icon theme (false: our own SVG or the fallback).
bool isFromTheme(const QString& symbol);
// Whether we ship our own drawing for the symbol.
bool hasOwnDrawing(const QString& symbol);
// Every symbol name with a theme icon or a drawing of our own, sorted.
QStringList knownSymbols();

// The glyph fitted into a square of `size` points, tinted with `color`.
QPixmap pixmap(const QString& symbol, qreal size, const QColor& color, qreal devicePixelRatio = 1.0);
// Draws the glyph as a square of `size` centred in `rect`.
void paint(QPainter& painter, const QRectF& rect, const QString& symbol, qreal size, const QColor& color);

// Icon theme searched first (the name of an installed theme folder); "Adwaita" unless changed.
void setThemeName(const QString& name);

} // namespace SymbolIcons
