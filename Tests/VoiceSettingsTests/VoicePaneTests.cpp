// The Voice Transcription pane: its texts as tables, and the pane offscreen on a supervised stand-in engine whose
// control port is the fake engine: the banner, the engine row in every state, permissions, the longest
// recording, the import and the engine settings page.
#include "Halden/Settings/Voice/VoiceTranscriptionPane.h"

#include "Halden/Settings/PaneShortcutsSection.h"
#include "Halden/Settings/SettingsPanes.h"
#include "Halden/Settings/Voice/OndelSettingsTab.h"
#include "Halden/Settings/Voice/OndelVocabularyTab.h"
#include "Halden/Settings/Voice/VoicePaneRows.h"
#include "Halden/Settings/Voice/VoiceTranscriptionPaneModel.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSegmentedControl.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSettingsValueRows.h"
#include "HaldenCore/UI/Settings/QNSwitch.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"
#include "Platform/Linux/ProcProcessTable.h"
#include "VoiceTranscription/Ondel/OndelEngine.h"

#include "Support/AITestSupport.h"
#include "Support/ExpectedLog.h"
#include "Support/StandInOndelEngine.h"

#include "VoiceSettingsSupport.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>

namespace VM = VoiceTranscriptionPaneModel;
namespace R = EngineReplies;
using State = OndelEngine::State;

// The switch matters for a stopped engine: turned on, the row offers Start; turned off, it
// explains when the engine will start and offers no button. A running and a failed engine both
// offer Restart, and one that is starting offers nothing to press.
TEST(VoiceTranscriptionPaneModel, EngineRowForEveryState) {
    const struct {
        State state;
        bool enabled;
        VM::EngineRow row;
    } cases[] = {
        {State::running("1.4"), true, {"checkmark.circle.fill", VM::Tone::green, "Running, version 1.4", VM::EngineButton::restart}},
        {State::failed("It broke."), true, {"exclamationmark.triangle.fill", VM::Tone::red, "It broke.", VM::EngineButton::restart}},
        {State::starting(), true, {"clock", VM::Tone::orange, "Getting ready", VM::EngineButton::none}},
        {State::stopped(), true, {"pause.circle", VM::Tone::muted, "Not running", VM::EngineButton::start}},
        {State::stopped(), false, {"pause.circle", VM::Tone::muted, "Starts when Voice Transcription is turned on", VM::EngineButton::none}},
    };
    for (const auto& c : cases) EXPECT_EQ(VM::engineRow(c.state, c.enabled), c.row) << c.row.subtitle.toStdString();
}

// Microphone and accessibility move between two places: granted, they are listed on the card;
// missing, they leave it. Screen recording stays on the card in every case here and has no banner
// row.
TEST(VoiceTranscriptionPaneModel, BannerAndPermissionsCard) {
    using B = VM::BannerRow;
    using P = VM::Permission;
    // With the engine stopped the microphone's state can't be known, so the banner names the
    // engine in its place. With all three false it shows engine and accessibility, and the card is
    // left with screen recording alone.
    const struct {
        bool running, microphone, accessibility;
        QList<B> banner;
        QList<P> card;
    } cases[] = {
        {true, true, true, {}, {P::microphone, P::accessibility, P::screenRecording}},
        {false, false, false, {B::engine, B::accessibility}, {P::screenRecording}},
        {false, false, true, {B::engine}, {P::accessibility, P::screenRecording}},
        {true, false, true, {B::microphone}, {P::accessibility, P::screenRecording}},
        {true, false, false, {B::microphone, B::accessibility}, {P::screenRecording}},
        {true, true, false, {B::accessibility}, {P::microphone, P::screenRecording}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VM::bannerRows(c.running, c.microphone, c.accessibility), c.banner);
        EXPECT_EQ(VM::permissionsCard(c.microphone, c.accessibility), c.card);
    }
    // The last field is the button's text. A missing permission has one, while a granted
    // permission carries nullopt and so gets no button.
    EXPECT_EQ(VM::permissionRow(P::microphone, false),
              (VM::PermissionRow{"Microphone", "mic.slash", VM::Tone::orange, "Required for dictation", QString("Open Settings")}));
    EXPECT_EQ(VM::permissionRow(P::screenRecording, true),
              (VM::PermissionRow{"Screen Recording", "checkmark.circle.fill", VM::Tone::green, "Access granted", std::nullopt}));
}

