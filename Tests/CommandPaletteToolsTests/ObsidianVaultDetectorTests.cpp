/*
 * Checks how ObsidianVaultDetector learns of vaults and matches files to them. Vaults come from a
 * JSON list, from a folder search when that list yields nothing, or from the tab-separated listing
 * of the command line. They end up in a map from root path to name, and the lookups by file, the
 * lookups by name and the links are answered from the known vaults. A test writes its sources to a
 * temporary folder, starts a scan and reads the result; a later change of the list needs rescan to
 * be seen.
 */
#include "CommandPalette/Tools/ObsidianVaultDetector.h"
#include "Support/ExpectedLog.h"
#include "Support/FakeObsidianCLI.h"

#include "Support/TestFolders.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// Writes an object of vaults under the ids id0, id1 and so on. No name is stored, since a vault is
// named after the last folder of its path. The fields besides path are extra and must not disturb
// the reading.
void writeVaultList(const QString& file, const QStringList& paths) {
    QJsonObject vaults;
    for (qsizetype i = 0; i < paths.size(); ++i)
        vaults.insert(QStringLiteral("id%1").arg(i), QJsonObject{{"path", paths[i]}, {"ts", 1}, {"open", true}});
    QDir().mkpath(QFileInfo(file).path());
    writeFileBytes(file, QJsonDocument(QJsonObject{{"vaults", vaults}, {"other", 1}}).toJson());
}

// No folders to search are given, so the list alone decides and an unusable list leaves the result
// empty.
ObsidianVaultDetector::Locations listOnly(const QString& file) { return {{file}, {}}; }

TEST(ObsidianVaultDetector, ReadsObsidiansListWithSharedNames) {
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("obsidian.json"));
    // The test does not create these folders: a listed vault is taken from the list without having
    // to exist on disk.
    writeVaultList(list, {QStringLiteral("/Users/a/Notes"), QStringLiteral("/Users/a/Work/Notes")});
    ObsidianVaultDetector detector(listOnly(list));
    detector.scanIfNeeded();
    EXPECT_EQ(detector.vaults().size(), 2);
    // Both vaults stay although their names are equal, because the root path is the key.
    EXPECT_EQ(detector.vaultNames(), (QStringList{"Notes", "Notes"}));
}

// The innermost vault wins; a sibling folder whose name merely starts like a vault is outside it.
TEST(ObsidianVaultDetector, FindsTheVaultOfAFile) {
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("obsidian.json"));
    // A file under Archive lies in both vaults, so this pair shows which of them is chosen.
    writeVaultList(list, {QStringLiteral("/Users/a/Notes/Archive"), QStringLiteral("/Users/a/Notes")});
    ObsidianVaultDetector detector(listOnly(list));
    detector.scanIfNeeded();
    using Info = ObsidianVaultDetector::VaultInfo;
    // Archive/x.md becomes x.md in Archive, not Archive/x.md in Notes. NotesOld shares the first
    // letters but not the slash, the vault's own folder is no file inside it, and "notes" fails
    // because case counts.
    const QList<QPair<QString, std::optional<Info>>> cases{
        {"/Users/a/Notes/Archive/x.md", Info{"Archive", "x.md"}},
        {"/Users/a/Notes/y.md", Info{"Notes", "y.md"}},
        {"/Users/a/Notes/Projects/Plan.md", Info{"Notes", "Projects/Plan.md"}},
        {"/Users/a/NotesOld/z.md", std::nullopt},
        {"/Users/a/Notes", std::nullopt},
        {"/Users/a/notes/y.md", std::nullopt},
    };
    for (const auto& [path, expected] : cases) {
        EXPECT_EQ(detector.vaultInfo(path), expected) << path.toStdString();
        EXPECT_EQ(detector.isInsideVault(path), expected.has_value()) << path.toStdString();
    }
    // The slash within the file's path stays a plain slash in the link.
    EXPECT_EQ(detector.obsidianURL(QStringLiteral("/Users/a/Notes/Projects/Plan.md"))->toString(QUrl::FullyEncoded),
              QStringLiteral("obsidian://open?vault=Notes&file=Projects/Plan.md"));
    // A bare ampersand would begin a new parameter and cut the name to "My Plan "; decoding must
    // return the whole name.
    const QUrl spaced = *detector.obsidianURL(QStringLiteral("/Users/a/Notes/My Plan & more.md"));
    EXPECT_EQ(QUrlQuery(spaced).queryItemValue(QStringLiteral("file"), QUrl::FullyDecoded), QStringLiteral("My Plan & more.md"));
    EXPECT_FALSE(detector.obsidianURL(QStringLiteral("/elsewhere/a.md")));
    EXPECT_EQ(detector.vaultRoot(QStringLiteral("Archive")), QStringLiteral("/Users/a/Notes/Archive"));
    // Lookup by name respects case as well.
    EXPECT_FALSE(detector.vaultRoot(QStringLiteral("archive")));
}

