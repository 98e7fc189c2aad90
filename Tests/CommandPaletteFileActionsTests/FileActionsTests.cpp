/*
 * Checks file actions on real files in a temporary folder, while the clipboard, applications,
 * dialogs and terminal launches are replaced by recorders. The fixture's callbacks read its fields
 * at the moment of the call, so a test sets a field to choose the next answer and then compares
 * what was recorded. The records grow through a test, and later checks count on the earlier
 * entries. File operations are judged by what is on disk afterwards.
 */
#include "CommandPalette/FileActions/FileActions.h"
#include "Support/FakePasteboard.h"
#include "Support/FakeWorkspace.h"
#include "Support/RecordingHUDPresenter.h"
#include "Support/TestFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {
struct FileActionsTest : ::testing::Test {
    QTemporaryDir dir;
    std::shared_ptr<FakeWorkspace> workspace = std::make_shared<FakeWorkspace>();
    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    // The answer the folder dialog gives; without a value it stands for a cancelled dialog.
    std::optional<QString> chosenFolder;
    QStringList dialogs;
    QStringList started;
    QString kittyPath = QStringLiteral("/usr/bin/kitty");
    // No value means the properties window opened; a string is the error it failed with.
    std::optional<QString> propertiesError;
    QStringList propertiesAsked;
    // Declared before the presenter and the actions, which refer to it, so it is built before them
    // and destroyed after them.
    HaldenHUD display;
    RecordingHUDPresenter hud{display};
    // The callbacks are matched to the dependencies by position, so the empty ones in the middle
    // have to stay in place to keep the later ones aligned.
    FileActions actions{{
        [this] { return std::static_pointer_cast<Workspace>(workspace); },
        [this] { return std::static_pointer_cast<Pasteboard>(pasteboard); },
        [this](const QString& title, const QString& message) {
            dialogs << title << message;
            return chosenFolder;
        },
        [this](const QString& program, const QStringList& arguments) {
            // Flattens a launch to one string, with a bar between arguments so their boundaries
            // stay visible: "/usr/bin/kitty --directory|/tmp/d" is a program with two arguments.
            // Returning true reports a successful start.
            started << program + QLatin1Char(' ') + arguments.join(QLatin1Char('|'));
            return true;
        },
        [this](const QString&) { return kittyPath; },
        [this](const QString& path) {
            propertiesAsked << path;
            return propertiesError;
        },
        {},
        {},
        {},
        {},
        [this] { return configuredTerminal; },
        &display,
    }};
    QString configuredTerminal;

    // Creates missing parent folders first, so a test can name a nested file directly, and returns
    // the full path the actions take.
    QString make(const QString& relative, const QByteArray& bytes = "x") {
        const QString path = dir.filePath(relative);
        QDir().mkpath(QFileInfo(path).absolutePath());
        writeFileBytes(path, bytes);
        return path;
    }
};
} // namespace

TEST_F(FileActionsTest, duplicateFindsTheNextFreeCopyName) {
    const QString report = make(QStringLiteral("report.pdf"), "pdf");
    // The word goes before the extension, and a number follows only when the plain copy name is
    // taken. Duplicating the original twice therefore gives "report copy.pdf" and then "report
    // copy 2.pdf".
    EXPECT_EQ(actions.duplicate(report), dir.filePath(QStringLiteral("report copy.pdf")));
    EXPECT_EQ(actions.duplicate(report), dir.filePath(QStringLiteral("report copy 2.pdf")));
    EXPECT_EQ(readFileBytes(dir.filePath(QStringLiteral("report copy 2.pdf"))), QByteArray("pdf"));
    const QString notes = make(QStringLiteral("notes"));
    EXPECT_EQ(actions.duplicate(notes), dir.filePath(QStringLiteral("notes copy")));
    make(QStringLiteral("Photos.v1/a.jpg"), "jpg");
    // The dot in a folder's name does not start an extension: the result is "Photos.v1 copy", not
    // "Photos copy.v1". The file inside must have been copied along with it.
    EXPECT_EQ(actions.duplicate(dir.filePath(QStringLiteral("Photos.v1"))), dir.filePath(QStringLiteral("Photos.v1 copy")));
    EXPECT_EQ(readFileBytes(dir.filePath(QStringLiteral("Photos.v1 copy/a.jpg"))), QByteArray("jpg"));
    EXPECT_EQ(actions.duplicate(dir.filePath(QStringLiteral("missing"))), std::nullopt);
}