TEST(VoiceTranscriptionPaneModel, AMissingMicrophoneSaysWhatWasFoundAndOffersOnlySettingsThatExist) {
    const QString found = QStringLiteral("No microphone was found on the PulseAudio server “unix:/run/pulse”.");
    EXPECT_EQ(VM::missingMicrophoneRow(found, true),
              (VM::PermissionRow{"Microphone", "mic.slash", VM::Tone::orange, found, QString("Open Settings")}));
    // The second argument says whether the desktop has sound settings to open. Without them the
    // row keeps its explanation and loses the button.
    EXPECT_EQ(VM::missingMicrophoneRow(found, false),
              (VM::PermissionRow{"Microphone", "mic.slash", VM::Tone::orange, found, std::nullopt}));
    EXPECT_EQ(VM::missingMicrophoneRow(std::nullopt, true).subtitle, "Required for dictation") << "until the server has answered";

    // The entries are tried in a fixed preference, whatever order they are installed in: the KDE
    // and GNOME sound panels both win over pavucontrol. General settings applications are not
    // accepted as a substitute, so the last row finds nothing.
    const struct {
        QStringList installed;
        std::optional<QString> entry;
    } desktops[] = {
        {{}, std::nullopt},
        {{"kcm_pulseaudio.desktop", "pavucontrol.desktop"}, QString("kcm_pulseaudio.desktop")},
        {{"pavucontrol.desktop", "gnome-sound-panel.desktop"}, QString("gnome-sound-panel.desktop")},
        {{"org.pulseaudio.pavucontrol.desktop"}, QString("org.pulseaudio.pavucontrol.desktop")},
        {{"gnome-control-center.desktop", "systemsettings.desktop"}, std::nullopt},
    };
    for (const auto& d : desktops)
        EXPECT_EQ(VM::soundSettingsEntry([&](const QString& id) { return d.installed.contains(id); }), d.entry)
            << d.installed.join(", ").toStdString();
}

TEST(VoiceTranscriptionPaneModel, MicrophoneAndSelectedModel) {
    // A default status has no permissions block, which counts as not granted, just like having no
    // status at all.
    OndelStatus status;
    EXPECT_FALSE(VM::microphoneGranted(std::nullopt));
    EXPECT_FALSE(VM::microphoneGranted(status)) << "no permissions block";
    // The microphone field is text, and "ready" is the value that grants; "denied" does not.
    status.permissions = OndelStatus::Permissions{true, "denied", {}, false};
    EXPECT_FALSE(VM::microphoneGranted(status));
    status.permissions->microphone = "ready";
    EXPECT_TRUE(VM::microphoneGranted(status));

    EXPECT_FALSE(VM::selectedModel({}));
    // Both b and c are marked as selected, and the first in list order is taken. An empty list
    // gives no model.
    const QList<OndelModel> models{{"a", "A", true, false, {}, {}}, {"b", "B", true, true, {}, {}}, {"c", "C", true, true, {}, {}}};
    EXPECT_EQ(VM::selectedModel(models)->id, "b");
}

