#pragma once

#include "TaskIntegration/Panel/VaultLookup.h"
#include "TaskIntegration/Panel/TaskOverlayState.h"

#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QScrollArea;
class QTimer;
class QVBoxLayout;
class TaskOverlayPresentation;
class TaskOverlayRow;
class TaskOverlayDragView;

// The content of both task panels: the tab (collapsed) or the header, scope bar, quick-add row, list and footer
// (expanded). Rebuilt on view-state changes and once a minute; a store change rebuilds at most once per event-loop
// turn, keeps the rows it leaves as they were, and waits while the view is hidden.
class TaskOverlayView : public QWidget {
public:
    struct Callbacks {
        std::function<void(double)> onPreferredHeightChange;
        std::function<void()> onBeginTextEntry;
        std::function<void()> onHeaderClick;
        VaultLookup vaults; // the note links' vaults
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
    // A hidden view does not follow store changes; this catches up before it is shown (showing does it too).
    void rebuildIfPending();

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
    void reportHeight(std::optional<qsizetype> listSize = std::nullopt);
    QRect headerRect() const;
    // A rebuild on the next turn: scheduleRebuild() for view-state changes, queueRebuild() for store changes.
    void scheduleRebuild();
    void queueRebuild();
    bool refreshListInPlace();
    bool rowStillShows(const TaskOverlayRow& row, const QuorlinTask& task) const;
    // Whether the rows made so far show the first tasks of `tasks`, in order.
    bool rowsLead(const QList<QuorlinTask>& tasks) const;
    TaskOverlayRow* makeRow(const QuorlinTask& task);
    void insertRow(int index, const QuorlinTask& task);

    static constexpr qsizetype initialRows = 25;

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
    bool m_rebuildPending = false; // a change came while hidden
    bool m_fullRebuildQueued = false;
    // The rows made so far of the list's first tasks and how to make more; none while no list shows. The list
    // itself is asked for again when rows are made: a copy kept here would make the store copy its own list on
    // the next change.
    std::shared_ptr<qsizetype> m_listBuilt;
    std::function<void()> m_buildMoreRows;
    QPointer<QVBoxLayout> m_listColumn; // the rows' column, the stretch last
    QPointer<QLabel> m_completedCount;  // the footer's count of completed tasks
    qsizetype m_headerCount = -1;       // the count the header shows
    bool m_listCompleted = false;
    quint64 m_listRevision = 0; // the store's revision when the rows were last known current
    std::optional<double> m_reportedHeight;
};
