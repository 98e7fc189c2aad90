/*
 * Checks the key combinations of the capture tools, first through the functions that parse and
 * judge them, then through a running engine whose settings a client reads and changes. Two helpers
 * turn the client's callbacks into return values. The engine is stopped and started again at the
 * end to see that an accepted combination is kept.
 */
#include "EngineProcess.h"

#include "ondel/Annotate/CaptureKeys.h"

#include "VoiceTranscriptionTests/OndelTestSupport.h"

#include <gtest/gtest.h>

namespace {

using ondel::CaptureKeys::Tool;

// Asks for the whole list and picks one entry. A failed request counts as an empty list, so it
// gives nullopt just as an unknown key does.
std::optional<OndelSetting> setting(EngineProcess& engine, const QString& key) {
    const auto all = awaitResult<QList<OndelSetting>>([&](auto done) { engine.client().settings(done); });
    for (const OndelSetting& s : all.value_or(QList<OndelSetting>()))
        if (s.key == key) return s;
    return std::nullopt;
}

OndelResult<void> set(EngineProcess& engine, const QString& key, const QString& text) {
    return awaitResult<void>([&](auto done) { engine.client().setSetting(key, OndelSettingValue::string(text), done); });
}

TEST(CaptureKeys, TheDefaultsAreFreeOnTheDesktopsAndReadBackAsTheirCombinations) {
    const auto defaults = [](Tool tool) { return ondel::CaptureKeys::defaultKeys(tool); };
    for (const Tool tool : ondel::CaptureKeys::tools) {
        EXPECT_TRUE(ondel::CaptureKeys::parse(defaults(tool)).has_value());
        // The lookup also returns this tool's own keys, which must not count as a clash with
        // itself.
        EXPECT_EQ(ondel::CaptureKeys::refusal(tool, defaults(tool), defaults), std::nullopt) << defaults(tool).toStdString();
    }
    EXPECT_EQ(ondel::CaptureKeys::hint(defaults), "Draw Ctrl+Alt+Shift+D · Pin Ctrl+Alt+Shift+N · Laser Ctrl+Alt+Shift+L");
}

TEST(CaptureKeys, TheEngineSettingsOfferTheKeysAndTakeOnlyCombinationsThatCanServe) {
    EngineProcess engine{EngineProcess::Options{.soundServer = false}};
    ASSERT_TRUE(engine.start());
    const auto pen = setting(engine, "capture.draw_keys");
    ASSERT_TRUE(pen.has_value());
    EXPECT_EQ(pen->value, OndelSettingValue::string("Ctrl+Alt+Shift+D"));
    EXPECT_TRUE(pen->choices.isEmpty()); // a text field
    EXPECT_TRUE(pen->writable);
    EXPECT_EQ(setting(engine, "capture.follow_camera")->value, OndelSettingValue::boolean(true));

    // One case for each reason: unreadable text, no modifier, keys of another tool, and keys the
    // desktop uses.
    struct Case {
        const char* key;
        const char* text;
        const char* message;
    } refused[] = {
        {"capture.draw_keys", "Wobble", "\"Wobble\" names no key combination."},
        {"capture.draw_keys", "D", "D needs Ctrl, Alt, Shift or Super with it."},
        {"capture.pin_keys", "Ctrl+Alt+Shift+D", "Ctrl+Alt+Shift+D already serves draw."},
        {"capture.laser_keys", "Ctrl+Alt+T", "Ctrl+Alt+T is taken: the desktop uses it for opening a terminal."},
    };
    for (const Case& c : refused) {
        const auto result = set(engine, c.key, c.text);
        ASSERT_FALSE(result.has_value()) << c.text;
        EXPECT_EQ(result.error(), OndelClientError::refused("invalid-value", c.message)) << c.text;
    }
    // The refused Ctrl+Alt+T left the earlier value in place.
    EXPECT_EQ(setting(engine, "capture.laser_keys")->value, OndelSettingValue::string("Ctrl+Alt+Shift+L"));

    // The spaces around the text are dropped: after the restart it reads back as Super+Alt+L.
    ASSERT_TRUE(set(engine, "capture.laser_keys", " Super+Alt+L "));
    ASSERT_EQ(engine.terminate(), 0);
    ASSERT_TRUE(engine.start());
    EXPECT_EQ(setting(engine, "capture.laser_keys")->value, OndelSettingValue::string("Super+Alt+L"));
}

} // namespace
