#pragma once

#include "Platform/FileEvents.h"

#include <QHash>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

// One running inotify watch over a set of folders.
class InotifyWatch : public QObject, public FileEventSubscription {
    Q_OBJECT
public:
    // Takes ownership of the inotify descriptor.
    InotifyWatch(int fd, const QList<WatchedFolder>& folders, int latencyMs, FileEvents::Handler handler);
    ~InotifyWatch() override;

private:
    struct Watch {
        QString path;
        bool reported = false;   // inside a watched folder: its events are delivered
        bool recursive = false;  // new subfolders get watches too
        bool rootOfFolder = false;
    };

    void readEvents();
    void handle(int wd, quint32 mask, const QString& name);
    void armRoots(bool reportAppeared);
    bool addWatch(const QString& path, const Watch& role);
    void addTree(const QString& path, bool recursive, bool reportEntries);
    void queue(const FileEvent& event);
    void deliver();

    int m_fd;
    QSocketNotifier m_notifier;
    QList<WatchedFolder> m_folders;
    QList<bool> m_armed; // per folder: its own watch is in place
    QHash<int, Watch> m_watches;
    QTimer m_batchTimer;
    QList<FileEvent> m_batch;
    FileEvents::Handler m_handler;
};
