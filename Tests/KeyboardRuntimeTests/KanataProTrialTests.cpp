/*
 * Follows a trial that writes a new layout over the user's file, watches kanata's layer answers
 * for proof that it works, and otherwise puts the previous text back. A test starts the runtime,
 * scripts the layer answers where it needs them, then builds the trial and starts it with the
 * previous text. It judges the outcome by the trial's phase and by the bytes of the layout file.
 * Settings in the trial's environment have to be changed before makeTrial(), which hands them
 * over.
 */
#include "KanataRuntimeFixture.h"

#include "Halden/Keyboard/KanataProTrial.h"

#include <QSignalSpy>

#include <deque>

using Phase = KanataProTrial::Phase;
using PhaseKind = KanataProTrial::Phase::Kind;

namespace {
// Has to equal the text the base fixture writes into the layout file: some tests compare the file
// with it although nothing was written.
const QByteArray previous = "(defsrc a)\n(deflayer base a)\n";
const QString pro = "(defsrc a)\n(deflayer pro a)\n(deflayer typing-mode a)\n";
} // namespace

// A trial over a running runtime: the layout file is watched, checked by the kanata stand-in and reloaded at the
// fake control port; kanata's answers to "which layer" come from a script the test sets.
class KanataProTrialTest : public KanataRuntimeFixture {
public:
    void SetUp() override {
        // The base fixture comes first, since installService() needs the paths and the program it
        // sets up.
        KanataRuntimeFixture::SetUp();
        installService(peer.port());
        // Two optionals lie inside each other here: a set outer one with an empty inner one says
        // "there is no Pro text", which differs from leaving the outer one unset.
        trialEnvironment.proText = std::optional<QString>(pro);
        trialEnvironment.pollMs = 20;
        trialEnvironment.deadlineMs = 3000;
        // Takes answers from the front, but the last one stays and repeats: {"pro"} answers "pro"
        // for ever, and {"typing-mode", "pro"} gives "typing-mode" once and then "pro". An empty
        // script gives no answer, just like a scripted failed request. The lock is shared with
        // answerLayers(), so a script can be replaced while the trial polls.
        trialEnvironment.currentLayer = [this](quint16) -> std::optional<QString> {
            std::lock_guard lock(layersMutex);
            if (layers.empty()) return std::nullopt;
            const std::optional<QString> next = layers.front();
            if (layers.size() > 1) layers.pop_front();
            return next;
        };
    }
    // Leaves the runtime idle with its first reload done and its status known, so whatever happens
    // to the file afterwards comes from the trial.
    void startRuntime() {
        start();
        ASSERT_TRUE(waitUntil([&] { return reloads() == 1 && !runtime->isApplying(); }));
        ASSERT_TRUE(waitUntil([&] { return !runtime->isRefreshing() && runtime->status().has_value(); }));
    }
    void answerLayers(std::deque<std::optional<QString>> answers) {
        std::lock_guard lock(layersMutex);
        layers = std::move(answers);
    }
    std::unique_ptr<KanataProTrial> makeTrial() { return std::make_unique<KanataProTrial>(*runtime, trialEnvironment); }
    bool phaseIs(const KanataProTrial& trial, PhaseKind kind, int ms = 8000) {
        return waitUntil([&] { return trial.phase().kind == kind; }, ms);
    }

    TemporaryAppFolder app; // the backups of the trial's first write land here
    KanataProTrial::Environment trialEnvironment;
    std::mutex layersMutex;
    std::deque<std::optional<QString>> layers;
};

TEST_F(KanataProTrialTest, WithoutTheProLayoutNothingIsWritten) {
    startRuntime();
    // The outer optional is set and the inner one empty: the text is known to be missing.
    trialEnvironment.proText = std::optional<std::optional<QString>>(std::optional<QString>());
    auto trial = makeTrial();
    trial->start(QString::fromUtf8(previous));
    // Checked without running the event loop, so start() itself must report the missing text.
    EXPECT_EQ(trial->phase(), Phase::failed(KanataProTrial::missingText));
    EXPECT_FALSE(trial->isRunning());
    EXPECT_EQ(readFileBytes(layout), previous);
}

// "typing-mode" at first proves nothing; a failed request in between changes nothing; Pro's own layer and then
// "typing-mode" prove the way back to normal typing. Kept, nothing is ever written back.
TEST_F(KanataProTrialTest, VerifiedOnlyAfterAnotherLayerThenKeptForGood) {
    startRuntime();
    answerLayers({QString("typing-mode"), std::nullopt, QString("pro"), std::nullopt, QString("typing-mode")});
    auto trial = makeTrial();
    QList<PhaseKind> seen;
    // Connected before start(), or the first phase could pass unseen.
    QObject::connect(trial.get(), &KanataProTrial::phaseChanged, [&] { seen.append(trial->phase().kind); });
    trial->start(QString::fromUtf8(previous));
    ASSERT_TRUE(phaseIs(*trial, PhaseKind::verified));
    EXPECT_EQ(seen.first(), PhaseKind::waitingForFallback);
    EXPECT_EQ(readFileBytes(layout), pro.toUtf8());
    const QStringList backups = QDir(app.file("Backups/Kanata")).entryList(QDir::Files);
    ASSERT_EQ(backups.size(), 1);
    EXPECT_EQ(readFileBytes(app.file("Backups/Kanata/" + backups.first())), previous);
    EXPECT_TRUE(trial->hasRestorePoint()) << "verified still holds the restore point until Keep Pro";
    EXPECT_EQ(KanataProTrial::active(), trial.get());

    // Once kept, the trial has nothing left to restore, so neither the quit nor the cancel may
    // touch the file. The pause gives a late write time to show.
    trial->keep();
    trial->restoreBeforeQuit();
    trial->cancel();
    pump(300);
    EXPECT_EQ(readFileBytes(layout), pro.toUtf8());
}

