/*
 * Searches for microphones on two private PulseAudio servers and at one socket path where nothing
 * listens, then checks both the result and the sentence made from it. The address handed to the
 * search comes back in its result and from there reaches the text. The second test builds its
 * results by hand, so it needs no server and runs even where the first is skipped.
 */
#include "Platform/Pulse/PulseMicrophone.h"

#include "Support/PrivateSoundServer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The search names the server it asked, and the text a person reads says what that server answered.
TEST(PulseMicrophones, TheSearchNamesTheServerAndTheTextSaysWhatItFound) {
    PrivateSoundServer outputOnly;
    if (!outputOnly.running()) GTEST_SKIP() << "no private PulseAudio server could start here: " << outputOnly.log().toStdString();
    QTemporaryDir folder;
    // The pipe file of this source lies in `folder`, which is declared first and therefore
    // destroyed after the server that uses it.
    PrivateSoundServer withMicrophone({QStringLiteral("module-null-sink sink_name=speakers channels=2"),
                                       QStringLiteral("module-pipe-source source_name=desk format=s16le rate=16000 channels=1 file=")
                                           + folder.filePath("desk")});
    const QByteArray nowhere = "unix:" + folder.filePath("none").toUtf8();

    // A null sink brings a monitor source along, so the list is empty here only if the search
    // leaves monitors out.
    const MicrophoneSearch none = PulseMicrophone::search(outputOnly.server());
    EXPECT_TRUE(none.serverAnswered);
    EXPECT_TRUE(none.microphones.isEmpty()) << "the monitor of the output is no microphone";
    EXPECT_EQ(none.server, QString::fromUtf8(outputOnly.server()));
    EXPECT_EQ(noMicrophoneText(none),
              QStringLiteral("No microphone was found on the PulseAudio server “%1”.").arg(QString::fromUtf8(outputOnly.server())));

    const MicrophoneSearch one = PulseMicrophone::search(withMicrophone.server());
    EXPECT_EQ(one.microphones, QStringList{"desk"});

    const MicrophoneSearch silent = PulseMicrophone::search(nowhere, 500);
    EXPECT_FALSE(silent.serverAnswered);
    EXPECT_EQ(noMicrophoneText(silent),
              QStringLiteral("No microphone was found: the PulseAudio server “%1” did not answer.").arg(QString::fromUtf8(nowhere)));
}

TEST(PulseMicrophones, WithoutANamedServerTheTextSpeaksOfTheSessions) {
    EXPECT_EQ(noMicrophoneText({}), "No microphone was found: the session's PulseAudio server did not answer.");
    // With no server name the sentence drops the quoted part, whether or not the server answered.
    EXPECT_EQ(noMicrophoneText({true, {}, {}}), "No microphone was found on the PulseAudio server.");
}

} // namespace
