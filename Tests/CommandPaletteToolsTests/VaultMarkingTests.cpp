/*
 * Connects a vault detector to the builder of file rows and checks which paths come out marked as
 * notes. The notes themselves are not written to disk; the rows are made from paths alone.
 */
#include "CommandPalette/FileSearch/FileItems.h"
#include "CommandPalette/Tools/ObsidianVaultDetector.h"

#include "Support/TestFolders.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// File rows are marked as notes when the vault registry places them inside a vault (the check the application
// hands the file search).
TEST(VaultMarking, FileRowsInsideAVaultAreMarked) {
    QTemporaryDir home;
    // The .obsidian folder is what makes Garden a vault.
    QDir().mkpath(home.filePath(QStringLiteral("Garden/.obsidian")));
    ObsidianVaultDetector detector(ObsidianVaultDetector::Locations{{}, {home.path()}});
    detector.startScanInBackground();
    const FileItems::VaultCheck inVault = [&detector](const QString& path) { return detector.isInsideVault(path); };

    const auto note = FileItems::makeItem(home.filePath(QStringLiteral("Garden/Plan.md")), false, home.path(), inVault);
    ASSERT_TRUE(note);
    EXPECT_EQ(note->iconSystemName, QStringLiteral("book.closed"));
    EXPECT_EQ(note->detailMetadata, (QMap<QString, QString>{{"obsidian", "true"}}));

    // GardenOld begins with the vault's name, so comparing paths as plain text without the
    // separator would mark it wrongly; the second path lies beside the vault.
    for (const char* outside : {"GardenOld/Plan.md", "Plan.md"}) {
        const auto item = FileItems::makeItem(home.filePath(QString::fromLatin1(outside)), false, home.path(), inVault);
        ASSERT_TRUE(item);
        EXPECT_NE(item->iconSystemName, QStringLiteral("book.closed")) << outside;
        EXPECT_FALSE(item->detailMetadata) << outside;
    }
}

} // namespace
