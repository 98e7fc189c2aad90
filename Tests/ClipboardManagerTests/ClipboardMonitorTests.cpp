#include "ClipboardManager/ClipboardMonitor.h"
#include "ClipboardManager/ClipboardStore.h"

#include "Support/ClipboardFixtures.h"
#include "HaldenCore/Core/Notifications.h"
#include "Support/FakePasteboard.h"
#include "Support/FakeWorkspace.h"
#include "Support/TestFolders.h"

#include <QCoreApplication>
#include <QSemaphore>
#include <QUrl>

#include <gtest/gtest.h>

using namespace ClipboardFixtures;

namespace {

// Each behaviour twice: the main thread reading the clipboard, and a worker reading it over a reader of its own.
class ClipboardMonitorTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        pasteboard->offersReader = GetParam();
        ClipboardMonitor::Services s;
        s.pasteboard = pasteboard;
        s.workspace = workspace;
        s.excludedApps = [this] { return excluded; };
        monitor = std::make_unique<ClipboardMonitor>(store, s);
    }
    // Another application copies; the monitor's next tick sees it and is done with it.
    void copy(const Pasteboard::Item& item) {
        pasteboard->setContents(item);
        monitor->poll();
        settle();
    }
    void settle() {
        QCoreApplication::processEvents();
        ASSERT_TRUE(waitUntil([&] { return !monitor->hasPendingLooks(); }, 5000));
    }
    void front(const QString& bundleId, const QString& name) { workspace->running = {{bundleId, name, true}}; }

    QTemporaryDir dir;
    ClipboardStore store{dir.path()};
    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    QStringList excluded;
    std::unique_ptr<ClipboardMonitor> monitor;
};

TEST_P(ClipboardMonitorTest, RecordsTheRichestKindWithTheFrontmostApplication) {
    const QByteArray png = image(3, 3), tiff = image(3, 3, "TIFF"), jpeg = image(3, 3, "JPEG");
    struct Case {
        const char* name;
        Pasteboard::Item item;
        ClipboardContentType type;
        QByteArray data;
        QString preview;
    };
    const Case cases[] = {
        {"plain text", {{"text/plain", "hello"}}, ClipboardContentType::plainText, "hello", "hello"},
        {"png wins over tiff and text", {{"text/plain", "t"}, {"image/tiff", tiff}, {"image/png", png}}, ClipboardContentType::image, png, "Image from Editor"},
        {"tiff kept as it is", {{"image/tiff", tiff}}, ClipboardContentType::image, tiff, "Image from Editor"},
        {"rtf over its plain text", {{"text/plain", "Bold"}, {"text/rtf", "{\\rtf1\\ansi {\\b Bold} move}"}}, ClipboardContentType::richText, "{\\rtf1\\ansi {\\b Bold} move}", "Bold move"},
    };
    front("org.example.Editor.desktop", "Editor");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        copy(c.item);
        ASSERT_TRUE(waitUntil([&] { return !store.entries().isEmpty() && store.entries()[0].data() == c.data; }, 2000));
        const ClipboardEntry& e = store.entries()[0];
        EXPECT_EQ(e.contentType, c.type);
        EXPECT_EQ(e.plainTextPreview, c.preview);
        EXPECT_EQ(e.sourceAppBundleId, "org.example.Editor.desktop");
        EXPECT_EQ(e.sourceAppName, "Editor");
    }
    EXPECT_EQ(store.entries().size(), 4) << "the plain flavour of rich text is not recorded apart";

    // Image types other than PNG and TIFF are stored as PNG.
    copy({{"image/jpeg", jpeg}});
    ASSERT_TRUE(waitUntil([&] { return store.entries().size() == 5; }, 2000)) << "converted on a worker";
    ASSERT_EQ(store.entries()[0].contentType, ClipboardContentType::image);
    EXPECT_TRUE(store.entries()[0].data().startsWith("\x89PNG"));
}

TEST_P(ClipboardMonitorTest, ACopyIsRecordedOnTheTurnAfterTheClipboardReportsIt) {
    monitor->stop();
    pasteboard->reportsChanges = true;
    monitor->start();
    pasteboard->copyFromElsewhere({{"text/plain", "first"}});
    EXPECT_TRUE(store.entries().isEmpty()) << "the look waits for the next event-loop turn";
    settle();
    ASSERT_EQ(store.entries().size(), 1);
    EXPECT_EQ(store.entries()[0].data(), "first");

    // Our own write is not recorded, though the clipboard reports it too.
    monitor->withoutCapturingChange([&] { pasteboard->copyFromElsewhere({{"text/plain", "ours"}}); });
    settle();
    EXPECT_EQ(store.entries().size(), 1);

    // Nothing is looked at once stopped.
    monitor->stop();
    pasteboard->copyFromElsewhere({{"text/plain", "after stop"}});
    settle();
    EXPECT_EQ(store.entries().size(), 1);
    EXPECT_FALSE(pasteboard->changed) << "the watch ends with the monitor";
}

