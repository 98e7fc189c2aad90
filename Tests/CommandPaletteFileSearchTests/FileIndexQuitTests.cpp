#include "CommandPalette/FileSearch/FileIndex.h"
#include "Platform/Linux/InotifyFileEvents.h"
#include "Platform/PlatformRegistry.h"
#include "Support/ChildTestRun.h"
#include "Support/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr const char* childRole = "quit-while-watching";

// True while this process holds an inotify descriptor: the folder watch closes its own after its thread ended.
bool watchIsOpen() {
    DIR* fds = opendir("/proc/self/fd");
    if (!fds) return false;
    bool found = false;
    while (const dirent* fd = readdir(fds)) {
        if (fd->d_name[0] == '.') continue;
        char target[64] = {};
        const std::string link = std::string("/proc/self/fd/") + fd->d_name;
        const ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
        if (length > 0 && std::string_view(target, size_t(length)) == "anon_inode:inotify") found = true;
    }
    closedir(fds);
    return found;
}

// The threads of this process with this name; plain system calls, as it also runs while statics are destroyed.
int threadsNamed(std::string_view name) {
    DIR* tasks = opendir("/proc/self/task");
    if (!tasks) return 0;
    int count = 0;
    while (const dirent* task = readdir(tasks)) {
        if (task->d_name[0] == '.') continue;
        const std::string path = std::string("/proc/self/task/") + task->d_name + "/comm";
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) continue;
        char comm[32] = {};
        const ssize_t length = ::read(fd, comm, sizeof comm - 1);
        ::close(fd);
        if (length > 0 && std::string_view(comm, size_t(length)) == std::string(name) + "\n") ++count;
    }
    closedir(tasks);
    return count;
}

// A static made after the shared index, so the process destroys it first: by then the watch must have ended.
struct WatchEndedCheck {
    ~WatchEndedCheck() {
        if (watchIsOpen()) {
            const char message[] = "the folder watch still ran while the process destroyed its statics\n";
            (void)!::write(2, message, sizeof message - 1);
            ::_exit(3);
        }
        if (threadsNamed("file-index") != 0) {
            const char message[] = "the index's thread for deferred work still ran while the process destroyed its statics\n";
            (void)!::write(2, message, sizeof message - 1);
            ::_exit(3);
        }
        const char message[] = "the folder watch ended before the statics\n";
        (void)!::write(1, message, sizeof message - 1);
    }
};

// Makes a new file in `root` every millisecond and removes the one made 64 before, until the process ends; plain
// system calls only, so it may run on while the process is destroyed.
void keepChanging(const std::string& root) {
    std::thread([root] {
        for (unsigned i = 0;; ++i) {
            const std::string path = root + "/f" + std::to_string(i) + ".txt";
            const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC | O_CLOEXEC, 0600);
            if (fd >= 0) ::close(fd);
            if (i >= 64) ::unlink((root + "/f" + std::to_string(i - 64) + ".txt").c_str());
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }).detach();
}

QSet<QString> paths(const FileIndex& index) {
    QSet<QString> out;
    for (const FileIndexEntry& entry : index.entries()) out.insert(entry.path);
    return out;
}

// The application quits while the watched folder keeps changing: the watch's thread, which calls into the index
// and what it uses, and the thread of its deferred cache write end with the application object, before the
// process destroys its statics.
TEST(FileIndexQuit, TheWatchEndsWithTheApplicationWhileEventsArrive) {
    if (ChildTestRun::role() != QLatin1String(childRole)) {
        QTemporaryDir home;
        QProcessEnvironment env;
        env.insert(QStringLiteral("HOME"), home.path());
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        QProcess child;
        child.setProcessChannelMode(QProcess::MergedChannels);
        ChildTestRun::start(child, QStringLiteral("FileIndexQuit.TheWatchEndsWithTheApplicationWhileEventsArrive"),
                            QString::fromLatin1(childRole), env);
        const bool finished = child.waitForFinished(120000);
        if (!finished) child.kill();
        const std::string output = QString::fromLocal8Bit(child.readAll()).toStdString();
        ASSERT_TRUE(finished) << output;
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
        EXPECT_EQ(child.exitCode(), 0) << output;
        EXPECT_NE(output.find("[  PASSED  ] 1 test."), std::string::npos) << output;
        EXPECT_NE(output.find("the folder watch ended before the statics"), std::string::npos) << output;
        return;
    }

    static const QTemporaryDir* folder = new QTemporaryDir; // never removed: the writer uses it to the end
    const QString root = QDir(folder->path()).canonicalPath();
    PlatformRegistry::shared().set<FileEvents>(std::make_shared<InotifyFileEvents>());
    const std::shared_ptr<FileIndex> index = FileIndex::shared();
    static WatchEndedCheck check;
    keepChanging(QFile::encodeName(root).toStdString());
    index->rebuild({root}, {}, {}, {});
    ASSERT_TRUE(waitUntil([&] { return index->isReady() && watchIsOpen(); }, 30000));
    // Changes keep coming in through the watch.
    const QSet<QString> seen = paths(*index);
    EXPECT_TRUE(waitUntil([&] { return !paths(*index).subtract(seen).isEmpty(); }, 30000));
}

// The index quits while a rescan runs on its own thread and more work waits there: shutDown returns once that
// rescan has ended, and the thread is gone. The status callback holds the rescan until the quit has begun.
TEST(FileIndexQuit, ShutDownWaitsForTheRescanUnderWayAndEndsTheIndexThread) {
    QTemporaryDir folder;
    writeFileBytes(folder.filePath(QStringLiteral("notes.txt")), "x");
    const QString root = QDir(folder.path()).canonicalPath();
    const std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<bool> holding = false, held = false, quitting = false;
    FileIndex::Options options; // the default scheduler
    options.statusChanged = [&] {
        if (std::this_thread::get_id() == mainThread || !holding) return;
        held = true;
        while (!quitting) std::this_thread::yield();
    };
    const auto index = std::make_shared<FileIndex>(options);
    index->rebuild({root}, {}, {}, {});
    ASSERT_TRUE(index->isReady());

    holding = true;
    index->scheduleRebuild();
    ASSERT_TRUE(waitUntil([&] { return held.load(); }, 30000)) << "the rescan never started";
    index->scheduleRebuild(); // waits behind the one under way
    EXPECT_EQ(threadsNamed("file-index"), 1);
    quitting = true;
    index->shutDown();
    EXPECT_FALSE(index->isIndexing()) << "shutDown returned while the rescan still ran";
    EXPECT_EQ(threadsNamed("file-index"), 0) << "the index's thread outlived shutDown";
}

} // namespace
