/*
 * Drives a usage tracker with a hand-set clock and checks its scores, its twenty-use limit, its
 * ranking bonus and its JSON file. Each recorded use is stamped with the clock's time, and the
 * score adds up what those uses are still worth at the current time. The persistence tests load
 * first, record, then save either synchronously or through the background path, where waiting is
 * needed before the result can be checked. The last test covers the file writer beneath it and the
 * permissions it gives.
 */
#include "CommandPalette/FrecencyTracker.h"
#include "CommandPalette/PaletteFiles.h"

#include "Support/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

constexpr double week = 604800.0;

// The returned function holds a pointer to this object, so a clock is declared before its tracker,
// outlives it and must not be moved. Changing now takes effect at the tracker's next reading.
struct Clock {
    double now = 1'700'000'000.0;
    FrecencyTracker::Clock function() {
        return [this] { return now; };
    }
};

TEST(FrecencyTracker, ScoresDecayWithAHalfLifeOfSevenDays) {
    struct Case {
        double age;
        int expected;
    };
    // A negative age records the use an hour ahead of the time of scoring. It must count as fresh,
    // 100, not as more than a new use.
    for (const Case c : {Case{0, 100}, Case{week, 50}, Case{2 * week, 25}, Case{-3600, 100}}) {
        Clock clock;
        FrecencyTracker tracker(QString(), clock.function());
        clock.now -= c.age;
        tracker.recordUsage(QStringLiteral("a"));
        clock.now += c.age;
        EXPECT_EQ(tracker.score(QStringLiteral("a")), c.expected) << "age " << c.age;
    }
    Clock clock;
    FrecencyTracker tracker(QString(), clock.function());
    EXPECT_EQ(tracker.score(QStringLiteral("never")), 0);
}

