/*
 * Checks the file manager actions that start a terminal or editor in a folder and those that close
 * windows. The first group reads the configured ids, looks them up in the fake workspace and ends
 * in either a recorded launch or a HUD message. The second group goes from the running
 * applications to their windows and records which ones were closed.
 */
#include "LauncherFixture.h"

#include <gtest/gtest.h>

struct OpenInFolderCase {
    const char* label;
    bool terminal;
    const char* configured;
    bool installed;
    const char* hudError; // empty: the application starts in the folder
};

class OpenInFolder : public ::testing::TestWithParam<OpenInFolderCase>, public LauncherFixture {};

TEST_P(OpenInFolder, startsTheConfiguredEntryOrSaysWhyNot) {
    const OpenInFolderCase& c = GetParam();
    const QString id = QString::fromLatin1(c.configured);
    (c.terminal ? finderConfig.terminalBundleId : finderConfig.editorBundleId) = id;
    if (c.installed) workspace->installed.insert(id, QStringLiteral("/apps/x.desktop"));
    // The name holds a semicolon and a command substitution. It has to reach the workspace as one
    // unchanged string, which the comparison at the end checks.
    const QString folder = QStringLiteral("/home/ann/a; $(touch x)");
    if (c.terminal) finder.openTerminal(folder);
    else finder.openEditor(folder);
    if (*c.hudError) {
        // The expected texts contain an arrow outside Latin-1, so they must be read as UTF-8.
        EXPECT_EQ(hud.messages, QStringList{QString::fromUtf8(c.hudError)});
        EXPECT_TRUE(workspace->launchedInFolder.isEmpty());
    } else {
        EXPECT_TRUE(hud.messages.isEmpty());
        ASSERT_EQ(workspace->launchedInFolder.size(), 1);
        EXPECT_EQ(workspace->launchedInFolder[0], qMakePair(id, folder));
    }
}

// An empty id means nothing was chosen and points to the settings; an id that is set but not
// installed gets a different message.
INSTANTIATE_TEST_SUITE_P(
    Cases, OpenInFolder,
    ::testing::Values(
        OpenInFolderCase{"terminal", true, "term.desktop", true, ""},
        OpenInFolderCase{"editor", false, "ed.desktop", true, ""},
        OpenInFolderCase{"noTerminal", true, "", false, "No terminal app configured.\nSet one in Settings → Default Apps."},
        OpenInFolderCase{"noEditor", false, "", false, "No editor app configured.\nSet one in Settings → Default Apps."},
        OpenInFolderCase{"terminalMissing", true, "gone.desktop", false, "Configured terminal app is not installed."},
        OpenInFolderCase{"editorMissing", false, "gone.desktop", false, "Configured editor app is not installed."}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(CloseActions, closeOthersOfTheFrontmostAppAndEveryFileManagerWindow) {
    LauncherFixture f;
    f.workspace->installed = {{FinderActions::fileManagerId, QStringLiteral("/apps/files.desktop")},
                              {QStringLiteral("files.desktop"), QStringLiteral("/apps/files.desktop")},
                              {QStringLiteral("ed.desktop"), QStringLiteral("/apps/ed.desktop")}};
    f.workspace->running = {{QStringLiteral("ed.desktop"), QStringLiteral("Editor"), true},
                            {QStringLiteral("files.desktop"), QStringLiteral("Files"), false}};
    f.workspace->windowsByApp = {{QStringLiteral("ed.desktop"), {1, 2, 3}}, {QStringLiteral("files.desktop"), {7, 8}}};
    // Window 2 has the focus, so of the editor's windows 1, 2 and 3 only 1 and 3 are closed.
    f.windows->focused = 2;

    f.finder.closeAllExceptFocused();
    EXPECT_EQ(f.windows->closed, (QList<quint64>{1, 3}));

    f.windows->closed.clear();
    f.finder.closeAllFinderWindows(); // whichever application is in front
    EXPECT_EQ(f.windows->closed, (QList<quint64>{7, 8}));

    f.windows->closed.clear();
    // The window lists are still filled, but with no application running neither action may close
    // anything.
    f.workspace->running.clear();
    f.finder.closeAllExceptFocused();
    f.finder.closeAllFinderWindows();
    EXPECT_TRUE(f.windows->closed.isEmpty());
}
