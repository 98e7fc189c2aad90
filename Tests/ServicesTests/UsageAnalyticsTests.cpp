/*
 * Tests the usage log from recording to reading back. Events go into a buffer while the switch is
 * on, a flush moves them to a file with one JSON object per line, and loading gives the file's
 * events followed by those still buffered. Background flushes and the synchronous one have to land
 * in the order of their calls, and a failed write must lose nothing. Every test works on a file in
 * its own temporary folder.
 */
#include "HaldenCore/Services/UsageAnalytics.h"

#include "Support/ExpectedLog.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Event = UsageAnalytics::AnalyticsEvent;

class UsageAnalyticsTest : public ::testing::Test {
protected:
    // Only the path is set; no file exists until a test writes or flushes one.
    void SetUp() override { file = dir.filePath("analytics.jsonl"); }
    // The default interval of a minute keeps the timer out of tests that flush by hand. The switch
    // is read through the fixture at each call, so changing `enabled` later affects an object
    // already made.
    std::unique_ptr<UsageAnalytics> make(int intervalMs = 60000) {
        return std::make_unique<UsageAnalytics>(file, [this] { return enabled; }, intervalMs);
    }
    QList<QByteArray> lines() {
        QList<QByteArray> out = readFileBytes(file).split('\n');
        // The newline that ends the last line leaves an empty piece after the split. Just that one
        // is dropped, so a stray blank line elsewhere would still be counted.
        if (!out.isEmpty() && out.last().isEmpty()) out.removeLast();
        return out;
    }

    QTemporaryDir dir;
    QString file;
    bool enabled = true;
};

TEST_F(UsageAnalyticsTest, RecordsOnlyWhileEnabledAndFlushesWhatWasRecorded) {
    auto analytics = make();
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    analytics->recordEvent("shortcut.window.leftHalf");
    enabled = false;
    analytics->recordEvent("palette.ignored");
    EXPECT_EQ(analytics->bufferedCount(), 1);
    // The switch is off by now, yet the flush still writes: it governs recording, not what was
    // recorded before.
    analytics->flushSynchronously();

    const QList<QByteArray> written = lines();
    ASSERT_EQ(written.size(), 1);
    EXPECT_TRUE(written[0].startsWith("{\"event\":\"shortcut.window.leftHalf\",\"ts\":")) << written[0].toStdString();
    const QList<Event> events = analytics->loadEvents();
    ASSERT_EQ(events.size(), 1);
    EXPECT_GE(events[0].ts, before);
    EXPECT_LE(events[0].ts, QDateTime::currentSecsSinceEpoch());
}

TEST_F(UsageAnalyticsTest, EmptyFlushCreatesNoFileAndLaterFlushesAppend) {
    auto analytics = make();
    analytics->flush();
    analytics->flushSynchronously();
    EXPECT_FALSE(QFile::exists(file));

    analytics->recordEvent("a");
    analytics->flush();
    analytics->recordEvent("b");
    analytics->flush();
    analytics->recordEvent("c");
    analytics->flushSynchronously(); // lands after the background flushes
    EXPECT_EQ(lines().size(), 3);
    QStringList names;
    for (const Event& e : analytics->loadEvents()) names << e.event;
    EXPECT_EQ(names, (QStringList{"a", "b", "c"}));
}

TEST_F(UsageAnalyticsTest, EventNamesWithQuotesAndBackslashesRoundTrip) {
    // The time is cut to whole seconds, not rounded: 1700000000.9 is written as 1700000000.
    EXPECT_EQ(UsageAnalytics::line("a\"b\\c", 1700000000.9), QByteArray("{\"event\":\"a\\\"b\\\\c\",\"ts\":1700000000}\n"));
    auto analytics = make();
    analytics->recordEvent("a\"b\\c ✓");
    analytics->flushSynchronously();
    const auto events = analytics->loadEvents();
    ASSERT_EQ(events.size(), 1);
    EXPECT_EQ(events[0].event, "a\"b\\c ✓");
}

TEST_F(UsageAnalyticsTest, ReadingSkipsLinesThatAreNotEventsAndAppendsTheBuffer) {
    // Three of these lines are events. The blank line, the plain text, the object without a time
    // and the one with 2.5 are skipped, while 2.0 counts as the whole number 2. A lone carriage
    // return and a multi-byte break end a line too, and the last line needs no break at all.
    writeFileBytes(file, "{\"event\":\"one\",\"ts\":1}\n\n"
                         "not json\n"
                         "{\"event\":\"no ts\"}\r\n"
                         "{\"event\":\"two\",\"ts\":2.0}\r"
                         "{\"event\":\"half\",\"ts\":2.5}\xe2\x80\xa8"
                         "{\"event\":\"three\",\"ts\":3}");
    auto analytics = make();
    analytics->recordEvent("buffered");
    const auto events = analytics->loadEvents();
    ASSERT_EQ(events.size(), 4);
    EXPECT_EQ(events[0], (Event{"one", 1}));
    EXPECT_EQ(events[1], (Event{"two", 2}));
    EXPECT_EQ(events[2], (Event{"three", 3}));
    EXPECT_EQ(events[3].event, "buffered");

    writeFileBytes(file, "\xff\xfe not text");
    // The one event left is the buffered one; a single undecodable line costs the whole small
    // file.
    EXPECT_EQ(analytics->loadEvents().size(), 1) << "a file that is not UTF-8 gives no file events";
}

