// The typing simulator on the test's own display with openbox: text typed into a window through XTEST, Escape
// taken by the monitor, our own Escape let through, Caps Lock left as it was, and the keyboard map as it was once
// a run ends.
#include "WritingTools/TypingSimulatorModule.h"

#include "HaldenCore/HUD/HaldenHUD.h"
#include "Platform/X11/X11KeyEventTaps.h"
#include "Platform/X11/X11TextTyper.h"
#include "Platform/X11/XcbXkb.h"
#include "Support/FakePasteboard.h"
#include "Support/OpenboxSession.h"
#include "Support/QtPrinters.h"
#include "Support/RecordingHUDPresenter.h"
#include "Support/TestFolders.h"
#include "WritingTools/EscapeKeyMonitor.h"
#include "X11Person.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

namespace {

// A text field that notes every Escape press it gets.
class TargetEdit : public QPlainTextEdit {
public:
    int escapes = 0;

protected:
    // The press is counted first and then still handed to the base class, because the base class
    // is what puts typed characters into the field that the tests compare.
    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) ++escapes;
        QPlainTextEdit::keyPressEvent(event);
    }
};

// The whole keyboard map of the display, as bytes.
QByteArray keyboardMap(xcb_connection_t* c) {
    // The keycode range of a display includes both ends, hence the + 1: a range of 8 to 255 is 248
    // keycodes, which still fits the one-byte count of the request.
    const xcb_setup_t* setup = xcb_get_setup(c);
    const int count = setup->max_keycode - setup->min_keycode + 1;
    XcbPtr<xcb_get_keyboard_mapping_reply_t> map(
        xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, setup->min_keycode, quint8(count)), nullptr));
    if (!map) return {};
    return QByteArray(reinterpret_cast<const char*>(xcb_get_keyboard_mapping_keysyms(map.get())),
                      int(xcb_get_keyboard_mapping_keysyms_length(map.get()) * sizeof(xcb_keysym_t)));
}

// Whether the keyboard's Lock modifier (Caps Lock) is locked on now.
bool capsLocked(xcb_connection_t* c) {
    // XKB requests need the extension to be agreed on for this connection first. The reply holds
    // nothing the check needs, so it goes into a temporary that frees it at the end of the
    // statement.
    XcbPtr<xcb_xkb_use_extension_reply_t>(xcb_xkb_use_extension_reply(c, xcb_xkb_use_extension(c, 1, 0), nullptr));
    XcbPtr<xcb_xkb_get_state_reply_t> state(xcb_xkb_get_state_reply(c, xcb_xkb_get_state(c, XCB_XKB_ID_USE_CORE_KBD), nullptr));
    // Looks at the locked modifiers rather than the effective ones, so a Lock modifier that is
    // merely held down does not count. Without a state reply the answer is false.
    return state && (state->lockedMods & XCB_MOD_MASK_LOCK);
}

// The fixture joins a real typer and real key taps with a fake pasteboard and a recorded HUD, so
// the keys travel through the X server while input text and messages stay in the test's hands.
// SetUp builds the module and gives the field the focus, typeAll makes one whole run, and person
// works through an X connection of its own.
class TypingSimulatorX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display";
        // The window manager must run before the field is shown, since activateWindow below asks
        // it for the focus.
        ASSERT_TRUE(wm.start());
        // With no countdown, no cleanup and no extra pauses, the field should receive the
        // pasteboard's text as it stands, and a run takes little more than its key gaps.
        settings.startCountdownSeconds = 0;
        settings.cleanTextBeforeTyping = false;
        settings.wordsPerMinute = 3000; // every gap at the floor of 60 ms
        settings.thinkingPauseChance = 0;
        settings.clausePauseMs = settings.sentencePauseMs = settings.paragraphPauseMs = 0;
        TypingSimulatorModule::Services s;
        s.pasteboard = pasteboard;
        s.typer = typer;
        s.taps = taps;
        s.canType = [] { return true; };
        // Hands out the fixture's settings as they are at the time of the call, so a test can
        // change typoRate or wordsPerMinute after the module has been built.
        s.settings = [this] { return settings; };
        s.cleanupRules = [] { return TextCleanupConfig(); };
        s.hud = &hud;
        // A fixed seed makes the random choices, such as where typos fall, repeatable from one
        // test run to the next.
        s.seed = [] { return std::optional<quint64>(11); };
        module = std::make_unique<TypingSimulatorModule>(s);

        edit.setWindowTitle("typing target");
        edit.resize(500, 300);
        edit.show();
        // Activation is asked for again on each poll, because a request made before the window
        // manager has taken up the new window can be lost. Keys sent through XTEST go to whatever
        // has the focus, so no test may start before this holds.
        ASSERT_TRUE(waitUntil([&] {
            edit.activateWindow();
            return QApplication::focusWidget() == &edit && edit.isActiveWindow();
        }, 10000));
    }
    void TearDown() override {
        // The module goes first, while the window manager and the objects it was given still
        // exist. After a skipped or failed SetUp this also runs, and resetting an empty pointer
        // does nothing.
        module.reset();
        wm.stop();
    }
    // Types the text and waits until the run is over.
    void typeAll(const QString& text) {
        edit.clear();
        pasteboard->setPlainText(text);
        module->start();
        // An ASSERT in this helper leaves the helper alone, not the calling test, which goes on to
        // its own comparison.
        ASSERT_TRUE(module->isRunning());
        ASSERT_TRUE(waitUntil([&] { return !module->isRunning(); }, 60000));
        // The run can end before Qt has handled the last key events, so the field gets two more
        // seconds. The result is dropped on purpose: the caller's EXPECT_EQ then shows the
        // differing text.
        waitUntil([&] { return edit.toPlainText() == text; }, 2000);
    }

    OpenboxSession wm;
    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    std::shared_ptr<X11TextTyper> typer = std::make_shared<X11TextTyper>();
    std::shared_ptr<X11KeyEventTaps> taps = std::make_shared<X11KeyEventTaps>();
    HaldenHUD hud;
    // Holds on to hud, so it has to be declared after it.
    RecordingHUDPresenter presenter{hud};
    TypingSimulatorConfig settings;
    std::unique_ptr<TypingSimulatorModule> module;
    TargetEdit edit;
    X11Person person;
};

