/*
 * Tests the cutting of long recordings at silences so that the pieces can be recognised
 * separately. The steps are tested in the order they build on each other: findPauses scans the
 * samples, chooseCuts picks cut times from the pauses, and splitWavAtSilences writes the chunk
 * files. The audio is 16 kHz mono with 16-bit samples, so one millisecond is 32 bytes, a factor
 * used in many of the expected values. Results tell a failure apart from a recording that is
 * simply left whole.
 */
#include "Fixtures.h"

#include "pennet-helper/MediaAudio.h"
#include "pennet-helper/SilenceSplit.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <sys/stat.h>

using namespace pennet;
using Transcriber::Pause;

namespace {

// Speech PCM from (loud?, ms) pieces.
QByteArray pcmOf(std::initializer_list<std::pair<bool, qint64>> pieces) {
    QByteArray pcm;
    for (const auto& [loud, ms] : pieces) pcm += loud ? tonePCM(ms) : silencePCM(ms);
    return pcm;
}

// A pause is given as its middle and its length: silence from 10,000 to 10,300 gives {10150, 300}.
// Windows are 50 ms long, so 300 ms is the shortest pause and 250 ms is one window too few. A loud
// window has to follow, which is why silence at the end is not reported.
TEST(HelperPauses, NeedSixSilentWindowsClosedByALoudOne) {
    struct Case {
        const char* label;
        QByteArray pcm;
        QList<Pause> pauses;
    };
    const Case cases[] = {
        {"300 ms from 10,000", pcmOf({{true, 10000}, {false, 300}, {true, 1000}}), {{10150, 300}}},
        {"250 ms is too short", pcmOf({{true, 10000}, {false, 250}, {true, 1000}}), {}},
        {"a final silence is no pause", pcmOf({{true, 10000}, {false, 3000}}), {}},
        {"two pauses in order", pcmOf({{true, 1000}, {false, 500}, {true, 1000}, {false, 1000}, {true, 100}}),
         {{1250, 500}, {3000, 1000}}},
        // A quiet hum below the level still counts as silence; one just above it does not.
        {"quiet below the level", tonePCM(1000) + tonePCM(400, 550) + tonePCM(1000), {{1200, 400}}},
        {"louder than the level", tonePCM(1000) + tonePCM(400, 560) + tonePCM(1000), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Transcriber::findPauses(c.pcm), c.pauses) << c.label;
}

TEST(HelperPauses, SkipTheLastPartialWindow) {
    // 50 ms windows: a window of 799 samples at the end is never scanned, so its loudness closes nothing.
    const QByteArray pcm = pcmOf({{true, 100}, {false, 400}}) + tonePCM(49);
    EXPECT_TRUE(Transcriber::findPauses(pcm).isEmpty());
}

// Cuts are sought near evenly spaced targets, at 20,000 and 40,000 for a 60,000 ms recording and
// at 11,000 for 22,000. A pause qualifies at up to 8,000 from its target and at more than 5,000
// from both the previous cut and the end.
TEST(HelperCuts, LandInPausesNearEvenTargets) {
    struct Case {
        const char* label;
        QList<Pause> pauses;
        qint64 totalMs;
        std::optional<QList<qint64>> cuts;
    };
    // In the cases at 5,000 and 17,000 of 22,000, the pause is just 6,000 from the target, so it
    // is the 5,000 rule alone that rejects it. Cut lists include 0 and the total length, and
    // having no usable pause gives an empty optional, not a list of those two. At 240,000 the
    // limit of six chunks puts targets 40,000 apart, which leaves the pause at 220,000 unused.
    const Case cases[] = {
        {"one pause at 21,000 of 60,000", {{21000, 400}}, 60000, QList<qint64>{0, 21000, 60000}},
        {"exactly 8,000 from the target", {{28000, 400}}, 60000, QList<qint64>{0, 28000, 60000}},
        {"8,001 from the target", {{28001, 400}}, 60000, std::nullopt},
        {"exactly 5,000 after the previous cut", {{5000, 400}}, 22000, std::nullopt},
        {"just over 5,000 after it", {{5001, 400}}, 22000, QList<qint64>{0, 5001, 22000}},
        {"exactly 5,000 before the end", {{17000, 400}}, 22000, std::nullopt},
        {"the nearer of two", {{17000, 400}, {19500, 400}, {22000, 400}}, 60000, QList<qint64>{0, 19500, 60000}},
        {"a tie goes to the earlier", {{18000, 400}, {22000, 400}}, 60000, QList<qint64>{0, 18000, 60000}},
        {"targets of a 10-minute recording", {{100000, 400}, {200500, 400}, {299000, 400}, {400000, 400}, {500000, 400}}, 600000,
         QList<qint64>{0, 100000, 200500, 299000, 400000, 500000, 600000}},
        {"never more than six chunks", {{40000, 400}, {80000, 400}, {120000, 400}, {160000, 400}, {200000, 400}, {220000, 400}},
         240000, QList<qint64>{0, 40000, 80000, 120000, 160000, 200000, 240000}},
        {"no pause near any target", {{1000, 400}}, 60000, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(Transcriber::chooseCuts(c.pauses, c.totalMs), c.cuts) << c.label;
}

// Points TMPDIR at a folder of its own for each test, so that chunk folders land where they can be
// found and counted. The recordings go to a second folder, which keeps them out of that count.
class HelperSplit : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_temp.isValid());
        m_previous = qgetenv("TMPDIR");
        qputenv("TMPDIR", m_temp.path().toUtf8());
    }
    void TearDown() override { qputenv("TMPDIR", m_previous); }

    // Puts a WAV header before the samples and returns the path of the written file.
    QString wav(const QString& name, const QByteArray& pcm) {
        const QString path = m_source.filePath(name);
        EXPECT_TRUE(writeAll(path, *Media::wav16kMono(pcm)));
        return path;
    }

    QTemporaryDir m_temp;
    QTemporaryDir m_source;
    QByteArray m_previous;
};

TEST_F(HelperSplit, CutsAtThePauseIntoChunksOfTheInputsOwnBytes) {
    // 21 s of tone, 400 ms of silence centred on 21,000, tone to 60 s, and 20 trailing bytes.
    const QByteArray pcm = tonePCM(20800) + silencePCM(400) + tonePCM(38800) + QByteArray(20, '\x01');
    const QString path = wav("talk.wav", pcm);
    const auto split = Transcriber::splitWavAtSilences(path);
    ASSERT_TRUE(split.has_value()) << split.error().errorDescription.toStdString();
    ASSERT_TRUE(split->has_value());
    // The outer optional-like result tells success from failure, and the inner one whether the
    // recording was cut at all; both were checked above, so the double dereference is valid here.
    const Transcriber::WavChunks& chunks = **split;

    EXPECT_EQ(QFileInfo(chunks.dir).path(), m_temp.path());
    EXPECT_TRUE(QFileInfo(chunks.dir).fileName().startsWith("pennet-wav-"));
    struct stat st{};
    ASSERT_EQ(::stat(QFile::encodeName(chunks.dir).constData(), &st), 0);
    // Just the owner may enter or list the folder, since the chunks hold the recording's sound.
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    ASSERT_EQ(chunks.files.size(), 2);
    EXPECT_EQ(chunks.files[0].offsetMs, 0);
    EXPECT_EQ(chunks.files[1].offsetMs, 21000);
    EXPECT_EQ(QFileInfo(chunks.files[0].path).fileName(), "chunk-0.wav");
    EXPECT_EQ(QFileInfo(chunks.files[1].path).fileName(), "chunk-1.wav");
    // 21,000 ms times 32 bytes is the cut position. Comparing whole files shows that the samples
    // are copied unchanged behind a new header.
    EXPECT_EQ(readAll(chunks.files[0].path), *Media::wav16kMono(pcm.left(21000 * 32)));
    // The last chunk ends at the last whole millisecond: the 20 trailing bytes are in no chunk.
    EXPECT_EQ(readAll(chunks.files[1].path), *Media::wav16kMono(pcm.mid(21000 * 32, 39000 * 32)));

    // A second run on the same file must get a folder of its own, so that runs do not overwrite
    // each other's chunks.
    const auto again = Transcriber::splitWavAtSilences(path);
    ASSERT_TRUE(again.has_value() && again->has_value());
    EXPECT_NE((*again)->dir, chunks.dir);
    // The folder outlives the call, and removing it is left to the caller.
    QDir(chunks.dir).removeRecursively();
    QDir((*again)->dir).removeRecursively();
}

TEST_F(HelperSplit, LeavesShortOrPauselessRecordingsWhole) {
    // 704,043 bytes in all is one byte short of 22 s of samples; 704,044 are scanned.
    const QByteArray pause = silencePCM(400);
    // 11,000 + 400 + 10,600 ms is exactly 22,000 ms, or 704,000 bytes, plus the 44-byte header.
    // Both recordings hold the same usable pause, so the single missing byte alone decides the
    // outcome.
    const QByteArray shortPCM = tonePCM(11000) + pause + tonePCM(10600).left(10600 * 32 - 1);
    const QByteArray longPCM = tonePCM(11000) + pause + tonePCM(10600);
    const QString shortFile = wav("short.wav", shortPCM);
    const QString longFile = wav("long.wav", longPCM);
    ASSERT_EQ(QFileInfo(shortFile).size(), 704043);
    ASSERT_EQ(QFileInfo(longFile).size(), 704044);

    const auto none = Transcriber::splitWavAtSilences(shortFile);
    ASSERT_TRUE(none.has_value());
    EXPECT_FALSE(none->has_value());
    const auto some = Transcriber::splitWavAtSilences(longFile);
    ASSERT_TRUE(some.has_value());
    ASSERT_TRUE(some->has_value());
    EXPECT_EQ((*some)->files.size(), 2);
    QDir((*some)->dir).removeRecursively();

    // A steady tone has no pause to cut at. A missing file is not reported as an error here
    // either; it counts as left whole.
    for (const QString& path : {wav("tone.wav", tonePCM(60000)), m_source.filePath("missing.wav")}) {
        const auto whole = Transcriber::splitWavAtSilences(path);
        ASSERT_TRUE(whole.has_value());
        EXPECT_FALSE(whole->has_value());
    }
    // The one successful split was removed above, so a folder found now would have been left by a
    // recording that was not cut.
    EXPECT_TRUE(chunkFolders(m_temp.path()).isEmpty());
}

TEST_F(HelperSplit, AFolderThatCannotBeMadeIsAnErrorThatLeavesNothing) {
    // A regular file stands where the temporary folder should be, so no folder can be made inside
    // it.
    qputenv("TMPDIR", m_temp.filePath("a-file").toUtf8());
    ASSERT_TRUE(writeAll(m_temp.filePath("a-file"), "x"));
    const auto split = Transcriber::splitWavAtSilences(wav("talk.wav", tonePCM(20800) + silencePCM(400) + tonePCM(38800)));
    // The recording has a usable pause at 21,000, so the split gets as far as making its folder,
    // and the outer result must carry the error.
    EXPECT_FALSE(split.has_value());
    EXPECT_TRUE(chunkFolders(m_temp.path()).isEmpty());
}

} // namespace