TEST(FrecencyTracker, KeepsTheNewestTwentyUses) {
    Clock clock;
    FrecencyTracker tracker(QString(), clock.function());
    for (int i = 0; i < 21; ++i) {
        clock.now += 1;
        tracker.recordUsage(QStringLiteral("a"));
    }
    const QList<double> dates = tracker.usages().value(QStringLiteral("a"));
    ASSERT_EQ(dates.size(), 20);
    EXPECT_EQ(dates.first(), 1'700'000'002.0); // the first use is gone
    // The ages run from 0 to 19 seconds, which costs about 0.02 points in all; 1999.98 becomes
    // 1999, so the sum is cut off, not rounded.
    EXPECT_EQ(tracker.score(QStringLiteral("a")), 1999); // twenty uses within seconds: just under 2000
}

TEST(FrecencyTracker, RankingBonusIsCappedByTheMatchScore) {
    Clock clock;
    FrecencyTracker tracker(QString(), clock.function());
    tracker.recordUsage(QStringLiteral("a"));
    clock.now -= week;
    tracker.recordUsage(QStringLiteral("a")); // a week old: 100 + 50
    clock.now += week;
    ASSERT_EQ(tracker.score(QStringLiteral("a")), 150);
    // The bonus is the smaller of score and match score, and never below zero: 150 against 80
    // gives 80, against 300 gives 150, against -5 gives 0.
    EXPECT_EQ(tracker.queryRankingBonus(QStringLiteral("a"), 80), 80);
    EXPECT_EQ(tracker.queryRankingBonus(QStringLiteral("a"), 300), 150);
    EXPECT_EQ(tracker.queryRankingBonus(QStringLiteral("a"), -5), 0);
}

TEST(FrecencyTracker, SavesAtQuitAndLoadsWhatWasSaved) {
    TemporaryAppFolder folder;
    const QString path = folder.file(QStringLiteral("frecency.json"));
    Clock clock;
    {
        FrecencyTracker tracker(path, clock.function());
        tracker.loadNow();
        tracker.recordUsage(QStringLiteral("app.firefox"));
        EXPECT_TRUE(tracker.saveSynchronously()); // no timer tick needed
        EXPECT_FALSE(tracker.isDirty());
    }
    const QJsonObject stored = QJsonDocument::fromJson(readFileBytes(path)).object();
    ASSERT_TRUE(stored.value(QStringLiteral("app.firefox")).isArray());
    EXPECT_FALSE(readFileBytes(path).contains('\n')); // compact

    FrecencyTracker reloaded(path, clock.function());
    clock.now += 5;
    // Nothing calls loadNow here, so the use lands while the stored one may still be on its way.
    // Merged, the two give 100 plus slightly under 100 for the one five seconds old, cut to 199.
    reloaded.recordUsage(QStringLiteral("app.firefox")); // before the load finished: merged, not lost
    ASSERT_TRUE(waitUntil([&] { return reloaded.isLoaded(); }));
    EXPECT_EQ(reloaded.usages().value(QStringLiteral("app.firefox")).size(), 2);
    EXPECT_EQ(reloaded.score(QStringLiteral("app.firefox")), 199);
}

TEST(FrecencyTracker, TimerSaveWritesOnlyAfterNewUses) {
    TemporaryAppFolder folder;
    const QString path = folder.file(QStringLiteral("frecency.json"));
    Clock clock;
    FrecencyTracker tracker(path, clock.function());
    tracker.loadNow();
    tracker.saveIfDirty();
    // Waiting for queued writes first gives the missing file meaning; checked at once, a write
    // still under way would go unnoticed.
    PaletteFiles::waitForWrites();
    EXPECT_FALSE(QFile::exists(path));
    tracker.recordUsage(QStringLiteral("x"));
    tracker.saveIfDirty();
    ASSERT_TRUE(waitUntil([&] { return QFile::exists(path) && !tracker.isDirty(); }));
}

TEST(FrecencyTracker, FailedSaveStaysDirty) {
    TemporaryAppFolder folder;
    // The file's folder is a plain file, so no write can succeed.
    writeFileBytes(folder.file(QStringLiteral("blocker")), "x");
    const QString path = folder.file(QStringLiteral("blocker/frecency.json"));
    Clock clock;
    FrecencyTracker tracker(path, clock.function());
    tracker.loadNow();
    tracker.recordUsage(QStringLiteral("x"));
    tracker.saveIfDirty();
    PaletteFiles::waitForWrites();
    ASSERT_TRUE(waitUntil([&] { return tracker.isDirty(); }));
    // The uses are still unsaved, so this tries the same impossible path again and reports the
    // failure by its return value.
    EXPECT_FALSE(tracker.saveSynchronously());
    EXPECT_TRUE(tracker.isDirty());
}

TEST(FrecencyTracker, MalformedFileIsMovedAsideNotOverwritten) {
    struct Case {
        const char* label;
        QByteArray content;
    };
    const Case cases[] = {
        {"textInsteadOfNumber", R"({"a":[1700000000.5],"b":[1700000000,"x"]})"},
        {"notAnObject", R"([1,2,3])"},
        {"notJson", "{{{"},
    };
    for (const Case& c : cases) {
        TemporaryAppFolder folder;
        const QString path = folder.file(QStringLiteral("frecency.json"));
        writeFileBytes(path, c.content);
        Clock clock;
        FrecencyTracker tracker(path, clock.function());
        tracker.loadNow();
        EXPECT_TRUE(tracker.usages().isEmpty()) << c.label; // one bad value loads nothing at all
        // The suffix is the clock's time in whole seconds, which the fixed clock makes
        // predictable.
        const QString aside = path + QStringLiteral(".corrupt-1700000000");
        EXPECT_EQ(readFileBytes(aside), c.content) << c.label;
        tracker.recordUsage(QStringLiteral("a"));
        ASSERT_TRUE(tracker.saveSynchronously());
        EXPECT_EQ(readFileBytes(aside), c.content) << c.label; // the bad copy survives the next save
    }
}

} // namespace

// The palette's own files: new ones and their folders owner-only under umask 022, replaced ones keep their mode.
TEST(PaletteFiles, NewFilesAreOwnerOnlyAndReplacedOnesKeepTheirMode) {
    // This mask alone would leave new files readable by group and others, so owner-only modes must
    // come from the writer itself.
    const mode_t previous = ::umask(022);
    TemporaryAppFolder folder;
    // Qt keeps owner, user, group and other in one hex digit each. On Unix the user digit
    // describes the current user, which is why ReadUser and WriteUser are expected beside the
    // owner's bits.
    auto mode = [](const QString& path) { return int(QFile::permissions(path) & 0x7777); };
    const QString path = folder.file("Palette/uses.json");
    ASSERT_TRUE(PaletteFiles::writeAtomically(path, "{}"));
    EXPECT_EQ(mode(path), int(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser));
    EXPECT_EQ(mode(folder.file("Palette")) & 0x0077, 0) << "the new folder is the owner's alone";
    QFile::setPermissions(path, QFile::permissions(path) | QFile::ReadGroup | QFile::ReadOther);
    const int widened = mode(path);
    ASSERT_TRUE(PaletteFiles::writeAtomically(path, "{\"a\":1}"));
    EXPECT_EQ(mode(path), widened);
    ::umask(previous);
}
