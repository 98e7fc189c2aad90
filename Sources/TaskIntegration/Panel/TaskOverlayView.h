#pragma once

#include "TaskIntegration/Panel/TaskOverlayState.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <functional>

class QScrollArea;
class QTimer;
class QVBoxLayout;
class TaskOverlayPresentation;
class TaskOverlayDragView;

// The content of both task panels: the tab (collapsed) or the header, scope bar, quick-add row, list and footer
// (expanded). Rebuilt on every store change, state change and once a minute.
class TaskOverlayView : public QWidget {
public:
    struct Callbacks {
        std::function<void(double)> onPreferredHeightChange;
        std::function<void()> onBeginTextEntry;
        std::function<void()> onHeaderClick;
        std::function<void()> onDragEnded;
    };

    TaskOverlayView(TaskStore& store, TaskOverlayPresentation& presentation, TaskOverlayMode mode,
                    TaskOverlayState::Beeper beep, Callbacks callbacks, QWidget* parent = nullptr);

    TaskOverlayState& state() { return m_state; }
    TaskOverlayDragView* dragView() const { return m_drag; }
    QLineEdit* quickAddField() const { return m_quickAdd; }
    bool expanded() const { return m_mode == TaskOverlayMode::expanded; }

    // Rebuilds the body from the store and the state and reports a changed preferred height.
    void rebuild();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildHeaderButtons();
    void buildBody();
    QWidget* makeScopeBar();
    QWidget* makeQuickAddRow();
    QWidget* makeList(const QList<QuorlinTask>& tasks);
    QWidget* makeEmptyState();
    QWidget* makeFooter();
    QWidget* makeDetail(const QuorlinTask& task);
    void layoutHeader();
    void paintTab(QPainter& painter);
    void paintHeader(QPainter& painter);
    void reportHeight();
    void scheduleRebuild();

    TaskOverlayPresentation& m_presentation;
    TaskOverlayMode m_mode;
    Callbacks m_callbacks;
    TaskOverlayState m_state;
    TaskOverlayDragView* m_drag = nullptr;
    QWidget* m_headerButton = nullptr;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_bodyLayout = nullptr;
    QPointer<QLineEdit> m_quickAdd;
    QTimer* m_minute = nullptr;
    bool m_rebuildQueued = false;
    std::optional<double> m_reportedHeight;
};
