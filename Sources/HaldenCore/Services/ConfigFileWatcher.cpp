/*
 * Turns raw file events into one delayed callback. The constructor normalises the paths, sets up
 * the timer and then subscribes; handleEvents() filters each batch through matches(), and a hit
 * restarts the timer, whose timeout calls the owner. Files are watched through their parent
 * folders, so matches() must sort out the unrelated neighbours.
 */
#include "HaldenCore/Services/ConfigFileWatcher.h"

#include "Platform/PlatformRegistry.h"

#include <QDir>
#include <QFileInfo>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcConfigFileWatcher, "com.quorlin.HaldenCore.ConfigFileWatcher")

namespace {

// Makes the path absolute and removes "." and ".." parts and doubled slashes, without resolving
// links, so that paths can be compared as plain strings.
QString standardized(const QString& path) { return QDir::cleanPath(QDir(path).absolutePath()); }

QString parentOf(const QString& path) { return QFileInfo(path).absolutePath(); }

} // namespace

ConfigFileWatcher::ConfigFileWatcher(const QStringList& files, const QStringList& folders, bool recursive,
                                     const QSet<QString>& fileExtensions, double debounceSeconds,
                                     std::function<void()> onChange, std::shared_ptr<FileEvents> events, QObject* parent)
    : QObject(parent), m_recursive(recursive), m_fileExtensions(fileExtensions), m_onChange(std::move(onChange)) {
    for (const QString& file : files) {
        // A file is stored under up to three spellings: as given, with only its folder's links
        // resolved, and fully resolved. If the file is itself a link, this catches both a replaced
        // link and a change to the file it points to.
        const QString path = standardized(file);
        m_targets.insert(path);
        m_targets.insert(physicalPath(parentOf(path)) + QLatin1Char('/') + QFileInfo(path).fileName());
        m_targets.insert(physicalPath(path));
    }
    for (const QString& folder : folders) m_folders.insert(physicalPath(folder));

    m_pending.setSingleShot(true);
    // Seconds become whole milliseconds, 0.3 giving 300; a negative delay counts as 0.
    m_pending.setInterval(int(std::max(0.0, debounceSeconds) * 1000.0));
    connect(&m_pending, &QTimer::timeout, this, [this] {
        if (m_onChange) m_onChange();
    });
    start(events ? std::move(events) : PlatformRegistry::shared().get<FileEvents>());
}

ConfigFileWatcher::~ConfigFileWatcher() = default;

// Climbs until a part of the path exists, because canonicalFilePath() is empty for a missing one.
// With /link pointing to /real and no folder x in it, /link/x/a.json collects "x" and "a.json" and
// gives /real/x/a.json. If nothing below the root exists, the cleaned path is returned.
QString ConfigFileWatcher::physicalPath(const QString& path) {
    const QString clean = standardized(path);
    QString current = clean;
    QStringList rest;
    while (!current.isEmpty() && current != QStringLiteral("/")) {
        const QString resolved = QFileInfo(current).canonicalFilePath();
        if (!resolved.isEmpty()) {
            QString result = resolved;
            for (const QString& part : rest) result += (result.endsWith(QLatin1Char('/')) ? QString() : QStringLiteral("/")) + part;
            return result;
        }
        rest.prepend(QFileInfo(current).fileName());
        current = parentOf(current);
    }
    return clean;
}

void ConfigFileWatcher::start(std::shared_ptr<FileEvents> events) {
    QSet<QString> watched = m_folders;
    for (const QString& target : m_targets) watched.insert(parentOf(target));
    if (watched.isEmpty() || !events) return;

    // Parents of files matter only for their direct entries; folders as the caller asked.
    QList<WatchedFolder> roots;
    for (const QString& folder : watched) roots.append(WatchedFolder{folder, m_recursive && m_folders.contains(folder)});
    auto subscription = events->watch(roots, eventLatencyMs, [this](const QList<FileEvent>& batch) { handleEvents(batch); });
    if (!subscription) {
        qCWarning(lcConfigFileWatcher) << "Cannot watch files:" << subscription.error().description();
        return;
    }
    m_subscription = std::move(*subscription);
}

void ConfigFileWatcher::handleEvents(const QList<FileEvent>& events) {
    for (const FileEvent& event : events) {
        // A dropped or root-changed event counts as a hit whatever its path. One hit is enough for
        // the batch, since the callback carries no paths.
        if (event.dropped || event.rootChanged || matches(event.path)) {
            schedule();
            return;
        }
    }
}

bool ConfigFileWatcher::matches(const QString& path) const {
    const QString normalized = standardized(path);
    if (m_targets.contains(normalized)) return true;
    // A change to a watched folder itself counts whatever the extension filter says.
    if (m_folders.contains(normalized)) return true;
    const QString parent = parentOf(normalized);
    if (!m_recursive) {
        if (!m_folders.contains(parent)) return false;
    } else {
        const bool inside = std::any_of(m_folders.begin(), m_folders.end(), [&](const QString& folder) {
            // The added slash keeps a sibling out: /a/bc/f does not lie inside /a/b.
            return parent == folder || parent.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
        });
        if (!inside) return false;
    }
    if (m_fileExtensions.isEmpty()) return true;
    const QString name = QFileInfo(normalized).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Extensions are compared without the dot and with case: "a.tar.gz" gives "gz". A name whose
    // only dot comes first, such as ".json", has no extension here.
    return dot > 0 && m_fileExtensions.contains(name.mid(dot + 1));
}

// Starting a running timer begins its interval anew, so the callback waits until the changes
// pause.
void ConfigFileWatcher::schedule() { m_pending.start(); }
