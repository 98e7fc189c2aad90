// The build number a build gets at configure time (cmake/BuildNumber.cmake): `git describe` of a source folder
// that is the top of a git work tree, nothing for any other folder.
#include "Support/TestFolders.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs a command in `folder`; its standard output and error, trimmed.
QString run(const QString& folder, const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"GIT_DIR", "GIT_WORK_TREE", "GIT_INDEX_FILE"}) env.remove(QString::fromLatin1(name));
    env.insert(QStringLiteral("GIT_CONFIG_NOSYSTEM"), QStringLiteral("1"));
    env.insert(QStringLiteral("HOME"), folder);
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60000)) << program.toStdString();
    const QString output = QString::fromUtf8(process.readAll()).trimmed();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << output.toStdString();
    return output;
}

QString git(const QString& folder, const QStringList& arguments) { return run(folder, QStringLiteral("git"), arguments); }

// What the configure step would take as the build number of `source`.
QString buildNumber(const QString& source) {
    QTemporaryDir work;
    const QString script = work.filePath(QStringLiteral("number.cmake"));
    writeFileBytes(script, QStringLiteral("include(\"%1/cmake/BuildNumber.cmake\")\n"
                                          "quorlin_build_number(number \"%2\")\n"
                                          "message(\"number=[${number}]\")\n")
                               .arg(QStringLiteral(QUORLIN_TEST_SOURCE_DIR), source)
                               .toUtf8());
    const QString output = run(work.path(), QStringLiteral("cmake"), {QStringLiteral("-P"), script});
    const qsizetype start = output.indexOf(QStringLiteral("number=["));
    const qsizetype end = output.lastIndexOf(QLatin1Char(']'));
    if (start < 0 || end < start) return QStringLiteral("<no answer: %1>").arg(output);
    return output.mid(start + 8, end - start - 8);
}

} // namespace

TEST(BuildNumber, ACheckoutGetsItsCommitAndAnythingElseNone) {
    QTemporaryDir dir;
    const QString checkout = dir.filePath(QStringLiteral("checkout"));
    QDir().mkpath(checkout + QStringLiteral("/inner"));
    git(checkout, {QStringLiteral("init"), QStringLiteral("-q")});
    writeFileBytes(checkout + QStringLiteral("/a.txt"), "one\n");
    git(checkout, {QStringLiteral("add"), QStringLiteral("a.txt")});
    git(checkout, {QStringLiteral("-c"), QStringLiteral("user.name=T"), QStringLiteral("-c"), QStringLiteral("user.email=t@example.com"),
                   QStringLiteral("commit"), QStringLiteral("-q"), QStringLiteral("-m"), QStringLiteral("one")});
    const QString commit = git(checkout, {QStringLiteral("describe"), QStringLiteral("--always")});
    ASSERT_FALSE(commit.isEmpty());

    EXPECT_EQ(buildNumber(checkout), commit);
    writeFileBytes(checkout + QStringLiteral("/a.txt"), "changed\n");
    EXPECT_EQ(buildNumber(checkout), commit + QStringLiteral("-dirty"));
    // A folder inside another repository (a source archive unpacked there) and a plain folder have none.
    EXPECT_EQ(buildNumber(checkout + QStringLiteral("/inner")), QString());
    const QString plain = dir.filePath(QStringLiteral("plain"));
    QDir().mkpath(plain);
    EXPECT_EQ(buildNumber(plain), QString());
}
