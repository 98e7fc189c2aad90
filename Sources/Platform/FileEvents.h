#pragma once

#include "Platform/PlatformError.h"
#include "Platform/Result.h"

#include <QList>
#include <QString>

#include <QStringList>

#include <functional>
#include <memory>

// Change notifications for folders and the files in them, delivered in batches on the thread that asked
// (the main thread). A watch lasts as long as its handle.
struct FileEvent {
    QString path;          // the changed entry (a file or folder inside a watched folder, or the folder itself)
    bool dropped = false;  // events were lost; rescan everything
    bool rootChanged = false; // a watched folder itself was removed, moved or created
    // What happened to the entry (tree watches fill these; plain watches leave them false).
    bool created = false;
    bool removed = false;    // deleted, or moved away
    bool renamed = false;    // moved in or out
    bool modified = false;   // contents written
    bool attributes = false; // permissions, owner, times
    bool isFolder = false;
    bool unmounted = false;  // the file system under it went away
    bool operator==(const FileEvent&) const = default;
};

struct WatchedFolder {
    QString path;
    bool recursive = false; // also report changes in its subfolders (new ones included)
    bool operator==(const WatchedFolder&) const = default;
};

// A watch over whole folder trees whose folders the caller already knows (from its own walk): one watch per
// listed folder, none listed a second time. New subfolders are watched when `admit` says so (with what they
// already hold). Events and batches are handled on a worker thread of the backend.
struct TreeWatchRequest {
    QStringList roots;   // removing or moving one of these reports rootChanged
    QStringList folders; // every folder to watch, roots included
    std::function<bool(const QString& folder)> admit;
    int latencyMs = 1000;
    int maxWatches = 0;  // 0: as many as the system allows; tests set a cap that behaves like the system limit
    // Called on the worker thread with the number of folders left unwatched once the system's watch limit is hit.
    std::function<void(int unwatched)> onWatchLimit;
};

class FileEventSubscription {
public:
    virtual ~FileEventSubscription() = default; // stops the watch; no callback runs afterwards
};

class FileEvents {
public:
    using Handler = std::function<void(const QList<FileEvent>&)>;
    virtual ~FileEvents() = default;

    // Reports changes in the given folders, batched: a batch is delivered at most `latencyMs` after its first event.
    // A folder that does not exist yet is watched from its nearest existing parent and reported once it appears.
    virtual Result<std::unique_ptr<FileEventSubscription>, PlatformError>
    watch(const QList<WatchedFolder>& folders, int latencyMs, Handler handler) = 0;

    // Tree watch; the handler runs on the backend's worker thread.
    virtual Result<std::unique_ptr<FileEventSubscription>, PlatformError> watchTree(const TreeWatchRequest& request,
                                                                                   Handler handler);
};
