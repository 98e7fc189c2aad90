#pragma once

#include "Platform/FileEvents.h"

#include <atomic>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>

// A tree watch on one inotify instance, read and batched on a worker thread of its own.
class InotifyTreeWatch : public FileEventSubscription {
public:
    // Takes ownership of the inotify descriptor; the watches are placed before the constructor returns.
    InotifyTreeWatch(int fd, const TreeWatchRequest& request, FileEvents::Handler handler);
    ~InotifyTreeWatch() override;

    int watchCount() const { return int(m_paths.size()); }

private:
    void run();
    void readEvents();
    void handle(int wd, quint32 mask, const std::string& name);
    // False when the watch limit is reached.
    bool addWatch(const std::string& path);
    void addTree(const std::string& path);
    void reportUnwatched(int count);
    void queue(FileEvent event);

    int m_fd;
    int m_wake;
    TreeWatchRequest m_request;
    FileEvents::Handler m_handler;
    std::unordered_map<int, std::string> m_paths;
    std::unordered_set<std::string> m_roots;
    QList<FileEvent> m_batch;
    qint64 m_batchStartMs = 0;
    bool m_limitReached = false;
    std::thread m_thread;
};
