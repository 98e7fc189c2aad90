/*
 * Follows the dictation module from a shortcut press to delivered text, and through the ways a
 * session can end early. A typical test scripts the engine's replies, taps once to reach
 * recording, steps the clock and taps again to finish, then compares the commands the engine saw
 * with what was delivered and shown. Delayed replies open a window in which the test can press
 * Escape or release a key. Where nothing should happen, the test first lets queued work run, since
 * an immediate check would pass even if the unwanted effect were still on its way.
 */
#include "DictationModuleFixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QScopeGuard>

#include <csignal>

namespace {

using Phase = VoiceTranscriptionModule::Phase;

// The engine's answer to a stop, with the text passed on untrimmed, so that trimming is left to
// the module.
QJsonObject transcript(const QString& text) { return {{"status", "transcript"}, {"text", text}}; }

TEST_F(DictationModuleFixture, APlainDictationStartsStopsAndPastesTheTrimmedText) {
    const DictationProfile p = dictate();
    ready({p});
    fake.answer("dictation stop", transcript("  hello world \n"));
    // In toggle mode the press starts the dictation and the release that follows at once does not
    // stop it.
    tap(p);
    ASSERT_TRUE(waitForPhase(Phase::recording));
    // QJsonObject keeps its keys sorted, so the compact text is stable and can be compared whole.
    // Model and language are missing because the profile sets neither.
    EXPECT_EQ(compactJson(fake.commands().first()), R"({"action":"start","command":"dictation","version":4})");
    EXPECT_EQ(recordingStates, QList<bool>{true}) << "the indicator turns on only at recording";
    EXPECT_EQ(log.messages().filter("Dictation start acknowledged ").size(), 1);
    EXPECT_TRUE(module->isEscapeBindingRegistered());
    EXPECT_TRUE(captures.isEmpty()) << "no AI pass, no context";

    uptime += 2;
    tap(p);
    ASSERT_TRUE(waitForPhase(Phase::idle));
    // Two commands and nothing else: without an AI pass the module sends no dictation-hud command.
    EXPECT_EQ(fake.commandNames(), (QStringList{"dictation start", "dictation stop"}));
    EXPECT_EQ(delivered, (QList<Delivery>{{"hello world", TranscriptionDeliveryMode::paste, true}}));
    EXPECT_EQ(recordingStates, (QList<bool>{true, false}));
    EXPECT_FALSE(module->isEscapeBindingRegistered());
    EXPECT_EQ(unregistered, QStringList{VoiceTranscriptionModule::cancelShortcutId});
    // One registration and one removal: Escape is bound for the length of the session, so it does
    // not stay taken from other programs.
    ASSERT_EQ(dynamicBindings.size(), 1);
    EXPECT_EQ(dynamicBindings.first(), VoiceTranscriptionModule::cancelBinding());
    EXPECT_EQ(dynamicBindings.first().keyCode, 53);
}

TEST_F(DictationModuleFixture, EngineProcessingOffAsksForTheRawTranscriptWithTheProfilesModel) {
    DictationProfile p = dictate();
    // Three settings change the start command: this one adds raw, and the other two add the model
    // and the language.
    p.useOndelProcessing = false;
    p.ondelModel = QStringLiteral("large");
    p.ondelLanguage = QStringLiteral("de");
    ready({p});
    tap(p);
    ASSERT_TRUE(waitForPhase(Phase::recording));
    EXPECT_EQ(compactJson(fake.commands().first()),
              R"({"action":"start","command":"dictation","language":"de","model":"large","raw":true,"version":4})");
}

TEST_F(DictationModuleFixture, EscapeDuringTheStartCancelsAtOnceAndTheLateAcknowledgementChangesNothing) {
    const DictationProfile p = improved();
    aiEntry = entry();
    ready({p});
    // The acknowledgement is held back for 300 ms, which leaves time to press Escape while the
    // phase is still starting.
    fake.script("dictation start", {FakeOndelEngine::json({{"status", "ok"}}, 300)});
    tap(p);
    ASSERT_TRUE(waitForPhase(Phase::starting));
    ASSERT_TRUE(escape);
    escape();
    // Checked without waiting: the module leaves the session before the engine has heard of the
    // cancel.
    EXPECT_EQ(module->phase(), Phase::idle) << "idle at once";
    ASSERT_TRUE(waitForCommands(2));
    // Longer than the 300 ms delay, so the late acknowledgement has come in before the checks
    // below.
    settle(500);
    EXPECT_EQ(fake.commandNames(), (QStringList{"dictation start", "dictation cancel"}));
    EXPECT_EQ(module->phase(), Phase::idle);
    EXPECT_TRUE(captures.isEmpty()) << "no context capture after a cancelled start";
    // Recording was never reached, so there is neither a true nor a matching false.
    EXPECT_TRUE(recordingStates.isEmpty());
}

TEST_F(DictationModuleFixture, EscapeWhileFinishingCancelsTheDictationAndThePillAndDeliversNothing) {
    const DictationProfile p = improved();
    aiEntry = entry();
    ready({p});
    // The transcript takes 300 ms, so Escape can arrive between the stop and its answer.
    fake.script("dictation stop", {FakeOndelEngine::json(transcript("hello"), 300)});
    tap(p);
    ASSERT_TRUE(waitForPhase(Phase::recording));
    uptime += 2;
    tap(p);
    ASSERT_TRUE(waitForPhase(Phase::finishing));
    ASSERT_TRUE(waitForCommands(3)); // start, hold, stop
    escape();
    EXPECT_EQ(module->phase(), Phase::idle);
    ASSERT_TRUE(waitForCommands(5));
    // Outlasts the delayed transcript, which must neither be delivered nor passed to the AI
    // provider.
    settle(400);
    EXPECT_EQ(commandsWithHolds(),
              (QStringList{"dictation start", "dictation-hud hold 75000", "dictation stop", "dictation cancel", "dictation-hud cancel"}));
    EXPECT_TRUE(delivered.isEmpty());
    EXPECT_TRUE(provider->calls.isEmpty());
}

TEST_F(DictationModuleFixture, AnAIProfileHoldsThePillWhileThePassRunsAndReleasesItDone) {
    const DictationProfile p = improved();
    aiEntry = entry();
    // With a renewal period of 100 ms, a pass of 350 ms has room for holds at about 0, 100, 200
    // and 300 ms; the test asks for three to leave slack on a busy machine.
    provider->delayMs = 350;
    ready({p});
    fake.answer("dictation stop", transcript(" meet at noon "));
    tap(p);
    ASSERT_TRUE(waitForPhase(Phase::recording));
    // The context is already captured by the time recording is reached, not when the dictation
    // ends.
    ASSERT_EQ(captures.size(), 1);
    EXPECT_EQ(captures.first(), (TranscriptionContextOptions{true, false, false, false}));
    uptime += 2;
    tap(p);
    ASSERT_TRUE(waitUntil([&] { return !delivered.isEmpty(); }));
    settle(300);
    const QStringList commands = commandsWithHolds();
    ASSERT_GE(commands.size(), 6);
    EXPECT_EQ(commands.mid(0, 4), (QStringList{"dictation start", "dictation-hud hold 75000", "dictation stop", "dictation-hud hold 45000"}));
    EXPECT_EQ(commands.last(), "dictation-hud done");
    // Cuts off the first three commands and the last one. Of 8 commands this takes 4, at positions
    // 3 to 6, which must all be renewals with the shorter timeout.
    const QStringList renewals = commands.mid(3, commands.size() - 4);
    EXPECT_GE(renewals.size(), 3) << "at once, then every period while the pass runs";
    EXPECT_EQ(renewals.count("dictation-hud hold 45000"), renewals.size());
    EXPECT_EQ(delivered, (QList<Delivery>{{"Polished text.", TranscriptionDeliveryMode::paste, true}}));
    ASSERT_EQ(provider->calls.size(), 1);
    // The transcript is trimmed before it is wrapped in its tags, and what is delivered is the
    // provider's text, not this one.
    EXPECT_EQ(provider->calls.first().second, "<dictation>\nmeet at noon\n</dictation>");
    EXPECT_TRUE(provider->calls.first().first.contains("## Focused field\nDear Ann,")) << "the context reached the prompt";
}

TEST_F(DictationModuleFixture, NoSpeechCancelsThePillAndShowsNothing) {
    const DictationProfile p = improved();
    aiEntry = entry();
    ready({p});
    // The engine refuses the stop with a reason of its own, which the module must treat as an
    // empty dictation and not as a failure.
    fake.refuse("dictation stop", "no-speech", "Nothing heard");
    tap(p);
    ASSERT_TRUE(waitForPhase(Phase::recording));
    uptime += 2;
    tap(p);
    ASSERT_TRUE(waitForPhase(Phase::idle));
    // The phase turns idle before the pill's command has necessarily reached the engine, so the
    // fourth command is waited for separately.
    ASSERT_TRUE(waitForCommands(4));
    settle();
    // The pill is cancelled, not marked as failed, and the HUD stays idle to match.
    EXPECT_EQ(commandsWithHolds(), (QStringList{"dictation start", "dictation-hud hold 75000", "dictation stop", "dictation-hud cancel"}));
    EXPECT_EQ(module->hud().state(), RecordingState::idle());
    EXPECT_TRUE(delivered.isEmpty());
    EXPECT_TRUE(log.contains("Dictation ended without speech; nothing to deliver"));
}

TEST_F(DictationModuleFixture, AFailedStopIsReportedAndReleasesThePillFailed) {
    const DictationProfile p = improved();
    aiEntry = entry();
    ready({p});
    // A bare HTTP error without a body gives the module no reason to quote, so the message is
    // built from the status code.
    fake.script("dictation stop", {FakeOndelEngine::raw(503, "")});
    tap(p);
    ASSERT_TRUE(waitForPhase(Phase::recording));
    uptime += 2;
    tap(p);
    ASSERT_TRUE(waitForPhase(Phase::idle));
    ASSERT_TRUE(waitForCommands(4));
    // A failed stop still has to release the held pill, here with failed so that it does not look
    // finished.
    EXPECT_EQ(fake.commandNames().last(), "dictation-hud failed");
    EXPECT_EQ(module->hud().state(), RecordingState::error("The voice engine answered with HTTP 503"));
    EXPECT_TRUE(log.contains("Dictation failed: The voice engine answered with HTTP 503"));
}

TEST_F(DictationModuleFixture, StartRefusalsAndAnEngineNotUpAreReported) {
    // The message needs a readable name. "large" is in the engine's list and becomes "Large",
    // "huge" is not listed and keeps its id, and a profile without a model gets the general
    // wording.
    const struct {
        const char* label;
        std::optional<QString> model;
        QString expected;
    } cases[] = {
        {"a listed model", QString("large"), "Large isn't installed. Install it in Voice Transcription → Models."},
        {"an unlisted model", QString("huge"), "huge isn't installed. Install it in Voice Transcription → Models."},
        {"no model in the profile", std::nullopt, "The model isn't installed. Install it in Voice Transcription → Models."},
    };
    DictationProfile p = dictate();
    ready({p});
    fake.refuse("dictation start", "model-not-installed", "Not installed");
    fake.answer("model-list", {{"status", "models"}, {"models", QJsonArray{QJsonObject{{"id", "large"}, {"name", "Large"}}}}});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fake.clear();
        // The profile keeps its identity and changes only its model, so the same shortcut is
        // tapped in each case.
        p.ondelModel = c.model;
        TranscriptionConfig config = module->config();
        config.profiles = {p};
        module->apply(config);
        uptime += 2;
        tap(p);
        // The message appears only after a second exchange with the engine, so the test waits for
        // the text itself; the phase alone could be idle too early.
        EXPECT_TRUE(waitUntil([&] { return module->hud().state().message == c.expected; }))
            << module->hud().state().message.toStdString();
        EXPECT_EQ(module->phase(), Phase::idle);
        // The filtered list is used because the apply above runs with the engine up and sends
        // commands of its own.
        EXPECT_EQ(dictationCommands(), QStringList{"dictation start"});
        EXPECT_TRUE(fake.commandNames().contains("model-list")) << "the model's name is asked for";
    }
}

