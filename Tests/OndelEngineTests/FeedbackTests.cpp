#include "EngineProcess.h"

#include "VoiceTranscriptionTests/OndelTestSupport.h"

#include "Platform/Pulse/PulseOutputVolume.h"
#include "Platform/Pulse/PulseSession.h"

#include <pulse/pulseaudio.h>

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QMutex>
#include <QTest>

namespace {

#define REQUIRE_SPEECH(engine)                                                                                   \
    if (!(engine).soundServerRunning()) GTEST_SKIP() << "no private PulseAudio server could start here";          \
    if (!speechModelInstalled() || goForwardSpeech().isEmpty())                                                   \
        GTEST_SKIP() << "pocketsphinx-en-us and pocketsphinx-testdata are needed"

OndelResult<void> set(EngineProcess& engine, const QString& key, const OndelSettingValue& value) {
    return awaitResult<void>([&](auto done) { engine.client().setSetting(key, value, done); });
}

OndelResult<void> startDictation(EngineProcess& engine) {
    return awaitResult<void>([&](auto done) { engine.client().startDictation(false, std::nullopt, std::nullopt, done); });
}

OndelResult<QString> stopDictation(EngineProcess& engine) {
    return awaitResult<QString>([&](auto done) { engine.client().stopDictation(done); }, 75000);
}

// The playback streams the engine opens on the sound server, by their names, as the server announces them.
class PlaybackStreams {
public:
    explicit PlaybackStreams(const QByteArray& server) : m_session(server, 3000) {
        if (!m_session.ready()) return;
        PulseLock lock(m_session.loop());
        pa_context_set_subscribe_callback(m_session.context(), &PlaybackStreams::announced, this);
        if (pa_operation* op = pa_context_subscribe(m_session.context(), PA_SUBSCRIPTION_MASK_SINK_INPUT, nullptr, nullptr))
            pa_operation_unref(op);
        m_watching = true;
    }
    ~PlaybackStreams() {
        if (!m_watching) return;
        PulseLock lock(m_session.loop());
        pa_context_set_subscribe_callback(m_session.context(), nullptr, nullptr);
    }
    bool watching() const { return m_watching; }
    QStringList names() {
        QMutexLocker lock(&m_mutex);
        return m_names;
    }

private:
    static void announced(pa_context* context, pa_subscription_event_type_t type, uint32_t index, void* self) {
        if ((type & PA_SUBSCRIPTION_EVENT_TYPE_MASK) != PA_SUBSCRIPTION_EVENT_NEW) return;
        if (pa_operation* op = pa_context_get_sink_input_info(context, index, &PlaybackStreams::described, self))
            pa_operation_unref(op);
    }
    static void described(pa_context*, const pa_sink_input_info* info, int, void* self) {
        if (!info || !info->name) return;
        auto* streams = static_cast<PlaybackStreams*>(self);
        QMutexLocker lock(&streams->m_mutex);
        streams->m_names.append(QString::fromUtf8(info->name));
    }

