// The build puts the licence text of every Debian package whose libraries the application loads into the
// licences folder that Settings > General > Open Source Licenses shows.
#include "Support/TestFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The package that holds a library, by the path the loader resolved (dpkg may list it with or without /usr).
QString packageOf(const QString& library) {
    const QString real = QFileInfo(library).canonicalFilePath();
    QStringList forms;
    for (const QString& path : {library, real}) {
        forms << path << (path.startsWith("/usr/") ? path.mid(4) : "/usr" + path);
    }
    const QString owners = run("dpkg-query", QStringList{"-S"} + forms);
    const QRegularExpressionMatch m = QRegularExpression("^([^:,/ ]+)[:,]", QRegularExpression::MultilineOption).match(owners);
    return m.hasMatch() ? m.captured(1) : QString();
}

TEST(LicenceTexts, EveryLoadedPackageHasItsTextInTheLicencesFolder) {
    const QString application = QStringLiteral(QUORLIN_TEST_BINARY_DIR "/Sources/Quorlin/Quorlin");
    const QDir folder(QStringLiteral(QUORLIN_TEST_BINARY_DIR "/share/quorlin/Licenses"));
    ASSERT_TRUE(QFileInfo::exists(application));
    EXPECT_TRUE(folder.exists("THIRD_PARTY_NOTICES.md"));
    const QString listing = run("ldd", {application});
    QStringList libraries;
    for (const QRegularExpressionMatch& m : QRegularExpression("=> (/\\S+)").globalMatch(listing)) libraries << m.captured(1);
    ASSERT_GT(libraries.size(), 20) << listing.toStdString();
    QStringList checked;
    for (const QString& library : libraries) {
        const QString package = packageOf(library);
        if (package.isEmpty() || checked.contains(package)) continue; // a library of no package: nothing to copy
        checked << package;
        if (!QFileInfo::exists("/usr/share/doc/" + package + "/copyright")) continue;
        const QString text = folder.filePath(package + ".copyright");
        EXPECT_TRUE(QFileInfo::exists(text)) << package.toStdString() << " for " << library.toStdString();
        EXPECT_EQ(readFileBytes(text), readFileBytes("/usr/share/doc/" + package + "/copyright")) << package.toStdString();
    }
    // Qt, the keyring client and the C library are among them.
    for (const char* package : {"libqt6core6", "libqt6widgets6", "libqt6keychain1", "libc6"})
        EXPECT_TRUE(checked.contains(QString::fromLatin1(package))) << package;
}

} // namespace