TEST_F(DictationModuleFixture, AnEngineStillStartingOrAScreenAwareProfileWithoutAIIsRefusedBeforeAnyCommand) {
    const DictationProfile plain = dictate();
    DictationProfile writing = DictationProfile::defaultScreenAware();
    TranscriptionConfig config;
    config.enabled = true;
    config.profiles = {plain, writing};
    // The set-up of ready is written out here without its start, since the first tap has to meet
    // an engine that is not running.
    module->setEnabled(true);
    module->apply(config);
    tap(plain);
    ASSERT_TRUE(waitUntil([&] { return module->hud().state().isError(); }));
    EXPECT_EQ(module->hud().state().message, "The voice engine is still starting. Try again in a moment.");

    // This also clears the fake's command list, so the empty list checked at the end speaks for
    // the second refusal only.
    ASSERT_TRUE(startEngine());
    uptime += 2;
    // No AI entry is set in this test, so the resolver returns nothing and the profile can't do
    // its work. The refusal comes before any recording.
    tap(writing);
    ASSERT_TRUE(waitUntil([&] { return module->hud().state().message.startsWith("Screen-Aware"); }));
    EXPECT_EQ(module->hud().state().message, "Screen-Aware Writing requires the AI Text Processing integration");
    settle();
    EXPECT_TRUE(fake.commandNames().isEmpty());
    EXPECT_EQ(module->phase(), Phase::idle);
}

