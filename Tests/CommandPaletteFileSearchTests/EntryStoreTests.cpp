/*
 * Builds entry stores from sample files and checks that every field, derived bit table and order
 * of entries comes back unchanged. Entries go into an EntryStoreBuilder, and finish() yields the
 * store that is read. Later stores are derived from earlier ones by appending, or by sharing
 * blocks and keeping chosen indices, and are compared with a plain vector built alongside.
 */
#include "FileTree.h"

#include <gtest/gtest.h>

namespace {

// Names of every shape the store treats apart: lower-case or not, beyond ASCII, longer than the short scorer
// takes, extensions longer than the store keeps a length for, dots in odd places, folders with extensions.
std::vector<FileIndexEntry> sampleEntries() {
    const QString longName = QString(300, QLatin1Char('n'));
    const QString longExtension = QStringLiteral("archive.") + QString(300, QLatin1Char('e'));
    return {makeEntry("/r/notes.txt", 1),
            makeEntry("/r/Report Final.PDF", 2.5),
            makeEntry("/r/Über Änderung.txt", -3),
            makeEntry("/r/" + longName, 4),
            makeEntry("/r/" + longName + ".Md", 5),
            makeEntry("/r/deep/" + longExtension, 6),
            makeEntry("/r/deep/trailing.", 7),
            makeEntry("/r/deep/.hidden", 8),
            makeEntry("/r/deep/Archive.tar.gz", 9),
            makeEntry("/r/Preview.app", 10, true),
            makeEntry("/toplevel", 11, true),
            makeEntry("/r/deep/x-ray_photo 2024.jpeg", 12)};
}

// Entries keep the order they are added in, so index i in the store matches index i in the vector.
std::shared_ptr<const EntryStore> storeOf(const std::vector<FileIndexEntry>& entries) {
    EntryStoreBuilder b;
    for (const FileIndexEntry& e : entries) b.addEntry(e);
    return b.finish();
}

TEST(EntryStore, KeepsEveryField) {
    const std::vector<FileIndexEntry> entries = sampleEntries();
    const auto store = storeOf(entries);
    ASSERT_EQ(store->size(), entries.size());
    EXPECT_EQ(store->entries(), entries);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The store hands out UTF-8 bytes, so they are turned back into QString before comparing;
        // for \"Über\" the byte and character counts differ.
        EXPECT_EQ(QString::fromStdString(std::string(store->name(i))), entries[i].name) << i;
        EXPECT_EQ(QString::fromStdString(std::string(store->lowerName(i))), entries[i].name.toLower()) << i;
        EXPECT_EQ(store->isDir(i), entries[i].isDir) << i;
    }
}

// The table has one row per character class, with one bit per entry in 64-bit words. Entry 5 is
// bit 5 of word 0, and entry 70 would be bit 6 of word 1; the twelve samples all fit in word 0.
TEST(EntryStore, BitTableHoldsEachNamesCharacters) {
    const std::vector<FileIndexEntry> entries = sampleEntries();
    const auto store = storeOf(entries);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // The bits describe the name without its extension, so a character found only in the
        // extension must not set one.
        const std::string noExt = entries[i].nameNoExt.toStdString();
        const std::uint64_t masks = EntryText::masks(noExt);
        for (int cls = 0; cls < 64; ++cls)
            EXPECT_EQ((store->bits(cls)[i / 64] >> (i % 64)) & 1, (masks >> cls) & 1) << entries[i].path.toStdString() << " class " << cls;
        // This row is set for names with characters beyond ASCII, such as the sample starting with
        // \"Ü\".
        EXPECT_EQ((store->bits(EntryStore::notAscii)[i / 64] >> (i % 64)) & 1, EntryText::isAscii(noExt) ? 0u : 1u) << i;
        const std::uint64_t pairs = EntryText::pairMask(noExt);
        for (int bucket = 0; bucket < 64; ++bucket)
            EXPECT_EQ((store->bits(EntryStore::holdsPair(bucket))[i / 64] >> (i % 64)) & 1, (pairs >> bucket) & 1) << i << " bucket " << bucket;
    }
}

TEST(EntryStore, DerivedStoresKeepTheirEntries) {
    const std::vector<FileIndexEntry> entries = sampleEntries();
    const auto first = storeOf(entries);

    EntryStoreBuilder joined; // sharing the first store's blocks, then copying a builder's
    joined.appendStore(*first);
    EntryStoreBuilder more;
    more.addEntry(makeEntry("/s/Extra File.txt", 20));
    // append() takes the other builder by move, so more is not used afterwards.
    joined.append(std::move(more));
    auto expected = entries;
    expected.push_back(makeEntry("/s/Extra File.txt", 20));
    EXPECT_EQ(joined.finish()->entries(), expected);

    EntryStoreBuilder kept; // every other entry kept, one added
    kept.shareBlocksOf(*first);
    std::vector<std::uint32_t> indices;
    std::vector<FileIndexEntry> keptEntries;
    // The indices are positions in the first store: 0, 2, 4, 6, 8 and 10 of twelve. With the added
    // entry the result holds seven.
    for (std::uint32_t i = 0; i < entries.size(); i += 2) {
        indices.push_back(i);
        keptEntries.push_back(entries[i]);
    }
    kept.keepFrom(*first, indices);
    kept.addEntry(makeEntry("/r/New One.txt", 30));
    keptEntries.push_back(makeEntry("/r/New One.txt", 30));
    EXPECT_EQ(kept.finish()->entries(), keptEntries);
}

TEST(EntryStore, ManyUpdatesKeepTheBlocksFew) {
    // Each update shares the blocks before it and adds one; past a limit the text is copied into a few again.
    auto store = storeOf(sampleEntries());
    std::vector<FileIndexEntry> expected = sampleEntries();
    for (int round = 0; round < 400; ++round) {
        EntryStoreBuilder b;
        b.shareBlocksOf(*store);
        // Keeping every index makes each round grow the store by exactly one entry, from 12 to 412
        // at the end.
        std::vector<std::uint32_t> all(store->size());
        for (std::uint32_t i = 0; i < all.size(); ++i) all[i] = i;
        b.keepFrom(*store, all);
        const FileIndexEntry added = makeEntry(QStringLiteral("/r/round %1/Item %1.txt").arg(round), round);
        b.addEntry(added);
        expected.push_back(added);
        store = b.finish();
        // Checked in each round, since a count taken only at the end could miss a peak. Adding a
        // block per round without ever merging would pass 130 long before round 400.
        ASSERT_LE(store->blockCount(), 130u) << round;
    }
    // Copying the text into fewer blocks must change neither the entries nor their order.
    EXPECT_EQ(store->entries(), expected);
}

} // namespace
