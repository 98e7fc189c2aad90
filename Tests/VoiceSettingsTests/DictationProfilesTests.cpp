// The dictation profiles card and the profile editor: the card's summary, shortcut reads and writes against a
// configuration on a temporary folder (overrides moved into the profile), conflicts, save and delete; the
// editor's draft rules as tables; and both widgets offscreen.
#include "Halden/Settings/Voice/DictationProfileEditor.h"
#include "Halden/Settings/Voice/DictationProfileEditorModel.h"
#include "Halden/Settings/Voice/DictationProfilesCard.h"
#include "Halden/Settings/Voice/DictationProfilesModel.h"

#include "Halden/Settings/ShortcutBehaviorDiagram.h"
#include "Halden/Settings/ShortcutRecorderView.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNOptionMenu.h"
#include "HaldenCore/UI/Settings/QNSegmentedControl.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSwitch.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"
#include "VoiceTranscription/Ondel/OndelEngine.h"

#include "Support/AITestSupport.h"

#include "VoiceSettingsSupport.h"

#include <QSignalSpy>
#include <QTest>

namespace PM = DictationProfilesModel;
namespace R = EngineReplies;
using EM = DictationProfileEditorModel;

namespace {

// The comma expression runs isolateUserDefaults() while this file's globals are initialised,
// before main starts a test, and yields a bool that exists only to carry the call. Moving the call
// into a fixture would leave the plain TEST cases without it.
const bool isolated = (isolateUserDefaults(), true);

constexpr quint16 keyJ = 38;
constexpr quint16 keyK = 40;
// The two one-sided sets share no bit: 0x01 | 0x10 is 0x11 and 0x02 | 0x20 is 0x22. Their union is
// 0x33, the value of ctrlAlt below, so a test can tell a set that names one side from one widened
// to both.
const ModifierSet ctrlLeftAlt{quint16(0x01 | 0x10)};
const ModifierSet ctrlRightAlt{quint16(0x02 | 0x20)};
const ModifierSet ctrlAlt{quint16(0x33)};

OndelModel model(const QString& id, const QString& name, bool installed, const QStringList& languages = {}) {
    OndelModel m;
    m.id = id;
    m.name = name;
    m.installed = installed;
    m.languages = languages;
    return m;
}

// Built on PM::newProfile(), so each call gives a profile with an id of its own and the engine
// defaults. The key and modifiers are assigned even when left out, which keeps them absent instead
// of empty; the two states are told apart further down.
DictationProfile profile(const QString& name, std::optional<quint16> key = std::nullopt, std::optional<ModifierSet> mods = std::nullopt) {
    DictationProfile p = PM::newProfile();
    p.name = name;
    p.keyCode = key;
    p.modifiers = mods;
    return p;
}

// A binding's modifiers are a plain set while a profile's are optional. An override can therefore
// lack a key but not a modifier set.
ShortcutBinding binding(const QString& id, std::optional<quint16> key, ModifierSet mods) {
    ShortcutBinding b;
    b.id = id;
    b.keyCode = key;
    b.modifiers = mods;
    return b;
}

} // namespace

// --- card rules --------------------------------------------------------------------------------------------------

TEST(DictationProfilesModel, SummaryLine) {
    const QList<OndelModel> models{model("whisper-small", "Whisper Small", true)};
    // The other two rows are copies of this one and change only what their label names, so a
    // differing part of the summary points at the field that caused it.
    DictationProfile fresh = PM::newProfile();
    DictationProfile listed = fresh;
    listed.ondelModel = "whisper-small";
    listed.postProcessingMode = TranscriptionPostProcessingMode::light;
    DictationProfile unlisted = fresh;
    // No entry of `models` has this id, so the summary has no display name to use and falls back
    // to the id itself.
    unlisted.ondelModel = "gone-model";
    unlisted.useOndelProcessing = false;
    unlisted.postProcessingMode = TranscriptionPostProcessingMode::improve;
    // The intent adds the fourth part. The first two rows keep the default intent and end after
    // the AI pass.
    unlisted.intent = DictationIntent::screenAwareWriting;
    const struct {
        const char* label;
        DictationProfile profile;
        QString summary;
    } cases[] = {
        {"new profile", fresh, QString::fromUtf8("Engine's current model · Engine cleanup · Raw AI pass")},
        {"listed model", listed, QString::fromUtf8("Whisper Small · Engine cleanup · Correct AI pass")},
        {"unlisted model, four parts", unlisted, QString::fromUtf8("gone-model · No engine cleanup · Improve AI pass · Screen-aware writing")},
    };
    for (const auto& c : cases) EXPECT_EQ(PM::summary(c.profile, models), c.summary) << c.label;
    // Without the engine the store lists no models: the raw id shows.
    EXPECT_EQ(PM::summary(listed, {}), QString::fromUtf8("whisper-small · Engine cleanup · Correct AI pass"));
}

