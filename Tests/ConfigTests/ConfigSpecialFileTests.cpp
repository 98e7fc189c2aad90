// A FIFO, a link to an endless device or a huge file in place of config.json or shortcuts.json: never read, set
// aside as a file that does not decode, with its message, and the start goes on.
#include "HaldenCore/Config/ConfigManager.h"

#include "Support/ExpectedLog.h"
#include "Support/RecordingHUDPresenter.h"
#include "Support/SpecialFiles.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>
#include <ostream>

namespace {

// What stands at the path in place of an ordinary file. Both place() and expectMoved() switch over
// it, so a new value needs a branch in each.
enum class Stand { fifo, endless, huge };

// The reason is the text expected in the log after "is", as in "config.json is not a regular
// file". The label becomes part of the test name, so it must be unique and hold only letters,
// digits and underscores.
struct SpecialCase {
    const char* label;
    Stand stand;
    const char* file;
    const char* reason;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SpecialCase.
void PrintTo(const SpecialCase& c, std::ostream* os) { *os << c.label; }

class ConfigSpecialFileTest : public ::testing::TestWithParam<SpecialCase> {
protected:
    QString file(const QString& name) const { return dir.filePath(name); }
    QStringList setAside(const QString& name) const {
        // QDir::System is what lists a FIFO or a link to a device on Unix; with QDir::Files alone
        // they would be missed.
        return QDir(dir.path()).entryList({name + ".corrupt-*"}, QDir::AllEntries | QDir::System);
    }
    void place(const QString& name) {
        switch (GetParam().stand) {
        case Stand::fifo: fifo = std::make_unique<HeldFifo>(file(name)); ASSERT_TRUE(fifo->made()); break;
        case Stand::endless: ASSERT_TRUE(makeEndlessFile(file(name))); break;
        // 17 * 1024 * 1024 is 17,825,792 bytes, just past the 16 MB named in the expected reason.
        case Stand::huge: ASSERT_TRUE(makeSparseFile(file(name), 17 * 1024 * 1024)); break;
        }
    }

    // What was set aside is the special file itself, not a copy of what it gave.
    void expectMoved(const QString& path) const {
        const QFileInfo info(path);
        switch (GetParam().stand) {
        // A pipe exists but is neither a regular file nor a folder, so a regular file filled with
        // copied bytes would fail here.
        case Stand::fifo: EXPECT_TRUE(info.exists() && !info.isFile() && !info.isDir()); break;
        case Stand::endless: EXPECT_EQ(info.symLinkTarget(), endlessDevice()); break;
        case Stand::huge: EXPECT_EQ(info.size(), 17 * 1024 * 1024); break;
        }
    }

    QTemporaryDir dir;
    // Null unless the case places a FIFO, which is how the tests know whether to ask released().
    // Declared after dir, so it is destroyed before the folder is removed.
    std::unique_ptr<HeldFifo> fifo;
    const ExpectedLog backedUp{QStringLiteral("com.quorlin.HaldenCore.ConfigManager"), QStringLiteral("Backed up corrupt")};
};

// The constructor does the loading, so the expected logs, the presenter and the special file must
// all be in place before the manager is built.
TEST_P(ConfigSpecialFileTest, AtStartItIsSetAsideUnreadAndTheDefaultsAreSaved) {
    const ExpectedLog notDecoded(QStringLiteral("com.quorlin.HaldenCore.ConfigManager"),
                                 QStringLiteral("failed to decode, resetting to defaults: %1 is %2")
                                     .arg(GetParam().file, GetParam().reason));
    RecordingHUDPresenter hud;
    place(GetParam().file);
    ConfigManager manager(dir.path());
    if (fifo) {
        EXPECT_FALSE(fifo->released()) << "the start waited on the FIFO";
    }

    const QStringList aside = setAside(GetParam().file);
    ASSERT_EQ(aside.size(), 1) << QDir(dir.path()).entryList().join(", ").toStdString();
    expectMoved(file(aside[0]));
    ASSERT_EQ(hud.messages.size(), 1);
    // Only the start of the message is compared, so more text may follow it.
    EXPECT_TRUE(hud.messages[0].startsWith(QStringLiteral("%1 could not be read and was set aside as %2; default settings "
                                                          "are in use.").arg(GetParam().file, aside[0])))
        << hud.messages[0].toStdString();

    manager.updateConfig([](HaldenConfig& c) { c.general.debugLogging = true; });
    manager.save();
    EXPECT_TRUE(QFileInfo(file(GetParam().file)).isFile()) << "a new file of its own replaces it";
    // The 17 MB file is itself a regular file, so isFile() alone could not tell it from its
    // replacement.
    EXPECT_LT(QFileInfo(file(GetParam().file)).size(), 1024 * 1024);
}

// One that takes the file's place while the application runs is set aside as an undecodable edit is.
TEST_P(ConfigSpecialFileTest, WhileRunningItIsSetAsideAndTheSettingsInUseStay) {
    const ExpectedLog notApplied(QStringLiteral("com.quorlin.HaldenCore.ConfigManager"),
                                 QStringLiteral("changed on disk but was not applied: %1 is %2")
                                     .arg(GetParam().file, GetParam().reason),
                                 QtWarningMsg);
    RecordingHUDPresenter hud;
    ConfigManager manager(dir.path());
    manager.updateConfig([](HaldenConfig& c) { c.general.debugLogging = true; });
    manager.save();
    // The path must be free before place() uses it; a file that was never written is fine too.
    ASSERT_TRUE(QFile::remove(file(GetParam().file)) || !QFile::exists(file(GetParam().file)));
    place(GetParam().file);
    manager.reloadFromDisk();
    if (fifo) {
        EXPECT_FALSE(fifo->released()) << "the reload waited on the FIFO";
    }

    const QStringList aside = setAside(GetParam().file);
    ASSERT_EQ(aside.size(), 1) << QDir(dir.path()).entryList().join(", ").toStdString();
    expectMoved(file(aside[0]));
    ASSERT_FALSE(hud.messages.isEmpty());
    EXPECT_EQ(hud.messages.last(), QStringLiteral("%1 could not be read and was set aside as %2; the settings in use are kept.")
                                       .arg(GetParam().file, aside[0]));
    // Set before the swap, so a reset to the values of a fresh start would show here.
    EXPECT_TRUE(manager.config().general.debugLogging);
    manager.save();
    EXPECT_TRUE(QFileInfo(file(GetParam().file)).isFile());
}

INSTANTIATE_TEST_SUITE_P(
    Stands, ConfigSpecialFileTest,
    ::testing::Values(SpecialCase{"ConfigFifo", Stand::fifo, "config.json", "not a regular file"},
                      SpecialCase{"ConfigEndless", Stand::endless, "config.json", "not a regular file"},
                      SpecialCase{"ConfigHuge", Stand::huge, "config.json", "larger than 16 MB"},
                      SpecialCase{"ShortcutsFifo", Stand::fifo, "shortcuts.json", "not a regular file"},
                      SpecialCase{"ShortcutsEndless", Stand::endless, "shortcuts.json", "not a regular file"}),
    [](const ::testing::TestParamInfo<SpecialCase>& info) { return std::string(info.param.label); });

} // namespace