TEST_F(DictationModuleFixture, AFailedAIPassIsReportedAndOnlyADictationStillDelivers) {
    const struct {
        const char* label;
        DictationIntent intent;
        QList<Delivery> delivered;
    } cases[] = {
        {"dictation: the transcript", DictationIntent::dictation, {{"meet at noon", TranscriptionDeliveryMode::paste, true}}},
        {"screen-aware writing: nothing", DictationIntent::screenAwareWriting, {}},
    };
    aiEntry = entry();
    // The provider fails in both cases; what differs is the intent, and with it what happens to
    // the transcript.
    provider->failure = QStringLiteral("The provider is overloaded");
    ready({improved()});
    fake.answer("dictation stop", transcript("meet at noon"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const DictationProfile p = improved(c.intent);
        // Starts from the module's current configuration and swaps the profile, so that the other
        // settings stay as ready left them.
        TranscriptionConfig config = module->config();
        config.profiles = {p};
        module->apply(config);
        fake.clear();
        delivered.clear();
        uptime += 2;
        tap(p);
        ASSERT_TRUE(waitForPhase(Phase::recording));
        uptime += 2;
        tap(p);
        ASSERT_TRUE(waitForPhase(Phase::idle));
        // Gives the last pill command time to arrive after the phase has turned idle.
        settle();
        EXPECT_EQ(fake.commandNames().last(), "dictation-hud failed");
        EXPECT_EQ(module->hud().state(), RecordingState::error("AI pass failed: The provider is overloaded"));
        // A plain dictation falls back on its transcript, so the spoken words are not lost. In
        // screen-aware writing the transcript describes what to write, so pasting it would put the
        // request itself into the document.
        EXPECT_EQ(delivered, c.delivered);
    }
}

TEST_F(DictationModuleFixture, ScreenAwareWritingWithAIOffMeanwhileDeliversNothing) {
    const DictationProfile p = improved(DictationIntent::screenAwareWriting);
    aiEntry = entry();
    // An entry is present at the start, so the recording is allowed to begin.
    ready({p});
    fake.answer("dictation stop", transcript("reply that I agree"));
    tap(p);
    ASSERT_TRUE(waitForPhase(Phase::recording));
    aiEntry.reset(); // AI text processing switched off during the recording
    uptime += 2;
    tap(p);
    ASSERT_TRUE(waitForPhase(Phase::idle));
    // The resolver is asked again after the recording. With the entry gone, the transcript is
    // dropped rather than pasted.
    EXPECT_TRUE(delivered.isEmpty());
    EXPECT_EQ(module->hud().state().message, "Screen-Aware Writing requires the AI Text Processing integration");
}

TEST_F(DictationModuleFixture, TheTaskListMayTakeTheTextAndAnEmptyTranscriptIsNotOffered) {
    const DictationProfile p = dictate();
    ready({p});
    QStringList offered;
    // Calling done(true) says that the text has been taken. The fixture answers false when no
    // handler is set, which is how the other tests get their paste.
    taskHandler = [&](const QString& text, std::function<void(bool)> done) {
        offered.append(text);
        done(true);
    };
    fake.answer("dictation stop", transcript("buy milk tomorrow"));
    tap(p);
    ASSERT_TRUE(waitForPhase(Phase::recording));
    uptime += 2;
    tap(p);
    ASSERT_TRUE(waitForPhase(Phase::idle));
    EXPECT_EQ(offered, QStringList{"buy milk tomorrow"});
    EXPECT_TRUE(delivered.isEmpty()) << "consumed: no paste";

    // Only white space, so nothing is left after trimming. The count below stays at 1 because the
    // task list is not asked about it.
    fake.answer("dictation stop", transcript("  \n "));
    uptime += 2;
    tap(p);
    ASSERT_TRUE(waitForPhase(Phase::recording));
    uptime += 2;
    tap(p);
    ASSERT_TRUE(waitForPhase(Phase::idle));
    EXPECT_EQ(offered.size(), 1) << "nothing to offer";
}

TEST_F(DictationModuleFixture, TheMeetingShortcutStopsARunningMeetingAndStartsOtherwise) {
    ready({dictate()});
    const struct {
        const char* state;
        const char* command;
    } cases[] = {{"starting", "meeting-stop"}, {"recording", "meeting-stop"}, {"idle", "meeting-record"}};
    // The module keeps no meeting state of its own here: it asks for the status first and picks
    // the command from the answer, so "starting" already counts as a running meeting.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        fake.clear();
        fake.answer("status", {{"status", "status"}, {"meeting", QJsonObject{{"state", c.state}}}});
        module->handleShortcut(VoiceTranscriptionModule::meetingShortcutId);
        ASSERT_TRUE(waitForCommands(2));
        EXPECT_EQ(fake.commandNames(), (QStringList{"status", c.command}));
    }
    fake.clear();
    // With the engine stopped, the paste-last shortcut is refused on the spot, so the message is
    // checked without waiting and no command may follow.
    engine->stop();
    module->handleShortcut(VoiceTranscriptionModule::pasteLastShortcutId);
    EXPECT_EQ(module->hud().state().message, "The voice engine is still starting. Try again in a moment.");
    settle();
    EXPECT_TRUE(fake.commandNames().isEmpty());
}

