/*
 * Exercises the request log through its static functions: a test switches it on, records entries,
 * waits for the pending writes and then reads the file back. Entries go to a JSON Lines file
 * inside a temporary app folder, and the checks cover its content, its permissions and its
 * rotation. Because recording returns before the data is necessarily on disk, waitForPendingWrites
 * has to come before a look at the file. The on/off switch is shared by the whole process, so the
 * fixture resets it after a test.
 */
#include "AITextProcessing/AIRequestLog.h"

#include "Support/TestFolders.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

int mode(const QString& path) {
    // Zero-filled, so a path that cannot be read yields mode 0 and fails the comparison.
    struct stat st {};
    ::stat(QFile::encodeName(path).constData(), &st);
    // The mask drops the file type bits, which leaves a value comparable with 0600 or 0644.
    return int(st.st_mode & 0777);
}

class AIRequestLogTest : public ::testing::Test {
protected:
    void TearDown() override {
        // TearDown runs before the members are destroyed, so late writes finish while the folder
        // still exists.
        AIRequestLog::setEnabled(false);
        AIRequestLog::waitForPendingWrites();
    }
    QString file() const { return AIRequestLog::defaultFileURL(); }
    TemporaryAppFolder folder;
};

TEST_F(AIRequestLogTest, OffWritesNothing) {
    AIRequestLog::record("m", "s", "i", "r", "o");
    AIRequestLog::waitForPendingWrites();
    EXPECT_FALSE(QFileInfo::exists(file()));
}

TEST_F(AIRequestLogTest, EntriesAreSortedOneLineJSONInAnOwnerOnlyFile) {
    EXPECT_EQ(file(), folder.file("ai-requests.jsonl"));
    AIRequestLog::setEnabled(true);
    AIRequestLog::record("gpt", "line one\nsays \"hi\" a/b", "in", "resp", "out");
    AIRequestLog::record("second", "", "", "", "\u00e9");
    AIRequestLog::setEnabled(false); // entries already submitted are still written
    AIRequestLog::waitForPendingWrites();
    const QByteArray bytes = readFileBytes(file());
    const QList<QByteArray> lines = bytes.split('\n');
    // Two entries, both ending in a newline, split into three pieces, the last one empty.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[2].isEmpty());
    // Keys come in alphabetical order, the newline and quotes are escaped while the slash is not,
    // and the time is UTC in whole seconds.
    const QRegularExpression shape(
        R"(^\{"input":"in","model":"gpt","output":"out","response":"resp","systemPrompt":"line one\\nsays \\"hi\\" a/b","timestamp":"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ"\}$)");
    EXPECT_TRUE(shape.match(QString::fromUtf8(lines[0])).hasMatch()) << lines[0].constData();
    EXPECT_TRUE(lines[1].contains("\"output\":\"\xc3\xa9\""));
    EXPECT_EQ(mode(file()), 0600);
}

// A log that exists keeps the mode its owner gave it.
TEST_F(AIRequestLogTest, AnExistingLogKeepsItsModeWhenAppendedTo) {
    writeFileBytes(file(), "old\n");
    ::chmod(QFile::encodeName(file()).constData(), 0644);
    AIRequestLog::setEnabled(true);
    AIRequestLog::record("m", "s", "i", "r", "o");
    AIRequestLog::waitForPendingWrites();
    EXPECT_EQ(mode(file()), 0644);
    EXPECT_TRUE(readFileBytes(file()).startsWith("old\n{"));
}

TEST_F(AIRequestLogTest, RotatesOnlyAboveFiveMebibytes) {
    const QString rotated = folder.file("ai-requests.1.jsonl");
    AIRequestLog::setEnabled(true);
    // Exactly at the limit: this entry is still appended, which pushes the file above the limit
    // for the next one.
    writeFileBytes(file(), QByteArray(AIRequestLog::rotationSize, 'a'));
    AIRequestLog::record("m", "s", "i", "r", "o");
    AIRequestLog::waitForPendingWrites();
    EXPECT_FALSE(QFileInfo::exists(rotated));
    EXPECT_GT(QFileInfo(file()).size(), AIRequestLog::rotationSize);

    // The file already under the rotated name has to give way to the large log.
    writeFileBytes(rotated, "older generation");
    AIRequestLog::record("m2", "s", "i", "r", "o");
    AIRequestLog::waitForPendingWrites();
    EXPECT_GT(QFileInfo(rotated).size(), AIRequestLog::rotationSize);
    const QByteArray fresh = readFileBytes(file());
    EXPECT_TRUE(fresh.startsWith("{\"input\"")) << fresh.left(40).constData();
    EXPECT_TRUE(fresh.contains("\"model\":\"m2\""));
    EXPECT_EQ(fresh.count('\n'), 1);
}

} // namespace
