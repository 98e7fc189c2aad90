#pragma once

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include "HaldenCore/Core/WorkerTask.h"

#include <functional>

// A local record of which features are used, one named event at a time, in "analytics.jsonl" in the
// application folder. Nothing is sent anywhere. Events are buffered and appended every minute and at quit;
// file work runs on one serial background queue, so flushes land in order. Main thread only.
class UsageAnalytics : public QObject {
    Q_OBJECT
public:
    struct AnalyticsEvent {
        QString event;
        qint64 ts = 0; // whole seconds since 1970
        bool operator==(const AnalyticsEvent&) const = default;
    };

    static constexpr int flushIntervalMs = 60 * 1000;

    // Whether recording is on; the configuration's general section sets it (off until set).
    using EnabledSource = std::function<bool()>;
    static void setSharedEnabledSource(EnabledSource source);

    // "analytics.jsonl" in the application folder; the flush timer starts with it.
    static UsageAnalytics& shared();

    UsageAnalytics(QString dataFile, EnabledSource isEnabled, int flushIntervalMs = UsageAnalytics::flushIntervalMs,
                   QObject* parent = nullptr);
    ~UsageAnalytics() override;

    void recordEvent(const QString& name);
    // Moves the buffered events to the file in the background.
    void flush();
    // Moves the buffered events to the file before returning (after any background flush still running).
    void flushSynchronously();
    // Drops the buffered events and deletes the file in the background.
    void clearData();
    // The file's events in order, then the buffered ones.
    QList<AnalyticsEvent> loadEvents();
    // The same list without reading on the calling thread: the buffered events are taken now, the file is read on
    // the write queue after every write asked for before (so no event is missed or counted twice), and `work` runs
    // there on the list; its result reaches `done` on `context`'s thread unless `context` is gone.
    template <class T>
    void loadEventsInBackground(QObject* context, std::function<T(QList<AnalyticsEvent>)> work, std::function<void(T)> done) {
        const QList<AnalyticsEvent> pending = bufferedEvents();
        runOnWorker<T>(context, [file = m_dataFile, pending, work = std::move(work)] { return work(readEvents(file) + pending); },
                       std::move(done), &m_queue);
    }
    // The events of an events file in file order; lines that do not decode are skipped. Any thread.
    static QList<AnalyticsEvent> readEvents(const QString& file);

    QString dataFileURL() const { return m_dataFile; }
    qsizetype bufferedCount() const { return m_buffer.size(); }

    // One line of the file: {"event":"<name>","ts":<seconds>} and a line feed.
    static QByteArray line(const QString& event, double timestamp);

private:
    struct Buffered {
        QString event;
        double timestamp; // seconds since 1970, with fraction
    };

    // The events not written yet, in recording order, time stamps cut to whole seconds.
    QList<AnalyticsEvent> bufferedEvents();
    // Appends the lines; creates the file atomically when it does not exist. Empty text on success.
    static QString write(const QString& file, const QList<Buffered>& events);
    void takeBackFailed();

    QString m_dataFile;
    EnabledSource m_isEnabled;
    QList<Buffered> m_buffer;
    QTimer m_flushTimer;
    QThreadPool m_queue; // one thread: writes and deletes in the order asked

    // Events of failed background writes, handed back to the main thread.
    QMutex m_failedMutex;
    QList<Buffered> m_failed;
    quint64 m_generation = 0; // raised by clearData(); failures of older flushes are dropped
};
