/*
 * Checks the speech audio path at two levels: the WAV header built in memory by direct calls, and
 * whole exports of movies that ffmpeg makes for the test. The header tests need no tools; the
 * fixture's tests skip when ffmpeg is absent. Sizes and offsets follow from one format, 16,000
 * mono samples a second of two bytes, so 1 ms is 16 samples or 32 bytes. The fixture's temporary
 * folder holds both input and output, and its files go when the test ends.
 */
#include "Fixtures.h"
#include "HelperRun.h"

#include "pennet-helper/MediaAudio.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace pennet;

namespace {

quint32 le32(const QByteArray& b, int at) { return qFromLittleEndian<quint32>(b.constData() + at); }
quint16 le16(const QByteArray& b, int at) { return qFromLittleEndian<quint16>(b.constData() + at); }

TEST(HelperWav, WrapsPCMInTheCanonicalHeader) {
    // No data at all, an odd byte count that is no whole number of samples, and ordinary sound:
    // the header is 44 bytes for each of them.
    for (const QByteArray& pcm : {QByteArray(), QByteArray(31, '\x7f'), tonePCM(1000)}) {
        const auto wav = Media::wav16kMono(pcm);
        ASSERT_TRUE(wav.has_value());
        ASSERT_EQ(wav->size(), pcm.size() + 44);
        EXPECT_EQ(wav->left(4), "RIFF");
        // The RIFF size leaves out its own first 8 bytes: 44 - 8 = 36 on top of the data.
        EXPECT_EQ(le32(*wav, 4), quint32(pcm.size() + 36));
        EXPECT_EQ(wav->mid(8, 8), "WAVEfmt ");
        EXPECT_EQ(le32(*wav, 16), 16u);
        EXPECT_EQ(le16(*wav, 20), 1);
        EXPECT_EQ(le16(*wav, 22), 1);
        EXPECT_EQ(le32(*wav, 24), 16000u);
        // Bytes a second: 16,000 samples × 2 bytes.
        EXPECT_EQ(le32(*wav, 28), 32000u);
        EXPECT_EQ(le16(*wav, 32), 2);
        EXPECT_EQ(le16(*wav, 34), 16);
        EXPECT_EQ(wav->mid(36, 4), "data");
        EXPECT_EQ(le32(*wav, 40), quint32(pcm.size()));
        EXPECT_EQ(wav->mid(44), pcm);
    }
}

TEST(HelperWav, RefusesMoreThanItsSizesCanHold) {
    EXPECT_TRUE(Media::fitsWav(0));
    // The 32-bit RIFF size has to hold the data plus 36, so the limit is 4,294,967,295 - 36 =
    // 4,294,967,259.
    EXPECT_TRUE(Media::fitsWav(4'294'967'259));
    EXPECT_FALSE(Media::fitsWav(4'294'967'260));
    EXPECT_FALSE(Media::fitsWav(5'000'000'000));
}

class HelperAudioExport : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running.
        if (fixtureTool("ffmpeg").isEmpty()) GTEST_SKIP() << "ffmpeg is not installed (scripts/deps installs it)";
    }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    QTemporaryDir m_dir;
};

TEST_F(HelperAudioExport, WritesASecondOfSoundAs16000Samples) {
    ASSERT_EQ(ffmpeg({"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000:duration=1", "-c:a", "pcm_s16le",
                      path("one.mov")}),
              QString());
    // The output already exists, so the run has to replace it, leaving no old bytes behind.
    ASSERT_TRUE(writeAll(path("out.wav"), "an older file"));
    const HelperOutcome run = runPennetHelper({"audio", path("one.mov"), path("out.wav")});
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.object(), (QJsonObject{{"durationMs", 1000}, {"path", path("out.wav")}, {"samples", 16000}}));
    const QByteArray wav = readAll(path("out.wav"));
    // 16,000 samples × 2 bytes + 44 bytes of header.
    ASSERT_EQ(wav.size(), 32044);
    // The header depends on the data's length and not its content, so silence of the same length
    // gives the expected one.
    EXPECT_EQ(wav.left(44), Media::wav16kMono(QByteArray(32000, 0))->left(44));
}

TEST_F(HelperAudioExport, LateSoundGetsSilenceInFront) {
    ASSERT_EQ(ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=160x120:r=30:d=2", "-itsoffset", "0.5", "-f", "lavfi", "-i",
                      "sine=f=440:sample_rate=48000:duration=1", "-c:v", "libx264", "-c:a", "pcm_s16le", path("late.mov")}),
              QString());
    const auto pcm = Media::speechPCM(path("late.mov"));
    ASSERT_TRUE(pcm.has_value()) << pcm.error().errorDescription.toStdString();
    // Half a second of silence and one second of tone make 24,000 samples.
    ASSERT_GE(pcm->size(), 24000 * 2);
    EXPECT_EQ(pcm->left(16000), QByteArray(16000, '\0'));
    // The tone begins right after the 8,000 leading samples.
    const QByteArray start = pcm->mid(16000, 320);
    // A sine may start at zero, so 160 samples (10 ms) are looked at and not just the first.
    EXPECT_NE(start, QByteArray(320, '\0'));
}

TEST_F(HelperAudioExport, MixesEveryAudioStream) {
    // The first stream sounds in the first half second only, the second in the second half only.
    ASSERT_EQ(ffmpeg({"-f", "lavfi", "-i", "sine=f=440:sample_rate=48000:duration=1,volume='lt(t,0.5)':eval=frame", "-f",
                      "lavfi", "-i", "sine=f=660:sample_rate=44100:duration=1,volume='gte(t,0.5)':eval=frame", "-map", "0",
                      "-map", "1", "-c:a", "pcm_s16le", path("two.mov")}),
              QString());
    const auto pcm = Media::speechPCM(path("two.mov"));
    ASSERT_TRUE(pcm.has_value()) << pcm.error().errorDescription.toStdString();
    // The loudness check below reads up to 900 ms, which is byte 28,800, without a bounds check of
    // its own.
    ASSERT_GE(pcm->size(), 31000);
    // Compares the mean square of the samples with 1e5, a root mean square of about 316 out of
    // 32,767.
    const auto loud = [&](qsizetype fromMs, qsizetype toMs) {
        double sum = 0;
        for (qsizetype i = fromMs * 16; i < toMs * 16; ++i) {
            const double v = qFromLittleEndian<qint16>(pcm->constData() + i * 2);
            sum += v * v;
        }
        return sum / double((toMs - fromMs) * 16) > 1e5;
    };
    // Both windows keep 100 ms away from the switch at 500 ms and from the ends.
    EXPECT_TRUE(loud(100, 400));
    EXPECT_TRUE(loud(600, 900));
}

TEST_F(HelperAudioExport, VideoWithoutSoundFailsAndWritesNothing) {
    ASSERT_EQ(ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=160x120:r=30:d=1", "-c:v", "libx264", path("video.mov")}), QString());
    const HelperOutcome run = runPennetHelper({"audio", path("video.mov"), path("out.wav")});
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, QByteArray());
    EXPECT_EQ(run.err, helperErrorLine("Movie has no audio"));
    // A failed export must not leave an empty or partial WAV behind.
    EXPECT_FALSE(QFileInfo::exists(path("out.wav")));

    const HelperOutcome missing = runPennetHelper({"audio", path("nothing.mov"), path("out.wav")});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.err, helperErrorLine("No such file or directory"));
    EXPECT_FALSE(QFileInfo::exists(path("out.wav")));
}

} // namespace
