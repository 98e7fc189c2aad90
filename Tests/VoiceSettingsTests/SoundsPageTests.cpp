// The sounds page: the three settings as read, the preview's cues and timing, and the page's queued writes on
// the fake engine, offscreen, with a cue sound that records what would play.
#include "Halden/Settings/Voice/OndelSliderRow.h"
#include "Halden/Settings/Voice/OndelSoundPreview.h"
#include "Halden/Settings/Voice/OndelSoundsModel.h"
#include "Halden/Settings/Voice/OndelSoundsPage.h"

#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSwitch.h"

#include "Support/FakeCueSound.h"

#include "VoiceSettingsSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

namespace SM = OndelSoundsModel;
namespace R = EngineReplies;

namespace {

OndelSetting setting(const QString& key, const OndelSettingValue& value) {
    OndelSetting s;
    s.key = key;
    s.value = value;
    return s;
}

// Sound files for every set but "click", whose done cue is missing too for "wood".
struct SoundFiles {
    QTemporaryDir dir;
    // The files hold four bytes because locate() tests no more than whether a path exists and the
    // fake sound only records cues. With "click" left without a folder and "wood" without its done
    // file, the tests can reach both the no-sound case and the partly missing one.
    SoundFiles() {
        for (OndelSoundSet set : OndelSoundSets::allCases()) {
            if (set == OndelSoundSet::click) continue;
            const QString folder = dir.filePath(OndelSoundSets::rawValue(set));
            QDir().mkpath(folder);
            for (const char* cue : {"start", "stop", "done"}) {
                if (set == OndelSoundSet::wood && QByteArray(cue) == "done") continue;
                writeFileBytes(folder + "/" + cue + ".wav", "RIFF");
            }
        }
    }
    // The returned function copies the root path, so it does not refer back to this struct. The
    // directory itself is still deleted with the struct, so SoundFiles has to outlive any preview
    // that looks up cues through it.
    OndelSoundPreview::Locate locate() const {
        const QString root = dir.path();
        return [root](OndelSoundSet set, const QString& cue) -> std::optional<QString> {
            const QString path = root + "/" + OndelSoundSets::rawValue(set) + "/" + cue + ".wav";
            if (!QFile::exists(path)) return std::nullopt;
            return path;
        };
    }
};

QList<double> offsets(const FakeCueSound::Played& played) {
    QList<double> out;
    for (const CueSound::Cue& c : played.cues) out << c.at;
    return out;
}

} // namespace

TEST(OndelSoundsModel, AbsentOrOtherValuesReadAsTheDefaults) {
    EXPECT_TRUE(SM::effectsOn({}));
    EXPECT_DOUBLE_EQ(SM::volume({}), 0.5);
    EXPECT_EQ(SM::theme({}), OndelSoundSet::classic);
    // The first two settings carry a string where a boolean and a number are expected, while the
    // third has the right type but names no known set. Both kinds of mismatch must fall back just
    // as an absent key does.
    const QList<OndelSetting> odd{setting(SM::effectsKey, OndelSettingValue::string("no")), setting(SM::volumeKey, OndelSettingValue::string("loud")),
                                  setting(SM::themeKey, OndelSettingValue::string("retro"))};
    EXPECT_TRUE(SM::effectsOn(odd));
    EXPECT_DOUBLE_EQ(SM::volume(odd), 0.5);
    EXPECT_EQ(SM::theme(odd), OndelSoundSet::classic);
    const QList<OndelSetting> set{setting(SM::effectsKey, OndelSettingValue::boolean(false)), setting(SM::volumeKey, OndelSettingValue::fromNumber(0.8)),
                                  setting(SM::themeKey, OndelSettingValue::string("wood"))};
    EXPECT_FALSE(SM::effectsOn(set));
    EXPECT_DOUBLE_EQ(SM::volume(set), 0.8);
    EXPECT_EQ(SM::theme(set), OndelSoundSet::wood);
    EXPECT_EQ(SM::theme({setting(SM::themeKey, OndelSettingValue::string("Wood"))}), OndelSoundSet::classic) << "letter case counts";
}

