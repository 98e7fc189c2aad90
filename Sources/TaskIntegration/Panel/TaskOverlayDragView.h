#pragma once

#include <QPointF>
#include <QWidget>

#include <functional>

// A transparent surface over the panel header: a press that ends within 4 points is a click; a longer press
// moves the panel's window, docked to the nearer side, and reports the drop on release.
class TaskOverlayDragView : public QWidget {
public:
    TaskOverlayDragView(bool expanded, std::function<void()> onClick, std::function<void()> onDragEnded,
                        QWidget* parent);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool m_expanded;
    std::function<void()> m_onClick;
    std::function<void()> m_onDragEnded;
    QPointF m_mouseStart;
    QPointF m_windowStart;
};
