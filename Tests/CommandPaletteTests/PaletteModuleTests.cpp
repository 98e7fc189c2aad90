/*
 * Runs the palette module and its panel against fake catalogue, window and keyboard services, so
 * launching, toggling, focus, transitions and row rebuilding can be checked without a desktop. A
 * test that needs the module builds a ModuleFixture, whose constructor activates it and waits for
 * the first application scan, so items are ready when the test body begins. Tests then act through
 * calls on the module or panel, through notifications posted to the shared centre, or through
 * callbacks the palette has set in the fakes. Closing, scanning and row rebuilding end later than
 * the call that starts them, hence the waitUntil around their results.
 */
#include "PaletteTestSupport.h"

#include "CommandPalette/CommandPaletteModule.h"
#include "CommandPalette/PaletteTransition.h"
#include "HaldenCore/UI/Theme/AppearanceService.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/Shortcuts/KeyCode.h"
#include "Platform/PlatformRegistry.h"
#include "Support/FakeApplicationCatalogue.h"
#include "Support/FakeKeyboardMap.h"
#include "Support/FakePanelWindowing.h"
#include "Support/NotificationRecorder.h"
#include "Support/RecordingHUDPresenter.h"
#include "Support/TestFolders.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QTest>
#include <QScopeGuard>

#include <gtest/gtest.h>

namespace {

// Counts what is drawn of the widgets under `content`.
struct ContentPaints : QObject {
    // Not owned. It must outlive this counter, since the filter asks it about paints anywhere in
    // the application; the test declares the counter after the fixture, so the counter goes first.
    QWidget* content;
    int count = 0;
    // Installed on the application because a filter on the content alone would see only that
    // widget's own events and miss the paints of its descendants. Qt drops the filter when this
    // object is destroyed.
    explicit ContentPaints(QWidget* watched) : content(watched) { qApp->installEventFilter(this); }
    // Returns false in any case, so the paint still reaches its widget and counting changes
    // nothing of what is drawn.
    bool eventFilter(QObject* o, QEvent* e) override {
        // The widget check has to come before the static_cast, because the application filter also
        // receives events of objects that are no widgets.
        if (e->type() == QEvent::Paint && o->isWidgetType() && (o == content || content->isAncestorOf(static_cast<QWidget*>(o)))) ++count;
        return false;
    }
};

// Uses the id as the title too. An empty bundle means an item that names no application, which is
// a different case from naming one that is not installed.
CommandItem appItem(const QString& id, const QString& module, const std::optional<QString>& bundle,
                    const std::optional<QString>& hint, CommandItem::Category category = CommandItem::Category::app) {
    CommandItem item = paletteItem(id, id, category, module);
    item.iconBundleId = bundle;
    item.shortcutHint = hint;
    return item;
}

// Launcher items A and B name the application that E1 and E2 stand for. Both launcher items go,
// their hint moves to E1, and E2 goes as a second entry for the same application.
TEST(Deduplication, LauncherHintsMoveOntoTheFirstInstalledApplication) {
    const QString x = QStringLiteral("org.example.X.desktop");
    const QList<CommandItem> input{
        appItem(QStringLiteral("A"), QStringLiteral("applicationLauncher"), x, QStringLiteral("⌥1")),
        appItem(QStringLiteral("B"), QStringLiteral("applicationLauncher"), x, QStringLiteral("⌥2")),
        appItem(QStringLiteral("L"), QStringLiteral("applicationLauncher"), QStringLiteral("not.installed"), QStringLiteral("⌥3")),
        appItem(QStringLiteral("N"), QStringLiteral("applicationLauncher"), std::nullopt, QStringLiteral("⌥4")),
        appItem(QStringLiteral("F"), QStringLiteral("applicationLauncher"), x, QStringLiteral("⌥5"), CommandItem::Category::command),
        appItem(QStringLiteral("E1"), QStringLiteral("commandPalette"), x, std::nullopt),
        appItem(QStringLiteral("E2"), QStringLiteral("commandPalette"), x, std::nullopt),
    };
    const QList<CommandItem> out = CommandPaletteModule::deduplicateAppItems(input);
    QStringList ids;
    for (const CommandItem& i : out) ids.append(i.id);
    // A launcher app whose application is not installed disappears; one without an id and other categories stay.
    EXPECT_EQ(ids, (QStringList{QStringLiteral("N"), QStringLiteral("F"), QStringLiteral("E1")}));
    // A's hint comes first and B's second, and the later one stays. F's hint comes later still but
    // does not count, because F is not in the app category.
    EXPECT_EQ(out.last().shortcutHint, QStringLiteral("⌥2"));
    EXPECT_TRUE(CommandPaletteModule::deduplicateAppItems({}).isEmpty());
}

// The model's configuration callback captures this, so a fixture must stay where it was built. The
// module is declared last and therefore destroyed first, while the configuration and the fakes it
// uses still exist.
struct ModuleFixture {
    std::shared_ptr<FakeApplicationCatalogue> catalogue = std::make_shared<FakeApplicationCatalogue>();
    std::shared_ptr<FakeApplicationWindows> windows = std::make_shared<FakeApplicationWindows>();
    std::shared_ptr<FakePanelWindowing> windowing = std::make_shared<FakePanelWindowing>();
    HaldenConfig config;
    std::unique_ptr<CommandPaletteModule> module;

