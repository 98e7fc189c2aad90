#include "Platform/Linux/XdgAutostartLoginItems.h"

#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

TEST(XdgAutostartLoginItems, RegisterWritesAnAutostartEntryAndUnregisterRemovesIt) {
    QTemporaryDir dir;
    const QString folder = dir.filePath("config/autostart");
    XdgAutostartLoginItems items("/opt/Quorlin/bin/Quorlin", folder);
    EXPECT_EQ(items.status(), LoginItems::Status::notRegistered);
    ASSERT_TRUE(items.registerApplication().has_value());
    EXPECT_EQ(items.status(), LoginItems::Status::enabled);
    const QString entry = QString::fromUtf8(readFileBytes(folder + "/quorlin.desktop"));
    EXPECT_TRUE(entry.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(entry.contains("\nType=Application\n"));
    EXPECT_TRUE(entry.contains("\nExec=/opt/Quorlin/bin/Quorlin\n"));
    ASSERT_TRUE(items.unregisterApplication().has_value());
    EXPECT_FALSE(QFile::exists(folder + "/quorlin.desktop"));
    EXPECT_EQ(items.status(), LoginItems::Status::notRegistered);
    // Removing an entry that is not there succeeds.
    EXPECT_TRUE(items.unregisterApplication().has_value());
}

TEST(XdgAutostartLoginItems, HiddenEntriesCountAsOff) {
    QTemporaryDir dir;
    writeFileBytes(dir.filePath("quorlin.desktop"), "[Desktop Entry]\nType=Application\nExec=x\nHidden=true\n");
    EXPECT_EQ(XdgAutostartLoginItems("x", dir.path()).status(), LoginItems::Status::notRegistered);
}

TEST(XdgAutostartLoginItems, ExecPathsAreQuotedWhereTheFormatAsks) {
    EXPECT_EQ(XdgAutostartLoginItems::quotedExec("/usr/bin/quorlin"), "/usr/bin/quorlin");
    EXPECT_EQ(XdgAutostartLoginItems::quotedExec("/home/a b/Quorlin"), "\"/home/a b/Quorlin\"");
    EXPECT_EQ(XdgAutostartLoginItems::quotedExec("/x/$HOME\"q"), "\"/x/\\\\$HOME\\\\\"q\"");
    EXPECT_EQ(XdgAutostartLoginItems::quotedExec("/x/100%"), "\"/x/100%%\"");
}

TEST(XdgAutostartLoginItems, UnwritableFolderIsReportedNotFaked) {
    QTemporaryDir dir;
    writeFileBytes(dir.filePath("file"), "x");
    XdgAutostartLoginItems items("/usr/bin/quorlin", dir.filePath("file/autostart"));
    const auto outcome = items.registerApplication();
    ASSERT_FALSE(outcome.has_value());
    EXPECT_EQ(outcome.error().kind, PlatformError::Kind::failed);
    EXPECT_EQ(items.status(), LoginItems::Status::notRegistered);
}
