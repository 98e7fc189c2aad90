#pragma once

#include <QRectF>
#include <QString>

// "(x, y, width, height)" with every number in its shortest form and at least one decimal ("720.0", "462.5"),
// as the window management logs write rectangles.
QString rectText(const QRectF& rect);
