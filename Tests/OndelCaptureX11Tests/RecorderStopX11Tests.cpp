// A capture's recorder stops by itself (from its thread, through the main thread's queue) around the capture's start
// and stop: the stop ends the capture it belongs to, and no other.
#include "CapturePillText.h"

#include "ondel/Annotate/AnnotateCapture.h"
#include "ondel/Annotate/ScreenRecorder.h"
#include "ondel/EngineSettings.h"

#include "Support/ChildTestRun.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <optional>
#include <thread>

namespace {

using ondel::ScreenRecorder;

const QString grabFailed = QStringLiteral("The screen could not be grabbed any longer: test.");

// The recorder's own stop, as its thread gives it.
void stopsFromItsThread(const ScreenRecorder::Stopped& stopped) {
    std::thread([&] { stopped(grabFailed); }).join();
}

// One silent capture, in a process of the test's own, whose recorders start through `recorders`.
class OndelCaptureRecorderStopX11 : public testing::Test {
protected:
    void SetUp() override {
        if (!ScreenRecorder::hasGrabber()) GTEST_SKIP() << "FFmpeg has no X11 screen grabber here";
    }
    // False in the test's own process, once the test has run in a child.
    bool inOwnProcess() {
        QProcessEnvironment xcb;
        xcb.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        if (!ChildTestRun::runsInOwnProcess(xcb)) return false;
        qputenv("XDG_VIDEOS_DIR", QFile::encodeName(m_videos.path()));
        capture = std::make_unique<ondel::AnnotateCapture>(ondel::AnnotateCapture::Services{
            .settings = &m_settings,
            .helper = QStringLiteral(PENNET_HELPER_PATH),
            .soundServer = "unix:/nonexistent/quorlin-test-sound",
            .microphone = {},
            .leastFreeBytes = 0,
            .startRecorder = [this](const ScreenRecorder::Options& options, ScreenRecorder::Stopped stopped) {
                return recorders(options, std::move(stopped));
            }});
        return true;
    }

    // The command's answer, once it has come.
    QJsonObject command(const char* action) {
        std::optional<QJsonObject> answer;
        capture->command(QString::fromLatin1(action), [&](const QJsonObject& given) { answer = given; });
        if (!waitUntil([&] { return answer.has_value(); }, 30000)) ADD_FAILURE() << action << " was not answered";
        return answer.value_or(QJsonObject());
    }
    static std::string shown(const QJsonObject& answer) { return QJsonDocument(answer).toJson().toStdString(); }
    // The recorders' stops that wait in the main thread's queue are handled.
    void handleQueuedStops() { QCoreApplication::sendPostedEvents(capture.get(), QEvent::MetaCall); }

    // Read on the start's worker; set between starts.
    std::function<decltype(ScreenRecorder::start)> recorders = &ScreenRecorder::start;
    std::unique_ptr<ondel::AnnotateCapture> capture;

private:
    QTemporaryDir m_videos;
    QTemporaryDir m_data;
    ondel::EngineSettings m_settings{m_data.filePath(QStringLiteral("settings.json"))};
};

// The recorder ends in its first moment, while the capture still starts: its stop reaches the main thread before
// the start's answer does. The capture ends once it is answered and the pill says why; it went on "recording" with
// a recorder that had ended.
TEST_F(OndelCaptureRecorderStopX11, BeforeTheStartIsAnsweredTheCaptureEndsAndThePillSaysWhy) {
    if (!inOwnProcess()) return;
    recorders = [](const ScreenRecorder::Options& options, ScreenRecorder::Stopped stopped) {
        auto recorder = ScreenRecorder::start(options, stopped);
        if (recorder) {
            (*recorder)->stop();
            stopped(grabFailed);
        }
        return recorder;
    };
    const QJsonObject started = command("start");
    EXPECT_EQ(started.value("status").toString(), u"ok") << shown(started);
    handleQueuedStops();
    EXPECT_EQ(capture->state(), u"idle");
    EXPECT_TRUE(capturePillText().contains(grabFailed)) << capturePillText().toStdString();
    EXPECT_EQ(command("stop").value("code").toString(), u"not-recording");

    recorders = &ScreenRecorder::start;
    const QJsonObject next = command("start");
    EXPECT_EQ(next.value("status").toString(), u"ok") << shown(next);
    handleQueuedStops();
    EXPECT_EQ(capture->state(), u"recording") << "the next capture ended: " << capturePillText().toStdString();
}

// The recorder of a start that is refused said it stopped: the refusal is the answer, and the next capture records.
TEST_F(OndelCaptureRecorderStopX11, AStopBeforeARefusedStartLeavesTheNextCaptureRecording) {
    if (!inOwnProcess()) return;
    recorders = [](const ScreenRecorder::Options&, ScreenRecorder::Stopped stopped)
        -> std::expected<std::unique_ptr<ScreenRecorder>, ondel::Refusal> {
        stopped(grabFailed);
        return std::unexpected(ondel::Refusal{QStringLiteral("failed"), QStringLiteral("The recording could not be made.")});
    };
    EXPECT_EQ(command("start").value("code").toString(), u"failed");
    EXPECT_EQ(capture->state(), u"idle");

    recorders = &ScreenRecorder::start;
    const QJsonObject next = command("start");
    EXPECT_EQ(next.value("status").toString(), u"ok") << shown(next);
    handleQueuedStops();
    EXPECT_EQ(capture->state(), u"recording") << "the next capture ended: " << capturePillText().toStdString();
}

// A capture's recorder stopped by itself, and the user stopped that capture and started the next one before the
// stop was handled; that stop, handled while the next capture starts or once it records, ends nothing.
TEST_F(OndelCaptureRecorderStopX11, AStopOfAnEndedCaptureLeavesTheNextOneRecording) {
    if (!inOwnProcess()) return;
    ScreenRecorder::Stopped latest; // the newest capture's
    recorders = [&latest](const ScreenRecorder::Options& options, ScreenRecorder::Stopped stopped) {
        latest = stopped;
        return ScreenRecorder::start(options, std::move(stopped));
    };
    const QJsonObject started = command("start");
    ASSERT_EQ(started.value("status").toString(), u"ok") << shown(started);
    for (const bool whileStarting : {true, false}) {
        SCOPED_TRACE(whileStarting ? "handled while the next capture starts" : "handled while the next capture records");
        const ScreenRecorder::Stopped ended = latest;
        // No turn of the event loop between the stop of the recorder and the start of the next capture.
        if (whileStarting) stopsFromItsThread(ended);
        std::optional<QJsonObject> stopped;
        capture->command(QStringLiteral("stop"), [&](const QJsonObject& given) { stopped = given; });
        ASSERT_TRUE(stopped.has_value());
        ASSERT_EQ(stopped->value("status").toString(), u"ok") << shown(*stopped);
        const QJsonObject next = command("start");
        ASSERT_EQ(next.value("status").toString(), u"ok") << shown(next);
        if (!whileStarting) stopsFromItsThread(ended);

        handleQueuedStops();
        EXPECT_EQ(capture->state(), u"recording") << "the next capture ended: " << capturePillText().toStdString();
        EXPECT_FALSE(capturePillText().contains(grabFailed)) << capturePillText().toStdString();
    }
}

} // namespace
