#pragma once

#include "Platform/FileEvents.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

// A tree watch on one inotify instance, read and batched on a worker thread of its own.
class InotifyTreeWatch : public FileEventSubscription {
public:
    // Takes ownership of the inotify descriptor; the watches are placed before the constructor returns.
    InotifyTreeWatch(int fd, const TreeWatchRequest& request, FileEvents::Handler handler);
    ~InotifyTreeWatch() override;

    int watchCount() const { return int(m_folders.size()); }

private:
    // The watched folders by watch descriptor, each as its parent's watch and its own name, so that a renamed
    // folder is one change and each folder holds its name only; a root, or a folder whose parent is not watched,
    // holds its whole path. One array in descriptor order (the kernel hands them out rising) and one text.
    class Folders {
    public:
        struct Folder {
            int wd;
            int parent;
            std::uint32_t nameAt, nameLength;
            bool root, gone;
        };
        const Folder* find(int wd) const;
        // The watched subfolder `name` of `parent`, -1 when none.
        int child(int parent, std::string_view name) const;
        // The folder and every watched folder below it.
        std::vector<int> subtree(int wd) const;
        // Adds the folder, or moves it to its new parent and name (a root stays as it is).
        void set(int wd, int parent, std::string_view name, bool root);
        void erase(int wd);
        std::string_view name(const Folder& f) const { return std::string_view(m_names).substr(f.nameAt, f.nameLength); }
        std::size_t size() const { return m_folders.size() - m_gone; }
        void reserve(std::size_t folders) { m_folders.reserve(folders); }
        void shrink();

    private:
        std::vector<Folder>::iterator position(int wd);
        void compact();
        std::vector<Folder> m_folders;
        std::string m_names;
        std::size_t m_gone = 0, m_goneNameBytes = 0;
    };

    void run();
    void readEvents();
    void handle(int wd, quint32 mask, std::uint32_t cookie, const std::string& name);
    // Stops watching a folder that left the tree, and the folders below it.
    void unwatchTree(int wd);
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
    Folders m_folders;
    // Folders moved away in the current read, by move cookie: those not moved back into the tree leave it.
    std::unordered_map<std::uint32_t, int> m_movedAway;
    QList<FileEvent> m_batch;
    qint64 m_batchStartMs = 0;
    bool m_limitReached = false;
    std::thread m_thread;
};
