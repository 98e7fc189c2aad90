#pragma once

#include "Platform/PlatformError.h"
#include "Platform/Result.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// Searches the desktop's file metadata index by name.
struct DesktopSearchQuery {
    enum class Scope { userFolders, home, computer, cloudDocuments, cloudData, mountedVolumes };
    QList<Scope> scopes;
    QStringList folders;     // extra folders searched (the user's Desktop, Documents, Downloads)
    QString namePattern;     // "*" wildcards, case- and accent-insensitive
    std::optional<QSet<QString>> extensions; // none or empty: any kind but applications
};

class DesktopSearchRun {
public:
    virtual ~DesktopSearchRun() = default; // stops the search; no callback runs afterwards
};

class DesktopSearch {
public:
    virtual ~DesktopSearch() = default;
    // `gathered` runs once on the main thread with the matching paths, newest first.
    virtual Result<std::unique_ptr<DesktopSearchRun>, PlatformError>
    start(const DesktopSearchQuery& query, std::function<void(const QStringList& paths)> gathered) = 0;
};