TEST(VoiceTranscriptionPaneModel, RowValues) {
    EXPECT_EQ(VM::vocabularyValue(1), "1 term");
    EXPECT_EQ(VM::vocabularyValue(0), "0 terms");
    EXPECT_EQ(VM::vocabularyValue(12), "12 terms");

    // Builds a writable setting with just a key and a value, so that each line below shows only
    // what decides the text.
    const auto s = [](const char* key, OndelSettingValue v) { return std::optional<OndelSetting>({key, "value", v, {}, true, {}}); };
    using V = OndelSettingValue;
    // Effects that are off hide the theme's name. A missing effects setting counts as on, so the
    // theme decides.
    EXPECT_EQ(VM::soundValue(s("sound_effects", V::boolean(false)), s("sound_theme", V::string("wood"))), "Off");
    EXPECT_EQ(VM::soundValue(s("sound_effects", V::boolean(true)), s("sound_theme", V::string("wood"))), "Wood");
    EXPECT_EQ(VM::soundValue(std::nullopt, s("sound_theme", V::string("analog"))), "Warm synth");
    // An unknown theme name, a theme value that isn't text and a missing theme all fall back to
    // "Classic".
    EXPECT_EQ(VM::soundValue(std::nullopt, s("sound_theme", V::string("retro"))), "Classic");
    EXPECT_EQ(VM::soundValue(std::nullopt, s("sound_theme", V::fromNumber(1))), "Classic");
    EXPECT_EQ(VM::soundValue(s("sound_effects", V::string("false")), std::nullopt), "Classic") << "only the flag false is off";
}

TEST(VoiceTranscriptionPaneModel, Durations) {
    EXPECT_EQ(VM::durationOptions(180), (QList<double>{30, 60, 120, 180, 300, 600}));
    // A stored value outside the fixed list is inserted in numeric order, 45 between 30 and 60 and
    // 900 at the end, so the picker can always show the current setting. 180 is already listed and
    // is not repeated.
    EXPECT_EQ(VM::durationOptions(45), (QList<double>{30, 45, 60, 120, 180, 300, 600}));
    EXPECT_EQ(VM::durationOptions(900), (QList<double>{30, 60, 120, 180, 300, 600, 900}));
    // Labels round down, and minutes begin at exactly 60 seconds: 59.9 becomes "59 sec", and 90
    // becomes "1 min", not two.
    const struct {
        double seconds;
        const char* label;
    } cases[] = {{30, "30 sec"}, {45, "45 sec"}, {59.9, "59 sec"}, {60, "1 min"}, {90, "1 min"}, {600, "10 min"}, {0, "0 sec"}};
    for (const auto& c : cases) EXPECT_EQ(VM::durationLabel(c.seconds), QString(c.label)) << c.seconds;
}

TEST(VoiceTranscriptionPaneModel, ImportTexts) {
    // The summary's numbers are vocabulary terms, settings and models, in that order.
    EXPECT_EQ(VM::importSucceeded({3, 15, 1}), "Imported 3 vocabulary terms, 15 settings and 1 models");
    EXPECT_EQ(VM::importFailed("No space left."), "Import failed: No space left.");
    EXPECT_EQ(VM::importSubtitle(std::nullopt, true), "Copy vocabulary, settings and models from the Ondel app");
    EXPECT_EQ(VM::importSubtitle(std::nullopt, false), "Start the engine to import from the Ondel app");
    // The message left by an import takes the place of the hint.
    EXPECT_EQ(VM::importSubtitle(QString("Import failed: x"), true), "Import failed: x");
}

namespace {

// The comma expression runs the isolation during static initialization, before any fixture exists;
// the variable is only there to carry the call.
const bool isolated = (isolateUserDefaults(), true);

// The pane on an engine supervised for real: a sleeping stand-in process made healthy by the fake engine's port.
struct PaneFixture : ::testing::Test {
    TemporaryAppFolder folder;
    // The order of these members matters: the configuration is built from the folder's path, and
    // the client below from the fake engine's discovery file, so each source has to be declared
    // first.
    ConfigManager config{folder.path()};
    QTemporaryDir temporary;
    FakeOndelEngine fake;
    OndelClient client{fake.discoveryFile()};
    std::unique_ptr<OndelEngine> engine;
    QNSettingsPageNavigation navigation;
    std::unique_ptr<VoiceTranscriptionPane> pane;
    // The pane reads these flags through callbacks at the time of each question, so a test can
    // change them while the pane is alive.
    bool accessibility = true;
    bool screenRecording = true;
    bool soundSettingsOpen = false;
    bool importAvailable = false;
    int accessibilityRequests = 0;
    int soundSettingsOpened = 0;
    bool soundSettingsInstalled = true;
    int microphoneSearches = 0;
    QString microphoneFound = QStringLiteral("No microphone was found on the PulseAudio server “unix:/run/user/1000/pulse/native”.");
    QStringList errors;
    // A test that presses Import sets this first; calling an empty std::function throws.
    std::function<void(VoiceTranscriptionPane::ImportDone)> import;
    bool withExecutable = true;