    // The four entries cover the sources of a subtitle: Calculator has only a comment, Firefox a
    // generic name and a window class, XTerm both a generic name and a comment, and Bare none of
    // them.
    ModuleFixture() {
        InstalledApplication calculator{QStringLiteral("org.gnome.Calculator.desktop"), QStringLiteral("Calculator"), {}, {}};
        calculator.comment = QStringLiteral("Perform arithmetic, scientific or financial calculations");
        InstalledApplication firefox{QStringLiteral("firefox.desktop"), QStringLiteral("Firefox"), {}, QStringLiteral("Navigator")};
        firefox.genericName = QStringLiteral("Web Browser");
        InstalledApplication xterm{QStringLiteral("debian-xterm.desktop"), QStringLiteral("XTerm"), {}, {}};
        xterm.genericName = QStringLiteral("Terminal");
        xterm.comment = QStringLiteral("standard terminal emulator for the X window system");
        const InstalledApplication bare{QStringLiteral("bare.desktop"), QStringLiteral("Bare"), {}, {}};
        catalogue->installed = {calculator, firefox, xterm, bare};
        // The window carries the same "Navigator" as Firefox's entry, which is what marks Firefox
        // as running. The other three entries have no window.
        windows->windows = {{77, {}, QStringLiteral("Navigator"), QStringLiteral("firefox")}};
        auto model = std::make_unique<PaletteViewModel>([this] { return config; }, std::make_unique<FrecencyTracker>(QString(), nullptr), QString());
        module = std::make_unique<CommandPaletteModule>(std::move(model),
                                                        CommandPaletteModule::Services{catalogue, windows, windowing, [](const QUrl&) {}});
        module->activate();
        // Activation starts a scan that finishes later. Without this wait a test could read the
        // item list before the catalogue's four entries are in it.
        waitUntil([&] { return !module->appEnumerator().isScanning(); });
    }
};

// Item ids are the desktop file's id behind "app.", and action ids the same id behind "launch.".
// The launch test below relies on that second form.
TEST(PaletteModule, ShowsTheApplicationsWithTheirRunningState) {
    ModuleFixture f;
    const QList<CommandItem> apps = f.module->appEnumerator().items();
    ASSERT_EQ(apps.size(), 4);
    EXPECT_EQ(apps[0].id, QStringLiteral("app.org.gnome.Calculator.desktop"));
    EXPECT_EQ(apps[0].actionId, QStringLiteral("launch.org.gnome.Calculator.desktop"));
    // The subtitle says what the application is (generic name, else comment), never its desktop file's name.
    EXPECT_EQ(apps[0].subtitle, QStringLiteral("Perform arithmetic, scientific or financial calculations"));
    // Firefox also has the generic name "Web Browser", so this shows that the running state goes
    // before it.
    EXPECT_EQ(apps[1].subtitle, QStringLiteral("Running")); // its window's class is the entry's StartupWMClass
    // XTerm has a comment as well; the generic name wins over it.
    EXPECT_EQ(apps[2].subtitle, QStringLiteral("Terminal"));
    EXPECT_EQ(apps[3].subtitle, std::nullopt);
    EXPECT_EQ(f.catalogue->scans.load(), 1);
    f.module->appEnumerator().items(); // within 60 s: served from the cache
    EXPECT_EQ(f.catalogue->scans.load(), 1);
    // Moves the enumerator's clock 61,000 ms ahead, just past the 60 s for which the cache serves.
    // The next items() call then starts a second scan, which the test has to wait for.
    f.module->appEnumerator().now = [] { return QDateTime::currentMSecsSinceEpoch() + 61000; };
    f.module->appEnumerator().items();
    EXPECT_TRUE(waitUntil([&] { return f.catalogue->scans.load() == 2; }));
}

// Launching goes by notification: the action id names the entry, a window that is already open is
// raised, and otherwise the catalogue starts the application. A failure is told through the HUD.
TEST(PaletteModule, LaunchRaisesARunningWindowElseStartsTheEntry) {
    ModuleFixture f;
    HaldenHUD display;
    RecordingHUDPresenter hud{display};
    f.module->appEnumerator().hud = &display;
    auto post = [](const QString& action) {
        NotificationCenter::shared().post(Notifications::paletteItemExecuted,
                                          {{QStringLiteral("moduleId"), QStringLiteral("commandPalette")}, {QStringLiteral("actionId"), action}});
    };
    post(QStringLiteral("launch.firefox.desktop"));
    // Window 77 is raised and the catalogue is not asked, so no second Firefox would start.
    EXPECT_EQ(f.windows->activated, QList<quint64>{77});
    EXPECT_TRUE(f.catalogue->launched.isEmpty());
    post(QStringLiteral("launch.org.gnome.Calculator.desktop"));
    EXPECT_EQ(f.catalogue->launched, QStringList{QStringLiteral("org.gnome.Calculator.desktop")});
    // The fake still records a launch that it answers with this error, which matters for the count
    // at the end.
    f.catalogue->launchError = PlatformError::failed(QStringLiteral("Launching applications"), QStringLiteral("no such file"));
    post(QStringLiteral("launch.org.gnome.Calculator.desktop"));
    ASSERT_FALSE(hud.messages.isEmpty());
    EXPECT_EQ(hud.messages.last(), QStringLiteral("Could not open Calculator"));
    post(QStringLiteral("clipboard.paste.1")); // not ours
    // The two are Calculator's successful launch and its failed one. The clipboard action was
    // posted under the palette's own module id, so it is the missing "launch." prefix that keeps
    // it out.
    EXPECT_EQ(f.catalogue->launched.size(), 2);
}

// The second toggle only starts the closing motion, and the panel stays visible until that ends.
// The extra animateDismiss falls into this span and must not post another paletteDidHide.
TEST(PaletteModule, ToggleOpensAndClosesAndIgnoresOtherIds) {
    ModuleFixture f;
    NotificationRecorder recorder;
    f.module->handleShortcut(QStringLiteral("palette.other"));
    EXPECT_FALSE(f.module->panel()->isVisible());
    f.module->handleShortcut(QStringLiteral("palette.toggle"));
    EXPECT_TRUE(f.module->panel()->isVisible());
    EXPECT_EQ(recorder.count(Notifications::paletteDidShow), 1);
    f.module->handleShortcut(QStringLiteral("palette.toggle"));
    f.module->panel()->animateDismiss(); // closing twice posts once
    ASSERT_TRUE(waitUntil([&] { return !f.module->panel()->isVisible(); }));
    EXPECT_EQ(recorder.count(Notifications::paletteDidHide), 1);
}

// A toggle combination of Shift with a digit or punctuation key closes the open palette, pressed once it has the
// focus or before, while its early grab or the shortcut's own grab holds the keyboard: X11 reports the shifted
// symbol ("#" for Shift+3); the key is the one the keyboard map has under it.
TEST(PaletteModule, AShiftedToggleCombinationCloses) {
    // One module serves all rounds, so each round sets its own toggle combination before it opens
    // the palette.
    ModuleFixture f;
    auto keyboard = std::make_shared<FakeKeyboardMap>();
    keyboard->keys = {{12, 0x33}, {13, 0x34}, {61, 0x2f}}; // 3, 4 and / of a US keyboard
    PlatformRegistry::shared().set<KeyboardMap>(keyboard);
    // The registry is shared by the whole process. The guard also runs when an ASSERT leaves the
    // test early, so the fake map can't reach later tests.
    const auto restore = qScopeGuard([] { PlatformRegistry::shared().reset<KeyboardMap>(); });
    const ModifierSet ctrlShift = ModifierSet::leftControl | ModifierSet::leftShift;
    // The first three cases close the palette. The fourth presses key 13 while the toggle is on 3,
    // and the fifth presses the right key without Shift, so both must leave it open.
    const struct {
        const char* label;
        quint16 toggleKey;
        ModifierSet toggleModifiers;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        quint32 scanCode;
        quint32 keysym;
        bool closes;
    } cases[] = {
        {"ctrl+shift+3", KeyCode::three, ctrlShift, Qt::Key_NumberSign, Qt::ControlModifier | Qt::ShiftModifier, 12, 0x23, true},
        {"super+shift+/", 44, ModifierSet::leftCommand | ModifierSet::leftShift, Qt::Key_Question,
         Qt::MetaModifier | Qt::ShiftModifier, 61, 0x3f, true},
        {"alt+shift+4", KeyCode::four, ModifierSet::leftOption | ModifierSet::leftShift, Qt::Key_Dollar,
         Qt::AltModifier | Qt::ShiftModifier, 13, 0x24, true},
        {"another key", KeyCode::three, ctrlShift, Qt::Key_Dollar, Qt::ControlModifier | Qt::ShiftModifier, 13, 0x24, false},
        {"without shift", KeyCode::three, ctrlShift, Qt::Key_3, Qt::ControlModifier, 12, 0x33, false},
    };
    // The values index wayNames, so the two lists must keep the same order.
    enum class Way { keyEvent, earlyGrab, shortcutsGrab };
    const char* const wayNames[] = {"key event", "early grab", "shortcut's grab"};
    for (const Way way : {Way::keyEvent, Way::earlyGrab, Way::shortcutsGrab})
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.label << " through the " << wayNames[int(way)]);
            f.module->updateToggleShortcut(c.toggleKey, c.toggleModifiers);
            f.module->show();
            PalettePanel* panel = f.module->panel();
            // X11 keysyms in the Latin-1 range equal their Unicode code points, so 0x23 gives the
            // text "#" directly.
            const HeldKeyPress held{c.scanCode, c.keysym, QString(QChar(char16_t(c.keysym))), c.modifiers};
            if (way == Way::keyEvent) {
                QKeyEvent press(QEvent::KeyPress, c.key, c.modifiers, c.scanCode, c.keysym, 0);
                panel->routeKey(&press, true);
            } else {
                // Looked up only after show(), because the palette sets these callbacks when it
                // takes the keyboard. An empty one means that no grab was made.
                const auto& onKey = way == Way::earlyGrab ? f.windowing->onKey : f.windowing->onKeyDuringShortcuts;
                ASSERT_TRUE(onKey) << "the keyboard is not held for the palette";
                onKey(held);
            }
            // Asks for the dismissal and not for visibility, since a panel that is closing stays
            // visible while its motion runs.
            EXPECT_EQ(panel->isDismissing(), c.closes);
            EXPECT_EQ(f.module->viewModel().searchText(), QString()) << "the shifted symbol was typed";
            // "#" is the prefix of the clipboard filter, so a symbol that was typed by mistake
            // could show up as a filter mode and leave the search text empty. Both have to be
            // checked.
            EXPECT_FALSE(f.module->viewModel().activeFilterMode().has_value()) << "the shifted symbol was typed";
            // Ends the round whether or not the case closed the palette, so the next show() starts
            // from a closed one.
            panel->orderOut();
        }
}

