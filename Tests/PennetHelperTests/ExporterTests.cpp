/*
 * Checks the exporter by running it on fixture movies and measuring the file it writes. A test
 * builds a plan, the fixture saves it as plan.json in its own temporary folder, and the helper
 * process exports it to out.mp4 beside it. ffprobe and ffmpeg then read streams, brightness,
 * colours and sound back from that file, so the measuring methods mean something only after a
 * successful run, and they describe the latest one. One test calls Exporter::run directly, to hand
 * it a made-up length. Bit rate and frame count are checked as plain arithmetic.
 */
#include "HelperRun.h"
#include "MovieFixtures.h"

#include "pennet-helper/Exporter.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QColor>
#include <QJsonDocument>

extern "C" {
#include <libavutil/log.h>
}

#include <algorithm>
#include <cstring>
#include <functional>
#include <optional>

using namespace pennet;

namespace {

TEST(HelperExportBitRate, GrowsWithThePictureWithinItsBounds) {
    // 1920 × 1080 × 30 is 62,208,000 pixels a second. The expected rates are 0.065 bits a pixel
    // with the last argument false and 0.045 with it true.
    EXPECT_EQ(Exporter::bitRate(1920, 1080, 30, false), 4'043'520);
    EXPECT_EQ(Exporter::bitRate(1920, 1080, 30, true), 2'799'360);
    // 6,912,000 pixels a second at 0.065 bits would give 449,280, so the lower bound of 1,500,000
    // applies.
    EXPECT_EQ(Exporter::bitRate(640, 360, 30, false), 1'500'000);
    // 497,664,000 pixels a second at 0.065 bits would give 32,348,160, so the upper bound of
    // 18,000,000 applies.
    EXPECT_EQ(Exporter::bitRate(3840, 2160, 60, false), 18'000'000);
    EXPECT_EQ(Exporter::frameCount(10000, 30), 300);
    // 1001 ms at 30 frames a second is 30.03 frames. A started frame counts as a whole one, while
    // the exact 300 and 60 around this line are not raised.
    EXPECT_EQ(Exporter::frameCount(1001, 30), 31);
    EXPECT_EQ(Exporter::frameCount(1000, 60), 60);
}

// GoogleTest makes a new fixture object for each test, so no test sees another's plan or output.
class HelperExport : public ::testing::Test {
protected:
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // A plan without sound or ink that shows the whole source. The default of 64 × 64 is the size
    // brightness() reckons with, so a test that passes another size can't use brightness() or
    // whiteMs().
    QJsonObject plan(const QString& video, qint64 durationMs, qint64 fps, qint64 width = 64, qint64 height = 64) const {
        return {{"video", video},  {"out", path("out.mp4")}, {"audioStartMs", 0},   {"audioLengthMs", 0},
                {"width", width},  {"height", height},       {"fps", fps},          {"codec", "h264"},
                {"durationMs", durationMs},                  {"crop", QJsonArray{0, 0, 1, 1}},
                {"ink", QJsonObject{{"k", 1}, {"pinScale", 1}, {"strokes", QJsonArray()}, {"pins", QJsonArray()},
                                    {"lasers", QJsonArray()}, {"ripples", QJsonArray()}, {"trails", QJsonArray()}}}};
    }

    // Uses the same file name at each call, so a later plan in a test replaces the earlier one.
    QString writePlan(const QJsonObject& plan) {
        const QString file = path("plan.json");
        EXPECT_TRUE(writeAll(file, QJsonDocument(plan).toJson()));
        return file;
    }

    // Goes through the helper's command line, so exit status, standard output and standard error
    // are tested along with the export.
    HelperOutcome run(const QJsonObject& plan) { return runPennetHelper({"export", writePlan(plan)}); }