TEST_F(UsageAnalyticsTest, ALargeFileIsReadWholeAndInFileOrder) {
    // Several megabytes, read in pieces side by side: every event once, in file order, whatever line break
    // (or undecodable line) sits next to a piece's edge.
    QByteArray bytes;
    const char* breaks[] = {"\n", "\r\n", "\xe2\x80\xa8", "\n\n", "\xc2\x85"};
    // Each event is followed by the next of the five breaks in turn. Every 997th event also gets a
    // line with a fractional time, 61 in all, which must be dropped without disturbing its
    // neighbours; as 997 is no multiple of 5, these lines come after each kind of break.
    for (int i = 0; i < 60000; ++i) {
        bytes += "{\"event\":\"e" + QByteArray::number(i) + "\",\"ts\":" + QByteArray::number(i) + "}";
        bytes += breaks[i % 5];
        if (i % 997 == 0) bytes += "{\"event\":\"bad\",\"ts\":0.5}\n";
    }
    writeFileBytes(file, bytes);
    const QList<Event> events = UsageAnalytics::readEvents(file);
    ASSERT_EQ(events.size(), 60000);
    for (int i = 0; i < events.size(); ++i)
        if (events[i].ts != i || events[i].event != QStringLiteral("e%1").arg(i)) FAIL() << "event " << i << " out of place";
    EXPECT_TRUE(UsageAnalytics::readEvents(dir.filePath("missing.jsonl")).isEmpty());
}

TEST_F(UsageAnalyticsTest, FailedWritesKeepTheEventsInFrontForTheNextFlush) {
    const ExpectedLog analyticsNotWritten(QStringLiteral("com.quorlin.HaldenCore.UsageAnalytics"),
                                          QStringLiteral("Failed to write analytics events"));
    // A folder where the file belongs: no write can succeed, whatever the rights of the test.
    QDir().mkpath(file);

    auto analytics = make();
    analytics->recordEvent("first");
    analytics->flush();
    // Both counts must be 1: the event of the failed write is in the buffer, and loading neither
    // loses it nor gives it twice.
    ASSERT_TRUE(waitUntil([&] { return analytics->loadEvents().size() == 1 && analytics->bufferedCount() == 1; }));
    analytics->recordEvent("second");
    analytics->flushSynchronously();
    // The synchronous flush fails as well and keeps both events, the older one in front.
    EXPECT_EQ(analytics->bufferedCount(), 2);
    QStringList names;
    for (const Event& e : analytics->loadEvents()) names << e.event;
    EXPECT_EQ(names, (QStringList{"first", "second"}));

    // With the folder out of the way the path can become a file, and one flush writes everything
    // kept so far together with the new event.
    ASSERT_TRUE(QDir(file).removeRecursively());
    analytics->recordEvent("third");
    analytics->flushSynchronously();
    EXPECT_EQ(analytics->bufferedCount(), 0);
    names.clear();
    for (const Event& e : analytics->loadEvents()) names << e.event;
    EXPECT_EQ(names, (QStringList{"first", "second", "third"}));
}

TEST_F(UsageAnalyticsTest, ClearDataDropsTheBufferAndTheFile) {
    auto analytics = make();
    analytics->recordEvent("old");
    analytics->flushSynchronously();
    analytics->recordEvent("buffered");
    analytics->clearData();
    EXPECT_EQ(analytics->bufferedCount(), 0);
    analytics->flushSynchronously(); // waits for the delete queued before it
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(analytics->loadEvents().isEmpty());
}

TEST_F(UsageAnalyticsTest, TheTimerFlushesPeriodically) {
    auto analytics = make(50);
    analytics->recordEvent("timed");
    // Nothing here calls flush, so the line can come only from the 50 ms timer.
    EXPECT_TRUE(waitUntil([&] { return lines().size() == 1; }, 3000));
    EXPECT_EQ(analytics->bufferedCount(), 0);
}

// Many background flushes in a row, then the quit-time flush: every line lands, whole and in order.
TEST_F(UsageAnalyticsTest, BackToBackFlushesLandInOrderAndTheQuitFlushCompletes) {
    auto analytics = make();
    for (int i = 0; i < 200; ++i) {
        analytics->recordEvent(QStringLiteral("event.%1").arg(i));
        // Flushes follow events 0, 3, 6 and so on up to 198, so event 199 is still in the buffer
        // for the synchronous flush, which also has to wait for the 67 before it.
        if (i % 3 == 0) analytics->flush();
    }
    analytics->flushSynchronously();
    const QList<QByteArray> written = lines();
    ASSERT_EQ(written.size(), 200);
    const auto events = analytics->loadEvents();
    for (int i = 0; i < events.size(); ++i) ASSERT_EQ(events[i].event, QStringLiteral("event.%1").arg(i));
}

} // namespace
