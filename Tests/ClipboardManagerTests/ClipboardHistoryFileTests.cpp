#include "ClipboardManager/ClipboardHistoryFile.h"
#include "ClipboardManager/ClipboardStore.h"

#include "Support/ClipboardFixtures.h"
#include "HaldenCore/Json/JsonCoding.h"
#include "Support/ChildTestRun.h"
#include "Support/LogCapture.h"
#include "Support/RecordingHUDPresenter.h"
#include "Support/SyncRecorder.h"
#include "Support/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <gtest/gtest.h>

#include <cerrno>

using namespace ClipboardFixtures;

namespace {

class ClipboardHistoryFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!ChildTestRun::role().isEmpty()) GTEST_SKIP() << "runs in the parent process only";
    }
    QString history() const { return dir.filePath("clipboard_history.json"); }
    QString blobs() const { return dir.filePath("clipboard_blobs"); }
    QJsonArray records() const { return QJsonDocument::fromJson(readFileBytes(history())).array(); }
    QStringList blobFiles() const { return QDir(blobs()).entryList(QDir::Files | QDir::Hidden, QDir::Name); }
    void save(const QList<ClipboardEntry>& entries) {
        ClipboardStore store{dir.path()};
        for (auto it = entries.crbegin(); it != entries.crend(); ++it) store.add(*it);
        store.saveToDisk();
        store.waitForFileWork();
    }
    // Loads into a fresh store and waits until the list is applied.
    std::unique_ptr<ClipboardStore> load() {
        auto store = std::make_unique<ClipboardStore>(dir.path());
        bool applied = false;
        store->loadFromDisk([&] { applied = true; });
        EXPECT_TRUE(waitUntil([&] { return applied; }));
        store->waitForFileWork();
        return store;
    }
    void writeRecords(const QJsonArray& array) { writeFileBytes(history(), QJsonDocument(array).toJson()); }

    QTemporaryDir dir;
};

QJsonObject record(const QString& id, const QString& type, const QJsonObject& extra = {}) {
    QJsonObject r{{"id", id}, {"contentType", type}, {"plainTextPreview", "p"},
                  {"createdAt", Json::secondsSinceReferenceDate(QDateTime::currentDateTimeUtc())},
                  {"isPinned", false}, {"isFavorite", false}};
    for (auto it = extra.begin(); it != extra.end(); ++it) r.insert(it.key(), it.value());
    return r;
}

QString newId() { return Json::newUuidText(); }

TEST_F(ClipboardHistoryFileTest, LargeAndImageEntriesBecomeOwnerOnlyBlobsAndKeysKeepTheirOrder) {
    const ClipboardEntry small = text(QByteArray(65536, 'a'));
    const ClipboardEntry large = text(QByteArray(65537, 'b'));
    const ClipboardEntry picture = entry(ClipboardContentType::image, "tiny");
    ClipboardEntry sourced(QUuid::createUuid(), ClipboardContentType::plainText, "s", "s", std::nullopt,
                           QString("org.gnome.gedit"), QString("Text Editor"), QDateTime::currentDateTimeUtc(), true, true);
    save({small, large, picture, sourced});

    const QJsonArray array = records();
    ASSERT_EQ(array.size(), 4);
    EXPECT_TRUE(array[0].toObject().contains("data"));
    EXPECT_FALSE(array[0].toObject().contains("blobName"));
    EXPECT_EQ(array[1].toObject().value("blobName").toString(), large.idText() + ".bin");
    EXPECT_FALSE(array[1].toObject().contains("data"));
    EXPECT_EQ(array[2].toObject().value("blobName").toString(), picture.idText() + ".bin");
    EXPECT_EQ(readFileBytes(blobs() + "/" + large.idText() + ".bin"), large.data());
    EXPECT_FALSE(array[0].toObject().contains("sourceAppName")) << "absent sources are left out, never null";

    const QByteArray text = readFileBytes(history());
    EXPECT_FALSE(text.contains('\n')) << "compact";
    const QByteArray last = text.mid(text.lastIndexOf("{\"id\""));
    QStringList order;
    for (const char* key : {"id", "contentType", "plainTextPreview", "data", "dataHash", "sourceAppBundleId",
                            "sourceAppName", "createdAt", "isPinned", "isFavorite"})
        order.append(QString::number(last.indexOf(QByteArray("\"") + key + "\":")));
    QStringList sorted = order;
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    EXPECT_EQ(order, sorted) << "keys in the record's own order";
    EXPECT_FALSE(order.contains("-1"));

    EXPECT_EQ(QFileInfo(history()).permissions() & 0x0077, 0) << "no group or other access";
    EXPECT_EQ(QFile::permissions(history()) & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser), 0);
    EXPECT_EQ(QFile::permissions(blobs()) & (QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther), 0);
}

