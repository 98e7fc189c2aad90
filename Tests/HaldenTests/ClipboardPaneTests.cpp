// The Clipboard pane offscreen: the switch and what it hides, the steppers' steps and bounds (also from values
// outside them), the excluded applications list, the clear confirmation against a real history, and the
// symbols the pane draws.
#include "ClipboardManager/ClipboardManagerModule.h"
#include "Halden/Settings/Apps/AppPickerSheet.h"
#include "Halden/Settings/Features/ClipboardPane.h"
#include "Halden/Settings/Features/ClipboardPaneModel.h"
#include "Halden/Settings/PaneShortcutsSection.h"
#include "Halden/Settings/SettingsPanes.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSettingsValueRows.h"
#include "HaldenCore/UI/Settings/QNSwitch.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"
#include "Platform/PlatformRegistry.h"
#include "Support/AITestSupport.h"
#include "Support/FakePasteboard.h"
#include "Support/FakeWorkspace.h"
#include "Support/TestFolders.h"

#include <QTest>

#include <gtest/gtest.h>

namespace CPM = ClipboardPaneModel;

namespace {

// The comma expression runs isolateUserDefaults() during static initialisation, ahead of the tests
// here. The bool exists only because a bare call cannot stand at namespace scope.
const bool isolated = (isolateUserDefaults(), true);

// Member order matters: config reads folder.path() while it is initialised, and the pane is
// declared last because it is built over config and module. The confirmClear callback holds this
// fixture's address, so a fixture has to stay where it was built.
struct PaneFixture {
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    QNSettingsPageNavigation navigation;
    std::shared_ptr<ClipboardManagerModule> module;
    int confirmations = 0;
    bool answer = false;
    std::unique_ptr<ClipboardPane> pane;

    // setUp runs before the pane is built, so the pane meets those values as if they had been in
    // the configuration from the start. That is how a test gives it numbers its own controls could
    // not produce.
    explicit PaneFixture(const std::function<void(ClipboardConfig&)>& setUp = {}, bool withModule = false) {
        if (setUp) config.updateConfig([&](HaldenConfig& c) { setUp(c.clipboard); });
        if (withModule) {
            // No coordinator runs here, so the fixture hands the module its clipboard section
            // itself. The history file lands in the temporary folder, and the fake pasteboard
            // keeps the real clipboard out of the test.
            ClipboardManagerModule::Services s;
            s.pasteboard = std::make_shared<FakePasteboard>();
            s.baseFolder = folder.path();
            module = std::make_shared<ClipboardManagerModule>(s);
            module->apply(config.config().clipboard);
        }
        ClipboardPane::Environment env;
        // An empty scan keeps the picker's contents independent of the applications on the machine
        // that runs the test.
        env.picker.scan = [] { return QList<CommandItem>{}; };
        // The callback stands in for the confirmation dialog. It reads answer at the moment of the
        // click, so one fixture can first refuse and then agree, and it counts the questions
        // asked.
        env.confirmClear = [this](QWidget*) {
            ++confirmations;
            return answer;
        };
        pane = std::make_unique<ClipboardPane>(config, module, env);
        // With a navigation installed, a sheet the pane opens becomes a page that a test can reach
        // through navigation.currentPage().
        QNSettingsPageNavigation::install(pane.get(), &navigation);
        pane->resize(760, 900);
        // isVisible() is false for any child of a window that has not been shown, so the
        // visibility checks depend on this call.
        pane->show();
    }
    ~PaneFixture() {
        // Pages still open are dismissed while the pane they were opened from exists. Only then
        // does the pane go, ahead of the configuration and navigation it refers to.
        navigation.dismissAll();
        pane.reset();
    }
    // Returns a copy, so a snapshot taken before an action does not change with the configuration.
    ClipboardConfig stored() const { return config.config().clipboard; }
    QStringList rowNames() const {
        QStringList names;
        for (ExcludedAppRow* r : pane->excludedRows()) names << r->nameLabel()->text();
        return names;
    }
    // Delivers the deletions queued by deleteLater() at once, for all objects of this thread,
    // without running an event loop.
    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

// The preview and the stored bytes hold the same text, so a test can look for it both in the entry
// and in the history file. A new UUID keeps entries with equal text apart.
ClipboardEntry text(const char* t, bool pinned = false) {
    return ClipboardEntry(QUuid::createUuid(), ClipboardContentType::plainText, QString::fromUtf8(t), QByteArray(t), std::nullopt,
                          std::nullopt, std::nullopt, QDateTime::currentDateTimeUtc(), pinned, false);
}

} // namespace

TEST(ClipboardPane, SwitchingOffHidesAllButTheFirstCardAndKeepsTheValues) {
    PaneFixture f([](ClipboardConfig& c) {
        c.historySize = 800;
        c.excludedApps = {"a.desktop"};
        c.preserveOrderOnPaste = true;
    });
    // The card with the switch is left out of this list: it has to stay, or the section could not
    // be switched on again.
    const QList<QWidget*> hidden{f.pane->limits(), f.pane->group()};
    for (QWidget* w : hidden) EXPECT_TRUE(w->isVisible());
    QTest::mouseClick(f.pane->enabledToggle()->toggle(), Qt::LeftButton);
    EXPECT_FALSE(f.stored().enabled);
    // Polled for up to two seconds, because the cards need not be gone by the time the click
    // returns.
    EXPECT_TRUE(waitUntil([&] { return !f.pane->limits()->isVisible() && !f.pane->group()->isVisible(); }, 2000));
    // Built from what is stored while the section is off, with only enabled turned back. Comparing
    // the whole section with it after the second click would also catch a field that the switch
    // changes by accident.
    ClipboardConfig expected = f.stored();
    expected.enabled = true;
    EXPECT_EQ(expected.historySize, 800);
    EXPECT_EQ(expected.excludedApps, QStringList{"a.desktop"});
    EXPECT_TRUE(expected.preserveOrderOnPaste);

    QTest::mouseClick(f.pane->enabledToggle()->toggle(), Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return f.pane->limits()->isVisible() && f.pane->group()->isVisible(); }, 2000));
    EXPECT_EQ(f.stored(), expected);
    EXPECT_EQ(f.pane->historySizeStepper()->readoutText(), "800 entries");
    EXPECT_EQ(f.pane->shortcuts()->isVisible(), true);
    EXPECT_EQ(f.pane->advanced()->id(), "clipboard");
}

