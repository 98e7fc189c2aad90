// The shortcut recorder's key handling: staging, Enter/Esc/Backspace, conflicts, fixed-key recorders.
#include "Halden/Settings/ShortcutHintPanel.h"
#include "Halden/Settings/ShortcutRecorderView.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/Shortcuts/KeyCode.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "Platform/PlatformRegistry.h"
#include "Support/FakeGlobalHotKeys.h"
#include "Support/FakeKeyboardMap.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTest>

#include <memory>

namespace {

// One key press as a table row can spell it. The native fields stay 0 unless a test is about the
// symbol X11 sends for a shifted key.
struct Press {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    quint32 scanCode = 0; // X11's key code
    quint32 keysym = 0;   // X11's symbol of the shift level pressed
};

// One call of the recorder's writer. An empty key code with no modifiers is a cleared shortcut;
// the defaulted comparison lets whole lists of writes be compared at once.
struct Write {
    std::optional<quint16> keyCode;
    ModifierSet modifiers;
    bool operator==(const Write&) const = default;
};

// A recorder bound to plain fields instead of a configuration. It starts at Alt+Space, the text
// the tables expect after a cancel. The recorder's callbacks capture this and use the fields above
// it, so it is declared last and destroyed first.
struct Harness {
    std::optional<quint16> key = KeyCode::space;
    ModifierSet mods = ModifierSet::option;
    QList<Write> writes;
    QStringList posted;
    QObject context;
    ShortcutRecorderView recorder;