    QString probe(const QStringList& entries) {
        QByteArray out;
        // This output format prints plain key=value lines without section markers, which lets
        // tests compare the whole text. The file's name comes after the entries asked for.
        const QString failed = runTool(fixtureTool("ffprobe"), QStringList{"-v", "error", "-of", "default=noprint_wrappers=1"} + entries +
                                                                   QStringList{path("out.mp4")},
                                       &out);
        // An empty string means that the tool reported no failure.
        EXPECT_EQ(failed, QString());
        return QString::fromUtf8(out);
    }

    // The mean brightness (Y) of every frame of the output.
    QList<double> brightness() {
        QByteArray gray;
        const QString failed =
            runTool(fixtureTool("ffmpeg"), {"-v", "error", "-i", path("out.mp4"), "-f", "rawvideo", "-pix_fmt", "yuv420p", "-"}, &gray);
        EXPECT_EQ(failed, QString());
        QList<double> means;
        // A yuv420p frame is 64 × 64 bytes of Y followed by two colour planes of a quarter of that
        // size: 4096 + 1024 + 1024 = 6144 bytes.
        const qsizetype frame = 64 * 64 * 3 / 2;
        // Steps from frame to frame; the condition leaves out an incomplete frame at the end.
        for (qsizetype at = 0; at + frame <= gray.size(); at += frame) {
            double sum = 0;
            // Reads the Y plane alone. Without the cast, values above 127 would count as negative
            // where char is signed.
            for (qsizetype i = 0; i < 64 * 64; ++i) sum += uchar(gray[at + i]);
            means.append(sum / (64 * 64));
        }
        return means;
    }

    // The movie's sound as 48 kHz mono samples, from its first.
    QList<qint16> sound() {
        QByteArray pcm;
        const QString failed = runTool(fixtureTool("ffmpeg"), {"-v", "error", "-i", path("out.mp4"), "-map", "0:a", "-f", "s16le", "-ac",
                                                               "1", "-ar", "48000", "-"},
                                       &pcm);
        EXPECT_EQ(failed, QString());
        // Two bytes make one sample, so the list has half as many entries as there are bytes.
        QList<qint16> samples(pcm.size() / 2);
        std::memcpy(samples.data(), pcm.constData(), size_t(samples.size()) * 2);
        return samples;
    }

    // On the movie's time line (each stream from its own start), in ms: the first loud sample and the first white
    // frame at 30 frames a second; nothing when there is none.
    std::optional<double> beepMs() {
        const QList<qint16> samples = sound();
        // 6000 is about 18% of the largest 16-bit value, so faint noise left by the encoder isn't
        // taken for the beep. The absolute value lets either half of the wave count.
        const auto loud = std::find_if(samples.begin(), samples.end(), [](qint16 s) { return std::abs(s) > 6000; });
        if (loud == samples.end()) return std::nullopt;
        // The decoded samples begin with the stream's first one wherever that lies in the movie,
        // so the stream's start is added. Sample 48,000 of a stream starting at 0 gives 1000 ms.
        return (double(loud - samples.begin()) / 48000 + streamSeconds("a", "start_time")) * 1000;
    }
    std::optional<double> whiteMs() {
        const QList<double> y = brightness();
        // Y runs from 16 for black to 235 for white in video range, so 128 is about halfway.
        const auto white = std::find_if(y.begin(), y.end(), [](double v) { return v > 128; });
        if (white == y.end()) return std::nullopt;
        // Frame 30 of a stream starting at 0 gives 1000 ms. Dividing by 30 ties this to exports
        // made at that rate.
        return double(white - y.begin()) * 1000 / 30 + streamSeconds("v", "start_time") * 1000;
    }

    // One value of the first stream of a type ("v" or "a"), in seconds.
    double streamSeconds(const char* type, const char* key) {
        // From a line such as "start_time=0.500000" the part after the equals sign is converted,
        // and the line break at its end is ignored. Text that is no number, or no line at all,
        // gives 0.
        return probe({"-select_streams", type, "-show_entries", QStringLiteral("stream=%1").arg(key)}).section('=', 1).toDouble();
    }

