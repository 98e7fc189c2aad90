// What the engine asks a worker thread for is handed back on the main thread on a later turn of its event loop.
#include "ondel/Capture.h"
#include "ondel/Engine.h"

#include "Support/ChildTestRun.h"
#include "Support/OneProcessor.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QTemporaryDir>

#include <functional>
#include <optional>

using ondel::Capture;

namespace {

const QByteArray noSoundServer = "unix:/nonexistent/quorlin-test-sound";

// The sound server's microphones for the settings, the status checks and the opening of the microphone are handed
// back on a later turn, never within the call that asks, however soon the worker is done: here the worker runs
// ahead of the caller, and the server it asks is not there. The toolkit's continuation, attached to work already
// done, ran at once inside the call and could run a second time from the worker, which crashed the engine.
TEST(OndelHandBacks, AWorkersAnswerComesOnALaterTurnEvenWhenTheWorkerRanAhead) {
    if (!ChildTestRun::runsInOwnProcess({})) return; // the caller's lowered priority stays with the process
    QTemporaryDir data;
    ondel::Engine engine({.dataFolder = data.path(),
                          .helper = QStringLiteral("/nonexistent/pennet-helper"),
                          .soundServer = noSoundServer,
                          .microphones = {}});
    Capture capture(noSoundServer);
    using Answered = std::function<void(QString)>;
    const auto command = [&engine](QJsonObject command) {
        return [&engine, command](Answered answered) {
            engine.handle(command, [answered](const QJsonObject& reply) { answered(reply.value("status").toString()); });
        };
    };
    const struct {
        const char* label;
        std::function<void(Answered)> ask;
        QString answer;
    } cases[] = {
        {"status", command({{"command", "status"}}), "status"},
        {"settings-get", command({{"command", "settings-get"}}), "settings"},
        {"settings-set", command({{"command", "settings-set"}, {"key", "history_retention"}, {"value", "week"}}), "ok"},
        {"microphone",
         [&capture](Answered answered) {
             capture.acquire(Capture::User::dictation, QStringLiteral("system-default"),
                             [answered](std::optional<QString> failure) { answered(failure ? "refused" : "opened"); });
         },
         "refused"},
    };
    const OneProcessor oneProcessor;
    OneProcessor::runCallerLast();
    for (const auto& c : cases)
        for (int round = 0; round < 20; ++round) {
            SCOPED_TRACE(testing::Message() << c.label << ", round " << round);
            std::optional<QString> answer;
            c.ask([&](QString given) { answer = given; });
            ASSERT_FALSE(answer.has_value()) << "answered within the call";
            ASSERT_TRUE(waitUntil([&] { return answer.has_value(); }, 30000));
            EXPECT_EQ(*answer, c.answer);
        }
}

} // namespace
