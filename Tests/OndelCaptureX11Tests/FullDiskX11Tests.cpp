#include "CapturePillText.h"

#include "ondel/Annotate/AnnotateCapture.h"
#include "ondel/EngineFiles.h"
#include "ondel/EngineSettings.h"

#include "Support/ChildTestRun.h"
#include "Support/SmallDisk.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

// The disk fills while a capture runs and the capture is stopped: it says that the disk is full, keeps what was
// recorded and leaves no empty plan to fail on. The test runs again in a user and mount namespace of its own, where
// it may mount a small file system for the Videos folder.
TEST(OndelCaptureFullDiskX11, AStopOnAFullDiskSaysSoKeepsTheRecordingAndLeavesNoEmptyPlan) {
    if (ChildTestRun::role().isEmpty())
        if (const auto unavailable = SmallDisk::namespacesUnavailable()) GTEST_SKIP() << unavailable->toStdString();
    QProcessEnvironment display;
    display.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    if (!ChildTestRun::runsInOwnProcess(display, SmallDisk::namespaceWrapper())) return;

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
