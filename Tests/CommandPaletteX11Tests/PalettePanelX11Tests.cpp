#include "X11Desktop.h"

#include "CommandPalette/CommandPaletteModule.h"
#include "CommandPalette/PaletteAIChatView.h"
#include "CommandPalette/QuickLookWindow.h"
#include "CommandPalette/Views/AIOutputView.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/Shortcuts/KeyCode.h"
#include "Platform/Linux/GioApplicationCatalogue.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/X11/X11GlobalHotKeys.h"
#include "Platform/X11/X11KeyboardMap.h"
#include "Platform/X11/X11Windows.h"
#include "Support/FakeApplicationCatalogue.h"
#include "Support/FakePaletteServices.h"
#include "Support/NotificationRecorder.h"
#include "Support/QtPrinters.h"
#include "Support/SlowWindowManager.h"
#include "Support/TestFolders.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QScreen>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

#include <X11/keysym.h>

namespace {

// A palette module on the real X server.
class PaletteX11 : public ::testing::Test {
protected:
    void makeModule(std::shared_ptr<ApplicationCatalogue> catalogue, std::shared_ptr<ApplicationWindows> windows = nullptr,
                    std::shared_ptr<X11GlobalHotKeys> hotKeys = nullptr) {
        auto tracker = std::make_unique<FrecencyTracker>(QString(), nullptr);
        auto model = std::make_unique<PaletteViewModel>([this] { return config; }, std::move(tracker), QString());
        auto x11 = std::make_shared<X11Windows>(std::move(hotKeys));
        windowing = x11;
        CommandPaletteModule::Services services;
        services.catalogue = std::move(catalogue);
        services.windows = windows ? windows : x11;
        services.windowing = x11;
        services.openURL = [](const QUrl&) {};
        module = std::make_unique<CommandPaletteModule>(std::move(model), services);
        module->activate();
    }

    // A window of another program, managed by `wm` and active, and the palette opened over it; 0 on failure.
    xcb_window_t openOverAnotherProgram(SlowWindowManager& wm) {
        const xcb_window_t other = wm.isAnnounced() ? xcb_window_t(wm.otherProgramsWindow()) : 0;
        if (!other || !waitUntil([&] { return desktop.activeWindow() == other; }, 3000)) return 0;
        makeModule(std::make_shared<FakeApplicationCatalogue>());
        module->handleShortcut(QStringLiteral("palette.toggle"));
        return other;
    }

    X11Desktop desktop;
    HaldenConfig config;
    std::shared_ptr<X11Windows> windowing;
    std::unique_ptr<CommandPaletteModule> module;
};

// With openbox managing the windows and another window in front.
class PaletteOnX11 : public PaletteX11 {
protected:
    void SetUp() override {
        ASSERT_TRUE(desktop.startWindowManager()) << "openbox does not manage windows";
        other = std::make_unique<QWidget>();
        other->setWindowTitle(QStringLiteral("Other application"));
        other->setGeometry(100, 100, 400, 300);
        // openbox focuses the new window by itself; asking as well would leave a second focus change pending, to
        // arrive after the palette has taken the focus.
        other->show();
        ASSERT_TRUE(waitUntil([&] { return desktop.activeWindow() == xcb_window_t(other->winId()) && other->isActiveWindow(); }));
    }

    void TearDown() override {
        if (program.state() == QProcess::NotRunning) return;
        program.kill();
        program.waitForFinished(2000);
    }

    void openPalette() {
        module->handleShortcut(QStringLiteral("palette.toggle"));
        ASSERT_TRUE(waitUntil([&] { return module->panel()->isActiveWindow(); }))
            << "the panel never got the focus: active " << desktop.activeWindow() << ", panel " << module->panel()->winId()
            << ", other " << other->winId() << ", visible " << module->panel()->isVisible();
        ASSERT_TRUE(waitUntil([&] { return !module->panel()->isCapturingEarlyInput(); }));
    }