TEST_F(DictationModuleFixture, AnotherProfilesShortcutStopsTheRecordingAndStartsNothing) {
    const DictationProfile a = dictate();
    DictationProfile b;
    b.name = QStringLiteral("Notes");
    ready({a, b});
    fake.answer("dictation stop", transcript("from a"));
    tap(a);
    ASSERT_TRUE(waitForPhase(Phase::recording));
    uptime += 2;
    // While a session runs, the shortcut of any profile ends it. The text is that of the first
    // profile, and the second needs another press to start.
    tap(b);
    ASSERT_TRUE(waitForPhase(Phase::idle));
    settle();
    // A second "dictation start" here would mean that the tap both ended one session and began
    // another.
    EXPECT_EQ(fake.commandNames(), (QStringList{"dictation start", "dictation stop"}));
    EXPECT_EQ(delivered.size(), 1);
}

TEST_F(DictationModuleFixture, PushToTalkFollowsTheKeyAndAReleaseBeforeTheAcknowledgementStopsAtOnce) {
    const DictationProfile p = dictate(TranscriptionShortcutMode::pushToTalk);
    ready({p});
    // The key is released about 50 ms into a 250 ms acknowledgement, so the module has to remember
    // the release and act on it.
    fake.script("dictation start", {FakeOndelEngine::json({{"status", "ok"}}, 250)});
    fake.answer("dictation stop", transcript("quick"));
    press(p);
    settle(50);
    uptime += 0.1;
    release(p);
    // There is no second press: the delivery alone shows that the release ended the dictation.
    ASSERT_TRUE(waitUntil([&] { return !delivered.isEmpty(); }));
    EXPECT_EQ(fake.commandNames(), (QStringList{"dictation start", "dictation stop"}));
    EXPECT_EQ(module->phase(), Phase::idle);
}

