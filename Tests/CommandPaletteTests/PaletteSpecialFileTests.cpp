// A FIFO or a link to an endless device in place of frecency.json or palette-history.json: never read (nor waited
// on); the frecency file is moved aside as a malformed one is, the history starts empty.
#include "CommandPalette/FrecencyTracker.h"
#include "PaletteTestSupport.h"

#include "Support/SpecialFiles.h"
#include "Support/TestFolders.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using Place = std::function<bool(const QString&, std::unique_ptr<HeldFifo>&)>;

// A place function returns whether the special file could be made. The FIFO is handed to the
// caller, who keeps it for the length of the test; the link leaves the pointer null, so the FIFO
// check is skipped for it.
const struct {
    const char* label;
    Place place;
} stands[] = {
    {"a FIFO", [](const QString& path, std::unique_ptr<HeldFifo>& fifo) {
         fifo = std::make_unique<HeldFifo>(path);
         return fifo->made();
     }},
    {"a link to a zero device", [](const QString& path, std::unique_ptr<HeldFifo>&) { return makeEndlessFile(path); }},
};

TEST(PaletteSpecialFile, FrecencyIsMovedAsideUnreadAndSavedAnew) {
    for (const auto& stand : stands) {
        SCOPED_TRACE(stand.label);
        TemporaryAppFolder folder;
        const QString path = folder.file(QStringLiteral("frecency.json"));
        std::unique_ptr<HeldFifo> fifo;
        ASSERT_TRUE(stand.place(path, fifo));
        // The fixed clock makes the name of the file moved aside predictable: it ends in
        // ".corrupt-1700000000".
        FrecencyTracker tracker(path, [] { return 1700000000.0; });
        tracker.loadNow();
        EXPECT_TRUE(tracker.usages().isEmpty());
        // Existing without being a regular file shows that the FIFO or link itself was renamed. A
        // copy of its content would be a regular file.
        EXPECT_FALSE(QFileInfo(path + QStringLiteral(".corrupt-1700000000")).isFile()) << "moved, not copied";
        EXPECT_TRUE(QFileInfo(path + QStringLiteral(".corrupt-1700000000")).exists());
        tracker.recordUsage(QStringLiteral("app.firefox"));
        ASSERT_TRUE(tracker.saveSynchronously());
        EXPECT_TRUE(QFileInfo(path).isFile());
        if (fifo) {
            EXPECT_FALSE(fifo->released()) << "the load waited on the FIFO";
        }
    }
}

TEST(PaletteSpecialFile, TheQueryHistoryStartsEmpty) {
    for (const auto& stand : stands) {
        SCOPED_TRACE(stand.label);
        TemporaryAppFolder folder;
        const QString path = folder.file(QStringLiteral("palette-history.json"));
        std::unique_ptr<HeldFifo> fifo;
        ASSERT_TRUE(stand.place(path, fifo));
        PaletteFixture f(path);
        // The history is loaded in the background, so an empty list means something only after the
        // load has ended.
        f.model->waitForHistoryLoad();
        EXPECT_TRUE(f.model->commandHistory().isEmpty());
        if (fifo) {
            EXPECT_FALSE(fifo->released()) << "the load waited on the FIFO";
        }
    }
}

} // namespace
