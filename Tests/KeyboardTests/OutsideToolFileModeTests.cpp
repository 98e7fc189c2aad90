// Files of outside tools that we edit (kanata's layout, Espanso's match files) keep the mode their owner gave them.
#include "HaldenCore/Keyboard/EspansoMatchDocument.h"
#include "HaldenCore/Keyboard/KanataConfigFile.h"
#include "KeyboardTestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {
// Returns the permission bits including setuid, setgid and sticky, or -1 if stat fails, which
// equals no expected mode.
int mode(const QString& path) {
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}
} // namespace

TEST(OutsideToolFiles, KanataAndEspansoWritesKeepTheFilesMode) {
    // Under this mask a newly created file could not get group write, so keeping 0664 shows that
    // the mode is carried over explicitly. The mask belongs to the whole process and is put back
    // at the end.
    const mode_t previous = ::umask(022);
    TemporaryAppFolder app; // kanata's backups
    QTemporaryDir dir;
    const QString kanata = writeScript(dir.filePath("kanata"), "exit 0\n");
    for (const int before : {0644, 0664, 0600}) {
        SCOPED_TRACE(before);
        // The mode appears in decimal: 0644 gives kanata-420.kbd.
        const QString layout = dir.filePath(QStringLiteral("kanata-%1.kbd").arg(before));
        writeFileBytes(layout, "old\n");
        ::chmod(QFile::encodeName(layout).constData(), mode_t(before));
        ASSERT_TRUE(KanataConfigFile::save("new\n", layout, "old\n", kanata, true));
        EXPECT_EQ(mode(layout), before);

        const QString match = dir.filePath(QStringLiteral("match-%1.yml").arg(before));
        writeFileBytes(match, "matches: []\n");
        ::chmod(QFile::encodeName(match).constData(), mode_t(before));
        const auto written = writeEspansoFileIfUnchanged(match, "matches:\n  - trigger: x\n", "matches: []\n", "missing");
        // Needs both: no error, and true for a file that was really written.
        ASSERT_TRUE(written && *written);
        EXPECT_EQ(mode(match), before);
    }
    ::umask(previous);
}
