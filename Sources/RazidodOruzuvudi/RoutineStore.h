#pragma once

#include "RazidodOruzuvudi/RoutineState.h"

#include <QList>
#include <QString>

#include <optional>

class QThreadPool;

// The break scheduler's state ("state.json", replaced whole and atomically) and the break history
// ("history.jsonl", one line appended per record) in one folder. Encoding happens on the caller's thread; every
// file access runs in call order on one queue that all stores share. Used from one thread (the main thread); load()
// and flush() wait for the queue and must never run on it.
class RoutineStore {
public:
    // The default folder: "routine" in the application folder.
    static QString defaultDirectory();

    // The files go straight into `directory`; none means the default folder. Touches no file.
    explicit RoutineStore(std::optional<QString> directory = std::nullopt);
    // Waits for the writes queued so far: none is left to run after the store, on a folder that may be gone.
    ~RoutineStore();
    RoutineStore(const RoutineStore&) = delete;
    RoutineStore& operator=(const RoutineStore&) = delete;

    QString stateURL() const { return m_stateURL; }
    QString historyURL() const { return m_historyURL; }
    // The records of the last load() in file order, then every record appended since.
    const QList<BreakRecord>& history() const { return m_history; }

    // Waits for the writes queued so far, then reads both files; replaces `history`. A missing or unreadable state
    // gives a new state (an undecodable one is logged); bad history lines are skipped.
    RoutineState load();
    // Queues the replacement of the state file; returns at once.
    void save(const RoutineState& state);
    // Adds the record to `history` and queues its line; returns at once.
    void append(const BreakRecord& record);
    // Returns once every write queued before it has finished.
    void flush();

    // The queue "com.quorlin.routine.store".
    static QThreadPool& queue();

private:
    QString m_stateURL;
    QString m_historyURL;
    QList<BreakRecord> m_history;
};