TEST_F(ClipboardHistoryFileTest, SavedBlobBytesLeaveMemoryAndStillReadBack) {
    ClipboardStore store{dir.path()};
    const QByteArray big(100'000, 'k');
    store.add(text(big));
    store.add(text("small"));
    store.saveToDisk();
    store.waitForFileWork();
    EXPECT_TRUE(store.entries()[0].holdsBytes()) << "inline entries stay in memory";
    EXPECT_FALSE(store.entries()[1].holdsBytes());
    EXPECT_EQ(store.entries()[1].data(), big);
    EXPECT_EQ(store.entries()[1].dataSize(), big.size());
    store.add(text("newer")); // the next save skips the blob that exists
    store.saveToDisk();
    store.waitForFileWork();
    EXPECT_EQ(store.entries()[2].data(), big);
}

TEST_F(ClipboardHistoryFileTest, SaveRemovesBlobsOfDeletedEntriesAndStrayFiles) {
    ClipboardStore store{dir.path()};
    const ClipboardEntry keep = entry(ClipboardContentType::image, "keep");
    const ClipboardEntry gone = entry(ClipboardContentType::image, "gone");
    store.add(keep);
    store.add(gone);
    store.saveToDisk();
    store.waitForFileWork();
    ASSERT_EQ(blobFiles().size(), 2);
    writeFileBytes(blobs() + "/stray.txt", "x");
    QDir(blobs()).mkdir("stray-folder");
    store.remove(gone.id);
    store.waitForFileWork();
    EXPECT_EQ(blobFiles(), QStringList({keep.idText() + ".bin"}));
    EXPECT_FALSE(QFileInfo::exists(blobs() + "/stray-folder"));
    EXPECT_EQ(records().size(), 1);
}

TEST_F(ClipboardHistoryFileTest, RoundTripKeepsEveryFieldAndLeavesBlobBytesOnDisk) {
    ClipboardEntry sourced(QUuid::createUuid(), ClipboardContentType::richText, "rich", "{\\rtf1 x}", std::nullopt,
                           QString("org.kde.kate"), QString("Kate"),
                           QDateTime::fromMSecsSinceEpoch(1'700'000'000'123, Qt::UTC), true, true);
    const QByteArray png = image(10, 10);
    const ClipboardEntry picture = entry(ClipboardContentType::image, png);
    save({sourced, picture});
    auto store = load();
    ASSERT_EQ(store->entries().size(), 2);
    const ClipboardEntry& a = store->entries()[0];
    EXPECT_EQ(a.id, sourced.id);
    EXPECT_EQ(a.contentType, ClipboardContentType::richText);
    EXPECT_EQ(a.data(), sourced.data());
    EXPECT_EQ(a.sourceAppBundleId, sourced.sourceAppBundleId);
    EXPECT_EQ(a.sourceAppName, sourced.sourceAppName);
    EXPECT_EQ(a.createdAt, sourced.createdAt);
    EXPECT_TRUE(a.isPinned && a.isFavorite);
    const ClipboardEntry& b = store->entries()[1];
    EXPECT_FALSE(b.holdsBytes()) << "blob bytes stay in their file until used";
    EXPECT_EQ(b.dataSize(), png.size());
    EXPECT_EQ(b.data(), png);
    EXPECT_EQ(b.dataHash, picture.dataHash);
    EXPECT_FALSE(store->isDirty());
}

TEST_F(ClipboardHistoryFileTest, BadRecordsAreSkippedOneByOneAndTheFileIsKept) {
    const QString good = newId();
    writeRecords({record(newId(), "html"), record(good, "plainText", {{"data", "aGk="}}),
                  record("not-a-uuid", "plainText"), QJsonValue(3), record(newId(), "image", {{"blobName", "../../etc/passwd"}}),
                  record(newId(), "plainText", {{"data", "%%%"}})});
    const QByteArray original = readFileBytes(history());
    auto store = load();
    ASSERT_EQ(store->entries().size(), 1);
    EXPECT_EQ(store->entries()[0].idText(), good);
    EXPECT_EQ(store->entries()[0].data(), "hi");
    EXPECT_EQ(store->lastSkippedRecords(), 5);
    const QStringList copies = QDir(dir.path()).entryList({"clipboard_history.json.corrupt-*"});
    ASSERT_EQ(copies.size(), 1);
    EXPECT_EQ(readFileBytes(dir.filePath(copies[0])), original);
}

TEST_F(ClipboardHistoryFileTest, AnUnreadableDocumentLoadsNothingAndIsCopiedAside) {
    writeFileBytes(history(), "{not json");
    auto store = load();
    EXPECT_TRUE(store->entries().isEmpty());
    EXPECT_EQ(QDir(dir.path()).entryList({"clipboard_history.json.corrupt-*"}).size(), 1);
    EXPECT_EQ(readFileBytes(history()), "{not json") << "untouched until a save replaces it";
}

TEST_F(ClipboardHistoryFileTest, RecordsWithoutBytesCarryTheDigestOfNothing) {
    const QString a = newId();
    writeRecords({record(a, "plainText", {{"dataHash", "0000"}})});
    auto store = load();
    ASSERT_EQ(store->entries().size(), 1);
    EXPECT_TRUE(store->entries()[0].data().isEmpty());
    EXPECT_EQ(store->entries()[0].dataHash, ClipboardContent::digest({}));
}

TEST_F(ClipboardHistoryFileTest, RepairMovesInlineImagesAndForeignBlobNamesToTheirOwnFiles) {
    const QByteArray png = image(4, 4);
    const QString inlineImage = newId();
    const QString foreign = newId();
    QDir().mkpath(blobs());
    writeFileBytes(blobs() + "/old-name.bin", "foreign bytes");
    writeRecords({record(inlineImage, "image", {{"data", QString::fromLatin1(png.toBase64())}}),
                  record(foreign, "image", {{"blobName", "old-name.bin"}})});
    auto store = load();
    ASSERT_EQ(store->entries().size(), 2);
    EXPECT_EQ(store->entries()[1].data(), "foreign bytes");
    QStringList expected{inlineImage + ".bin", foreign + ".bin"};
    expected.sort();
    EXPECT_EQ(blobFiles(), expected) << "the old name is cleaned up";
    EXPECT_EQ(readFileBytes(blobs() + "/" + inlineImage + ".bin"), png);
    EXPECT_EQ(readFileBytes(blobs() + "/" + foreign + ".bin"), "foreign bytes");
    for (const QJsonValue& r : records()) EXPECT_FALSE(r.toObject().contains("data"));
}

TEST_F(ClipboardHistoryFileTest, SavesWaitForTheLoadAndStartInOrder) {
    save({text("from disk")});
    ClipboardStore store{dir.path()};
    bool applied = false;
    store.loadFromDisk([&] { applied = true; });
    store.add(text("before the load"));
    store.saveToDisk(); // held back: it would otherwise clean up against a list that is about to be replaced
    ASSERT_TRUE(waitUntil([&] { return applied; }));
    store.waitForFileWork();
    ASSERT_EQ(store.entries().size(), 1);
    EXPECT_EQ(store.entries()[0].plainTextPreview, "from disk");
    EXPECT_EQ(records().size(), 1);

    for (int i = 0; i < 20; ++i) {
        store.add(text("n" + QByteArray::number(i)));
        store.saveToDisk();
    }
    store.waitForFileWork();
    EXPECT_EQ(records().size(), 21) << "the last started save wrote last";
}

TEST_F(ClipboardHistoryFileTest, AFailedSaveIsRetriedByTheNextTick) {
    writeFileBytes(dir.filePath("clipboard_blobs"), "a file where the folder belongs");
    ClipboardStore store{dir.path()};
    store.add(entry(ClipboardContentType::image, "x"));
    store.saveToDisk();
    store.waitForFileWork();
    EXPECT_TRUE(store.isDirty());
    QFile::remove(dir.filePath("clipboard_blobs"));
    store.saveToDisk();
    store.waitForFileWork();
    EXPECT_FALSE(store.isDirty());
    EXPECT_EQ(blobFiles().size(), 1);
}

// A save that fails is tried again on a timer until one works, with no change needed; its message says so.
TEST_F(ClipboardHistoryFileTest, AFailedSaveIsTriedAgainOnATimerUntilOneWorks) {
    HaldenHUD display;
    RecordingHUDPresenter hud{display};
    LogCapture log("com.quorlin.ClipboardManager");
    ClipboardStore store{dir.path()};
    store.hud = &display;
    store.setRetryInterval(50);
    FailingSyncs disk;
    disk.failWith(ENOSPC);
    store.add(text("copied on a full disk"));
    store.saveToDisk(); // the autosave tick
    store.waitForFileWork();
    const int attempts = disk.attempts();
    ASSERT_TRUE(waitUntil([&] { return disk.attempts() >= attempts + 3; }, 10000)) << "tried again";
    EXPECT_FALSE(QFile::exists(history()));
    EXPECT_EQ(hud.messages, QStringList{"The clipboard history could not be saved. It is tried again every few seconds."});
    EXPECT_EQ(log.count("Could not save the clipboard history to " + history()), 1) << "the retries fail alike";

    disk.failWith(0);
    ASSERT_TRUE(waitUntil([&] { return records().size() == 1; }, 10000));
    EXPECT_FALSE(store.isDirty());
}

TEST_F(ClipboardHistoryFileTest, FailedSavesAreLoggedAndToldOnceUntilOneWorks) {
    HaldenHUD display;
    RecordingHUDPresenter hud{display};
    LogCapture log("com.quorlin.ClipboardManager");
    const QString told = ClipboardStore::saveFailureMessage;
    ClipboardStore store{dir.path()};
    store.hud = &display;
    auto save = [&](const QByteArray& image) {
        store.add(entry(ClipboardContentType::image, image));
        store.saveToDisk();
        store.waitForFileWork();
    };
    writeFileBytes(blobs(), "a file where the folder belongs");
    save("one");
    save("two");
    EXPECT_EQ(hud.messages, QStringList{told});
    EXPECT_EQ(log.count("Could not save the clipboard history to " + history()), 1) << "the second fails alike";

    QFile::remove(blobs());
    save("three");
    EXPECT_EQ(hud.messages.size(), 1) << "a success says nothing";
    QDir(blobs()).removeRecursively();
    writeFileBytes(blobs(), "in the way again");
    save("four");
    EXPECT_EQ(hud.messages, QStringList({told, told})) << "told again after the success in between";
}

// The child saves as fast as it can until it is killed.
TEST(ClipboardHistoryChild, SavesInATightLoop) {
    if (ChildTestRun::role() != "save-loop") GTEST_SKIP() << "runs as a child process";
    ClipboardStore store{qEnvironmentVariable("CLIPBOARD_TEST_FOLDER")};
    QByteArray big(70'000, 'z');
    for (int i = 0;; ++i) {
        big[i % big.size()] = char('a' + i % 26);
        store.add(i % 3 == 0 ? entry(ClipboardContentType::image, "img" + QByteArray::number(i)) : text(big + QByteArray::number(i)));
        if (i % 5 == 0 && !store.entries().isEmpty()) store.remove(store.entries().last().id);
        store.saveToDisk();
        store.waitForFileWork();
    }
}

TEST_F(ClipboardHistoryFileTest, KilledMidSaveTheFileAlwaysDecodesAndNamesOnlyWholeBlobs) {
    QProcessEnvironment env;
    env.insert("CLIPBOARD_TEST_FOLDER", dir.path());
    for (int round = 0; round < 12; ++round) {
        QProcess child;
        ChildTestRun::start(child, "ClipboardHistoryChild.SavesInATightLoop", "save-loop", env);
        ASSERT_TRUE(child.waitForStarted(5000));
        QThread::msleep(150 + QRandomGenerator::global()->bounded(250));
        child.kill();
        child.waitForFinished(5000);
        if (!QFile::exists(history())) continue;
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(readFileBytes(history()), &error);
        ASSERT_EQ(error.error, QJsonParseError::NoError) << "round " << round;
        ASSERT_TRUE(document.isArray());
        for (const QJsonValue& v : document.array()) {
            const QJsonObject r = v.toObject();
            if (!r.contains("blobName")) continue;
            const QByteArray bytes = readFileBytes(blobs() + "/" + r.value("blobName").toString());
            ASSERT_FALSE(bytes.isEmpty()) << "round " << round;
            ASSERT_EQ(ClipboardContent::digest(bytes), r.value("dataHash").toString()) << "round " << round;
        }
    }
}

} // namespace