TEST_F(DictationModuleFixture, ApplyingWithoutTheRecordingProfileCancelsItsSession) {
    const DictationProfile a = dictate();
    DictationProfile b;
    ready({a, b});
    tap(a);
    ASSERT_TRUE(waitForPhase(Phase::recording));
    TranscriptionConfig config = module->config();
    // Profile a is recording and missing from the new list, so its session must end; b stays and
    // takes over the new limit.
    config.profiles = {b};
    config.maxRecordingDuration = 42;
    module->apply(config);
    // The session ends inside apply, while the cancel command is still on its way and is waited
    // for below.
    EXPECT_EQ(module->phase(), Phase::idle);
    EXPECT_FALSE(module->handler(a.id));
    // The configured maximum duration reaches the handlers as their watchdog timeout.
    EXPECT_EQ(module->handler(b.id)->watchdogTimeout, 42);
    ASSERT_TRUE(waitUntil([&] { return dictationCommands().size() >= 2; }));
    EXPECT_EQ(dictationCommands(), (QStringList{"dictation start", "dictation cancel"}));
}

TEST_F(DictationModuleFixture, AReloadDuringARecordingKeepsEscapeWorking) {
    const DictationProfile p = dictate();
    ready({p});
    tap(p);
    ASSERT_TRUE(waitForPhase(Phase::recording));
    module->restoreCancelBinding(); // the coordinator removed every binding of the module and registered them again
    // The first binding came with the recording and the second from the restore, so the count is
    // 2. After Escape a further restore adds none and it stays at 2.
    EXPECT_EQ(dynamicBindings.size(), 2);
    ASSERT_TRUE(escape);
    escape();
    EXPECT_EQ(module->phase(), Phase::idle);
    module->restoreCancelBinding();
    EXPECT_EQ(dynamicBindings.size(), 2) << "idle: Escape is left to everyone else";
}

