#pragma once

#include "Platform/Result.h"
#include "TaskIntegration/TaskCalendar.h"
#include "TaskIntegration/TaskFileEncoder.h"
#include "TaskIntegration/TaskModel.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The store's refusals.
enum class TaskStoreError { emptyTitle, notFound, invalidBlocker, dependencyCycle, taskBlocked, revisionConflict };

QString description(TaskStoreError error);

// Why the list could not be written.
struct TaskSaveFailure {
    QString reason;       // the system's words ("No space left on device")
    bool noSpace = false; // the disk, or the user's quota on it, is full
    // "Tasks could not be saved: <reason>"
    QString description() const;
};

// The one task list of the application and its file "tasks.json". Deleted tasks stay as tombstones;
// every change takes the next store-wide revision and is reported through `onChange`. Main thread only.
class TaskStore : public QObject {
    Q_OBJECT
public:
    static inline const QString fileName = QStringLiteral("tasks.json");

    // The application folder.
    static QString defaultDirectory();

    // Loads "<directory>/tasks.json" (an empty directory means the default one). A file that cannot be read or
    // decoded is moved aside as "tasks.json.corrupt-<seconds since 1970>" and reported by loadFailure().
    explicit TaskStore(const QString& directory = {}, TaskClock clock = systemTaskClock(),
                       TaskCalendar calendar = TaskCalendar::current(), QObject* parent = nullptr);
    // Writes what is still pending and waits for it.
    ~TaskStore() override;

    static inline const QString saveFailureMessage = QStringLiteral("Tasks could not be saved.");
    // How long after a failed write the changes it left in memory are written again.
    static constexpr int retryIntervalMs = 2000;

    const QList<QuorlinTask>& tasks() const { return m_tasks; }
    quint64 currentRevision() const { return m_currentRevision; }
    QString filePath() const { return m_filePath; }
    // Why the stored list could not be loaded, and where it was kept; none after a clean load.
    const std::optional<QString>& loadFailure() const { return m_loadFailure; }
    // The reason of the last failed write; none once a write succeeded.
    const std::optional<QString>& lastSaveError() const { return m_lastSaveError; }
    // Blocks until the write under way has ended, taking in the outcomes and calling the waiting callbacks; when
    // changes that a failed write left in memory are still not in the file, writes once more and waits for that
    // too (the quit's last chance to keep them).
    void waitForSaves();
    // Calls `done` on the main thread once the write that takes the list as it is now has ended, whether it stored
    // the list or failed (the outcome is in lastSaveError()); at once when nothing waits to be written. Callbacks
    // run in the order they were given.
    void whenSaved(std::function<void()> done);
    // Whether changes are not yet known to be in the file.
    bool hasPendingSaves() const { return !m_unstored.isEmpty(); }
    void setRetryInterval(int ms) { m_retryTimer.setInterval(ms); }

    // Runs `change` (calls of the mutating operations) for a caller that is answered only once its changes are
    // stored: `done` is called on the main thread with no failure once they are in the file (at once when `change`
    // changed nothing), or with the failure of their write, after which they have been undone, so that the list is
    // again as it is in the file. Changes made otherwise (in the app) stay in use when their write fails, and are
    // written again every retry interval, with the next change and at waitForSaves(). A change of either kind that
    // builds on an answered one, a change to one of its tasks made before its write ended, keeps it too: it is then
    // answered once a later write stores it.
    void storeOrUndo(const std::function<void()>& change,
                     std::function<void(const std::optional<TaskSaveFailure>&)> done);
    // Whether the list still holds `change` (false once it was undone).
    bool holds(const TaskChange& change) const;

    // One slot: the last assignment wins. Called once per change, in revision order, after the new list was handed
    // to the writer.
    std::function<void(const TaskChange&)> onChange;

    std::optional<QuorlinTask> task(const QUuid& id) const;

    // Creates a task, or updates the one with the same non-empty source and external id (upsert).
    Result<QuorlinTask, TaskStoreError> create(const TaskInput& input);
    Result<QuorlinTask, TaskStoreError> update(const QUuid& id, const TaskPatch& patch);
    // Marks the task deleted and detaches the tasks it blocked.
    Result<void, TaskStoreError> deleteTask(const QUuid& id);

