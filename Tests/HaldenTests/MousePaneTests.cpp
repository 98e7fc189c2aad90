/*
 * Runs the mouse settings pane as a shown widget and checks what a user would see and be able to
 * click. Most tests put a fake mouse behind the pane's environment, with a semaphore deciding when
 * a scan may end and the fake deciding when a read or write may. Edits go through widgets or
 * straight into the pane's model, and the tests then look at labels, tabs, the apply bar, the
 * fake's record of writes or the stored configuration. Widgets appear a little after the model
 * changes, hence the waits. The last test exercises a DPI field alone.
 */
#include "Halden/Settings/Mouse/ConnectedMice.h"
#include "Halden/Settings/Mouse/MouseEditors.h"
#include "Halden/Settings/Mouse/MousePane.h"
#include "Halden/Settings/Mouse/MousePaneModel.h"
#include "Halden/Settings/SettingsPanes.h"
#include "MouseDevices/MouseDeviceRegistry.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNOptionMenu.h"
#include "HaldenCore/UI/Settings/QNSegmentedControl.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSettingsTextInputs.h"
#include "Support/FakeMouseDevice.h"
#include "Support/QtPrinters.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSemaphore>
#include <QTest>
#include <QThreadPool>

namespace {

using A = MouseButtonAction;
using K = MouseButtonAction::Kind;

// Collects the labels that aren't hidden by themselves or by a parent below the window. Asking
// relative to the window keeps the answer independent of whether the window itself is on screen.
QStringList texts(const QWidget* root) {
    QStringList all;
    for (const QLabel* label : root->findChildren<QLabel*>())
        if (label->isVisibleTo(root->window())) all << label->text();
    return all;
}

struct Rig {
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    QThreadPool pool;
    std::shared_ptr<FakeMouseDevice> mouse = std::make_shared<FakeMouseDevice>();
    // Filled before the first scan can start and not changed afterwards, so it needs no lock.
    ConnectedMice::Devices connected;
    QSemaphore scanGate; // each scan takes one
    // Declared last and so destroyed first, while the pool and the configuration it refers to
    // still exist.
    std::unique_ptr<MousePane> pane;

    explicit Rig(bool withMouse, bool scansWait = false) {
        if (withMouse) connected = {mouse};
        // A hundred permits let the scans of a normal test pass without waiting. With `scansWait`
        // there are none until the test releases some.
        if (!scansWait) scanGate.release(100);
        MousePane::Environment e;
        e.pool = &pool;
        e.mice = std::make_shared<ConnectedMice>(
            [this] {
                // Blocks a pool thread, not the test's, so the event loop keeps running while a
                // scan is held back.
                scanGate.acquire();
                return connected;
            },
            &pool);
        pane = std::make_unique<MousePane>(config, e);
        pane->resize(900, 1400);
        pane->show();
    }
    ~Rig() {
        // Scans waiting at the gate and calls held in the fake both have to be let go before
        // waitForDone, which would otherwise not return.
        scanGate.release(1000);
        mouse->releaseAll();
        pool.waitForDone();
    }
    bool loaded() { return QTest::qWaitFor([&] { return pane->model().isLoaded() && !pane->model().isBusy(); }, 3000); }
    // The editor comes a card at a time; the lighting card is the last.
    bool editorBuilt() {
        return loaded() && QTest::qWaitFor([&] { return pane->findChild<QWidget*>(QStringLiteral("mouse.color")) != nullptr; }, 3000);
    }
};

} // namespace

TEST(MousePane, WithoutAMouseItSaysWhatIsSupported) {
    Rig rig(false, true); // the first scan waits
    QTest::qWait(30);
    EXPECT_FALSE(texts(rig.pane.get()).contains("No Supported Mouse Connected")) << "nothing before the first scan ends";
    rig.scanGate.release(100);
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.pane->mice().hasLoaded(); }, 3000));
    // Widgets added to a shown layout become visible a turn of the event loop later, and texts()
    // skips hidden labels.
    QTest::qWait(10);
    const QStringList shown = texts(rig.pane.get());
    for (const char* text : {"No Supported Mouse Connected", "Plug in a supported mouse with its USB cable.", "Supported Mice",
                             "Redragon M801 RGB", "USB 04d9:fc58"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(text))) << text;
}

