/*
 * Tests the copying of a configuration file into a folder of backups and the pruning of that
 * folder. Each test that touches the disk works in its own TemporaryAppFolder. save answers on two
 * levels: the outer result says whether it failed, the inner optional whether there was a file to
 * copy, so **copy is the path of the new backup. The pruning tests fill the folder with files of
 * chosen ages, save once more, and look at what is left.
 */
#include "HaldenCore/Services/ConfigBackup.h"

#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace {

// Hidden files are included because the pruning test counts a dot file as an entry.
QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// Call this after the last write to the file, since writing sets the time anew. The file must be
// open for setFileTime, and ReadWrite opens it without cutting its contents.
void setModified(const QString& path, const QDateTime& time) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

TEST(ConfigBackup, CopiesIntoTheKindFolderUnderATimeStampedName) {
    TemporaryAppFolder app;
    const QString source = app.file("tool/default.yml");
    writeFileBytes(source, "matches: []\n");

    EXPECT_EQ(ConfigBackup::directory("Espanso"), app.path() + "/Backups/Espanso");
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const auto copy = ConfigBackup::save(source, "Espanso");
    ASSERT_TRUE(copy.has_value()) << copy.error().description().toStdString();
    ASSERT_TRUE(copy->has_value());

    const QFileInfo info(**copy);
    EXPECT_EQ(info.absolutePath(), app.path() + "/Backups/Espanso");
    const auto match = QRegularExpression("^(\\d{8}-\\d{6})-[0-9A-F]{6}-default\\.yml$").match(info.fileName());
    ASSERT_TRUE(match.hasMatch()) << info.fileName().toStdString();
    const QDateTime stamp = QDateTime::fromString(match.captured(1), "yyyyMMdd-HHmmss");
    // The name holds whole seconds, so the lower bound is cut to a whole second too. If the test
    // starts at 12:00:05.400, before is 12:00:04.400 and the bound is 12:00:04.000.
    EXPECT_GE(stamp, before.addMSecs(-before.time().msec()));
    EXPECT_LE(stamp, QDateTime::currentDateTime());
    EXPECT_EQ(readFileBytes(**copy), "matches: []\n");
}

TEST(ConfigBackup, NameUsesTheFixedLocaleTwentyFourHourClock) {
    // An evening hour tells the clocks apart: 21:07:09 must appear as 210709, not 090709.
    const QDateTime evening(QDate(2024, 3, 5), QTime(21, 7, 9));
    const QString name = ConfigBackup::backupName(evening, "config.kbd");
    EXPECT_TRUE(QRegularExpression("^20240305-210709-[0-9A-F]{6}-config\\.kbd$").match(name).hasMatch()) << name.toStdString();
    // The stamp yyyyMMdd-HHmmss takes 15 characters and a hyphen follows at index 15, so the six
    // random digits start at index 16. They keep two backups of one file made in the same second
    // from sharing a name.
    EXPECT_NE(name.mid(16, 6), ConfigBackup::backupName(evening, "config.kbd").mid(16, 6)) << "random part differs";
}

TEST(ConfigBackup, MissingFileGivesNoneAndCreatesNothing) {
    TemporaryAppFolder app;
    const auto copy = ConfigBackup::save(app.file("absent.yml"), "Kanata");
    ASSERT_TRUE(copy.has_value());
    // A missing source is a success without a copy, not an error. The Backups folder must not
    // appear either, so the source has to be checked before the folder is made.
    EXPECT_FALSE(copy->has_value());
    EXPECT_FALSE(QFileInfo::exists(app.file("Backups")));
}

TEST(ConfigBackup, SymbolicLinkCopiesTheFileItPointsTo) {
    TemporaryAppFolder app;
    writeFileBytes(app.file("real/kanata.kbd"), "(defcfg)");
    ASSERT_TRUE(QFile::link(app.file("real/kanata.kbd"), app.file("link.kbd")));
    const auto copy = ConfigBackup::save(app.file("link.kbd"), "Kanata", app.file("custom"));
    ASSERT_TRUE(copy && *copy);
    // The name comes from the file behind the link, not from link.kbd. The copy is a regular file,
    // so later edits of the original do not reach it.
    EXPECT_TRUE(QFileInfo(**copy).fileName().endsWith("-kanata.kbd"));
    EXPECT_FALSE(QFileInfo(**copy).isSymLink());
    EXPECT_EQ(readFileBytes(**copy), "(defcfg)");
}

