/*
 * Checks which key stroke a paste sends and what happens to the primary selection around it. A
 * test puts a window in front, fills the fake pasteboard, calls post() and then reads the recorded
 * strokes and the primary selection. Terminals get Shift+Insert, which takes the primary
 * selection, so the text is put there first and the user's own selection comes back after a delay.
 * The last test uses a desktop whose focus moves, with activations announced by hand, to check
 * which window a paste returns to.
 */
#include "Paste/PasteKeystroke.h"

#include "Platform/ActiveWindowInfo.h"
#include "Platform/PlatformRegistry.h"

#include "Support/FakeApplicationCatalogue.h"
#include "Support/FakeKeyPoster.h"
#include "Support/FakePasteboard.h"
#include "Support/TestFolders.h"

#include <QCoreApplication>
#include <QTest>

#include <utility>

#include <gtest/gtest.h>

namespace {

// Another program's window in front.
class FrontWindow : public ActiveWindowInfo {
public:
    // Set by the test before post(); activeWindow() hands it out unchanged, so this alone decides
    // whether the front window counts as a terminal.
    ActiveWindow window;
    Result<std::optional<FrontmostApplication>, PlatformError> frontmostApplication() override {
        return std::optional<FrontmostApplication>(FrontmostApplication{4242, true});
    }
    Result<void, PlatformError> observeActivation(QObject*, ActivationHandler) override { return {}; }
    std::optional<QString> focusedWindowTitle(qint64, int) override { return std::nullopt; }
    Result<std::optional<ActiveWindow>, PlatformError> activeWindow() override {
        return std::optional<ActiveWindow>(window);
    }
};

// The registry is shared by the whole process, so the destructor takes the catalogue out again;
// otherwise a later test would find this fixture's applications. The short restore delay lets a
// test wait for the selection to return.
struct KeystrokeFixture {
    KeystrokeFixture() {
        PlatformRegistry::shared().set<ApplicationCatalogue>(catalogue);
        keystroke.primaryRestoreDelayMs = 150;
        pasteboard->primary = "users selection";
    }
    ~KeystrokeFixture() { PlatformRegistry::shared().reset<ApplicationCatalogue>(); }

