// The shortcut recorder's key handling: staging, Enter/Esc/Backspace, conflicts, fixed-key recorders.
#include "Halden/Settings/ShortcutHintPanel.h"
#include "Halden/Settings/ShortcutRecorderView.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/Shortcuts/KeyCode.h"
#include "Platform/PlatformRegistry.h"
#include "Support/FakeGlobalHotKeys.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTest>

namespace {

struct Press {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

struct Write {
    std::optional<quint16> keyCode;
    ModifierSet modifiers;
    bool operator==(const Write&) const = default;
};

struct Harness {
    std::optional<quint16> key = KeyCode::space;
    ModifierSet mods = ModifierSet::option;
    QList<Write> writes;
    QStringList posted;
    QObject context;
    ShortcutRecorderView recorder;

    explicit Harness(std::function<bool(quint16, ModifierSet)> conflict = {})
        : recorder([this] { return key; }, [this] { return mods; },
                   [this](std::optional<quint16> k, ModifierSet m) {
                       writes.append({k, m});
                       key = k;
                       mods = m;
                   },
                   std::move(conflict)) {
        NotificationCenter::shared().observe(Notifications::shortcutRecordingDidBegin, &context,
                                             [this](const QVariantMap&) { posted << "begin"; });
        NotificationCenter::shared().observe(Notifications::shortcutRecordingDidEnd, &context,
                                             [this](const QVariantMap&) { posted << "end"; });
    }
    void press(const Press& p) {
        QKeyEvent event(QEvent::KeyPress, p.key, p.modifiers);
        QCoreApplication::sendEvent(&recorder, &event);
    }
};

const ModifierSet bothSuper = ModifierSet::command;

TEST(ShortcutRecorder, KeyTable) {
    const auto comma = [](quint16 k, ModifierSet) { return k == KeyCode::comma; };
    const struct {
        const char* label;
        std::optional<QString> fixedKeyLabel;
        std::function<bool(quint16, ModifierSet)> conflict;
        QList<Press> presses;
        QList<Write> writes;
        bool recording;
        QString text; // the control's text afterwards
    } cases[] = {
        {"enter with nothing staged cancels", {}, {}, {{Qt::Key_Return}}, {}, false, "Alt+Space"},
        {"stage then enter records side-normalised", {}, {},
         {{Qt::Key_K, Qt::MetaModifier}, {Qt::Key_Return}}, {{KeyCode::k, bothSuper}}, false, "Super+K"},
        {"staged only", {}, {}, {{Qt::Key_K, Qt::MetaModifier}}, {}, true, "Super+K"},
        {"super+enter confirms", {}, {}, {{Qt::Key_J, Qt::ControlModifier}, {Qt::Key_Return, Qt::MetaModifier}},
         {{KeyCode::j, ModifierSet::control}}, false, "Ctrl+J"},
        {"shift+backspace clears a staged one", {}, {}, {{Qt::Key_J}, {Qt::Key_Backspace, Qt::ShiftModifier}},
         {{std::nullopt, {}}}, false, "Click to record"},
        {"alt+esc cancels", {}, {}, {{Qt::Key_J}, {Qt::Key_Escape, Qt::AltModifier}}, {}, false, "Alt+Space"},
        {"tab is staged", {}, {}, {{Qt::Key_Tab}}, {}, true, "Tab"},
        {"space is staged", {}, {}, {{Qt::Key_Space, Qt::ShiftModifier}}, {}, true, "Shift+Space"},
        {"keypad enter is an ordinary key", {}, {}, {{Qt::Key_Enter, Qt::KeypadModifier}, {Qt::Key_Return}},
         {{quint16(76), {}}}, false, "" /* no name: no cap */},
        {"forward delete is an ordinary key", {}, {}, {{Qt::Key_Delete, Qt::ControlModifier}}, {}, true, "Ctrl+Delete"},
        {"a lone modifier shows nothing", {}, {}, {{Qt::Key_Shift, Qt::ShiftModifier}}, {}, true, "Type shortcut…"},
        {"conflict blocks enter", {}, comma, {{Qt::Key_Comma, Qt::AltModifier}, {Qt::Key_Return}}, {}, true, "Alt+,"},
        {"a later free press records", {}, comma,
         {{Qt::Key_Comma, Qt::AltModifier}, {Qt::Key_Return}, {Qt::Key_Period, Qt::AltModifier}, {Qt::Key_Return}},
         {{KeyCode::period, ModifierSet::option}}, false, "Alt+."},
        {"fixed key ignores bare keys", QStringLiteral("1…9"), {}, {{Qt::Key_5}}, {}, true, "Type shortcut…"},
        {"fixed key records modifiers", QStringLiteral("1…9"), {},
         {{Qt::Key_5, Qt::ControlModifier | Qt::ShiftModifier}},
         {}, true, "Ctrl+Shift+1…9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Harness h(c.conflict);
        h.recorder.setFixedKeyLabel(c.fixedKeyLabel);
        h.recorder.startRecording();
        for (const Press& p : c.presses) h.press(p);
        EXPECT_EQ(h.writes, c.writes);
        EXPECT_EQ(h.recorder.isRecording(), c.recording);
        EXPECT_EQ(h.recorder.text(), c.text);
        // Each recording is bracketed once.
        EXPECT_EQ(h.posted, c.recording ? QStringList{"begin"} : QStringList({"begin", "end"}));
        EXPECT_EQ(ShortcutHintPanel::current() != nullptr, c.recording);
        h.recorder.cancelRecording();
        EXPECT_EQ(ShortcutHintPanel::current(), nullptr);
    }
}

TEST(ShortcutRecorder, StagedTextNamesNamelessKeysAndShowsTheConflict) {
    Harness h([](quint16, ModifierSet) { return true; });
    h.recorder.startRecording();
    h.press({Qt::Key_Enter, Qt::KeypadModifier});
    EXPECT_EQ(h.recorder.pendingText(), "Key(76)");
    EXPECT_TRUE(h.recorder.pendingConflict());
    EXPECT_EQ(h.recorder.pendingKeyCode(), quint16(76));
    h.press({Qt::Key_Backspace});
    EXPECT_EQ(h.writes, QList<Write>({{std::nullopt, {}}}));
    EXPECT_FALSE(h.recorder.pendingConflict());
    EXPECT_EQ(h.recorder.pendingKeyCode(), std::nullopt);
}

// A combination the desktop keeps for itself is flagged, never blocks Enter, and fixed-key recorders never warn.
TEST(ShortcutRecorder, SystemShortcutsWarnButMayBeConfirmed) {
    auto hotKeys = std::make_shared<FakeGlobalHotKeys>();
    hotKeys->systemShortcuts.insert({KeyCode::space, FakeGlobalHotKeys::kinds(ModifierSet::command.rawValue)});
    PlatformRegistry::shared().set<GlobalHotKeys>(hotKeys);
    Harness h;
    h.recorder.startRecording();
    h.press({Qt::Key_Space, Qt::MetaModifier});
    ASSERT_TRUE(h.recorder.pendingWarning().has_value());
    EXPECT_EQ(h.recorder.pendingText(), "Super+Space — the system already uses it");
    h.press({Qt::Key_K, Qt::MetaModifier}); // a later press replaces the warning too
    EXPECT_FALSE(h.recorder.pendingWarning().has_value());
    h.press({Qt::Key_Space, Qt::MetaModifier});
    h.press({Qt::Key_Return});
    EXPECT_EQ(h.writes, QList<Write>({{quint16(KeyCode::space), bothSuper}}));
    EXPECT_FALSE(h.recorder.isRecording());

    Harness fixed;
    fixed.recorder.setFixedKeyLabel(QStringLiteral("1–9"));
    fixed.recorder.startRecording();
    fixed.press({Qt::Key_Space, Qt::MetaModifier});
    EXPECT_FALSE(fixed.recorder.pendingWarning().has_value());
    fixed.recorder.cancelRecording();
    PlatformRegistry::shared().reset<GlobalHotKeys>();
}

TEST(ShortcutRecorder, SizesAndCaps) {
    Harness h;
    h.key.reset();
    h.recorder.refresh();
    EXPECT_GE(h.recorder.sizeHint().width(), 80);
    EXPECT_EQ(h.recorder.sizeHint().height(), 28);
    h.key = KeyCode::k;
    h.mods = {};
    h.recorder.refresh();
    EXPECT_GE(h.recorder.sizeHint().width(), 40);
    EXPECT_EQ(h.recorder.keyCapLabels(KeyCode::k, ModifierSet::leftCommand | ModifierSet::option),
              QStringList({"Alt", "LSuper", "K"}));
    EXPECT_EQ(h.recorder.keyCapLabels(quint16(105), ModifierSet::command), QStringList{"Super"});
    EXPECT_EQ(ModifierDisplayHelper::displayString(122, ModifierSet::rightControl), "RCtrl+F1");
    EXPECT_EQ(ModifierDisplayHelper::displayString(105, ModifierSet::command), "Super+Key(105)");
}

TEST(ShortcutRecorder, LosingFocusOrHidingCancelsOnce) {
    Harness h;
    QWidget window;
    h.recorder.setParent(&window);
    window.show();
    h.recorder.startRecording();
    h.press({Qt::Key_J});
    h.recorder.hide();
    EXPECT_FALSE(h.recorder.isRecording());
    EXPECT_TRUE(h.writes.isEmpty());
    EXPECT_EQ(h.posted, QStringList({"begin", "end"}));
    h.recorder.setParent(nullptr);
}

} // namespace
