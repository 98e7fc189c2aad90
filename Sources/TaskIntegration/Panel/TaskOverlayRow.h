#pragma once

#include "TaskIntegration/Panel/TaskOverlayState.h"

#include <QWidget>

#include <functional>

// One task of the list: completion button, title (opens the task), meta line; context menu; drag source and
// drop target for dependencies.
class TaskOverlayRow : public QWidget {
public:
    TaskOverlayRow(TaskOverlayState& state, const QuorlinTask& task, bool completed, bool allowsDragging,
                   std::function<void()> changed, QWidget* parent);

    const QUuid& taskId() const { return m_task.id; }
    const QuorlinTask& task() const { return m_task; } // as the row shows it

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    TaskOverlayState& m_state;
    QuorlinTask m_task;
    bool m_completed;
    bool m_blocked = false;
    std::function<void()> m_changed;
    QPoint m_pressAt;
};
