/*
 * Dictates a recorded phrase to an engine with a display and checks that pasteLast brings the text
 * into the window in front. That window belongs to a separate peer process, which reports the text
 * it holds on its standard output. It must be active before the dictation, as both the paste and
 * the history entry depend on the window in front.
 */
#include "EngineProcess.h"
#include "OpenboxDesk.h"

#include "VoiceTranscriptionTests/OndelTestSupport.h"

#include <gtest/gtest.h>

#include <QProcess>

namespace {

TEST(OndelPasteLastX11, TheLastDictationIsPastedIntoTheWindowInFront) {
    EngineProcess engine{EngineProcess::Options{.display = true}};
    if (!engine.soundServerRunning()) GTEST_SKIP() << "no private PulseAudio server could start here";
    if (!speechModelInstalled() || goForwardSpeech().isEmpty()) GTEST_SKIP() << "pocketsphinx test data is needed";
    OpenboxDesk desk;
    ASSERT_TRUE(desk.startWindowManager());
    QProcess peer;
    peer.start(CLIPBOARD_PEER);
    ASSERT_TRUE(peer.waitForStarted(5000));
    QByteArray output;
    // Output is collected across calls and searched anew each time, because one read may end in
    // the middle of a line. The last report counts: "TEXT:Z28=" gives "go".
    const auto peerText = [&] {
        output += peer.readAllStandardOutput();
        QString last;
        for (const QByteArray& line : output.split('\n'))
            if (line.startsWith("TEXT:")) last = QString::fromUtf8(QByteArray::fromBase64(line.mid(5)));
        return last;
    };
    ASSERT_TRUE(waitUntil([&] { return desk.activeWindow() != 0; }, 5000)) << "the peer's window in front";
    ASSERT_TRUE(engine.start()) << engine.log().toStdString();

    auto& client = engine.client();
    ASSERT_TRUE(awaitResult<void>([&](auto done) { client.startDictation(false, std::nullopt, std::nullopt, done); }));
    ASSERT_TRUE(engine.speak(goForwardSpeech()));
    const auto text = awaitResult<QString>([&](auto done) { client.stopDictation(done); }, 75000);
    ASSERT_TRUE(text.has_value()) << text.error().description().toStdString();
    // Without this check, text pasted by the stop could pass for the work of pasteLast.
    EXPECT_TRUE(peerText().isEmpty()) << "the stop itself pastes nothing";

    ASSERT_TRUE(awaitResult<void>([&](auto done) { client.pasteLast(done); }));
    EXPECT_TRUE(waitUntil([&] { return peerText() == "go forward ten meters"; }, 5000)) << peerText().toStdString();

    // The history names the window in front at the stop.
    const QJsonObject entry = QJsonDocument::fromJson(readFileBytes(engine.file("history.json")))
                                  .object().value("entries").toArray().first().toObject();
    EXPECT_FALSE(entry.value("application").toString().isEmpty());
    peer.closeWriteChannel();
    peer.waitForFinished(3000);
}

} // namespace