TEST(OndelSoundPreview, CuesTimingAndRestart) {
    SoundFiles files;
    auto sound = std::make_shared<FakeCueSound>();
    OndelSoundPreview preview(sound, files.locate());

    // The third argument limits the preview to the start cue. With false, a set that has all three
    // files gives three cues at fixed offsets, handed to the sound in a single call.
    preview.play(OndelSoundSet::signature, 0.4, false);
    ASSERT_EQ(sound->played.size(), 1);
    EXPECT_EQ(offsets(sound->played[0]), (QList<double>{0.0, 1.4, 2.1}));
    EXPECT_DOUBLE_EQ(sound->played[0].volume, 0.4);
    EXPECT_EQ(preview.playing(), std::optional(OndelSoundSet::signature));

    preview.play(OndelSoundSet::wood, 0.4, false);
    // The offsets belong to the cues, not to their place in the list: without the done file, 2.1
    // drops out and 0.0 and 1.4 stay where they were.
    EXPECT_EQ(offsets(sound->played[1]), (QList<double>{0.0, 1.4})) << "the missing done cue leaves its gap";
    EXPECT_EQ(sound->stops, 1) << "a second play stops the first";
    EXPECT_EQ(preview.playing(), std::optional(OndelSoundSet::wood));

    preview.play(OndelSoundSet::click, 0.4, false);
    // The earlier count of two must not grow, yet the call still has an effect: it ends the wood
    // preview that was running and leaves no set marked as playing.
    EXPECT_EQ(sound->played.size(), 2) << "no file: nothing plays";
    EXPECT_FALSE(preview.playing().has_value());
    EXPECT_FALSE(sound->playing) << "and what sounded is silenced";

    preview.play(OndelSoundSet::soft, 0.7, true);
    EXPECT_EQ(offsets(sound->played.last()), QList<double>{0.0}) << "the start cue only";
    EXPECT_TRUE(waitUntil([&] { return !preview.playing().has_value(); }, 5000)) << "the start cue's preview ends by itself";
    // An expiring preview and stop() differ here. Expiry clears playing() and leaves the sound to
    // ring out, whereas the explicit stop() below must clear playing() and silence the sound as
    // well.
    EXPECT_TRUE(sound->playing) << "the end of the preview does not cut the sound";

    preview.play(OndelSoundSet::soft, 0.7, false);
    preview.stop();
    EXPECT_FALSE(preview.playing().has_value());
    EXPECT_FALSE(sound->playing);
}

TEST(OndelSoundPreview, TheFullPreviewLastsLongerThanTheStartCue) {
    SoundFiles files;
    auto sound = std::make_shared<FakeCueSound>();
    OndelSoundPreview preview(sound, files.locate());
    QElapsedTimer clock;
    preview.play(OndelSoundSet::classic, 0.5, true);
    clock.start();
    ASSERT_TRUE(waitUntil([&] { return !preview.playing().has_value(); }, 5000));
    const qint64 startOnly = clock.elapsed();
    // The clock is started after play() returns, so it can read a little less than the preview's
    // real length. The 20 ms of slack absorbs that.
    EXPECT_GE(startOnly, OndelSoundPreview::startOnlyMs - 20);
    preview.play(OndelSoundSet::classic, 0.5, false);
    clock.restart();
    ASSERT_TRUE(waitUntil([&] { return !preview.playing().has_value(); }, 8000));
    EXPECT_GE(clock.elapsed(), OndelSoundPreview::fullMs - 20);
}

namespace {

// Members are destroyed in reverse order, so the page goes first, while the sound and the cue
// files still exist. The store belongs to the base fixture and therefore outlives the page that
// refers to it.
struct SoundsFixture : StoreFixture {
    SoundFiles files;
    std::shared_ptr<FakeCueSound> sound = std::make_shared<FakeCueSound>();
    OndelSoundPreview* preview = new OndelSoundPreview(sound, files.locate());
    std::unique_ptr<OndelSoundsPage> page;

    // The engine's answers are scripted and read into the store before the page is built, so the
    // page starts from loaded values. A later call keeps the same page and brings it up to date
    // through sync(). Clearing the fake last keeps the loading commands out of what sets()
    // reports.
    void load(const QList<QJsonObject>& settings) {
        scriptEngine(settings);
        refresh();
        if (!page) {
            page = std::make_unique<OndelSoundsPage>(*store, sound, preview);
            // From here the page owns the preview, which was created without a parent. Resetting
            // the page deletes both, so a test must not touch the preview after that.
            preview->setParent(page.get());
            page->resize(520, 900);
            page->show();
        }
        page->sync();
        fake.clear();
    }
    // Each write becomes "key=value" in sending order, for example "sound_theme=wood". toString()
    // gives an empty string for a JSON value of another type, so these lists also check that
    // switches and volumes are sent as text, such as "on" and "0.7".
    QStringList sets() const {
        QStringList out;
        for (const QJsonObject& c : fake.commands())
            if (c.value("command") == "settings-set") out << c.value("key").toString() + "=" + c.value("value").toString();
        return out;
    }
    // An empty queue is not enough, because a write is followed by a reload of the store; both
    // have to be finished before results are compared. This goes through the page, so it cannot be
    // used once the page has been reset.
    bool idle() { return waitUntil([&] { return page->controller().queue()->isIdle() && !store->isLoading(); }, 10000); }
};

QList<QJsonObject> soundSettings(bool on, const QString& theme = "classic", double volume = 0.5) {
    return {R::setting("sound_effects", on), R::setting("sound_effect_volume", volume), R::setting("sound_theme", theme)};
}

} // namespace