// Each row sets both numbers, takes one step on one stepper and compares the whole stored section.
// The history size moves by 100 between 100 and 2000, the retention by one day between 1 and 365.
// A value outside is shown at the nearest bound and stepped from there: 50 reads as 100 entries,
// and one step up shows and stores 200, not 150.
TEST(ClipboardPane, SteppersStayWithinTheirRangesWhateverTheFileHolds) {
    enum class Step { up, down };
    const struct {
        const char* label;
        qint64 historySize, retentionDays;
        // A pointer to the getter lets one table serve both steppers. It also tells the check
        // below which field the step should have changed.
        QNSettingsStepper* (ClipboardPane::*stepper)() const;
        Step step;
        const char* shownBefore;
        const char* shownAfter;
        std::optional<qint64> written; // none: nothing is written
    } cases[] = {
        {"size up", 500, 30, &ClipboardPane::historySizeStepper, Step::up, "500 entries", "600 entries", 600},
        {"size at the top", 2000, 30, &ClipboardPane::historySizeStepper, Step::up, "2000 entries", "2000 entries", std::nullopt},
        {"size at the bottom", 100, 30, &ClipboardPane::historySizeStepper, Step::down, "100 entries", "100 entries", std::nullopt},
        {"hand-edited 50", 50, 30, &ClipboardPane::historySizeStepper, Step::up, "100 entries", "200 entries", 200},
        {"hand-edited 9000", 9000, 30, &ClipboardPane::historySizeStepper, Step::down, "2000 entries", "1900 entries", 1900},
        {"days down to one", 500, 2, &ClipboardPane::retentionStepper, Step::down, "2 days", "1 day", 1},
        {"one day up", 500, 1, &ClipboardPane::retentionStepper, Step::up, "1 day", "2 days", 2},
        {"days at the top", 500, 365, &ClipboardPane::retentionStepper, Step::up, "365 days", "365 days", std::nullopt},
        {"hand-edited 0", 500, 0, &ClipboardPane::retentionStepper, Step::up, "1 day", "2 days", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        PaneFixture f([&](ClipboardConfig& cc) {
            cc.historySize = c.historySize;
            cc.retentionDays = c.retentionDays;
        });
        // std::unique_ptr has no ->* operator, hence the plain pointer from get().
        QNSettingsStepper* stepper = (f.pane.get()->*c.stepper)();
        EXPECT_EQ(stepper->readoutText(), c.shownBefore);
        const ClipboardConfig before = f.stored();
        c.step == Step::up ? stepper->stepUp() : stepper->stepDown();
        EXPECT_EQ(stepper->readoutText(), c.shownAfter);
        ClipboardConfig expected = before;
        // The conditional yields the chosen field itself, not a copy, so the assignment lands in
        // expected. Without a written value expected stays equal to before: a step against a bound
        // must leave the stored section alone.
        if (c.written) (c.stepper == &ClipboardPane::historySizeStepper ? expected.historySize : expected.retentionDays) = *c.written;
        EXPECT_EQ(f.stored(), expected);
    }
}

// The returned bool says whether the list changed. White space matters only for recognising a
// blank identifier: " \t " is refused, while " a.desktop" is kept with its space as an entry
// distinct from "a.desktop".
TEST(ClipboardPaneModel, ExcludedAppsAddAndRemove) {
    QStringList list;
    EXPECT_TRUE(CPM::addExcludedApp(list, "a.desktop"));
    EXPECT_FALSE(CPM::addExcludedApp(list, "a.desktop")) << "already excluded";
    EXPECT_FALSE(CPM::addExcludedApp(list, " \t ")) << "blank";
    EXPECT_FALSE(CPM::addExcludedApp(list, ""));
    EXPECT_TRUE(CPM::addExcludedApp(list, " a.desktop")) << "compared as typed, stored unchanged";
    EXPECT_TRUE(CPM::addExcludedApp(list, "A.desktop")) << "case counts";
    EXPECT_EQ(list, (QStringList{"a.desktop", " a.desktop", "A.desktop"}));
    // The add function refuses duplicates, but a list from the file can hold them. One removal
    // takes out both copies of "a" and keeps the order of the rest, so the second removal finds
    // nothing.
    list = {"x", "a", "y", "a"};
    EXPECT_TRUE(CPM::removeExcludedApp(list, "a"));
    EXPECT_EQ(list, (QStringList{"x", "y"}));
    EXPECT_FALSE(CPM::removeExcludedApp(list, "a"));
}

TEST(ClipboardPane, ExcludedAppsListNamesAddsAndDeletes) {
    auto workspace = std::make_shared<FakeWorkspace>();
    workspace->installed = {{"org.keepass.KeePassXC.desktop", "/usr/share/applications/org.keepass.KeePassXC.desktop"}};
    workspace->names = {{"org.keepass.KeePassXC.desktop", "KeePassXC"}};
    // The registry is shared by the whole process, so the fake goes in before the pane is built
    // and is taken out again at the end of the test.
    PlatformRegistry::shared().set<Workspace>(workspace);
    PaneFixture f;
    EXPECT_FALSE(f.pane->excludedEmptyText()->isHidden());
    EXPECT_EQ(f.pane->excludedEmptyText()->text(), "No excluded apps.");

    // Counts change signals rather than comparing lists, since a write of an unchanged list would
    // leave the same contents. Of the four identifiers below, the repeated one and the blank one
    // must not raise the count.
    int writes = 0;
    QObject::connect(&f.config, &ConfigManager::configChanged, [&] { ++writes; });
    for (const char* id : {"org.keepass.KeePassXC.desktop", "org.keepass.KeePassXC.desktop", "  ", "org.gone.App.desktop"})
        f.pane->addExcludedApp(QString::fromLatin1(id));
    EXPECT_EQ(writes, 2) << "a duplicate or blank identifier writes nothing";
    EXPECT_EQ(f.stored().excludedApps, (QStringList{"org.keepass.KeePassXC.desktop", "org.gone.App.desktop"}));
    EXPECT_EQ(f.rowNames(), (QStringList{"KeePassXC", "org.gone.App.desktop"})) << "an app not installed shows its id";
    EXPECT_TRUE(f.pane->excludedEmptyText()->isHidden());

    // The picker hands its identifier over and closes.
    PaneFixture picked;
    // The second fixture has its own configuration. Its picker is closed with Cancel, which
    // removes the page and leaves the excluded list empty.
    picked.pane->showAppPicker();
    auto* picker = qobject_cast<AppPickerSheet*>(picked.navigation.currentPage()->content.data());
    ASSERT_NE(picker, nullptr);
    QTest::mouseClick(picker->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(picked.navigation.pages().isEmpty());
    EXPECT_TRUE(picked.stored().excludedApps.isEmpty());

    // A hand-edited duplicate shows two rows; deleting either removes both.
    f.config.updateConfig([](HaldenConfig& c) { c.clipboard.excludedApps = {"b.desktop", "a.desktop", "b.desktop"}; });
    // The configuration was changed behind the pane's back, so three rows also show that the pane
    // follows changes it did not make itself.
    ASSERT_EQ(f.pane->excludedRows().size(), 3);
    // The signal is emitted directly in place of a click. Row 2 is the second "b.desktop", and
    // because removal goes by identifier the first one goes with it.
    emit f.pane->excludedRows()[2]->item()->deleteRequested();
    EXPECT_EQ(f.stored().excludedApps, QStringList{"a.desktop"});
    // Rows waiting for their deferred deletion are cleared out first, so that they cannot enter
    // the count.
    f.settle();
    EXPECT_EQ(f.pane->excludedRows().size(), 1);
    PlatformRegistry::shared().reset<Workspace>();
}

TEST(ClipboardPane, ClearAsksFirstAndKeepsThePins) {
    PaneFixture f({}, true);
    // This is the store of the module the pane was given, so a click on the pane's button shows
    // here directly.
    ClipboardStore& store = f.module->store();
    store.add(text("first"));
    store.add(text("kept", true));
    store.add(text("third"));
    ASSERT_EQ(store.entries().size(), 3);

    f.answer = false;
    QTest::mouseClick(f.pane->clearButton(), Qt::LeftButton);
    EXPECT_EQ(f.confirmations, 1);
    EXPECT_EQ(store.entries().size(), 3) << "Cancel leaves the history";

    f.answer = true;
    QTest::mouseClick(f.pane->clearButton(), Qt::LeftButton);
    ASSERT_EQ(store.entries().size(), 1);
    EXPECT_EQ(store.entries()[0].plainTextPreview, "kept");
    // The history file is written apart from the change in memory, so reading it before this wait
    // could find the earlier contents.
    store.waitForFileWork();
    const QByteArray file = readFileBytes(store.historyFilePath());
    // The cleared text must be gone from the disk as well, not just from the list in memory.
    EXPECT_TRUE(file.contains("kept"));
    EXPECT_FALSE(file.contains("third"));

    // Without the module there is nothing to clear.
    PaneFixture bare;
    EXPECT_FALSE(bare.pane->clearButton()->isEnabled());
}

TEST(ClipboardPane, IsTheClipboardSectionsPaneAndDrawsKnownSymbols) {
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    // The caller owns the returned pane. It is declared after config, so it is destroyed before
    // the configuration it was built over.
    std::unique_ptr<QWidget> pane(SettingsPanes::detailPane(SettingsSection::clipboard, {config, {}}));
    EXPECT_NE(dynamic_cast<ClipboardPane*>(pane.get()), nullptr);
    const QStringList known = SymbolIcons::knownSymbols();
    for (const char* symbol : {"doc.on.clipboard", "list.bullet", "calendar", "arrow.uturn.backward", "trash", "plus.circle.fill",
                               "app.dashed", "magnifyingglass", "xmark.circle.fill", "folder"})
        EXPECT_TRUE(known.contains(QString::fromLatin1(symbol))) << symbol;
}
