#include "Halden/App/StartSweep.h"

#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// Our own leftovers go; files that merely look alike, files in other folders and links stay.
TEST(StartSweep, RemovesOnlyOurOwnLeftovers) {
    QTemporaryDir root;
    const StartSweep::Folders folders{root.filePath("app"), root.filePath("kanata"), root.filePath("run/quorlin")};
    const struct {
        const char* path;
        bool removed;
    } files[] = {
        {"app/.config.json.tmp-AbC123", true},
        {"app/.clipboard_history.json.tmp-q1w2e3", true},
        {"app/ai_actions/.action-3.json.tmp-x9Y8z7", true},
        {"app/frecency.json.AbCdEf", true},
        {"app/palette-history.json.123abc", true},
        {"app/file-index.cache.Zz9Zz9", true},
        {"kanata/.kanata-check-0F9A1B2C-3D4E-5F60-7182-93A4B5C6D7E8.kbd", true},
        {"run/quorlin/kanata-check-0F9A1B2C-3D4E-5F60-7182-93A4B5C6D7E8.kbd", true},
        {"app/config.json", false},
        {"app/frecency.json", false},
        {"app/notes.json.AbCdEf", false},
        {"app/.config.json.tmp-AbC12", false},
        {"app/frecency.json.AbCdEf.bak", false},
        {"app/ai_actions/frecency.json.AbCdEf", false},
        {"kanata/kanata.kbd", false},
        {"kanata/.kanata-check-mine.kbd", false},
        {"kanata/.kanata-check-0f9a1b2c-3d4e-5f60-7182-93a4b5c6d7e8.kbd", false},
        {"kanata/.layout.kbd.tmp-abcdef", false},
        {"kanata/match/base.yml.AbCdEf", false},
        {"outside/.notes.tmp-abcdef", false},
    };
    for (const auto& file : files) writeFileBytes(root.filePath(file.path), "x");
    ASSERT_TRUE(QFile::link(root.filePath("outside/.notes.tmp-abcdef"), root.filePath("app/.linked.tmp-abcdef")));

    QStringList expected;
    for (const auto& file : files)
        if (file.removed) expected.append(root.filePath(file.path));
    QStringList removed = StartSweep::run(folders);
    removed.sort();
    expected.sort();
    EXPECT_EQ(removed, expected);
    for (const auto& file : files) EXPECT_EQ(QFile::exists(root.filePath(file.path)), !file.removed) << file.path;
    EXPECT_TRUE(QFileInfo(root.filePath("app/.linked.tmp-abcdef")).isSymLink());

    EXPECT_TRUE(StartSweep::run({root.filePath("none"), QString(), root.filePath("none2")}).isEmpty());
}