TEST_F(TypingSimulatorX11, TheWindowEndsUpHoldingExactlyTheInputWithAndWithoutTypos) {
    // The samples mix plain ASCII, accented letters, symbols, an emoji with a skin tone (two code
    // points, four UTF-16 units) and the Return and Tab characters.
    const QStringList texts{QStringLiteral("Hello, world."), QString::fromUtf16(u"Grüße, Zoë — ¿qué?"),
                            QString::fromUtf16(u"€ 5 ½"), QString::fromUtf16(u"👍🏽 ok"), QStringLiteral("a\nb\tc")};
    const QByteArray mapBefore = keyboardMap(person.connection());
    for (double typoRate : {0.0, 0.03}) {
        settings.typoRate = typoRate;
        for (const QString& text : texts) {
            SCOPED_TRACE(text.toStdString() + " at typo rate " + std::to_string(typoRate));
            typeAll(text);
            EXPECT_EQ(edit.toPlainText(), text);
            EXPECT_EQ(presenter.messages.value(presenter.messages.size() - 1), "Typing complete");
        }
    }
    // Polled, since the restored map may reach the server a little after the run is reported as
    // over.
    EXPECT_TRUE(waitUntil([&] { return keyboardMap(person.connection()) == mapBefore; }, 2000))
        << "the spare keys are empty again";
    EXPECT_EQ(edit.escapes, 0);
}

TEST_F(TypingSimulatorX11, EscapeStopsTheRunAndNeverReachesTheWindowWhileOurOwnEscapeDoes) {
    settings.wordsPerMinute = 20; // slow enough to press keys in between
    const QByteArray mapBefore = keyboardMap(person.connection());
    pasteboard->setPlainText("a long text that is still being typed when Escape comes");
    module->start();
    // Two characters in the field prove that typing is under way, so the Escapes below meet a live
    // run.
    ASSERT_TRUE(waitUntil([&] { return edit.toPlainText().size() >= 2; }, 10000));

    module->escapeMonitor().postOwnEscape();
    ASSERT_TRUE(waitUntil([&] { return edit.escapes == 1; }, 3000)) << "our own Escape reaches the window";
    // A condition that is never true just keeps the event loop turning for 200 ms, time enough for
    // a mistaken stop to show up before isRunning is checked.
    waitUntil([] { return false; }, 200);
    EXPECT_TRUE(module->isRunning());

    person.tap(Keysym::escape);
    ASSERT_TRUE(waitUntil([&] { return !module->isRunning(); }, 3000));
    EXPECT_EQ(presenter.messages.value(presenter.messages.size() - 1), "Typing stopped");
    const QString typed = edit.toPlainText();
    // At the usual five characters a word, 20 words a minute is about 600 ms a character, so 800
    // ms gives a run that had not stopped time to add another one.
    waitUntil([] { return false; }, 800);
    EXPECT_EQ(edit.toPlainText(), typed) << "nothing typed after the stop";
    EXPECT_EQ(edit.escapes, 1) << "the user's Escape was swallowed";
    EXPECT_TRUE(waitUntil([&] { return keyboardMap(person.connection()) == mapBefore; }, 2000));

    person.tap(Keysym::escape);
    ASSERT_TRUE(waitUntil([&] { return edit.escapes == 2; }, 3000)) << "without a run Escape is the window's again";
}

TEST_F(TypingSimulatorX11, WithCapsLockOnTheWindowGetsTheSourceCaseAndTheLockStaysOn) {
    constexpr quint32 capsLock = 0xffe5;
    // A tap toggles the lock, so the test only makes sense if it starts with the lock off.
    ASSERT_FALSE(capsLocked(person.connection()));
    person.tap(capsLock);
    ASSERT_TRUE(waitUntil([&] { return capsLocked(person.connection()); }, 2000));
    // Both texts mix upper and lower case, so a lock that leaked into the typing would show in
    // either direction.
    for (const QString& text : {QStringLiteral("Hello, World. abc XYZ"), QString::fromUtf16(u"grüße ÜBER ß é ç Ø")}) {
        SCOPED_TRACE(text.toStdString());
        typeAll(text);
        EXPECT_EQ(edit.toPlainText(), text);
        EXPECT_TRUE(waitUntil([&] { return capsLocked(person.connection()); }, 2000)) << "Caps Lock is on again after the run";
    }
    person.tap(capsLock); // the display's next test starts with the lock off
    EXPECT_TRUE(waitUntil([&] { return !capsLocked(person.connection()); }, 2000));
}

} // namespace
