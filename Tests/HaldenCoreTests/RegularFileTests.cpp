// The one reader of the files the application and the engine read at start: only a regular file of a bounded size
// is read; a FIFO, a device, a folder or a huge file is answered at once, unread.
#include "Platform/AtomicFile.h"
#include "Platform/RegularFile.h"

#include "Support/SpecialFiles.h"
#include "Support/TestFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Failure = RegularFile::Failure;

// GoogleTest builds a new fixture for each test, so every test starts with an empty folder, which
// QTemporaryDir removes afterwards.
class RegularFileTest : public ::testing::Test {
protected:
    QString file(const QString& name) const { return dir.filePath(name); }
    QStringList entries() const {
        // QDir::System is what makes FIFOs, sockets and broken links appear, and Hidden shows dot
        // files; without them a leftover could go unnoticed. Sorting by name allows comparison
        // with a fixed list.
        return QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }
    QTemporaryDir dir;
};

TEST_F(RegularFileTest, OnlyARegularFileWithinTheBoundIsRead) {
    // Exactly 8 bytes, the bound used below, so this shows that the limit is inclusive; huge.json
    // with 9 bytes is the first size refused.
    writeFileBytes(file("plain.json"), "12345678");
    writeFileBytes(file("empty.json"), "");
    ASSERT_TRUE(QFile::link(file("plain.json"), file("link.json")));
    ASSERT_TRUE(QFile::link(file("nowhere.json"), file("dangling.json")));
    ASSERT_TRUE(makeEndlessFile(file("zero.json")));
    ASSERT_TRUE(makeSparseFile(file("huge.json"), 9));
    ASSERT_TRUE(QDir().mkpath(file("folder.json")));
    // The socket and the FIFO must outlive the loop below, because closing the server removes its
    // socket file.
    QLocalServer socket;
    ASSERT_TRUE(socket.listen(file("socket.json")));
    HeldFifo fifo(file("fifo.json"));
    ASSERT_TRUE(fifo.made());
    ASSERT_TRUE(QFile::link(file("fifo.json"), file("fifo-link.json")));

    const struct {
        const char* name;
        std::optional<Failure> failure; // none: read
        QByteArray bytes;
    } cases[] = {
        {"plain.json", {}, "12345678"},
        {"empty.json", {}, ""},
        {"link.json", {}, "12345678"}, // a link to a regular file is the user's arrangement
        {"missing.json", Failure::missing, {}},
        {"dangling.json", Failure::missing, {}},
        {"zero.json", Failure::notRegular, {}},
        {"fifo.json", Failure::notRegular, {}},
        {"fifo-link.json", Failure::notRegular, {}},
        {"folder.json", Failure::notRegular, {}},
        {"socket.json", Failure::notRegular, {}},
        {"huge.json", Failure::tooLarge, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Links are judged by their target: link.json reads as plain.json does, a dangling link
        // counts as missing, and a link to a FIFO is refused like the FIFO.
        const auto read = RegularFile::read(file(c.name), 8);
        // The continue keeps the successful rows away from the code below, which dereferences the
        // failure they do not have.
        if (!c.failure) {
            ASSERT_TRUE(read.has_value()) << read.error().reason.toStdString();
            EXPECT_EQ(*read, c.bytes);
            continue;
        }
        ASSERT_FALSE(read.has_value());
        EXPECT_EQ(read.error().kind, *c.failure);
        // A missing file is not unusable: callers can tell "nothing there" from "something there
        // that cannot be read".
        EXPECT_EQ(read.error().isUnusable(), *c.failure == Failure::notRegular || *c.failure == Failure::tooLarge);
        // open() must refuse for the same reason as read(), so neither entry point gets round the
        // checks.
        const auto opened = RegularFile::open(file(c.name), 8);
        ASSERT_FALSE(opened.has_value());
        EXPECT_EQ(opened.error().kind, *c.failure);
    }
    EXPECT_EQ(RegularFile::read(file("huge.json"), 8).error().reason, "larger than 8 bytes");
    EXPECT_EQ(RegularFile::read(file("zero.json"), 8).error().reason, "not a regular file");
    // Checked after all the reads, since any one of them could have blocked on the FIFO.
    EXPECT_FALSE(fifo.released()) << "a read of the FIFO waited for a writer";
}

// Files of /proc give no size: the bound holds while reading, not only by the size the file claims.
TEST_F(RegularFileTest, AFileThatGivesNoSizeIsBoundedWhileItIsRead) {
    const auto whole = RegularFile::read(QStringLiteral("/proc/self/status"), 1024 * 1024);
    ASSERT_TRUE(whole.has_value());
    EXPECT_TRUE(whole->startsWith("Name:"));
    // Shows why the size cannot be relied on here: it is reported as 0 although the read above
    // returned text. A check of size alone would let the 16-byte read through.
    EXPECT_EQ(QFileInfo(QStringLiteral("/proc/self/status")).size(), 0);
    const auto cut = RegularFile::read(QStringLiteral("/proc/self/status"), 16);
    ASSERT_FALSE(cut.has_value());
    EXPECT_EQ(cut.error().kind, Failure::tooLarge);
}

TEST_F(RegularFileTest, AnOpenedFileCanBeMapped) {
    writeFileBytes(file("index.cache"), "bplist00");
    auto opened = RegularFile::open(file("index.cache"), 8);
    ASSERT_TRUE(opened.has_value());
    // The first dereference reaches the result's value, the second the QFile it points to.
    QFile& cache = **opened;
    uchar* mapped = cache.map(0, cache.size());
    ASSERT_NE(mapped, nullptr);
    // The length is given explicitly because mapped bytes have no terminating zero. The comparison
    // uses a copy and is finished before the unmapping.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(mapped), 8), "bplist00");
    cache.unmap(mapped);
}

// The link is moved, not what it points to; a copy set aside before is never replaced.
TEST_F(RegularFileTest, SetAsideMovesTheFileBesideItselfAndReplacesNothing) {
    ASSERT_TRUE(makeEndlessFile(file("tasks.json")));
    // The number passed in becomes the suffix of the new name, so the caller decides it and the
    // result can be predicted.
    const auto aside = RegularFile::setAside(file("tasks.json"), 1700000000);
    ASSERT_TRUE(aside.has_value()) << aside.error().toStdString();
    EXPECT_EQ(*aside, file("tasks.json.corrupt-1700000000"));
    // The moved entry is still a link to the device, so setting aside renamed the link and did not
    // copy or follow it.
    EXPECT_EQ(QFileInfo(*aside).symLinkTarget(), endlessDevice());
    EXPECT_FALSE(QFileInfo::exists(file("tasks.json")));

    writeFileBytes(file("tasks.json"), "second");
    // The same number gives the same target name, which is taken by now. The call must fail and
    // leave both the new file and the earlier copy as they were.
    EXPECT_FALSE(RegularFile::setAside(file("tasks.json"), 1700000000).has_value());
    EXPECT_EQ(readFileBytes(file("tasks.json")), "second");
    EXPECT_EQ(QFileInfo(*aside).symLinkTarget(), endlessDevice());
    EXPECT_FALSE(RegularFile::setAside(file("missing.json"), 1700000000).has_value());
}

// Today's writes rename over whatever is there: a FIFO, or what a link points to, would be replaced by a file.
TEST_F(RegularFileTest, TheAtomicWriterReplacesOnlyARegularFile) {
    // The link's target lives in a second folder, so it does not show up in the listing that
    // entries() gives at the end.
    QTemporaryDir elsewhere;
    HeldFifo fifo(file("history.json"));
    HeldFifo target(elsewhere.filePath("pipe"));
    ASSERT_TRUE(QFile::link(elsewhere.filePath("pipe"), file("linked.json")));
    ASSERT_TRUE(QDir().mkpath(file("folder.json")));
    for (const char* name : {"history.json", "linked.json", "folder.json"}) {
        SCOPED_TRACE(name);
        const auto written = AtomicFile::write(file(name), "{}");
        ASSERT_FALSE(written.has_value());
        EXPECT_EQ(written.error(), "not a regular file");
        EXPECT_FALSE(RegularFile::replaceable(file(name)));
    }
    writeFileBytes(file("plain.json"), "{}");
    // A name with nothing behind it is replaceable too, otherwise a first write could never
    // happen.
    for (const char* name : {"plain.json", "missing.json"}) EXPECT_TRUE(RegularFile::replaceable(file(name))) << name;
    // Both FIFOs must still be FIFOs after the refused writes, the one named directly and the one
    // reached through the link.
    EXPECT_EQ(RegularFile::read(file("history.json"), 8).error().kind, Failure::notRegular);
    EXPECT_EQ(RegularFile::read(elsewhere.filePath("pipe"), 8).error().kind, Failure::notRegular);
    // The full listing also shows that asking about missing.json did not create it.
    EXPECT_EQ(entries(), (QStringList{"folder.json", "history.json", "linked.json", "plain.json"})) << "no temporary file is left";
}

} // namespace
