/*
 * Each successful watch adds an entry holding its handler, and the returned subscription marks
 * that entry dead when destroyed. deliver() then calls the handlers of the live entries.
 */
#include "Support/FakeFileEvents.h"

namespace {
class FakeSubscription : public FileEventSubscription {
public:
    explicit FakeSubscription(std::function<void()> onEnd) : m_onEnd(std::move(onEnd)) {}
    ~FakeSubscription() override { m_onEnd(); }

private:
    std::function<void()> m_onEnd;
};
} // namespace

Result<std::unique_ptr<FileEventSubscription>, PlatformError>
FakeFileEvents::watch(const QList<WatchedFolder>& folders, int latencyMs, Handler handler) {
    requests.append(folders);
    latencies.append(latencyMs);
    if (failWatch) return failure(PlatformError::failed(QStringLiteral("Watching files")));
    auto entry = std::make_shared<Entry>(Entry{std::move(handler)});
    m_entries.append(entry);
    // The callback holds the entry, not the fake, so the subscription may be destroyed after the
    // fake.
    return std::unique_ptr<FileEventSubscription>(new FakeSubscription([entry] { entry->alive = false; }));
}

Result<std::unique_ptr<FileEventSubscription>, PlatformError>
FakeFileEvents::watchTree(const TreeWatchRequest& request, Handler handler) {
    // No latency is stored for tree watches, so `latencies` pairs index by index with `requests`
    // only.
    treeRequests.append(request);
    if (failWatch) return failure(PlatformError::failed(QStringLiteral("Watching files")));
    auto entry = std::make_shared<Entry>(Entry{std::move(handler)});
    m_entries.append(entry);
    return std::unique_ptr<FileEventSubscription>(new FakeSubscription([entry] { entry->alive = false; }));
}

void FakeFileEvents::deliver(const QList<FileEvent>& batch) {
    // Iterates over a copy because a handler may start another watch, which appends to
    // `m_entries`; that new watch misses this batch. `alive` is read just before each call, so a
    // subscription dropped by an earlier handler gets nothing.
    const auto entries = m_entries;
    for (const auto& entry : entries)
        if (entry->alive) entry->handler(batch);
}

int FakeFileEvents::liveWatches() const {
    int count = 0;
    for (const auto& entry : m_entries) count += entry->alive ? 1 : 0;
    return count;
}
