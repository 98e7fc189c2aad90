#pragma once

#include "Platform/FileEvents.h"

#include <atomic>
#include <string>
#include <thread>
#include <unordered_map>

// A tree watch on one inotify instance, read and batched on a worker thread of its own.
class InotifyTreeWatch : public FileEventSubscription {
public:
    // Takes ownership of the inotify descriptor; the watches are placed before the constructor returns.
    InotifyTreeWatch(int fd, const TreeWatchRequest& request, FileEvents::Handler handler);
    ~InotifyTreeWatch() override;

    int watchCount() const { return int(m_folders.size()); }

private:
    // A watched folder by its parent's watch and its own name, so that a renamed folder is one change and each
    // folder holds its name only; a root, or a folder whose parent is not watched, holds its whole path.
    struct Folder {
        int parent = -1;
        bool root = false;
        std::string name;
    };

    void run();
    void readEvents();
    void handle(int wd, quint32 mask, const std::string& name);
    // The watch of `path`, -1 when none could be placed (the limit is noted).
    int addWatch(const std::string& path, int parent, std::string_view name, bool root = false);
    void addTree(const std::string& path, int parent, std::string_view name);
    bool pathOf(int wd, std::string& out) const;
    void reportUnwatched(int count);
    void queue(FileEvent event);

    int m_fd;
    int m_wake;
    TreeWatchRequest m_request;
    FileEvents::Handler m_handler;
    std::unordered_map<int, Folder> m_folders;
    QList<FileEvent> m_batch;
    qint64 m_batchStartMs = 0;
    bool m_limitReached = false;
    std::thread m_thread;
};
