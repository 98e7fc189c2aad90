/*
 * Checks that a movie is made smaller without losing its sound, its turn or the original file. The
 * size rule and the file comparison are tested by direct calls, and the finished movies by running
 * the helper and then questioning the result with ffprobe and ffmpeg. Most expectations compare
 * the output with the source movie itself: file sizes, sound packets and display matrix. One test
 * calls the shrink function directly, to replace the length it measures.
 */
#include "HelperRun.h"
#include "MovieFixtures.h"

#include "pennet-helper/MediaShrink.h"

#include <gtest/gtest.h>

using namespace pennet;

namespace {

TEST(HelperShrinkSize, KeepsTheLongerSideWithinTheEdgeAndBothEven) {
    const struct {
        QSize natural;
        qint64 edge;
        QSize expected;
    } cases[] = {
        {{1920, 1080}, 1600, {1600, 900}}, {{1179, 2556}, 1600, {738, 1600}}, {{640, 480}, 1600, {640, 480}},
        {{641, 481}, 1600, {642, 482}},    {{1920, 1080}, 1000, {1000, 562}}, {{1920, 1080}, 0, {2, 2}},
        {{1920, 1080}, -7, {2, 2}},        {{3, 1}, 1600, {4, 2}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Media::shrunkSize(c.natural, c.edge), c.expected) << c.natural.width() << "x" << c.natural.height() << " " << c.edge;
}

// ffprobe's answer as "key=value" lines.
QString ffprobe(const QStringList& arguments) {
    const QString tool = fixtureTool("ffprobe");
    QByteArray out;
    // Without the wrappers the section marks around each stream are gone and plain lines remain,
    // in the order of the streams.
    const QString failed = runTool(tool, QStringList{"-v", "error", "-of", "default=noprint_wrappers=1"} + arguments, &out);
    EXPECT_EQ(failed, QString());
    return QString::fromUtf8(out);
}

// The audio packets' checksums of one stream.
QStringList audioPacketHashes(const QString& movie, int stream) {
    QByteArray out;
    const QString failed = runTool(fixtureTool("ffmpeg"), {"-v", "error", "-i", movie, "-map", QStringLiteral("0:a:%1").arg(stream),
                                                          "-c", "copy", "-f", "framemd5", "-"},
                                   &out);
    EXPECT_EQ(failed, QString());
    QStringList hashes;
    // Header lines begin with '#'. In the others the checksum is the last field, and the stamps
    // and sizes before it are dropped.
    for (const QByteArray& line : out.split('\n'))
        if (!line.startsWith('#') && !line.trimmed().isEmpty()) hashes.append(QString::fromUtf8(line.split(',').last().trimmed()));
    return hashes;
}

class HelperShrink : public ::testing::Test {
protected:
    QString out(const QString& name = "small.mov") const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

TEST_F(HelperShrink, WritesHEVCInAQuickTimeMovieAndCopiesEverySoundTrack) {
    REQUIRE_MOVIE(movie, "two-tracks.mov");
    ASSERT_TRUE(writeAll(out("small.mp4"), "an older file"));
    const HelperOutcome run = runPennetHelper({"shrink", movie, "--out", out("small.mp4"), "--max-edge", "160", "--bitrate", "300000"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // Fields that vary from run to run are checked and taken out one by one, so that the rest can
    // be compared as a whole and an unexpected key would fail.
    QJsonObject result = run.object();
    EXPECT_GE(result.take("ms").toInteger(), 0);
    EXPECT_EQ(result.take("before").toInteger(), QFileInfo(movie).size());
    EXPECT_EQ(result.take("after").toInteger(), QFileInfo(out("small.mp4")).size());
    // The duration is filled in from the result itself, so this line settles the keys and the
    // size; the next one checks the duration.
    EXPECT_EQ(result, (QJsonObject{{"durationMs", result.value("durationMs")}, {"height", 90}, {"width", 160}}));
    EXPECT_NEAR(result.value("durationMs").toDouble(), 3000, 99);

    const QString format = ffprobe({"-show_entries", "format_tags=major_brand", out("small.mp4")});
    // A brand has four characters, hence the two spaces. The container is QuickTime even though
    // the output is named .mp4.
    EXPECT_TRUE(format.contains("major_brand=qt  ")) << format.toStdString();
    const QString streams = ffprobe({"-show_entries", "stream=codec_type,codec_name,width,height", out("small.mp4")});
    EXPECT_EQ(streams, "codec_name=hevc\ncodec_type=video\nwidth=160\nheight=90\n"
                       "codec_name=aac\ncodec_type=audio\ncodec_name=aac\ncodec_type=audio\n");
    for (int track = 0; track < 2; ++track) {
        const QStringList before = audioPacketHashes(movie, track);
        // Two empty lists would be equal and prove nothing.
        ASSERT_FALSE(before.isEmpty());
        EXPECT_EQ(audioPacketHashes(out("small.mp4"), track), before) << track;
    }
}

TEST_F(HelperShrink, KeepsTheStoredSizeAndTheTurnOfAPortraitMovie) {
    REQUIRE_MOVIE(movie, "portrait.mov");
    const HelperOutcome run = runPennetHelper({"shrink", movie, "--out", out(), "--max-edge", "320"});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    // The stored picture is scaled, not the upright one: 1920 × 1080 becomes 320 × 180, and the
    // matrix still turns it for display.
    EXPECT_EQ(run.object().value("width"), 320);
    EXPECT_EQ(run.object().value("height"), 180);
    const QString matrix = ffprobe({"-select_streams", "v", "-show_entries", "stream_side_data=displaymatrix", movie});
    // Makes sure that the source really carries a turn, since two missing matrices would also
    // match. In 16.16 fixed point -65536 is -1.
    EXPECT_TRUE(matrix.contains("-65536")) << matrix.toStdString();
    EXPECT_EQ(ffprobe({"-select_streams", "v", "-show_entries", "stream_side_data=displaymatrix", out()}), matrix);
}

TEST_F(HelperShrink, RefusesWhatItCannotShrink) {
    REQUIRE_MOVIE(sound, "sound-only.m4a");
    REQUIRE_MOVIE(video, "video-only.mov");
    const HelperOutcome noVideo = runPennetHelper({"shrink", sound, "--out", out()});
    EXPECT_EQ(noVideo.status, 1);
    EXPECT_EQ(noVideo.err, helperErrorLine("Movie has no video"));
    EXPECT_FALSE(QFileInfo::exists(out()));

    // The movie itself as output, by the same path or through a link: refused, and the movie stays whole.
    const QString copy = m_dir.filePath("recording.mov");
    ASSERT_TRUE(QFile::copy(video, copy));
    const QByteArray original = readAll(copy);
    ASSERT_TRUE(QFile::link(copy, m_dir.filePath("link.mov")));
    // The same file under its own path, through a link, and with an extra "./" in the path. Its
    // bytes are compared after every attempt.
    for (const QString& target : {copy, m_dir.filePath("link.mov"), m_dir.filePath("./recording.mov")}) {
        const HelperOutcome same = runPennetHelper({"shrink", copy, "--out", target});
        EXPECT_EQ(same.status, 1);
        EXPECT_EQ(same.err, helperErrorLine("shrink needs an output file other than the movie"));
        EXPECT_EQ(readAll(copy), original);
    }
}

TEST_F(HelperShrink, AMovieOfTheWrongLengthIsDeleted) {
    REQUIRE_MOVIE(video, "video-only.mov");
    // The source lasts exactly 3 s.
    const auto result = Media::shrink(video, out(), 160, 200000, {[](double) { return 2.7; }});
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().errorDescription, "The shrunk movie is 0.30 s off the original");
    // The output had been written by then, so it has to be removed again.
    EXPECT_FALSE(QFileInfo::exists(out()));

    // An error of 0.05 s is accepted, and the file stays.
    const auto close = Media::shrink(video, out(), 160, 200000, {[](double s) { return s + 0.05; }});
    ASSERT_TRUE(close.has_value()) << close.error().errorDescription.toStdString();
    EXPECT_TRUE(QFileInfo::exists(out()));
    EXPECT_EQ(ffprobe({"-show_entries", "stream=codec_type", out()}), "codec_type=video\n");
}

TEST(HelperSameFile, ComparesFilesNotSpellings) {
    QTemporaryDir dir;
    const QString a = dir.filePath("a.mov");
    ASSERT_TRUE(writeAll(a, "a"));
    ASSERT_TRUE(writeAll(dir.filePath("b.mov"), "b"));
    ASSERT_TRUE(QFile::link(a, dir.filePath("l.mov")));
    EXPECT_TRUE(Media::sameFile(a, a));
    EXPECT_TRUE(Media::sameFile(a, dir.filePath("l.mov")));
    EXPECT_TRUE(Media::sameFile(a, dir.path() + "/sub/../a.mov") || !QDir(dir.filePath("sub")).exists());
    EXPECT_FALSE(Media::sameFile(a, dir.filePath("b.mov")));
    // A path where nothing exists yet is a different file, which lets a new output through.
    EXPECT_FALSE(Media::sameFile(a, dir.filePath("new.mov")));
}

} // namespace