    // Holds plan.json and out.mp4 as well as files that tests make themselves, and is deleted with
    // the fixture.
    QTemporaryDir m_dir;
};

TEST_F(HelperExport, WritesTheWholeMovieWithProgressAndTheDoneLine) {
    REQUIRE_MOVIE(movie, "1080p.mov");
    const HelperOutcome out = run(plan(movie, 10000, 30, 1920, 1080));
    ASSERT_EQ(out.status, 0) << out.err.toStdString();
    EXPECT_EQ(out.err, QByteArray());
    const QList<QByteArray> lines = out.lines();
    // Stops the test if the count is wrong, since the lines are indexed next. The progress values
    // 0.4 and 0.8 stand for frames 120 and 240 of 300.
    ASSERT_EQ(lines.size(), 3) << out.out.toStdString();
    EXPECT_EQ(lines[0], "{\"progress\":0.4}");
    EXPECT_EQ(lines[1], "{\"progress\":0.8}");
    // The size is read from the disk after the helper has ended, so the done line must report the
    // finished file.
    EXPECT_EQ(lines[2], "{\"done\":{\"bytes\":" + QByteArray::number(QFileInfo(path("out.mp4")).size()) +
                            ",\"durationMs\":10000,\"frames\":300}}");
    // -count_frames makes ffprobe decode the stream and count, instead of repeating what the
    // container states. As the whole text is compared, a second stream would show up as additional
    // lines.
    EXPECT_EQ(probe({"-count_frames", "-show_entries",
                     "stream=codec_name,profile,width,height,color_space,color_transfer,color_primaries,nb_read_frames"}),
              "codec_name=h264\nprofile=High\nwidth=1920\nheight=1080\ncolor_space=bt709\ncolor_transfer=bt709\n"
              "color_primaries=bt709\nnb_read_frames=300\n");
    EXPECT_TRUE(probe({"-show_entries", "format_tags=major_brand"}).contains("major_brand=isom"));
}

TEST_F(HelperExport, ShowsTheSourceFrameNearestEachOutputTime) {
    // The fixtures count in brightness: source frame n has a Y of 16 + n × step, so the exported
    // picture itself tells which source frame it shows. With 2 * k, output frame 10 must show
    // source frame 20.
    struct Case {
        const char* movie;
        qint64 durationMs;
        int step; // of brightness per source frame
        std::function<int(int)> frame; // shown at output frame k
    } cases[] = {
        // 60 frames a second exported at 30: every second source frame, however the container keeps the stamps.
        {"count-60fps.mov", 1000, 3, [](int k) { return 2 * k; }},
        {"count-60fps.mkv", 1000, 3, [](int k) { return 2 * k; }},
        {"count-60fps-tb60.mp4", 1000, 3, [](int k) { return 2 * k; }},
        // 30 a second halfway between the output times, or nearly: each frame once.
        {"count-30fps-halfway.mkv", 1000, 6, [](int k) { return k; }},
        {"count-30fps-late-17.mkv", 1000, 6, [](int k) { return k; }},
        // The first frame at 40 ms stands for the time before it; the second, at 73 ms, is nearer 67 ms than 100.
        // 30.03 frames, rounded up.
        {"count-late.mov", 1001, 6, [](int k) { return std::max(0, k - 1); }},
        // A recording shorter than the export holds its last frame.
        {"count-short.mov", 1000, 10, [](int k) { return std::min(k, 14); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.movie);
        REQUIRE_MOVIE(movie, c.movie);
        ASSERT_EQ(run(plan(movie, c.durationMs, 30)).status, 0);
        const QList<double> y = brightness();
        // A wrong number of frames ends the test before the frames are compared one by one.
        ASSERT_EQ(y.size(), Exporter::frameCount(c.durationMs, 30));
        QList<int> shown, expected;
        for (int k = 0; k < y.size(); ++k) {
            // With a step of 3, a mean of 22 is source frame (22 - 16) / 3 = 2. Rounding absorbs
            // encoder errors of less than half a step.
            shown.append(int(std::lround((y[k] - 16) / c.step)));
            expected.append(c.frame(k));
        }
        // Comparing whole lists lets a failure show the full run of frames, where a shift or a
        // repeated frame is easy to see.
        EXPECT_EQ(shown, expected);
    }
}

// The colours survive the trip through RGB into the BT.709 picture the tags announce.
TEST_F(HelperExport, KeepsTheRecordingsColours) {
    REQUIRE_MOVIE(movie, "blue-grey.mov");
    ASSERT_EQ(run(plan(movie, 500, 30)).status, 0);
    // Gives the middle pixel of a file's first frame. Source and export go through the same ffmpeg
    // conversion, so what differs between them comes from the export.
    const auto rgb = [&](const QString& file) {
        QByteArray pixels;
        EXPECT_EQ(runTool(fixtureTool("ffmpeg"), {"-v", "error", "-i", file, "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"},
                          &pixels),
                  QString());
        // Row 32, column 32 of a picture 64 pixels wide, at three bytes a pixel: byte 6240.
        const qsizetype middle = (32 * 64 + 32) * 3;
        // With too few bytes the result is an invalid colour, whose parts read as 0.
        if (pixels.size() < middle + 3) return QColor();
        return QColor(uchar(pixels[middle]), uchar(pixels[middle + 1]), uchar(pixels[middle + 2]));
    };
    const QColor source = rgb(movie);
    const QColor exported = rgb(path("out.mp4"));
    EXPECT_NEAR(exported.red(), source.red(), 3);
    EXPECT_NEAR(exported.green(), source.green(), 3);
    EXPECT_NEAR(exported.blue(), source.blue(), 3);
    // Two unreadable pictures would agree with each other at 0, so the source is also held to its
    // known blue.
    EXPECT_NEAR(source.blue(), 0xcc, 3);
}

// The camera's quarter of the recording fills the frame, the ink lies where the plan puts it, in its colours.
TEST_F(HelperExport, DrawsTheInkThroughTheCameraInItsColours) {
    REQUIRE_MOVIE(movie, "two-halves.mov");
    QJsonObject p = plan(movie, 500, 30, 128, 128);
    p.insert("crop", QJsonArray{0.25, 0.25, 0.75, 0.75}); // source 16..48 at 4 output pixels each
    QJsonObject ink = p.value("ink").toObject();
    ink.insert("k", 2); // 8 output pixels
    // In the output the corners lie at (0.3 - 0.25) / 0.5 × 128 = 12.8 and (0.45 - 0.25) / 0.5 ×
    // 128 = 51.2, so pixel (32, 32) is well inside the square.
    const QJsonObject square{{"t", 0}, {"poly", QJsonArray{0.3, 0.3, 0.45, 0.3, 0.45, 0.45, 0.3, 0.45}}};
    ink.insert("strokes", QJsonArray{QJsonObject{{"fadeAt", 5000}, {"fadeMs", 100}, {"snaps", QJsonArray{square}}}});
    // A vertical line at x = (0.625 - 0.25) / 0.5 × 128 = 96, running from y 12.8 to 115.2.
    ink.insert("trails", QJsonArray{QJsonObject{{"t", 0}, {"t1", 0}, {"pts", QJsonArray{0.625, 0.3, 0.625, 0.7}}}});
    p.insert("ink", ink);
    ASSERT_EQ(run(p).status, 0);

    QByteArray pixels;
    ASSERT_EQ(runTool(fixtureTool("ffmpeg"),
                      {"-v", "error", "-i", path("out.mp4"), "-frames:v", "1", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"}, &pixels),
              QString());
    // Must hold before at() is used, which indexes the bytes without a check of its own.
    ASSERT_EQ(pixels.size(), 128 * 128 * 3);
    const auto at = [&](int x, int y) {
        const qsizetype i = (qsizetype(y) * 128 + x) * 3;
        return QColor(uchar(pixels[i]), uchar(pixels[i + 1]), uchar(pixels[i + 2]));
    };
    // Over `below`, the colour at an opacity.
    const auto over = [](QColor below, QColor ink, double a) {
        // Plain mixing for each colour part: at opacity 0.22, white over a red of 204 gives 204 ×
        // 0.78 + 255 × 0.22, about 215.
        return QColor::fromRgbF(below.redF() * (1 - a) + ink.redF() * a, below.greenF() * (1 - a) + ink.greenF() * a,
                                below.blueF() * (1 - a) + ink.blueF() * a);
    };
    // The colours of the recording's left and right halves. They meet at source x 32, which is
    // output x (32 - 16) × 4 = 64.
    const QColor blueGrey(0x33, 0x66, 0xcc), ochre(0xcc, 0x99, 0x33);
    // Mixed in drawing order, the white underlay first and the blue on top, which comes to about
    // (65, 148, 207). The other order would give a much paler colour.
    const QColor trail = over(over(ochre, Qt::white, 0.22), QColor(0, 136, 255), 0.7);
    // The points keep away from edges, where smoothing and shared chroma mix neighbouring colours.
    // x 86 is 10 pixels from the trail's middle line, outside the blue but still on the white.
    const struct {
        int x, y;
        QColor want;
        const char* what;
    } places[] = {
        {4, 64, blueGrey, "left of the stroke"},  {40, 100, blueGrey, "left half"},  {70, 20, ochre, "right half"},
        {124, 124, ochre, "bottom right corner"}, {32, 32, QColor(255, 59, 48), "stroke"},
        {96, 64, trail, "trail, over its white underlay"},  {86, 64, over(ochre, Qt::white, 0.22), "the trail's underlay alone"},
    };
    for (const auto& place : places) {
        const QColor got = at(place.x, place.y);
        // The tolerance of 6 leaves room for lossy encoding and for the conversion to YUV and
        // back.
        EXPECT_NEAR(got.red(), place.want.red(), 6) << place.what;
        EXPECT_NEAR(got.green(), place.want.green(), 6) << place.what;
        EXPECT_NEAR(got.blue(), place.want.blue(), 6) << place.what;
    }
}

TEST_F(HelperExport, LaysThePieceOfSoundUnderItFromZero) {
    REQUIRE_MOVIE(movie, "count-60fps.mov");
    REQUIRE_MOVIE(sine, "sine.m4a");
    QJsonObject voiced = plan(movie, 1000, 30);
    voiced.insert("audio", sine);
    voiced.insert("audioStartMs", 1500);
    voiced.insert("audioLengthMs", 800);
    ASSERT_EQ(run(voiced).status, 0);
    const QString audio = probe({"-select_streams", "a", "-show_entries", "stream=codec_name,sample_rate,channels,duration"});
    // Stops short of the duration, which is checked separately because it isn't exact.
    EXPECT_TRUE(audio.startsWith("codec_name=aac\nsample_rate=48000\nchannels=1\nduration=")) << audio.toStdString();
    // AAC packs 1024 samples to a frame, about 21 ms at 48 kHz, so a piece of 800 ms need not come
    // out at precisely that length.
    EXPECT_NEAR(audio.section("duration=", 1).toDouble(), 0.8, 0.03);

    // A sound file without sound, or a piece of no length: a silent export.
    voiced.insert("audio", movie);
    // Missing sound is no error: the export must succeed and contain the video stream alone.
    ASSERT_EQ(run(voiced).status, 0);
    EXPECT_EQ(probe({"-show_entries", "stream=codec_type"}), "codec_type=video\n");
    voiced.insert("audio", sine);
    voiced.insert("audioLengthMs", 0);
    ASSERT_EQ(run(voiced).status, 0);
    EXPECT_EQ(probe({"-show_entries", "stream=codec_type"}), "codec_type=video\n");
}

// The recording's picture turns white at 1 s and its beep sounds at 1 s; its sound track starts only at 0.5 s.
TEST_F(HelperExport, LaysTheSoundWhereItIsInItsFileSoThatItKeepsWithThePicture) {
    REQUIRE_MOVIE(movie, "late-sound.mkv");
    // The sound's start time is taken on the file's time line, not from its first sample. With the
    // piece starting at 800 ms, the beep at 1000 ms comes 200 ms into the movie.
    struct Case {
        qint64 audioStartMs;
        qint64 audioLengthMs;
        double beepMs;    // in the movie
        double seconds;   // of its sound
    } cases[] = {
        {0, 3000, 1000, 3.0},   // the whole file: silence until its sound starts
        {800, 1500, 200, 1.5},  // a piece from within the sound
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.audioStartMs);
        QJsonObject voiced = plan(movie, 3000, 30);
        voiced.insert("audio", movie);
        voiced.insert("audioStartMs", c.audioStartMs);
        voiced.insert("audioLengthMs", c.audioLengthMs);
        ASSERT_EQ(run(voiced).status, 0);

        const std::optional<double> beep = beepMs();
        // Has to stop the test, since the next line reads the value.
        ASSERT_TRUE(beep) << "no beep";
        EXPECT_NEAR(*beep, c.beepMs, 20);
        EXPECT_NEAR(streamSeconds("a", "duration"), c.seconds, 0.05);
        // Beep and white picture belong together just when the sound starts at 0. A start of 800
        // ms moves the sound against the picture, which still begins at its first frame.
        if (c.audioStartMs == 0) {
            const std::optional<double> white = whiteMs();
            ASSERT_TRUE(white) << "no white picture";
            EXPECT_NEAR(*beep, *white, 40) << "the sound and the picture that came together in the recording";
            // The sound may end at most 0.1 s before the picture, so the silence put before it
            // must count towards its length.
            EXPECT_GE(streamSeconds("a", "duration"), streamSeconds("v", "duration") - 0.1);
        }
    }
}

// A screen grab's frames lie a few milliseconds after the output's frame times (the engine's did 2-11 ms): the
// picture that turned white with the beep must come within half a frame of it, not a whole frame later.
TEST_F(HelperExport, KeepsThePictureWithinHalfAFrameOfItsSoundWhenFramesLieBetweenOutputTimes) {
    // The output has frames at 1000 and 1033.3 ms. Lags of 2 and 11 ms are nearer the first, 25 ms
    // is nearer the second, so both directions of rounding are covered.
    for (const int lagMs : {2, 11, 25}) {
        SCOPED_TRACE(lagMs);
        const std::string name = "white-after-tick-" + std::to_string(lagMs) + ".mkv";
        REQUIRE_MOVIE(movie, name.c_str());
        QJsonObject voiced = plan(movie, 3000, 30);
        voiced.insert("audio", movie);
        voiced.insert("audioLengthMs", 3000);
        ASSERT_EQ(run(voiced).status, 0);

        const std::optional<double> beep = beepMs();
        ASSERT_TRUE(beep) << "no beep";
        // The tolerance is 2 ms, far less than a frame, so sound that had been moved to a frame's
        // time would fail at a lag of 11 or 25 ms.
        EXPECT_NEAR(*beep, 1000 + lagMs, 2) << "the sound stays where it was";
        const std::optional<double> white = whiteMs();
        ASSERT_TRUE(white) << "no white picture";
        // Half a frame is 16.7 ms, plus 1 ms for rounding. At a lag of 2 ms, white at 1033.3 ms
        // would be 31 ms late and fail.
        EXPECT_LE(std::abs(*beep - *white), 1000.0 / 30 / 2 + 1) << "white at " << *white << " ms";
    }
}

TEST_F(HelperExport, HevcOnlyForTheExactWord) {
    REQUIRE_MOVIE(movie, "count-60fps.mov");
    // An output file that already exists must be replaced, not refused.
    ASSERT_TRUE(writeAll(path("out.mp4"), "an older file"));
    QJsonObject p = plan(movie, 500, 30);
    // The comparison is case-sensitive, and another word is not an error: the export succeeds with
    // H.264.
    p.insert("codec", "HEVC");
    ASSERT_EQ(run(p).status, 0);
    EXPECT_EQ(probe({"-show_entries", "stream=codec_name"}), "codec_name=h264\n");
    p.insert("codec", "hevc");
    ASSERT_EQ(run(p).status, 0);
    EXPECT_EQ(probe({"-show_entries", "stream=codec_name"}), "codec_name=hevc\n");
}

TEST_F(HelperExport, AMovieOfTheWrongLengthIsDeleted) {
    REQUIRE_MOVIE(movie, "count-short.mov");
    // The path it returns isn't needed, because the calls below name the same plan.json.
    writePlan(plan(movie, 10000, 30));
    // The exporter runs inside the test process here, so libav's messages would land in the test's
    // own output. The level applies to the whole process.
    av_log_set_level(AV_LOG_QUIET);
    // The function stands in for measuring the finished movie and gives 9.7 s whatever the file
    // holds. The export itself is complete, so the made-up length is what gets it refused.
    const auto result = Exporter::run(path("plan.json"), {[](double) { return 9.7; }});
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().errorDescription, "The export is 9.70 s long, the recording 10.00 s");
    EXPECT_FALSE(QFileInfo::exists(path("out.mp4")));
    // 0.3 s short is refused and 0.2 s short is accepted, so the limit lies between them. The same
    // plan is exported again, which must bring the deleted file back.
    EXPECT_TRUE(Exporter::run(path("plan.json"), {[](double) { return 9.8; }}).has_value());
    EXPECT_TRUE(QFileInfo::exists(path("out.mp4")));
}

TEST_F(HelperExport, RefusesToWriteOverItsOwnRecordingOrSound) {
    REQUIRE_MOVIE(movie, "count-short.mov");
    const QString recording = path("recording.mov");
    // A copy in the test's own folder, so a failure of this check can't damage the shared fixture.
    ASSERT_TRUE(QFile::copy(movie, recording));
    const QByteArray original = readAll(recording);
    QJsonObject p = plan(recording, 500, 30);
    p.insert("out", recording);
    HelperOutcome refused = run(p);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err, helperErrorLine("export needs an output file other than its video and audio"));
    // The message alone isn't enough: opening the output for writing first would already have
    // emptied the recording.
    EXPECT_EQ(readAll(recording), original);

    // Now the video is another file and the output matches the sound alone, so both inputs have to
    // be compared with it.
    p = plan(movie, 500, 30);
    p.insert("audio", recording);
    p.insert("out", recording);
    refused = run(p);
    EXPECT_EQ(refused.err, helperErrorLine("export needs an output file other than its video and audio"));
    EXPECT_EQ(readAll(recording), original);

    // A bad plan leaves an old output where it is.
    ASSERT_TRUE(writeAll(path("out.mp4"), "keep me"));
    // The plan must be checked before the output is opened or removed.
    p = plan(movie, 500, 30);
    p.insert("crop", QJsonArray{0, 0, 1});
    refused = run(p);
    EXPECT_EQ(refused.err, helperErrorLine("The plan has no crop"));
    EXPECT_EQ(readAll(path("out.mp4")), "keep me");
}

TEST_F(HelperExport, ARecordingWithoutVideoIsRefused) {
    // A real media file with a sound stream alone, so it can be opened and fails for its lack of a
    // picture.
    REQUIRE_MOVIE(sine, "sine.m4a");
    const HelperOutcome out = run(plan(sine, 500, 30));
    EXPECT_EQ(out.status, 1);
    EXPECT_EQ(out.err, helperErrorLine("The recording has no video"));
}

} // namespace