TEST_F(SoundsFixture, TheEnginesValuesShowAndAnUnknownSetIsClassic) {
    load(soundSettings(true, "retro", 0.8));
    EXPECT_TRUE(page->effectsToggle()->isOn());
    EXPECT_FALSE(page->volumeBlock()->isHidden());
    EXPECT_DOUBLE_EQ(page->volumeRow()->value(), 0.8);
    EXPECT_EQ(page->sets()->selection(), QVariant(int(OndelSoundSet::classic)));
    EXPECT_EQ(page->playButtons().size(), 7);
}

TEST_F(SoundsFixture, PickingASetPlaysItAndWritesIt) {
    load(soundSettings(true));
    // Cards and play buttons are indexed by the set's enum value.
    page->sets()->cards()[int(OndelSoundSet::wood)]->click();
    // Checked before waiting for the queue: the preview starts with the click and does not depend
    // on the write having finished.
    EXPECT_EQ(preview->playing(), std::optional(OndelSoundSet::wood));
    EXPECT_TRUE(page->playButtons()[int(OndelSoundSet::wood)]->isPlaying());
    ASSERT_TRUE(idle());
    EXPECT_EQ(sets(), QStringList{"sound_theme=wood"});

    // The chosen set only plays.
    fake.clear();
    // The engine now reports wood as the stored set, so the next click lands on the card that is
    // already chosen. The sound count of two is one preview from the first pick and one from this.
    fake.answer("settings-get", R::settings(soundSettings(true, "wood")));
    refresh();
    page->sets()->cards()[int(OndelSoundSet::wood)]->click();
    ASSERT_TRUE(idle());
    EXPECT_EQ(sets(), QStringList());
    EXPECT_EQ(sound->played.size(), 2);
}

TEST_F(SoundsFixture, PickingASetWhileEffectsAreOffTurnsThemOnFirst) {
    load(soundSettings(false));
    EXPECT_TRUE(page->volumeBlock()->isHidden());
    page->sets()->cards()[int(OndelSoundSet::thock)]->click();
    ASSERT_TRUE(idle());
    EXPECT_EQ(sets(), (QStringList{"sound_effects=on", "sound_theme=thock"}));
}

TEST_F(SoundsFixture, AVolumeCommitWritesOnceAndPlaysTheStartCue) {
    load(soundSettings(true, "soft"));
    page->volumeRow()->move(0.3);
    page->volumeRow()->move(0.7);
    // The queue may still be idle right after the moves, before the commit reaches it, so idle()
    // alone could return too early. Waiting for a write first rules that out.
    EXPECT_TRUE(waitUntil([&] { return !sets().isEmpty(); }, 5000));
    ASSERT_TRUE(idle());
    // The two moves collapse into a single commit of the last value: 0.3 is never written, and the
    // preview plays at 0.7 rather than at the loaded 0.5.
    EXPECT_EQ(sets(), QStringList{"sound_effect_volume=0.7"});
    ASSERT_EQ(sound->played.size(), 1);
    EXPECT_EQ(offsets(sound->played[0]), QList<double>{0.0});
    EXPECT_DOUBLE_EQ(sound->played[0].volume, 0.7);
}

TEST_F(SoundsFixture, ACommitQueuedAfterEffectsWentOffWritesNothing) {
    load(soundSettings(true));
    // The switch is written first; the commit behind it reads the effects after that write's reload.
    fake.answer("settings-get", R::settings(soundSettings(false)));
    page->controller().setEffects(false);
    page->controller().commitVolume(0.9);
    ASSERT_TRUE(idle());
    EXPECT_EQ(sets(), QStringList{"sound_effects=off"});
    EXPECT_TRUE(sound->played.isEmpty());
    page->sync();
    EXPECT_FALSE(page->effectsToggle()->isOn());
    EXPECT_TRUE(waitUntil([&] { return page->volumeBlock()->isHidden(); }, 3000)) << "switching off hides the volume row";
}

TEST_F(SoundsFixture, WritesLeaveInOrderAlsoAfterThePageClosed) {
    load(soundSettings(true));
    fake.answer("settings-set", QJsonObject{{"status", "ok"}}, 150);
    page->controller().setEffects(false);
    page->controller().setEffects(true);
    page->controller().choose(OndelSoundSet::analog);
    // The queue is fetched while the page exists, since the controller is reached through it. The
    // wait below then uses this copy instead of idle().
    const auto queue = page->controller().queue();
    page.reset();
    ASSERT_TRUE(waitUntil([&] { return queue->isIdle() && !store->isLoading(); }, 10000));
    // Switching off and on again is not merged away: both writes are sent, followed by the theme.
    EXPECT_EQ(sets(), (QStringList{"sound_effects=off", "sound_effects=on", "sound_theme=analog"}));
}

TEST_F(SoundsFixture, ClosingThePageSilencesThePreview) {
    load(soundSettings(true));
    page->playButtons()[int(OndelSoundSet::signature)]->click();
    EXPECT_TRUE(sound->playing);
    // Hiding is enough to silence the preview; the page object still exists at this point.
    page->hide();
    EXPECT_FALSE(sound->playing);
    EXPECT_TRUE(sets().isEmpty()) << "a play button writes nothing";
}