TEST(DictationProfilesModel, ANewProfileHasNoShortcutAndTheEngineDefaults) {
    const DictationProfile a = PM::newProfile();
    const DictationProfile b = PM::newProfile();
    // Profiles are found by id, both in the stored list and through shortcutId() in the overrides.
    // Two new profiles with one id would share a shortcut and overwrite each other on save.
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.name, "New Profile");
    EXPECT_FALSE(a.keyCode.has_value());
    EXPECT_FALSE(a.modifiers.has_value());
    // An absent model or language is what the editor shows as the engine's current one; no id is
    // copied in at creation.
    EXPECT_FALSE(a.ondelModel.has_value());
    EXPECT_FALSE(a.ondelLanguage.has_value());
    EXPECT_TRUE(a.useOndelProcessing);
    EXPECT_TRUE(a.keepInClipboard);
    EXPECT_EQ(a.deliveryMode, TranscriptionDeliveryMode::paste);
    EXPECT_FALSE(a.legacyShortcutId.has_value());
}

// The config is built from folder.path(), so `folder` has to be declared first. Members are
// destroyed in reverse, which also lets the config go before its folder does.
struct ProfilesFixture : ::testing::Test {
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    DictationProfile first = profile("Dictate", keyK, ModifierSet(quint16(0x03)));
    // This profile starts without a shortcut, so a key or modifier found on it later must have
    // come from an override or from the write under test.
    DictationProfile second = profile("Correct", std::nullopt, std::nullopt);

    void SetUp() override {
        // The whole list is replaced, which fixes the order the tests index by: 0 is `first`, 1 is
        // `second`.
        config.updateConfig([this](HaldenConfig& c) { c.transcription.profiles = {first, second}; });
    }
    // Hands back a copy looked up by id, so a test has to call it again after each write. A
    // missing id records a failure without stopping the test and returns a default profile, and
    // the checks that follow then compare against that.
    DictationProfile stored(const QUuid& id) const {
        for (const DictationProfile& p : config.config().transcription.profiles)
            if (p.id == id) return p;
        ADD_FAILURE() << "profile not stored";
        return {};
    }
    // Goes through the same lookup as the model, by shortcut id. It says that an override exists,
    // not that it holds a key.
    bool hasOverride(const DictationProfile& p) const { return PM::overrideFor(p.shortcutId(), config.shortcutOverrides()).has_value(); }
};

TEST_F(ProfilesFixture, TheShortcutIsReadFromTheOverrideFirst) {
    EXPECT_EQ(PM::effectiveShortcut(first, config.config(), config.shortcutOverrides()), (PM::Shortcut{keyK, ModifierSet(quint16(0x03))}));
    EXPECT_EQ(PM::effectiveShortcut(second, config.config(), {}), (PM::Shortcut{std::nullopt, ModifierSet()}));
    // Key and modifiers both differ from the stored K and 0x03, so the next check shows that the
    // override replaces the pair as a whole.
    config.setShortcutOverrides({binding(first.shortcutId(), keyJ, ModifierSet(quint16(0xF0)))});
    EXPECT_EQ(PM::effectiveShortcut(first, config.config(), config.shortcutOverrides()), (PM::Shortcut{keyJ, ModifierSet(quint16(0xF0))}));
    // A profile that is not stored has no shortcut of its own.
    EXPECT_EQ(PM::effectiveShortcut(profile("Elsewhere", keyJ, ctrlAlt), config.config(), {}), PM::Shortcut{});
}