    PulseSession m_session;
    bool m_watching = false;
    QMutex m_mutex;
    QStringList m_names;
};

TEST(OndelSounds, TheStartAndStopCuesSoundAroundADictationOnlyWhileTheEffectsAreOn) {
    struct Case {
        bool effects;
        QStringList streams;
    };
    const Case cases[] = {{true, {"Cue", "Cue", "Cue"}}, {false, {}}};
    for (const Case& c : cases) {
        EngineProcess engine;
        REQUIRE_SPEECH(engine);
        ASSERT_TRUE(engine.start());
        ASSERT_TRUE(set(engine, "sound_effects", OndelSettingValue::boolean(c.effects)));
        PlaybackStreams streams(engine.soundServer());
        ASSERT_TRUE(streams.watching());
        ASSERT_TRUE(startDictation(engine));
        const QStringList start = c.effects ? QStringList{"Cue"} : QStringList{};
        EXPECT_TRUE(waitUntil([&] { return streams.names() == start; }, 3000)) << "the start cue";
        ASSERT_TRUE(engine.speak(goForwardSpeech()));
        const auto text = stopDictation(engine);
        ASSERT_TRUE(text.has_value()) << text.error().description().toStdString();
        const QStringList stop = c.effects ? QStringList{"Cue", "Cue"} : QStringList{};
        EXPECT_TRUE(waitUntil([&] { return streams.names() == stop; }, 3000)) << "the stop cue";
        ASSERT_TRUE(awaitResult<void>([&](auto done) { engine.client().releaseHUD(HUDOutcome::done, done); }));
        waitUntil([] { return false; }, c.effects ? 0 : 500);
        EXPECT_TRUE(waitUntil([&] { return streams.names() == c.streams; }, 3000)) << "the done cue";
        EXPECT_EQ(streams.names(), c.streams);
    }
}

bool outputMuted(EngineProcess& engine) {
    const auto state = PulseOutputVolume(2000, engine.soundServer()).outputState();
    return state && state->isMuted;
}

TEST(OndelMuting, TheOutputIsSilentWhileRecordingAndComesBackAfterTheStop) {
    EngineProcess engine;
    REQUIRE_SPEECH(engine);
    ASSERT_TRUE(engine.start());
    ASSERT_TRUE(set(engine, "recording_audio_behavior", OndelSettingValue::string("mute")));
    ASSERT_FALSE(outputMuted(engine));
    ASSERT_TRUE(startDictation(engine));
    ASSERT_TRUE(waitUntil([&] { return outputMuted(engine); }, 5000)) << "muted once the start cue has sounded";
    EXPECT_TRUE(QFileInfo::exists(engine.file("output-muted")));
    ASSERT_TRUE(engine.speak(goForwardSpeech()));
    ASSERT_TRUE(stopDictation(engine));
    EXPECT_TRUE(waitUntil([&] { return !outputMuted(engine); }, 5000));
    EXPECT_FALSE(QFileInfo::exists(engine.file("output-muted")));

    // An output the user muted stays muted: it was never the engine's to unmute.
    ASSERT_TRUE(PulseOutputVolume(2000, engine.soundServer()).setMuted(true));
    ASSERT_TRUE(startDictation(engine));
    QTest::qWait(800);
    EXPECT_FALSE(QFileInfo::exists(engine.file("output-muted")));
    ASSERT_TRUE(awaitResult<void>([&](auto done) { engine.client().cancelDictation(done); }));
    QTest::qWait(500);
    EXPECT_TRUE(outputMuted(engine));
}

TEST(OndelMuting, AnEngineEndedWhileMutedUnmutesOrIsRepairedAtItsNextStart) {
    EngineProcess engine;
    if (!engine.soundServerRunning()) GTEST_SKIP() << "no private PulseAudio server could start here";
    ASSERT_TRUE(engine.start());
    ASSERT_TRUE(set(engine, "recording_audio_behavior", OndelSettingValue::string("mute")));
    // SIGTERM: the engine lifts its mute on the way out.
    ASSERT_TRUE(startDictation(engine));
    ASSERT_TRUE(waitUntil([&] { return outputMuted(engine); }, 5000));
    EXPECT_EQ(engine.terminate(), 0);
    EXPECT_FALSE(outputMuted(engine));
    EXPECT_FALSE(QFileInfo::exists(engine.file("output-muted")));

    ASSERT_TRUE(engine.start());
    ASSERT_TRUE(startDictation(engine));
    ASSERT_TRUE(waitUntil([&] { return outputMuted(engine); }, 5000));
    engine.kill(); // SIGKILL: nothing of the engine runs any more
    EXPECT_TRUE(outputMuted(engine));
    EXPECT_TRUE(QFileInfo::exists(engine.file("output-muted")));
    ASSERT_TRUE(engine.start());
    EXPECT_TRUE(waitUntil([&] { return !outputMuted(engine); }, 5000));
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(engine.file("output-muted")); }, 2000));
}

TEST(OndelPasteLast, WithoutADictationThereIsNothingToPasteAndWithoutADisplayNoPaste) {
    EngineProcess engine;
    REQUIRE_SPEECH(engine);
    ASSERT_TRUE(engine.start());
    const auto nothing = awaitResult<void>([&](auto done) { engine.client().pasteLast(done); });
    EXPECT_EQ(nothing, OndelResult<void>(std::unexpected(
                           OndelClientError::refused("nothing-to-paste", "There is no dictation to paste yet."))));
    ASSERT_TRUE(startDictation(engine));
    ASSERT_TRUE(engine.speak(goForwardSpeech()));
    ASSERT_TRUE(stopDictation(engine));
    const auto noDisplay = awaitResult<void>([&](auto done) { engine.client().pasteLast(done); });
    EXPECT_EQ(noDisplay, OndelResult<void>(std::unexpected(
                             OndelClientError::refused("unavailable", "Pasting is not available on this system."))));
}

