/*
 * Default for backends without tree watching: every request fails, the handler unused.
 */
#include "Platform/FileEvents.h"

Result<std::unique_ptr<FileEventSubscription>, PlatformError> FileEvents::watchTree(const TreeWatchRequest&, Handler) {
    return failure(PlatformError::notAvailable(QStringLiteral("Folder tree watching")));
}