TEST_F(ProfilesFixture, RecordingOverAnOverrideMovesItIntoTheProfile) {
    // The second binding belongs to no stored profile. It is there to show that moving one
    // override leaves the rest of the list alone.
    config.setShortcutOverrides({binding(second.shortcutId(), keyJ, ModifierSet(quint16(0x04))), binding("other.id", keyK, ctrlAlt)});
    // Attached after the overrides are set up, so the count below covers only what the writes
    // cause.
    QSignalSpy overridesChanged(&config, &ConfigManager::shortcutOverridesChanged);
    // The recorder writes modifiers and key in two calls. This first one has to rescue the key:
    // the profile has none, the override holds J and 0x04, and the result is J with the newly
    // written modifiers in place of 0x04. One side each of Command and Option goes in and 0xF0 is
    // stored.
    PM::writeModifiers(config, second, ModifierSet::leftCommand | ModifierSet::rightOption);
    DictationProfile p = stored(second.id);
    EXPECT_EQ(p.keyCode, std::optional<quint16>(keyJ)) << "the override's key code moved into the profile";
    EXPECT_EQ(p.modifiers, std::optional<ModifierSet>(ModifierSet(quint16(0xF0)))) << "both sides of each family";
    EXPECT_FALSE(hasOverride(second));
    ASSERT_EQ(config.shortcutOverrides().size(), 1);
    EXPECT_EQ(config.shortcutOverrides()[0].id, "other.id");
    EXPECT_EQ(overridesChanged.size(), 1);
    // The recorder's second write finds no override and changes only the key.
    PM::writeKeyCode(config, second, keyK);
    // Read again because `p` is a copy taken before the second write.
    p = stored(second.id);
    EXPECT_EQ(p.keyCode, std::optional<quint16>(keyK));
    EXPECT_EQ(p.modifiers, std::optional<ModifierSet>(ModifierSet(quint16(0xF0))));
    // Still one: the key write had no override to remove, so listeners are not told of a change
    // that didn't happen.
    EXPECT_EQ(overridesChanged.size(), 1);
}

TEST_F(ProfilesFixture, ClearingTheKeyOfAnOverriddenProfileKeepsItsModifiers) {
    config.setShortcutOverrides({binding(first.shortcutId(), keyJ, ctrlAlt)});
    // The override is moved first and the key cleared afterwards. Stored K and 0x03 become J and
    // 0x33, then no key and 0x33. Clearing the stored profile directly would leave 0x03, modifiers
    // that were not in force.
    PM::writeKeyCode(config, first, std::nullopt);
    const DictationProfile p = stored(first.id);
    EXPECT_FALSE(p.keyCode.has_value());
    EXPECT_EQ(p.modifiers, std::optional<ModifierSet>(ctrlAlt));
    EXPECT_FALSE(hasOverride(first));
}

TEST_F(ProfilesFixture, AWriteForAProfileNoLongerStoredChangesNothing) {
    // Has a valid id but is never put into the configuration, like a profile deleted while its row
    // is still on screen.
    const DictationProfile gone = profile("Gone");
    config.setShortcutOverrides({binding(gone.shortcutId(), keyJ, ctrlAlt)});
    // A copy by value, taken after the override is set, so the comparison below sees a change made
    // by the write alone.
    const HaldenConfig before = config.config();
    PM::writeKeyCode(config, gone, keyK);
    EXPECT_EQ(config.config().transcription.profiles, before.transcription.profiles);
    // With no stored profile to receive the shortcut, removing the override would lose it. The
    // lookup has to succeed before the list is touched.
    EXPECT_TRUE(hasOverride(gone));
}

TEST_F(ProfilesFixture, SaveRemovesTheOverrideAndReplacesOrAppends) {
    config.setShortcutOverrides({binding(first.shortcutId(), keyJ, ctrlAlt)});
    DictationProfile edited = first;
    edited.name = "Dictate Better";
    // Only the key is taken over here; the modifiers stay 0x03 although the override says 0x33.
    // The equality check below thus also shows that save stores the given profile as it is and
    // merges nothing from the override.
    edited.keyCode = keyJ;
    PM::save(config, edited);
    // An override wins over the stored shortcut when read, so one left behind would hide the keys
    // just saved.
    EXPECT_FALSE(hasOverride(first));
    ASSERT_EQ(config.config().transcription.profiles.size(), 2);
    EXPECT_EQ(config.config().transcription.profiles[0], edited) << "replaced in place";

    // Its id is not in the list, which is what makes save append instead of replace. The name
    // plays no part in the choice.
    const DictationProfile added = profile("Added", keyJ, ctrlAlt);
    PM::save(config, added);
    ASSERT_EQ(config.config().transcription.profiles.size(), 3);
    EXPECT_EQ(config.config().transcription.profiles[2], added) << "a new profile goes at the end";
}

