#pragma once

#include "TaskIntegration/TaskCalendar.h"
#include "TaskIntegration/TaskStore.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <optional>

enum class TaskOverlayMode { collapsed, expanded };
enum class TaskOverlayListMode { open, completed };
enum class TaskOverlayScope { today, tomorrow, all };

QString scopeTitle(TaskOverlayScope scope);

// What the task panel view shows and does, without a screen: the view state of one panel, the texts and
// numbers derived from it and the store, and the actions of its buttons, rows and drops. Main thread only.
class TaskOverlayState {
public:
    using Beeper = std::function<void()>;

    TaskOverlayState(TaskStore& store, TaskClock clock, TaskCalendar calendar, Beeper beep);

    // View state (each panel's own copy).
    TaskOverlayScope scope = TaskOverlayScope::today;
    TaskOverlayListMode listMode = TaskOverlayListMode::open;
    std::optional<QUuid> selectedTaskID;
    bool editingTask = false;
    std::optional<QUuid> dependencyDropTargetID;
    bool addingTask = false;
    QString newTaskText;

    // Editor drafts.
    QString titleDraft;
    QString notesDraft;
    bool hasDueDateDraft = false;
    QDateTime dueDateDraft;
    bool hasDueTimeDraft = false;
    std::optional<TaskPriority> priorityDraft;
    QString estimatedMinutesDraft;
    QString remindDaysBeforeDraft;
    std::optional<QString> editError;

    // Derived for the moment `now`.
    QDateTime now() const { return m_clock(); }
    qsizetype actionableCount() const;
    QList<QuorlinTask> scopeTasks() const;
    QList<QuorlinTask> listTasks() const;
    // The opened task; a deleted task counts as absent, like an unknown id, so its page closes.
    std::optional<QuorlinTask> selectedTask() const;
    double preferredHeight() const;
    // The same for a list of `listSize` tasks the caller already has.
    double preferredHeight(qsizetype listSize) const;

    static QString tabCountText(qsizetype actionable); // "99+" from 100 on
    static QString attentionText(qsizetype actionable);
    QString emptyStateText() const;
    QString emptyStateSymbol() const;
    QString footerText() const;
    bool footerShowsCount() const { return listMode == TaskOverlayListMode::open; }
    bool isScopeHighlighted(TaskOverlayScope s) const { return s == scope && listMode == TaskOverlayListMode::open; }
    QString backButtonTooltip() const { return editingTask ? QStringLiteral("Discard changes") : QStringLiteral("Back to tasks"); }
    QString addButtonTooltip() const { return addingTask ? QStringLiteral("Close quick add") : QStringLiteral("Add task"); }
    bool canSendQuickTask() const { return !newTaskText.trimmed().isEmpty(); }

    // Actions. Each answers whether the host should let the panel take typing now.
    void selectScope(TaskOverlayScope s);
    void toggleListMode();
    bool toggleAddingTask();
    // Creates the quick-add task; false (after a beep) when the text gives no task or the store refuses it.
    bool createQuickTask();
    void navigateBack();
    void openTask(const QUuid& id);

    // Opens the editor on `task` with drafts from its values.
    void beginEditing(const QuorlinTask& task);
    // Checks the drafts in order (name, estimate, reminder) and stores them; false with `editError` set when a
    // check fails or the store refuses.
    bool saveTaskEdits(const QUuid& taskID);
    // The quick day buttons: the target day's start, and moving the draft there keeping its time of day.
    QDateTime dueDayTarget(int daysFromNow) const;
    bool isDueDaySelected(int daysFromNow) const { return m_calendar.isSameDay(dueDateDraft, dueDayTarget(daysFromNow)); }
    void applyDueDay(int daysFromNow);

    // Rows.
    static QString dueLabel(const QDateTime& date, bool hasTime, const QDateTime& now, const TaskCalendar& calendar);
    QString dueLabel(const QuorlinTask& task) const;
    bool isOverdue(const QuorlinTask& task) const { return m_store.isOverdue(task, now(), m_calendar); }
    std::optional<QuorlinTask> openBlocker(const QuorlinTask& task) const { return m_store.blockingTask(task); }
    static QString completionTooltip(bool completed, const std::optional<QuorlinTask>& blocker);
    void toggleCompletion(const QuorlinTask& task, bool completed);
    void moveToToday(const QuorlinTask& task);
    void removeDependency(const QuorlinTask& task);
    void deleteTask(const QuorlinTask& task);

    // Dragging one task onto another: the payload and the drop. A refused change by the store beeps.
    static QString dragPayload(const QUuid& id);
    bool drop(const QuorlinTask& target, bool targetCompleted, const QStringList& texts);

    TaskStore& store() const { return m_store; }
    const TaskCalendar& calendar() const { return m_calendar; }

private:
    std::optional<QDateTime> noonToday() const;

    TaskStore& m_store;
    TaskClock m_clock;
    TaskCalendar m_calendar;
    Beeper m_beep;
};