    // One `changed` record per task whose revision is above `revision`, in revision order.
    QList<TaskChange> changes(quint64 revision) const;

    // --- views (the open-task list is kept and moved along with each change; the others are computed on each call) ---
    QList<QuorlinTask> openTasks() const;      // open tasks, each blocker pulled ahead of the tasks it blocks
    QList<QuorlinTask> completedTasks() const; // completed, not deleted; latest completion first
    qsizetype completedCount() const;          // completedTasks().size(), without building the list
    std::optional<QuorlinTask> blockingTask(const QuorlinTask& task) const; // the blocker while it is open
    bool isBlocked(const QuorlinTask& task) const { return blockingTask(task).has_value(); }
    QList<QuorlinTask> tasksForToday(const QDateTime& now, const TaskCalendar& calendar) const;
    QList<QuorlinTask> tasksForTomorrow(const QDateTime& now, const TaskCalendar& calendar) const;
    QList<QuorlinTask> actionableTasks(const QDateTime& now, const TaskCalendar& calendar) const;
    // actionableTasks().size(), without building or ordering the list.
    qsizetype actionableCount(const QDateTime& now, const TaskCalendar& calendar) const;
    bool isOverdue(const QuorlinTask& task, const QDateTime& now, const TaskCalendar& calendar) const;

    static qint64 defaultReminderLeadDays(std::optional<TaskPriority> priority);

Q_SIGNALS:
    // The list changed (the new list has been handed to the writer).
    void tasksChanged();
    // A write of the list failed and changes made in the app are in memory only; they are written again. Emitted
    // once, and again only after a write has succeeded in between.
    void saveFailed(const QString& reason);

private:
    void load();
    // Builds the indexes of a list read or rebuilt whole.
    void indexTasks();
    // Notes the change (the tasks it changed, each as it was before; none: created) and starts a write unless one
    // runs: changes made during a write share the next one.
    void persist(const QList<TaskChange>& changes, const QList<std::optional<QuorlinTask>>& before);
    // Hands the list as it is now to the writer thread; one write at a time, so an older list never replaces a
    // newer one.
    void startWrite();
    TaskFileEncoder::Snapshot takeSnapshot();
    void writeEnded(quint64 changes, const std::optional<Json::WriteError>& error);
    void noteFailure(const Json::WriteError& error, bool keptInMemory);
    // Undoes the answered changes that the failed write took and nothing kept builds on; their callbacks.
    QList<std::function<void(const std::optional<TaskSaveFailure>&)>> undoFailed(quint64 changes);
    int indexOf(const QUuid& id) const;
    Result<void, TaskStoreError> validateBlocker(const QUuid& blockerId) const;
    Result<void, TaskStoreError> validateDependency(const QUuid& taskId, const QUuid& blockerId) const;
    // The detached tasks; `before` receives each as it was.
    QList<QuorlinTask> detachDependents(const QUuid& id, const QDateTime& date, QList<std::optional<QuorlinTask>>& before);
    static TaskChangeAction changeAction(const QuorlinTask& before, const QuorlinTask& after);
    // Saves the list, then publishes and reports the changes (`before`: each changed task as it was, in order).
    void commit(const QList<TaskChange>& changes, const QList<std::optional<QuorlinTask>>& before);

