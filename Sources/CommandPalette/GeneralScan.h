#pragma once

#include "CommandPalette/FilterMode.h"
#include "HaldenCore/Sections/SearchConfig.h"

#include <QSet>
#include <QStringList>

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// Threads kept for scanning long item lists: a keystroke hands its chunks to threads that already run instead of
// starting new ones. The calling thread takes chunks too, so a busy machine that gives the workers no processor
// only slows the scan down to one thread's pace, never below it.
class ScanWorkers {
public:
    static ScanWorkers& shared();
    explicit ScanWorkers(int threads);
    ~ScanWorkers();
    ScanWorkers(const ScanWorkers&) = delete;
    ScanWorkers& operator=(const ScanWorkers&) = delete;

    int threadCount() const { return int(m_threads.size()); }
    // Starts the threads now (they start on the first run otherwise).
    void start();
    // Calls work(chunk) once for every chunk in [0, chunks) on this thread and the workers; returns when all are done.
    void run(std::size_t chunks, const std::function<void(std::size_t)>& work);

private:
    struct Job;
    void workerLoop(std::stop_token stop);
    static void take(Job& job);

    const int m_wanted;
    std::vector<std::jthread> m_threads;
    std::mutex m_mutex;
    std::condition_variable_any m_wake;
    std::shared_ptr<Job> m_job;
    std::uint64_t m_jobNumber = 0;
};

// What the general search keeps of the queries typed since the item list last changed, so that the next
// keystroke does less than a scan of every item:
// - for each query, the items whose texts could still match it (the query's characters in order, or text outside
//   ASCII where the query has such text too); a query that begins with a kept one's characters only looks at those,
//   so typing on narrows and a backspace goes back to the longest kept beginning;
// - for each query, its ranked best rows, shown again as they are when the same query comes back (after the field
//   was cleared, say) while the uses are unchanged and no clipboard row's age has moved on.
class GeneralScanMemory {
public:
    struct Ranked {
        int index;
        ScoreTuple score;
    };
    struct Scan {
        QStringList chars;           // the prepared query
        std::vector<int> candidates; // indexes into the item list, ascending
        // The ranked best rows of one exact query text (normalised), valid for one state of the uses until a time.
        QString normalisedQuery;
        quint64 frecencyGeneration = 0;
        double validUntil = 0; // seconds since 1970
        std::vector<Ranked> best;
        bool hasBest = false;
    };
    // At most this many scans, holding at most this many candidates together.
    static constexpr std::size_t kept = 32;
    static constexpr std::size_t keptCandidates = 1'000'000;

    // Forgets everything when the items or the disabled sources differ from those of the kept scans.
    void useState(quint64 itemsGeneration, const QSet<GeneralSearchSource>& disabledSources);
    // The kept scan with the fewest candidates whose query `chars` begins with; null when none.
    const Scan* narrowest(const QStringList& chars) const;
    // The ranked rows kept for exactly this query in this state; null when there are none.
    const Scan* ranked(const QStringList& chars, const QString& normalisedQuery, quint64 frecencyGeneration, double now) const;
    void remember(Scan scan);
    void clear();

private:
    quint64 m_itemsGeneration = 0;
    QSet<GeneralSearchSource> m_disabledSources;
    bool m_valid = false;
    std::deque<Scan> m_scans; // the newest last
};
