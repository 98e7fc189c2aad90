#include "ClipboardManager/ClipboardStore.h"

#include "Support/ClipboardFixtures.h"
#include "Support/TestFolders.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

using namespace ClipboardFixtures;

namespace {

QStringList previews(const ClipboardStore& store) {
    QStringList list;
    for (const ClipboardEntry& e : store.entries()) list.append(e.plainTextPreview);
    return list;
}

class ClipboardStoreTest : public ::testing::Test {
protected:
    QTemporaryDir folder;
    ClipboardStore store{folder.path()};
};

TEST(ClipboardEntry, DigestIsTheLowerCaseSha256OfTheBytesAlone) {
    const ClipboardEntry empty = text("");
    EXPECT_EQ(empty.dataHash, "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(text("abc").dataHash, "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    QByteArray image(10 << 20, '\0'); // an image's worth of bytes, not a multiple of the block size
    image.chop(3);
    for (qsizetype i = 0; i < image.size(); ++i) image[i] = char(i * 31 + i / 4096);
    EXPECT_EQ(ClipboardContent::digest(image), QString::fromLatin1(QCryptographicHash::hash(image, QCryptographicHash::Sha256).toHex()));
    const ClipboardEntry given(QUuid::createUuid(), ClipboardContentType::plainText, "p", "abc", QString("kept"),
                               std::nullopt, std::nullopt, QDateTime::currentDateTimeUtc(), false, false);
    EXPECT_EQ(given.dataHash, "kept") << "a given digest is stored unchanged";
    EXPECT_EQ(ClipboardContent::fromRawValue("html"), std::nullopt);
    EXPECT_EQ(ClipboardContent::fromRawValue("fileURL"), ClipboardContentType::fileURL);
}

TEST(ClipboardEntry, CodedFormRoundTripsAndToleratesAMissingDigest) {
    const ClipboardEntry sourced(QUuid::createUuid(), ClipboardContentType::image, "Image", "bytes", std::nullopt,
                                 QString("org.gimp.GIMP"), QString("GIMP"),
                                 QDateTime::fromMSecsSinceEpoch(1'700'000'000'500, Qt::UTC), true, false);
    const auto back = ClipboardEntry::fromJson(sourced.toJson());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->id, sourced.id);
    EXPECT_EQ(back->data(), "bytes");
    EXPECT_EQ(back->createdAt, sourced.createdAt);
    EXPECT_EQ(back->sourceAppName, "GIMP");
    EXPECT_TRUE(back->isPinned);

    QJsonObject bare = text("abc").toJson();
    EXPECT_FALSE(bare.contains("sourceAppName"));
    EXPECT_TRUE(bare.contains("dataHash"));
    bare.remove("dataHash");
    EXPECT_EQ(ClipboardEntry::fromJson(bare)->dataHash, ClipboardContent::digest("abc"));
    bare.insert("contentType", "html");
    EXPECT_FALSE(ClipboardEntry::fromJson(bare));
}

TEST_F(ClipboardStoreTest, TwinsMoveToTheFrontWithoutTrimmingAndKindsKeepThemApart) {
    store.add(text("a"));
    store.add(text("b"));
    const ClipboardEntry again = text("a");
    EXPECT_FALSE(store.add(again));
    EXPECT_EQ(previews(store), QStringList({"a", "b"}));
    EXPECT_EQ(store.entries().first().id, again.id) << "the new entry replaces the old one whole";
    EXPECT_TRUE(store.add(entry(ClipboardContentType::richText, "a")));
    EXPECT_EQ(store.entries().size(), 3) << "the same bytes as another kind are no twin";

    // A pinned twin is replaced by the unpinned copy at the front.
    ClipboardStore pinnedStore{folder.path() + "/other"};
    pinnedStore.add(text("x", true));
    pinnedStore.add(text("y"));
    pinnedStore.add(text("x"));
    EXPECT_EQ(previews(pinnedStore), QStringList({"x", "y"}));
    EXPECT_FALSE(pinnedStore.entries().first().isPinned);
}

TEST_F(ClipboardStoreTest, TrimDropsTheOldestUnpinnedEntriesBeyondTheHistorySize) {
    struct Case {
        const char* name;
        int pinned;
        int unpinned;
        int expectedSize;
        int expectedUnpinned;
        const char* dropped;
    };
    const Case cases[] = {
        {"full of unpinned", 0, 100, 100, 100, "u0"},
        {"one pinned among them", 99, 1, 100, 1, "u0"},
        {"only pinned beyond the limit", 100, 0, 100, 0, "new"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClipboardStore s{folder.path() + "/" + c.name};
        s.setLimits(10, 30); // clamped to the smallest history size, 100
        ASSERT_EQ(s.historySize(), 100);
        for (int i = 0; i < c.pinned; ++i) s.add(text("p" + QByteArray::number(i), true));
        for (int i = 0; i < c.unpinned; ++i) s.add(text("u" + QByteArray::number(i)));
        s.add(text("new"));
        int unpinned = 0;
        for (const ClipboardEntry& e : s.entries()) unpinned += e.isPinned ? 0 : 1;
        EXPECT_EQ(s.entries().size(), c.expectedSize);
        EXPECT_EQ(unpinned, c.expectedUnpinned);
        EXPECT_FALSE(previews(s).contains(c.dropped)) << "the oldest unpinned entry went first";
        for (int i = 0; i < c.pinned; ++i) {
            bool found = false;
            for (const ClipboardEntry& e : s.entries()) found = found || e.plainTextPreview == "p" + QString::number(i);
            EXPECT_TRUE(found) << "pinned entry " << i << " stays";
        }
    }
}

TEST_F(ClipboardStoreTest, LimitsAreClampedAndTheLargerSizeHoldsMore) {
    store.setLimits(5000, 0);
    EXPECT_EQ(store.historySize(), 2000);
    EXPECT_EQ(store.retentionDays(), 1);
    store.setLimits(150, 400);
    EXPECT_EQ(store.retentionDays(), 365);
    for (int i = 0; i < 160; ++i) store.add(text(QByteArray::number(i)));
    EXPECT_EQ(store.entries().size(), 150);
    EXPECT_EQ(store.entries().last().plainTextPreview, "10");
}

TEST_F(ClipboardStoreTest, RetentionDropsOldUnpinnedEntriesOnly) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    store.setLimits(500, 7);
    store.add(entry(ClipboardContentType::plainText, "old", false, "old", now.addDays(-8)));
    store.add(entry(ClipboardContentType::plainText, "old pinned", true, "old pinned", now.addDays(-30)));
    store.add(entry(ClipboardContentType::plainText, "recent", false, "recent", now.addDays(-6)));
    store.saveToDisk();
    store.waitForFileWork();
    ASSERT_FALSE(store.isDirty());
    EXPECT_TRUE(store.applyRetention(now));
    EXPECT_EQ(previews(store), QStringList({"recent", "old pinned"}));
    EXPECT_TRUE(store.isDirty());
    EXPECT_FALSE(store.applyRetention(now));
}

TEST_F(ClipboardStoreTest, RecentEntriesCountUnpinnedOnesFromOne) {
    store.add(text("C"));
    store.add(text("P", true));
    store.add(text("B"));
    store.add(text("A"));
    EXPECT_EQ(store.recentEntry(1)->plainTextPreview, "A");
    EXPECT_EQ(store.recentEntry(3)->plainTextPreview, "C");
    EXPECT_FALSE(store.recentEntry(0));
    EXPECT_FALSE(store.recentEntry(4));
    EXPECT_EQ(store.pinnedEntries().size(), 1);

    ClipboardStore onlyPinned{folder.path() + "/pinned"};
    onlyPinned.add(text("P", true));
    EXPECT_FALSE(onlyPinned.recentEntry(1));
}

TEST_F(ClipboardStoreTest, EditsWriteAtOnceExceptForUnknownToggles) {
    const ClipboardEntry a = text("a");
    store.add(a);
    store.add(entry(ClipboardContentType::plainText, "fav", false));
    store.saveToDisk();
    store.waitForFileWork();
    QFile::remove(store.historyFilePath());

    store.togglePin(QUuid::createUuid());
    store.waitForFileWork();
    EXPECT_FALSE(QFile::exists(store.historyFilePath())) << "an unknown id writes nothing";

    store.togglePin(a.id);
    store.waitForFileWork();
    EXPECT_TRUE(QFile::exists(store.historyFilePath()));
    EXPECT_TRUE(store.entry(a.id)->isPinned);

    QFile::remove(store.historyFilePath());
    store.remove(QUuid::createUuid());
    store.waitForFileWork();
    EXPECT_TRUE(QFile::exists(store.historyFilePath())) << "remove writes even when nothing matched";

    store.clear();
    EXPECT_EQ(previews(store), QStringList({"a"})) << "clear keeps the pinned entries, favourites are not protected";
}

} // namespace