TEST(MousePane, AConnectedMouseShowsItsProfilesAndAnEditShowsTheApplyBar) {
    Rig rig(true);
    rig.mouse->setActive(2);
    ASSERT_TRUE(rig.editorBuilt());
    QTest::qWait(10);
    auto* tabs = rig.pane->findChild<QNSegmentedControl*>(QStringLiteral("mouse.tabs"));
    ASSERT_TRUE(tabs);
    QStringList labels;
    for (const QNOption& o : tabs->options()) labels << o.label;
    // The profiles have no stored names, so the tabs carry numbers and the dot stands on the
    // active one.
    EXPECT_EQ(labels, (QStringList{"Profile 1", "Profile 2 \u25CF", "Profile 3", "Profile 4", "Profile 5"}));
    EXPECT_TRUE(texts(rig.pane.get()).contains("Profile 2 is active."));
    EXPECT_EQ(rig.pane->applyBar(), nullptr);
    const auto rows = rig.pane->findChildren<MouseButtonRow*>();
    ASSERT_EQ(rows.size(), 11);
    EXPECT_EQ(rows[2]->icon()->name(), "3.square");

    // "Key…" is last because both the draft and the saved action have names. An unnamed one would
    // put "Custom (unchanged)" behind it.
    rows[1]->actionMenu()->choose(rows[1]->actionMenu()->options().size() - 1); // "Key…" on the right button
    ASSERT_TRUE(rig.pane->applyBar());
    QTest::qWait(10);
    EXPECT_TRUE(texts(rig.pane->applyBar()).contains("Apply writes Profile 1 to the mouse."));
    EXPECT_EQ(rig.pane->model().draft(1)->buttons[1], A::key(0x04));
    // Looked up again, so the test doesn't depend on the edit having kept the earlier row widgets.
    auto* row = rig.pane->findChildren<MouseButtonRow*>()[1];
    EXPECT_TRUE(row->keyMenu()->isVisibleTo(rig.pane.get())) << "the key menu shows for a key";
    rig.pane->model().revert();
    EXPECT_EQ(rig.pane->applyBar(), nullptr);
    // The leaving bar takes nothing more and goes away by itself.
    const auto leaving = rig.pane->findChildren<QWidget*>(QStringLiteral("mouse.applyBar"));
    // applyBar() already gives null, yet the old widget can still be found by its name until it
    // has left. It has to be disabled meanwhile, or its buttons could still be pressed.
    ASSERT_EQ(leaving.size(), 1);
    EXPECT_FALSE(leaving.first()->isEnabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.pane->findChildren<QWidget*>(QStringLiteral("mouse.applyBar")).isEmpty(); }, 2000));
}

TEST(MousePane, WhileAProfileIsWrittenNothingCanChangeIt) {
    Rig rig(true);
    ASSERT_TRUE(rig.editorBuilt());
    MouseProfileSettings d = *rig.pane->model().draft(1);
    d.pollingRate = 500;
    rig.pane->model().setDraft(1, d);
    ASSERT_TRUE(rig.pane->applyBar());
    // Held before the request, so the write stays in progress for as long as the checks need. A
    // new polling rate doesn't touch the left button, so no question comes in between.
    rig.mouse->hold();
    rig.pane->model().requestApply();
    ASSERT_TRUE(rig.mouse->waitForWaiting(1));
    // The texts are collected instead of counted, so that a failure names the buttons that were
    // still enabled.
    QStringList enabled;
    for (const QAbstractButton* b : rig.pane->applyBar()->findChildren<QAbstractButton*>())
        if (b->isEnabled()) enabled << b->text();
    EXPECT_TRUE(enabled.isEmpty()) << enabled.join(", ").toStdString();
    EXPECT_FALSE(rig.pane->findChildren<MouseButtonRow*>().first()->isEnabled()) << "the editor is off while busy";
    // The rebuilt status card shows a turn of the event loop after the change (as every widget added to a shown
    // layout), and the write may already be waiting before that turn.
    EXPECT_TRUE(waitUntil([&] { return texts(rig.pane.get()).contains("Applying Profile 1\u2026"); }));

    rig.mouse->releaseAll();
    ASSERT_TRUE(rig.loaded());
    EXPECT_EQ(rig.pane->applyBar(), nullptr) << "the written profile is the stored one now";
    EXPECT_TRUE(rig.pane->findChildren<MouseButtonRow*>().first()->isEnabled());
    ASSERT_EQ(rig.mouse->applied().size(), 1);
    // An entry pairs the written settings with the profile number.
    EXPECT_EQ(rig.mouse->applied()[0].first.pollingRate, 500);
}

