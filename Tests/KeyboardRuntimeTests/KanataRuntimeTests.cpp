/*
 * Runs KanataRuntime against a layout file on disk, a shell script in place of the kanata program
 * and a scripted peer in place of its port, then checks what each change leads to. A layout edit
 * becomes an apply: the program checks the layout, the peer is asked to reload, and the outcome
 * shows in lastApply() and layerNames(). Work finishes asynchronously, so the tests poll with
 * waitUntil or settle before they read the checks(), reloads() and appliesStarted() counters.
 * Where a test alters environment, it does so before start() or after dropping the old runtime.
 */
#include "KanataRuntimeFixture.h"

#include "Support/LogCapture.h"

#include <algorithm>
#include <QThread>

using Kind = KanataApply::Result::Kind;

namespace {

// Until an outcome is stored lastApply() is empty, and Kind(-1) stands in for it, so the function
// can be polled inside waitUntil from the first moment without dereferencing an empty optional.
Kind kindOf(const KanataRuntime& runtime) {
    return runtime.lastApply() ? runtime.lastApply()->result.kind : Kind(-1);
}

} // namespace

class KanataApplyTest : public KanataRuntimeFixture {};

TEST_F(KanataApplyTest, StartReloadsOnceAndEditsBurstIntoOneApply) {
    start();
    // The peer sees the reload before the runtime has finished with its answer, so the count alone
    // is not enough; isApplying() must also be false before the outcome is read.
    ASSERT_TRUE(waitUntil([&] { return reloads() == 1 && !runtime->isApplying(); }));
    EXPECT_EQ(kindOf(*runtime), Kind::applied);
    EXPECT_EQ(runtime->layerNames(), QStringList{"base"});
    // The status probe is allowed to end first, so that nothing from start-up is still running
    // when the baseline count is taken.
    ASSERT_TRUE(waitUntil([&] { return !runtime->isRefreshing() && runtime->status().has_value(); }));
    const int applies = runtime->appliesStarted();

    // The five writes name the layers l0 to l4 in turn. One apply for the whole burst can only
    // have seen the last content, hence the expected name l4.
    for (int i = 0; i < 5; ++i) writeFileBytes(layout, QString("(defsrc a)\n(deflayer l%1 a)\n").arg(i).toUtf8());
    ASSERT_TRUE(settle(applies + 1));
    // The extra 400 ms gives a surplus apply time to start. If one did, appliesStarted() would
    // exceed applies + 1 and the peer would count a third reload.
    pump(400);
    ASSERT_TRUE(settle(applies + 1));
    EXPECT_EQ(runtime->appliesStarted(), applies + 1);
    EXPECT_EQ(reloads(), 2);
    EXPECT_EQ(runtime->layerNames(), QStringList{"l4"});
}

TEST_F(KanataApplyTest, ChangeDuringApplyRunsExactlyOneMore) {
    // The check holds until the test lets it go, so both edits land while the first apply runs however
    // slowly this process is scheduled.
    const QString release = dir.filePath("release");
    // Calls without --check return at once. A check loops until the release file exists, which
    // keeps isApplying() true for as long as the test needs.
    writeExecutable(kanata, "[ \"$1\" = --check ] || exit 0\n"
                            "while [ ! -e '" + release + "' ]; do sleep 0.02; done\n");
    start();
    ASSERT_TRUE(waitUntil([&] { return runtime->isApplying(); }));
    const int started = runtime->appliesStarted();
    const qint64 revision = runtime->configRevision();
    writeFileBytes(layout, "(defsrc a)\n(deflayer one a)\n");
    // Waiting for the revision to move before writing again makes the runtime notice two separate
    // edits. Written back to back, they could be merged into one and the test would no longer
    // cover a queue of two.
    ASSERT_TRUE(waitUntil([&] { return runtime->configRevision() > revision; }));
    writeFileBytes(layout, "(defsrc a)\n(deflayer two a)\n");
    ASSERT_TRUE(waitUntil([&] { return runtime->configRevision() > revision + 1; }));
    pump(250);
    ASSERT_EQ(runtime->appliesStarted(), started) << "the first apply is still held";
    // An empty file is enough, because the script only tests that the path exists.
    writeFileBytes(release, "");
    ASSERT_TRUE(waitUntil([&] { return runtime->appliesStarted() == started + 1; }));
    // Read at the moment the second apply has started, before settle lets later work run; a probe
    // squeezed in between the two applies would already be counted here.
    const int refreshes = runtime->refreshesStarted();
    EXPECT_EQ(refreshes, 0) << "no status probe between an apply and its queued re-run";
    ASSERT_TRUE(settle(started + 1));
    pump(300);
    EXPECT_EQ(runtime->appliesStarted(), started + 1);
    EXPECT_EQ(runtime->layerNames(), QStringList{"two"});
}