    // An open task's place in the base order: due date (undated last), then priority, then creation, then list order.
    struct OpenKey {
        bool undated;
        qint64 due;
        int weight;
        qint64 created;
        int index; // in m_tasks
    };
    // The open tasks in order, each with the key of the task whose turn listed it (a blocker is listed on the turn
    // of the first task it blocks), and which open tasks name each id as their blocker.
    struct OpenList {
        QList<QuorlinTask> tasks;
        std::vector<OpenKey> turns;
        QHash<QUuid, QList<int>> waiting; // blocker id → indexes of the open tasks naming it
        QHash<QUuid, OpenKey> turnOf;     // each listed task's turn, which finds its place
        bool movable = true;              // false: repeated ids, so the list is built afresh after each change
        bool read = false;                // asked for since the last change: worth moving rather than dropping
    };
    static bool comesBefore(const OpenKey& a, const OpenKey& b);
    OpenKey openKey(int index) const;
    void buildOpenList() const;
    // Where the task with `id` is listed; -1 when it is not.
    qsizetype openListPosition(const QUuid& id) const;
    // The open task the open task at `index` waits for; -1 when none.
    int openBlocker(int index) const;
    // Lists the changed tasks and the tasks tied to them by blockers anew in the kept open list; false when
    // nothing is kept or it cannot be moved, so the list is built again when asked for.
    bool moveInOpenList(const QList<TaskChange>& changes);
    bool qualifies(const QuorlinTask& task, const QDateTime& now, const TaskCalendar& calendar) const;
    // What the tab's count needs of each task, small and kept until the task changes (or the zone does).
    struct TaskFacts {
        bool known = false;
        bool open = false;
        qint64 startMs = 0; // from when the task counts for today (ms since 1970)
        int blocker = -1;   // index of its blocker
    };
    // Readies the facts for this calendar's zone; before facts().
    void useCalendar(const TaskCalendar& calendar) const;
    const TaskFacts& facts(int index, const TaskCalendar& calendar) const;
    // The open task a walk up the blocker chain of the open task at `index` ends at; `mark` and `generation`
    // track the tasks the walk has met.
    int chainHead(int index, const TaskCalendar& calendar, std::vector<quint32>& mark, quint32 generation) const;
    int indexOfSource(const QString& source, const QString& externalId) const;
    // The list changed: drops what was derived from it.
    void listChanged();

    QString m_filePath;
    TaskClock m_clock;
    TaskCalendar m_calendar;
    QList<QuorlinTask> m_tasks;
    QHash<QUuid, int> m_indexById;               // tasks are never removed, so indexes stay
    mutable QHash<QString, int> m_indexBySource; // "<source>\x1f<externalId>" → first such task; built when needed
    mutable bool m_sourceIndexValid = false;
    mutable std::optional<OpenList> m_open;
    mutable std::vector<bool> m_completedFlags; // by task index, once counted
    mutable qsizetype m_completedCount = -1;    // -1: not counted yet
    mutable std::vector<TaskFacts> m_facts; // by task index, for m_factsZone
    mutable QByteArray m_factsZone;
    mutable QSet<int> m_staleFacts;         // tasks changed since their facts were read
    quint64 m_currentRevision = 0;
    std::optional<QString> m_loadFailure;
    std::optional<QString> m_lastSaveError;
    bool m_writeBlocked = false; // an unreadable file could not be moved aside: never write over it
    QThreadPool m_writer;        // one thread
    std::shared_ptr<TaskFileEncoder> m_encoder = std::make_shared<TaskFileEncoder>(); // used on the writer thread
    bool m_encoderPrimed = false; // it has been handed every task once
    QSet<int> m_unwritten;        // indexes of tasks changed since the last snapshot
    QList<TaskFileEncoder::Entry> m_order; // every task's id and revision, in list order
    // A change (or, made in the app, changes) not yet known to be in the file.
    struct Unstored {
        quint64 sequence = 0; // the count of changes handed to persist() when it was made
        QSet<QUuid> tasks;    // the tasks it changed
        bool answered = false; // made in storeOrUndo(): undone when its write fails
        QHash<QUuid, std::optional<QuorlinTask>> before; // answered: each task as it was (none: created by it)
        std::function<void(const std::optional<TaskSaveFailure>&)> done;
    };
    quint64 m_changeCount = 0;   // changes handed to persist()
    quint64 m_handedChanges = 0; // of those, handed to a write
    QList<Unstored> m_unstored;  // in order
    std::optional<quint64> m_answeringFrom; // in storeOrUndo(): the count of changes when it began
    bool m_writing = false;
    QList<std::pair<quint64, std::function<void()>>> m_saveWaiters; // (changes to be written, callback)
    QTimer m_retryTimer;
    bool m_failureTold = false;            // saveFailed since the last write that succeeded
    std::optional<QString> m_loggedFailure; // the failure logged since then
};