TEST_F(FileActionsTest, moveAndCopyNeverReplaceAndCancelDoesNothing) {
    // Both files have the same name but different contents, so a replacement would show in the
    // bytes.
    const QString item = make(QStringLiteral("a/item.txt"), "new");
    const QString target = make(QStringLiteral("b/item.txt"), "old");
    chosenFolder = dir.filePath(QStringLiteral("b"));
    actions.moveTo(item);
    EXPECT_EQ(dialogs, (QStringList{QStringLiteral("Move to"), QStringLiteral("Choose a destination for \"item.txt\".")}));
    // A refused move must leave the source in place as well as the target, or the item would be
    // lost.
    EXPECT_TRUE(QFile::exists(item));
    EXPECT_EQ(readFileBytes(target), QByteArray("old"));
    actions.copyTo(item);
    EXPECT_EQ(readFileBytes(target), QByteArray("old"));

    chosenFolder = dir.filePath(QStringLiteral("c"));
    QDir().mkpath(*chosenFolder);
    actions.copyTo(item);
    EXPECT_EQ(readFileBytes(dir.filePath(QStringLiteral("c/item.txt"))), QByteArray("new"));
    EXPECT_TRUE(QFile::exists(item));
    // Clears the destination again; with the copy still there the move would be refused like the
    // one above.
    QFile::remove(dir.filePath(QStringLiteral("c/item.txt")));
    actions.moveTo(item);
    EXPECT_EQ(readFileBytes(dir.filePath(QStringLiteral("c/item.txt"))), QByteArray("new"));
    EXPECT_FALSE(QFile::exists(item));

    // Cancelling is tried with an item that could be moved, so its staying put is due to the
    // missing answer.
    chosenFolder.reset();
    actions.moveTo(dir.filePath(QStringLiteral("c/item.txt")));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("c/item.txt"))));
}

TEST_F(FileActionsTest, copyFilePutsAFileListOnTheClipboard) {
    const QString path = make(QStringLiteral("with space.txt"));
    actions.copyFile(path);
    // The space in the name has to be encoded, as in "with%20space.txt". The first format ends its
    // line with CR LF; the second starts with the word copy on a line of its own and has no line
    // break at the end.
    const QByteArray uri = QUrl::fromLocalFile(path).toEncoded();
    EXPECT_EQ(pasteboard->contents(), (Pasteboard::Item{{QStringLiteral("text/uri-list"), uri + "\r\n"},
                                                        {QStringLiteral("x-special/gnome-copied-files"), "copy\n" + uri}}));
}

TEST_F(FileActionsTest, terminalOpensTheFolderOrTheFilesParentOrSaysWhyNot) {
    const QString file = make(QStringLiteral("d/f.txt"));
    const QString folder = dir.filePath(QStringLiteral("d"));
    // Nothing chosen under Default Apps: kitty from PATH.
    EXPECT_EQ(actions.terminalName(), "kitty");
    // A file opens its parent folder and a folder opens itself, so the two calls record the same
    // launch twice.
    actions.openInTerminal(file);
    actions.openInTerminal(folder);
    EXPECT_EQ(started, (QStringList{QStringLiteral("/usr/bin/kitty --directory|") + folder,
                                    QStringLiteral("/usr/bin/kitty --directory|") + folder}));

    // The chosen terminal wins while it is installed, under its own name.
    configuredTerminal = QStringLiteral("debian-xterm.desktop");
    // The choice counts only if the workspace knows it as installed, so the fake needs this entry
    // besides the setting. The display name comes from a separate table.
    workspace->installed.insert(configuredTerminal, QStringLiteral("/usr/share/applications/debian-xterm.desktop"));
    workspace->names.insert(configuredTerminal, QStringLiteral("XTerm"));
    EXPECT_EQ(actions.terminalName(), "XTerm");
    actions.openInTerminal(file);
    EXPECT_EQ(workspace->launchedInFolder, (QList<QPair<QString, QString>>{{configuredTerminal, folder}}));
    // Still the two kitty launches from before: the chosen terminal goes through the workspace and
    // not through the process starter.
    EXPECT_EQ(started.size(), 2);
    workspace->launchError = PlatformError::notAvailable(QStringLiteral("XTerm"));
    actions.openInTerminal(file);
    EXPECT_EQ(hud.messages, QStringList{"Couldn't open XTerm: XTerm is not available on this system."});
    workspace->launchError.reset();

    // Neither the chosen one (uninstalled) nor kitty: no name, and the action says why.
    workspace->installed.clear();
    // The setting still names the terminal removed above, so this covers a stale choice and a
    // missing kitty at the same time.
    kittyPath.clear();
    EXPECT_EQ(actions.terminalName(), std::nullopt);
    actions.openInTerminal(file);
    EXPECT_EQ(started.size(), 2);
    EXPECT_EQ(hud.messages.last(), FileActions::noTerminal);
}