TEST_F(KanataApplyTest, UnchangedFilesSkipTheCheckOnlyAfterAnAppliedResult) {
    // Capturing starts before the runtime does, so the message about the skipped reload cannot be
    // missed.
    LogCapture log("com.quorlin.app.Kanata");
    start();
    ASSERT_TRUE(waitUntil([&] { return reloads() == 1 && !runtime->isApplying(); }));
    ASSERT_TRUE(waitUntil([&] { return !runtime->isRefreshing(); }));
    const int checksBefore = checks();
    const qint64 revision = runtime->configRevision();
    const auto apply = runtime->lastApply();
    // Opening for writing and closing is a file event that leaves the identity as it was.
    {
        QFile file(layout);
        ASSERT_TRUE(file.open(QIODevice::Append));
    }
    // A skipped apply moves neither checks() nor reloads(), so the revision is the only sign that
    // the event was noticed at all.
    ASSERT_TRUE(waitUntil([&] { return runtime->configRevision() > revision && !runtime->isApplying(); }));
    EXPECT_EQ(checks(), checksBefore);
    EXPECT_EQ(reloads(), 1);
    EXPECT_EQ(runtime->lastApply(), apply);
    EXPECT_TRUE(log.contains("Config unchanged since the last reload; skipped"));

    // After a rejected layout the same files go through kanata's check again.
    writeFileBytes(layout, "(defsrc a)\n(deflayer nope a)\n");
    ASSERT_TRUE(waitUntil([&] { return kindOf(*runtime) == Kind::invalid && !runtime->isApplying(); }));
    const int checksAfterInvalid = checks();
    {
        QFile file(layout);
        ASSERT_TRUE(file.open(QIODevice::Append));
    }
    // Exactly one more check runs for the same bytes, and it rejects them again, so the reload
    // count stays at the 1 from start-up.
    ASSERT_TRUE(waitUntil([&] { return checks() == checksAfterInvalid + 1 && !runtime->isApplying(); }));
    EXPECT_EQ(reloads(), 1);
}

// A layout that fails the check, or no kanata to check with, never reaches kanata.
TEST_F(KanataApplyTest, RejectedOrUncheckableLayoutsNeverReload) {
    // arrange breaks one thing after the loop has restored a working set-up. An empty message
    // means that the text of the outcome is not compared. In the last case the script kills
    // itself, so the check ends by a signal instead of an exit code and still counts as invalid,
    // not as notRunning.
    struct Case {
        const char* label;
        std::function<void(KanataRuntimeFixture&)> arrange;
        Kind expected;
        QString message;
    };
    const QList<Case> cases{
        {"rejected", [](KanataRuntimeFixture& f) { writeFileBytes(f.layout, "(defsrc a)\n(deflayer nope a)\n"); },
         Kind::invalid, "unknown key nope"},
        {"no kanata", [](KanataRuntimeFixture& f) { QFile::remove(f.kanata); }, Kind::notRunning, {}},
        {"check cannot run", [](KanataRuntimeFixture& f) { writeExecutable(f.kanata, "kill -9 $$\n"); },
         Kind::invalid, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The previous case may have spoiled the layout or removed the program, so both are
        // written afresh before arrange runs.
        writeFileBytes(layout, "(defsrc a)\n(deflayer base a)\n");
        // The third argument is the layout path. A layout containing nope fails with exit code 1
        // and an error on stderr, and that text has to turn up in the result's message.
        writeExecutable(kanata, "[ \"$1\" = --check ] || exit 0\n"
                                "if grep -q nope \"$3\"; then echo '[ERROR] unknown key nope' >&2; exit 1; fi\n");
        c.arrange(*this);
        // The peer outlives each runtime, so reloads are compared with the count from before this
        // case, while settle(1) counts the applies of the new runtime.
        const int before = reloads();
        runtime = std::make_unique<KanataRuntime>(environment);
        runtime->setEnabled(true);
        ASSERT_TRUE(settle(1));
        EXPECT_EQ(kindOf(*runtime), c.expected);
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(runtime->lastApply()->result.message.contains(c.message));
        }
        EXPECT_EQ(reloads(), before);
        EXPECT_TRUE(runtime->layerNames().isEmpty());
    }
}

