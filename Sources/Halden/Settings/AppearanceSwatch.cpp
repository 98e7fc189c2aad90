/*
 * Paints a small rounded preview of an appearance: light, dark, or both side by side for
 * automatic.
 */
#include "Halden/Settings/AppearanceSwatch.h"

#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QPainter>
#include <QPainterPath>

const QColor AppearanceSwatch::lightColor = QColor(244, 244, 246);
const QColor AppearanceSwatch::darkColor = QColor(30, 30, 34);

AppearanceSwatch::AppearanceSwatch(AppAppearance appearance, QWidget* parent) : QWidget(parent), m_appearance(appearance) {
    setFixedSize(40, 26);
    setAccessibleName(QString()); // decoration only
}

void AppearanceSwatch::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(bounds, 5, 5);
    // The clip rounds the corners of the plain rectangles filled below.
    p.setClipPath(shape);
    switch (m_appearance) {
    case AppAppearance::light: p.fillRect(bounds, lightColor); break;
    case AppAppearance::dark: p.fillRect(bounds, darkColor); break;
    case AppAppearance::automatic:
        p.fillRect(QRectF(bounds.left(), bounds.top(), bounds.width() / 2, bounds.height()), lightColor);
        // Starts at the middle: of 40 pixels, light covers 0 to 20 and dark 20 to 40.
        p.fillRect(QRectF(bounds.center().x(), bounds.top(), bounds.width() / 2, bounds.height()), darkColor);
        break;
    }
    // The border is drawn unclipped, so the clip edge does not cut into it.
    p.setClipping(false);
    p.setPen(QPen(QNColors::glassBorder.resolve(this), 1));
    p.setBrush(Qt::NoBrush);
    // A 1-pixel pen straddles its path; the half-pixel inset keeps the whole line inside the
    // widget.
    p.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
}