TEST_F(FileActionsTest, unavailableFacilitiesReportThroughTheHUD) {
    const QString file = make(QStringLiteral("i.txt"));
    actions.showInfo(file);
    EXPECT_EQ(propertiesAsked, QStringList{file});
    // Success stays silent; only a failure gives a message.
    EXPECT_TRUE(hud.messages.isEmpty());
    // The bus error's name must not reach the user, who gets a fixed sentence in its place.
    propertiesError = QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown");
    actions.showInfo(file);
    actions.quickLook(file);
    EXPECT_EQ(hud.messages, (QStringList{QStringLiteral("File information is not available on this system."),
                                         FileActions::quickLookUnavailable}));
}

TEST_F(FileActionsTest, openAndCompatibleApplications) {
    const QString file = make(QStringLiteral("o.txt"));
    actions.open(file);
    EXPECT_EQ(workspace->opened, QList<QUrl>{QUrl::fromLocalFile(file)});
    // Names are ordered without regard to case: alpha, Alpha, Beta, zed. A plain byte comparison
    // would put Alpha and Beta before alpha. The two equal names come out with a.desktop ahead of
    // a2.desktop.
    workspace->fileApplications = {{QStringLiteral("z.desktop"), QStringLiteral("zed"), {}, {}},
                                   {QStringLiteral("b.desktop"), QStringLiteral("Beta"), {}, {}},
                                   {QStringLiteral("a.desktop"), QStringLiteral("alpha"), {}, {}},
                                   {QStringLiteral("a2.desktop"), QStringLiteral("Alpha"), {}, {}}};
    QStringList order;
    for (const auto& app : actions.compatibleApps(file)) order << app.desktopId;
    EXPECT_EQ(order, (QStringList{QStringLiteral("a.desktop"), QStringLiteral("a2.desktop"), QStringLiteral("b.desktop"),
                                  QStringLiteral("z.desktop")}));
    actions.openWith(file, QStringLiteral("b.desktop"));
    ASSERT_EQ(workspace->openedWith.size(), 1);
    EXPECT_EQ(workspace->openedWith[0].second, QList<QUrl>{QUrl::fromLocalFile(file)});
}

// Vault files open through their obsidian: link; when no application takes it, with the default application.
TEST(FileActionsObsidian, VaultFilesOpenInObsidianWhenSomethingTakesTheLink) {
    QTemporaryDir dir;
    const QString note = dir.filePath(QStringLiteral("Garden/Plan.md"));
    const QString other = dir.filePath(QStringLiteral("other.txt"));
    const QUrl link(QStringLiteral("obsidian://open?vault=Garden&file=Plan.md"));
    auto workspace = std::make_shared<FakeWorkspace>();
    FileActions::Dependencies deps;
    deps.workspace = [workspace] { return std::static_pointer_cast<Workspace>(workspace); };
    // Answers for the note alone and gives no link for the other path, so one object covers both
    // ways of opening. The captured locals are declared before the actions and outlive them.
    deps.obsidianURL = [&](const QString& path) { return path == note ? std::optional<QUrl>(link) : std::nullopt; };
    FileActions actions(deps);
    actions.open(note);
    actions.open(other);
    EXPECT_EQ(workspace->opened, (QList<QUrl>{link, QUrl::fromLocalFile(other)}));

    workspace->opened.clear();
    workspace->openError = PlatformError::failed(QStringLiteral("Opening"));
    actions.open(note);
    // The fake records an attempt even when it reports an error, so the failed link comes first
    // and the file itself follows. The error stays set, so this checks which attempts are made,
    // not that the second succeeds.
    EXPECT_EQ(workspace->opened, (QList<QUrl>{link, QUrl::fromLocalFile(note)}));
}

TEST_F(FileActionsTest, trashMovesTheItemAway) {
    // A private trash under a temporary home keeps the user's own untouched.
    const QByteArray oldHome = qgetenv("XDG_DATA_HOME");
    QDir().mkpath(dir.filePath(QStringLiteral("share")));
    // Has to be set before the first trash call, because the location of the home trash is derived
    // from it.
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("share")).toUtf8());
    const QString file = make(QStringLiteral("t.txt"));
    EXPECT_TRUE(actions.moveToTrash(file));
    EXPECT_FALSE(QFile::exists(file));
    // The item must be moved and not deleted: its bytes, the default "x", are found under the
    // trash's files folder.
    EXPECT_EQ(readFileBytes(dir.filePath(QStringLiteral("share/Trash/files/t.txt"))), QByteArray("x"));
    // A path that does not exist is reported as false.
    EXPECT_FALSE(actions.moveToTrash(dir.filePath(QStringLiteral("gone.txt"))));
    qputenv("XDG_DATA_HOME", oldHome);
}
