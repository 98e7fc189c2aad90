// A capture whose export fails says why in its pill, as sentences: the helper's last line, then where the
// recording and its plan are kept.
#include "CapturePillText.h"

#include "ondel/Annotate/AnnotateCapture.h"
#include "ondel/Annotate/ScreenRecorder.h"
#include "ondel/EngineFiles.h"
#include "ondel/EngineSettings.h"

#include "Support/ChildTestRun.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonObject>
#include <QTemporaryDir>

#include <optional>

namespace {

// The body runs in a child process with the xcb platform, so the environment it sets does not
// reach other tests. Each case gives the capture a helper that fails, records for a moment, stops,
// and then compares the pill's text with the whole expected sentence.
TEST(OndelCaptureExportFailureX11, ThePillSaysWhyTheMovieCouldNotBeMadeInSentences) {
    if (!ondel::ScreenRecorder::hasGrabber()) GTEST_SKIP() << "FFmpeg has no X11 screen grabber here";
    QProcessEnvironment xcb;
    xcb.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    if (!ChildTestRun::runsInOwnProcess(xcb)) return;

    QTemporaryDir videos, data, tools;
    qputenv("XDG_VIDEOS_DIR", QFile::encodeName(videos.path()));
    ondel::EngineSettings settings(data.filePath(QStringLiteral("settings.json")));
    struct Case {
        // The program's name before the colon must not reach the pill. A full stop is added only
        // where the line has no end mark: "No space left on device" gains one, while "Is the disk
        // there?" stays as it is.
        const char* said; // the helper's last line
        const char* shown;
    } cases[] = {
        {"pennet-helper: No space left on device", "No space left on device."},
        {"pennet-helper: The recording has no video.", "The recording has no video."},
        {"pennet-helper: Is the disk there?", "Is the disk there?"},
    };
    // Gives each case a script of its own: helper-1, helper-2, helper-3.
    int number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.said);
        // A helper that fails at once with that line.
        const QString helper = tools.filePath(QStringLiteral("helper-%1").arg(++number));
        // Two lines go to stderr so that showing the first one, or both, would fail the test. The
        // text stands between single quotes in the shell script, so a new case must not hold an
        // apostrophe.
        writeFileBytes(helper, QByteArray("#!/bin/sh\necho 'the first line'  >&2\necho '") + c.said + "' >&2\nexit 1\n");
        QFile::setPermissions(helper, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ondel::AnnotateCapture capture({.settings = &settings,
                                        .helper = helper,
                                        .soundServer = "unix:/nonexistent/quorlin-test-sound",
                                        .microphone = {},
                                        .leastFreeBytes = 0});
        // Sends one command and waits for its answer. After 30 seconds without one the status is
        // an empty string, which fails the caller's comparison with "ok".
        const auto command = [&](const char* action) {
            std::optional<QJsonObject> answer;
            capture.command(QString::fromLatin1(action), [&](const QJsonObject& given) { answer = given; });
            EXPECT_TRUE(waitUntil([&] { return answer.has_value(); }, 30000)) << action;
            return answer.value_or(QJsonObject()).value("status").toString();
        };
        ASSERT_EQ(command("start"), u"ok");
        const QDir movies(ondel::AnnotateCapture::moviesFolder());
        const auto recorded = [&] {
            const QFileInfoList raw = movies.entryInfoList({QStringLiteral("*.recording.mkv")}, QDir::Files);
            return raw.size() == 1 && raw.first().size() > 2000;
        };
        ASSERT_TRUE(waitUntil(recorded, 10000)) << "frames reach the file";
        ASSERT_EQ(command("stop"), u"ok");
        // The answer to the stop comes before the export has ended; the pill's reason is read only
        // once the capture is idle again.
        ASSERT_TRUE(waitUntil([&] { return capture.state() == u"idle"; }, 30000)) << capture.state().toStdString();
        const QString expected = QStringLiteral("The movie could not be made: %1 The recording and its plan are kept in %2.")
                                     .arg(QString::fromUtf8(c.shown), ondel::EngineFiles::shownPath(movies.path()));
        // The pill's text is cut at each '|' and one piece must match entirely, so a doubled full
        // stop or a leftover prefix is noticed.
        EXPECT_TRUE(capturePillText().split(u'|').contains(expected)) << capturePillText().toStdString();
        // The failed export keeps its recording. Left here, it would make two recordings in the
        // next case, and `recorded` accepts exactly one.
        for (const QFileInfo& file : movies.entryInfoList(QDir::Files)) QFile::remove(file.filePath());
    }
}

} // namespace
