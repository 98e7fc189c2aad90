#include "CapturePillText.h"

#include "ondel/Annotate/AnnotateCapture.h"
#include "ondel/EngineFiles.h"
#include "ondel/EngineSettings.h"

#include "Support/ChildTestRun.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>

namespace {

// A small file system of its own at a folder, for as long as it lives (in a mount namespace of the process's own).
class SmallDisk {
public:
    explicit SmallDisk(const QString& at) : m_at(QFile::encodeName(at)) {
        m_mounted = ::mount("quorlin-test", m_at.constData(), "tmpfs", 0, "size=16m") == 0;
        if (!m_mounted) m_error = std::strerror(errno);
    }
    ~SmallDisk() {
        if (m_mounted) ::umount2(m_at.constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }
    const char* error() const { return m_error; }

    // Writes into it until it takes no more.
    void fill() {
        QFile filler(QString::fromLocal8Bit(m_at) + QStringLiteral("/filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return;
        const QByteArray block(64 << 10, 'x');
        while (filler.write(block) == block.size()) {
        }
        while (filler.write("x", 1) == 1) {
        }
    }

private:
    QByteArray m_at;
    bool m_mounted = false;
    const char* m_error = "";
};

// The disk fills while a capture runs and the capture is stopped: it says that the disk is full, keeps what was
// recorded and leaves no empty plan to fail on. The test runs again in a user and mount namespace of its own, where
// it may mount a small file system for the Videos folder.
TEST(OndelCaptureFullDiskX11, AStopOnAFullDiskSaysSoKeepsTheRecordingAndLeavesNoEmptyPlan) {
    const QStringList ownNamespaces{QStringLiteral("unshare"), QStringLiteral("--user"), QStringLiteral("--map-root-user"),
                                    QStringLiteral("--mount")};
    if (ChildTestRun::role().isEmpty()) {
        if (QStandardPaths::findExecutable(ownNamespaces.first()).isEmpty()) GTEST_SKIP() << "unshare (util-linux) is needed";
        QProcess probe;
        probe.start(ownNamespaces.first(), ownNamespaces.mid(1) << QStringLiteral("true"));
        if (!probe.waitForFinished(10000) || probe.exitCode() != 0) GTEST_SKIP() << "this system allows no user namespaces";
    }
    QProcessEnvironment display;
    display.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    if (!ChildTestRun::runsInOwnProcess(display, ownNamespaces)) return;

    QTemporaryDir videos;
    SmallDisk disk(videos.path());
    ASSERT_TRUE(disk.mounted()) << disk.error();
    qputenv("XDG_VIDEOS_DIR", QFile::encodeName(videos.path()));
    QTemporaryDir data;
    ondel::EngineSettings settings(data.filePath(QStringLiteral("settings.json")));
    // Silent (no sound server), and asking for no room to start or go on in: the full disk is told by the writes it
    // refuses.
    ondel::AnnotateCapture capture({.settings = &settings,
                                    .helper = QStringLiteral(PENNET_HELPER_PATH),
                                    .soundServer = "unix:/nonexistent/quorlin-test-sound",
                                    .microphone = {},
                                    .leastFreeBytes = 0});
    std::optional<QJsonObject> started;
    capture.command(QStringLiteral("start"), [&](const QJsonObject& answer) { started = answer; });
    ASSERT_TRUE(waitUntil([&] { return started.has_value(); }, 30000));
    ASSERT_EQ(started->value("status").toString(), u"ok") << QJsonDocument(*started).toJson().toStdString();
    const QDir movies(ondel::AnnotateCapture::moviesFolder());
    const auto recording = [&] { return movies.entryInfoList({QStringLiteral("*.recording.mkv")}, QDir::Files); };
    ASSERT_TRUE(waitUntil([&] { return !recording().isEmpty() && recording().first().size() > 0; }, 10000));
    const qint64 before = recording().first().size();
    ASSERT_TRUE(waitUntil([&] { return recording().first().size() > before; }, 10000)) << "frames reach the file";

    // No turn of the event loop between the two: the stop finds the recorder on a full disk, whether a write has
    // failed already or fails while it finishes the file.
    disk.fill();
    std::optional<QJsonObject> stopped;
    capture.command(QStringLiteral("stop"), [&](const QJsonObject& answer) { stopped = answer; });
    ASSERT_TRUE(stopped.has_value());
    EXPECT_EQ(stopped->value("status").toString(), u"ok");

    EXPECT_EQ(capture.state(), u"idle") << "no export on a full disk";
    EXPECT_EQ(recording().size(), 1) << "what was recorded is kept";
    for (const QFileInfo& plan : movies.entryInfoList({QStringLiteral("*.plan.json")}, QDir::Files))
        EXPECT_TRUE(QJsonDocument::fromJson(readFileBytes(plan.filePath())).isObject()) << "a plan that is not one: " << plan.size() << " bytes";
    const QString text = capturePillText();
    EXPECT_TRUE(text.contains(QStringLiteral("There is not enough free space in %1 to make the movie.")
                                  .arg(ondel::EngineFiles::shownPath(movies.path()))))
        << text.toStdString();
    EXPECT_TRUE(text.contains(u"kept there")) << text.toStdString();
}

} // namespace