    void SetUp() override {
        const QString dir = temporary.filePath("engine");
        QDir().mkpath(dir);
        const QString script = dir + "/ondel";
        OndelEngine::Options options = standInOndelEngineOptions(script, temporary.filePath("Ondel"), client);
        // The flag is looked at on every search for the executable, which lets one engine fail
        // first and be found on a later start.
        options.locateExecutable = [this, script]() -> std::optional<QString> {
            if (!withExecutable) return std::nullopt;
            return script;
        };
        engine = std::make_unique<OndelEngine>(options);
    }
    // The pane holds a plain pointer to the engine, so it is destroyed first, after its open
    // pages. The engine is then stopped before it is released, while the client and fake engine it
    // talks to still exist.
    void TearDown() override {
        navigation.dismissAll();
        pane.reset();
        engine->stop();
        engine.reset();
    }

    // The switch is written to the configuration before the pane is built, so the pane starts out
    // in that state and no change has to be awaited.
    void makePane(bool enabled) {
        config.updateConfig([enabled](HaldenConfig& c) { c.transcription.enabled = enabled; });
        VoiceTranscriptionPane::Environment env;
        env.engine = engine.get();
        env.accessibilityAuthorized = [this] { return accessibility; };
        env.requestAccessibility = [this] { ++accessibilityRequests; };
        env.screenRecordingAuthorized = [this] { return screenRecording; };
        env.requestScreenRecording = [this] { return screenRecording; };
        env.soundSettingsAvailable = [this] { return soundSettingsInstalled; };
        env.openSoundInputSettings = [this] {
            ++soundSettingsOpened;
            return soundSettingsOpen;
        };
        // The answer comes from the event loop, after this call has returned, so the pane passes
        // through its state without an answer. The text is copied when the search begins; a later
        // change to microphoneFound shows only in the next search.
        env.describeMissingMicrophone = [this](QObject*, std::function<void(QString)> done) {
            ++microphoneSearches;
            QTimer::singleShot(0, [done, text = microphoneFound] { done(text); });
        };
        env.showError = [this](const QString& m) { errors << m; };
        env.importAvailable = [this] { return importAvailable; };
        // Hands the completion callback to the test, which may keep it to hold the import open or
        // call it at once.
        env.runImport = [this](OndelEngine&, QObject*, VoiceTranscriptionPane::ImportDone done) { import(done); };
        // Gives empty statistics, so no history is read from disk.
        env.insightsLoader = [](const std::optional<OndelHistoryRetention>&) { return OndelHistoryStats{}; };
        pane = std::make_unique<VoiceTranscriptionPane>(config, env);
        QNSettingsPageNavigation::install(pane.get(), &navigation);
        pane->resize(760, 1400);
        pane->show();
    }
    // A retention setting, one installed model, one term and the status given.
    void scriptEngine(const QJsonObject& status = R::status()) {
        // The answers have to be in place before startEngine, because the pane's store asks for
        // them once the engine runs.
        fake.answer("settings-get", R::settings({R::setting("history_retention", "week", "choice", {"day", "week"})}));
        fake.answer("model-list", R::models({R::model("en", "English", true, true, {"en"})}));
        fake.answer("vocabulary-list", R::vocabulary({{"GraphQL", {}}}));
        fake.answer("status", status);
        fake.answer("model-choices", R::choices());
    }
    bool startEngine() {
        engine->start();
        // A running engine alone is not enough, as the store loads after that. A revision above
        // zero means a load has finished, and isLoading being false means no other is under way.
        // The longer limit leaves time for a real process to start.
        return waitUntil([&] { return engine->state().isRunning() && pane->store().revision() > 0 && !pane->store().isLoading(); }, 10000);
    }
    // Whether `w` shows, the Advanced section taken as open.
    bool shown(QWidget* w) const {
        // A closed section would make everything inside it count as hidden. Widgets in the content
        // area are therefore checked only up to that area, and the section itself is checked
        // against the pane separately.
        QWidget* advanced = pane->advanced()->contentArea();
        return advanced->isAncestorOf(w) ? w->isVisibleTo(advanced) && pane->advanced()->isVisibleTo(pane.get()) : w->isVisibleTo(pane.get());
    }
    static QString subtitle(QNSettingsRow* row) { return row->label()->subtitleLabel()->text(); }
};

} // namespace

