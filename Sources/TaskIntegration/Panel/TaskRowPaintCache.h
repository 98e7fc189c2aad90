#pragma once

#include <QPainter>
#include <QPixmap>
#include <QWidget>

// What a row's part drew last, kept as a pixmap: a change in the list moves the rows below it, and each moved
// row paints again. Text is laid out and shaped once per size instead of on every paint. The owner clears it when
// what it draws changes (font, palette, state).
class TaskRowPaintCache {
public:
    template <typename Draw>
    void paint(QWidget* widget, Draw draw) {
        const qreal ratio = widget->devicePixelRatioF();
        if (m_pixmap.isNull() || m_size != widget->size() || m_ratio != ratio) {
            m_size = widget->size();
            m_ratio = ratio;
            m_pixmap = QPixmap(m_size * ratio);
            m_pixmap.setDevicePixelRatio(ratio);
            m_pixmap.fill(Qt::transparent);
            QPainter painter(&m_pixmap);
            draw(painter);
        }
        QPainter painter(widget);
        painter.drawPixmap(0, 0, m_pixmap);
    }
    void clear() { m_pixmap = QPixmap(); }

private:
    QPixmap m_pixmap;
    QSize m_size;
    qreal m_ratio = 0;
};
