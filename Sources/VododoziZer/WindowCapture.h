#pragma once

#include <QImage>
#include <QList>
#include <QRect>

#include <optional>

class QWidget;

// Turns one of Quorlin's own windows into a picture by asking its widgets to paint themselves (no screen reading,
// no other window ever shows), with every private area black before anyone sees it.
namespace VododoziZer::WindowCapture {

struct Shot {
    QImage image;              // null when no image was asked for
    qreal scale = 1;           // pixels of `image` per point; without an image the window's device pixel ratio
    QList<QRect> privateRects; // in window coordinates
};

// None for a window without area.
std::optional<Shot> capture(QWidget* window, bool withImage);

} // namespace VododoziZer::WindowCapture