// With the switch off, even the engine row is left out of the dictation tab. The vocabulary tab
// puts its unavailable block in place of the list.
TEST_F(PaneFixture, TranscriptionOffShowsOnlyTheSwitch) {
    makePane(false);
    EXPECT_FALSE(shown(pane->banner()));
    EXPECT_FALSE(shown(pane->engineRowsBlock()));
    EXPECT_FALSE(shown(pane->enabledGroup()));
    EXPECT_FALSE(pane->enableToggle()->isOn());

    pane->tabs()->click(1);
    EXPECT_EQ(pane->tab(), VoiceTranscriptionSettingsTab::vocabulary);
    EXPECT_FALSE(shown(pane->dictationTab()));
    EXPECT_TRUE(shown(pane->unavailableBlock()));
    EXPECT_FALSE(shown(pane->vocabularyTab()));
    EXPECT_EQ(subtitle(pane->unavailableEngineRow()->row()), "Starts when Voice Transcription is turned on");
    // No start is offered here, since the switch is what starts the engine.
    EXPECT_FALSE(pane->unavailableEngineRow()->button());
}

TEST_F(PaneFixture, TranscriptionOnWithAStoppedEngineAsksToStartIt) {
    accessibility = false;
    makePane(true);
    ASSERT_TRUE(shown(pane->banner()));
    EXPECT_TRUE(shown(pane->bannerEngineRow()));
    EXPECT_FALSE(shown(pane->bannerMicrophoneRow())) << "the microphone is known only from a running engine";
    EXPECT_TRUE(shown(pane->bannerAccessibilityRow()));
    EXPECT_EQ(subtitle(pane->bannerEngineRow()->row()), "Not running");
    EXPECT_FALSE(shown(pane->engineRowsBlock()));
    EXPECT_TRUE(shown(pane->enabledGroup()));
    EXPECT_FALSE(shown(pane->engineSettingsBlock()));
    // The missing permission is on the banner, so the card leaves it out; it moves back once it is
    // granted.
    EXPECT_FALSE(shown(pane->permissionsAccessibilityRow()));
    EXPECT_TRUE(shown(pane->permissionsScreenRow()));
    EXPECT_EQ(pane->permissionsScreenRow()->shown().subtitle, "Access granted");

    // Accessibility: the request, then the permissions read again.
    ASSERT_TRUE(pane->bannerAccessibilityRow()->button());
    EXPECT_EQ(pane->bannerAccessibilityRow()->button()->text(), "Request Access");
    // The grant is set before the click because the pane reads the permission again as part of
    // handling it. Set afterwards, the row would still be on the banner.
    accessibility = true;
    pane->bannerAccessibilityRow()->button()->click();
    EXPECT_EQ(accessibilityRequests, 1);
    EXPECT_FALSE(shown(pane->bannerAccessibilityRow()));
    EXPECT_TRUE(shown(pane->permissionsAccessibilityRow()));

    ASSERT_TRUE(pane->bannerEngineRow()->button());
    EXPECT_EQ(pane->bannerEngineRow()->button()->text(), "Start");
    pane->bannerEngineRow()->button()->click();
    // The state changes within the click itself, so the row's new text and its vanished button are
    // checked without waiting.
    EXPECT_EQ(engine->state().kind, State::Kind::starting);
    EXPECT_EQ(subtitle(pane->bannerEngineRow()->row()), "Getting ready");
    EXPECT_FALSE(pane->bannerEngineRow()->button());
}

