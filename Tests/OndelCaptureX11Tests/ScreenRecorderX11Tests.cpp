/*
 * Runs the screen recorder on the X display, once through a whole recording and then through
 * starts that must be refused. Both begin with the same valid options, of which a refusal case
 * changes one field, so the refusal can be put down to that field. The finished file is also
 * measured by the helper program, so the recorder's own facts are not the only evidence.
 */
#include "ondel/Annotate/ScreenRecorder.h"

#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace {

using ondel::ScreenRecorder;

// Only the path is taken from the folder, so the caller keeps the folder alive while the file is
// in use.
ScreenRecorder::Options options(const QTemporaryDir& folder) {
    ScreenRecorder::Options o;
    o.file = folder.filePath(QStringLiteral("raw.mkv"));
    o.area = QRect(100, 50, 641, 361); // odd sizes lose a column and a row
    o.sound = false;
    return o;
}

TEST(ScreenRecorderX11, ARecordingHoldsTheAreaFromTheStartOfItsTimeline) {
    QTemporaryDir folder;
    auto recorder = ScreenRecorder::start(options(folder), {});
    ASSERT_TRUE(recorder.has_value()) << recorder.error().message.toStdString();
    ASSERT_TRUE(waitUntil([&] { return (*recorder)->nowMs() >= 1000; }, 5000));
    // The stop comes before the probe, which needs the finished file. The clock has reached 1000
    // ms by now, and the check on the duration below leaves 100 ms of slack.
    const auto facts = (*recorder)->stop();
    EXPECT_EQ(facts.width, 640);
    EXPECT_EQ(facts.height, 360);
    EXPECT_FALSE(facts.sound);
    EXPECT_FALSE(facts.failure.has_value());
    EXPECT_GE(facts.durationMs, 900);

    QProcess helper;
    helper.start(QStringLiteral(PENNET_HELPER_PATH), {QStringLiteral("probe"), folder.filePath(QStringLiteral("raw.mkv"))});
    ASSERT_TRUE(helper.waitForFinished(30000));
    // Output that is not JSON gives an empty object, whose width of 0 fails the checks below.
    const QJsonObject probe = QJsonDocument::fromJson(helper.readAllStandardOutput()).object();
    EXPECT_EQ(probe.value("width").toInt(), 640);
    EXPECT_EQ(probe.value("height").toInt(), 360);
    EXPECT_NEAR(probe.value("durationMs").toInt(), facts.durationMs, 100);
}

TEST(ScreenRecorderX11, RefusalsSayWhyAndLeaveNoFile) {
    struct Case {
        const char* label;
        std::function<void(ScreenRecorder::Options&)> change;
        const char* code;
    } cases[] = {
        {"a full disk", [](ScreenRecorder::Options& o) { o.minimumFreeBytes = qint64(1) << 60; }, "no-space"},
        {"no such display", [](ScreenRecorder::Options& o) { o.display = ":987654"; }, "no-display"},
        {"an area beside the screen", [](ScreenRecorder::Options& o) { o.area = QRect(50000, 0, 640, 360); }, "no-display"},
        {"a folder that is not there", [](ScreenRecorder::Options& o) { o.file = QStringLiteral("/nonexistent/raw.mkv"); }, "failed"},
    };
    for (const Case& c : cases) {
        QTemporaryDir folder;
        ScreenRecorder::Options o = options(folder);
        c.change(o);
        const auto recorder = ScreenRecorder::start(o, {});
        // Ends the test on an unexpected success, since error() may be read only when there is no
        // value.
        ASSERT_FALSE(recorder.has_value()) << c.label;
        EXPECT_EQ(recorder.error().code, QString::fromLatin1(c.code)) << c.label << ": " << recorder.error().message.toStdString();
        EXPECT_FALSE(recorder.error().message.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(o.file)) << c.label;
    }
    // The folder as the capture's pill names it: inside the home folder from "~".
    QTemporaryDir home;
    const QByteArray homeBefore = qgetenv("HOME");
    qputenv("HOME", QFile::encodeName(home.path()));
    // A missing folder is a refusal of its own, as the last case shows, so it is made first to
    // leave the free space as the only reason.
    ASSERT_TRUE(QDir(home.path()).mkpath(QStringLiteral("Videos/Quorlin")));
    ScreenRecorder::Options full = options(home);
    full.file = home.filePath(QStringLiteral("Videos/Quorlin/raw.mkv"));
    full.minimumFreeBytes = qint64(1) << 60;
    const QString refusal = ScreenRecorder::start(full, {}).error().message;
    // HOME is put back before the check, so it is restored whether or not the text matches.
    qputenv("HOME", homeBefore);
    EXPECT_EQ(refusal, QStringLiteral("There is not enough free space in ~/Videos/Quorlin to record the screen."));
}

} // namespace
