/*
 * Checks how still pictures are taken from a movie, from the arithmetic to the pixels. The plan
 * tests call the Media functions directly with plain numbers, while the probe and frame tests run
 * the helper as a process and read its exit status, JSON and error text. Movies come from a shared
 * set made on first use, and a test skips when its movie cannot be made. Frame tests then open the
 * raw RGBA files named in the JSON and compare them with a known brightness or with ffmpeg's own
 * picture.
 */
#include "HelperRun.h"
#include "MovieFixtures.h"

#include "pennet-helper/MediaMovie.h"

#include <gtest/gtest.h>

#include <QMap>

#include <algorithm>
#include <cmath>

using namespace pennet;

namespace {

// With an interval, times run from 0 in steps while below the duration, and the tolerance is half
// the interval in whole milliseconds: 3 gives 1, and 1 gives 0. Without one, the listed times are
// used with a tolerance of 80 ms.
TEST(HelperFramePlan, TimesAndTolerances) {
    struct Case {
        const char* label;
        qint64 durationMs;
        // An absent interval and an interval of 0 are separate inputs, yet both fall back to the
        // listed times.
        std::optional<qint64> every;
        std::optional<QList<qint64>> at;
        QList<qint64> times;
        qint64 tolerance;
    };
    const Case cases[] = {
        {"every second of 2.5 s", 2500, 1000, std::nullopt, {0, 1000, 2000}, 500},
        {"every longer than the movie", 2500, 5000, std::nullopt, {0}, 2500},
        {"every 1 is exact", 3, 1, std::nullopt, {0, 1, 2}, 0},
        {"every 3", 7, 3, std::nullopt, {0, 3, 6}, 1},
        {"every 0 uses at", 3000, 0, QList<qint64>{500}, {500}, 80},
        {"every 0 without at", 3000, 0, std::nullopt, {}, 80},
        {"at is clamped and keeps order and repeats", 3000, std::nullopt, QList<qint64>{5000, 0, -4, 1000, 1000},
         {2999, 0, 0, 1000, 1000}, 80},
        {"every wins over at", 2000, 1000, QList<qint64>{5}, {0, 1000}, 500},
    };
    for (const Case& c : cases) {
        const Media::FramePlan plan = Media::planFrames(c.durationMs, c.every, c.at);
        EXPECT_EQ(plan.times, c.times) << c.label;
        EXPECT_EQ(plan.toleranceMs, c.tolerance) << c.label;
    }
}

// Ranges are half-open and follow one another without gaps. The share is the count divided by six,
// rounded up, so fewer workers may do: 7 times give shares of 2 and four workers, 13 give shares
// of 3 and five, the last with one time.
TEST(HelperFramePlan, SplitsTimesAmongAtMostSixWorkers) {
    using Ranges = QList<std::pair<qsizetype, qsizetype>>;
    EXPECT_EQ(Media::workerRanges(0), Ranges{});
    EXPECT_EQ(Media::workerRanges(1), (Ranges{{0, 1}}));
    EXPECT_EQ(Media::workerRanges(7), (Ranges{{0, 2}, {2, 4}, {4, 6}, {6, 7}}));
    EXPECT_EQ(Media::workerRanges(12), (Ranges{{0, 2}, {2, 4}, {4, 6}, {6, 8}, {8, 10}, {10, 12}}));
    EXPECT_EQ(Media::workerRanges(13), (Ranges{{0, 3}, {3, 6}, {6, 9}, {9, 12}, {12, 13}}));
}

TEST(HelperFramePlan, FitsThePictureInsideTheEdge) {
    // The longer side becomes the edge and the other follows: 1080 × 640 / 1920 = 360. An edge of
    // 0 or less means no limit.
    EXPECT_EQ(Media::fitInside({1920, 1080}, 640), QSize(640, 360));
    EXPECT_EQ(Media::fitInside({1080, 1920}, 640), QSize(360, 640));
    EXPECT_EQ(Media::fitInside({1920, 1080}, 0), QSize(1920, 1080));
    EXPECT_EQ(Media::fitInside({1920, 1080}, -5), QSize(1920, 1080));
    EXPECT_EQ(Media::fitInside({320, 180}, 640), QSize(320, 180)); // never enlarged
}

// Width and height are those of the upright picture: the portrait movie is stored as 1920 × 1080
// with a quarter turn, and is reported as 1080 × 1920.
TEST(HelperProbe, ReportsTheMovieAsShown) {
    REQUIRE_MOVIE(landscape, "1080p.mov");
    REQUIRE_MOVIE(portrait, "portrait.mov");
    REQUIRE_MOVIE(sound, "sound-only.m4a");
    REQUIRE_MOVIE(silent, "video-only.mov");
    struct Case {
        QString movie;
        QJsonObject expected;
    };
    const Case cases[] = {
        {landscape, {{"audioTracks", 1}, {"durationMs", 10000}, {"fps", 30}, {"height", 1080}, {"width", 1920}}},
        {portrait, {{"audioTracks", 0}, {"durationMs", 1000}, {"fps", 30}, {"height", 1920}, {"width", 1080}}},
        {silent, {{"audioTracks", 0}, {"durationMs", 3000}, {"fps", 30}, {"height", 180}, {"width", 320}}},
    };
    for (const Case& c : cases) {
        const HelperOutcome run = runPennetHelper({"probe", c.movie});
        ASSERT_EQ(run.status, 0) << run.err.toStdString();
        EXPECT_EQ(run.object(), c.expected) << c.movie.toStdString();
    }
    const HelperOutcome soundOnly = runPennetHelper({"probe", sound});
    ASSERT_EQ(soundOnly.status, 0);
    // Without a picture the keys for size and frame rate are left out, not set to 0. QJsonObject
    // returns its keys sorted, so the order here is fixed.
    EXPECT_EQ(soundOnly.object().keys(), (QStringList{"audioTracks", "durationMs"}));
    EXPECT_EQ(soundOnly.object().value("audioTracks"), 1);
    // AAC stores sound in blocks of 1024 samples, about 21 ms at 48 kHz, so the length need not be
    // exactly 2000.
    EXPECT_NEAR(soundOnly.object().value("durationMs").toDouble(), 2000, 30);

    const HelperOutcome missing = runPennetHelper({"probe", MovieFixtures::shared().folder() + "/none.mov"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, helperErrorLine("No such file or directory"));
}

class HelperFrames : public ::testing::Test {
protected:
    // The fixture makes the temporary folder but not this one inside it, so its presence after a
    // run shows that the helper created it.
    QString dir(const QString& name = "stills") const { return m_out.filePath(name); }
    HelperOutcome frames(const QString& movie, const QStringList& options) {
        return runPennetHelper(QStringList{"frames", movie, "--out-dir", dir()} + options);
    }
    QTemporaryDir m_out;
};

TEST_F(HelperFrames, EverySecondWritesOneFilePerTime) {
    REQUIRE_MOVIE(movie, "2500ms.mov");
    const HelperOutcome run = frames(movie, {"--every", "1000"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QJsonArray list = run.array();
    ASSERT_EQ(list.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const QJsonObject e = list[i].toObject();
        EXPECT_EQ(e.value("t").toInteger(), i * 1000);
        EXPECT_EQ(e.value("actual").toInteger(), i * 1000) << "a frame lies at each whole second: the nearest is taken";
        EXPECT_EQ(e.value("width"), 320);
        EXPECT_EQ(e.value("height"), 180);
        const QString file = QDir(dir()).filePath(QString::asprintf("frame-%04d.rgba", i));
        EXPECT_EQ(e.value("file").toString(), file);
        // Four bytes a pixel with no header and no padding between rows: 230,400 bytes.
        EXPECT_EQ(QFileInfo(file).size(), 320 * 180 * 4);
    }
}

// Frame n of the counting movie lies at n × 1000 / 30 ms and has the brightness 16 + 6 n.
TEST_F(HelperFrames, EveryTimeWithAFrameInItsWindowGetsTheNearestOne) {
    REQUIRE_MOVIE(movie, "count-1s.mov");
    const HelperOutcome run = frames(movie, {"--every", "10"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    QMap<qint64, QJsonObject> taken;
    // Keyed by the requested time, since times without a frame are missing from the output and
    // positions in the array say nothing about them.
    for (const QJsonValue& v : run.array()) taken.insert(v["t"].toInteger(), v.toObject());
    int expected = 0;
    for (qint64 t = 0; t < 1000; t += 10) {
        // Works out the nearest frame independently of the helper. For t = 30 that is frame 1 at
        // 33.3 ms, 3.3 ms away and so taken; for t = 20 it is the same frame, 13.3 ms away, so no
        // entry. The clamp matters at t = 990, which would round to frame 30 while the last is 29.
        const int n = std::clamp(int(std::lround(double(t) * 30.0 / 1000.0)), 0, 29);
        const double frameMs = n * 1000.0 / 30.0;
        if (std::abs(frameMs - double(t)) > 5.0) {
            EXPECT_FALSE(taken.contains(t)) << t << " ms has no frame within 5 ms";
            continue;
        }
        ++expected;
        ASSERT_TRUE(taken.contains(t)) << t << " ms has frame " << n << " at " << frameMs << " ms";
        const QJsonObject e = taken.value(t);
        // The reported time is the frame's own, rounded to the millisecond: 66.67 becomes 67.
        EXPECT_EQ(e.value("actual").toInteger(), std::llround(frameMs)) << t;
        const QByteArray pixels = readAll(e.value("file").toString());
        ASSERT_EQ(pixels.size(), 64 * 64 * 4);
        // Video luma runs from 16 to 235, so 219 steps are stretched to 255. Frame 10 has luma 76
        // and comes out as 60 × 255 / 219, about 70.
        EXPECT_NEAR(int(uchar(pixels[0])), std::lround(6.0 * n * 255.0 / 219.0), 2) << "the picture is frame " << n;
    }
    // Frame times end in 0, 3.3 or 6.7 ms, so each of the 30 frames lies within 5 ms of exactly
    // one multiple of ten.
    EXPECT_EQ(expected, 30);
    EXPECT_EQ(taken.size(), expected);
}

// No picture is an empty result here and not an error, and the folder is still made.
TEST_F(HelperFrames, ASoundOnlyFileHasNoPictureAtAnyTime) {
    REQUIRE_MOVIE(sound, "sound-only.m4a");
    const HelperOutcome run = frames(sound, {"--every", "500"});
    EXPECT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "[]\n");
    EXPECT_TRUE(run.err.isEmpty());
    EXPECT_TRUE(QFileInfo(dir()).isDir());
}

TEST_F(HelperFrames, AnExactIntervalTakesOnlyFramesAtTheirTimes) {
    REQUIRE_MOVIE(movie, "2500ms.mov");
    // 30 frames a second: every 1 ms with no tolerance finds the frames at whole tenths of a second.
    const HelperOutcome run = frames(movie, {"--every", "1", "--max-edge", "16"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QJsonArray list = run.array();
    // 2,500 times are planned, but just each third frame falls on a whole millisecond: 0, 100, up
    // to 2400.
    ASSERT_EQ(list.size(), 25);
    for (const QJsonValue& v : list) {
        EXPECT_EQ(v["actual"].toInteger(), v["t"].toInteger());
        EXPECT_EQ(v["t"].toInteger() % 100, 0);
        // The index is the time's place in the list, gaps included.
        EXPECT_TRUE(v["file"].toString().endsWith(QString::asprintf("frame-%04lld.rgba", static_cast<long long>(v["t"].toInteger()))));
    }
}

TEST_F(HelperFrames, AtTimesKeepTheirOrderAndRepeats) {
    REQUIRE_MOVIE(movie, "3000ms.mov");
    const HelperOutcome run = frames(movie, {"--at", "5000,0,1000,1000"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QJsonArray list = run.array();
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list[0]["t"].toInteger(), 2999);
    // 5000 was moved to 2999, the last millisecond. The last frame starts at about 2967, well
    // within the 80 ms.
    EXPECT_LE(std::abs(list[0]["actual"].toInteger() - 2999), 80);
    EXPECT_EQ(list[1]["t"].toInteger(), 0);
    EXPECT_EQ(list[1]["actual"].toInteger(), 0);
    // A repeated time gets its own entry with the same picture. The next check shows that pictures
    // of this movie do differ, so equality means something.
    EXPECT_EQ(readAll(list[2]["file"].toString()), readAll(list[3]["file"].toString()));
    EXPECT_NE(readAll(list[0]["file"].toString()), readAll(list[1]["file"].toString()));
}

TEST_F(HelperFrames, NothingToTakeStillMakesTheFolder) {
    REQUIRE_MOVIE(movie, "3000ms.mov");
    // An interval of 0 without listed times plans nothing, which counts as success.
    const HelperOutcome run = frames(movie, {"--every", "0"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.out, "[]\n");
    EXPECT_TRUE(QFileInfo(dir()).isDir());
}

// One frame at 2500 a second lasts 0.4 ms, which is 0 in whole milliseconds. The failure comes
// before the output folder is made.
TEST_F(HelperFrames, AMovieWithoutDurationFails) {
    REQUIRE_MOVIE(movie, "one-frame.mov");
    const HelperOutcome run = frames(movie, {"--at", "0"});
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, helperErrorLine("Movie has no duration"));
    EXPECT_FALSE(QFileInfo::exists(dir()));
}

// ffmpeg's own RGBA picture of the frame that was taken.
QByteArray ffmpegFrame(const QString& movie, qint64 actualMs, const QString& scale, const QString& path) {
    // Seeks half a millisecond early, because ffmpeg gives the first frame at or after the
    // position and the reported time is rounded: a frame at 66.67 ms is reported as 67, and
    // seeking to 66.5 still finds it.
    const QString seek = QString::number((double(actualMs) - 0.5) / 1000.0, 'f', 4);
    QStringList args{"-ss", seek, "-i", movie, "-frames:v", "1"};
    if (!scale.isEmpty()) args += QStringList{"-vf", scale};
    args += QStringList{"-f", "rawvideo", "-pix_fmt", "rgba", path};
    const QString failed = ffmpeg(args);
    // A fatal ASSERT needs a function returning void, so a failure is recorded here and the caller
    // goes on.
    EXPECT_EQ(failed, QString());
    return readAll(path);
}

// Compares over the shorter length, so a difference in length does not show in the result. The
// uchar casts keep neighbours such as 127 and 128 one apart where char is signed.
int largestDifference(const QByteArray& a, const QByteArray& b) {
    int largest = 0;
    for (qsizetype i = 0; i < std::min(a.size(), b.size()); ++i)
        largest = std::max(largest, std::abs(int(uchar(a[i])) - int(uchar(b[i]))));
    return largest;
}

TEST_F(HelperFrames, PixelsMatchFFmpegsOwnPictures) {
    REQUIRE_MOVIE(movie, "1080p.mov");
    const HelperOutcome full = frames(movie, {"--at", "0,4000"});
    ASSERT_EQ(full.status, 0) << full.err.toStdString();
    for (const QJsonValue& v : full.array()) {
        const QByteArray ours = readAll(v["file"].toString());
        ASSERT_EQ(ours.size(), 1920 * 1080 * 4);
        const QByteArray theirs = ffmpegFrame(movie, v["actual"].toInteger(), {}, m_out.filePath("ffmpeg.rgba"));
        ASSERT_EQ(theirs.size(), ours.size());
        // A difference of 2 leaves room for rounding in the conversion from YUV to RGB.
        EXPECT_LE(largestDifference(ours, theirs), 2) << v["t"].toInteger();
    }

    // Started directly, because the fixture's own method sets the folder itself; a second folder
    // keeps these files apart from the full-size ones.
    const HelperOutcome small = runPennetHelper({"frames", movie, "--out-dir", dir("small"), "--at", "2000", "--max-edge", "640"});
    ASSERT_EQ(small.status, 0) << small.err.toStdString();
    const QJsonObject e = small.array().first().toObject();
    EXPECT_EQ(e.value("width"), 640);
    EXPECT_EQ(e.value("height"), 360);
    const QByteArray ours = readAll(e.value("file").toString());
    ASSERT_EQ(ours.size(), 640 * 360 * 4);
    const QByteArray theirs = ffmpegFrame(movie, e.value("actual").toInteger(), "scale=640:360", m_out.filePath("small.rgba"));
    EXPECT_LE(largestDifference(ours, theirs), 2);
}

TEST_F(HelperFrames, APortraitMovieIsTurnedUpright) {
    REQUIRE_MOVIE(movie, "portrait.mov");
    const HelperOutcome run = frames(movie, {"--at", "0"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    const QJsonObject e = run.array().first().toObject();
    EXPECT_EQ(e.value("width"), 1080);
    EXPECT_EQ(e.value("height"), 1920);
    // ffmpeg turns it the same way by default.
    const QByteArray theirs = ffmpegFrame(movie, 0, {}, m_out.filePath("portrait.rgba"));
    EXPECT_LE(largestDifference(readAll(e.value("file").toString()), theirs), 2);
}

} // namespace
