#include "CommandPalette/DownloadsPaste/DownloadsPasteModule.h"

#include "HaldenCore/Core/Notifications.h"
#include "Support/FakeFileEvents.h"
#include "Support/FakePasteboard.h"
#include "Support/TestFolders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

class DownloadsPasteTest : public ::testing::Test {
protected:
    void SetUp() override {
        clock.start();
        DownloadsPasteModule::Services s;
        s.pasteboard = pasteboard;
        s.fileEvents = events;
        s.downloadsFolder = dir.path();
        s.postPasteKeystroke = [this] { log.append({clock.elapsed(), "paste " + pastedFile()}); };
        s.post = [this](const QString& name) { log.append({clock.elapsed(), name.section('.', -1)}); };
        module = std::make_unique<DownloadsPasteModule>(s);
    }
    // A file modified `minutesAgo` minutes ago.
    void addFile(const QString& name, int minutesAgo, qint64 size = 10) {
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(size, 'x'));
        f.flush();
        f.setFileTime(QDateTime::currentDateTime().addSecs(-60 * minutesAgo), QFileDevice::FileModificationTime);
    }
    QString pastedFile() {
        for (const auto& [type, bytes] : pasteboard->contents())
            if (type == "text/uri-list") return QUrl::fromEncoded(bytes.trimmed()).fileName();
        return {};
    }
    QStringList listed() {
        QStringList names;
        for (const auto& f : DownloadsPasteModule::listFolder(dir.path())) names.append(f.url.fileName());
        return names;
    }
    struct Event {
        qint64 at;
        QString what;
    };
    QStringList what() const {
        QStringList list;
        for (const Event& e : log) list.append(e.what);
        return list;
    }

    QTemporaryDir dir;
    QElapsedTimer clock;
    QList<Event> log;
    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    std::shared_ptr<FakeFileEvents> events = std::make_shared<FakeFileEvents>();
    std::unique_ptr<DownloadsPasteModule> module;
};

TEST_F(DownloadsPasteTest, ListsVisibleFilesNewestFirst) {
    addFile("old.pdf", 120);
    addFile("new.zip", 1);
    addFile("mid.png", 30);
    addFile(".hidden", 0);
    QDir(dir.path()).mkdir("folder.app");
    EXPECT_EQ(listed(), QStringList({"new.zip", "mid.png", "old.pdf"}));
    EXPECT_TRUE(DownloadsPasteModule::listFolder(dir.path() + "/missing").isEmpty());
}

TEST_F(DownloadsPasteTest, BindingsAndItemsFollowTheFolder) {
    const auto bindings = module->registerShortcuts();
    ASSERT_EQ(bindings.size(), 18);
    EXPECT_EQ(bindings[0].id, "downloads.paste.1");
    EXPECT_EQ(bindings[0].modifiers.rawValue, 0x3C);
    EXPECT_EQ(bindings[9].displayName, "Paste Last 1 Downloads (Oldest First)");
    EXPECT_EQ(bindings[17].modifiers.rawValue, 0xFC);

    QList<CommandItem> items = module->commandPaletteItems();
    ASSERT_EQ(items.size(), 1) << "an empty folder still offers the first reverse paste";
    EXPECT_EQ(items[0].title, "Paste Last 1 Download (Oldest First)");

    addFile("report.pdf", 125, 2500);
    for (int i = 0; i < 10; ++i) addFile(QString("f%1.mkv").arg(i), 200 + i);
    items = module->commandPaletteItems();
    ASSERT_EQ(items.size(), 18);
    EXPECT_EQ(items[0].title, "Paste Download #1");
    EXPECT_EQ(items[0].subtitle, QString("report.pdf · %1 · 2 hours ago").arg(QLocale().formattedDataSize(2500, 1, QLocale::DataSizeSIFormat)));
    EXPECT_EQ(items[0].iconSystemName, "doc.richtext");
    EXPECT_EQ(items[1].iconSystemName, "film");
    EXPECT_EQ(items[0].actionId, "downloads.paste.1");
    EXPECT_EQ(items[0].id, "download." + dir.filePath("report.pdf"));
    EXPECT_EQ(items[10].title, "Paste Last 2 Downloads (Oldest First)");
    EXPECT_TRUE(items[0].shortcutHint.has_value());
}

TEST_F(DownloadsPasteTest, ReversePasteWritesEachFileBeforeItsKeyStrokeThenResumes) {
    addFile("a", 3);
    addFile("b", 2);
    addFile("c", 1);
    module->handleShortcut("downloads.pasteReverse.5");
    ASSERT_TRUE(waitUntil([&] { return what().contains("resume"); }, 3000));
    EXPECT_EQ(what(), QStringList({"suppress", "paste a", "paste b", "paste c", "resume"}));
    const qint64 start = log[0].at;
    EXPECT_NEAR(log[1].at - start, 150, 60);
    EXPECT_NEAR(log[3].at - start, 450, 80);
    EXPECT_NEAR(log[4].at - start, 950, 120);
    EXPECT_EQ(pastedFile(), "c") << "the newest stays on the clipboard";
}