// Items gathered for a change only while the palette is open; opening gathers them fresh.
TEST(PaletteModule, ChangesGatherItemsOnlyWhileThePaletteIsOpen) {
    ModuleFixture f;
    int gathered = 0;
    QString title = QStringLiteral("before");
    // Takes the place of the module's own gathering. It reads title by reference, so a changed
    // title reaches the palette only when items are gathered again.
    f.module->gatherAllItems = [&] {
        ++gathered;
        CommandItem item;
        item.id = QStringLiteral("task.1");
        item.title = title;
        return QList<CommandItem>{item};
    };
    f.module->refreshItemsIfShowing();
    EXPECT_EQ(gathered, 0); // closed
    title = QStringLiteral("after");
    f.module->show();
    EXPECT_EQ(gathered, 1);
    // Gives an empty string when the task is not among the items, which then fails the comparison
    // and does not pass by accident.
    const auto titleShown = [&] {
        for (const CommandItem& item : f.module->viewModel().allItems())
            if (item.id == QLatin1String("task.1")) return item.title;
        return QString();
    };
    EXPECT_EQ(titleShown(), QStringLiteral("after"));
    title = QStringLiteral("changed while open");
    f.module->refreshItemsIfShowing();
    EXPECT_EQ(gathered, 2);
    EXPECT_EQ(titleShown(), QStringLiteral("changed while open"));
}

