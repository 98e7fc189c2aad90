#pragma once

#include "Platform/FileEvents.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

// Tells its owner, once per burst of changes, that one of a set of files or anything in a set of folders changed
// on disk. Watching starts at construction and ends when the watcher is destroyed; a callback still pending
// then never runs. Main thread only.
class ConfigFileWatcher : public QObject {
    Q_OBJECT
public:
    // `events` null: the registry's FileEvents backend. Never fails; without a backend the watcher stays silent.
    ConfigFileWatcher(const QStringList& files, const QStringList& folders, bool recursive,
                      const QSet<QString>& fileExtensions, double debounceSeconds, std::function<void()> onChange,
                      std::shared_ptr<FileEvents> events = nullptr, QObject* parent = nullptr);
    ~ConfigFileWatcher() override;

    // Whether a changed path concerns the watched files or folders.
    bool matches(const QString& path) const;

    // The path with every symbolic link resolved, as far as it exists; the rest is appended unchanged.
    static QString physicalPath(const QString& path);

    // Latency with which the file events are batched.
    static constexpr int eventLatencyMs = 200;

    const QSet<QString>& targets() const { return m_targets; }
    const QSet<QString>& folders() const { return m_folders; }
    bool isWatching() const { return m_subscription != nullptr; }

private:
    void start(std::shared_ptr<FileEvents> events);
    void handleEvents(const QList<FileEvent>& events);
    void schedule();

    QSet<QString> m_targets;
    QSet<QString> m_folders;
    bool m_recursive;
    QSet<QString> m_fileExtensions;
    std::function<void()> m_onChange;
    QTimer m_pending;
    std::unique_ptr<FileEventSubscription> m_subscription;
};
