// A FIFO, a link to an endless device or a folder in place of file-index.cache: the cache is never read (nor
// waited on) and does not match, so the index is walked anew; the save does not replace what stands there.
#include "CommandPalette/FileSearch/FileIndexCacheCodec.h"
#include "FileTree.h"
#include "Support/FakeFileEvents.h"
#include "Support/SpecialFiles.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

TEST(FileIndexCacheSpecialFile, IsNotReadAndTheIndexIsWalkedAnew) {
    FileTree tree;
    tree.addAll({"one.txt", "sub/two.txt"});
    const struct {
        const char* label;
        std::function<bool(const QString&, std::unique_ptr<HeldFifo>&)> place;
    } cases[] = {
        {"a FIFO", [](const QString& path, std::unique_ptr<HeldFifo>& fifo) {
             fifo = std::make_unique<HeldFifo>(path);
             return fifo->made();
         }},
        {"a link to a zero device", [](const QString& path, std::unique_ptr<HeldFifo>&) { return makeEndlessFile(path); }},
        {"a folder", [](const QString& path, std::unique_ptr<HeldFifo>&) { return QDir().mkpath(path); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QTemporaryDir app;
        const QString cache = app.filePath("file-index.cache");
        std::unique_ptr<HeldFifo> fifo;
        ASSERT_TRUE(c.place(cache, fifo));
        EXPECT_FALSE(FileIndexCacheCodec::readFile(cache).has_value());

        FileIndex::Options options;
        options.cachePath = cache;
        options.fileEvents = std::make_shared<FakeFileEvents>();
        ManualScheduler scheduler;
        options.scheduler = scheduler.scheduler();
        FileIndex index(std::move(options));
        EXPECT_FALSE(index.loadMatchingCache({tree.root()}, {}, {}, {}));
        index.bootstrap({tree.root()}, {}, {}, {});
        EXPECT_EQ(index.count(), 3);
        EXPECT_FALSE(QFileInfo(cache).isFile()) << "the save replaced it";
        FileIndexCachePayload payload;
        payload.entries = EntryStoreBuilder().finish();
        EXPECT_FALSE(FileIndexCacheCodec::writeFile(cache, payload)) << "a save into it counts as done";
        if (fifo) {
            EXPECT_FALSE(fifo->released()) << "the cache's read or write waited on the FIFO";
        }
    }
}

} // namespace