TEST_F(ProfilesFixture, DeleteLeavesTheOverrides) {
    // The override belongs to the profile about to go, so its survival below shows that remove
    // edits the profile list and not the overrides.
    config.setShortcutOverrides({binding(second.shortcutId(), keyJ, ctrlAlt)});
    PM::remove(config, second.id);
    ASSERT_EQ(config.config().transcription.profiles.size(), 1);
    EXPECT_EQ(config.config().transcription.profiles[0].id, first.id);
    EXPECT_TRUE(hasOverride(second));
}

TEST_F(ProfilesFixture, Conflicts) {
    config.updateConfig([](HaldenConfig& c) { c.transcription.profiles[0].modifiers = ctrlRightAlt; });
    // Fetched after the update, since the fixture's `first` still holds 0x03 and would not match
    // what is stored.
    const DictationProfile owner = stored(first.id);
    config.setShortcutOverrides({binding("windowManagement.leftHalf", keyJ, ctrlAlt)});
    // The first row asks for K with 0x11 while the stored profile has K with 0x22. The sets have
    // no common bit and still clash, because the side of a modifier doesn't count. The second row
    // asks for the same keys on behalf of their owner, which is left out of the comparison. The
    // last row shares K too, but 0xC0 lies outside the families in 0x33, so an equal key alone is
    // no conflict.
    const struct {
        const char* label;
        DictationProfile profile;
        quint16 key;
        ModifierSet mods;
        bool taken;
    } cases[] = {
        {"another profile's keys with the other Alt", second, keyK, ctrlLeftAlt, true},
        {"the profile's own stored keys", owner, keyK, ctrlLeftAlt, false},
        {"another binding's keys", second, keyJ, ctrlAlt, true},
        {"free keys", second, keyK, ModifierSet(quint16(0xC0)), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PM::conflict(c.profile, c.key, c.mods, config.config(), config.shortcutOverrides()).has_value(), c.taken) << c.label;
}

// --- editor rules ------------------------------------------------------------------------------------------------

TEST(DictationProfileEditorModel, TitlesAndTheName) {
    EXPECT_EQ(EM(PM::newProfile(), true, {}).title(), "Add Profile");
    EXPECT_EQ(EM(PM::newProfile(), false, {}).title(), "Edit Profile");
    // Only spaces and tabs are trimmed, at both ends. A newline is content: \" \\n\" loses its
    // space, keeps the newline and can be saved, while a name of nothing but spaces and tabs
    // becomes empty and cannot.
    const struct {
        QString name;
        bool canSave;
        QString saved;
    } cases[] = {
        {" \t  ", false, ""}, {"", false, ""}, {"  Notes\t", true, "Notes"}, {"\nNotes\n", true, "\nNotes\n"}, {" \n", true, "\n"},
    };
    for (const auto& c : cases) {
        // A fresh model for each row, so a name from an earlier row can't carry over.
        EM m(PM::newProfile(), true, {});
        m.draft.name = c.name;
        EXPECT_EQ(m.canSave(), c.canSave) << c.name.toStdString();
        // The saved name is looked at only where saving is allowed; for the blank rows the `saved`
        // column is a filler.
        if (c.canSave) {
            EXPECT_EQ(m.saved().name, c.saved) << c.name.toStdString();
        }
    }
}

// The two answers are opposites in the three modes. Where an AI pass runs, the context card is
// shown and its prompt editor needs Return for itself; only the raw pass leaves the key free to
// save.
TEST(DictationProfileEditorModel, TheAIModeDecidesReturnAndTheContextCard) {
    const struct {
        TranscriptionPostProcessingMode mode;
        bool returnSaves;
        bool context;
    } cases[] = {
        {TranscriptionPostProcessingMode::raw, true, false},
        {TranscriptionPostProcessingMode::light, false, true},
        {TranscriptionPostProcessingMode::improve, false, true},
    };
    for (const auto& c : cases) {
        EM m(PM::newProfile(), true, {});
        m.draft.postProcessingMode = c.mode;
        EXPECT_EQ(m.saveOnReturn(), c.returnSaves) << int(c.mode);
        EXPECT_EQ(m.showsAIContext(), c.context) << int(c.mode);
    }
}

TEST(DictationProfileEditorModel, TheDraftOpensWithTheShortcutInForce) {
    const DictationProfile p = profile("Dictate", keyK, ctrlAlt);
    // The unrelated binding comes first and carries the profile's own K and 0x33. A lookup by
    // position or by keys would pick it; the one by shortcut id finds J and 0xF0.
    EM overridden(p, false, {binding("other", keyK, ctrlAlt), binding(p.shortcutId(), keyJ, ModifierSet(quint16(0xF0)))});
    EXPECT_EQ(overridden.draft.keyCode, std::optional<quint16>(keyJ));
    EXPECT_EQ(overridden.draft.modifiers, std::optional<ModifierSet>(ModifierSet(quint16(0xF0))));
    // An override without a key is still an override: it unbinds the profile, and the draft must
    // not fall back to the stored K.
    EM unbound(p, false, {binding(p.shortcutId(), std::nullopt, ModifierSet())});
    EXPECT_FALSE(unbound.draft.keyCode.has_value());
    EM plain(p, false, {});
    EXPECT_EQ(plain.draft.keyCode, std::optional<quint16>(keyK));

    plain.setShortcut(std::nullopt, ModifierSet());
    EXPECT_FALSE(plain.draft.keyCode.has_value());
    EXPECT_EQ(plain.draft.modifiers, std::optional<ModifierSet>(ModifierSet())) << "cleared: an empty, present set";
    // One side of each modifier goes in (0x11) and both sides come out (0x33), the same widening
    // that PM::writeModifiers applies on the card.
    plain.setShortcut(keyJ, ctrlLeftAlt);
    EXPECT_EQ(plain.draft.modifiers, std::optional<ModifierSet>(ctrlAlt));
}

TEST(DictationProfileEditorModel, SpeechModelAndLanguage) {
    // The three cover the language cases: one language, several with a code that has no display
    // name, and several on a model that is not installed.
    const QList<OndelModel> models{model("en", "English", true, {"en"}), model("multi", "Multilingual", true, {"en", "de", "xx"}),
                                   model("big", "Big", false, {"en", "fr"})};
    // The menu is built from the installed models, while the language questions below are asked of
    // the full list. Keeping two lists shows which rule reads which.
    QList<OndelModel> installed{models[0], models[1]};
    auto labels = [](const QList<QNOption>& options) {
        QStringList out;
        for (const QNOption& o : options) out << o.label;
        return out;
    };
    EM m(PM::newProfile(), true, {});
    EXPECT_EQ(labels(m.modelOptions(installed)), (QStringList{"Engine's Current Model", "English", "Multilingual"}));
    EXPECT_EQ(QNOptions::firstMatch(m.modelOptions(installed), QString()), 0) << "no model: the engine's current one";
    EXPECT_FALSE(m.showsLanguage(models)) << "no model chosen";

    m.draft.ondelModel = "en";
    // Offering a language needs at least two to choose from; with one, the field would have
    // nothing to decide.
    EXPECT_FALSE(m.showsLanguage(models)) << "one language";
    m.draft.ondelModel = "multi";
    EXPECT_TRUE(m.showsLanguage(models));
    // The current-language entry comes first, then the model's codes in their own order. \"xx\"
    // has no name to show and stays a bare code.
    EXPECT_EQ(labels(m.languageOptions(models)), (QStringList{"Engine's Current Language", "English", "German", "xx"}));
    m.draft.ondelModel = "big";
    EXPECT_TRUE(m.showsLanguage(models)) << "the full list counts, installed or not";
    // \"big\" is missing from `installed`, so an extra entry is added at the end for it. Its label
    // uses the stored id \"big\" and not the name \"Big\". Without the entry the menu would have
    // nothing that matches the draft.
    const QList<QNOption> options = m.modelOptions(installed);
    EXPECT_EQ(options.last().label, "big (Unavailable)");
    EXPECT_EQ(QNOptions::firstMatch(options, QString("big")), options.size() - 1) << "the stored choice stays selected";
    // Found in neither list, so its languages are unknown and there is nothing to offer.
    m.draft.ondelModel = "gone";
    EXPECT_FALSE(m.showsLanguage(models));
}

// The widget tests below click cards by position, so the order checked here is a contract: AI mode
// 1 is Correct, behavior 2 is Hold or Tap.
TEST(DictationProfileEditorModel, ChoicePages) {
    const QList<QNChoiceOption> behavior = EM::behaviorOptions();
    ASSERT_EQ(behavior.size(), 3);
    EXPECT_EQ(behavior[2].title, "Hold or Tap");
    EXPECT_EQ(behavior[2].eyebrow, std::optional<QString>("Recommended"));
    EXPECT_FALSE(behavior[0].eyebrow.has_value());
    EXPECT_EQ(EM::aiModeOptions()[1].title, "Correct");
}

// --- widgets -----------------------------------------------------------------------------------------------------

namespace {

// Order of declaration matters. Editors opened by the tests are children of `host` and hold
// references to the config, the engine and the navigation's pages. `host` is declared after those
// three, so it is destroyed first and takes the editors with it while what they refer to still
// exists.
struct EditorFixture : StoreFixture {
    TemporaryAppFolder appFolder;
    ConfigManager config{appFolder.path()};
    QTemporaryDir temporary;
    std::unique_ptr<OndelEngine> engine;
    QNSettingsPageNavigation navigation;
    QWidget host;
    QList<DictationProfile> saved;

    void SetUp() override {
        OndelEngine::Options options;
        options.dataDirectory = temporary.filePath("Ondel");
        // Reports that no executable was found, so this engine has nothing to start and stays a
        // stopped one. The store's replies come from the scripted fake instead.
        options.locateExecutable = [] { return std::nullopt; };
        options.client = &client;
        engine = std::make_unique<OndelEngine>(options);
        // Installed on the host before an editor is opened, because the editor's sub-pages are
        // expected to turn up in this object's pages().
        QNSettingsPageNavigation::install(&host, &navigation);
        host.resize(560, 900);
        host.show();
    }
    // Closes the sub-pages while the host and the editors are still alive, also when an ASSERT
    // ended the test with a page open.
    void TearDown() override { navigation.dismissAll(); }

    // The host owns the returned editor, so a test need not delete it and may keep several open at
    // once. Saving appends to `saved` and does not reach the configuration, which lets the tests
    // see exactly what the editor would hand over.
    DictationProfileEditor* open(const DictationProfile& p, bool isNew) {
        auto* editor = new DictationProfileEditor(p, isNew, *store, *engine, config, [this](const DictationProfile& q) { saved << q; }, &host);
        editor->resize(520, 900);
        editor->show();
        return editor;
    }
};

void pressReturn(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }

} // namespace

TEST_F(EditorFixture, ReturnSavesOnlyForTheRawPassAndTheContextCardFollowsTheMode) {
    DictationProfile p = PM::newProfile();
    DictationProfileEditor* editor = open(p, true);
    EXPECT_EQ(editor->titleLabel()->text(), "Add Profile");
    // A new profile uses the raw pass. isHidden() reads the card's own state, so the answer does
    // not depend on whether its parents are on screen.
    EXPECT_TRUE(editor->aiContextCard()->isHidden());

    editor->showAIMode();
    // last() must not be called on an empty list. The null passes through qobject_cast as null and
    // ends in the ASSERT below, a normal test failure instead of a crash.
    QWidget* page = navigation.pages().isEmpty() ? nullptr : navigation.pages().last().content.data();
    auto* choice = qobject_cast<ProfileChoicePage*>(page);
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->sheet()->titleLabel()->text(), "AI Mode");
    // Card 1 is Correct, the `light` mode. The click has to reach three places: the draft, the
    // row's value and the visibility of the context card.
    choice->choices()->cards()[1]->click();
    EXPECT_EQ(editor->model().draft.postProcessingMode, TranscriptionPostProcessingMode::light);
    EXPECT_EQ(editor->aiModeRow()->value(), std::optional<QString>("Correct"));
    EXPECT_FALSE(editor->aiContextCard()->isHidden());
    pressReturn(editor);
    EXPECT_TRUE(saved.isEmpty()) << "Return belongs to the prompt editor";

    editor->showAIMode();
    // Looked up again after the second opening; the pointer from the first visit is not reused.
    choice = qobject_cast<ProfileChoicePage*>(navigation.pages().last().content.data());
    ASSERT_NE(choice, nullptr);
    choice->choices()->cards()[0]->click();
    // The same key on the same editor as before. Only the mode has changed back to raw, so that
    // alone decides whether Return saves.
    pressReturn(editor);
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].postProcessingMode, TranscriptionPostProcessingMode::raw);
}

