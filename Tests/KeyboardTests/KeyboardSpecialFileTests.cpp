// A FIFO, a link to an endless device or a huge file in place of the kanata layout or an Espanso file: it is
// refused at once with its reason, never read (nor waited on), and never replaced.
#include "HaldenCore/Keyboard/EspansoMatchDocument.h"
#include "HaldenCore/Keyboard/KanataConfigFile.h"
#include "HaldenCore/Keyboard/KeyboardFileIdentity.h"
#include "KeyboardTestSupport.h"

#include "Support/SpecialFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace {

enum class Stand { fifo, endless, huge };
// GoogleTest finds this through the namespace of Stand. The suite uses the printed text as test
// names, so it must stay unique and free of spaces and punctuation.
void PrintTo(Stand stand, std::ostream* os) { *os << (stand == Stand::fifo ? "Fifo" : stand == Stand::endless ? "Endless" : "Huge"); }

// Holds what place created. fifo is set only for Stand::fifo and must stay alive until the test
// has checked released(); reason is the text that the refusal must end with.
struct Placed {
    QString path;
    std::unique_ptr<HeldFifo> fifo;
    const char* reason;
};

Placed place(Stand stand, const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    // This reason fits the FIFO and the endless device; the huge file is a regular one and gets
    // its own below.
    Placed placed{path, nullptr, "not a regular file"};
    switch (stand) {
    case Stand::fifo: placed.fifo = std::make_unique<HeldFifo>(path); EXPECT_TRUE(placed.fifo->made()); break;
    case Stand::endless: EXPECT_TRUE(makeEndlessFile(path)); break;
    case Stand::huge:
        // 17 MB is just over the 16 MB limit. A sparse file has that size without taking the space
        // on disk.
        EXPECT_TRUE(makeSparseFile(path, 17 * 1024 * 1024));
        placed.reason = "larger than 16 MB";
        break;
    }
    return placed;
}

// Still the special file it was: a FIFO, the link, or the huge file.
void expectUntouched(Stand stand, const QString& path) {
    const QFileInfo info(path);
    switch (stand) {
    case Stand::fifo: EXPECT_TRUE(info.exists() && !info.isFile()); break;
    // Asks for the link's target, which would be empty if a write had replaced the link with a
    // regular file.
    case Stand::endless: EXPECT_EQ(info.symLinkTarget(), endlessDevice()); break;
    case Stand::huge: EXPECT_EQ(info.size(), 17 * 1024 * 1024); break;
    }
}

// Runs its tests once per Stand. The app folder is temporary, so the backups checked below cannot
// come from elsewhere.
class KeyboardSpecialFileTest : public ::testing::TestWithParam<Stand> {
protected:
    QTemporaryDir dir;
    TemporaryAppFolder app;
};

TEST_P(KeyboardSpecialFileTest, TheKanataLayoutIsRefusedUnread) {
    Placed layout = place(GetParam(), dir.filePath("kanata/kanata.kbd"));
    const auto read = KanataConfigFile::read(layout.path);
    ASSERT_FALSE(read.has_value());
    // Here the path appears as given, for example "<path> is not a regular file", even when it is
    // a link.
    EXPECT_EQ(read.error(), KanataConfigError::io(QStringLiteral("%1 is %2").arg(layout.path, layout.reason)));
    // includes has no error to return, so a refused layout simply yields an empty list.
    EXPECT_TRUE(KanataConfigFile::includes(layout.path).isEmpty());

    // Exits with 0 whatever it is given, so a failed save cannot be blamed on kanata rejecting the
    // layout.
    const QString kanata = writeScript(dir.filePath("bin/kanata"), "exit 0\n");
    const auto saved = KanataConfigFile::save("(defsrc a)\n", layout.path, "", kanata, true);
    ASSERT_FALSE(saved.has_value());
    EXPECT_EQ(saved.error().kind, KanataConfigError::Kind::io);
    expectUntouched(GetParam(), layout.path);
    EXPECT_TRUE(QDir(app.file("Backups/Kanata")).entryList(QDir::Files).isEmpty()) << "no copy of it was made";
    // Null for the other two stands, which have no reader to detect.
    if (layout.fifo) {
        EXPECT_FALSE(layout.fifo->released()) << "a read waited on the FIFO";
    }
}

TEST_P(KeyboardSpecialFileTest, AnEspansoFileIsRefusedUnread) {
    Placed matches = place(GetParam(), dir.filePath("espanso/match/base.yml"));
    const auto read = readEspansoFile(matches.path, QStringLiteral("matches: []"));
    ASSERT_FALSE(read.has_value());
    // Named as resolved: the link's target for the link.
    EXPECT_EQ(read.error(), QStringLiteral("%1 is %2").arg(keyboardResolvedPath(matches.path), matches.reason));
    // Expects an error, not a value of false: the file is refused before its content can be
    // compared.
    const auto written = writeEspansoFileIfUnchanged(matches.path, "matches: []\n", "", "matches: []");
    EXPECT_FALSE(written.has_value());
    expectUntouched(GetParam(), matches.path);
    if (matches.fifo) {
        EXPECT_FALSE(matches.fifo->released()) << "a read waited on the FIFO";
    }
}

INSTANTIATE_TEST_SUITE_P(Stands, KeyboardSpecialFileTest, ::testing::Values(Stand::fifo, Stand::endless, Stand::huge),
                         [](const ::testing::TestParamInfo<Stand>& info) { return ::testing::PrintToString(info.param); });

} // namespace