// The palette remembers the window that was active when it opened, here 42, and hands the focus
// back to it once it has closed.
TEST(PaletteModule, OutsidePressClosesAndFocusGoesBack) {
    ModuleFixture f;
    f.windowing->active = 42;
    f.windowing->frames.insert(42, QRect(0, 0, 300, 300));
    f.module->show();
    ASSERT_EQ(f.module->panel()->previousWindow(), 42u);
    // The fake does not change its active window by itself, so the test states that the opened
    // palette now has the focus.
    f.windowing->active = quint64(f.module->panel()->winId());
    f.windowing->press(f.module->panel()->frameGeometry().center()); // inside: stays
    EXPECT_TRUE(f.module->panel()->isVisible());
    f.windowing->press(QPoint(5000, 5000));
    ASSERT_TRUE(waitUntil([&] { return !f.module->panel()->isVisible(); }));
    EXPECT_EQ(f.windowing->activated.last(), 42u);
}

// The opening motion scales a picture of the content that the closed palette drew: opening draws nothing of the
// content when nothing changed, and what changed while it was closed shows in the next opening's picture.
TEST(PaletteModule, TheOpeningPictureIsDrawnWhileClosedAndFollowsChanges) {
    // Four things are compared: what an opening draws, whether equal states give equal pictures,
    // whether a changed appearance gives another picture, and whether an opening that comes too
    // early for a prepared picture still shows the right one.
    ModuleFixture f;
    PalettePanel* panel = f.module->panel();
    auto* overlay = panel->findChild<PaletteTransitionOverlay*>();
    ASSERT_NE(overlay, nullptr);
    ContentPaints paints(panel->contentView());
    // No real count is -1, so a comparison with 0 can't pass before an opening has been measured.
    int drawnInOpening = -1;
    // Waits for the picture prepared while closed, then counts the paints made during show()
    // alone. The picture is copied before the dismissal begins, so it is the one the opening used.
    const auto openAndClose = [&] {
        EXPECT_TRUE(waitUntil([&] { return panel->hasTransitionPicture(); })) << "the closed palette drew no picture";
        paints.count = 0;
        f.module->show();
        drawnInOpening = paints.count;
        EXPECT_EQ(panel->runningTransition(), PaletteTransition::Kind::bounceIn);
        const QImage picture = overlay->snapshot().toImage();
        panel->animateDismiss();
        EXPECT_TRUE(waitUntil([&] { return !panel->isVisible(); }));
        return picture;
    };
    f.module->show(); // the first opening draws its picture
    panel->animateDismiss();
    ASSERT_TRUE(waitUntil([&] { return !panel->isVisible(); }));
    const QImage first = openAndClose();
    ASSERT_FALSE(first.isNull());
    EXPECT_EQ(drawnInOpening, 0);
    EXPECT_EQ(openAndClose(), first);
    EXPECT_EQ(drawnInOpening, 0);

    const QNAppearance shown = AppearanceService::shared().appearanceFor(panel);
    const QNAppearance other = shown == QNAppearance::dark ? QNAppearance::light : QNAppearance::dark;
    // The other appearance, forced while closed (the model has nothing new to tell), and back.
    AppearanceService::forceAppearance(panel, other);
    // The picture from before the change is stale here. The wait inside openAndClose ends only
    // when the closed palette has a current one, and so the opening itself still draws nothing.
    const QImage otherPicture = openAndClose();
    EXPECT_NE(otherPicture, first);
    EXPECT_EQ(drawnInOpening, 0); // drawn while closed, after the change
    AppearanceService::forceAppearance(panel, std::nullopt);
    EXPECT_EQ(openAndClose(), first);
    AppearanceService::forceAppearance(panel, other);
    // Skips the wait of openAndClose on purpose. The paint count is not checked, because this
    // opening has to draw the picture itself.
    f.module->show(); // at once: no picture was drawn since
    EXPECT_EQ(overlay->snapshot().toImage(), otherPicture);
    AppearanceService::forceAppearance(panel, std::nullopt);
}

