// A FIFO or a link to an endless device in place of the routine's state or history: the load answers at once with a
// fresh state and no history, and an append refuses to write into a FIFO instead of waiting for a reader.
#include "RazidodOruzuvudi/RoutineStore.h"

#include "Support/ExpectedLog.h"
#include "Support/SpecialFiles.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>

namespace {

TEST(RoutineSpecialFile, TheStoreStartsFreshUnreadAndNeverWritesIntoAFifo) {
    const ExpectedLog notAppended(QStringLiteral("com.quorlin.RazidodOruzuvudi.Store"),
                                  QStringLiteral("history.jsonl is not a regular file"));
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("routine"));
    ASSERT_TRUE(QDir().mkpath(folder));
    HeldFifo state(folder + QStringLiteral("/state.json"));
    HeldFifo history(folder + QStringLiteral("/history.jsonl"));
    ASSERT_TRUE(state.made() && history.made());
    RoutineStore store(folder);
    EXPECT_EQ(store.load(), RoutineState{});
    EXPECT_TRUE(store.history().isEmpty());
    store.append(BreakRecord{QDateTime::currentDateTimeUtc(), BreakOutcome::taken});
    store.flush();
    EXPECT_FALSE(state.released() || history.released()) << "the load or the append waited on a FIFO";
}

TEST(RoutineSpecialFile, AnEndlessStateOrHistoryIsNotRead) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("routine"));
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(makeEndlessFile(folder + QStringLiteral("/state.json")));
    ASSERT_TRUE(makeEndlessFile(folder + QStringLiteral("/history.jsonl")));
    RoutineStore store(folder);
    EXPECT_EQ(store.load(), RoutineState{});
    EXPECT_TRUE(store.history().isEmpty());
}

} // namespace