TEST_F(PaneFixture, ARunningEngineWithEverythingGrantedShowsNoBanner) {
    scriptEngine();
    makePane(true);
    ASSERT_TRUE(startEngine());
    EXPECT_FALSE(shown(pane->banner()));
    EXPECT_TRUE(shown(pane->engineRowsBlock()));
    // The count comes from the single term in the scripted vocabulary, which shows that the
    // store's load reached the row.
    EXPECT_EQ(pane->vocabularyRow()->value(), "1 term");
    EXPECT_TRUE(shown(pane->permissionsMicrophoneRow()));
    EXPECT_TRUE(shown(pane->permissionsAccessibilityRow()));
    EXPECT_EQ(subtitle(pane->advancedEngineRow()->row()), "Running, version 1.4");
    EXPECT_EQ(pane->advancedEngineRow()->button()->text(), "Restart");
    ASSERT_TRUE(shown(pane->engineSettingsBlock()));

    pane->engineSettingsRow()->click();
    ASSERT_TRUE(navigation.currentPage());
    auto* page = qobject_cast<OndelSettingsPage*>(navigation.currentPage()->content.data());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->titleLabel()->text(), "Engine Settings");
    page->tab()->sync();
    // The script holds one engine setting, history_retention, hence one card.
    ASSERT_EQ(page->tab()->cards().size(), 1);
    EXPECT_TRUE(page->tab()->row("history_retention"));
    navigation.dismissAll();

    // The row works as a link: clicking it switches to the vocabulary tab, which now shows its
    // content because the engine runs.
    pane->vocabularyRow()->click();
    EXPECT_EQ(pane->tab(), VoiceTranscriptionSettingsTab::vocabulary);
    EXPECT_TRUE(shown(pane->vocabularyTab()));
    EXPECT_FALSE(shown(pane->unavailableBlock()));
}

TEST_F(PaneFixture, AMicrophoneNotReadyLeadsTheBannerAndOpensTheSoundSettings) {
    // The last argument is the microphone's state. The engine is healthy, so the banner lists the
    // microphone instead of the engine.
    scriptEngine(R::status({}, false, 0, "denied"));
    accessibility = false;
    makePane(true);
    ASSERT_TRUE(startEngine());
    ASSERT_TRUE(shown(pane->banner()));
    EXPECT_FALSE(shown(pane->bannerEngineRow()));
    EXPECT_TRUE(shown(pane->bannerMicrophoneRow()));
    EXPECT_TRUE(shown(pane->bannerAccessibilityRow()));
    EXPECT_FALSE(shown(pane->permissionsMicrophoneRow()));

    // The row starts with its general text and changes when the search reports back through the
    // event loop, so the text is awaited. One search is enough for that.
    ASSERT_TRUE(waitUntil([&] { return subtitle(pane->bannerMicrophoneRow()->row()) == microphoneFound; }));
    EXPECT_EQ(microphoneSearches, 1);

    ASSERT_TRUE(pane->bannerMicrophoneRow()->button());
    EXPECT_EQ(pane->bannerMicrophoneRow()->button()->text(), "Open Settings");
    // The flag is what the opener returns: true leaves the errors empty, false adds one message.
    // Both clicks reach the opener.
    soundSettingsOpen = true;
    pane->bannerMicrophoneRow()->button()->click();
    EXPECT_EQ(soundSettingsOpened, 1);
    EXPECT_TRUE(errors.isEmpty());
    soundSettingsOpen = false;
    pane->bannerMicrophoneRow()->button()->click();
    EXPECT_EQ(errors, (QStringList{"The sound settings could not be opened."}));
}

