// The display utility's client against the fake command-line tool (a real child process per command).
#include "BetterDisplayIntegration/BetterDisplayClient.h"

#include "Support/ExpectedLog.h"
#include "Support/FakeDisplayTool.h"
#include "Support/FakeDisplayUtility.h"
#include "Support/LogCapture.h"
#include "Support/TestFolders.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

namespace {

using Commands = QList<QStringList>;

// Waits for one answer of the client.
std::optional<QString> answerOf(const std::function<void(BetterDisplayClient::Answer)>& ask, int timeoutMs = 15000) {
    bool done = false;
    std::optional<QString> result;
    ask([&](std::optional<QString> answer) {
        result = std::move(answer);
        done = true;
    });
    EXPECT_TRUE(waitUntil([&] { return done; }, timeoutMs));
    return result;
}

BetterDisplayClient::ApplyOutcome applied(BetterDisplayClient& client, const DisplayProfile& profile,
                                          const std::optional<QString>& name) {
    bool done = false;
    BetterDisplayClient::ApplyOutcome outcome;
    client.applyProfile(profile, name, [&](BetterDisplayClient::ApplyOutcome o) {
        outcome = o;
        done = true;
    });
    EXPECT_TRUE(waitUntil([&] { return done; }, 15000));
    return outcome;
}

struct ToolClient {
    FakeDisplayTool tool;
    QString path = tool.install();
    BetterDisplayClient client{{tool.utility()}};
};

} // namespace

TEST(BetterDisplayClient, ArgumentListsReachTheToolAsSeparateArguments) {
    ToolClient t;
    answerOf([&](auto done) { t.client.setBrightness(0.5, QStringLiteral("Left Monitor"), done); });
    answerOf([&](auto done) { t.client.getValue(QStringLiteral("contrast"), QStringLiteral("DP-1"), done); });
    answerOf([&](auto done) { t.client.setNightShift(false, done); });
    EXPECT_EQ(t.tool.calls(), (Commands{{"set", "-brightness=0.5", "-name=Left Monitor"},
                                        {"get", "-contrast", "-name=DP-1"},
                                        {"set", "-nightShift=off"}}));
}

TEST(BetterDisplayClient, AProfileRunsItsSettingsInOrderAndOnlyDisplaySettingsTakeTheName) {
    ToolClient t;
    DisplayProfile p{.id = "x", .name = "X", .iconName = "moon", .brightness = 0.3, .temperature = 3500,
                     .nightShift = true, .nightShiftValue = 0.8, .darkMode = true};
    const auto outcome = applied(t.client, p, QStringLiteral("Left Monitor"));
    EXPECT_EQ(t.tool.calls(), (Commands{{"set", "-brightness=0.3", "-name=Left Monitor"},
                                        {"set", "-temperature=3500.0", "-name=Left Monitor"},
                                        {"set", "-nightShift=on"},
                                        {"set", "-nightShiftValue=0.8"},
                                        {"set", "-darkMode=on"}}));
    EXPECT_TRUE(outcome.available);
    EXPECT_EQ(outcome.runs(), 5);
    EXPECT_EQ(outcome.unanswered(), 0);
}

TEST(BetterDisplayClient, AllNineSettingsInFieldOrder) {
    DisplayProfile p{.id = "all", .name = "All", .iconName = "sun.max", .brightness = 1, .temperature = 6500,
                     .contrast = 0.5, .gain = 0.25, .gamma = 2.2, .nightShift = false, .nightShiftValue = 0,
                     .darkMode = false, .trueTone = true};
    EXPECT_EQ(BetterDisplayClient::profileCommands(p, std::nullopt),
              (Commands{{"set", "-brightness=1.0"}, {"set", "-temperature=6500.0"}, {"set", "-contrast=0.5"},
                        {"set", "-gain=0.25"}, {"set", "-gamma=2.2"}, {"set", "-nightShift=off"},
                        {"set", "-nightShiftValue=0.0"}, {"set", "-darkMode=off"}, {"set", "-trueTone=on"}}));
}