// Without a usable list the usual folders are searched to depth 3, skipping hidden folders, nested vaults included.
TEST(ObsidianVaultDetector, SearchesFoldersWhenTheListYieldsNothing) {
    QTemporaryDir home;
    // The list exists but is not valid JSON, which counts as yielding nothing and leads to the
    // folder search.
    writeFileBytes(home.filePath(QStringLiteral("obsidian.json")), "{ not json");
    // Depth counts down to the vault's folder: a/b/Deep is at level 3 and is found, a/b/c/TooDeep
    // is at level 4 and is not. Secret is missed because its parent folder is hidden.
    for (const char* marker : {"Notes/.obsidian", "Notes/Inner/.obsidian", "a/b/Deep/.obsidian", "a/b/c/TooDeep/.obsidian",
                               ".hidden/Secret/.obsidian"})
        QDir().mkpath(home.filePath(QString::fromLatin1(marker)));
    // The marker has to be a folder, so a file of that name does not make File a vault.
    writeFileBytes(home.filePath(QStringLiteral("File/.obsidian")), "a file, not a folder");
    ObsidianVaultDetector detector(ObsidianVaultDetector::Locations{{home.filePath(QStringLiteral("obsidian.json"))}, {home.path()}});
    detector.scanIfNeeded();
    EXPECT_EQ(detector.vaults(), (QMap<QString, QString>{{home.filePath("Notes"), "Notes"},
                                                         {home.filePath("Notes/Inner"), "Inner"},
                                                         {home.filePath("a/b/Deep"), "Deep"}}));
}

TEST(ObsidianVaultDetector, ScansOnceUnlessAskedToRescan) {
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("obsidian.json"));
    ObsidianVaultDetector detector(listOnly(list));
    // The list does not exist yet. An empty result still counts as a scan, so the second call does
    // not read the list written in between.
    detector.scanIfNeeded();
    writeVaultList(list, {QStringLiteral("/v/One")});
    detector.scanIfNeeded();
    EXPECT_TRUE(detector.vaults().isEmpty());
    detector.rescan();
    EXPECT_EQ(detector.vaultNames(), QStringList{QStringLiteral("One")});
}

// A reader that comes while the start-up scan runs on the pool gets the scan's result.
TEST(ObsidianVaultDetector, ReadersWaitForTheBackgroundScan) {
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("obsidian.json"));
    writeVaultList(list, {QStringLiteral("/v/One")});
    ObsidianVaultDetector detector(listOnly(list));
    detector.startScanInBackground();
    // The question is asked right after the start, with no wait in the test: it must hold until
    // the scan ends, or it would find no vaults and answer false.
    EXPECT_TRUE(detector.isInsideVault(QStringLiteral("/v/One/a.md")));
}

TEST(ObsidianVaultDetector, ParsesTheCommandLinesVaultListing) {
    // A third column is ignored, and name and path are trimmed, the carriage return included.
    // Lines without a tab, without a path or without a name are dropped. The last line repeats the
    // path of the first, and its name, Again, replaces Notes.
    const QString output = QStringLiteral("Notes\t/Users/a/Notes\textra\n  Work \t /Users/a/Work \r\nLonely\nEmpty\t\n\n\tno-name\n"
                                          "Again\t/Users/a/Notes\n");
    EXPECT_EQ(ObsidianVaultDetector::parseVaultsOutput(output),
              (QMap<QString, QString>{{"/Users/a/Notes", "Again"}, {"/Users/a/Work", "Work"}}));
}

TEST(ObsidianVaultDetector, RefreshesFromTheCommandLineOnlyWhenItListsVaults) {
    const ExpectedLog cliExit(QStringLiteral("com.quorlin.app.ObsidianCLI"), QStringLiteral("CLI exit"));
    QTemporaryDir dir;
    const QString list = dir.filePath(QStringLiteral("obsidian.json"));
    writeVaultList(list, {QStringLiteral("/v/Old")});
    // For version the echo succeeds and the part after || is skipped; for other calls that part
    // runs. A listing replaces Old, while silence and a failing exit both leave it in place.
    const QList<QPair<QString, QStringList>> cases{
        {QStringLiteral("[ \"$1\" = version ] && echo 1.0 || printf 'New\\t/v/New\\n'"), {"New"}},
        {QStringLiteral("[ \"$1\" = version ] && echo 1.0 || true"), {"Old"}},
        {QStringLiteral("[ \"$1\" = version ] && echo 1.0 || { echo no >&2; exit 3; }"), {"Old"}},
    };
    for (const auto& [body, names] : cases) {
        FakeObsidianProgram fake(body);
        bool ready = false;
        // The probe ends before the detector is made, so the refresh finds the command line
        // available.
        fake.cli().checkAvailability([&] { ready = true; });
        ASSERT_TRUE(waitUntil([&] { return ready; }));
        ObsidianVaultDetector detector(listOnly(list), &fake.cli());
        // Loads Old from the list first, so that the refresh has something to replace or to keep.
        detector.scanIfNeeded();
        EXPECT_TRUE(detector.cliAvailable());
        bool refreshed = false;
        detector.refreshViaCLI([&] { refreshed = true; });
        // The callback comes in all three cases, a failed listing included, so a caller is not
        // left waiting.
        ASSERT_TRUE(waitUntil([&] { return refreshed; }));
        EXPECT_EQ(detector.vaultNames(), names) << body.toStdString();
        EXPECT_EQ(fake.calls().last(), (QStringList{"vaults", "verbose"}));
    }
}

} // namespace
