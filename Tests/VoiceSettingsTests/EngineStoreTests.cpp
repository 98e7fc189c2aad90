// The engine settings store against the fake engine: what a reload reads and keeps, what failures leave in
// `error`, the progress texts and watch, and the vocabulary replacement that puts a term back when its
// addition fails.
#include "VoiceSettingsSupport.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

namespace R = EngineReplies;

namespace {

// Three entries but two distinct keys. The repeated key with different values shows which one a
// lookup returns, and the null value shows that a setting without a value is still kept.
const QList<QJsonObject> twoSettings{R::setting("history_retention", "week", "choice", {"day", "week"}),
                                     R::setting("history_retention", "day"), R::setting("ui_language", QJsonValue())};

} // namespace

TEST_F(StoreFixture, AReloadReadsEverythingInOrderAndCountsARevision) {
    // Each model differs in what matters below: \"a\" and \"c\" are installed and \"b\" is not,
    // though \"b\" is the one the status names.
    scriptEngine(twoSettings, {R::model("a", "A", true, false), R::model("b", "B", false, true), R::model("c", "C", true, true)},
                 {{"GraphQL", {"graph cool"}}}, R::status("b"));
    QSignalSpy loading(store.get(), &OndelEngineStore::isLoadingChanged);
    refresh();

    // The order is fixed, and the choices come last as a step of their own: the tests below show
    // them asked even after an earlier request has failed.
    EXPECT_EQ(fake.commandNames(), (QStringList{"settings-get", "model-list", "vocabulary-list", "status", "model-choices"}));
    EXPECT_FALSE(fake.commands().last().contains("language")) << "the choices are asked without a language";
    // Both entries with the equal key are kept in the list; only setting() settles on one of them.
    EXPECT_EQ(store->settings().size(), 3);
    ASSERT_TRUE(store->setting("history_retention"));
    EXPECT_EQ(store->setting("history_retention")->value, OndelSettingValue::string("week")) << "the first of two equal keys";
    EXPECT_FALSE(store->setting("unknown"));
    QStringList installed;
    for (const OndelModel& m : store->installedModels()) installed << m.id;
    EXPECT_EQ(installed, (QStringList{"a", "c"})) << "installed models keep the engine's order";
    EXPECT_EQ(store->vocabulary(), (QList<OndelVocabularyTerm>{{"GraphQL", {"graph cool"}}}));
    ASSERT_TRUE(store->status());
    EXPECT_EQ(store->status()->model->id, "b");
    ASSERT_TRUE(store->modelChoices());
    EXPECT_EQ(store->modelChoices()->language, "en");
    EXPECT_EQ(store->revision(), 1);
    EXPECT_FALSE(store->error());
    EXPECT_FALSE(store->isLoading());
    EXPECT_EQ(loading.count(), 2) << "on during the reload, off at its end";
}

TEST_F(StoreFixture, ANothingInstalledListGivesNoInstalledModels) {
    scriptEngine({}, {R::model("a", "A", false, false), R::model("b", "B", false, false)});
    // The store keeps the full list and filters it for installedModels(), so an empty filtered
    // list doesn't mean that the models weren't read.
    refresh();
    EXPECT_TRUE(store->installedModels().isEmpty());
    EXPECT_EQ(store->models().size(), 2);
}

TEST_F(StoreFixture, AReloadOfAnEngineThatIsNotRunningEmptiesTheCopyAndAsksNothing) {
    scriptEngine(twoSettings, {R::model("a", "A", true, true)}, {{"x", {}}}, R::status("a"));
    refresh();
    // Produces an error for the store to hold before the engine stops. The refused change is
    // followed by a reload that succeeds, and the message outlives that too.
    fake.refuse("settings-set", "bad", "No.");
    await([&](OndelEngineStore::Done d) { store->set("ui_language", OndelSettingValue::string("de"), d); });
    const std::optional<QString> error = store->error();
    ASSERT_TRUE(error);
    const int revision = store->revision();
    // Empties the log of commands, so the check below counts only what the next refresh sends.
    fake.clear();

    // From here the store finds the engine not running. It drops its copies without a request, but
    // keeps the error and the revision, since emptying is not a reload that read something.
    running = false;
    refresh();
    EXPECT_TRUE(fake.commandNames().isEmpty());
    EXPECT_TRUE(store->settings().isEmpty());
    EXPECT_TRUE(store->models().isEmpty());
    EXPECT_TRUE(store->vocabulary().isEmpty());
    EXPECT_FALSE(store->status());
    EXPECT_FALSE(store->modelChoices());
    EXPECT_EQ(store->error(), error) << "the error survives the emptying";
    EXPECT_EQ(store->revision(), revision);
    EXPECT_FALSE(store->isLoading());
}

