// The log viewer: parsing our log lines, the filters, the history window of the log file (range, rotated file, cut
// lines, blocks), following a real file as it grows, is cut and is rotated, and the viewer offscreen over a
// scripted log source: loading, live mode with its 500-entry window, filter and range changes, copying.
#include "Halden/Settings/Advanced/LogEntry.h"
#include "Halden/Settings/Advanced/LogSource.h"
#include "Halden/Settings/Advanced/LogViewerView.h"
#include "HaldenCore/Core/Logging.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Progress/QNSpinner.h"
#include "HaldenCore/UI/Settings/QNSegmentedControl.h"
#include "Support/FakeLogSource.h"
#include "Support/FakePasteboard.h"
#include "Support/TestFolders.h"

#include <QFile>
#include <QMutex>
#include <QSemaphore>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using Level = LogEntry::Level;

const QDateTime now(QDate(2024, 5, 6), QTime(14, 0));

// A log line written `secondsAgo` before `now`.
QString line(int secondsAgo, const QString& level, const QString& category, const QString& message) {
    return QString::fromLatin1(FileLogSource::timestampText(now.addSecs(-secondsAgo))) + u' ' + level + u' ' + category +
           QStringLiteral(": ") + message;
}

TEST(LogEntryParse, OurLineForm) {
    const QString ts = QStringLiteral("2024-05-06T13:59:58.123");
    const struct {
        QString line;
        bool parses;
        Level level;
        const char* subsystem;
        const char* category;
        const char* message;
    } cases[] = {
        {ts + QStringLiteral(" i"), false, Level::defaultLevel, "", "", ""}, // 25 characters
        {ts + QStringLiteral(" in"), true, Level::defaultLevel, "", "", "2024-05-06T13:59:58.123 in"},
        {ts + QStringLiteral(" debug com.quorlin.app.Shell: a"), true, Level::debug, "com.quorlin.app.Shell", "Shell", "a"},
        {ts + QStringLiteral(" info com.quorlin.app.Shell: b"), true, Level::info, "com.quorlin.app.Shell", "Shell", "b"},
        {ts + QStringLiteral(" warning com.quorlin.app.Shell: c"), true, Level::defaultLevel, "com.quorlin.app.Shell", "Shell", "c"},
        {ts + QStringLiteral(" error com.quorlin.app.Shell: d"), true, Level::error, "com.quorlin.app.Shell", "Shell", "d"},
        {ts + QStringLiteral(" fault com.quorlin.app.Shell: e"), true, Level::fault, "com.quorlin.app.Shell", "Shell", "e"},
        {ts + QStringLiteral(" Error com.quorlin.app.Shell: f"), true, Level::defaultLevel, "com.quorlin.app.Shell", "Shell", "f"},
        {ts + QStringLiteral(" info com.quorlin.HaldenCore.ConfigManager: saved"), true, Level::info,
         "com.quorlin.HaldenCore.ConfigManager", "ConfigManager", "saved"},
        {ts + QStringLiteral(" info com.quorlin.FileIndex: key: value: more"), true, Level::info, "com.quorlin.FileIndex",
         "FileIndex", "key: value: more"},
        {ts + QStringLiteral(" warning default: no category"), true, Level::defaultLevel, "default", "default", "no category"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const auto entry = LogEntry::parse(c.line);
        ASSERT_EQ(entry.has_value(), c.parses);
        if (!entry) continue;
        EXPECT_EQ(entry->raw, c.line);
        EXPECT_EQ(entry->timestamp(), ts);
        EXPECT_EQ(entry->level, c.level);
        EXPECT_EQ(entry->subsystem().toString().toStdString(), c.subsystem);
        EXPECT_EQ(entry->category().toString().toStdString(), c.category);
        EXPECT_EQ(entry->message().toString().toStdString(), c.message);
    }
    const QString same = ts + QStringLiteral(" info com.quorlin.app.Shell: x");
    EXPECT_NE(LogEntry::parse(same)->id, LogEntry::parse(same)->id);
    EXPECT_EQ(LogEntry::parse(same)->id.version(), QUuid::Random);
    EXPECT_EQ(LogEntry::parse(same)->id.variant(), QUuid::DCE);
    EXPECT_EQ(LogEntry::badgeText(Level::defaultLevel), QStringLiteral("\u00B7"));
}

TEST(LogEntryParse, FiltersSelectOnTheCategory) {
    const struct {
        const char* level;
        const char* category;
        bool all, window, errors;
    } cases[] = {
        {"info", "com.quorlin.app.Shell", true, false, false},
        {"error", "com.quorlin.app.Shell", true, false, true},
        {"fault", "com.quorlin.WindowManagement.Mover", true, true, true},
        {"debug", "com.quorlin.WindowManagement.Mover", true, true, false},
        {"error", "com.quorlin.WindowManagementX.Other", true, false, true},
        {"error", "qt.qpa.xcb", false, false, false},
        {"error", "com.quorlinx.Other", false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.category);
        const auto e = LogEntry::parse(line(0, QString::fromUtf8(c.level), QString::fromUtf8(c.category), QStringLiteral("m")));
        ASSERT_TRUE(e);
        EXPECT_EQ(LogFilters::matches(LogFilter::all, *e), c.all);
        EXPECT_EQ(LogFilters::matches(LogFilter::windowManagement, *e), c.window);
        EXPECT_EQ(LogFilters::matches(LogFilter::errorsOnly, *e), c.errors);
    }
}

// The history window of the log file.
class LogFileHistory : public ::testing::Test {
protected:
    TemporaryAppFolder folder;
    QString log = folder.file(QStringLiteral("Logs/quorlin.log"));
    FileLogSource source{log};
    void write(const QString& path, const QStringList& lines, const QByteArray& tail = "\n") {
        QDir().mkpath(QFileInfo(path).absolutePath());
        writeFileBytes(path, lines.join(u'\n').toUtf8() + tail);
    }
    QStringList messages(const QDateTime& since) {
        QStringList out;
        const auto lines = source.history(since);
        EXPECT_TRUE(lines.has_value());
        for (const QString& l : lines.value_or(QStringList()))
            out << (LogEntry::parse(l) ? LogEntry::parse(l)->message().toString() : l);
        return out;
    }
};

TEST_F(LogFileHistory, LinesOlderThanTheRangeAreLeftOut) {
    write(log, {line(600, "info", "com.quorlin.app.A", "ten minutes"), line(301, "info", "com.quorlin.app.A", "just outside"),
                line(299, "info", "com.quorlin.app.A", "just inside"), line(10, "info", "com.quorlin.app.A", "recent")});
    EXPECT_EQ(messages(now.addSecs(-300)), (QStringList{"just inside", "recent"}));
    EXPECT_EQ(messages(now.addSecs(-3600)).size(), 4);
    EXPECT_TRUE(messages(now.addSecs(1)).isEmpty());
}

TEST_F(LogFileHistory, ARangeReachingIntoTheRotatedFile) {
    write(Logging::rotatedFile(log), {line(900, "info", "com.quorlin.app.A", "too old"), line(500, "info", "com.quorlin.app.A", "rotated 1"),
                                      line(400, "info", "com.quorlin.app.A", "rotated 2")});
    write(log, {line(200, "info", "com.quorlin.app.A", "current 1"), line(100, "info", "com.quorlin.app.A", "current 2")});
    EXPECT_EQ(messages(now.addSecs(-600)), (QStringList{"rotated 1", "rotated 2", "current 1", "current 2"}));
    // A range within the current file does not open the rotated one.
    EXPECT_EQ(messages(now.addSecs(-150)), (QStringList{"current 2"}));
}

TEST_F(LogFileHistory, AFileCutInTheMiddleOfALine) {
    // The start was cut off and the last line is still being written: both are lines of their own, and the
    // fragment without a time stamp does not end the reading.
    write(log, {QStringLiteral("gment of an older line"), line(50, "info", "com.quorlin.app.A", "whole"),
                line(20, "info", "com.quorlin.app.A", "half writ")},
          "");
    EXPECT_EQ(messages(now.addSecs(-300)), (QStringList{"gment of an older line", "whole", "half writ"}));
    const auto lines = source.history(now.addSecs(-300));
    ASSERT_TRUE(lines);
    EXPECT_EQ(lines->last(), line(20, "info", "com.quorlin.app.A", "half writ"));
}

TEST_F(LogFileHistory, LongFilesAreReadAcrossBlocksFromTheEnd) {
    QStringList lines;
    for (int i = 0; i < 20000; ++i) lines << line(20000 - i, "info", "com.quorlin.app.A", QStringLiteral("n%1 ").arg(i) + QString(40, u'x'));
    write(log, lines);
    const auto recent = source.history(now.addSecs(-5000));
    ASSERT_TRUE(recent);
    ASSERT_EQ(recent->size(), 5000);
    EXPECT_EQ(recent->first(), lines[15000]);
    EXPECT_EQ(recent->last(), lines.last());
}

TEST_F(LogFileHistory, AMissingLogIsAReadError) {
    const auto lines = source.history(now);
    ASSERT_FALSE(lines);
    EXPECT_FALSE(lines.error().isEmpty());
}

TEST(LogFileFollow, AppendedCutAndRotatedFiles) {
    TemporaryAppFolder folder;
    const QString log = folder.file(QStringLiteral("quorlin.log"));
    writeFileBytes(log, "old line before following\n");
    FileLogSource source(log);
    QStringList received;
    auto follower = source.follow([&](const QStringList& lines) { received << lines; });
    const auto append = [&](const QByteArray& bytes) {
        QFile f(log);
        ASSERT_TRUE(f.open(QIODevice::Append));
        f.write(bytes);
    };
    append("first\nsecond part");
    ASSERT_TRUE(waitUntil([&] { return received.size() == 1; }));
    QTest::qWait(150);
    EXPECT_EQ(received, QStringList{"first"}) << "a line is handed on once it is whole";
    append(" and rest\n");
    ASSERT_TRUE(waitUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received.last(), QStringLiteral("second part and rest"));

    // Cut to nothing and written again: read from the start.
    writeFileBytes(log, "after the cut\n");
    ASSERT_TRUE(waitUntil([&] { return received.size() == 3; }));
    EXPECT_EQ(received.last(), QStringLiteral("after the cut"));

    // Rotated: the file moves aside and a new one takes its place.
    ASSERT_TRUE(QFile::rename(log, log + ".1"));
    writeFileBytes(log, "in the new file\n");
    ASSERT_TRUE(waitUntil([&] { return received.size() == 4; }));
    EXPECT_EQ(received.last(), QStringLiteral("in the new file"));

    follower.reset();
    append("after the end\n");
    QTest::qWait(200);
    EXPECT_EQ(received.size(), 4);
}

struct ViewerFixture {
    std::shared_ptr<FakeLogSource> source = std::make_shared<FakeLogSource>();
    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    std::unique_ptr<LogViewerView> view;

    explicit ViewerFixture(QStringList history = {}) {
        source->setAnswer([history](const QDateTime&) { return Result<QStringList, QString>(history); });
        view = std::make_unique<LogViewerView>(LogViewerView::Environment{source, pasteboard, [] { return now; }});
        view->resize(700, 340);
    }
    void show() {
        view->show();
        ASSERT_TRUE(waitUntil([&] { return !view->isLoading(); }));
    }
    QStringList messages() const {
        QStringList out;
        for (const LogEntry& e : view->entries()) out << e.message().toString();
        return out;
    }
    int historyRuns() { return int(source->historyRuns()); }
};

TEST(LogViewer, ShowsTheHistoryOfOurCategoriesWhenShown) {
    ViewerFixture f({line(100, "debug", "com.quorlin.app.A", "debug is in the history"), line(90, "info", "qt.qpa.xcb", "Qt's own"),
                     line(80, "error", "com.quorlin.app.B", "broke")});
    EXPECT_TRUE(f.view->entries().isEmpty());
    f.show();
    EXPECT_EQ(f.messages(), (QStringList{"debug is in the history", "broke"}));
    {
        QMutexLocker lock(&f.source->mutex);
        EXPECT_EQ(f.source->asked, QList<QDateTime>{now.addSecs(-300)}) << "5 minutes at first";
    }
    EXPECT_EQ(f.view->countLabel()->text(), QStringLiteral("2"));
    EXPECT_FALSE(f.view->countLabel()->isHidden());
    EXPECT_TRUE(f.view->placeholder()->isHidden());
    EXPECT_TRUE(f.view->spinner()->isHidden());

    f.view->copyEntries();
    EXPECT_EQ(f.pasteboard->plainText(), line(100, "debug", "com.quorlin.app.A", "debug is in the history") + u'\n' +
                                             line(80, "error", "com.quorlin.app.B", "broke"));
    f.view->clear();
    EXPECT_FALSE(f.view->placeholder()->isHidden());
    EXPECT_EQ(f.view->placeholder()->text(), LogViewerView::emptyText);
    EXPECT_TRUE(f.view->countLabel()->isHidden());
    f.view->copyEntries();
    EXPECT_EQ(f.pasteboard->plainText(), QStringLiteral("No log entries."));
}

TEST(LogViewer, AnUnreadableLogGivesOneRedEntry) {
    ViewerFixture f;
    f.source->setAnswer([](const QDateTime&) { return Result<QStringList, QString>(failure(QStringLiteral("Permission denied"))); });
    f.show();
    ASSERT_EQ(f.view->entries().size(), 1);
    const LogEntry& e = f.view->entries().first();
    EXPECT_EQ(e.message(), QStringLiteral("Error reading the log: Permission denied"));
    EXPECT_EQ(e.raw, e.message());
    EXPECT_EQ(e.category(), QStringLiteral("LogViewer"));
    EXPECT_TRUE(e.timestamp().isEmpty());
    EXPECT_EQ(e.level, Level::error);
}

TEST(LogViewer, WhileLoadingTheAreaIsBlankAndTheSpinnerTurns) {
    ViewerFixture f;
    QSemaphore gate;
    f.source->setAnswer([&](const QDateTime&) {
        gate.acquire();
        return Result<QStringList, QString>(QStringList());
    });
    f.view->show();
    EXPECT_TRUE(f.view->isLoading());
    EXPECT_FALSE(f.view->spinner()->isHidden());
    EXPECT_TRUE(f.view->placeholder()->isHidden());
    gate.release();
    ASSERT_TRUE(waitUntil([&] { return !f.view->isLoading(); }));
    EXPECT_TRUE(f.view->spinner()->isHidden());
    EXPECT_FALSE(f.view->placeholder()->isHidden());
}

TEST(LogViewer, LiveKeepsTheNewest500AndLeavesDebugOut) {
    QStringList history;
    for (int i = 0; i < 600; ++i) history << line(200, "info", "com.quorlin.app.A", QStringLiteral("h%1").arg(i));
    ViewerFixture f(history);
    f.show();
    EXPECT_EQ(f.view->entries().size(), 600) << "a history is kept whole";
    f.view->setLive(true);
    ASSERT_TRUE(waitUntil([&] { return !f.view->isLoading() && f.view->isFollowing(); }));
    EXPECT_FALSE(f.view->rangeControl()->isEnabled());
    EXPECT_FALSE(f.view->refreshButton()->isEnabled());
    f.source->push({line(0, "info", "com.quorlin.app.A", "s0")});
    ASSERT_EQ(f.view->entries().size(), 500) << "the first streamed entry cuts the list to the newest 500";
    EXPECT_EQ(f.view->entries().last().message(), QStringLiteral("s0"));
    EXPECT_EQ(f.view->entries().first().message(), QStringLiteral("h101"));

    f.view->clear();
    QStringList burst;
    for (int i = 1; i <= 501; ++i) burst << line(0, "info", "com.quorlin.app.A", QStringLiteral("s%1").arg(i));
    burst << line(0, "debug", "com.quorlin.app.A", "debug stays out") << line(0, "info", "qt.core", "not ours");
    f.source->push(burst);
    ASSERT_EQ(f.view->entries().size(), 500);
    EXPECT_EQ(f.view->entries().first().message(), QStringLiteral("s2"));
    EXPECT_EQ(f.view->entries().last().message(), QStringLiteral("s501"));

    // Off: the stream stops and the history is read again.
    const int runs = f.historyRuns();
    f.view->setLive(false);
    EXPECT_FALSE(f.view->isFollowing());
    ASSERT_TRUE(waitUntil([&] { return !f.view->isLoading(); }));
    EXPECT_EQ(f.historyRuns(), runs + 1);
    EXPECT_EQ(f.view->entries().size(), 600);
    f.source->push({line(0, "info", "com.quorlin.app.A", "too late")});
    EXPECT_EQ(f.view->entries().last().message(), QStringLiteral("h599"));
    EXPECT_TRUE(f.view->rangeControl()->isEnabled());
}

TEST(LogViewer, FilterAndRangeChangesWhileFollowing) {
    ViewerFixture f({line(30, "info", "com.quorlin.app.A", "info"), line(20, "error", "com.quorlin.app.A", "error")});
    f.show();
    f.view->setLive(true);
    ASSERT_TRUE(waitUntil([&] { return !f.view->isLoading(); }));
    f.source->push({line(0, "info", "com.quorlin.app.A", "streamed info")});
    EXPECT_EQ(f.messages(), (QStringList{"info", "error", "streamed info"}));

    // The filter empties the list at once, then the history and the stream come back with it.
    QSemaphore gate;
    f.source->setAnswer([&](const QDateTime&) {
        gate.acquire();
        return Result<QStringList, QString>(QStringList{line(30, "info", "com.quorlin.app.A", "info"),
                                                        line(20, "error", "com.quorlin.app.A", "error")});
    });
    f.view->filterControl()->click(2); // "Errors"
    EXPECT_EQ(f.view->filter(), LogFilter::errorsOnly);
    EXPECT_TRUE(f.view->entries().isEmpty());
    EXPECT_EQ(f.source->follows, 2);
    gate.release();
    ASSERT_TRUE(waitUntil([&] { return !f.view->isLoading(); }));
    EXPECT_EQ(f.messages(), QStringList{"error"});
    f.source->push({line(0, "info", "com.quorlin.app.A", "no"), line(0, "fault", "com.quorlin.app.A", "yes")});
    EXPECT_EQ(f.messages(), (QStringList{"error", "yes"}));

    // The range cannot change while live.
    const int runs = f.historyRuns();
    f.view->rangeControl()->click(3);
    EXPECT_EQ(f.view->timeRange(), LogTimeRange::fiveMin);
    EXPECT_EQ(f.historyRuns(), runs);
}

TEST(LogViewer, TwoQuickRangeChangesTheLastToFinishWins) {
    ViewerFixture f;
    f.show();
    QSemaphore slow;
    f.source->setAnswer([&](const QDateTime& since) {
        const bool isFifteen = since == now.addSecs(-900);
        if (isFifteen) slow.acquire();
        return Result<QStringList, QString>(QStringList{line(10, "info", "com.quorlin.app.A", isFifteen ? "15m" : "1h")});
    });
    f.view->rangeControl()->click(2); // 15m, held back
    f.view->rangeControl()->click(3); // 1h, answers at once
    EXPECT_EQ(f.view->timeRange(), LogTimeRange::oneHour);
    ASSERT_TRUE(waitUntil([&] { return f.messages() == QStringList{"1h"}; }));
    EXPECT_FALSE(f.view->isLoading()) << "the spinner goes with the first result";
    EXPECT_TRUE(f.view->spinner()->isHidden());
    slow.release();
    ASSERT_TRUE(waitUntil([&] { return f.messages() == QStringList{"15m"}; }));
}

TEST(LogViewer, ShownAgainItStartsAfresh) {
    ViewerFixture f({line(10, "info", "com.quorlin.app.A", "x")});
    f.show();
    f.view->setTimeRange(LogTimeRange::oneHour);
    f.view->setLive(true);
    ASSERT_TRUE(waitUntil([&] { return !f.view->isLoading(); }));
    f.view->hide();
    EXPECT_FALSE(f.view->isFollowing());
    f.show();
    EXPECT_FALSE(f.view->isLive());
    EXPECT_FALSE(f.view->isFollowing());
    EXPECT_EQ(f.view->timeRange(), LogTimeRange::fiveMin);
    EXPECT_EQ(f.view->filter(), LogFilter::all);
    EXPECT_TRUE(f.view->autoScroll());
    EXPECT_EQ(f.messages(), QStringList{"x"});
}

} // namespace
