#pragma once

#include "Platform/PlatformError.h"
#include "Platform/Result.h"

#include <QList>
#include <QString>

#include <functional>
#include <memory>

// Change notifications for folders and the files in them, delivered in batches on the thread that asked
// (the main thread). A watch lasts as long as its handle.
struct FileEvent {
    QString path;          // the changed entry (a file or folder inside a watched folder, or the folder itself)
    bool dropped = false;  // events were lost; rescan everything
    bool rootChanged = false; // a watched folder itself was removed, moved or created
    bool operator==(const FileEvent&) const = default;
};

struct WatchedFolder {
    QString path;
    bool recursive = false; // also report changes in its subfolders (new ones included)
    bool operator==(const WatchedFolder&) const = default;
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
};
