#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

// The complete bytes of one answer, shared by every connection that sends it and never changed after it was made.
// A large one lives in a file that connections hand to the kernel as it is (sendfile): one list answer is written
// to any number of sockets without a copy. The file has no name and no writable descriptor once made: an unnamed
// file in the given folder (where the file system keeps it in large pages, the kernel finds them fastest), else a
// sealed memory file. Any thread.
class TaskAPIAnswer {
public:
    // Answers from this size on go to a memory file.
    static constexpr qsizetype sharedFileSize = 16'384;

    static std::shared_ptr<const TaskAPIAnswer> make(const QByteArray& bytes, const QString& folder = {});
    ~TaskAPIAnswer();
    TaskAPIAnswer(const TaskAPIAnswer&) = delete;
    TaskAPIAnswer& operator=(const TaskAPIAnswer&) = delete;

    qsizetype size() const { return m_bytes.size(); }
    // The read-only file, or -1 when the answer is only in memory.
    int descriptor() const { return m_descriptor; }
    // The bytes (of the memory file, mapped read-only, when there is one).
    const QByteArray& bytes() const { return m_bytes; }

private:
    TaskAPIAnswer() = default;

    QByteArray m_bytes;
    int m_descriptor = -1;
    void* m_mapping = nullptr;
};

using SharedAnswer = std::shared_ptr<const TaskAPIAnswer>;
