#pragma once

#include "VododoziZer/DrawnMark.h"

#include <QColor>
#include <QList>
#include <QString>

#include <optional>

class QPainter;

namespace VododoziZer {

// The tool's fixed colours (sRGB, opaque).
namespace Palette {
QColor stroke(MarkColor color); // outlines, arrows, rectangle tint
QColor pill(MarkColor color);   // text boxes and tails
QColor bar();                   // the toolbar's background
QColor field();                 // input fields
} // namespace Palette

// Draws a screen's marks in list order (later ones on top) and, over all of them, the handles of the selected mark.
namespace MarksLayer {
void paint(QPainter& painter, const QList<DrawnMark>& marks, const std::optional<QString>& selected,
           const TextMeasure& measure);
void paintMark(QPainter& painter, const DrawnMark& mark, bool selected, const TextMeasure& measure);
void paintHandles(QPainter& painter, const DrawnMark& mark);
} // namespace MarksLayer

} // namespace VododoziZer