TEST_F(EditorFixture, ABlankNameCannotBeSavedAndSaveTrimsIt) {
    DictationProfileEditor* editor = open(PM::newProfile(), true);
    // Ctrl+A selects the name the new profile came with, so the spaces typed next replace \"New
    // Profile\" instead of following it.
    QTest::keyClick(editor->nameField(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor->nameField(), "   ");
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    // Called directly, past the disabled button: the check for a blank name also has to hold
    // inside save(), since Return gets there without the button.
    editor->save();
    EXPECT_TRUE(saved.isEmpty());
    // The three spaces are still in the field and the word is typed after them, so the saved
    // \"Notes\" shows the leading blanks gone as well.
    QTest::keyClicks(editor->nameField(), "Notes\t");
    EXPECT_TRUE(editor->saveButton()->isEnabled());
    editor->saveButton()->click();
    ASSERT_EQ(saved.size(), 1);
    EXPECT_EQ(saved[0].name, "Notes");
}

TEST_F(EditorFixture, KeepInClipboardShowsOnlyForPasteAndKeepsItsValue) {
    DictationProfileEditor* editor = open(PM::newProfile(), true);
    // A new profile starts with the toggle on, so one click turns it off. Off is the telling value
    // to carry through the switch, as a reset to the default would show up as on.
    editor->keepInClipboardToggle()->toggle()->click();
    EXPECT_FALSE(editor->model().draft.keepInClipboard);
    // Segment 1 is the clipboard and segment 0 is paste. With clipboard delivery the text ends up
    // there anyway, so the toggle has no say and its block is hidden.
    editor->deliveryControl()->click(1);
    EXPECT_EQ(editor->model().draft.deliveryMode, TranscriptionDeliveryMode::clipboard);
    EXPECT_TRUE(editor->keepInClipboardBlock()->isHidden());
    editor->deliveryControl()->click(0);
    EXPECT_FALSE(editor->keepInClipboardBlock()->isHidden());
    // Hiding the block changed neither the draft nor the toggle; the earlier choice is back with
    // it.
    EXPECT_FALSE(editor->keepInClipboardToggle()->isOn());
}

TEST_F(EditorFixture, TheBehaviorPageShowsTheKeyOnlyWithAShortcut) {
    const struct {
        std::optional<quint16> key;
        std::optional<QString> label;
    } cases[] = {{std::nullopt, std::nullopt}, {keyJ, QString("Alt+Super+J")}};
    for (const auto& c : cases) {
        DictationProfile p = PM::newProfile();
        p.keyCode = c.key;
        // The modifiers are set in both rows and only the key differs. Modifiers without a key
        // make no shortcut, so the first row expects no label at all instead of \"Alt+Super\".
        p.modifiers = ModifierSet(quint16(0xF0));
        // Set explicitly so that the selected card, index 2, can be traced to the draft.
        p.shortcutMode = TranscriptionShortcutMode::hybrid;
        DictationProfileEditor* editor = open(p, false);
        editor->showBehavior();
        auto* page = qobject_cast<ProfileChoicePage*>(navigation.pages().last().content.data());
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->previews().size(), 3);
        for (QWidget* preview : page->previews()) {
            auto* diagram = qobject_cast<ShortcutBehaviorDiagram*>(preview);
            ASSERT_NE(diagram, nullptr);
            EXPECT_EQ(diagram->keyLabel(), c.label);
        }
        EXPECT_TRUE(page->choices()->cards()[2]->isSelected()) << "the draft's mode";
        // The pages go first and the editor after them, so the next row starts with an empty stack
        // and last() finds its own page. Deleting the editor also removes it from the host, which
        // will not delete it a second time.
        navigation.dismissAll();
        delete editor;
    }
}