TEST_F(PaneFixture, WithoutSoundSettingsOnTheDesktopTheMissingMicrophoneHasNoButton) {
    scriptEngine(R::status({}, false, 0, "unavailable"));
    soundSettingsInstalled = false;
    microphoneFound = QStringLiteral("No microphone was found: the session's PulseAudio server did not answer.");
    makePane(true);
    ASSERT_TRUE(startEngine());
    ASSERT_TRUE(shown(pane->bannerMicrophoneRow()));
    ASSERT_TRUE(waitUntil([&] { return subtitle(pane->bannerMicrophoneRow()->row()) == microphoneFound; }));
    EXPECT_FALSE(pane->bannerMicrophoneRow()->button());
    // Looks inside the row as well, so a button that is merely no longer referenced would also be
    // noticed.
    EXPECT_FALSE(pane->bannerMicrophoneRow()->row()->findChild<QAbstractButton*>());
    // Back in the application after plugging one in: the server is asked again.
    pane->refreshPermissions();
    // The first search ran when the engine reported the missing microphone; refreshing the
    // permissions starts the second.
    EXPECT_TRUE(waitUntil([&] { return microphoneSearches == 2; }));
}

TEST_F(PaneFixture, AFailedEngineShowsItsMessageAndRestarts) {
    // Declared before the engine starts, so that it is in place when the failure is logged.
    const ExpectedLog noVoiceEngine(QStringLiteral("com.quorlin.VoiceTranscription.OndelEngine"),
                                    QStringLiteral("The voice engine isn't included"));
    withExecutable = false;
    makePane(true);
    engine->start();
    ASSERT_TRUE(waitUntil([&] { return engine->state().kind == State::Kind::failed; }));
    EXPECT_EQ(subtitle(pane->bannerEngineRow()->row()), "The voice engine isn't included in this build of Quorlin.");
    EXPECT_EQ(pane->bannerEngineRow()->shown().icon, "exclamationmark.triangle.fill");
    // The executable becomes available and the answers are scripted before the click, since the
    // restart needs both to reach the running state.
    withExecutable = true;
    scriptEngine();
    pane->bannerEngineRow()->button()->click();
    ASSERT_TRUE(waitUntil([&] { return engine->state().isRunning(); }, 10000));
    EXPECT_FALSE(shown(pane->bannerEngineRow()));
}

TEST_F(PaneFixture, TheLongestRecordingListsTheStoredValueAndWritesTheChoice) {
    // Stored before the pane is built, so the picker lists 45 from the start.
    config.updateConfig([](HaldenConfig& c) { c.transcription.maxRecordingDuration = 45; });
    makePane(true);
    QStringList labels;
    for (const QNOption& o : pane->durationPicker()->menuButton()->options()) labels << o.label;
    EXPECT_EQ(labels, (QStringList{"30 sec", "45 sec", "1 min", "2 min", "3 min", "5 min", "10 min"}));
    EXPECT_EQ(pane->durationPicker()->menuButton()->selectedLabel(), "45 sec");
    // With 45 in the list, index 4 is "3 min", which is written as 180 seconds.
    pane->durationPicker()->menuButton()->choose(4);
    EXPECT_EQ(config.config().transcription.maxRecordingDuration, 180);
    labels.clear();
    for (const QNOption& o : pane->durationPicker()->menuButton()->options()) labels << o.label;
    // 45 was listed only because it was stored. Once 180 replaces it, the fixed six remain.
    EXPECT_EQ(labels.size(), 6) << "a value of the list adds nothing";
}

TEST_F(PaneFixture, TheSwitchWritesTheSectionAndRevealsTheRest) {
    makePane(false);
    pane->enableToggle()->toggle()->click();
    EXPECT_TRUE(config.config().transcription.enabled);
    // The configuration changes within the click, but the pane's reveal is awaited.
    ASSERT_TRUE(waitUntil([&] { return shown(pane->enabledGroup()); }));
    ASSERT_TRUE(pane->shortcuts());
    // No profile may have a recorder in the shortcuts section, so every profile in the
    // configuration is looked up by its shortcut id.
    for (const DictationProfile& p : config.config().transcription.profiles)
        EXPECT_FALSE(pane->shortcuts()->recorder(p.shortcutId())) << "profile shortcuts are edited on the profile rows";
}