TEST_F(KanataApplyTest, AddedIncludeIsWatchedAndItsEditsApply) {
    start();
    ASSERT_TRUE(waitUntil([&] { return reloads() == 1 && !runtime->isApplying(); }));
    const QString extra = QFileInfo(layout).absolutePath() + "/extra.kbd";
    // The included file is written before the layout mentions it, so no apply can meet an include
    // that does not exist yet.
    writeFileBytes(extra, "(deflayer extra a)\n");
    writeFileBytes(layout, "(defsrc a)\n(deflayer base a)\n(include extra.kbd)\n");
    ASSERT_TRUE(waitUntil([&] { return runtime->watchedFiles().contains(extra) && !runtime->isApplying(); }));
    ASSERT_TRUE(waitUntil([&] { return runtime->layerNames() == QStringList({"base", "extra"}); }));
    const int reloadsBefore = reloads();
    // Only the included file changes here, so a further reload proves that watching it is enough
    // to start an apply.
    writeFileBytes(extra, "(deflayer renamed a)\n");
    ASSERT_TRUE(waitUntil([&] { return reloads() > reloadsBefore && !runtime->isApplying(); }));
    EXPECT_EQ(runtime->layerNames(), QStringList({"base", "renamed"}));
    EXPECT_EQ(kindOf(*runtime), Kind::applied);
}

// Without a service the default port is used; an installed service's port wins; a silent port is "not running".
TEST_F(KanataApplyTest, ReloadGoesToTheServicePortOrTheDefault) {
    // A second peer on its own port plays the installed service. reloads() counts the fixture's
    // peer, so it must stay 0 while this one gets the request.
    FakeKanataPeer other;
    other.setScript({FakeKanataPeer::awaitLine(), FakeKanataPeer::send("{\"ReloadResult\":{\"ok\":true}}\n")});
    installService(other.port());
    start();
    ASSERT_TRUE(settle(1));
    EXPECT_EQ(kindOf(*runtime), Kind::applied);
    EXPECT_EQ(reloads(), 0);
    // The layer listener may also have asked this port for the current layer; one reload went there.
    const QList<QByteArray> lines = other.receivedLines();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const QByteArray& l) { return l.startsWith("{\"Reload\""); }), 1);

    // The old runtime is gone before the unit file is removed, so the next start() has to find the
    // port again without a service.
    runtime.reset();
    QFile::remove(environment.probe.service.unitFile);
    start();
    ASSERT_TRUE(settle(1));
    EXPECT_EQ(kindOf(*runtime), Kind::applied);
    EXPECT_EQ(reloads(), 1);

    runtime.reset();
    peer.stop();
    start();
    ASSERT_TRUE(settle(1));
    EXPECT_EQ(kindOf(*runtime), Kind::notRunning);
    EXPECT_EQ(runtime->layerNames(), QStringList{"base"}) << "layer names follow a checked layout";
}

TEST_F(KanataApplyTest, RejectedReloadIsReportedAndNotRemembered) {
    // The check passes and the peer then refuses. Unlike a silent port, which keeps the names of
    // the checked layout, a refusal leaves layerNames() empty.
    peer.setScript({FakeKanataPeer::awaitLine(), FakeKanataPeer::send("{\"Error\":{\"msg\":\"bad\"}}\n")});
    start();
    ASSERT_TRUE(settle(1));
    EXPECT_EQ(kindOf(*runtime), Kind::reloadFailed);
    EXPECT_TRUE(runtime->layerNames().isEmpty());
}

