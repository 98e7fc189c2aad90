#pragma once

#include "Platform/FileEvents.h"

// File events from inotify: one inotify instance per watch, read on the thread that asked.
// Recursive folders get a watch per subfolder, new subfolders included.
class InotifyFileEvents : public FileEvents {
public:
    Result<std::unique_ptr<FileEventSubscription>, PlatformError>
    watch(const QList<WatchedFolder>& folders, int latencyMs, Handler handler) override;
    Result<std::unique_ptr<FileEventSubscription>, PlatformError> watchTree(const TreeWatchRequest& request,
                                                                           Handler handler) override;
};