TEST_F(PaneFixture, TheImportNeedsARunningEngineAndReportsItsCounts) {
    importAvailable = true;
    scriptEngine();
    makePane(true);
    ASSERT_TRUE(shown(pane->importBlock()));
    // The row is shown while the engine is stopped, but the button is disabled and the text says
    // what is needed.
    EXPECT_EQ(subtitle(pane->importRow()), "Start the engine to import from the Ondel app");
    EXPECT_FALSE(pane->importButton()->isEnabled());

    ASSERT_TRUE(startEngine());
    EXPECT_TRUE(pane->importButton()->isEnabled());
    // Keeps the completion callback instead of calling it, which holds the import open so that the
    // busy text and the disabled button can be checked.
    VoiceTranscriptionPane::ImportDone finish;
    import = [&](VoiceTranscriptionPane::ImportDone done) { finish = done; };
    pane->importButton()->click();
    EXPECT_TRUE(pane->isImporting());
    EXPECT_EQ(pane->importButton()->text(), "Importing");
    EXPECT_FALSE(pane->importButton()->isEnabled());
    // Starting the engine already sent a settings-get. Clearing the record makes the one awaited
    // below proof of a new load.
    fake.clear();
    finish(StandaloneOndelImport::Summary{4, 15, 1});
    EXPECT_EQ(subtitle(pane->importRow()), "Imported 4 vocabulary terms, 15 settings and 1 models");
    EXPECT_EQ(pane->importButton()->text(), "Import");
    ASSERT_TRUE(waitUntil([&] { return fake.commandNames().contains("settings-get"); })) << "the store reloads after the import";

    import = [](VoiceTranscriptionPane::ImportDone done) { done(std::unexpected(StandaloneOndelImport::Failure{"Disk full."})); };
    // This import reports its failure before the click returns, so the text is checked without
    // waiting.
    pane->importButton()->click();
    EXPECT_EQ(subtitle(pane->importRow()), "Import failed: Disk full.");
}

TEST_F(PaneFixture, TheImportRowIsAbsentWithoutTheStandaloneEngine) {
    // importAvailable is false by default, and that alone removes the row, even with transcription
    // turned on.
    makePane(true);
    EXPECT_FALSE(shown(pane->importBlock()));
}

TEST(VoiceTranscriptionPaneWiring, TheSettingsWindowBuildsThePane) {
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    // The unique_ptr takes over the widget that the factory returns. It is declared after the
    // configuration, so the pane is destroyed first.
    std::unique_ptr<QWidget> pane(SettingsPanes::detailPane(SettingsSection::voiceTranscription, {config, {}}));
    EXPECT_TRUE(qobject_cast<VoiceTranscriptionPane*>(pane.get()));
}

TEST(VoiceTranscriptionPaneSymbols, EverySymbolThePaneAndItsTabsDrawHasAGlyph) {
    // These names are written out by hand, so a symbol newly drawn by the pane or its pages has to
    // be added here to be checked. The loops below collect the icons that the models give out.
    QStringList names{"mic.fill", "text.book.closed", "timer", "square.and.arrow.down", "gearshape", "text.magnifyingglass",
                      "chart.bar", "app", "arrow.clockwise",
                      // the speech model, sounds and profile pages
                      "waveform", "speaker.wave.1", "speaker.wave.2", "globe", "square.stack", "play.fill", "arrow.down.circle", "checkmark",
                      "command", "hand.tap", "sparkles"};
    for (const State& state : {State::running("1"), State::failed("x"), State::starting(), State::stopped()})
        names << VM::engineRow(state, true).icon;
    // Each permission is asked for in both states, because the granted and the missing row have
    // different icons.
    for (VM::Permission p : {VM::Permission::microphone, VM::Permission::accessibility, VM::Permission::screenRecording})
        for (bool granted : {true, false}) names << VM::permissionRow(p, granted).icon;
    for (const OndelInsightsModel::StatRow& row : OndelInsightsModel::overview(OndelHistoryStats{})) names << row.icon;
    // A symbol passes if the icon theme has it or the application draws it itself. The failures
    // are collected, so one run names every missing glyph.
    QStringList missing;
    for (const QString& name : names)
        if (!SymbolIcons::isFromTheme(name) && !SymbolIcons::hasOwnDrawing(name)) missing << name;
    EXPECT_EQ(missing, QStringList());
}