    std::shared_ptr<FakeKeyPoster> keys = std::make_shared<FakeKeyPoster>();
    std::shared_ptr<FrontWindow> windows = std::make_shared<FrontWindow>();
    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    std::shared_ptr<FakeApplicationCatalogue> catalogue = std::make_shared<FakeApplicationCatalogue>();
    // Declared last because members are built in order of declaration: keys, windows and
    // pasteboard must exist before they are passed in here.
    PasteKeystroke keystroke{keys, windows, pasteboard};
};

const FakeKeyPoster::Stroke ctrlV{9, PasteKeystroke::controlBits};
const FakeKeyPoster::Stroke shiftInsert{PasteKeystroke::keyInsert, PasteKeystroke::shiftBits};

TEST(PasteKeystroke, TerminalsGetTheTextAsPrimarySelectionAndShiftInsert) {
    // Neither the editor nor the two terminals are told apart by name alone: the category list
    // holds "TerminalEmulator" or not. The window class "lxterminal" leads to
    // "lxterminal.desktop", and the application id "org.gnome.Console" to
    // "org.gnome.Console.desktop", although that window's class is "kgx".
    const InstalledApplication lxterminal{"lxterminal.desktop", "LXTerminal", {}, {}, {"System", "TerminalEmulator"}};
    const InstalledApplication console{"org.gnome.Console.desktop", "Console", {}, {}, {"GTK", "TerminalEmulator"}};
    const InstalledApplication editor{"mousepad.desktop", "Mousepad", {}, {}, {"Utility", "TextEditor"}};
    // XTerm has no entry among the installed applications, so its class must be enough. The window
    // "main" matches neither a class nor an entry and falls back to Ctrl+V like an editor.
    const struct {
        const char* name;
        ActiveWindow window;
        bool terminal;
    } cases[] = {
        {"an editor", {7, "mousepad", "Mousepad", {}}, false},
        {"xterm by its class", {7, "xterm", "XTerm", {}}, true},
        {"lxterminal by its desktop entry", {7, "lxterminal", "Lxterminal", {}}, true},
        {"a terminal by its application id", {7, "kgx", "Kgx", "org.gnome.Console"}, true},
        {"an unknown window", {7, "main", "Main", {}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case, so the stroke list starts empty and the primary selection
        // starts as the user's.
        KeystrokeFixture f;
        f.catalogue->installed = {lxterminal, console, editor};
        f.windows->window = c.window;
        f.pasteboard->setPlainText("history words");
        f.keystroke.post();
        EXPECT_EQ(f.keys->strokes, QList<FakeKeyPoster::Stroke>{c.terminal ? shiftInsert : ctrlV});
        EXPECT_EQ(f.keys->exactStrokes, 1);
        // Read straight after post(), before the 150 ms restore is due. For an editor the primary
        // selection must not be touched at all.
        EXPECT_EQ(f.pasteboard->primary, c.terminal ? "history words" : "users selection");
        EXPECT_EQ(f.pasteboard->plainText(), "history words");
        // In the editor cases this holds at once, since nothing was replaced; in the terminal
        // cases it waits for the delayed restore.
        EXPECT_TRUE(waitUntil([&] { return f.pasteboard->primary == "users selection"; }, 1000));
    }
}

TEST(PasteKeystroke, TheUsersPrimarySelectionComesBackUnlessTheySelectedAgain) {
    KeystrokeFixture f;
    f.windows->window = {7, "xterm", "XTerm", {}};
    // A burst, also through another instance (the Downloads pastes have their own): the user's own selection
    // is the one that comes back.
    PasteKeystroke other{f.keys, f.windows, f.pasteboard};
    // The delay belongs to the instance, so the fixture's setting does not reach this one.
    other.primaryRestoreDelayMs = 150;
    f.pasteboard->setPlainText("one");
    f.keystroke.post();
    f.pasteboard->setPlainText("two");
    other.post();
    f.pasteboard->setPlainText("three");
    // By now the primary selection holds "two", put there by the other instance. Saving that as
    // the user's would bring back "two", so what was saved first has to be known across instances
    // and kept until the burst is over.
    f.keystroke.post();
    EXPECT_EQ(f.pasteboard->primary, "three");
    EXPECT_TRUE(waitUntil([&] { return f.pasteboard->primary == "users selection"; }, 1000));

    // Something selected after the paste stays.
    f.keystroke.post();
    // The clipboard still holds "three", so the paste has just put that in the primary selection.
    // A restore may only replace the text the paste itself put there; this value differs, so it
    // must survive.
    f.pasteboard->primary = "selected meanwhile";
    // Twice the 150 ms delay, so a restore that was going to happen would have happened by now.
    QTest::qWait(300);
    EXPECT_EQ(f.pasteboard->primary, "selected meanwhile");
}

TEST(PasteKeystroke, FilesReachATerminalAsQuotedPathsAndNothingIsNoPaste) {
    KeystrokeFixture f;
    f.windows->window = {7, "xterm", "XTerm", {}};
    // Three rules in one list: %20 is decoded to a space, the https line is dropped because it
    // names no local file, and a quote inside a quoted path is written as '\'' (close, escaped
    // quote, reopen). The plain path /tmp/c.zip needs no quotes, and a space separates the two.
    f.pasteboard->setContents({{"text/uri-list", "file:///tmp/a%20b's.pdf\r\nhttps://example.test/x\r\nfile:///tmp/c.zip\r\n"}});
    f.keystroke.post();
    EXPECT_EQ(f.pasteboard->primary, "'/tmp/a b'\\''s.pdf' /tmp/c.zip");
    EXPECT_EQ(f.keys->strokes, QList<FakeKeyPoster::Stroke>{shiftInsert});

    // A second fixture gives an empty stroke list and an untouched primary selection. It registers
    // its own catalogue over the first one's, so f must not post again after this.
    KeystrokeFixture g;
    g.windows->window = {7, "xterm", "XTerm", {}};
    // An image alone yields no text for the primary selection, so no key may be sent.
    g.pasteboard->setContents({{"image/png", "\x89PNG"}});
    g.keystroke.post();
    EXPECT_TRUE(g.keys->strokes.isEmpty()) << "Shift+Insert would paste the user's own selection";
    EXPECT_EQ(g.pasteboard->primary, "users selection");
}

// A desktop where the focus moves to one of our windows right after a read of the window in front has been
// answered, as when the window manager focuses our palette while the keystroke takes note of another program's
// window coming to the front.
class FocusMovingToOurs : public ActiveWindowInfo {
public:
    // Window ids. Only 9 belongs to this process; processOf() gives the other two the same foreign
    // process id.
    static constexpr quint64 first = 5, theirs = 7, ours = 9;
    quint64 active = first;
    bool moveOnNextRead = false;
    // Kept from observeActivation() so that the test decides when an activation is reported and
    // for which process.
    ActivationHandler announce;
    QList<quint64> activated;

    Result<std::optional<FrontmostApplication>, PlatformError> frontmostApplication() override {
        // This counts as a read too, so asking for the front application can also trigger the
        // focus move.
        return std::optional<FrontmostApplication>(FrontmostApplication{processOf(read()), true});
    }
    Result<void, PlatformError> observeActivation(QObject*, ActivationHandler handler) override {
        announce = std::move(handler);
        return {};
    }
    std::optional<QString> focusedWindowTitle(qint64, int) override { return std::nullopt; }
    Result<std::optional<ActiveWindow>, PlatformError> activeWindow() override {
        return std::optional<ActiveWindow>(ActiveWindow{read(), "editor", "Editor", {}});
    }
    // Looks the id up without read(), so asking who owns a window never moves the focus.
    std::optional<qint64> windowProcess(quint64 windowId) override { return processOf(windowId); }
    Result<bool, PlatformError> activateWindow(quint64 windowId, int) override {
        activated.append(windowId);
        // Activation takes effect at once, so a later read sees the window that was asked for.
        active = windowId;
        return true;
    }

private:
    static qint64 processOf(quint64 window) { return window == ours ? QCoreApplication::applicationPid() : 4242; }
    // Answers with the window from before the move and clears the flag, so the move happens once.
    // With active 7 and the flag set, the first call returns 7 and the second returns 9. Code that
    // reads twice while noting a window would therefore mix their window with ours.
    quint64 read() {
        const quint64 answer = active;
        if (std::exchange(moveOnNextRead, false)) active = ours;
        return answer;
    }
};

// The window a paste returns to is the other program's, even when our window takes the focus while it is noted.
TEST(PasteKeystroke, APasteFromOurWindowReturnsToTheOtherProgramsWindowNotedBeforeIt) {
    auto keys = std::make_shared<FakeKeyPoster>();
    auto windows = std::make_shared<FocusMovingToOurs>();
    PasteKeystroke keystroke(keys, windows);
    // The window in front at construction is noted without waiting for an activation.
    EXPECT_EQ(keystroke.lastForeignWindow(), FocusMovingToOurs::first);

    windows->active = FocusMovingToOurs::theirs;
    windows->moveOnNextRead = true;
    // The announcement is for the other program, but after a single read our window 9 is active.
    // The id noted has to come from that first answer.
    windows->announce(FrontmostApplication{4242, true});
    // An activation of our own process must leave the noted 7 alone.
    windows->announce(FrontmostApplication{QCoreApplication::applicationPid(), true}); // then ours
    EXPECT_EQ(keystroke.lastForeignWindow(), FocusMovingToOurs::theirs);

    // Our window 9 is active now, so post() has to bring 7 to the front before the key goes out.
    // The window's class is "editor", hence Ctrl+V.
    keystroke.post();
    EXPECT_EQ(windows->activated, QList<quint64>{FocusMovingToOurs::theirs});
    EXPECT_EQ(keys->strokes, QList<FakeKeyPoster::Stroke>{ctrlV});
}

} // namespace