TEST_F(KanataApplyTest, SwitchingOffDuringAnApplyDropsItsOutcome) {
    // The half-second check leaves room to switch off in the middle of an apply. The apply still
    // winds down, but its result must not be stored or sent on as a reload.
    writeExecutable(kanata, "[ \"$1\" = --check ] || exit 0\nsleep 0.5\n");
    start();
    ASSERT_TRUE(waitUntil([&] { return runtime->isApplying(); }));
    runtime->setEnabled(false);
    ASSERT_TRUE(waitUntil([&] { return !runtime->isApplying(); }));
    EXPECT_FALSE(runtime->lastApply().has_value());
    EXPECT_TRUE(runtime->layerNames().isEmpty());
    EXPECT_EQ(reloads(), 0);
    EXPECT_FALSE(runtime->hasConnectionWatcher());
    EXPECT_TRUE(runtime->watchedFiles().isEmpty());
}

TEST_F(KanataApplyTest, EnablingTwiceMakesOneWatcher) {
    start();
    runtime->setEnabled(true);
    EXPECT_EQ(devices->watches, 1);
    EXPECT_TRUE(devices->isWatched());
    runtime->setEnabled(false);
    EXPECT_FALSE(devices->isWatched());
}

TEST_F(KanataApplyTest, ConfigFileFallsBackToTheDetectedLocation) {
    // This runtime is never enabled, so the path has to come from detection alone and not from an
    // earlier apply.
    KanataRuntime idle(environment);
    EXPECT_EQ(idle.configFile(), layout);
}

// Pro mode: only with the typing fallback layer in the layout, and only while kanata reports another known layer.
TEST_F(KanataApplyTest, ProModeFollowsReportedLayers) {
    QFile::remove(kanata); // no reloads: only the listener talks to the peer
    peer.setScript({});
    environment.listenForLayers = true;
    writeFileBytes(layout, "(defsrc a)\n(deflayer typing-mode a)\n(deflayer pro a)\n");
    start();
    ASSERT_TRUE(waitUntil([&] { return peer.openConnections() == 1; }));
    ASSERT_TRUE(settle(1));
    struct Step {
        const char* layer;
        bool pro;
    };
    // The layout does not contain nav, and reporting it still turns Pro mode on; of these three
    // reports only typing-mode turns it off.
    for (const Step& step : {Step{"pro", true}, Step{"typing-mode", false}, Step{"nav", true}}) {
        SCOPED_TRACE(step.layer);
        peer.push(QString("{\"LayerChange\":{\"new\":\"%1\"}}\n").arg(step.layer).toUtf8());
        ASSERT_TRUE(waitUntil([&] { return runtime->layer() == QString(step.layer); }));
        EXPECT_EQ(runtime->isProModeActive(), step.pro);
    }
    peer.hangUpAll();
    ASSERT_TRUE(waitUntil([&] { return !runtime->layer().has_value(); }));
    EXPECT_FALSE(runtime->isProModeActive());

    // Without the fallback layer no reported layer turns Pro mode on.
    writeFileBytes(layout, "(defsrc a)\n(deflayer base a)\n(deflayer pro a)\n");
    // The listener has to reconnect after the hang-up, hence the longer limit of 8000 ms.
    ASSERT_TRUE(waitUntil([&] { return peer.openConnections() == 1; }, 8000));
    // The edited layout needs time to be taken in. Pushed too early, pro would be judged by the
    // old layout, where the same report turned Pro mode on.
    pump(300);
    peer.push("{\"LayerChange\":{\"new\":\"pro\"}}\n");
    ASSERT_TRUE(waitUntil([&] { return runtime->layer() == QString("pro"); }));
    EXPECT_FALSE(runtime->isProModeActive());
}

TEST_F(KanataApplyTest, ACheckThatRunsOutOfTimeNeverReachesKanata) {
    // The check would need 5 s against a limit of 300 ms, so the apply ends by the time limit and
    // is reported as invalid.
    writeExecutable(kanata, "[ \"$1\" = --check ] || exit 0\nsleep 5\n");
    environment.checkTimeout = std::chrono::milliseconds(300);
    start();
    ASSERT_TRUE(settle(1));
    EXPECT_EQ(kindOf(*runtime), Kind::invalid);
    pump(300);
    EXPECT_EQ(reloads(), 0);
}