TEST(ConfigBackup, FolderThatCannotBeCreatedIsAnError) {
    TemporaryAppFolder app;
    writeFileBytes(app.file("source.yml"), "x");
    // A regular file cannot contain a folder, so creating blocker/sub fails whatever rights the
    // test runs with.
    writeFileBytes(app.file("blocker"), "a file where the folder should go");
    const auto copy = ConfigBackup::save(app.file("source.yml"), "Espanso", app.file("blocker/sub"));
    EXPECT_FALSE(copy.has_value());
}

TEST(ConfigBackup, KeepsTheTwentyNewestEntriesOfTheFolder) {
    TemporaryAppFolder app;
    const QString folder = app.file("Backups/Kanata");
    writeFileBytes(app.file("config.kbd"), "new");
    // Twenty older entries, the oldest a dot file whose name sorts first.
    const QDateTime base = QDateTime::currentDateTime().addDays(-1);
    // With this file the folder holds 20 entries and the new copy makes 21, so one must go. If
    // hidden files were not counted, there would be 20 after saving and .oldest would stay.
    writeFileBytes(folder + "/.oldest", "x");
    setModified(folder + "/.oldest", base);
    for (int i = 1; i < 20; ++i) {
        // The number is padded to two digits, so i = 7 gives 20000101-000007. Names and
        // modification times then run in the same order.
        const QString path = folder + QStringLiteral("/20000101-0000%1-AAAAAA-config.kbd").arg(i, 2, 10, QLatin1Char('0'));
        writeFileBytes(path, "old");
        setModified(path, base.addSecs(i));
    }
    ASSERT_EQ(entries(folder).size(), 20);

    const auto copy = ConfigBackup::save(app.file("config.kbd"), "Kanata");
    ASSERT_TRUE(copy && *copy);
    const QStringList left = entries(folder);
    EXPECT_EQ(left.size(), ConfigBackup::keepCount);
    EXPECT_FALSE(left.contains(".oldest"));
    EXPECT_TRUE(left.contains(QFileInfo(**copy).fileName()));
}

// When the clock goes back an hour, a new copy's local time stamp sorts below copies made just before.
// Pruning by name would delete the newest copy; it must delete the oldest.
TEST(ConfigBackup, PruningFollowsModificationTimeNotLocalTimeNames) {
    TemporaryAppFolder app;
    const QString folder = app.file("Backups/Espanso");
    writeFileBytes(app.file("base.yml"), "newest");
    const QDateTime now = QDateTime::currentDateTime();
    // Entries made in the hour before the change carry names an hour ahead of the new copy.
    const QString ahead = now.addSecs(3600).toString("yyyyMMdd-HHmmss");
    for (int i = 0; i < 20; ++i) {
        // The suffix runs from A00000 to A00013 in hexadecimal, and the stamp is an hour ahead, so
        // these 20 names all sort after the new copy's name.
        const QString path = folder + QStringLiteral("/%1-%2-base.yml").arg(ahead).arg(QString::number(0xA00000 + i, 16).toUpper());
        writeFileBytes(path, "older");
        // The times run from 100 to 81 seconds ago, which makes A00000 the oldest entry and the
        // one to be removed.
        setModified(path, now.addSecs(-100 + i));
    }
    const QString oldestName = QStringLiteral("%1-A00000-base.yml").arg(ahead);

    const auto copy = ConfigBackup::save(app.file("base.yml"), "Espanso");
    ASSERT_TRUE(copy && *copy);
    const QStringList left = entries(folder);
    EXPECT_EQ(left.size(), 20);
    EXPECT_TRUE(left.contains(QFileInfo(**copy).fileName())) << "the newest copy survives";
    EXPECT_FALSE(left.contains(oldestName)) << "the oldest copy goes";
}

} // namespace