TEST_F(DictationModuleFixture, AnEngineThatQuitsDuringARecordingEndsTheSession) {
    const DictationProfile p = dictate();
    ready({p});
    module->activate();
    tap(p);
    ASSERT_TRUE(waitForPhase(Phase::recording));
    const qint64 first = engine->processId();
    // SIGKILL can't be caught, so the process ends without any chance to finish the dictation or
    // say goodbye.
    ASSERT_EQ(::kill(pid_t(first), SIGKILL), 0);
    ASSERT_TRUE(waitForPhase(Phase::idle));
    EXPECT_EQ(module->hud().state(), RecordingState::error("The voice engine quit during the dictation. Try again in a moment."));
    EXPECT_TRUE(log.contains("Dictation failed: The voice engine quit during the dictation. Try again in a moment."));
    EXPECT_EQ(recordingStates, (QList<bool>{true, false}));
    EXPECT_FALSE(module->isEscapeBindingRegistered());
    // The fake would still record a stop, since it answers on its own and not from the killed
    // process, so its absence shows that the module did not send one.
    EXPECT_FALSE(dictationCommands().contains("dictation stop"));

    // Once the engine is back, the next press starts a new dictation.
    ASSERT_TRUE(waitUntil([&] { return engine->state().isRunning() && engine->processId() != first; }));
    // The process id was compared as well as the state, because the state could still say running
    // for the old process. The list is cleared so that only the new dictation counts.
    fake.clear();
    uptime += 2;
    tap(p);
    ASSERT_TRUE(waitForPhase(Phase::recording));
    EXPECT_EQ(dictationCommands(), QStringList{"dictation start"});
    module->deactivate();
}

