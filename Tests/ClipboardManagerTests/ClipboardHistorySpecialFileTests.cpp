// A FIFO, a link to an endless device or a file larger than any history in place of clipboard_history.json: the
// load answers at once without reading it, moves it aside as a history that does not decode, and the next save
// writes a history of its own.
#include "ClipboardManager/ClipboardHistoryFile.h"
#include "ClipboardManager/ClipboardStore.h"

#include "Support/ClipboardFixtures.h"
#include "Support/SpecialFiles.h"
#include "Support/TestFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <sys/stat.h>

namespace {

ino_t inodeOf(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

QStringList setAside(const QTemporaryDir& dir) {
    return QDir(dir.path()).entryList({"clipboard_history.json.corrupt-*"}, QDir::AllEntries | QDir::System);
}

void expectAStartAnew(const QTemporaryDir& dir, std::function<void(const QFileInfo&)> isTheSpecialFile) {
    ClipboardStore store{dir.path()};
    bool applied = false;
    store.loadFromDisk([&] { applied = true; });
    ASSERT_TRUE(waitUntil([&] { return applied; }));
    EXPECT_TRUE(store.entries().isEmpty());
    EXPECT_EQ(store.lastSkippedRecords(), -1) << "an unreadable document";
    const QStringList aside = setAside(dir);
    ASSERT_EQ(aside.size(), 1);
    isTheSpecialFile(QFileInfo(dir.filePath(aside[0])));

    store.add(ClipboardFixtures::text("after"));
    store.saveToDisk();
    store.waitForFileWork();
    const QString history = dir.filePath(ClipboardHistoryFile::historyFileName);
    ASSERT_TRUE(QFileInfo(history).isFile());
    EXPECT_EQ(QJsonDocument::fromJson(readFileBytes(history)).array().size(), 1);
}

TEST(ClipboardHistorySpecialFile, ALinkToAnEndlessDeviceIsMovedAsideUnread) {
    QTemporaryDir dir;
    ASSERT_TRUE(makeEndlessFile(dir.filePath(ClipboardHistoryFile::historyFileName)));
    expectAStartAnew(dir, [](const QFileInfo& aside) { EXPECT_EQ(aside.symLinkTarget(), endlessDevice()); });
}

// Moved, not read and copied: the file set aside is the one that was there.
TEST(ClipboardHistorySpecialFile, AFileLargerThanAnyHistoryIsMovedAsideUncopied) {
    QTemporaryDir dir;
    const QString history = dir.filePath(ClipboardHistoryFile::historyFileName);
    ASSERT_TRUE(makeSparseFile(history, 257 * 1024 * 1024));
    const ino_t inode = inodeOf(history);
    expectAStartAnew(dir, [inode](const QFileInfo& aside) { EXPECT_EQ(inodeOf(aside.filePath()), inode); });
}

TEST(ClipboardHistorySpecialFile, AFifoIsNeverWaitedOn) {
    QTemporaryDir dir;
    HeldFifo fifo(dir.filePath(ClipboardHistoryFile::historyFileName));
    ASSERT_TRUE(fifo.made());
    const auto loaded = ClipboardHistoryFile::load(dir.filePath(ClipboardHistoryFile::historyFileName),
                                                   dir.filePath(ClipboardHistoryFile::blobFolderName));
    EXPECT_FALSE(fifo.released()) << "the load waited on the FIFO";
    ASSERT_TRUE(loaded.has_value());
    EXPECT_TRUE(loaded->unreadableDocument);
    ASSERT_TRUE(loaded->corruptCopy.has_value());
    const QFileInfo aside(*loaded->corruptCopy);
    EXPECT_TRUE(aside.exists() && !aside.isFile()) << "the FIFO itself, never copied";
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(ClipboardHistoryFile::historyFileName)));
}

} // namespace
