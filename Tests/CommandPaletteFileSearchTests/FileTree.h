/*
 * Builds real files and folders in a temporary place, gives canned index entries, and holds back
 * scheduled work so that a test decides when it runs. A test adds items by relative path, lets an
 * index read them, and turns the resulting entries back into sorted relative paths to compare with
 * a plain list. Jobs handed to the scheduler wait in a shared queue until they are run by hand.
 */
#pragma once

// A temporary folder tree for file index tests.

#include "CommandPalette/FileSearch/FileIndex.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <ostream>
#include <functional>
#include <vector>

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

class FileTree {
public:
    // The canonical path has symbolic links resolved, so entries reported with resolved paths
    // still begin with `root()`.
    FileTree() { m_root = QDir(m_dir.path()).canonicalPath(); }
    QString root() const { return m_root; }
    QString path(const QString& relative) const { return relative.isEmpty() ? m_root : m_root + QLatin1Char('/') + relative; }
    // "a/b/" makes a folder, anything else a file (with its parents).
    void add(const QString& relative) const {
        if (relative.endsWith(QLatin1Char('/'))) {
            QDir().mkpath(path(relative.chopped(1)));
            return;
        }
        QDir().mkpath(QFileInfo(path(relative)).absolutePath());
        QFile f(path(relative));
        f.open(QIODevice::WriteOnly);
        f.write("x");
    }
    void addAll(const QStringList& items) const {
        for (const QString& i : items) add(i);
    }

private:
    QTemporaryDir m_dir;
    QString m_root;
};

// Paths of entries relative to `root`, sorted; folders end with "/".
inline QStringList relativePaths(const std::vector<FileIndexEntry>& entries, const QString& root) {
    // Expects entries below `root`, given without a trailing slash: with "/t", "/t/a/b" loses 3
    // characters and leaves "a/b".
    QStringList out;
    for (const FileIndexEntry& e : entries)
        out.append(e.path.mid(root.size() + 1) + (e.isDir ? QStringLiteral("/") : QString()));
    out.sort();
    return out;
}

// A scheduler that keeps the work for the test to run.
struct ManualScheduler {
    struct Job {
        int delayMs;
        std::function<void()> work;
    };
    std::shared_ptr<std::vector<Job>> jobs = std::make_shared<std::vector<Job>>();
    FileIndex::Scheduler scheduler() const {
        // The callback holds its own share of the queue, so it stays valid after this struct is
        // gone.
        auto j = jobs;
        return [j](int delay, std::function<void()> work) { j->push_back(Job{delay, std::move(work)}); };
    }
    void runAll() const {
        // The queue is emptied first: work that schedules more adds to the new list, not the one
        // being looped over, and waits for the next call.
        auto pending = std::exchange(*jobs, {});
        for (auto& job : pending) job.work();
    }
};

inline FileIndexEntry makeEntry(const QString& path, double mod = 0, bool isDir = false) {
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading or final dot starts no extension: "a.tar.gz" splits into "a.tar" and "gz", while
    // ".bashrc" and "name." stay whole.
    const bool hasExt = !isDir && dot > 0 && dot + 1 < name.size();
    return FileIndexEntry{path, name, hasExt ? name.left(dot).toLower() : name.toLower(),
                          hasExt ? name.mid(dot + 1).toLower() : QString(), mod, isDir};
}
