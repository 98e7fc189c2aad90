#pragma once

#include "Platform/AtomicFile.h"

#include <QFile>
#include <QList>
#include <QMutex>
#include <QString>

#include <atomic>
#include <cerrno>
#include <functional>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

// Sees every sync the atomic writes make while it lives: what was synced (the path behind the descriptor, and
// whether it is a folder), in order. `before` runs ahead of each real sync and may fail it (errno and -1).
class SyncRecorder {
public:
    struct Sync {
        QString path;
        bool isFolder = false;
    };

    explicit SyncRecorder(std::function<int(const Sync&)> before = {}) : m_state(std::make_shared<State>()) {
        m_state->before = std::move(before);
        // The hook keeps what it uses: a write on another thread may still be in it when the recorder goes.
        AtomicFile::setSyncHook([state = m_state](int fd) {
            const Sync sync = describe(fd);
            {
                QMutexLocker lock(&state->mutex);
                state->syncs.append(sync);
            }
            if (state->before)
                if (const int result = state->before(sync); result != 0) return result;
            return ::fsync(fd);
        });
    }
    ~SyncRecorder() { AtomicFile::setSyncHook({}); }

    QList<Sync> syncs() const {
        QMutexLocker lock(&m_state->mutex);
        return m_state->syncs;
    }
    bool syncedFolder(const QString& folder) const {
        for (const Sync& sync : syncs())
            if (sync.isFolder && sync.path == folder) return true;
        return false;
    }

    static Sync describe(int fd) {
        char target[4096];
        const ssize_t n = ::readlink(QByteArray("/proc/self/fd/" + QByteArray::number(fd)).constData(), target, sizeof target);
        struct stat info {};
        return {n > 0 ? QFile::decodeName(QByteArray(target, int(n))) : QString(), ::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)};
    }

private:
    struct State {
        std::function<int(const Sync&)> before;
        QMutex mutex;
        QList<Sync> syncs;
    };
    std::shared_ptr<State> m_state;
};

// A disk that refuses the atomic writes while told to: every sync fails with the chosen error number (ENOSPC: full,
// EROFS: read-only ...), so the write fails as it would on such a disk; 0 lets them through.
class FailingSyncs {
public:
    FailingSyncs() : m_error(std::make_shared<std::atomic<int>>(0)), m_attempts(std::make_shared<std::atomic<int>>(0)),
                     m_recorder([error = m_error, attempts = m_attempts](const SyncRecorder::Sync& sync) {
                         if (!sync.isFolder) ++*attempts;
                         if (const int code = error->load()) {
                             errno = code;
                             return -1;
                         }
                         return 0;
                     }) {}

    void failWith(int errorNumber) { m_error->store(errorNumber); }
    // Files the writes tried to sync so far: one a write.
    int attempts() const { return m_attempts->load(); }

private:
    std::shared_ptr<std::atomic<int>> m_error;
    std::shared_ptr<std::atomic<int>> m_attempts;
    SyncRecorder m_recorder;
};