TEST_F(StoreFixture, AFailedModelListKeepsWhatCameBeforeAndStillAsksForTheChoices) {
    scriptEngine({R::setting("a", true)}, {R::model("old", "Old", true, true)}, {{"kept", {}}}, R::status("old"));
    refresh();
    ASSERT_EQ(store->revision(), 1);
    fake.clear();

    // The second set of replies differs from the first in the settings, the vocabulary and the
    // status, so each check below can tell a kept value from a freshly read one.
    scriptEngine({R::setting("b", false)}, {}, {{"fresh", {}}}, R::status("new"));
    // Has to follow scriptEngine, which sets the model list as well and would replace this
    // failure.
    fake.script("model-list", {FakeOndelEngine::raw(500, "")});
    refresh();

    // The failed list ends the main sequence, so the vocabulary and the status are not asked. The
    // choices are requested regardless.
    EXPECT_EQ(fake.commandNames(), (QStringList{"settings-get", "model-list", "model-choices"}));
    ASSERT_EQ(store->settings().size(), 1);
    EXPECT_EQ(store->settings().first().key, "b") << "the settings just read stay";
    ASSERT_EQ(store->models().size(), 1);
    EXPECT_EQ(store->models().first().id, "old");
    EXPECT_EQ(store->vocabulary().first().term, "kept");
    EXPECT_EQ(store->status()->model->id, "old");
    // Only a main sequence read to its end counts. The copy is now a mix, new settings beside the
    // old models, and the revision doesn't announce it.
    EXPECT_EQ(store->revision(), 1);
    EXPECT_EQ(store->error(), "The voice engine answered with HTTP 500") << "the bare description";
    EXPECT_TRUE(store->modelChoices());
    EXPECT_FALSE(store->isLoading());
}

TEST_F(StoreFixture, OnlyTheChoicesFailingStillCountsTheReloadAndClearsTheError) {
    scriptEngine({});
    fake.refuse("settings-set", "bad", "No.");
    await([&](OndelEngineStore::Done d) { store->set("x", OndelSettingValue::boolean(true), d); });
    ASSERT_TRUE(store->error());
    // The choices have to be there beforehand, or finding them absent after the refusal would
    // prove nothing.
    ASSERT_TRUE(store->modelChoices());
    const int revision = store->revision();

    fake.refuse("model-choices", "busy", "Later.");
    refresh();
    EXPECT_FALSE(store->modelChoices());
    // The choices are outside the main sequence: their failure empties their own copy but neither
    // holds back the revision nor leaves an error.
    EXPECT_EQ(store->revision(), revision + 1);
    EXPECT_FALSE(store->error());
}