    explicit Harness(ShortcutRecorderView::ConflictCheck conflict = {})
        : recorder([this] { return key; }, [this] { return mods; },
                   [this](std::optional<quint16> k, ModifierSet m) {
                       // Besides logging the call, the new value is stored where the getters read
                       // it, so the control shows it afterwards: Super+K then Enter logs one write
                       // and leaves the text at "Super+K".
                       writes.append({k, m});
                       key = k;
                       mods = m;
                   },
                   std::move(conflict)) {
        // The notification center is shared by the whole process, so the observers are tied to
        // context, which belongs to this harness.
        NotificationCenter::shared().observe(Notifications::shortcutRecordingDidBegin, &context,
                                             [this](const QVariantMap&) { posted << "begin"; });
        NotificationCenter::shared().observe(Notifications::shortcutRecordingDidEnd, &context,
                                             [this](const QVariantMap&) { posted << "end"; });
    }
    // Sends the event straight to the recorder and returns after it is handled. No focus is
    // needed, and the next expectation already sees the result.
    void press(const Press& p) {
        QKeyEvent event(QEvent::KeyPress, p.key, p.modifiers, p.scanCode, p.keysym, 0);
        QCoreApplication::sendEvent(&recorder, &event);
    }
};

// The set without a left or right side. A Qt press with MetaModifier says nothing about sides, and
// this is what the recorder is expected to write for it.
const ModifierSet bothSuper = ModifierSet::command;

TEST(ShortcutRecorder, KeyTable) {
    // Looks at the key alone, so a comma conflicts whatever modifiers come with it, while a period
    // is free.
    const auto comma = [](quint16 k, ModifierSet) {
        return k == KeyCode::comma ? std::optional<QString>("Improve Text") : std::nullopt;
    };
    // Each row plays its presses on a fresh recorder. In "a later free press records", Alt+comma
    // is staged but its conflict makes Enter do nothing; Alt+period then replaces it and the
    // second Enter writes, so two Enters give one write. Keypad Enter does not confirm either: it
    // is staged as key 76, and the main Return after it confirms.
    const struct {
        const char* label;
        std::optional<QString> fixedKeyLabel;
        ShortcutRecorderView::ConflictCheck conflict;
        QList<Press> presses;
        QList<Write> writes;
        bool recording;
        // While recording this is the staged combination, or the prompt if nothing is staged;
        // afterwards it is the stored binding, so a cancelled row reads "Alt+Space" again.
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
        {"keypad enter is an ordinary key", {}, {},
         {{Qt::Key_Enter, Qt::KeypadModifier | Qt::ControlModifier}, {Qt::Key_Return}},
         {{quint16(76), ModifierSet::control}}, false, "Ctrl" /* the key has no name: no cap */},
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
        // An empty label leaves an ordinary recorder. With a label, the text shows the label in
        // place of the pressed key: Ctrl+Shift+5 reads "Ctrl+Shift+1…9".
        h.recorder.setFixedKeyLabel(c.fixedKeyLabel);
        h.recorder.startRecording();
        for (const Press& p : c.presses) h.press(p);
        EXPECT_EQ(h.writes, c.writes);
        EXPECT_EQ(h.recorder.isRecording(), c.recording);
        EXPECT_EQ(h.recorder.text(), c.text);
        // Each recording is bracketed once.
        EXPECT_EQ(h.posted, c.recording ? QStringList{"begin"} : QStringList({"begin", "end"}));
        // The hint panel is reached through a static accessor, so it must be there exactly while a
        // recording runs.
        EXPECT_EQ(ShortcutHintPanel::current() != nullptr, c.recording);
        // Rows that end while still recording would leave their panel open for the next row. For
        // rows that have already finished, the call must be harmless.
        h.recorder.cancelRecording();
        EXPECT_EQ(ShortcutHintPanel::current(), nullptr);
    }
}

// Shift with a digit or punctuation key as X11 delivers it (the shifted symbol: "#" for Shift+3) records the key
// itself, through the installed keyboard map, in every kind of recorder.
TEST(ShortcutRecorder, ShiftWithADigitOrPunctuationRecordsTheKey) {
    auto keyboard = std::make_shared<FakeKeyboardMap>();
    // Maps an X11 key code to the symbol of the key without Shift. Shift+3 arrives as "#" (0x23)
    // with key code 12; looking up 12 gives 0x33, the digit 3, and that is the key recorded.
    keyboard->keys = {{10, 0x31}, {12, 0x33}, {21, 0x3d}, {61, 0x2f}}; // 1, 3, =, / of a US keyboard
    // The registry is shared by all tests in the process, so the fake is taken out again at the
    // end of this one.
    PlatformRegistry::shared().set<KeyboardMap>(keyboard);
    const Qt::KeyboardModifiers ctrlShift = Qt::ControlModifier | Qt::ShiftModifier;
    const ModifierSet bothCtrlShift = ModifierSet::control | ModifierSet::shift;
    const struct {
        const char* label;
        Press press;
        Write written;
        QString text;
    } cases[] = {
        {"ctrl+shift+3", {Qt::Key_NumberSign, ctrlShift, 12, 0x23}, {KeyCode::three, bothCtrlShift}, "Ctrl+Shift+3"},
        {"ctrl+shift+=", {Qt::Key_Plus, ctrlShift, 21, 0x2b}, {24, bothCtrlShift}, "Ctrl+Shift+="},
        {"super+shift+/", {Qt::Key_Question, Qt::MetaModifier | Qt::ShiftModifier, 61, 0x3f},
         {44, ModifierSet::command | ModifierSet::shift}, "Shift+Super+/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Harness h;
        h.recorder.startRecording();
        h.press(c.press);
        // Checked before Enter: the staged text must already name the key itself, "3" and not "#".
        EXPECT_EQ(h.recorder.pendingText(), c.text);
        h.press({Qt::Key_Return});
        EXPECT_EQ(h.writes, QList<Write>{c.written});
    }
    const Press ctrlShiftOne{Qt::Key_Exclam, ctrlShift, 10, 0x21};
    { // the settings search's: at once
        Harness search;
        search.recorder.setRecordsGlobalCombination(false);
        // With this set the first combination is written at once, so the test sends no Enter and
        // still expects one write and a finished recording.
        search.recorder.setTakesFirstCombination(true);
        search.recorder.startRecording();
        search.press(ctrlShiftOne);
        EXPECT_EQ(search.writes, QList<Write>({{KeyCode::one, bothCtrlShift}}));
        EXPECT_FALSE(search.recorder.isRecording());
    }
    { // a numbered family's (Paste Entry's Ctrl+Shift+1–9): its modifiers
        Harness family;
        family.recorder.setFixedKeyLabel(QStringLiteral("1–9"));
        family.recorder.startRecording();
        family.press(ctrlShiftOne);
        // The digit is shown as the family's label, yet the write after Enter still carries the
        // key that was pressed, here 1.
        EXPECT_EQ(family.recorder.pendingText(), "Ctrl+Shift+1–9");
        family.press({Qt::Key_Return});
        EXPECT_EQ(family.writes, QList<Write>({{KeyCode::one, bothCtrlShift}}));
    }
    PlatformRegistry::shared().reset<KeyboardMap>();
}

TEST(ShortcutRecorder, StagedTextNamesNamelessKeysAndShowsTheConflict) {
    // Every combination conflicts here, so whatever is staged should report one.
    Harness h([](quint16, ModifierSet) { return std::optional<QString>("Left Half"); });
    h.recorder.startRecording();
    h.press({Qt::Key_Enter, Qt::KeypadModifier});
    // The staged text spells out a key that has no name, whereas the control's own text gives it
    // no cap, as the keypad row of the key table shows.
    EXPECT_EQ(h.recorder.pendingText(), "Key(76)");
    EXPECT_TRUE(h.recorder.pendingConflict());
    EXPECT_EQ(h.recorder.pendingKeyCode(), quint16(76));
    // Backspace is not held up by the conflict. It writes the cleared shortcut and empties the
    // staged key and its conflict as well.
    h.press({Qt::Key_Backspace});
    EXPECT_EQ(h.writes, QList<Write>({{std::nullopt, {}}}));
    EXPECT_FALSE(h.recorder.pendingConflict());
    EXPECT_EQ(h.recorder.pendingKeyCode(), std::nullopt);
}

// Every refusal says why under the field, Enter never confirms it, and a search recorder takes any key.
TEST(ShortcutRecorder, RefusalsSayWhyAndBlockEnter) {
    auto hotKeys = std::make_shared<FakeGlobalHotKeys>();
    // Makes the desktop hold Super+Space. That combination has a modifier strong enough for a
    // global shortcut, so the refusal can come only from this entry.
    hotKeys->systemShortcuts.insert({KeyCode::space, FakeGlobalHotKeys::kinds(ModifierSet::command.rawValue)});
    PlatformRegistry::shared().set<GlobalHotKeys>(hotKeys);
    const auto usedByImproveText = [](quint16 k, ModifierSet m) {
        return k == KeyCode::i && m.abstractTypes() == ModifierSet::control.abstractTypes() ? std::optional<QString>("Improve Text")
                                                                                              : std::nullopt;
    };
    // A global shortcut needs Ctrl, Alt or Super, with two exceptions seen in the rows: function
    // keys pass alone or with Shift, and an arrow passes with Shift but not bare. The last two
    // rows repeat refused combinations with global off, where they are accepted.
    const struct {
        const char* label;
        Press press;
        bool global;
        std::optional<QString> reason;
    } cases[] = {
        {"shift and a letter", {Qt::Key_A, Qt::ShiftModifier}, true, "Add Ctrl, Alt or Super"},
        {"a bare letter", {Qt::Key_A}, true, "Add Ctrl, Alt or Super"},
        {"a bare digit", {Qt::Key_5}, true, "Add Ctrl, Alt or Super"},
        {"shift and space", {Qt::Key_Space, Qt::ShiftModifier}, true, "Add Ctrl, Alt or Super"},
        {"a bare arrow", {Qt::Key_Left}, true, "Add Ctrl, Alt or Super"},
        {"shift and an arrow", {Qt::Key_Left, Qt::ShiftModifier}, true, std::nullopt},
        {"a function key alone", {Qt::Key_F5}, true, std::nullopt},
        {"shift and a function key", {Qt::Key_F8, Qt::ShiftModifier}, true, std::nullopt},
        {"ctrl and a letter", {Qt::Key_A, Qt::ControlModifier}, true, std::nullopt},
        {"alt and a letter", {Qt::Key_A, Qt::AltModifier}, true, std::nullopt},
        {"super and a letter", {Qt::Key_A, Qt::MetaModifier}, true, std::nullopt},
        {"taken by an action", {Qt::Key_I, Qt::ControlModifier}, true, "Used by Improve Text"},
        {"held by the desktop", {Qt::Key_Space, Qt::MetaModifier}, true, "Held by the desktop"},
        {"a search takes shift and a letter", {Qt::Key_A, Qt::ShiftModifier}, false, std::nullopt},
        {"a search takes what the desktop holds", {Qt::Key_Space, Qt::MetaModifier}, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A search recorder gets no conflict check at all, so its rows depend on the global switch
        // alone.
        Harness h(c.global ? ShortcutRecorderView::ConflictCheck(usedByImproveText) : ShortcutRecorderView::ConflictCheck());
        h.recorder.setRecordsGlobalCombination(c.global);
        // Measured before recording starts, so the comparison below shows the 16 pixels added by
        // the reason line and nothing else.
        const int restHeight = h.recorder.sizeHint().height();
        h.recorder.startRecording();
        h.press(c.press);
        // The same reason must reach the staged state, the line under the field and the accessible
        // description, which is empty when the combination is accepted.
        EXPECT_EQ(h.recorder.pendingRefusal(), c.reason);
        EXPECT_EQ(h.recorder.reason(), c.reason);
        EXPECT_EQ(h.recorder.accessibleDescription(), c.reason.value_or(QString()));
        // The reason takes a line under the field.
        EXPECT_EQ(h.recorder.sizeHint().height(), c.reason ? restHeight + 16 : restHeight);
        h.press({Qt::Key_Return});
        // Enter on a refused combination keeps the recording open and writes nothing; on an
        // accepted one it ends the recording with one write.
        EXPECT_EQ(h.recorder.isRecording(), c.reason.has_value());
        EXPECT_EQ(h.writes.size(), c.reason ? 0 : 1);
        h.recorder.cancelRecording();
        EXPECT_EQ(h.recorder.reason(), std::nullopt); // Esc or cancel leaves nothing behind
    }
    PlatformRegistry::shared().reset<GlobalHotKeys>();
}

TEST(ShortcutRecorder, FamiliesNeedCtrlAltOrSuperToo) {
    Harness fixed;
    fixed.recorder.setFixedKeyLabel(QStringLiteral("1–9"));
    fixed.recorder.startRecording();
    // Shift does not count as enough for a family either. Unlike a bare 5, which a fixed-key
    // recorder ignores, this press is staged and gets a reason.
    fixed.press({Qt::Key_5, Qt::ShiftModifier});
    EXPECT_EQ(fixed.recorder.pendingRefusal(), "Add Ctrl, Alt or Super");
    // The new press replaces the refused one, and its reason goes with it.
    fixed.press({Qt::Key_5, Qt::ControlModifier});
    EXPECT_EQ(fixed.recorder.pendingRefusal(), std::nullopt);
    fixed.recorder.cancelRecording();
}

// Leaving the field (a click on Save, another window) with a staged combination saves nothing and says so until
// the next recording or write.
TEST(ShortcutRecorder, LeavingWithAStagedCombinationSaysItWasNotSaved) {
    const struct {
        const char* label;
        Press press;
        QString reason;
    } cases[] = {
        {"refused", {Qt::Key_A, Qt::ShiftModifier}, "Not saved: Add Ctrl, Alt or Super"},
        {"not confirmed", {Qt::Key_A, Qt::ControlModifier}, "Not saved: press Enter to confirm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Harness h;
        h.recorder.startRecording();
        h.press(c.press);
        // A focus event sent by hand has the recorder handle the loss without a real window or
        // focus change.
        QFocusEvent focusOut(QEvent::FocusOut, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(&h.recorder, &focusOut);
        EXPECT_FALSE(h.recorder.isRecording());
        EXPECT_TRUE(h.writes.isEmpty());
        EXPECT_EQ(h.recorder.text(), "Alt+Space"); // the old binding, and the reason beside it
        // A refused combination keeps its own reason behind "Not saved: ", while one that could
        // have been recorded is told that Enter was missing.
        EXPECT_EQ(h.recorder.unsavedReason(), c.reason);
        EXPECT_EQ(h.recorder.reason(), c.reason);
        h.recorder.startRecording(); // the next recording starts clean
        EXPECT_EQ(h.recorder.reason(), std::nullopt);
        h.press({Qt::Key_K, Qt::AltModifier});
        h.press({Qt::Key_Return});
        EXPECT_EQ(h.recorder.unsavedReason(), std::nullopt);
    }
}

TEST(ShortcutHintPanel, SitsNextToTheFieldInsideTheWorkArea) {
    using Side = ShortcutHintPanel::Side;
    const QRect area(0, 0, 1920, 1050);
    const QSize panel(300, 34);
    const QRect window(400, 200, 880, 640);
    // The expected points follow from a 6 pixel gap. Above: x = 1000 + 120 - 300 = 820 and y = 500
    // - 34 - 6 = 460. With the field at y = 10 that would be -30, so the panel goes below, at 10 +
    // 28 + 6 = 44. At the right, 1900 + 120 - 300 = 1720 is pulled back to 1920 - 300 = 1620.
    const struct {
        const char* label;
        QRect field;
        Side side;
        // An empty rectangle means there is no window to stay inside. In the row for Side::below,
        // aligning right edges would give x = 228, left of the window's 400, so the left edges are
        // aligned at 408.
        QRect window;
        QPoint expected;
    } cases[] = {
        {"above the field, right edges aligned", {1000, 500, 120, 28}, Side::above, window, {820, 460}},
        {"below when the top is too close", {1000, 10, 120, 28}, Side::above, {}, {820, 44}},
        {"pushed inside at the left", {20, 500, 120, 28}, Side::above, {}, {0, 460}},
        {"pushed inside at the right", {1900, 500, 120, 28}, Side::above, {}, {1620, 460}},
        // The settings search's recorder: the text field above it, the window's edge at its left.
        {"below it, left edges aligned inside the window", {408, 244, 120, 28}, Side::below, window, {408, 278}},
        {"above when the bottom is too close", {1000, 1010, 120, 28}, Side::below, {}, {820, 970}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QPoint at = ShortcutHintPanel::position(c.field, panel, area, c.side, c.window);
        EXPECT_EQ(at, c.expected);
        // The whole panel has to fit, not just its corner: at x = 1620 its 300 pixels end exactly
        // at the area's edge.
        EXPECT_TRUE(area.contains(QRect(at, panel)));
    }
}

TEST(ShortcutRecorder, SizesAndCaps) {
    Harness h;
    h.key.reset();
    // The harness fields were changed behind the recorder's back, so it has to read its getters
    // again before its size means anything.
    h.recorder.refresh();
    EXPECT_GE(h.recorder.sizeHint().width(), 80);
    EXPECT_EQ(h.recorder.sizeHint().height(), 28);
    h.key = KeyCode::k;
    h.mods = {};
    h.recorder.refresh();
    EXPECT_GE(h.recorder.sizeHint().width(), 40);
    // The caps come in display order, not in the order the set was written: Alt stands before
    // Super.
    EXPECT_EQ(h.recorder.keyCapLabels(KeyCode::k, ModifierSet::leftCommand | ModifierSet::option),
              QStringList({"Alt", "Super", "K"})); // one side reads as the word alone
    // Key 105 has no name, so it gets no cap and the modifier stands alone; the display string
    // below writes it as "Key(105)" instead.
    EXPECT_EQ(h.recorder.keyCapLabels(quint16(105), ModifierSet::command), QStringList{"Super"});
    EXPECT_EQ(ModifierDisplayHelper::displayString(122, ModifierSet::rightControl), "Ctrl+F1");
    EXPECT_EQ(ModifierDisplayHelper::displayString(105, ModifierSet::command), "Super+Key(105)");
}

TEST(ShortcutRecorder, LosingFocusOrHidingCancelsOnce) {
    Harness h;
    QWidget window;
    // Parented before the window is shown, so the recorder becomes visible with it and hide()
    // below is a real change.
    h.recorder.setParent(&window);
    window.show();
    h.recorder.startRecording();
    h.press({Qt::Key_J});
    h.recorder.hide();
    EXPECT_FALSE(h.recorder.isRecording());
    EXPECT_TRUE(h.writes.isEmpty());
    // Hiding may also take the focus away, so two causes can meet here; the recording must still
    // end once.
    EXPECT_EQ(h.posted, QStringList({"begin", "end"}));
    // The window is destroyed before the harness and deletes its children. The recorder is a
    // member of the harness, not a heap object, so it has to leave the window first.
    h.recorder.setParent(nullptr);
}

} // namespace

namespace {

// A screen reader hears what a recorder records before the combination: the row it sits in says what for, or the
// purpose given to it; the name follows the combination shown.
TEST(ShortcutRecorder, IsNamedForWhatItRecords) {
    std::optional<quint16> key = KeyCode::space;
    const ModifierSet mods = ModifierSet::control | ModifierSet::option;
    const auto make = [&] {
        // The getters capture by reference, so a later change of key shows up at the next
        // refresh().
        return new ShortcutRecorderView([&] { return key; }, [&] { return mods; }, [](std::optional<quint16>, ModifierSet) {});
    };
    ShortcutRecorderView* inRow = make();
    QNSettingsRow row(QStringLiteral("command"), std::nullopt, QStringLiteral("Toggle Command Palette"), std::nullopt, inRow);
    EXPECT_EQ(inRow->accessibleName(), "Toggle Command Palette shortcut: Ctrl+Alt+Space");
    // The modifiers are still set, but without a key there is no combination to read out, and the
    // name falls back to the caption.
    key.reset();
    inRow->refresh();
    EXPECT_EQ(inRow->accessibleName(), "Toggle Command Palette shortcut: Click to record");

    key = KeyCode::space;
    std::unique_ptr<ShortcutRecorderView> given(make());
    EXPECT_EQ(given->accessibleName(), QString()) << "nothing to say what for: Qt reads the caption";
    given->setPurpose(QStringLiteral("Global Shortcut"));
    EXPECT_EQ(given->accessibleName(), "Global Shortcut: Ctrl+Alt+Space") << "a purpose that says shortcut is not said twice";
}

} // namespace
