/*
 * Runs the GIO-backed workspace, the application catalogue and the desktop entry index against a
 * private set of desktop entries. DesktopTree writes those entries and points the XDG variables at
 * them. Launches are real: the entries start a small recorder script, and the tests read its
 * output file to see the working folder and arguments it got. Windows come from a fake list, so
 * grouping, activating and hiding need no display. The tree is shared by the whole process, so a
 * test that adds an entry must take it away again.
 */
#include "Platform/Linux/DesktopEntryIndex.h"
#include "Platform/Linux/GioApplicationCatalogue.h"
#include "Platform/Linux/GioWorkspace.h"
#include "Support/FakeApplicationCatalogue.h"
#include "Support/TestFolders.h"

#include <QDir>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {
// Desktop entries and mimeapps.list in a private XDG tree, set up once per process before GIO first reads it.
struct DesktopTree {
    QTemporaryDir dir;
    QString output; // what the recorder application last wrote: its folder, then one argument per line

    // GLib keeps the XDG folders it read first, so the variables have to be set before any GIO
    // call; changing them later would have no effect.
    DesktopTree() {
        const QString data = dir.filePath(QStringLiteral("data")), config = dir.filePath(QStringLiteral("config"));
        QDir().mkpath(data + QStringLiteral("/applications"));
        QDir().mkpath(config);
        qputenv("XDG_DATA_HOME", data.toUtf8());
        // The system's MIME database without the system's applications.
        QDir().mkpath(dir.filePath(QStringLiteral("system")));
        // Without the MIME database GIO could not tell that notes.txt is text/plain or that a
        // calendar type is a kind of text.
        QFile::link(QStringLiteral("/usr/share/mime"), dir.filePath(QStringLiteral("system/mime")));
        qputenv("XDG_DATA_DIRS", dir.filePath(QStringLiteral("system")).toUtf8());
        qputenv("XDG_CONFIG_HOME", config.toUtf8());
        // Names a folder that is never created, so the machine's own default applications cannot
        // leak into the results.
        qputenv("XDG_CONFIG_DIRS", dir.filePath(QStringLiteral("none")).toUtf8());
        output = dir.filePath(QStringLiteral("recorded"));
        const QString recorder = dir.filePath(QStringLiteral("recorder.sh"));
        // The script writes to a .tmp file and then renames it. The output name therefore appears
        // only once the content is complete, and a waiting test cannot read half of it.
        writeFileBytes(recorder, QStringLiteral("#!/bin/sh\n{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '%1.tmp'\n"
                                                "mv '%1.tmp' '%1'\n").arg(output).toUtf8());
        QFile::setPermissions(recorder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // QString::arg replaces only markers with digits, so %1 becomes the script's path and the
        // desktop entry code %U stays as it is.
        entry(data, QStringLiteral("org.test.Browser"), QStringLiteral("Browser"),
              QStringLiteral("Exec=%1 %U\nMimeType=x-scheme-handler/https;x-scheme-handler/http;\n").arg(recorder));
        entry(data, QStringLiteral("org.test.Files"), QStringLiteral("Files"),
              QStringLiteral("Exec=%1 %U\nMimeType=inode/directory;\nStartupWMClass=FilesWindow\n").arg(recorder));
        // A terminal has no MIME type to be found by, so the TerminalEmulator category marks it.
        // Its Exec line has no field code, so the script gets no arguments.
        entry(data, QStringLiteral("org.test.Term"), QStringLiteral("Term"),
              QStringLiteral("Exec=%1\nCategories=System;TerminalEmulator;\n").arg(recorder));
        entry(data, QStringLiteral("org.test.Mail"), QStringLiteral("Mail"),
              QStringLiteral("Exec=%1 %u\nMimeType=x-scheme-handler/mailto;\n").arg(recorder));
        entry(data, QStringLiteral("org.test.Pad"), QStringLiteral("Pad"),
              QStringLiteral("Exec=%1 %F\nMimeType=text/plain;\n").arg(recorder));
        // Pad and Viewer both take text/plain. The cache below lists Pad first and mimeapps.list
        // names Viewer as default, so the tests can tell the default from the first match.
        entry(data, QStringLiteral("org.test.Viewer"), QStringLiteral("Viewer"),
              QStringLiteral("Exec=%1 %F\nMimeType=text/plain;\n").arg(recorder));
        // A system folder of lower precedence: an id the home folder also has (shown or hidden there) stays
        // masked, entries in subfolders take the folder name in their id.
        const QString system = dir.filePath(QStringLiteral("system"));
        QDir().mkpath(system + QStringLiteral("/applications/vendor"));
        entry(data, QStringLiteral("org.test.Shadowed"), QStringLiteral("Home copy"), QStringLiteral("Exec=true\n"));
        entry(system, QStringLiteral("org.test.Shadowed"), QStringLiteral("System copy"), QStringLiteral("Exec=true\n"));
        // Hidden=true in the home folder removes the id altogether; the visible system copy below
        // must not come back in its place.
        entry(data, QStringLiteral("org.test.Masked"), QStringLiteral("Masked"), QStringLiteral("Exec=true\nHidden=true\n"));
        entry(system, QStringLiteral("org.test.Masked"), QStringLiteral("Masked"), QStringLiteral("Exec=true\n"));
        // NoDisplay keeps an entry known to the index but out of the catalogue's listing, unlike
        // Hidden.
        entry(system, QStringLiteral("org.test.Quiet"), QStringLiteral("Quiet"), QStringLiteral("Exec=true\nNoDisplay=true\n"));
        entry(system, QStringLiteral("vendor/org.test.Nested"), QStringLiteral("Nested"), QStringLiteral("Exec=true\n"));
        // Claims the same window class as org.test.Files and sorts before it by name. Windows of
        // that class must still go to org.test.Files, whose folder has precedence.
        entry(system, QStringLiteral("org.test.AFiles"), QStringLiteral("Other files"),
              QStringLiteral("Exec=true\nStartupWMClass=FilesWindow\n"));
        // The program does not exist, so the index is expected to leave this entry out.
        entry(system, QStringLiteral("org.test.Broken"), QStringLiteral("Broken"),
              QStringLiteral("Exec=/nonexistent/quorlin-test-program\n"));
        // The index the desktop keeps (update-desktop-database), which GIO reads for file types.
        writeFileBytes(data + QStringLiteral("/applications/mimeinfo.cache"),
                       "[MIME Cache]\ntext/plain=org.test.Pad.desktop;org.test.Viewer.desktop;\n"
                       "inode/directory=org.test.Files.desktop;\nx-scheme-handler/https=org.test.Browser.desktop;\n"
                       "x-scheme-handler/mailto=org.test.Mail.desktop;\n");
        writeFileBytes(config + QStringLiteral("/mimeapps.list"),
                       "[Default Applications]\nx-scheme-handler/https=org.test.Browser.desktop\n"
                       "inode/directory=org.test.Files.desktop\nx-scheme-handler/mailto=org.test.Mail.desktop\n"
                       "text/plain=org.test.Viewer.desktop\n");
    }
    // Writes one entry below the applications folder of the given data root. The id may contain a
    // subfolder, which must exist already, and each line in extra has to end with a newline.
    static void entry(const QString& data, const QString& id, const QString& name, const QString& extra) {
        writeFileBytes(data + QStringLiteral("/applications/") + id + QStringLiteral(".desktop"),
                       (QStringLiteral("[Desktop Entry]\nType=Application\nName=") + name + QLatin1Char('\n') + extra)
                           .toUtf8());
    }
    // Waits up to 5 s for the script, since a launch returns before the program has finished. The
    // file is removed after reading, so that the next launch is not mistaken for this one. An
    // empty list means that nothing was recorded in time.
    QStringList recorded() {
        if (!waitUntil([this] { return QFile::exists(output); }, 5000)) return {};
        QStringList lines = QString::fromUtf8(readFileBytes(output)).split(QLatin1Char('\n'));
        QFile::remove(output);
        // The final newline leaves one empty piece after the split. Only that one is dropped, so
        // empty arguments would still be seen.
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines;
    }
};

// Built on the first call and kept until the process ends, when the temporary folder is deleted.
DesktopTree& tree() {
    static DesktopTree t;
    return t;
}

// The workspace member is constructed before SetUp creates the tree, so its constructor must not
// be the first thing to read the XDG folders. The window list is declared first because the
// workspace's callback hands it out.
struct GioWorkspaceTest : ::testing::Test {
    std::shared_ptr<FakeApplicationWindows> windows = std::make_shared<FakeApplicationWindows>();
    GioWorkspace workspace{[this] { return std::static_pointer_cast<ApplicationWindows>(windows); }};
    void SetUp() override { tree(); }
};
} // namespace