TEST_P(ClipboardMonitorTest, CopiesReachTheHistoryInCopyOrderWhateverRunsOnAWorker) {
    // Rich text and large copies are finished on a worker; a small copy right after must not overtake them.
    const QByteArray large(ClipboardMonitor::workerThreshold + 1, 'x');
    for (const Pasteboard::Item& item : {Pasteboard::Item{{"text/rtf", "{\\rtf1\\ansi first}"}}, Pasteboard::Item{{"text/plain", "second"}},
                                         Pasteboard::Item{{"text/plain", large}}, Pasteboard::Item{{"text/plain", "fourth"}}}) {
        pasteboard->setContents(item);
        monitor->poll(); // no waiting in between
    }
    ASSERT_TRUE(waitUntil([&] { return store.entries().size() == 4; }, 2000));
    EXPECT_EQ(store.entries()[3].plainTextPreview, "first");
    EXPECT_EQ(store.entries()[2].data(), "second");
    EXPECT_EQ(store.entries()[1].data().size(), large.size());
    EXPECT_EQ(store.entries()[1].dataHash, ClipboardContent::digest(large));
    EXPECT_EQ(store.entries()[0].data(), "fourth");
}

// With the clipboard's owner known, the copy is credited to the application owning it, whatever is in front;
// an owner without a window of a known application (xclip in a terminal) credits nobody.
TEST_P(ClipboardMonitorTest, TheCopyIsCreditedToTheApplicationOwningTheClipboard) {
    std::optional<quint64> owner;
    ClipboardMonitor::Services s;
    s.pasteboard = pasteboard;
    s.workspace = workspace;
    s.clipboardOwnerWindow = [&] { return owner; };
    monitor = std::make_unique<ClipboardMonitor>(store, s);
    workspace->running = {{"org.gnome.Settings.desktop", "Text Editor Settings", true}, {"firefox.desktop", "Firefox", false}};
    workspace->windowsByApp = {{"org.gnome.Settings.desktop", {0x100001}}, {"firefox.desktop", {0x200001, 0x200007}}};
    const struct {
        const char* label;
        std::optional<quint64> owner;
        std::optional<QString> bundleId;
        std::optional<QString> name;
    } cases[] = {
        {"an application behind the one in front", 0x200007, "firefox.desktop", "Firefox"},
        {"the one in front", 0x100001, "org.gnome.Settings.desktop", "Text Editor Settings"},
        {"a window of no known application", 0x300001, std::nullopt, std::nullopt},
        {"xclip: no client window", std::nullopt, std::nullopt, std::nullopt},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        owner = c.owner;
        copy({{"text/plain", QByteArray("copy ") + QByteArray::number(++n)}});
        ASSERT_TRUE(waitUntil([&] { return store.entries().size() == n; }, 2000));
        EXPECT_EQ(store.entries()[0].sourceAppBundleId, c.bundleId);
        EXPECT_EQ(store.entries()[0].sourceAppName, c.name);
    }
}

TEST_P(ClipboardMonitorTest, ImageNamesFollowTheSource) {
    EXPECT_EQ(ClipboardMonitor::imagePreviewName(QString("org.flameshot.Flameshot.desktop"), QString("Flameshot")), "Screenshot");
    EXPECT_EQ(ClipboardMonitor::imagePreviewName(QString("org.gnome.Screenshot"), std::nullopt), "Screenshot");
    EXPECT_EQ(ClipboardMonitor::imagePreviewName(std::nullopt, std::nullopt), "Image");
    EXPECT_EQ(ClipboardMonitor::imagePreviewName(QString("x"), QString()), "Image");
    EXPECT_EQ(ClipboardMonitor::imagePreviewName(QString("x"), QString("GIMP")), "Image from GIMP");
    copy({{"image/png", image(2, 2)}});
    EXPECT_EQ(store.entries()[0].plainTextPreview, "Image") << "no application in front";
    EXPECT_FALSE(store.entries()[0].sourceAppBundleId);
}

TEST_P(ClipboardMonitorTest, FilesRecordAtMostTwentyTheLastNewest) {
    QByteArray list = "# comment\r\n";
    for (int i = 1; i <= 25; ++i) list += "file:///tmp/my%20file%20" + QByteArray::number(i) + ".txt\r\n";
    copy({{"text/uri-list", list}, {"text/plain", "/tmp/..."}});
    ASSERT_EQ(store.entries().size(), 20);
    EXPECT_EQ(store.entries()[0].plainTextPreview, "my file 20.txt");
    EXPECT_EQ(store.entries()[0].data(), "file:///tmp/my%20file%2020.txt");
    EXPECT_EQ(store.entries()[19].plainTextPreview, "my file 1.txt");

    copy({{"x-special/gnome-copied-files", "copy\nfile:///home/u/a.png"}});
    EXPECT_EQ(store.entries()[0].plainTextPreview, "a.png");
    EXPECT_EQ(store.entries()[0].contentType, ClipboardContentType::fileURL);
}