TEST_F(KanataProTrialTest, NoFallbackWithinTheDeadlinePutsThePreviousLayoutBack) {
    // At one poll every 20 ms, 600 ms leave room for about thirty answers, and each of them is
    // "pro": the way back to "typing-mode" is never seen.
    trialEnvironment.deadlineMs = 600;
    startRuntime();
    answerLayers({QString("pro")});
    auto trial = makeTrial();
    trial->start(QString::fromUtf8(previous));
    ASSERT_TRUE(phaseIs(*trial, PhaseKind::failed));
    EXPECT_EQ(trial->phase().message, KanataProTrial::deadlineText);
    EXPECT_EQ(readFileBytes(layout), previous);
    EXPECT_FALSE(trial->hasRestorePoint());
}

TEST_F(KanataProTrialTest, AReloadKanataRefusesRestoresAtOnce) {
    startRuntime();
    // Set only after startRuntime(), because the runtime's own first reload still has to succeed.
    peer.setScript({FakeKanataPeer::awaitLine(), FakeKanataPeer::send("{\"ReloadResult\":{\"ok\":false}}\n")});
    auto trial = makeTrial();
    trial->start(QString::fromUtf8(previous));
    ASSERT_TRUE(phaseIs(*trial, PhaseKind::failed));
    EXPECT_EQ(trial->phase().message, KanataProTrial::notLoadedText);
    EXPECT_EQ(readFileBytes(layout), previous);
}

TEST_F(KanataProTrialTest, ASaveKanataRejectsFailsWithItsReasonAndLeavesTheFile) {
    startRuntime();
    trialEnvironment.proText = std::optional<QString>("(defsrc a)\n(deflayer nope a)\n");
    auto trial = makeTrial();
    trial->start(QString::fromUtf8(previous));
    ASSERT_TRUE(phaseIs(*trial, PhaseKind::failed));
    EXPECT_TRUE(trial->phase().message.contains("nope")) << trial->phase().message.toStdString();
    EXPECT_FALSE(trial->hasRestorePoint());
    EXPECT_EQ(readFileBytes(layout), previous);
}

TEST_F(KanataProTrialTest, CancelWhileWaitingWritesThePreviousLayoutOnceAndKeepsThePhase) {
    startRuntime();
    answerLayers({QString("pro")});
    auto trial = makeTrial();
    trial->start(QString::fromUtf8(previous));
    ASSERT_TRUE(phaseIs(*trial, PhaseKind::waitingForFallback));
    // Counted only now, so the check of the Pro text itself is left out.
    const int checksBefore = checks();
    trial->cancel();
    // A second cancel must not write again; the count of checks below would show it.
    trial->cancel();
    ASSERT_TRUE(waitUntil([&] { return readFileBytes(layout) == previous; }));
    pump(300);
    // Cancelling leaves the phase at waiting, so isRunning() is what tells that the trial is over.
    EXPECT_EQ(trial->phase().kind, PhaseKind::waitingForFallback);
    EXPECT_FALSE(trial->isRunning());
    // One write back: the save checks the text once (the runtime's apply of it may check it once more).
    EXPECT_LE(checks() - checksBefore, 2);
}

TEST_F(KanataProTrialTest, QuittingPutsThePreviousLayoutBackUnlessTheFileChangedMeanwhile) {
    startRuntime();
    answerLayers({QString("pro")});
    auto trial = makeTrial();
    trial->start(QString::fromUtf8(previous));
    ASSERT_TRUE(phaseIs(*trial, PhaseKind::waitingForFallback));
    // The file is read right after the call, with no event loop in between: at quit there would be
    // no later turn to finish the write.
    trial->restoreBeforeQuit();
    EXPECT_EQ(readFileBytes(layout), previous) << "written before returning";
    EXPECT_FALSE(trial->isRunning());

    auto second = makeTrial();
    second->start(QString::fromUtf8(previous));
    ASSERT_TRUE(phaseIs(*second, PhaseKind::waitingForFallback));
    // The file no longer holds what the trial wrote, so the quit has to leave the newer edit
    // alone.
    writeFileBytes(layout, "(defsrc a)\n(deflayer mine a)\n");
    second->restoreBeforeQuit();
    EXPECT_EQ(readFileBytes(layout), "(defsrc a)\n(deflayer mine a)\n");
}

TEST_F(KanataProTrialTest, AnOutsideEditMakesTheDeadlineRestoreFailWithTheConflict) {
    trialEnvironment.deadlineMs = 800;
    startRuntime();
    answerLayers({QString("pro")});
    auto trial = makeTrial();
    trial->start(QString::fromUtf8(previous));
    ASSERT_TRUE(phaseIs(*trial, PhaseKind::waitingForFallback));
    // Written while the trial waits, well inside its 800 ms. When the deadline comes, the file is
    // neither the Pro text nor the previous one, so the restore gives up and reports the conflict.
    writeFileBytes(layout, "(defsrc a)\n(deflayer mine a)\n");
    ASSERT_TRUE(phaseIs(*trial, PhaseKind::failed));
    EXPECT_EQ(trial->phase().message, "Couldn't restore your previous layout: The config changed outside Quorlin. "
                                      "A copy is in Quorlin's Kanata backups.");
    EXPECT_EQ(readFileBytes(layout), "(defsrc a)\n(deflayer mine a)\n");
}