TEST_F(GioWorkspaceTest, wellKnownIdentifiersResolveToThisDesktopsHandlers) {
    // Identifiers resolve by what they stand for: the browser by its https handler, the file
    // manager by inode/directory, the terminal by category. Where the tree holds no matching
    // entry, or the role is unknown, the result is empty and not a guess.
    const QList<QPair<QString, std::optional<QString>>> cases{
        {QStringLiteral("com.apple.Safari"), QStringLiteral("org.test.Browser.desktop")},
        {QStringLiteral("com.apple.finder"), QStringLiteral("org.test.Files.desktop")},
        {QStringLiteral("com.apple.Terminal"), QStringLiteral("org.test.Term.desktop")},
        {QStringLiteral("com.apple.mail"), QStringLiteral("org.test.Mail.desktop")},
        {QStringLiteral("com.apple.iCal"), QStringLiteral("org.test.Viewer.desktop")}, // calendars are text
        {QStringLiteral("com.apple.Notes"), std::nullopt},
        {QStringLiteral("com.apple.MobileSMS"), std::nullopt},
        {QStringLiteral("com.apple.systempreferences"), std::nullopt},
        // The desktop roles of a fresh configuration, as the stored identifiers above.
        {DesktopRoles::webBrowser, QStringLiteral("org.test.Browser.desktop")},
        {DesktopRoles::fileManager, QStringLiteral("org.test.Files.desktop")},
        {DesktopRoles::terminal, QStringLiteral("org.test.Term.desktop")},
        {DesktopRoles::mail, QStringLiteral("org.test.Mail.desktop")},
        {DesktopRoles::textEditor, QStringLiteral("org.test.Viewer.desktop")}, // the default, not the first listed
        {DesktopRoles::settings, std::nullopt},
        {QStringLiteral("desktop-role.unknown"), std::nullopt},
        {QStringLiteral("org.test.Pad.desktop"), QStringLiteral("org.test.Pad.desktop")},
        {QStringLiteral("org.test.Missing.desktop"), std::nullopt},
    };
    for (const auto& [id, expected] : cases) EXPECT_EQ(GioWorkspace::resolve(id), expected) << id.toStdString();
    // The location lookup takes the same identifiers and returns the path of the desktop file
    // itself.
    EXPECT_EQ(workspace.applicationLocation(QStringLiteral("com.apple.finder")),
              tree().dir.filePath(QStringLiteral("data/applications/org.test.Files.desktop")));
}

