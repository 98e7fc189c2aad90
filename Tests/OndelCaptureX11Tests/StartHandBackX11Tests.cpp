// A capture's start is answered on the main thread on a later turn of its event loop.
#include "ondel/Annotate/AnnotateCapture.h"
#include "ondel/Annotate/ScreenRecorder.h"
#include "ondel/EngineSettings.h"

#include "Support/ChildTestRun.h"
#include "Support/OneProcessor.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QJsonObject>
#include <QTemporaryDir>

#include <limits>
#include <optional>

namespace {

// The start is answered on a later turn, never within the call, however soon the worker that starts the recorder
// is done: here the worker runs ahead of the caller and refuses at once (the Videos folder never has the room asked
// for). The toolkit's continuation, attached to work already done, ran at once inside the call and could run a
// second time from the worker, which crashed the engine.
TEST(OndelCaptureStartX11, TheStartIsAnsweredOnALaterTurnEvenWhenTheWorkerRanAhead) {
    if (!ondel::ScreenRecorder::hasGrabber()) GTEST_SKIP() << "FFmpeg has no X11 screen grabber here";
    QProcessEnvironment display;
    display.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    if (!ChildTestRun::runsInOwnProcess(display)) return; // the caller's lowered priority stays with the process
    QTemporaryDir videos;
    QTemporaryDir data;
    qputenv("XDG_VIDEOS_DIR", QFile::encodeName(videos.path()));
    ondel::EngineSettings settings(data.filePath(QStringLiteral("settings.json")));
    ondel::AnnotateCapture capture({.settings = &settings,
                                    .helper = QStringLiteral(PENNET_HELPER_PATH),
                                    .soundServer = "unix:/nonexistent/quorlin-test-sound",
                                    .microphone = {},
                                    .leastFreeBytes = std::numeric_limits<qint64>::max()});
    const OneProcessor oneProcessor;
    OneProcessor::runCallerLast();
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(testing::Message() << "round " << round);
        std::optional<QJsonObject> answer;
        capture.command(QStringLiteral("start"), [&](const QJsonObject& given) { answer = given; });
        ASSERT_FALSE(answer.has_value()) << "answered within the call";
        ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }, 30000));
        EXPECT_EQ(answer->value("code").toString(), u"no-space");
        EXPECT_EQ(capture.state(), u"idle");
    }
}

} // namespace
