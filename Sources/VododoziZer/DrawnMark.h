#pragma once

#include "VododoziZer/Protocol.h"

#include <QList>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

namespace VododoziZer {

// The size of a text label's wrapped text before padding (the kit measures in the system font, 13 px semibold,
// within 264 × 2000). Injected where hit tests or drawing need it, so tests can fix the metrics.
using TextMeasure = std::function<QSizeF(const QString&)>;
TextMeasure systemTextMeasure();

// One mark as drawn on a frozen screen, in window coordinates, with the anchors that pin its points.
struct DrawnMark {
    struct Rect {
        QPointF a, b; // opposite corners in the order they were set
    };
    struct Arrow {
        QPointF from, to;
        std::optional<Bend> bend; // none: straight
    };
    struct Text {
        QPointF at;    // the point the text refers to
        QString text;
        QSizeF offset{0, 0}; // from `at` to the label's left edge and vertical middle
    };
    using Shape = std::variant<Rect, Arrow, Text>;

    struct Handle {
        enum class Kind { corner, from, to, bend, tip };
        Kind kind = Kind::corner;
        int index = 0; // corners 0…3
        bool operator==(const Handle& other) const {
            return kind == other.kind && (kind != Kind::corner || index == other.index);
        }
    };
    struct HandlePoint {
        Handle handle;
        QPointF point;
    };

    QString id;
    MarkColor color = MarkColor::red;
    Shape shape;
    QList<AnchorPoint> anchors;

    bool operator==(const DrawnMark& other) const;

    QList<HandlePoint> handles() const;
    bool hit(QPointF point, const TextMeasure& measure) const;
    DrawnMark moved(QPointF offset) const;
    DrawnMark dragging(Handle handle, QPointF to) const;
    // The wire form; none unless the anchors fit the shape (two for a rectangle or an arrow, one for a text).
    std::optional<Mark> wire() const;

    // The label box of a text mark: the measured text (a space when empty) plus padding, left edge at
    // at.x + offset.width, vertical middle at at.y + offset.height.
    static QRectF textBox(const Text& text, const TextMeasure& measure);
};

} // namespace VododoziZer