TEST_F(GioWorkspaceTest, launchPassesAddressesLiterallyWithoutAShell) {
    const QUrl url(QStringLiteral("https://example.org/a;b?q=$(touch%20pwned)"));
    ASSERT_TRUE(workspace.openApplication(QStringLiteral("com.apple.Safari"), {url}).has_value());
    const QStringList lines = tree().recorded();
    // One line for the working folder and one for the address. More lines would mean the address
    // had been split, for instance at the semicolon.
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[1], QString::fromUtf8(url.toEncoded()));
    // A shell would have run the substitution and created "pwned" in the folder where the script
    // ran, which is the first recorded line.
    EXPECT_FALSE(QFile::exists(QDir(lines[0]).filePath(QStringLiteral("pwned"))));

    EXPECT_FALSE(workspace.openApplication(QStringLiteral("org.test.Missing.desktop"), {}).has_value());
}

TEST_F(GioWorkspaceTest, openInFolderStartsTheEntryThere) {
    QTemporaryDir folder;
    const QString odd = folder.filePath(QStringLiteral("a; $(echo x)"));
    ASSERT_TRUE(QDir().mkpath(odd));
    ASSERT_TRUE(workspace.openApplicationInFolder(QStringLiteral("com.apple.Terminal"), odd).has_value());
    // The single line is the output of pwd, so the program was started inside the oddly named
    // folder and got no argument.
    EXPECT_EQ(tree().recorded(), QStringList{odd});
}