TEST_F(StoreFixture, ChangesReportTheirLabelAfterTheReload) {
    scriptEngine({R::setting("history_retention", "week")});
    // The label comes from the key: underscores become spaces and words get capitals, so
    // history_retention reads History Retention. Of a dotted key only the last part is used, which
    // turns meetings.retention into Retention.
    const struct {
        const char* label;
        std::function<void(OndelEngineStore&, OndelEngineStore::Done)> change;
        const char* command;
        const char* expected;
    } cases[] = {
        {"set", [](OndelEngineStore& s, auto d) { s.set("history_retention", OndelSettingValue::string("day"), d); }, "settings-set",
         "Couldn't change History Retention: Nope."},
        {"dotted key", [](OndelEngineStore& s, auto d) { s.set("meetings.retention", OndelSettingValue::none(), d); }, "settings-set",
         "Couldn't change Retention: Nope."},
        {"install", [](OndelEngineStore& s, auto d) { s.installModel("m", std::nullopt, d); }, "model-install",
         "Couldn't install the model: Nope."},
        {"add", [](OndelEngineStore& s, auto d) { s.addVocabulary("Qt 6", {}, d); }, "vocabulary-add", "Couldn't add Qt 6: Nope."},
        {"remove", [](OndelEngineStore& s, auto d) { s.removeVocabulary("Qt 6", d); }, "vocabulary-remove",
         "Couldn't remove Qt 6: Nope."},
        {"use", [](OndelEngineStore& s, auto d) { s.useModel("m", std::nullopt, d); }, "model-use", "Couldn't switch the model: Nope."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        fake.refuse(c.command, "refused", "Nope.");
        const int revision = store->revision();
        await([&](OndelEngineStore::Done d) { c.change(*store, d); });
        // A successful reload clears the error, as the test above shows, so the change's message
        // has to be set after it. Set earlier, it would be gone by the time the callback runs.
        EXPECT_EQ(store->error(), QString(c.expected));
        EXPECT_EQ(store->revision(), revision + 1) << "the reload itself succeeded";
        // Takes the refusal back before the next row, and before the change after the loop that is
        // meant to succeed with the same command as the first two rows.
        fake.script(c.command, {});
    }
    // The install's progress watch makes one more check after the preparation has ended; the last change's
    // requests are counted once it has.
    ASSERT_TRUE(waitUntil([&] { return !store->isWatchingProgress(); }));
    fake.clear();
    await([&](OndelEngineStore::Done d) { store->set("history_retention", OndelSettingValue::string("day"), d); });
    EXPECT_FALSE(store->error()) << "a change that worked, and its full reload, clear the error";
    // The change itself is the first command sent. The four that follow it are the main sequence
    // of the reload.
    EXPECT_EQ(fake.commands().first().value("value").toString(), "day");
    EXPECT_EQ(fake.commandNames().mid(1, 4), (QStringList{"settings-get", "model-list", "vocabulary-list", "status"}));
}

TEST_F(StoreFixture, AChangeSentToAStoppedEngineKeepsItsMessage) {
    // Both are needed: without discovery the client can't reach the engine, and with `running` off
    // the store takes it for stopped and empties its copies. The message of the failed change has
    // to survive that emptying.
    fake.removeDiscovery();
    running = false;
    await([&](OndelEngineStore::Done d) { store->set("ui_language", OndelSettingValue::string("en"), d); });
    EXPECT_EQ(store->error(), "Couldn't change UI Language: The voice engine isn't running. Check Voice Transcription settings.");
    EXPECT_TRUE(store->settings().isEmpty());
}

TEST_F(StoreFixture, AModelThatKeepsPreparingEndsTheSwitchWithTheTimeOutText) {
    // The status reports a preparation that never ends, so the switch can finish only through its
    // time limit.
    scriptEngine({}, {}, {}, R::status("slow", true));
    // A limit of 0.3 s with a poll each 0.05 s leaves room for about six checks, enough to show
    // repeated polling without a slow test.
    store->useModelTimeoutSeconds = 0.3;
    store->useModelPollSeconds = 0.05;
    await([&](OndelEngineStore::Done d) { store->useModel("slow", "de", d); });
    EXPECT_EQ(store->error(), "Couldn't switch the model: The voice engine didn't finish switching models in time");
    EXPECT_EQ(fake.commands().first().value("language").toString(), "de");
    ASSERT_TRUE(store->status());
    EXPECT_EQ(store->status()->model->id, "slow") << "the status the reload read";
    // The last status still says that the model is preparing, so the watch would go on asking
    // until the test ends.
    store->cancelProgressWatch();
}

TEST_F(StoreFixture, AnInstallIsFollowedFromStartingDownloadToDone) {
    store->progressIntervalMs = 40;
    scriptEngine({}, {R::model("big", "Big", false, false)}, {}, R::status("other"));
    // The install request is answered late, so "Starting download" can be seen.
    fake.answer("model-install", QJsonObject{{"status", "ok"}}, 300);
    bool installed = false;
    store->installModel("big", std::nullopt, [&] { installed = true; });
    // Checked straight after the call, with the answer still 300 ms away: the id, the text and the
    // watch are set when the request goes out, not when it is answered.
    EXPECT_EQ(store->installingModelId(), "big");
    EXPECT_EQ(store->modelProgress("big"), "Starting download");
    EXPECT_FALSE(store->modelProgress("other"));
    EXPECT_TRUE(store->isWatchingProgress());

    // Zero bytes while preparing gives the text without a size; 1'200'000 bytes in the next step
    // gives \"Downloading 1.2 MB\". The 40 ms interval lets the watch pick up each new reply.
    fake.script("status", {FakeOndelEngine::json(R::status("big", true, 0))});
    ASSERT_TRUE(waitUntil([&] { return store->modelProgress("big") == QString("Preparing"); }));
    fake.script("status", {FakeOndelEngine::json(R::status("big", true, 1'200'000))});
    ASSERT_TRUE(waitUntil([&] { return store->modelProgress("big") == QString("Downloading 1.2 MB"); }));
    ASSERT_TRUE(waitUntil([&] { return installed; }));
    EXPECT_FALSE(store->installingModelId()) << "cleared as soon as the request and its reload are done";
    EXPECT_TRUE(store->isWatchingProgress()) << "while the engine still prepares";

    // The engine says the preparation is over. That is what ends the watch and removes the text,
    // not the end of the install request.
    fake.script("status", {FakeOndelEngine::json(R::status("big", false))});
    ASSERT_TRUE(waitUntil([&] { return !store->isWatchingProgress(); }));
    EXPECT_FALSE(store->modelProgress("big"));
}

TEST_F(StoreFixture, TwoOverlappingInstallsAreWatchedOnce) {
    store->progressIntervalMs = 50;
    scriptEngine({}, {}, {}, R::status("m", true));
    fake.answer("model-install", QJsonObject{{"status", "ok"}}, 150);
    int finished = 0;
    // Starts with a value, so finding it empty later proves that the first callback ran and read a
    // cleared id.
    std::optional<QString> afterFirst = QString("unset");
    const auto finish = [&] {
        if (++finished == 1) afterFirst = store->installingModelId();
    };
    // Two calls for the same model, the second made while the first is still waiting for its
    // delayed answer. Both callbacks have to arrive.
    store->installModel("m", std::nullopt, finish);
    store->installModel("m", std::nullopt, finish);
    ASSERT_TRUE(waitUntil([&] { return finished == 2; }));
    EXPECT_FALSE(afterFirst) << "the first to finish clears the id";

    // One watch: its rounds (status, models, choices) follow one another, an interval apart, so four statuses
    // take at least three intervals; two watches would interleave their rounds and send four in one.
    fake.clear();
    QElapsedTimer watched;
    watched.start();
    ASSERT_TRUE(waitUntil([&] { return fake.commandNames().count("status") >= 4; }));
    // Taken before the cancel, together with the names on the next line, so both describe the same
    // stretch of watching.
    const qint64 elapsed = watched.elapsed();
    QStringList names = fake.commandNames();
    store->cancelProgressWatch();
    EXPECT_FALSE(store->isWatchingProgress());
    names.remove(0, names.indexOf("status")); // the end of a round under way at the clear
    QStringList rounds;
    while (rounds.size() < names.size()) rounds << "status" << "model-list" << "model-choices";
    // The last round may be cut off in the middle, so the expected list is trimmed to the length
    // of the real one. Two interleaved watches would break the repeating order of three.
    EXPECT_EQ(names, rounds.mid(0, names.size()));
    // Two intervals are 100 ms, where the three expected ones would be 150. The lower bound leaves
    // slack for timers and still fails if the rounds follow each other without a pause.
    EXPECT_GE(elapsed, 2 * store->progressIntervalMs);
}

TEST_F(StoreFixture, APartialReloadKeepsWhatFailedAndTouchesNothingElse) {
    store->progressIntervalMs = 30;
    scriptEngine({R::setting("a", true)}, {R::model("m", "M", false, false)}, {{"t", {}}}, R::status("m", true, 5));
    refresh();
    // No install was started here. A plain reload that reads a preparing status is enough to start
    // the watch.
    ASSERT_TRUE(store->isWatchingProgress());
    const int revision = store->revision();
    fake.clear();
    fake.script("model-list", {FakeOndelEngine::raw(500, "")});
    fake.answer("status", R::status("m", true, 2'000'000));
    ASSERT_TRUE(waitUntil([&] { return store->modelProgress("m") == QString("Downloading 2 MB"); }));
    ASSERT_TRUE(waitUntil([&] { return fake.commandNames().count("model-choices") >= 1; }));
    // A round of the watch leaves out the settings and the vocabulary. Unlike a full reload it
    // goes on after a failed model list, which is why the new byte count from the status is kept.
    EXPECT_EQ(fake.commandNames().mid(0, 3), (QStringList{"status", "model-list", "model-choices"}));
    EXPECT_EQ(store->models().first().id, "m") << "the failed list leaves the old one";
    EXPECT_EQ(store->revision(), revision);
    EXPECT_FALSE(store->error()) << "a partial reload never sets the error";
    store->cancelProgressWatch();
}

TEST_F(StoreFixture, AReplacementThatCannotAddPutsTheTermBackAsItWas) {
    scriptEngine({}, {}, {{"GraphQL", {"graph cool", "graph q l"}}});
    refresh();
    fake.clear();
    // Each addition is refused, the one that puts the old term back as well, so both attempts
    // appear in the log.
    fake.refuse("vocabulary-add", "full", "Too many terms.");
    await([&](OndelEngineStore::Done d) { store->replaceVocabulary("GraphQL", {"gql"}, d); });

    const QList<QJsonObject> sent = fake.commands();
    // At least three, since the reload after the change adds its own commands. The check also
    // guards the indexing below.
    ASSERT_GE(sent.size(), 3);
    EXPECT_EQ(fake.commandNames().mid(0, 3), (QStringList{"vocabulary-remove", "vocabulary-add", "vocabulary-add"}));
    EXPECT_EQ(sent[1].value("sounds_like").toArray(), QJsonArray({"gql"}));
    EXPECT_EQ(sent[2].value("term").toString(), "GraphQL");
    EXPECT_EQ(sent[2].value("sounds_like").toArray(), QJsonArray({"graph cool", "graph q l"})) << "the old spellings";
    // The message names the whole operation as an update. The removal and the additions it
    // consists of are not reported under their own labels.
    EXPECT_EQ(store->error(), "Couldn't update GraphQL: Too many terms.");
}

TEST_F(StoreFixture, AReplacementWhoseRemovalFailsSendsNoAddition) {
    scriptEngine({}, {}, {{"GraphQL", {}}});
    refresh();
    fake.clear();
    fake.refuse("vocabulary-remove", "locked", "Locked.");
    await([&](OndelEngineStore::Done d) { store->replaceVocabulary("GraphQL", {"gql"}, d); });
    // The old term is still in place when its removal fails, so there is nothing to put back and
    // an addition would collide with it.
    EXPECT_FALSE(fake.commandNames().contains("vocabulary-add"));
    EXPECT_EQ(store->error(), "Couldn't update GraphQL: Locked.");
}

TEST_F(StoreFixture, ASuccessfulReplacementRemovesThenAdds) {
    scriptEngine({}, {}, {{"GraphQL", {}}});
    refresh();
    fake.clear();
    await([&](OndelEngineStore::Done d) { store->replaceVocabulary("GraphQL", {"gql"}, d); });
    EXPECT_EQ(fake.commandNames().mid(0, 2), (QStringList{"vocabulary-remove", "vocabulary-add"}));
    // Exactly one addition: the one that restores the old spellings belongs to the failure path
    // alone.
    EXPECT_EQ(fake.commandNames().count("vocabulary-add"), 1);
    EXPECT_FALSE(store->error());
}

TEST_F(StoreFixture, AStoreDestroyedWhileARequestIsOutNeverAnswers) {
    fake.answer("settings-get", R::settings({}), 200);
    bool called = false;
    store->refresh([&] { called = true; });
    // The request is out and its reply is 200 ms away. Destroying the store has to cut the
    // callback off, since the lambda refers to a local variable of the caller.
    store.reset();
    // Twice the reply's delay, so a late answer would have arrived by the time `called` is
    // checked.
    QTest::qWait(400);
    EXPECT_FALSE(called);
}

TEST(EngineStoreFormat, ByteCountsUseDecimalUnits) {
    // Divided by 1000 at each step. With 1024 the same count would come to about 1.14 and read
    // 1.1.
    EXPECT_EQ(OndelEngineStore::byteCount(1'200'000), "1.2 MB");
    EXPECT_EQ(OndelEngineStore::byteCount(1'600'000'000), "1.6 GB");
    EXPECT_EQ(OndelEngineStore::byteCount(2'000'000), "2 MB") << "no empty fraction";
    EXPECT_EQ(OndelEngineStore::byteCount(20'500'000), "20.5 MB") << "a zero before the point stays";
}