// Start Annotate Capture, then the engine is killed: once the next engine runs (which removes a recording with
// nothing in it), the HUD says what is left; a capture stopped before is not spoken of.
TEST_F(DictationModuleFixture, AnEngineThatQuitsDuringACaptureSaysWhetherWhatWasRecordedIsKept) {
    // The recording in the home folder's Videos: the message names the folder from the home on.
    const QByteArray home = qgetenv("HOME");
    // The guard puts HOME back even when an ASSERT leaves the test early, so later tests don't run
    // with a folder that has been deleted.
    const auto restoreHome = qScopeGuard([&] { qputenv("HOME", home); });
    qputenv("HOME", QFile::encodeName(temporary.filePath("home")));
    const QString folder = temporary.filePath("home/Videos/Quorlin");
    ASSERT_TRUE(QDir().mkpath(folder));
    // Leaves the recording key out when there is no path, which is how an exporting or idle
    // capture is reported here.
    const auto status = [](const char* state, const QString& recording = {}) {
        QJsonObject capture{{"state", state}};
        if (!recording.isEmpty()) capture.insert("recording", recording);
        return QJsonObject{{"status", "status"}, {"capture", capture}};
    };
    struct Case {
        const char* label;
        bool leftBehind;      // the file is there once the next engine runs
        bool stoppedBefore;   // the capture was stopped before the engine went
        std::optional<QString> told;
    } cases[] = {
        {"frames were recorded", true, false, "The voice engine quit during the capture. What was recorded is kept in ~/Videos/Quorlin."},
        {"nothing was recorded", false, false, "The voice engine quit during the capture. Nothing was recorded."},
        {"stopped before", true, true, std::nullopt},
    };
    ready({dictate()});
    // Makes the module follow the engine, so that it learns of the exit and of the restart.
    module->activate();
    QStringList shown;
    // Collects error messages as they are shown; looking at the HUD's final state could miss one
    // or show an older one.
    QObject::connect(&module->hud(), &RecordingController::stateChanged, [&](const RecordingState& state) {
        if (state.kind == RecordingState::Kind::error) shown.append(state.message);
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The label makes the path different in each case, so a file written for one case can't be
        // taken for what another left behind.
        const QString raw = QDir(folder).filePath(QStringLiteral("Capture %1.recording.mkv").arg(c.label));
        // Whether this file exists decides between the two messages: the engine is gone and can't
        // be asked.
        if (c.leftBehind) writeFileBytes(raw, "frames");
        fake.answer("status", status("recording", raw));
        module->handleShortcut(VoiceTranscriptionModule::annotateShortcutId);
        const auto captureCommands = [&] { return fake.commandNames().filter(QRegularExpression("^(pennet-capture|status)")); };
        ASSERT_TRUE(waitUntil([&] { return captureCommands() == QStringList({"pennet-capture toggle", "status"}); }))
            << fake.commandNames().join(", ").toStdString();
        // The engine goes only once the module has read its answer (under load that comes later than the command).
        ASSERT_TRUE(waitUntil([&] { return module->captureWatch().recording() == raw; }));
        // Stopping adds another toggle and another status, four commands in all. The new status
        // names no recording, so the module forgets the path and has nothing to report when the
        // engine goes.
        if (c.stoppedBefore) {
            fake.answer("status", status("exporting"));
            module->handleShortcut(VoiceTranscriptionModule::annotateShortcutId);
            ASSERT_TRUE(waitUntil([&] { return captureCommands().size() == 4; }));
            ASSERT_TRUE(waitUntil([&] { return !module->captureWatch().recording(); }));
        }
        // Set before the kill, because the next engine may be asked for its status as soon as it
        // runs.
        fake.answer("status", status("idle"));
        shown.clear();
        const qint64 first = engine->processId();
        ASSERT_EQ(::kill(pid_t(first), SIGKILL), 0);
        ASSERT_TRUE(waitUntil([&] { return engine->state().isRunning() && engine->processId() != first; }, 30000));
        // The message follows the restart, and in the stopped case none may come, so both need
        // some time before the list is compared.
        settle();
        EXPECT_EQ(shown, c.told ? QStringList{*c.told} : QStringList());
        if (c.told) {
            EXPECT_TRUE(log.contains(*c.told));
        }
        // The next case waits for an exact command list, which would never match with leftovers in
        // front.
        fake.clear();
    }
    module->deactivate();
}

TEST_F(DictationModuleFixture, EngineFailuresShowOnlyWhileEnabled) {
    // The module refers to the old engine, so it must go before that engine is replaced.
    module.reset();
    OndelEngine::Options options;
    options.dataDirectory = temporary.filePath("Elsewhere");
    // No executable is found, so the engine goes to its failed state without starting a process.
    options.locateExecutable = [] { return std::nullopt; };
    options.client = &client;
    engine = std::make_unique<OndelEngine>(options);
    makeModule();
    module->activate(); // disabled
    // Activating starts the engine even with the module disabled, so the failure does happen and
    // only its display is held back.
    ASSERT_TRUE(waitUntil([&] { return engine->state().kind == OndelEngine::State::Kind::failed; }));
    settle();
    EXPECT_EQ(module->hud().state(), RecordingState::idle());
    module->deactivate();
    module->setEnabled(true);
    module->activate();
    EXPECT_TRUE(waitUntil([&] { return module->hud().state().isError(); }));
    EXPECT_EQ(module->hud().state().message, "The voice engine isn't included in this build of Quorlin.");
    module->deactivate();
    // Deactivating also stops the engine, which clears the failed state.
    EXPECT_EQ(engine->state(), OndelEngine::State::stopped());
}

TEST(VoiceTranscriptionModuleShell, ShortcutsAndPaletteItemsFollowTheProfiles) {
    FakeOndelEngine fake;
    OndelClient client(fake.discoveryFile());
    OndelEngine::Options options;
    options.client = &client;
    OndelEngine engine(options);
    // This test needs no running engine and no services: bindings and palette items come from the
    // configuration alone.
    VoiceTranscriptionModule module(engine, {});
    EXPECT_EQ(module.config().profiles.size(), 2) << "the two built-in profiles before any apply";
    EXPECT_EQ(module.config().maxRecordingDuration, 180);
    // The built-in profiles are listed from the start, but a handler for a profile is made only by
    // apply.
    EXPECT_FALSE(module.handler(module.config().profiles.first().id));

    DictationProfile email;
    email.name = QStringLiteral("Email");
    email.keyCode = 2;
    TranscriptionConfig config;
    config.profiles = {DictationProfile::defaultDictate(), email};
    module.apply(config);
    const QList<ShortcutBinding> bindings = module.registerShortcuts();
    // Two profiles give two bindings, followed by three fixed ones for paste last, meeting and
    // capture. The checks below rely on that order.
    ASSERT_EQ(bindings.size(), 5);
    EXPECT_EQ(bindings[0].id, "voiceTranscription.record");
    EXPECT_EQ(bindings[0].displayName, "Start/Stop Dictation");
    EXPECT_EQ(bindings[1].id, email.shortcutId());
    EXPECT_EQ(bindings[1].displayName, "Start/Stop Dictation: Email");
    EXPECT_EQ(bindings[1].modifiers, ModifierSet()) << "no modifiers is the empty set";
    EXPECT_EQ(bindings[2].id, "voiceTranscription.pasteLast");
    EXPECT_EQ(bindings[3].displayName, "Record/Stop Meeting");
    EXPECT_EQ(bindings[4].displayName, "Start/Stop Annotate Capture");
    for (const ShortcutBinding& b : bindings) {
        EXPECT_EQ(b.matchStrategy, ModifierMatchStrategy::sideAgnostic);
        EXPECT_EQ(b.moduleId, "voiceTranscription");
    }
    // Paste last comes without a key, so it stays unbound until one is chosen.
    EXPECT_FALSE(bindings[2].keyCode);
    EXPECT_EQ(VoiceTranscriptionModule::shortcutName(DictationProfile::defaultScreenAware()), "Start/Stop Screen-Aware Writing");

    EXPECT_TRUE(module.commandPaletteItems().isEmpty()) << "disabled";
    module.setEnabled(true);
    // The first values are enabled, the profiles and the maximum duration.
    module.apply({true, {DictationProfile::defaultDictate(), DictationProfile::defaultScreenAware()}, 180, {}, {}});
    const QList<CommandItem> items = module.commandPaletteItems();
    // Again two items for the profiles and three fixed ones, in the order of the shortcuts.
    ASSERT_EQ(items.size(), 5);
    EXPECT_TRUE(items[0].id.startsWith("voiceTranscription.start."));
    // A profile called "Dictate" would otherwise read "Dictate: Dictate"; other names follow the
    // verb after a colon.
    EXPECT_EQ(items[0].title, "Dictate") << "the name is not repeated after the verb";
    EXPECT_EQ(items[1].title, "Dictate: " + DictationProfile::defaultScreenAware().name);
    // The action id is the shortcut's id, so the palette and the key lead to the same action.
    EXPECT_EQ(items[0].actionId, "voiceTranscription.record");
    EXPECT_EQ(items[0].iconSystemName, "mic.fill");
    EXPECT_EQ(items[1].actionId, "voiceTranscription.recordScreenAware");
    EXPECT_EQ(items[1].subtitle, "Describe what to write using the active window as context");
    EXPECT_EQ(items[1].iconSystemName, "macwindow.and.cursorarrow");
    EXPECT_EQ(items[2].subtitle, QString("")) << "present and empty";
    EXPECT_EQ(items[4].iconSystemName, "pencil.and.scribble");
}

} // namespace