TEST_F(GioWorkspaceTest, defaultOpenAndApplicationsForAFile) {
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("notes.txt"));
    writeFileBytes(file, "hello\n");
    const QList<InstalledApplication> apps = workspace.applicationsForFile(file);
    ASSERT_EQ(apps.size(), 2);
    EXPECT_EQ(apps[0].id, QStringLiteral("org.test.Viewer.desktop")); // the mimeapps default first
    EXPECT_EQ(apps[1].id, QStringLiteral("org.test.Pad.desktop"));

    ASSERT_TRUE(workspace.open(QUrl::fromLocalFile(file)).has_value());
    // The %F code passes a local path and not a file address. value(1) gives an empty string if
    // nothing was recorded, so a failed launch shows as a mismatch and not as an index error.
    EXPECT_EQ(tree().recorded().value(1), file);
}

// Windows are grouped by process id, in the order in which each process first appears: splash and
// main form one row, then first, then second. Window 24 has the focus, so only process 5000002 is
// active.
TEST_F(GioWorkspaceTest, runningProcessesGroupByProcessIdAndKeepThoseOfNoEntry) {
    const qint64 self = QCoreApplication::applicationPid();
    ClientWindow splash{21, {}, QStringLiteral("stranger"), QStringLiteral("Stranger"), self, false};
    ClientWindow main{22, {}, QStringLiteral("stranger"), QStringLiteral("Stranger"), self, true};
    ClientWindow first{23, QStringLiteral("org.test.Pad"), {}, {}, 5000001, true};
    ClientWindow second{24, QStringLiteral("org.test.Pad"), {}, {}, 5000002, false};
    windows->windows = {splash, first, main, second};
    windows->focused = 24;
    const QList<WorkspaceApplication> running = workspace.runningApplications();
    ASSERT_EQ(running.size(), 3);
    // This test's own process: no entry, its executable from /proc, regular through its second window.
    EXPECT_EQ(running[0].bundleId, QString());
    EXPECT_EQ(running[0].name, QString());
    EXPECT_EQ(running[0].pid, self);
    // The link in /proc names the real file, so the expected path has its symbolic links resolved
    // before the comparison.
    EXPECT_EQ(running[0].executablePath, QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    EXPECT_TRUE(running[0].isRegular);
    EXPECT_EQ(running[0].window, 22u) << "the regular window stands for the process";
    // Two processes of one entry stay two; process ids above the kernel's limit have no executable to read.
    EXPECT_EQ(running[1].bundleId, QStringLiteral("org.test.Pad.desktop"));
    EXPECT_EQ(running[1].pid, 5000001);
    EXPECT_FALSE(running[1].isActive);
    EXPECT_EQ(running[2].bundleId, QStringLiteral("org.test.Pad.desktop"));
    EXPECT_TRUE(running[2].isActive);
    // The only window of this process is not a regular one, so the process is not regular either.
    EXPECT_FALSE(running[2].isRegular);
    EXPECT_TRUE(running[2].executablePath.isEmpty());
}

TEST_F(GioWorkspaceTest, windowsBelongToTheirEntryByClassThenIdThenProgram) {
    // 11 and 14 are matched by window class, ignoring their differing instance names; 12 by its
    // application id, which lacks the .desktop suffix; 13 matches nothing and is dropped.
    windows->windows = {{11, {}, QStringLiteral("fileswindow"), QStringLiteral("FilesWindow")},
                        {12, QStringLiteral("org.test.Pad"), {}, {}},
                        {13, {}, QStringLiteral("stranger"), QStringLiteral("Stranger")},
                        {14, {}, QStringLiteral("files"), QStringLiteral("FilesWindow")}};
    windows->focused = 14;
    // Without process ids the windows group by their entry; a window of no entry and no process stands for nothing.
    const QList<WorkspaceApplication> running = workspace.runningApplications();
    ASSERT_EQ(running.size(), 2);
    WorkspaceApplication files{QStringLiteral("org.test.Files.desktop"), QStringLiteral("Files"), true};
    // The row is represented by the group's first window, 11, although 14 has the focus and makes
    // the application active.
    files.window = 11;
    WorkspaceApplication pad{QStringLiteral("org.test.Pad.desktop"), QStringLiteral("Pad"), false};
    pad.window = 12;
    EXPECT_EQ(running[0], files);
    EXPECT_EQ(running[1], pad);
    EXPECT_EQ(workspace.windows(QStringLiteral("com.apple.finder")), (QList<quint64>{11, 14}));

    ASSERT_TRUE(workspace.activate(QStringLiteral("org.test.Files.desktop")).has_value());
    // Activating picks a single window, 14, while hiding below has to iconify both windows of the
    // application.
    EXPECT_EQ(windows->activated, QList<quint64>{14});
    ASSERT_TRUE(workspace.hide(QStringLiteral("org.test.Files.desktop")).has_value());
    EXPECT_EQ(windows->iconified, (QList<quint64>{11, 14}));
    // The browser is installed but has no window, so there is nothing to activate and the call
    // reports an error.
    EXPECT_FALSE(workspace.activate(QStringLiteral("org.test.Browser.desktop")).has_value());
}

namespace {
// Asks the catalogue for a new listing on each call, so it can be polled until a change on disk
// shows up. The result is empty when the id is not listed.
std::optional<QString> listedName(GioApplicationCatalogue& catalogue, const QString& id) {
    for (const InstalledApplication& app : catalogue.applications())
        if (app.id == id) return app.name;
    return std::nullopt;
}
} // namespace

TEST_F(GioWorkspaceTest, listingsAreReusedUntilAnApplicationsFolderChanges) {
    GioApplicationCatalogue catalogue;
    const QString data = qEnvironmentVariable("XDG_DATA_HOME");
    const QString file = data + QStringLiteral("/applications/org.test.Added.desktop");
    const QString id = QStringLiteral("org.test.Added.desktop");

    DesktopTree::entry(data, QStringLiteral("org.test.Added"), QStringLiteral("Added"), QStringLiteral("Exec=true\n"));
    // Polled because a change in the folder need not be visible in the very next listing.
    EXPECT_TRUE(waitUntil([&] { return listedName(catalogue, id) == QStringLiteral("Added"); }, 5000)) << "a new entry appears";

    // Once the change has settled, listings reuse what was read.
    QThread::msleep(1100);
    // This listing takes in any change still pending, so the counter read on the next line is a
    // settled starting point.
    catalogue.applications();
    const quint64 read = DesktopEntryIndex::generation();
    // The workspace lookup and the catalogue share one index, so neither may cause another read
    // while the files stay the same.
    EXPECT_EQ(workspace.applicationLocation(QStringLiteral("org.test.Added.desktop")), file);
    catalogue.applications();
    EXPECT_EQ(DesktopEntryIndex::generation(), read) << "nothing changed, nothing read again";

    // The folder holds the same file names before and after, so checking for added or removed
    // names would miss this change.
    writeFileBytes(file, "[Desktop Entry]\nType=Application\nName=Renamed\nExec=true\n");
    EXPECT_TRUE(waitUntil([&] { return listedName(catalogue, id) == QStringLiteral("Renamed"); }, 5000)) << "an entry rewritten in place";
    // Also puts the shared tree back as it was for the tests that follow.
    QFile::remove(file);
    EXPECT_TRUE(waitUntil([&] { return !listedName(catalogue, id); }, 5000)) << "a removed entry disappears";
}

TEST_F(GioWorkspaceTest, entriesFollowFolderPrecedenceThenFileName) {
    QStringList listed;
    // The entry added by the previous test is skipped, so the result does not depend on whether
    // that test ran or how far it got.
    for (const DesktopEntryInfo& e : *DesktopEntryIndex::entries())
        if (e.id != QLatin1String("org.test.Added.desktop"))
            listed.append(e.id + QLatin1Char(' ') + e.name + (e.shown ? QString() : QStringLiteral(" (not shown)")));
    // Home entries come first and system entries after them, each sorted by file name. The nested
    // file vendor/org.test.Nested gets the id vendor-org.test.Nested.desktop, with a dash for the
    // slash.
    EXPECT_EQ(listed, (QStringList{
                          "org.test.Browser.desktop Browser", "org.test.Files.desktop Files",
                          "org.test.Mail.desktop Mail", "org.test.Pad.desktop Pad",
                          "org.test.Shadowed.desktop Home copy", "org.test.Term.desktop Term",
                          "org.test.Viewer.desktop Viewer",
                          // the system folder: masked ids and the entry whose program is missing left out
                          "org.test.AFiles.desktop Other files", "org.test.Quiet.desktop Quiet (not shown)",
                          "vendor-org.test.Nested.desktop Nested"}));

    GioApplicationCatalogue catalogue;
    EXPECT_EQ(listedName(catalogue, QStringLiteral("org.test.Shadowed.desktop")), QStringLiteral("Home copy"));
    EXPECT_EQ(listedName(catalogue, QStringLiteral("org.test.Masked.desktop")), std::nullopt) << "hidden in the home folder";
    EXPECT_EQ(listedName(catalogue, QStringLiteral("org.test.Quiet.desktop")), std::nullopt) << "NoDisplay";
    EXPECT_EQ(workspace.application(QStringLiteral("org.test.Shadowed"))->name, QStringLiteral("Home copy"));
}

TEST_F(GioWorkspaceTest, applicationsByDesktopIdWithOrWithoutItsSuffix) {
    struct Case {
        const char* identifier;
        // Both are empty when the identifier should find nothing.
        std::optional<QString> id, name;
    };
    // The last row, taken as a path below the applications folder, would lead to the real Term
    // entry. An identifier is a name and not a path, so it must find nothing.
    const Case cases[] = {
        {"org.test.Term.desktop", "org.test.Term.desktop", "Term"},
        {"org.test.Term", "org.test.Term.desktop", "Term"},    // as the settings' picker stores it
        {"com.apple.Safari", "org.test.Browser.desktop", "Browser"},
        {"com.apple.Notes", std::nullopt, std::nullopt},
        {"org.test.Missing", std::nullopt, std::nullopt},
        {"../applications/org.test.Term", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto app = workspace.application(QString::fromUtf8(c.identifier));
        // Goes through an optional, so a missing application is reported as a mismatch and is
        // never dereferenced.
        EXPECT_EQ(app ? std::optional<QString>(app->id) : std::nullopt, c.id) << c.identifier;
        EXPECT_EQ(app ? std::optional<QString>(app->name) : std::nullopt, c.name) << c.identifier;
        // Both lookups must agree on whether the identifier exists.
        EXPECT_EQ(workspace.applicationLocation(QString::fromUtf8(c.identifier)).has_value(), c.id.has_value()) << c.identifier;
    }
}