TEST(OndelCommands, AnnotatedCaptureIsRefusedAndThePillCommandsAnswerWithoutADisplay) {
    EngineProcess engine{EngineProcess::Options{.soundServer = false, .microphone = false}};
    ASSERT_TRUE(engine.start());
    auto& client = engine.client();
    const auto noDisplay = OndelResult<void>(std::unexpected(OndelClientError::refused("no-display", "There is no X display to capture.")));
    EXPECT_EQ(awaitResult<void>([&](auto done) { client.annotateStart(done); }), noDisplay);
    EXPECT_EQ(awaitResult<void>([&](auto done) { client.annotateToggle(done); }), noDisplay);
    EXPECT_EQ(awaitResult<void>([&](auto done) { client.annotateStop(done); }),
              OndelResult<void>(std::unexpected(OndelClientError::refused("not-recording", "No capture is running."))));
    EXPECT_TRUE(awaitResult<void>([&](auto done) { client.holdHUD(0.5, done); }));
    for (HUDOutcome outcome : {HUDOutcome::done, HUDOutcome::failed, HUDOutcome::cancel})
        EXPECT_TRUE(awaitResult<void>([&](auto done) { client.releaseHUD(outcome, done); })) << rawValue(outcome).toStdString();
    struct Case {
        const char* label;
        QJsonObject command;
    };
    const Case wrong[] = {
        {"another action", {{"command", "dictation-hud"}, {"action", "wobble"}}},
        {"a hold without its time", {{"command", "dictation-hud"}, {"action", "hold"}}},
        {"a negative time", {{"command", "dictation-hud"}, {"action", "hold"}, {"timeout_ms", -5}}},
    };
    for (const Case& c : wrong) {
        const auto reply = engine.command(c.command);
        ASSERT_FALSE(reply.has_value()) << c.label;
        EXPECT_TRUE(reply.error().isRefused("invalid-value")) << c.label;
    }
}

TEST(OndelSoundSettings, TheSoundSettingsTakeTheirValuesOnly) {
    EngineProcess engine{EngineProcess::Options{.soundServer = false, .microphone = false}};
    ASSERT_TRUE(engine.start());
    const auto settings = awaitResult<QList<OndelSetting>>([&](auto done) { engine.client().settings(done); });
    ASSERT_TRUE(settings.has_value());
    QHash<QString, OndelSetting> byKey;
    for (const OndelSetting& s : *settings) byKey.insert(s.key, s);
    EXPECT_EQ(byKey.value("sound_effects").value, OndelSettingValue::boolean(true));
    EXPECT_EQ(byKey.value("sound_effect_volume").value, OndelSettingValue::fromNumber(0.5));
    EXPECT_EQ(byKey.value("sound_theme").value, OndelSettingValue::string("classic"));
    EXPECT_EQ(byKey.value("sound_theme").choices,
              (QStringList{"signature", "classic", "click", "soft", "wood", "analog", "thock"}));
    EXPECT_EQ(byKey.value("recording_audio_behavior").value, OndelSettingValue::string("do_nothing"));
    EXPECT_EQ(byKey.value("recording_audio_behavior").choices, (QStringList{"mute", "do_nothing"}));

    struct Case {
        const char* key;
        OndelSettingValue value;
        bool accepted;
    };
    const Case cases[] = {
        {"sound_effects", OndelSettingValue::boolean(false), true},
        {"sound_effects", OndelSettingValue::string("maybe"), false},
        {"sound_effect_volume", OndelSettingValue::fromNumber(0.75), true},
        {"sound_effect_volume", OndelSettingValue::fromNumber(1), true},
        {"sound_effect_volume", OndelSettingValue::fromNumber(0.05), true},
        {"sound_effect_volume", OndelSettingValue::fromNumber(0.04), false},
        {"sound_effect_volume", OndelSettingValue::fromNumber(1.5), false},
        {"sound_effect_volume", OndelSettingValue::string("loud"), false},
        {"sound_theme", OndelSettingValue::string("wood"), true},
        {"sound_theme", OndelSettingValue::string("retro"), false},
        {"recording_audio_behavior", OndelSettingValue::string("mute"), true},
        {"recording_audio_behavior", OndelSettingValue::string("duck"), false},
    };
    for (const Case& c : cases) {
        const auto result = set(engine, c.key, c.value);
        EXPECT_EQ(result.has_value(), c.accepted) << c.key << " " << c.value.wireString().toStdString();
        if (!c.accepted && !result) {
            EXPECT_TRUE(result.error().isRefused("invalid-value")) << c.key;
        }
    }
    const auto after = awaitResult<QList<OndelSetting>>([&](auto done) { engine.client().settings(done); });
    ASSERT_TRUE(after.has_value());
    for (const OndelSetting& s : *after) byKey.insert(s.key, s);
    EXPECT_EQ(byKey.value("sound_effects").value, OndelSettingValue::boolean(false));
    EXPECT_EQ(byKey.value("sound_effect_volume").value, OndelSettingValue::fromNumber(0.05));
    EXPECT_EQ(byKey.value("sound_theme").value, OndelSettingValue::string("wood"));
    EXPECT_EQ(byKey.value("recording_audio_behavior").value, OndelSettingValue::string("mute"));
}

} // namespace
