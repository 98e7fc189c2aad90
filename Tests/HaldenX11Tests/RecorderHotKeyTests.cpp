// Shortcut recorders on this test's X server: a recording one takes the keys of a combination a global hot key
// holds, and the keys of Shift with a digit as a person presses them.
#include "AITextProcessingX11Tests/X11Desktop.h"
#include "Halden/Coordinator/ModuleCoordinator.h"
#include "Halden/Coordinator/ModuleTable.h"
#include "Halden/Settings/SearchFieldView.h"
#include "Halden/Settings/ShortcutRecorderView.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/Shortcuts/KeyCode.h"
#include "Platform/KeyPoster.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/X11/X11Platform.h"
#include "Support/FakeModule.h"
#include "Support/NotificationRecorder.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

// One module with one hot key runs under a coordinator while a recorder in a plain window records
// the same combination. The shared log tells whether the hot key fired, and it is read three
// times: before the recording, where the entry must appear, during it, where it must not, and
// afterwards, where it must appear again.
TEST(RecorderHotKeys, RecordingTakesTheHeldCombinationAndTheHotKeyStaysQuiet) {
    installX11PlatformBackends(PlatformRegistry::shared());
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    config.updateConfig([](HaldenConfig& c) { c.windowManagement.enabled = true; });
    auto log = std::make_shared<QStringList>();
    // Left-hand modifiers for the binding and the posted strokes; the recorder is expected to
    // report them without a side, as control and option.
    const ModifierSet controlOption = ModifierSet::leftControl | ModifierSet::leftOption;
    ModuleCoordinator coordinator(
        config,
        [&](const QString& id) -> std::shared_ptr<HaldenModule> {
            // Other ids get no module, so only the fake one below can write to the log.
            if (id != "windowManagement") return nullptr;
            auto m = std::make_shared<FakeModule>(id, ModuleTable::row(id)->displayName, log);
            m->bindings = {{"window.left", id, "Left Half", KeyCode::k, controlOption, ModifierMatchStrategy::exact}};
            return m;
        },
        ModuleCoordinator::Environment::standard());
    coordinator.start();
    auto poster = PlatformRegistry::shared().get<KeyPoster>();
    ASSERT_NE(poster, nullptr);
    // The hot key is live before recording.
    ASSERT_TRUE(poster->postKeyStroke(KeyCode::k, controlOption.rawValue).has_value());
    ASSERT_TRUE(waitUntil([&] { return log->contains("handle:windowManagement:window.left"); }, 5000));
    // Emptied so that a later entry can only come from a later stroke; the check for silence below
    // would otherwise find this one.
    log->clear();

    // The recorder reads and stores its value through callbacks that hold these two by reference.
    // Declared before the window, they outlive the recorder it owns.
    std::optional<quint16> key;
    ModifierSet mods;
    QWidget window;
    auto* recorder = new ShortcutRecorderView([&] { return key; }, [&] { return mods; },
                                              [&](std::optional<quint16> k, ModifierSet m) {
                                                  key = k;
                                                  mods = m;
                                              },
                                              {}, &window);
    window.resize(240, 60);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    // Has to exist before the recording starts, or the begin notification is missed.
    NotificationRecorder notes;
    recorder->startRecording();
    QTest::qWait(100);

    ASSERT_TRUE(poster->postKeyStroke(KeyCode::k, controlOption.rawValue).has_value());
    // The combination is only pending here; the wait on key after Enter is what shows that it was
    // stored.
    ASSERT_TRUE(waitUntil([&] { return recorder->pendingKeyCode() == quint16(KeyCode::k); }, 5000));
    EXPECT_EQ(recorder->pendingModifiers(), ModifierSet::control | ModifierSet::option);
    ASSERT_TRUE(poster->postKeyStroke(36, 0).has_value()); // Enter confirms
    ASSERT_TRUE(waitUntil([&] { return key.has_value(); }, 5000));
    EXPECT_EQ(key, quint16(KeyCode::k));
    EXPECT_EQ(mods, ModifierSet::control | ModifierSet::option);
    EXPECT_FALSE(recorder->isRecording());
    // A hot key that fires after all may arrive late, and an absence can't be waited for, so the
    // event loop runs 300 ms more before the log is read.
    QTest::qWait(300);
    EXPECT_FALSE(log->contains("handle:windowManagement:window.left"));
    // Begin and end bracket the recording, once each.
    QStringList bracket;
    for (const QString& n : notes.names)
        if (n == Notifications::shortcutRecordingDidBegin || n == Notifications::shortcutRecordingDidEnd) bracket << n;
    // Comparing whole lists checks count and order together: a lone begin fails, and so does
    // begin, end, begin.
    EXPECT_EQ(bracket, (QStringList{Notifications::shortcutRecordingDidBegin, Notifications::shortcutRecordingDidEnd}));

    // After the recording the hot key works again.
    ASSERT_TRUE(poster->postKeyStroke(KeyCode::k, controlOption.rawValue).has_value());
    // The check above found no such entry since the log was emptied, so one found now comes from a
    // stroke after it.
    EXPECT_TRUE(waitUntil([&] { return log->contains("handle:windowManagement:window.left"); }, 5000));

    // Stopped while the backends are still registered. The registry is shared by the whole
    // process, so clearing it keeps them out of the next test.
    coordinator.stop();
    PlatformRegistry::shared().clear();
}

// The settings search's recorder, pressed Ctrl+Shift+3 (X11 reports "#" for the key): searches for the 3 key with
// Ctrl and Shift at once.
TEST(RecorderHotKeys, CtrlShiftAndADigitRecordTheDigitsKey) {
    installX11PlatformBackends(PlatformRegistry::shared());
    // X11 keysyms: left Shift, and the digit by its character code. The unshifted symbol names the
    // key, although Shift turns its press into "#".
    constexpr unsigned long shiftL = 0xffe1, digit3 = 0x33;
    QWidget window;
    auto* search = new SearchFieldView(&window);
    window.resize(320, 120);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    QList<std::pair<std::optional<quint16>, ModifierSet>> edited;
    QObject::connect(search, &SearchFieldView::shortcutEdited, search,
                     [&](std::optional<quint16> key, ModifierSet modifiers) { edited.append({key, modifiers}); });
    search->recorder()->startRecording();
    QTest::qWait(100); // the keyboard grab is in place

    // Both modifiers go down before the digit and come up after it in the second call, so the
    // digit is pressed and released with both held.
    X11Desktop::fakeKeys({X11Desktop::controlL, shiftL, digit3}, true);
    QTest::qWait(80); // held as a person holds them
    X11Desktop::fakeKeys({digit3, shiftL, X11Desktop::controlL}, false);
    ASSERT_TRUE(waitUntil([&] { return !edited.isEmpty(); }, 5000)) << search->recorder()->text().toStdString();
    // A single entry with both modifiers: Ctrl and Shift reported one after the other would not
    // match.
    EXPECT_EQ(edited, (QList<std::pair<std::optional<quint16>, ModifierSet>>{{KeyCode::three, ModifierSet::control | ModifierSet::shift}}));
    EXPECT_EQ(search->recorder()->text(), "Ctrl+Shift+3");
    EXPECT_FALSE(search->recorder()->isRecording());
    PlatformRegistry::shared().clear();
}
