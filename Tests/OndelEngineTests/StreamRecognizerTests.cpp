#include "ondel/StreamRecognizer.h"

#include "Support/TestFolders.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

namespace {

using ondel::StreamRecognizer;

// A stand-in for the helper's live transcription: reads the speech until its input ends, writes its lines, then
// behaves as the script says.
QString helper(const QTemporaryDir& folder, const QByteArray& afterInput) {
    const QString path = folder.filePath("pennet-helper");
    writeFileBytes(path, "#!/bin/sh\ncat > /dev/null\n" + afterInput);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

std::optional<StreamRecognizer::Outcome> transcribe(const QString& helperPath, int timeoutMs = 60000) {
    StreamRecognizer recognizer;
    if (!recognizer.start({helperPath, QStringLiteral("/nonexistent"), QStringLiteral("en-US")})) return std::nullopt;
    recognizer.feed(QByteArray(3200, '\0'));
    std::optional<StreamRecognizer::Outcome> outcome;
    recognizer.finish(timeoutMs, [&](StreamRecognizer::Outcome o) { outcome = std::move(o); });
    waitUntil([&] { return outcome.has_value(); }, 30000);
    return outcome;
}

TEST(OndelStreamRecognizer, TheTranscriptComesWithTheLastLineNotWithTheHelpersExit) {
    QTemporaryDir folder;
    // After its last line the helper still tears its recognizer down for a while.
    const auto outcome = transcribe(helper(folder, R"(echo '{"segment":{"text":" go forward "},"words":[]}'
echo '{"segment":{"text":"ten meters"},"words":[]}'
echo '{"done":true}'
exec sleep 300
)"));
    ASSERT_TRUE(outcome.has_value()) << "no transcript while the helper was still running";
    ASSERT_TRUE(outcome->has_value()) << outcome->error().toStdString();
    EXPECT_EQ(**outcome, "go forward ten meters");
}

TEST(OndelStreamRecognizer, AHelperThatEndsWithoutItsLastLineFailsWithItsMessage) {
    QTemporaryDir folder;
    const auto outcome = transcribe(helper(folder, R"(echo '{"segment":{"text":"go"},"words":[]}'
echo 'pennet-helper: The speech model is damaged' >&2
exit 1
)"));
    ASSERT_TRUE(outcome.has_value());
    ASSERT_FALSE(outcome->has_value());
    EXPECT_EQ(outcome->error(), "The speech model is damaged");
}

// The time-out counts from the helper's last line: a long backlog decoded line by line, each well within it, is
// waited for however long it takes in all; a helper that falls silent fails once the time-out has passed.
TEST(OndelStreamRecognizer, TheFinishTimeOutCountsFromTheLastLine) {
    QTemporaryDir folder;
    const auto slow = transcribe(helper(folder, R"(for word in one two three four five; do
  echo "{\"segment\":{\"text\":\"$word\"},\"words\":[]}"
  sleep 1
done
echo '{"done":true}'
)"), 3000);
    ASSERT_TRUE(slow.has_value());
    ASSERT_TRUE(slow->has_value()) << slow->error().toStdString();
    EXPECT_EQ(**slow, "one two three four five");

    const auto silent = transcribe(helper(folder, R"(echo '{"segment":{"text":"go"},"words":[]}'
exec sleep 300
)"), 1000);
    ASSERT_TRUE(silent.has_value());
    ASSERT_FALSE(silent->has_value());
    EXPECT_EQ(silent->error(), "The speech recognizer took too long to finish.");
}

} // namespace