TEST_F(EditorFixture, CancelAfterSubPageChoicesLeavesTheStoredProfile) {
    DictationProfile p = profile("Dictate", keyK, ctrlAlt);
    // Stored in the configuration first, so the comparison at the end would notice if the sub-page
    // wrote its choice straight through.
    config.updateConfig([&](HaldenConfig& c) { c.transcription.profiles = {p}; });
    DictationProfileEditor* editor = open(p, false);
    editor->showBehavior();
    // Card 1 is Hold, or push-to-talk. The choice lands in the editor's draft and in the row's
    // text, and cancelling drops both with no call to the save callback.
    qobject_cast<ProfileChoicePage*>(navigation.pages().last().content.data())->choices()->cards()[1]->click();
    EXPECT_EQ(editor->model().draft.shortcutMode, TranscriptionShortcutMode::pushToTalk);
    EXPECT_EQ(editor->behaviorRow()->value(), std::optional<QString>("Hold"));
    editor->cancelButton()->click();
    EXPECT_TRUE(saved.isEmpty());
    EXPECT_EQ(config.config().transcription.profiles, QList<DictationProfile>{p});
}

TEST_F(EditorFixture, TheModelMenuFollowsTheStore) {
    scriptEngine({}, {R::model("en", "English", true, true, {"en"}), R::model("multi", "Multilingual", true, false, {"en", "de"})});
    // The store has to be filled before the editor opens, as its model menu is read right
    // afterwards.
    refresh();
    DictationProfile p = PM::newProfile();
    p.ondelModel = "retired";
    DictationProfileEditor* editor = open(p, false);
    QStringList labels;
    for (const QNOption& o : editor->modelMenu()->options()) labels << o.label;
    // \"retired\" is not among the store's models and is added behind them, so the positions used
    // below are 0 for the current model, 1 for English, 2 for Multilingual and 3 for the retired
    // one.
    EXPECT_EQ(labels, (QStringList{"Engine's Current Model", "English", "Multilingual", "retired (Unavailable)"}));
    EXPECT_EQ(editor->modelMenu()->selectedLabel(), "retired (Unavailable)");
    DictationProfileEditor* plain = open(PM::newProfile(), true);
    EXPECT_EQ(plain->modelMenu()->selectedLabel(), "Engine's Current Model");
    // The footer speaks of the engine passed to the editor, which has no executable, although the
    // store does list models. The two sources are independent here.
    EXPECT_EQ(editor->modelField()->footerLabel()->text(), "Start the engine to list its models.");
    EXPECT_TRUE(editor->languageBlock()->isHidden());
    editor->modelMenu()->choose(2);
    EXPECT_EQ(editor->model().draft.ondelModel, std::optional<QString>("multi"));
    EXPECT_FALSE(editor->languageBlock()->isHidden());
    // Choosing the first entry clears the optional instead of storing an empty id, so the profile
    // goes back to following the engine.
    editor->modelMenu()->choose(0);
    EXPECT_FALSE(editor->model().draft.ondelModel.has_value());
}