TEST(BetterDisplayClient, AnEmptyProfileStartsNoProcess) {
    ToolClient t;
    const auto outcome = applied(t.client, DisplayProfile{.id = "e", .name = "E", .iconName = "sun.max"}, std::nullopt);
    EXPECT_TRUE(t.tool.calls().isEmpty());
    EXPECT_EQ(outcome.runs(), 0);
    EXPECT_TRUE(outcome.succeeded());
}

TEST(BetterDisplayClient, NumbersAreTheShortestRoundTripWithAFractionalZeroOnWholes) {
    const QList<std::pair<double, QString>> cases{
        {4500, "4500.0"}, {1, "1.0"}, {0.1 + 0.2, "0.30000000000000004"}, {0.8, "0.8"}, {0, "0.0"},
        {-2, "-2.0"}, {6550, "6550.0"}, {0.555, "0.555"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(BetterDisplayClient::numberText(value), text) << value;
}

TEST(BetterDisplayClient, DetectionTakesTheFirstExecutableCandidateThenThePathAndCachesOnlyAFind) {
    FakeDisplayTool tool;
    const QStringList candidates{"opt/betterdisplaycli", "usr/betterdisplaycli", "app/BetterDisplay"};
    auto utility = tool.utility(candidates);
    BetterDisplayClient client{{utility}};
    EXPECT_EQ(client.detectBinary(), std::nullopt);
    EXPECT_FALSE(client.detectedTransport());

    // A file that cannot be run does not count; the search path comes after the fixed places.
    writeFileBytes(tool.path("opt/betterdisplaycli"), "#!/bin/sh\n");
    tool.install("bin/betterdisplaycli");
    EXPECT_EQ(client.detectBinary(), tool.path("bin/betterdisplaycli"));
    client.resetDetection();
    tool.install("app/BetterDisplay");
    tool.install("usr/betterdisplaycli");
    EXPECT_EQ(client.detectBinary(), tool.path("usr/betterdisplaycli"));
    EXPECT_EQ(client.detectedTransport(), DisplayUtility::Transport::outsideTool);

    // Found once, the path is kept without looking again, until detection is reset.
    tool.install("opt/betterdisplaycli");
    EXPECT_EQ(client.detectBinary(), tool.path("usr/betterdisplaycli"));
    client.resetDetection();
    EXPECT_EQ(client.detectBinary(), tool.path("opt/betterdisplaycli"));
}

TEST(BetterDisplayClient, TheOutsideToolComesBeforeTheDesktopAndAMissSearchesAgain) {
    auto outside = std::make_shared<FakeDisplayUtility>(std::nullopt);
    auto desktop = std::make_shared<FakeDisplayUtility>(
        DisplayUtility::Location{"this desktop", DisplayUtility::Transport::desktop});
    BetterDisplayClient client{{outside, desktop}};
    EXPECT_EQ(client.detectBinary(), "this desktop");
    EXPECT_EQ(client.detectedTransport(), DisplayUtility::Transport::desktop);
    EXPECT_EQ(client.detectBinary(), "this desktop");
    EXPECT_EQ(outside->detections, 1);

    client.resetDetection();
    outside->location = DisplayUtility::Location{"/usr/local/bin/betterdisplaycli", DisplayUtility::Transport::outsideTool};
    EXPECT_EQ(client.detectBinary(), "/usr/local/bin/betterdisplaycli");
    answerOf([&](auto done) { client.setDarkMode(true, done); });
    EXPECT_EQ(outside->recorded(), (Commands{{"set", "-darkMode=on"}}));
    EXPECT_TRUE(desktop->recorded().isEmpty());

    BetterDisplayClient none{{std::make_shared<FakeDisplayUtility>(std::nullopt)}};
    EXPECT_EQ(none.detectBinary(), std::nullopt);
    EXPECT_EQ(none.detectBinary(), std::nullopt);
}

TEST(BetterDisplayClient, AnswersReadAsFlags) {
    ToolClient t;
    const QList<std::pair<QString, std::optional<bool>>> cases{
        {" ON\n", true}, {"off", false}, {"", false}, {"1", true}, {"true", true}, {"0", false}, {"False", false},
        {"none", std::nullopt}, {"connection error", std::nullopt}, {"online", std::nullopt},
    };
    for (const auto& [printed, expected] : cases) {
        t.tool.answer("get -nightShift", printed);
        const auto answer = answerOf([&](auto done) { t.client.getValue("nightShift", std::nullopt, done); });
        ASSERT_TRUE(answer) << printed.toStdString();
        EXPECT_EQ(*answer, printed.trimmed());
        EXPECT_EQ(BetterDisplayClient::flag(answer), expected) << printed.toStdString();

        t.tool.answer("get -proAvailable", printed);
        bool pro = !(expected == true), done = false;
        t.client.isProAvailable([&](bool on) { pro = on; done = true; });
        ASSERT_TRUE(waitUntil([&] { return done; }, 15000));
        EXPECT_EQ(pro, expected == true) << printed.toStdString();
    }
    EXPECT_EQ(BetterDisplayClient::flag(std::nullopt), std::nullopt);
}

TEST(BetterDisplayClient, OutputThatIsNotUtf8IsNoAnswerAndSilenceIsTheEmptyText) {
    ToolClient t;
    t.tool.answerBytes("get -brightness", QByteArray("0.5\xff\xfe", 5));
    EXPECT_EQ(answerOf([&](auto done) { t.client.getValue("brightness", std::nullopt, done); }), std::nullopt);
    const auto silent = answerOf([&](auto done) { t.client.getValue("gamma", std::nullopt, done); });
    ASSERT_TRUE(silent);
    EXPECT_TRUE(silent->isEmpty());
    // A failing exit status still gives its output.
    t.tool.answer("get -contrast", "0.7\n", 0, 3);
    EXPECT_EQ(answerOf([&](auto done) { t.client.getValue("contrast", std::nullopt, done); }), QStringLiteral("0.7"));
}

TEST(BetterDisplayClient, ARunThatDoesNotFinishIsStoppedAfterTenSecondsWithNoAnswer) {
    ToolClient t;
    t.tool.answer("get -brightness", "0.5", 60);
    QElapsedTimer clock;
    clock.start();
    EXPECT_EQ(answerOf([&](auto done) { t.client.getValue("brightness", std::nullopt, done); }, 20000), std::nullopt);
    EXPECT_GE(clock.elapsed(), 9900);
    EXPECT_LE(clock.elapsed(), 10500);
}

// Without a tool every run is answered with nothing; the missing tool is logged once, not with each of the
// commands that the periodic checks run, and again only once a tool was found and is gone again.
TEST(BetterDisplayClient, WithoutAToolEveryRunIsAnsweredWithNothingAndLoggedOnceUntilOneIsFound) {
    LogCapture log("com.quorlin.app.BetterDisplayClient");
    const auto missing = [&] { return log.count("BetterDisplay binary not found"); };
    auto utility = std::make_shared<FakeDisplayUtility>(std::nullopt);
    BetterDisplayClient client{{utility}};
    EXPECT_EQ(answerOf([&](auto done) { client.getValue("darkMode", std::nullopt, done); }), std::nullopt);
    for (int check = 0; check < 3; ++check) {
        const auto outcome = applied(client, DisplayProfile::defaults()[1], std::nullopt);
        EXPECT_FALSE(outcome.available);
        EXPECT_EQ(outcome.runs(), 5);
        EXPECT_EQ(outcome.unanswered(), 5);
    }
    EXPECT_EQ(missing(), 1);

    utility->location = DisplayUtility::Location{QStringLiteral("/fake/betterdisplaycli"),
                                                 DisplayUtility::Transport::outsideTool};
    EXPECT_TRUE(applied(client, DisplayProfile::defaults()[1], std::nullopt).succeeded());
    EXPECT_EQ(missing(), 1);

    utility->location.reset();
    client.resetDetection();
    for (int check = 0; check < 2; ++check) applied(client, DisplayProfile::defaults()[1], std::nullopt);
    EXPECT_EQ(missing(), 2) << "gone again after it was found";

    // A detection off the main thread that finds the tool counts as found too.
    utility->location = DisplayUtility::Location{QStringLiteral("/fake/betterdisplaycli"),
                                                 DisplayUtility::Transport::outsideTool};
    bool found = false;
    client.redetect([&](std::optional<QString> place) { found = place.has_value(); });
    ASSERT_TRUE(waitUntil([&] { return found; }, 15000));
    utility->location.reset();
    client.resetDetection();
    applied(client, DisplayProfile::defaults()[1], std::nullopt);
    EXPECT_EQ(missing(), 3);
}

TEST(BetterDisplayClient, AToolRemovedAfterDetectionFailsEachRunUntilDetectionIsReset) {
    LogCapture log("com.quorlin.app.BetterDisplayClient");
    ToolClient t;
    ASSERT_EQ(t.client.detectBinary(), t.path);
    QFile::remove(t.path);
    EXPECT_EQ(answerOf([&](auto done) { t.client.setGain(0.5, std::nullopt, done); }), std::nullopt);
    EXPECT_EQ(t.client.detectBinary(), t.path);
    ASSERT_EQ(log.lines().size(), 1);
    EXPECT_TRUE(log.messages().first().startsWith("Failed to run BetterDisplay CLI: ")) << log.messages().first().toStdString();
    t.client.resetDetection();
    EXPECT_EQ(t.client.detectBinary(), std::nullopt);
}

TEST(BetterDisplayClient, AFailedRunInAProfileIsCountedAndTheRestStillRun) {
    auto utility = std::make_shared<FakeDisplayUtility>();
    utility->answer("set -nightShift=on", std::nullopt);
    BetterDisplayClient client{{utility}};
    const auto outcome = applied(client, DisplayProfile::defaults()[2], std::nullopt);
    EXPECT_EQ(outcome.runs(), 5);
    EXPECT_EQ(outcome.unanswered(), 1);
    EXPECT_FALSE(outcome.succeeded());
    EXPECT_FALSE(outcome.complete());
    EXPECT_EQ(utility->recorded().size(), 5);
    EXPECT_EQ(outcome.settings[2].key, "nightShift");
    EXPECT_TRUE(outcome.settings[2].error);
    EXPECT_FALSE(outcome.settings[1].error);
}

TEST(BetterDisplayClient, ASettingThisSystemCannotChangeLeavesTheApplyComplete) {
    const ExpectedLog noDisplayUtility(QStringLiteral("com.quorlin.app.BetterDisplayClient"),
                                       QStringLiteral("BetterDisplay binary not found"));
    auto utility = std::make_shared<FakeDisplayUtility>();
    utility->answerWith("set -brightness=0.3", FakeDisplayUtility::notHere("Brightness", "no DDC/CI monitor"));
    BetterDisplayClient client{{utility}};
    const auto outcome = applied(client, DisplayProfile::defaults()[2], std::nullopt);
    EXPECT_EQ(outcome.unanswered(), 1);
    EXPECT_FALSE(outcome.succeeded());
    EXPECT_TRUE(outcome.complete());
    ASSERT_TRUE(outcome.settings[0].error);
    EXPECT_EQ(outcome.settings[0].error->detail, "no DDC/CI monitor");
    // Without any utility nothing was done, so nothing is complete.
    BetterDisplayClient none{{std::make_shared<FakeDisplayUtility>(std::nullopt)}};
    EXPECT_FALSE(applied(none, DisplayProfile::defaults()[2], std::nullopt).complete());
}
