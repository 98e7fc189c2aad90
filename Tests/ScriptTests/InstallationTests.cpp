// `cmake --install` of this build, into a folder of the test's own: the programs, their resources and licences,
// and the desktop menus' entry with its icon, as desktop-file-validate and a menu read them.
#include "Support/TestFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

struct Ran {
    int code = -1;
    QString output;
};

Ran run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Ran r;
    if (!process.waitForFinished(120000)) return r;
    r.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    r.output = QString::fromUtf8(process.readAll());
    return r;
}

// A key of the entry's [Desktop Entry] group; empty when it has none.
QString entryValue(const QString& entry, const QString& key) {
    const QRegularExpression line(QStringLiteral("^%1=(.*)$").arg(QRegularExpression::escape(key)), QRegularExpression::MultilineOption);
    return line.match(entry).captured(1);
}

} // namespace

TEST(Installation, PutsTheProgramsAndADesktopEntryWithItsIconWhereMenusFindThem) {
    QTemporaryDir prefix;
    const Ran install = run(QStringLiteral("cmake"), {"--install", QStringLiteral(QUORLIN_TEST_BINARY_DIR), "--prefix", prefix.path()});
    ASSERT_EQ(install.code, 0) << install.output.toStdString();
    const QDir root(prefix.path());

    const QString entryPath = root.filePath("share/applications/quorlin.desktop");
    ASSERT_TRUE(QFileInfo::exists(entryPath)) << install.output.toStdString();
    const Ran validation = run(QStringLiteral("desktop-file-validate"), {entryPath});
    EXPECT_EQ(validation.code, 0);
    EXPECT_EQ(validation.output, QString()) << "no error, warning or hint";
    const QString entry = QString::fromUtf8(readFileBytes(entryPath));
    EXPECT_EQ(entryValue(entry, "Name"), "Quorlin");
    EXPECT_EQ(entryValue(entry, "Type"), "Application");

    // Its icon by name in the hicolor theme, the application's own.
    const QString icon = root.filePath("share/icons/hicolor/scalable/apps/" + entryValue(entry, "Icon") + ".svg");
    ASSERT_TRUE(QFileInfo::exists(icon)) << icon.toStdString();
    EXPECT_EQ(readFileBytes(icon), readFileBytes(QStringLiteral(QUORLIN_TEST_SOURCE_DIR "/Sources/Halden/Resources/quorlin.svg")));

    // The program it starts, on the PATH of the prefix, answers.
    const QString program = root.filePath("bin/" + entryValue(entry, "Exec"));
    EXPECT_EQ(entryValue(entry, "TryExec"), entryValue(entry, "Exec"));
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    const Ran version = run(program, {"--version"});
    EXPECT_EQ(version.code, 0);
    EXPECT_TRUE(version.output.startsWith("Quorlin " QUORLIN_VERSION)) << version.output.toStdString();

    // Beside it what it looks for there: the other programs, the answer renderer in ../lib, its resources and the
    // licence texts in ../share/quorlin.
    for (const char* file : {"bin/QuorlinTasksMCP", "bin/pennet-helper", "lib/QuorlinAnswerEngine"})
        EXPECT_TRUE(QFileInfo(root.filePath(file)).isExecutable()) << file;
    for (const char* file : {"share/quorlin/Quorlin_HaldenCore.bundle", "share/quorlin/Licenses/THIRD_PARTY_NOTICES.md"})
        EXPECT_TRUE(QFileInfo::exists(root.filePath(file))) << file;
    EXPECT_FALSE(QDir(root.filePath("share/quorlin/Quorlin_HaldenCore.bundle")).isEmpty());

    // The dictation engine's folder as the program looks for it, the capture helper and the cue sounds inside, and
    // the modules loaded on first use.
    for (const char* file : {"lib/quorlin/ondel/ondel", "lib/quorlin/ondel/pennet-helper"})
        EXPECT_TRUE(QFileInfo(root.filePath(file)).isExecutable()) << file;
    EXPECT_TRUE(QFileInfo(root.filePath("lib/quorlin/ondel/Quorlin_HaldenCore.bundle/Sounds")).isDir());
    for (const char* file : {"libQuorlinPdf.so", "libQuorlinDdcutil.so", "libQuorlinEds.so", "libQuorlinTesseract.so"})
        EXPECT_TRUE(QFileInfo::exists(root.filePath(QStringLiteral("lib/quorlin/") + file))) << file;
}
