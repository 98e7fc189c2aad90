/*
 * Builds answers that many connections can share. Small ones stay in memory; large ones go to an
 * unnamed file, or failing that a sealed memory file, which is then mapped for reading. If none of
 * this works, the bytes are kept in memory, so a failure costs only the file.
 */
#include "TaskIntegration/TaskAPIAnswer.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

// A write may take only part of the bytes, so it goes on from there, and an interrupted call is
// repeated.
bool writeAll(int descriptor, const QByteArray& bytes) {
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(descriptor, bytes.constData() + written, size_t(bytes.size() - written));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        written += n;
    }
    return true;
}

// An unnamed file in `folder` holding `bytes`, open only for reading; -1 when the folder's file system has none.
int unnamedFile(const QString& folder, const QByteArray& bytes) {
    if (folder.isEmpty()) return -1;
    const int writable = ::open(QFile::encodeName(folder).constData(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (writable < 0) return -1;
    int readable = -1;
    // Reopening must come before the close: an unnamed file is gone with its last descriptor.
    if (writeAll(writable, bytes)) // the one descriptor left cannot write
        readable = ::open(QByteArray("/proc/self/fd/" + QByteArray::number(writable)).constData(), O_RDONLY | O_CLOEXEC);
    ::close(writable);
    return readable;
}

// A memory file holding `bytes` that nobody can change any more; -1 when the system has none.
int sealedFile(const QByteArray& bytes) {
    const int descriptor = ::memfd_create("quorlin-task-answer", MFD_CLOEXEC | MFD_ALLOW_SEALING);
    if (descriptor < 0) return -1;
    // The seals can only follow the writing, as they forbid it from then on.
    if (!writeAll(descriptor, bytes) ||
        ::fcntl(descriptor, F_ADD_SEALS, F_SEAL_SHRINK | F_SEAL_GROW | F_SEAL_WRITE | F_SEAL_SEAL) != 0) {
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

} // namespace

SharedAnswer TaskAPIAnswer::make(const QByteArray& bytes, const QString& folder) {
    std::shared_ptr<TaskAPIAnswer> answer(new TaskAPIAnswer);
    if (bytes.size() >= sharedFileSize) {
        int descriptor = unnamedFile(folder, bytes);
        if (descriptor < 0) descriptor = sealedFile(bytes);
        if (descriptor >= 0) {
            void* mapping = ::mmap(nullptr, size_t(bytes.size()), PROT_READ, MAP_SHARED, descriptor, 0);
            if (mapping != MAP_FAILED) {
                answer->m_descriptor = descriptor;
                answer->m_mapping = mapping;
                // Nothing is copied: these bytes are valid only while the answer, and so its
                // mapping, exists.
                answer->m_bytes = QByteArray::fromRawData(static_cast<const char*>(mapping), bytes.size());
                return answer;
            }
            ::close(descriptor);
        }
    }
    answer->m_bytes = bytes;
    return answer;
}

TaskAPIAnswer::~TaskAPIAnswer() {
    if (m_mapping) ::munmap(m_mapping, size_t(m_bytes.size()));
    if (m_descriptor >= 0) ::close(m_descriptor);
}