// Qt and the appearance service hand a palette change to every widget of a list in turn; the palette answers it
// by rebuilding its rows, which happened inside the delivery and deleted rows still on that list (the next one
// handed the change was a deleted row: a crash once an import switched the appearance with a palette opened
// before). The rows are rebuilt on the next turn of the event loop instead, once for a burst of changes.
TEST(PaletteModule, AnAppearanceChangeRebuildsTheRowsAfterItsDelivery) {
    // A case is a label for failures and the change to apply to an open panel with rows in it.
    struct Case {
        const char* name;
        std::function<void(PalettePanel&)> change;
    };
    // sendEvent delivers before it returns, so the rows can be checked right after the delivery. A
    // posted event would mix the delivery with the rebuild that follows it.
    const auto send = [](QObject* to, QEvent::Type type) {
        QEvent event(type);
        QCoreApplication::sendEvent(to, &event);
    };
    const QList<Case> cases{
        {"the application palette reaches the content",
         [&](PalettePanel& p) { send(p.contentView(), QEvent::ApplicationPaletteChange); }},
        {"the content's palette changes", [&](PalettePanel& p) { send(p.contentView(), QEvent::PaletteChange); }},
        {"an appearance forced on the panel", [](PalettePanel& p) {
             // Forces the opposite of what is shown, so that the appearance really changes
             // whichever one the machine starts with.
             const QNAppearance shown = AppearanceService::shared().appearanceFor(&p);
             AppearanceService::forceAppearance(&p, shown == QNAppearance::dark ? QNAppearance::light : QNAppearance::dark);
         }},
        {"a burst of them", [&](PalettePanel& p) {
             for (int i = 0; i < 3; ++i) send(p.contentView(), QEvent::ApplicationPaletteChange);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture per case, so that no rebuild still queued by one change can delete the
        // rows watched for the next.
        ModuleFixture f;
        PalettePanel* panel = f.module->panel();
        f.module->show();
        f.module->viewModel().setSearchText(QStringLiteral("c"));
        // A QPointer turns null when its object is deleted, so the test can tell living rows from
        // deleted ones without touching freed memory.
        QList<QPointer<PaletteResultRow>> rows;
        for (PaletteResultRow* row : panel->contentView()->rows()) rows << row;
        ASSERT_FALSE(rows.isEmpty());
        c.change(*panel);
        for (const auto& row : rows) EXPECT_TRUE(row) << "a row was deleted inside the change's delivery";
        ASSERT_TRUE(waitUntil([&] { return std::none_of(rows.begin(), rows.end(), [](const auto& r) { return bool(r); }); }))
            << "the rows follow the change on the next turn";
        QList<QPointer<PaletteResultRow>> rebuilt;
        for (PaletteResultRow* row : panel->contentView()->rows()) rebuilt << row;
        EXPECT_EQ(rebuilt.size(), rows.size());
        // Gives a second rebuild time to happen. If the three changes of the burst each queued
        // one, the rows collected above would be deleted in this span and their pointers would be
        // null.
        QTest::qWait(20);
        for (const auto& row : rebuilt) EXPECT_TRUE(row) << "rebuilt once";
        AppearanceService::forceAppearance(panel, std::nullopt);
    }
}

// The prefix only chooses the mode; it must not be left behind as text to search for.
TEST(PaletteModule, ShowFilteredEntersTheModeOfThePrefix) {
    ModuleFixture f;
    f.module->showFiltered(QStringLiteral("#"));
    EXPECT_EQ(f.module->viewModel().activeFilterMode(), FilterMode::clipboard());
    EXPECT_EQ(f.module->viewModel().searchText(), QString());
}

} // namespace