TEST(MousePane, TheColourRowFollowsTheEffect) {
    Rig rig(true);
    ASSERT_TRUE(rig.editorBuilt());
    // The colour can be edited only where the effect uses it: breathing does, while off and
    // rainbow don't.
    for (const auto& [effect, enabled] : QList<std::pair<MouseLightingEffect, bool>>{{MouseLightingEffect::off, false},
                                                                                      {MouseLightingEffect::rainbow, false},
                                                                                      {MouseLightingEffect::breathing, true}}) {
        MouseProfileSettings d = *rig.pane->model().draft(1);
        d.lighting.effect = effect;
        rig.pane->model().setDraft(1, d);
        // Fetched anew in each round, because a changed draft may bring new widgets.
        auto* color = rig.pane->findChild<QWidget*>(QStringLiteral("mouse.color"));
        ASSERT_TRUE(color);
        EXPECT_EQ(color->isEnabled(), enabled) << MousePaneModel::effectLabel(effect).toStdString();
    }
}

TEST(MousePane, TypingANameKeepsTheFieldAndEveryGlyphIsReal) {
    Rig rig(true);
    ASSERT_TRUE(rig.editorBuilt());
    QTest::qWait(10);
    ASSERT_TRUE(rig.pane->nameField());
    rig.pane->activateWindow();
    rig.pane->nameField()->field()->setFocus();
    QTest::keyClicks(rig.pane->nameField()->field(), QStringLiteral("Aim"));
    // The configuration in memory follows the typing at once; its file comes later, as the next
    // test shows.
    EXPECT_EQ(rig.config.config().mouse.profileNames.value(QStringLiteral("redragon-m801")).value(0), "Aim");
    EXPECT_EQ(rig.pane->nameField()->text(), "Aim");
    auto* tabs = rig.pane->findChild<QNSegmentedControl*>(QStringLiteral("mouse.tabs"));
    EXPECT_EQ(tabs->options().first().label, "1 \u00B7 Aim \u25CF");

    const QStringList known = SymbolIcons::knownSymbols();
    // Icon names are plain strings, so a misspelt one would compile and show no proper glyph.
    for (const QNRowIcon* icon : rig.pane->findChildren<QNRowIcon*>())
        EXPECT_TRUE(known.contains(icon->name())) << icon->name().toStdString();
    for (const char* symbol : {"1.circle.fill", "5.circle", "11.square", "character.cursor.ibeam", "lightbulb", "paintpalette"})
        EXPECT_TRUE(SymbolIcons::isFromTheme(symbol) || SymbolIcons::hasOwnDrawing(symbol)) << symbol;
}

