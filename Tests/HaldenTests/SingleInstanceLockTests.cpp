/*
 * Checks that a lock path has one holder at a time, within this process and against another one,
 * and that it comes free when the holder goes. A lock is taken by constructing the object and kept
 * for its lifetime, so scopes and temporaries decide who holds it.
 */
#include "Halden/App/SingleInstanceLock.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

using State = SingleInstanceLock::State;

TEST(SingleInstanceLock, OneHolderAtATimeAndReleasedWithItsHolder) {
    QTemporaryDir folder;
    // The run folder does not exist yet, so taking the lock has to create it.
    const QString path = folder.filePath(QStringLiteral("run/quorlin.lock"));
    {
        const SingleInstanceLock first(path);
        EXPECT_EQ(first.state(), State::held);
        EXPECT_EQ(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), 0);
        EXPECT_EQ(SingleInstanceLock(path).state(), State::heldByAnother);
    }
    EXPECT_EQ(SingleInstanceLock(path).state(), State::held) << "released when its holder went";

    EXPECT_EQ(SingleInstanceLock(folder.filePath(QStringLiteral("file/x.lock"))).state(), State::held);
    QFile blocker(folder.filePath(QStringLiteral("plain")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // A plain file stands where the folder should be, which is told apart from a lock held by
    // another.
    EXPECT_EQ(SingleInstanceLock(folder.filePath(QStringLiteral("plain/quorlin.lock"))).state(), State::unavailable);
}

// Another process (a shell through flock(1), the same kind of lock) holding it; a holder that died leaves none.
TEST(SingleInstanceLock, HeldByAnotherProcessUntilItEnds) {
    if (QStandardPaths::findExecutable(QStringLiteral("flock")).isEmpty()) GTEST_SKIP() << "needs flock(1)";
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("quorlin.lock"));
    QProcess holder;
    // "locked" is printed after flock succeeds, so output means the lock is held. exec puts sleep
    // in the shell's place, so kill() ends the process that holds descriptor 9.
    holder.start(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("exec 9>\"$0\"; flock 9; echo locked; exec sleep 30"), path});
    ASSERT_TRUE(holder.waitForReadyRead(5000));
    EXPECT_EQ(SingleInstanceLock(path).state(), State::heldByAnother);
    holder.kill();
    holder.waitForFinished();
    EXPECT_EQ(SingleInstanceLock(path).state(), State::held);
}