TEST_F(EditorFixture, TheCardListsProfilesAndWritesEachEdit) {
    DictationProfile a = profile("Dictate", keyK, ctrlAlt);
    DictationProfile b = profile("Dictate", std::nullopt, std::nullopt);
    b.intent = DictationIntent::screenAwareWriting;
    // Declared before the card, whose callback writes to it, and so destroyed after it.
    QList<DictationProfile> edited;
    // Starts from an explicitly empty list, so the card's state without rows doesn't depend on
    // what a new configuration contains.
    config.updateConfig([](HaldenConfig& c) { c.transcription.profiles.clear(); });
    DictationProfilesCard card(config, *store, [&](const DictationProfile& p) { edited << p; });
    card.resize(560, 400);
    card.show();
    EXPECT_TRUE(card.rows().isEmpty());
    // isVisibleTo asks whether the divider would show if the card did, which makes it usable on
    // offscreen widgets.
    EXPECT_FALSE(card.addDivider()->isVisibleTo(&card)) << "no divider above Add Profile without profiles";
    card.addButton()->click();
    ASSERT_EQ(edited.size(), 1);
    EXPECT_EQ(edited[0].name, "New Profile");
    EXPECT_TRUE(config.config().transcription.profiles.isEmpty()) << "nothing is stored before the editor saves";

    // Nothing tells the card to reload. It has to notice the configuration change itself and
    // rebuild its rows before updateConfig returns, as the next line already counts them.
    config.updateConfig([&](HaldenConfig& c) { c.transcription.profiles = {a, b}; });
    ASSERT_EQ(card.rows().size(), 2);
    EXPECT_EQ(card.dividers().size(), 1) << "the first row has no divider above it";
    EXPECT_TRUE(card.addDivider()->isVisibleTo(&card));
    EXPECT_EQ(card.rows()[1]->nameLabel()->text(), "Dictate") << "equal names are listed as they are";
    EXPECT_EQ(card.rows()[1]->summaryLabel()->text(),
              QString::fromUtf8("Engine's current model · Engine cleanup · Raw AI pass · Screen-aware writing"));

    card.rows()[0]->editButton()->click();
    ASSERT_EQ(edited.size(), 2);
    // Compared by id, because the two profiles have the same name.
    EXPECT_EQ(edited[1].id, a.id);

    card.rows()[1]->item()->deleteButton()->click();
    // Widgets released with deleteLater() go only when deferred deletions are processed, and this
    // test runs no event loop. The call handles them now, before the rows are counted and the card
    // leaves scope.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(config.config().transcription.profiles.size(), 1);
    EXPECT_EQ(card.rows().size(), 1);
}
