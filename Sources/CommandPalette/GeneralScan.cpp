/*
 * Spreads a scan over kept threads and remembers past scans so that later queries have less to
 * look at. A run publishes one shared job under the pool's mutex; the caller and the workers then
 * claim chunk numbers from an atomic counter until none are left, and the caller waits for the
 * last to finish. The scan memory has no lock of its own. Its state must be set with useState
 * before its scans are read or added, since the scans hold indexes into one particular item list.
 */
#include "CommandPalette/GeneralScan.h"

#include <algorithm>
#include <atomic>

// --- workers --------------------------------------------------------------------------------------------------------

struct ScanWorkers::Job {
    std::size_t chunks = 0;
    // Borrowed from the caller of run, which returns only after every chunk has finished; a worker
    // arriving later claims a number past the end and never follows this pointer.
    const std::function<void(std::size_t)>* work = nullptr;
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> finished{0};
    std::mutex mutex;
    std::condition_variable done;
};

// The clamp covers both ends: an unknown processor count of 0 gives -1 and so 1 worker, while 16
// processors give 7.
ScanWorkers& ScanWorkers::shared() {
    // The calling thread scans as well; a few workers beside it are all a keystroke's scan can use.
    static ScanWorkers workers(std::clamp(int(std::thread::hardware_concurrency()) - 1, 1, 7));
    return workers;
}

ScanWorkers::ScanWorkers(int threads) : m_wanted(threads) {}

ScanWorkers::~ScanWorkers() {
    for (std::jthread& t : m_threads) t.request_stop();
    m_wake.notify_all();
    // The join must happen here: m_threads is declared before the mutex and the condition
    // variable, so those would otherwise be destroyed while workers still use them.
    m_threads.clear(); // joins
}

void ScanWorkers::start() {
    std::lock_guard lock(m_mutex);
    while (int(m_threads.size()) < m_wanted) m_threads.emplace_back([this](std::stop_token stop) { workerLoop(stop); });
}

void ScanWorkers::take(Job& job) {
    for (std::size_t k = job.next++; k < job.chunks; k = job.next++) {
        (*job.work)(k);
        if (++job.finished == job.chunks) {
            // Taking the mutex before notifying keeps the wake-up from falling between the
            // caller's check of the count and its going to sleep.
            std::lock_guard lock(job.mutex);
            job.done.notify_all();
        }
    }
}

void ScanWorkers::workerLoop(std::stop_token stop) {
    std::uint64_t seen = 0;
    while (true) {
        std::shared_ptr<Job> job;
        {
            std::unique_lock lock(m_mutex);
            if (!m_wake.wait(lock, stop, [&] { return m_jobNumber != seen; })) return;
            seen = m_jobNumber;
            job = m_job;
        }
        // Null when the worker woke after run had already withdrawn the job.
        if (job) take(*job);
    }
}

void ScanWorkers::run(std::size_t chunks, const std::function<void(std::size_t)>& work) {
    if (chunks == 0) return;
    if (chunks == 1) return work(0);
    start();
    auto job = std::make_shared<Job>();
    job->chunks = chunks;
    job->work = &work;
    {
        std::lock_guard lock(m_mutex);
        m_job = job;
        ++m_jobNumber;
    }
    m_wake.notify_all();
    take(*job);
    // Chunks a worker took are still running: wait for them (a worker that woke too late finds none left).
    std::unique_lock lock(job->mutex);
    job->done.wait(lock, [&] { return job->finished.load() == chunks; });
    std::lock_guard jobLock(m_mutex);
    // Another thread's run may have published a newer job meanwhile, which must stay.
    if (m_job == job) m_job.reset();
}

// --- kept scans -----------------------------------------------------------------------------------------------------

namespace {
bool beginsWith(const QStringList& chars, const QStringList& prefix) {
    if (prefix.size() > chars.size()) return false;
    return std::equal(prefix.cbegin(), prefix.cend(), chars.cbegin());
}
} // namespace

void GeneralScanMemory::useState(quint64 itemsGeneration, const QSet<GeneralSearchSource>& disabledSources) {
    if (m_valid && m_itemsGeneration == itemsGeneration && m_disabledSources == disabledSources) return;
    m_scans.clear();
    m_itemsGeneration = itemsGeneration;
    m_disabledSources = disabledSources;
    m_valid = true;
}

// The returned pointer leads into m_scans, so use it before the next remember, useState or clear.
const GeneralScanMemory::Scan* GeneralScanMemory::narrowest(const QStringList& chars) const {
    const Scan* best = nullptr;
    for (const Scan& scan : m_scans)
        if (beginsWith(chars, scan.chars) && (!best || scan.candidates.size() < best->candidates.size())) best = &scan;
    return best;
}

const GeneralScanMemory::Scan* GeneralScanMemory::ranked(const QStringList& chars, const QString& normalisedQuery,
                                                         quint64 frecencyGeneration, double now) const {
    for (const Scan& scan : m_scans)
        if (scan.hasBest && scan.chars == chars && scan.normalisedQuery == normalisedQuery &&
            scan.frecencyGeneration == frecencyGeneration && now < scan.validUntil)
            return &scan;
    return nullptr;
}

void GeneralScanMemory::remember(Scan scan) {
    std::erase_if(m_scans, [&](const Scan& kept) { return kept.chars == scan.chars; });
    m_scans.push_back(std::move(scan));
    std::size_t held = 0;
    for (const Scan& s : m_scans) held += s.candidates.size();
    // The oldest go first, but the newest stays even when it alone exceeds the limit. With 900,000
    // candidates held, adding 200,000 makes 1,100,000, so scans are dropped from the front.
    while (m_scans.size() > 1 && (m_scans.size() > kept || held > keptCandidates)) {
        held -= m_scans.front().candidates.size();
        m_scans.pop_front();
    }
}

void GeneralScanMemory::clear() {
    m_scans.clear();
    m_valid = false;
}
