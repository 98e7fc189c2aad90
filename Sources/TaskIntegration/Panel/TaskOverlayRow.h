#pragma once

#include "TaskIntegration/Panel/TaskOverlayState.h"

#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLayoutItem;
class QLabel;
class QToolButton;
class TaskGlyphButton;
class TaskMetaLine;

// One task of the list: completion button, title (opens the task), meta line; context menu; drag source and
// drop target for dependencies.
class TaskOverlayRow : public QWidget {
public:
    TaskOverlayRow(TaskOverlayState& state, const QuorlinTask& task, bool completed, bool allowsDragging,
                   std::function<void()> changed, QWidget* parent);

    const QUuid& taskId() const { return m_task.id; }
    const QuorlinTask& task() const { return m_task; } // as the row shows it
    // Shows another revision of its task in the widgets it has (title, flag, facts, tooltips): cheaper than a new
    // row. False, changing nothing, when the row's kind differs (waiting or not, overdue or not, facts or none):
    // such a row is made again.
    bool refresh(const QuorlinTask& task);

protected:
    void paintEvent(QPaintEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    struct Kind {
        bool blocked = false;
        bool overdue = false;
        bool hasFacts = false; // the line under the title
        bool operator==(const Kind&) const = default;
    };
    Kind kindOf(const QuorlinTask& task, const std::optional<QuorlinTask>& blocker) const;
    QColor faded(QColor colour) const;
    void showFlag(const QuorlinTask& task);
    void showFacts(const QuorlinTask& task, const std::optional<QuorlinTask>& blocker, bool overdue);
    static void forgetMeasures(QLayoutItem* item);

    TaskOverlayState& m_state;
    QuorlinTask m_task;
    bool m_completed;
    bool m_blocked = false;
    Kind m_kind;
    TaskGlyphButton* m_done = nullptr;
    QLabel* m_title = nullptr;
    QHBoxLayout* m_titleLine = nullptr;
    QLabel* m_flag = nullptr;        // none or hidden for low priority
    QToolButton* m_due = nullptr;    // overdue only
    TaskMetaLine* m_facts = nullptr; // none without facts
    std::function<void()> m_changed;
    QPoint m_pressAt;
};
