#include "TaskIntegration/Panel/TaskOverlayDragView.h"

#include "TaskIntegration/Panel/TaskOverlayGeometry.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>

// Positions are kept y-up, as the geometry expects.
static QPointF upPoint(QPoint p) { return {double(p.x()), -double(p.y())}; }

TaskOverlayDragView::TaskOverlayDragView(bool expanded, std::function<void()> onClick,
                                         std::function<void()> onDragEnded, QWidget* parent)
    : QWidget(parent), m_expanded(expanded), m_onClick(std::move(onClick)),
      m_onDragEnded(std::move(onDragEnded)) {
    setAccessibleName(QStringLiteral("Move or open tasks"));
    setAttribute(Qt::WA_TranslucentBackground);
}

// Each event's own pointer position: on a busy machine an event is handled after the pointer has moved on, and
// the pointer of that later moment would move the panel by the wrong amount or make a drag a click.
static QPoint globalPoint(const QMouseEvent* event) { return event->globalPosition().toPoint(); }

void TaskOverlayDragView::mousePressEvent(QMouseEvent* event) {
    m_mouseStart = upPoint(globalPoint(event));
    const QRect frame = window()->geometry();
    m_windowStart = {double(frame.x()), -double(frame.y() + frame.height())};
    event->accept();
}

void TaskOverlayDragView::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    const QPoint global = globalPoint(event);
    QScreen* screen = nullptr;
    for (QScreen* s : QGuiApplication::screens())
        if (s->geometry().contains(global)) {
            screen = s;
            break;
        }
    if (!screen) screen = window()->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    const QRect frame = window()->geometry();
    const QPointF origin = dragOrigin(upPoint(global), m_mouseStart, m_windowStart, QSizeF(frame.size()),
                                      fromScreen(QRectF(screen->availableGeometry())), m_expanded);
    window()->move(toScreen({origin.x(), origin.y(), double(frame.width()), double(frame.height())}).topLeft().toPoint());
}

void TaskOverlayDragView::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (releaseIsClick(m_mouseStart, upPoint(globalPoint(event)))) {
        if (m_onClick) m_onClick();
    } else if (m_onDragEnded) {
        m_onDragEnded();
    }
}
