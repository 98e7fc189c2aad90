#pragma once

#include <QString>

#include <condition_variable>
#include <mutex>
#include <thread>

// What may stand in for a file that a program reads: a FIFO that never ends, a link to an endless device, a huge
// file. Each is made at the path of the file it stands in for.

// A FIFO that the test holds open for writing, so that a reader that opens it blocks in its read (and not in its
// open). After `graceMs` the test lets go of it, which ends such a read; `released()` then tells that the code
// under test was still reading, or had left a read behind, when it should long have been done.
class HeldFifo {
public:
    explicit HeldFifo(const QString& path, int graceMs = 10000);
    ~HeldFifo();
    HeldFifo(const HeldFifo&) = delete;
    HeldFifo& operator=(const HeldFifo&) = delete;

    bool made() const { return m_fd >= 0; }
    // Whether the grace ran out before now.
    bool released();

private:
    int m_fd = -1;
    std::mutex m_mutex;
    std::condition_variable m_stop;
    bool m_stopping = false;
    bool m_released = false;
    std::thread m_watch;
};

// A link to a zero device: a reader that reads it whole never ends and fills memory. The device is a node of the
// test's own where this process may make one, so that a writer that follows the link (the fault these tests look
// for) replaces that node and never the machine's /dev/zero; else /dev/zero itself, which only root could replace.
bool makeEndlessFile(const QString& path);
// Where those links point.
QString endlessDevice();
// A regular file of `bytes` bytes that takes no room (a hole).
bool makeSparseFile(const QString& path, qint64 bytes);
// A file that is there and opens but cannot be read, whatever rights the test runs with: a link to the reading
// process's own memory, whose first bytes (address 0, never mapped) give an I/O error.
bool makeUnreadableFile(const QString& path);
