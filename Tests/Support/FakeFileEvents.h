#pragma once

#include "Platform/FileEvents.h"

#include <QList>

#include <memory>

// File events told by the test: records each watch and delivers batches to the live ones.
class FakeFileEvents : public FileEvents {
public:
    Result<std::unique_ptr<FileEventSubscription>, PlatformError>
    watch(const QList<WatchedFolder>& folders, int latencyMs, Handler handler) override;

    // Records the tree watch; its batches come through deliver() like the others.
    Result<std::unique_ptr<FileEventSubscription>, PlatformError> watchTree(const TreeWatchRequest& request,
                                                                           Handler handler) override;
    QList<TreeWatchRequest> treeRequests;

    // Delivers one batch to every live watch.
    void deliver(const QList<FileEvent>& batch);
    int liveWatches() const;

    bool failWatch = false;
    QList<QList<WatchedFolder>> requests; // every watch asked for, in order
    QList<int> latencies;

private:
    struct Entry {
        Handler handler;
        bool alive = true;
    };
    QList<std::shared_ptr<Entry>> m_entries;
};