TEST_P(ClipboardMonitorTest, ConcealedTransientAndPasswordCopiesAreSkipped) {
    const Pasteboard::Item skipped[] = {
        {{"text/plain", "pw1"}, {"org.nspasteboard.ConcealedType", ""}},
        {{"text/plain", "pw2"}, {"org.nspasteboard.TransientType", "1"}},
        {{"text/plain", "pw3"}, {"x-kde-passwordManagerHint", "secret"}},
    };
    for (const auto& item : skipped) copy(item);
    EXPECT_TRUE(store.entries().isEmpty());
    copy({{"text/plain", "pw1"}});
    EXPECT_EQ(store.entries().size(), 1) << "the same content without the marker is a new change";
    copy({{"text/plain", "hint"}, {"x-kde-passwordManagerHint", "other"}});
    EXPECT_EQ(store.entries().size(), 2) << "only the value secret hides a copy";
}

TEST_P(ClipboardMonitorTest, SuppressionConsumesChangesUntilResume) {
    monitor->start();
    monitor->start();
    auto& centre = NotificationCenter::shared();
    centre.post(Notifications::clipboardMonitorSuppress);
    centre.post(Notifications::clipboardMonitorSuppress);
    copy({{"text/plain", "during"}});
    pasteboard->setContents({{"text/plain", "after last tick"}});
    centre.post(Notifications::clipboardMonitorResume); // one resume ends any number of suppressions
    monitor->poll();
    settle();
    EXPECT_TRUE(store.entries().isEmpty());
    copy({{"text/plain", "after"}});
    ASSERT_EQ(store.entries().size(), 1);
    EXPECT_EQ(store.entries()[0].plainTextPreview, "after");
    monitor->stop();
    centre.post(Notifications::clipboardMonitorSuppress);
    EXPECT_FALSE(monitor->isSuppressed) << "a stopped monitor hears nothing";
}

TEST_P(ClipboardMonitorTest, ExcludedApplicationsAndEarlierContentAreNotRecorded) {
    pasteboard->setContents({{"text/plain", "before"}});
    monitor = nullptr;
    SetUp();
    monitor->poll();
    settle();
    EXPECT_TRUE(store.entries().isEmpty()) << "content on the clipboard at creation is never recorded";
    excluded = {"org.keepassxc.KeePassXC"};
    front("org.keepassxc.KeePassXC.desktop", "KeePassXC");
    copy({{"text/plain", "secret"}});
    EXPECT_TRUE(store.entries().isEmpty());
    front("org.gnome.gedit.desktop", "Text Editor");
    copy({{"text/plain", "fine"}});
    EXPECT_EQ(store.entries().size(), 1);
    copy({});
    EXPECT_EQ(store.entries().size(), 1) << "an empty clipboard records nothing";
}

TEST_P(ClipboardMonitorTest, PreviewsKeepTwoHundredCharactersAndTheDataEverything) {
    QString long300;
    for (int i = 0; i < 300; ++i) long300 += (i % 2 ? QStringLiteral("e\u0301") : QStringLiteral("a")); // clusters
    copy({{"text/plain", long300.toUtf8()}});
    const ClipboardEntry& e = store.entries()[0];
    EXPECT_EQ(e.data(), long300.toUtf8());
    EXPECT_EQ(e.plainTextPreview, long300.left(300)) << "200 clusters are 300 code units here";
    EXPECT_EQ(ClipboardMonitor::leadingCharacters(QString(300, 'x'), 200).size(), 200);
}

// The worker reads what the clipboard's owner serves when it gets there; when we write the clipboard ourselves (or
// suppress the monitor to) meanwhile, those bytes may be ours, and the look is dropped.
class ClipboardMonitorWorkerTest : public ClipboardMonitorTest {};

TEST_P(ClipboardMonitorWorkerTest, AWorkersLookIsDroppedWhenWeWriteTheClipboardMeanwhile) {
    QSemaphore asked, answer;
    pasteboard->beforeRead = [&] {
        asked.release();
        answer.acquire();
    };
    const struct {
        const char* label;
        std::function<void()> meanwhile;
    } cases[] = {
        {"our write", [&] { monitor->withoutCapturingChange([&] { pasteboard->setContents({{"text/plain", "ours"}}); }); }},
        {"a suppression", [&] {
             monitor->start();
             NotificationCenter::shared().post(Notifications::clipboardMonitorSuppress);
             NotificationCenter::shared().post(Notifications::clipboardMonitorResume);
             monitor->stop();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        pasteboard->setContents({{"text/plain", "theirs"}});
        monitor->poll();
        ASSERT_TRUE(asked.tryAcquire(1, 5000)) << "the worker asks while the main thread goes on";
        c.meanwhile();
        answer.release();
        settle();
        EXPECT_TRUE(store.entries().isEmpty());
    }
    pasteboard->beforeRead = nullptr;
    copy({{"text/plain", "later"}});
    ASSERT_EQ(store.entries().size(), 1) << "the next copy is recorded again";
    EXPECT_EQ(store.entries()[0].data(), "later");
    EXPECT_EQ(pasteboard->mainThreadReads, 0) << "the main thread never read the clipboard";
}

INSTANTIATE_TEST_SUITE_P(Readers, ClipboardMonitorTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "OnAWorker" : "OnTheMainThread"; });
INSTANTIATE_TEST_SUITE_P(Readers, ClipboardMonitorWorkerTest, ::testing::Values(true));

} // namespace