    // Another program with the keyboard focus, as when the user opens the palette over it.
    void startOtherProgram() {
        program.start(QStringLiteral(PALETTE_OTHER_APP), {});
        ASSERT_TRUE(program.waitForStarted(5000));
        ASSERT_TRUE(waitUntil([&] {
            const xcb_window_t w = desktop.activeWindow();
            return w && desktop.processOf(w) == quint32(program.processId()) && desktop.inputFocus() == w;
        }, 10000)) << "the other program never got the focus";
        programWindow = desktop.inputFocus();
    }
    // The other program's text now: what reached it.
    QString programText() {
        programOutput += program.readAllStandardOutput();
        QString last;
        for (const QByteArray& line : programOutput.split('\n'))
            if (line.startsWith("TEXT:")) last = QString::fromUtf8(line.mid(5));
        return last;
    }

    QProcess program;
    QByteArray programOutput;
    xcb_window_t programWindow = 0;
    std::unique_ptr<QWidget> other;
};

TEST_F(PaletteOnX11, OpensFocusedAndGivesTheFocusBackOnEscape) {
    makeModule(std::make_shared<FakeApplicationCatalogue>());
    NotificationRecorder recorder;
    openPalette();
    PalettePanel* panel = module->panel();
    EXPECT_TRUE(waitUntil([&] { return desktop.inputFocus() == xcb_window_t(panel->winId()); }));
    EXPECT_TRUE(panel->contentView()->searchField()->hasFocus());
    // Without a compositing manager the rounded card is cut out by a shape, the whole card from the first opening.
    const QRect card = panel->rect().adjusted(PaletteContentView::pad, PaletteContentView::pad, -PaletteContentView::pad,
                                              -PaletteContentView::pad);
    EXPECT_TRUE(panel->mask().contains(card.center()));
    EXPECT_TRUE(panel->mask().contains(QPoint(card.left() + 40, card.bottom() - 40)));
    // Centred on the other window's screen, its card's top 22 % down the work area.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_NEAR(panel->geometry().top() + PalettePanel::animPad, area.top() + 0.22 * area.height(), 2);
    EXPECT_NEAR(panel->geometry().center().x(), area.center().x(), 2);

    desktop.tap(XK_Escape);
    ASSERT_TRUE(waitUntil([&] { return !panel->isVisible(); }));
    ASSERT_TRUE(waitUntil([&] { return desktop.activeWindow() == xcb_window_t(other->winId()); }));
    EXPECT_EQ(recorder.count(Notifications::paletteDidHide), 1);
}

// The palette's questions about the active window and its frame are answered from what the X server announced,
// up to the moment it opens: a window that became active, or that was resized, just before counts, even though no
// event of this process was handled in between.
TEST_F(PaletteOnX11, OpensOverTheWindowActiveJustBeforeWithItsLatestFrame) {
    makeModule(std::make_shared<FakeApplicationCatalogue>());
    openPalette(); // from here on the active window is followed
    desktop.tap(XK_Escape);
    ASSERT_TRUE(waitUntil([&] { return !module->panel()->isVisible() && desktop.activeWindow() == xcb_window_t(other->winId()); }));
    QWidget second;
    second.setWindowTitle(QStringLiteral("Second application"));
    second.setGeometry(600, 400, 300, 200);
    second.show();
    // openbox may keep a new window from the focus (one older than the user's last key to another) and, on a busy
    // machine, leaves a request now and then unanswered: asked once it manages the window, and again until it is
    // active.
    ASSERT_TRUE(waitUntil([&] { return desktop.visibleName(xcb_window_t(second.winId())) == second.windowTitle(); }));
    QElapsedTimer asked;
    ASSERT_TRUE(waitUntil([&] {
        if (desktop.activeWindow() == xcb_window_t(second.winId()) && second.isActiveWindow()) return true;
        if (!asked.isValid() || asked.elapsed() > 250) desktop.activate(xcb_window_t(second.winId())), asked.start();
        return false;
    })) << "active " << desktop.activeWindow() << ", keyboard focus " << desktop.inputFocus() << ", second "
        << second.winId() << ", other " << other->winId();
    EXPECT_EQ(windowing->activeWindow(), quint64(second.winId()));

    const xcb_window_t otherWindow = xcb_window_t(other->winId());
    desktop.activate(otherWindow);
    ASSERT_TRUE(desktop.waitWithoutEvents([&] { return desktop.activeWindow() == otherWindow; }));
    module->handleShortcut(QStringLiteral("palette.toggle"));
    EXPECT_EQ(module->panel()->previousWindow(), quint64(otherWindow));
    module->panel()->orderOut();

    // The palette took the focus and gave it back as it closed: the window manager names no active window for a
    // moment in between.
    const QSize resized(520, 340);
    desktop.resize(otherWindow, resized);
    ASSERT_TRUE(desktop.waitWithoutEvents([&] {
        return desktop.sizeOf(otherWindow) == resized && desktop.activeWindow() == otherWindow;
    }));
    const auto frame = windowing->windowFrame(otherWindow);
    ASSERT_TRUE(frame.has_value());
    EXPECT_EQ(frame->size(), resized);
    EXPECT_EQ(windowing->activeWindow(), quint64(otherWindow));
}

TEST_F(PaletteOnX11, KeysTypedRightAfterOpeningReachTheQuery) {
    makeModule(std::make_shared<FakeApplicationCatalogue>());
    desktop.watchKeyboardOf({xcb_window_t(other->winId()), xcb_window_t(module->panel()->winId())});
    module->handleShortcut(QStringLiteral("palette.toggle"));
    // No waiting for the focus: the keys come straight after the shortcut, once the palette's early grab has reached
    // the X server (a person's next key cannot come sooner; these come through a connection of their own, which the
    // server may serve first), without a turn of this process's event loop.
    ASSERT_TRUE(desktop.waitWithoutEvents([&] { return desktop.keyboardWasTaken(); })) << "the palette took no keyboard";
    desktop.tap(XK_a);
    desktop.tap(XK_b);
    ASSERT_TRUE(waitUntil([&] { return module->viewModel().searchText() == QStringLiteral("ab"); }))
        << module->viewModel().searchText().toStdString();
    ASSERT_TRUE(waitUntil([&] { return module->panel()->isActiveWindow(); }));
    EXPECT_EQ(module->panel()->contentView()->searchField()->text(), QStringLiteral("ab"));
    desktop.tap(XK_c);
    EXPECT_TRUE(waitUntil([&] { return module->viewModel().searchText() == QStringLiteral("abc"); }))
        << module->viewModel().searchText().toStdString() << "; keyboard focus " << desktop.inputFocus() << ", panel "
        << module->panel()->winId() << ", other " << other->winId();
}

// The global shortcut pressed as a person does, with the first letter typed while the shortcut's key is still
// down (its modifiers already up), the next ones right after its release: every one reaches the query, in order,
// and none the program that had the focus.
TEST_F(PaletteOnX11, KeysTypedWhileTheShortcutIsStillDownReachTheQuery) {
    ASSERT_NO_FATAL_FAILURE(startOtherProgram());
    auto hotKeys = std::make_shared<X11GlobalHotKeys>();
    makeModule(std::make_shared<FakeApplicationCatalogue>(), nullptr, hotKeys);
    constexpr quint16 keyCodeP = 35;
    ASSERT_TRUE(hotKeys->registerHotKey(1, keyCodeP, quint16((ModifierSet::control | ModifierSet::option).rawValue)));
    int fired = 0;
    ASSERT_TRUE(hotKeys->installHandler([&](quint32, GlobalHotKeys::Event event) {
        if (event != GlobalHotKeys::Event::pressed) return;
        ++fired;
        module->handleShortcut(QStringLiteral("palette.toggle"));
    }));
    desktop.key(XK_Control_L, true);
    desktop.key(XK_Alt_L, true);
    desktop.key(XK_p, true);
    ASSERT_TRUE(waitUntil([&] { return fired == 1 && module->panel() && module->panel()->isActiveWindow(); }));
    desktop.key(XK_Alt_L, false);
    desktop.key(XK_Control_L, false);
    desktop.tap(XK_a); // P still down
    desktop.key(XK_p, false);
    desktop.tap(XK_b);
    desktop.tap(XK_c);
    EXPECT_TRUE(waitUntil([&] { return module->viewModel().searchText() == QStringLiteral("abc"); }))
        << module->viewModel().searchText().toStdString() << "; palette shown " << module->panel()->isVisible()
        << ", keyboard focus " << desktop.inputFocus() << ", active " << desktop.activeWindow() << ", panel "
        << module->panel()->winId() << ", other program " << programWindow;
    EXPECT_EQ(module->panel()->contentView()->searchField()->text().toStdString(), "abc");

    // Closed, the other program has the keys again and shows that it got none before.
    desktop.tap(XK_Escape);
    ASSERT_TRUE(waitUntil([&] { return !module->panel()->isVisible() && desktop.inputFocus() == programWindow; }));
    desktop.tap(XK_z);
    EXPECT_TRUE(waitUntil([&] { return !programText().isEmpty(); })) << "the other program never got the z";
    EXPECT_EQ(programText().toStdString(), "z");
}

TEST_F(PaletteOnX11, ClickOutsideClosesAndTheToggleKeyToo) {
    makeModule(std::make_shared<FakeApplicationCatalogue>());
    openPalette();
    desktop.click(QPoint(150, 150)); // on the other window
    ASSERT_TRUE(waitUntil([&] { return !module->panel()->isVisible(); }));
    ASSERT_TRUE(waitUntil([&] { return desktop.activeWindow() == xcb_window_t(other->winId()) && other->isActiveWindow(); }));
    waitUntil([] { return false; }, 200); // the window manager's own handling of the click has settled

    // The configured toggle (openbox keeps Alt+Space for its window menu), while global hot keys are suspended.
    module->updateToggleShortcut(49, ModifierSet::leftControl);
    openPalette();
    desktop.tap(XK_space, XK_Control_L);
    EXPECT_TRUE(waitUntil([&] { return !module->panel()->isVisible(); }));
}

// A toggle of Shift with a digit pressed again as a person presses it, right after the opening, before the palette
// has the focus: the early grab takes the keys, which X11 reports as "#" for Shift+3, and the palette closes.
TEST_F(PaletteOnX11, AShiftedDigitToggleClosesBeforeThePaletteHasTheFocus) {
    PlatformRegistry::shared().set<KeyboardMap>(std::make_shared<X11KeyboardMap>());
    const auto restore = qScopeGuard([] { PlatformRegistry::shared().reset<KeyboardMap>(); });
    makeModule(std::make_shared<FakeApplicationCatalogue>());
    module->updateToggleShortcut(KeyCode::three, ModifierSet::leftControl | ModifierSet::leftShift);
    desktop.watchKeyboardOf({xcb_window_t(other->winId()), xcb_window_t(module->panel()->winId())});
    module->handleShortcut(QStringLiteral("palette.toggle"));
    // Without a turn of this process's event loop the palette can neither have the focus nor let the grab go.
    ASSERT_TRUE(desktop.waitWithoutEvents([&] { return desktop.keyboardWasTaken(); })) << "the palette took no keyboard";
    ASSERT_FALSE(module->panel()->isActiveWindow());
    for (const quint32 key : {XK_Control_L, XK_Shift_L, XK_3}) desktop.key(key, true);
    waitUntil([] { return false; }, 80); // held as a person holds them
    for (const quint32 key : {XK_3, XK_Shift_L, XK_Control_L}) desktop.key(key, false);
    EXPECT_TRUE(waitUntil([&] { return !module->panel()->isVisible(); })) << "the toggle left the palette open";
    EXPECT_EQ(module->viewModel().searchText(), QString());
}

// Above the other window as it opens, and still when that window raises itself (the window manager restacks its
// windows then), on every opening.
TEST_F(PaletteOnX11, StaysAboveAWindowThatRaisesItself) {
    makeModule(std::make_shared<FakeApplicationCatalogue>());
    for (int opening = 0; opening < 2; ++opening) {
        openPalette();
        const xcb_window_t panel = xcb_window_t(module->panel()->winId()), behind = xcb_window_t(other->winId());
        EXPECT_TRUE(desktop.isStackedAbove(panel, behind));
        other->raise();
        // openbox takes the window's requests in turn: once it shows the new title, it has restacked the window.
        const QString title = QStringLiteral("Raised %1").arg(opening + 1);
        other->setWindowTitle(title);
        ASSERT_TRUE(waitUntil([&] { return desktop.visibleName(behind) == title; }));
        EXPECT_TRUE(module->panel()->isVisible());
        EXPECT_TRUE(desktop.isStackedAbove(panel, behind)) << "opening " << opening + 1;
        desktop.tap(XK_Escape);
        ASSERT_TRUE(waitUntil([&] { return !module->panel()->isVisible(); }));
        // The keys go back at once; openbox, busy now and then, may act on the request it got with them later.
        ASSERT_TRUE(waitUntil([&] { return other->isActiveWindow() && desktop.activeWindow() == behind; }));
    }
}

// Closed over another program and opened again at once: the toolkit, whose focus window the palette still was,
// counts it active again once the keys are back, so that another window taking them closes it.
TEST_F(PaletteX11, OpenedAgainAtOnceAfterClosingOverAnotherProgramItIsActive) {
    SlowWindowManager wm(SlowWindowManager::Activation::atOnce);
    const xcb_window_t other = openOverAnotherProgram(wm);
    ASSERT_TRUE(other);
    const xcb_window_t panel = xcb_window_t(module->panel()->winId());
    ASSERT_TRUE(waitUntil([&] { return module->panel()->isActiveWindow() && desktop.inputFocus() == panel; }));
    desktop.tap(XK_Escape);
    ASSERT_TRUE(waitUntil([&] {
        return !module->panel()->isVisible() && desktop.inputFocus() == other && desktop.activeWindow() == other;
    }));

    module->handleShortcut(QStringLiteral("palette.toggle"));
    EXPECT_TRUE(waitUntil([&] { return module->panel()->isActiveWindow(); }))
        << "never active for the toolkit; the keys go to " << desktop.inputFocus() << ", the palette is " << panel;
    SlowWindowManager::setInputFocus(other);
    EXPECT_TRUE(waitUntil([&] { return !module->panel()->isVisible(); })) << "another program took the keys";
}

// Closed and opened again at once, before a busy window manager has acted on the focus given back at the closing:
// when it moves the focus there late, the palette takes it back instead of closing, and on closing gives it back
// again to the window it went to, although the manager named none active.
TEST_F(PaletteX11, KeepsTheKeysWhenABusyWindowManagerGivesThemBackLate) {
    SlowWindowManager wm(SlowWindowManager::Activation::late);
    const xcb_window_t other = openOverAnotherProgram(wm);
    ASSERT_TRUE(other);
    const xcb_window_t panel = xcb_window_t(module->panel()->winId());
    // The manager, caught up with the opening, names no window active while the palette has the keys.
    ASSERT_TRUE(waitUntil([&] { return desktop.inputFocus() == panel && desktop.activeWindow() == 0; }, 3000));

    desktop.tap(XK_Escape);
    ASSERT_TRUE(waitUntil([&] { return !module->panel()->isVisible() && desktop.inputFocus() == other; }));
    ASSERT_EQ(wm.activations(), 0) << "the manager was not busy enough to show the late hand-back";
    module->handleShortcut(QStringLiteral("palette.toggle"));
    ASSERT_TRUE(waitUntil([&] { return module->panel()->isActiveWindow() && desktop.inputFocus() == panel; }));
    EXPECT_EQ(module->panel()->previousWindow(), quint64(other));

    ASSERT_TRUE(waitUntil([&] { return wm.activations() == 1; }, 3000)) << "the manager never gave the keys back";
    // Long enough for a lost focus to close it: the toolkit tells of it a moment late, and the palette looks again.
    waitUntil([&] { return !module->panel()->isVisible(); }, 1000);
    ASSERT_TRUE(module->panel()->isVisible()) << "the late hand-back closed the palette";
    EXPECT_TRUE(waitUntil([&] { return desktop.inputFocus() == panel; })) << "the keys go to " << desktop.inputFocus();
    desktop.tap(XK_q);
    EXPECT_TRUE(waitUntil([&] { return module->viewModel().searchText() == QStringLiteral("q"); }))
        << module->viewModel().searchText().toStdString();

    desktop.tap(XK_Escape);
    ASSERT_TRUE(waitUntil([&] { return !module->panel()->isVisible(); }));
    EXPECT_TRUE(waitUntil([&] { return desktop.inputFocus() == other; })) << "the keys go to " << desktop.inputFocus();
}

TEST_F(PaletteOnX11, AnotherWindowTakingTheFocusClosesThePalette) {
    makeModule(std::make_shared<FakeApplicationCatalogue>());
    openPalette();
    other->activateWindow();
    X11Windows().activate(other->winId());
    EXPECT_TRUE(waitUntil([&] { return !module->panel()->isVisible(); }));
}

// The answer engine draws in a window of its own inside the palette: the palette keeps drawing without OpenGL,
// stays open, focused and typed into while the answer shows, and after the engine has stopped.
TEST_F(PaletteOnX11, AnAnswerInTheOpenPaletteKeepsItFocusedAndDrawingWithoutOpenGL) {
    if (AIOutputView::webEngineRunning()) GTEST_SKIP() << "an earlier test in this process started the engine";
    AIOutputView::setEngineIdleTime(std::chrono::milliseconds(300));
    makeModule(std::make_shared<FakeApplicationCatalogue>());
    openPalette();
    PalettePanel* panel = module->panel();
    EXPECT_EQ(panel->windowHandle()->surfaceType(), QSurface::RasterSurface);

    auto* answer = new AIOutputView(QStringLiteral("**An answer**"), 200, 15, false, false, panel->contentView());
    QSignalSpy rendered(answer, &AIOutputView::rendered);
    answer->setGeometry(20, 20, 400, answer->height());
    answer->show();
    ASSERT_TRUE(!rendered.isEmpty() || rendered.wait(30000)) << "the answer never drew";
    EXPECT_EQ(panel->windowHandle()->surfaceType(), QSurface::RasterSurface);
    waitUntil([] { return false; }, 3 * PalettePanel::focusSettleMs); // long enough for a lost focus to close it
    ASSERT_TRUE(panel->isVisible()) << "the new window's lost focus closed the palette";
    EXPECT_TRUE(waitUntil([&] { return desktop.inputFocus() == xcb_window_t(panel->winId()); }));
    desktop.tap(XK_q);
    EXPECT_TRUE(waitUntil([&] { return module->viewModel().searchText().endsWith(QLatin1Char('q')); }))
        << module->viewModel().searchText().toStdString();

    delete answer;
    ASSERT_TRUE(waitUntil([] { return !AIOutputView::webEngineRunning(); }));
    desktop.tap(XK_Escape);
    ASSERT_TRUE(waitUntil([&] { return !module->panel()->isVisible(); }));
    openPalette();
    EXPECT_EQ(module->panel()->windowHandle()->surfaceType(), QSurface::RasterSurface);
}

// Runs JavaScript in the answer's page and waits for its result.
QVariant evalInPage(AIOutputView* view, const QString& script) {
    QVariant result;
    bool done = false;
    view->inspectPage(script, [&](const QVariant& v) {
        result = v;
        done = true;
    });
    waitUntil([&] { return done; }, 10000);
    return result;
}

// The answer's page never takes the keyboard: Ctrl+C in the chat copies the field's own selection, and once a
// press in the answer has ended that one, the text selected in the answer.
TEST_F(PaletteOnX11, CtrlCCopiesTheTextSelectedInAnAnswer) {
    makeModule(std::make_shared<FakeApplicationCatalogue>());
    module->viewModel().aiChatProvider = [](const QList<AIChatMessage>&, auto done) {
        done(QStringLiteral("The answer is **forty-two**."), QString());
    };
    openPalette();
    module->viewModel().enterAIChatMode(QStringLiteral("What is it?"));
    PaletteAIChatView* chat = module->panel()->contentView()->chatView();
    ASSERT_TRUE(waitUntil([&] { return chat->answerView() && chat->answerView()->isVisible(); }));
    AIOutputView* answer = chat->answerView();
    ASSERT_TRUE(waitUntil([&] { return answer->contentHeight() > 0; }, 30000)) << "the answer never drew";
    ASSERT_TRUE(answer->usesWebEngine());
    QClipboard* clipboard = QGuiApplication::clipboard();

    ASSERT_TRUE(waitUntil([&] { return chat->field()->hasFocus(); })) << "the follow-up field never got the focus";
    chat->field()->setText(QStringLiteral("follow-up"));
    chat->field()->selectAll();
    clipboard->setText(QStringLiteral("before"));
    desktop.tap(XK_c, XK_Control_L);
    ASSERT_TRUE(waitUntil([&] { return clipboard->text() != QStringLiteral("before"); }));
    EXPECT_EQ(clipboard->text(), QStringLiteral("follow-up"));

    const QPoint inAnswer = answer->mapToGlobal(QPoint(answer->width() - 10, answer->height() / 2));
    desktop.click(inAnswer);
    ASSERT_TRUE(waitUntil([&] { return !chat->field()->hasSelectedText(); })) << "a press in the answer kept the field's selection";
    ASSERT_EQ(evalInPage(answer, QStringLiteral("getSelection().selectAllChildren(document.getElementById('content'));"
                                                " getSelection().toString().trim()")).toString(),
              QStringLiteral("The answer is forty-two."));
    desktop.tap(XK_c, XK_Control_L);
    EXPECT_TRUE(waitUntil([&] { return clipboard->text().trimmed() == QStringLiteral("The answer is forty-two."); }))
        << clipboard->text().toStdString();
    EXPECT_TRUE(module->panel()->isVisible());
    EXPECT_TRUE(chat->field()->hasFocus());
}

// Ctrl+Y on a file shows its preview beside the palette, never over it, on the palette's screen; when the palette
// grows under a preview below it (more files listed), the preview moves out of its way. Frames as the X server has them.
TEST_F(PaletteOnX11, FilePreviewOpensBesideThePaletteAndStaysClearOfIt) {
    makeModule(std::make_shared<FakeApplicationCatalogue>());
    auto search = std::make_shared<FakeFileSearch>();
    module->viewModel().setFileSearch(search);
    openPalette();
    PalettePanel* panel = module->panel();
    QTemporaryDir dir;
    QList<CommandItem> files;
    for (int i = 1; i <= 8; ++i) {
        const QString path = dir.filePath(QStringLiteral("note%1.txt").arg(i));
        writeFileBytes(path, QByteArray("note ") + QByteArray::number(i));
        CommandItem item;
        item.id = QStringLiteral("file.") + path;
        item.title = QFileInfo(path).fileName();
        item.category = CommandItem::Category::file;
        item.moduleId = QStringLiteral("fileSearch");
        item.filePath = path;
        files << item;
    }
    module->viewModel().handleSearchInput(QStringLiteral("!note"));
    ASSERT_TRUE(search->onResults);
    search->onResults(files.mid(0, 1));
    ASSERT_TRUE(waitUntil([&] { return module->viewModel().selectedItem() && module->viewModel().selectedItem()->id == files[0].id; }));

    QuickLookWindow* preview = panel->quickLook();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    desktop.tap(XK_y, XK_Control_L);
    // Both windows where the toolkit put them, as the server has them.
    auto framesSettled = [&] {
        return preview->isVisible() && desktop.rootGeometry(preview->winId()) == preview->geometry() &&
               desktop.rootGeometry(panel->winId()) == panel->frameGeometry();
    };
    ASSERT_TRUE(waitUntil(framesSettled)) << "no preview on the screen";
    QRect paletteFrame = desktop.rootGeometry(panel->winId()), previewFrame = desktop.rootGeometry(preview->winId());
    EXPECT_FALSE(previewFrame.intersects(paletteFrame)) << "palette " << testing::PrintToString(paletteFrame)
                                                       << ", preview " << testing::PrintToString(previewFrame);
    EXPECT_TRUE(screen.contains(previewFrame));
    EXPECT_EQ(preview->shownPath(), *files[0].filePath);

    const int shortHeight = paletteFrame.height();
    search->onResults(files);
    ASSERT_TRUE(waitUntil([&] { return desktop.rootGeometry(panel->winId()).height() > shortHeight && framesSettled(); }))
        << "the palette did not grow";
    paletteFrame = desktop.rootGeometry(panel->winId());
    previewFrame = desktop.rootGeometry(preview->winId());
    EXPECT_FALSE(previewFrame.intersects(paletteFrame)) << "palette " << testing::PrintToString(paletteFrame)
                                                       << ", preview " << testing::PrintToString(previewFrame);
    EXPECT_TRUE(screen.contains(previewFrame));
    EXPECT_TRUE(panel->isActiveWindow()) << "the preview took the keys";
}

TEST_F(PaletteOnX11, LaunchesADesktopEntryPickedInThePalette) {
    QTemporaryDir data;
    const QString marker = data.filePath(QStringLiteral("launched"));
    QDir().mkpath(data.filePath(QStringLiteral("applications")));
    writeFileBytes(data.filePath(QStringLiteral("applications/quorlin-test-entry.desktop")),
                   QStringLiteral("[Desktop Entry]\nType=Application\nName=Quorlin Test Entry\nExec=touch %1\n")
                       .arg(marker).toUtf8());
    writeFileBytes(data.filePath(QStringLiteral("applications/quorlin-hidden.desktop")),
                   "[Desktop Entry]\nType=Application\nName=Hidden Entry\nExec=true\nNoDisplay=true\n");
    // Put back for the tests after this one: openbox started with these finds no theme and never manages a window.
    const QByteArray dataDirs = qgetenv("XDG_DATA_DIRS"), dataHome = qgetenv("XDG_DATA_HOME");
    const bool hadDataDirs = qEnvironmentVariableIsSet("XDG_DATA_DIRS"), hadDataHome = qEnvironmentVariableIsSet("XDG_DATA_HOME");
    const auto restore = qScopeGuard([&] {
        hadDataDirs ? qputenv("XDG_DATA_DIRS", dataDirs) : qunsetenv("XDG_DATA_DIRS");
        hadDataHome ? qputenv("XDG_DATA_HOME", dataHome) : qunsetenv("XDG_DATA_HOME");
    });
    qputenv("XDG_DATA_DIRS", data.path().toUtf8());
    qputenv("XDG_DATA_HOME", data.filePath(QStringLiteral("home")).toUtf8());
    makeModule(std::make_shared<GioApplicationCatalogue>());
    openPalette();
    ASSERT_TRUE(waitUntil([&] { return !module->appEnumerator().isScanning() && !module->appEnumerator().items().isEmpty(); }));
    QStringList titles;
    for (const CommandItem& item : module->appEnumerator().items()) titles.append(item.title);
    EXPECT_EQ(titles, QStringList{QStringLiteral("Quorlin Test Entry")});
    module->viewModel().handleSearchInput(QStringLiteral("quor"));
    ASSERT_TRUE(waitUntil([&] {
        const auto item = module->viewModel().selectedItem();
        return item && item->id == QStringLiteral("app.quorlin-test-entry.desktop");
    }));
    desktop.tap(XK_Return);
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(marker); }));
    EXPECT_TRUE(waitUntil([&] { return !module->panel()->isVisible(); }));
}

} // namespace