// A busy window in front reads each paste late: the next file is written only once it has read this one, so that
// it pastes each file; one that never reads holds each step up for a second at most.
TEST_F(DownloadsPasteTest, ReversePasteWritesTheNextFileOnlyOnceTheWindowHasReadThisOne) {
    addFile("a", 3);
    addFile("b", 2);
    addFile("c", 1);
    const struct {
        const char* label;
        int readAfterMs; // after each key stroke; -1: never
        qint64 lastPasteAtLeastMs, lastPasteAtMostMs;
    } cases[] = {{"reads 300 ms late", 300, 2 * 350 + 100, 2 * 350 + 800}, {"never reads", -1, 2 * 1050 + 100, 2 * 1050 + 900}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        log.clear();
        clock.restart();
        QStringList readBeforeNextWrite;
        DownloadsPasteModule::Services s;
        s.pasteboard = pasteboard;
        s.downloadsFolder = dir.path();
        s.postPasteKeystroke = [&, readAfterMs = c.readAfterMs] {
            log.append({clock.elapsed(), "paste " + pastedFile()});
            pasteboard->readAfterWrite = false;
            if (readAfterMs >= 0) QTimer::singleShot(readAfterMs, [&] {
                readBeforeNextWrite.append(pastedFile());
                pasteboard->readAfterWrite = true;
            });
        };
        s.post = [&](const QString& name) { log.append({clock.elapsed(), name.section('.', -1)}); };
        DownloadsPasteModule late(s);
        late.handleShortcut("downloads.pasteReverse.3");
        ASSERT_TRUE(waitUntil([&] { return what().contains("resume"); }, 8000));
        EXPECT_EQ(what(), QStringList({"suppress", "paste a", "paste b", "paste c", "resume"}));
        if (c.readAfterMs >= 0) {
            EXPECT_EQ(readBeforeNextWrite.mid(0, 2), QStringList({"a", "b"})) << "each read its own file";
        }
        EXPECT_GE(log[3].at - log[0].at, c.lastPasteAtLeastMs);
        EXPECT_LE(log[3].at - log[0].at, c.lastPasteAtMostMs);
        pasteboard->readAfterWrite = true;
    }
}

TEST_F(DownloadsPasteTest, NumbersOutsideTheFilesOrRangeDoNothing) {
    addFile("a", 3);
    addFile("b", 2);
    addFile("c", 1);
    for (const char* ignored : {"downloads.paste.5", "downloads.paste.0", "downloads.paste.10", "downloads.paste.x",
                                "downloads.pasteReverse.0", "other.paste.1"})
        module->handleShortcut(ignored);
    QTest::qWait(100);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_EQ(pasteboard->writes, 0);

    module->handleShortcut("downloads.paste.+3");
    ASSERT_TRUE(waitUntil([&] { return what().contains("resume"); }, 2000));
    EXPECT_EQ(what(), QStringList({"suppress", "paste a", "resume"}));
}

TEST_F(DownloadsPasteTest, CopiesPostNothingSoTheHistoryRecordsThem) {
    module->copyDownloadToClipboard(dir.filePath("my file.txt"), false);
    EXPECT_EQ(pastedFile(), "my file.txt");
    module->copyDownloadToClipboard(dir.filePath("my file.txt"), true);
    EXPECT_EQ(pasteboard->plainText(), dir.filePath("my file.txt"));
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(DownloadsPasteTest, FolderEventsRefreshTheListInTheBackground) {
    module->activate();
    module->activate();
    EXPECT_EQ(events->liveWatches(), 1);
    ASSERT_TRUE(waitUntil([&] { return !module->isRefreshingInBackground(); }));
    addFile("arrived.txt", 0);
    events->deliver({FileEvent{dir.filePath("arrived.txt")}});
    events->deliver({FileEvent{dir.filePath("arrived.txt")}});
    ASSERT_TRUE(waitUntil([&] { return module->recentFiles().size() == 1 && !module->isRefreshingInBackground(); }));
    module->deactivate();
    EXPECT_EQ(events->liveWatches(), 0);
}

TEST(DownloadsRelativeAge, ReadsLikeASentence) {
    const QDateTime now = QDateTime::currentDateTime();
    EXPECT_EQ(DownloadsPasteModule::relativeAge(now.addSecs(-7200), now), "2 hours ago");
    EXPECT_EQ(DownloadsPasteModule::relativeAge(now.addSecs(-60), now), "1 minute ago");
    EXPECT_EQ(DownloadsPasteModule::relativeAge(now.addDays(-3), now), "3 days ago");
    EXPECT_EQ(DownloadsPasteModule::relativeAge(now.addSecs(120), now), "in 2 minutes");
}

} // namespace