TEST(MousePane, ABurstOfTypingLeavesTheWholeListInTheFile) {
    Rig rig(true);
    ASSERT_TRUE(rig.loaded());
    // Two profiles stand before this one and two after it, so the stored list shows the padding on
    // both sides.
    rig.pane->model().setSelectedProfile(3);
    QTest::qWait(10);
    ASSERT_TRUE(rig.pane->nameField());
    rig.pane->activateWindow();
    rig.pane->nameField()->field()->setFocus();
    QTest::keyClicks(rig.pane->nameField()->field(), QStringLiteral("Sniper mode"));
    // The configuration is written once the typing has paused: waited for as the file's change.
    const auto storedNames = [&] {
        // Read from disk at each call. A file that is missing or can't be parsed gives an empty
        // array, which just means waiting on.
        const QJsonObject stored = QJsonDocument::fromJson(readFileBytes(rig.folder.file(QStringLiteral("config.json")))).object();
        return stored["mouse"]["profileNames"]["redragon-m801"].toArray();
    };
    const QJsonArray expected{"", "", "Sniper mode", "", ""};
    // The result isn't checked here: after a timeout the comparison below fails and prints both
    // lists.
    waitUntil([&] { return storedNames() == expected; }, 30000);
    EXPECT_EQ(storedNames(), expected);
    EXPECT_EQ(rig.pane->nameField()->text(), "Sniper mode") << "the field kept every keystroke";
}

TEST(MousePane, AMouseWithoutProfilesShowsOneTabAndNoEditor) {
    Rig rig(true, true); // the mouse is listed once it is set up
    MouseCapabilities caps = FakeMouseDevice::standardCapabilities();
    // Set while the gate holds the first scan back, so the pane can't read the fake's usual
    // profiles beforehand.
    caps.profileCount = 0;
    rig.mouse->setCapabilities(caps);
    rig.mouse->setProfiles({});
    rig.scanGate.release(100);
    ASSERT_TRUE(rig.loaded());
    QTest::qWait(10);
    auto* tabs = rig.pane->findChild<QNSegmentedControl*>(QStringLiteral("mouse.tabs"));
    ASSERT_TRUE(tabs);
    EXPECT_EQ(tabs->options().size(), 1);
    EXPECT_TRUE(rig.pane->findChildren<MouseButtonRow*>().isEmpty());
    EXPECT_EQ(rig.pane->nameField(), nullptr);
}

TEST(MousePane, TheSettingsTableMakesItAndItsFirstUseCreatesTheRegistry) {
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    // Holds as long as nothing earlier in the process has created the shared registry. The other
    // panes here get their own ConnectedMice through the environment; this one is made without it.
    EXPECT_FALSE(MouseDeviceRegistry::sharedExists());
    std::unique_ptr<QWidget> fromTable(SettingsPanes::detailPane(SettingsSections::mouse, {config, {}}));
    // The table returns a plain widget, and the cast gives null if it made another kind of pane.
    // The unique_ptr keeps the ownership.
    auto* pane = dynamic_cast<MousePane*>(fromTable.get());
    ASSERT_NE(pane, nullptr);
    // Waits for the end of the scan and not for a mouse, as the test can't know what is plugged
    // into the machine.
    ASSERT_TRUE(QTest::qWaitFor([&] { return pane->mice().hasLoaded(); }, 5000));
    EXPECT_TRUE(MouseDeviceRegistry::sharedExists());
}

TEST(DPIFieldWidget, TypedValuesSnapAndArrowsStep) {
    DPIField field(QStringLiteral("Stage 1"), QStringLiteral("X"), 800, {400, 800, 1600, 3200});
    QList<int> edits;
    QObject::connect(&field, &DPIField::valueEdited, [&](int v) { edits << v; });
    field.field()->setText(QStringLiteral("1234"));
    field.commit();
    EXPECT_EQ(field.value(), 1600);
    EXPECT_EQ(field.field()->text(), "1600");
    // Twenty digits exceed the qint64 range, whose largest value has nineteen. The value stays
    // and, as the list at the end shows, no edit is reported.
    field.field()->setText(QStringLiteral("12345678901234567890")); // not a number the field reads: unchanged
    field.commit();
    EXPECT_EQ(field.value(), 1600);
    QTest::keyClick(field.field(), Qt::Key_Up);
    EXPECT_EQ(field.value(), 3200);
    QTest::keyClick(field.field(), Qt::Key_Up);
    EXPECT_EQ(field.value(), 3200);
    // One signal for the snapped 1600 and one for the step to 3200. The second Up at the top of
    // the list changes nothing and so reports nothing.
    EXPECT_EQ(edits, (QList<int>{1600, 3200}));
    EXPECT_EQ(field.field()->accessibleName(), "Stage 1 X DPI");
}
