// The integration store offscreen: the catalogue's cards, filtering by category and search, the installed count,
// installing and disabling, the keyboard's set-up, the way to each section, and the grid's columns.
#include "ModuleSections.h"
#include "Halden/Keyboard/KanataRuntime.h"
#include "Halden/Settings/SettingsView.h"
#include "Halden/Settings/Store/AdaptiveGridLayout.h"
#include "Halden/Settings/Store/CategoryPill.h"
#include "Halden/Settings/Store/IntegrationCard.h"
#include "Halden/Settings/Store/IntegrationStorePane.h"
#include "Halden/TextExpansion/EspansoRuntime.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Theme/QNTokens.h"
#include "HaldenCore/UI/Settings/QNHelp.h"
#include "HaldenCore/UI/Settings/QNSymbolButton.h"
#include "Platform/Linux/UnavailableAppleShortcuts.h"
#include "Platform/PlatformRegistry.h"
#include "Support/AITestSupport.h"
#include "Support/FakeAppleShortcuts.h"
#include "Support/FakePortListeners.h"
#include "Support/FakeProcessTable.h"
#include "Support/TestFolders.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

// The comma expression runs isolateUserDefaults() while this file's globals are initialised, in
// order before the tests below register themselves. The bool only gives the call something to
// initialise.
const bool isolated = (isolateUserDefaults(), true);

// A kanata runtime over an empty temporary home: no kanata anywhere, so a set-up reports and ends.
struct IsolatedKeyboard {
    // Members are destroyed in reverse order, and the order matters: kanata holds a plain pointer
    // to espanso, and both were given paths inside this folder, so the folder goes last.
    QTemporaryDir dir;
    std::unique_ptr<EspansoRuntime> espanso;
    std::unique_ptr<KanataRuntime> kanata;

    IsolatedKeyboard() {
        EspansoRuntime::Environment espansoEnv;
        espansoEnv.discover = [this] { return EspansoSetup{std::nullopt, std::nullopt, dir.filePath("espanso"), std::nullopt}; };
        espansoEnv.processes = std::make_shared<FakeProcessTable>();
        espanso = std::make_unique<EspansoRuntime>(espansoEnv);
        KanataRuntime::Environment env;
        env.home = dir.filePath("home");
        env.probe.service.unitFile = dir.filePath("etc/quorlin-kanata.service");
        env.probe.service.supportDirectory = dir.filePath("support");
        env.probe.service.logFile = dir.filePath("kanata.log");
        env.probe.service.binary = dir.filePath("libexec/kanata");
        env.probe.driverDevice = dir.filePath("uinput");
        // Nothing here creates the none or bin folders, so neither the bundled path nor the search
        // path leads to a kanata.
        env.probe.bundled = dir.filePath("none/kanata");
        env.probe.searchPath = {dir.filePath("bin")};
        env.probe.unitFolders = QList<KanataService::UnitFolder>{};
        env.probe.launchState = [] { return std::optional<KanataLaunchState>(); };
        env.probe.processes = std::make_shared<FakeProcessTable>();
        env.probe.ports = std::make_shared<FakePortListeners>();
        env.listenForLayers = false;
        env.espanso = espanso.get();
        kanata = std::make_unique<KanataRuntime>(env);
    }
    // The body runs before any member is destroyed, so a set-up that is still running finds the
    // runtimes and the folder alive. The wait for the busy task is limited to ten seconds, the
    // wait for the pool is not.
    ~IsolatedKeyboard() {
        waitUntil([this] { return !kanata->busyTask(); }, 10000);
        QThreadPool::globalInstance()->waitForDone();
    }
};

// This system's Shortcuts backend (none), unless a test gives a working one.
struct ShortcutsTool {
    // The registry is shared by the whole process, so the tool stays registered for the lifetime
    // of this object and is taken out again by the destructor. Two of these alive at once would
    // share one entry, and the first to go would remove it for both.
    explicit ShortcutsTool(std::shared_ptr<AppleShortcuts> tool) { PlatformRegistry::shared().set<AppleShortcuts>(std::move(tool)); }
    ~ShortcutsTool() { PlatformRegistry::shared().reset<AppleShortcuts>(); }
};

// Member order is the set-up order. The Shortcuts tool is registered first, because the pane
// decides by it which cards it offers; the pane is built last and destroyed first, because it
// keeps using config, keyboard and navigated.
struct StoreFixture {
    ShortcutsTool shortcutsTool;
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    IsolatedKeyboard keyboard;
    QList<SettingsSection> navigated;
    std::unique_ptr<IntegrationStorePane> pane;

    explicit StoreFixture(std::shared_ptr<AppleShortcuts> tool = std::make_shared<UnavailableAppleShortcuts>())
        : shortcutsTool(std::move(tool)) {
        // Every integration off, so the count starts from nothing.
        config.updateConfig([](HaldenConfig& c) {
            for (const IntegrationDescriptor& d : HaldenConfig::integrations()) c.setIntegrationEnabled(d.id, false);
        });
        pane = std::make_unique<IntegrationStorePane>(config, *keyboard.kanata, [this](SettingsSection s) { navigated << s; });
        pane->resize(1000, 900);
    }
    QStringList cardNames() const {
        QStringList names;
        for (IntegrationCard* c : pane->cards()) names << c->descriptor().name;
        return names;
    }
    // Returns null when no pill has this exact text. The tests use the result without a check, so
    // a title must be one the pane shows.
    CategoryPill* pill(const QString& title) const {
        for (CategoryPill* p : pane->pills())
            if (p->text() == title) return p;
        return nullptr;
    }
    // A click toggles: on an installed integration the same call disables it, which the keyboard
    // test uses to switch off and on again.
    void install(const QString& id) { pane->card(id)->installButton()->click(); }
};

// The catalogue this system offers: all but Apple Shortcuts.
QStringList catalogueNames() {
    // Built from the descriptors, so a new integration joins this list by itself, while the
    // literal 16 and 17 in the tests have to be raised by hand.
    QStringList names;
    for (const IntegrationDescriptor& d : HaldenConfig::integrations())
        if (d.id != QLatin1String("shortcuts")) names << d.name;
    return names;
}

} // namespace

TEST(IntegrationStore, ShowsTheWholeCatalogueAndCountsWhatIsInstalled) {
    StoreFixture f;
    f.pane->show();
    EXPECT_EQ(f.cardNames(), catalogueNames());
    EXPECT_EQ(f.cardNames().size(), 16);
    EXPECT_EQ(f.pane->countLabel()->text(), "0 of 16 integrations installed.");
    f.install("github");
    f.install("tasks");
    f.install("reachy");
    EXPECT_EQ(f.pane->countLabel()->text(), "3 of 16 integrations installed.");
    // The count is the catalogue's, whatever the filter leaves on screen.
    f.pane->chooseCategory(IntegrationCategory::display);
    EXPECT_EQ(f.cardNames(), QStringList({"Display"}));
    EXPECT_EQ(f.pane->countLabel()->text(), "3 of 16 integrations installed.");
    // Changes made elsewhere show at once.
    f.config.updateConfig([](HaldenConfig& c) { c.betterDisplay.enabled = true; });
    EXPECT_EQ(f.pane->countLabel()->text(), "4 of 16 integrations installed.");
    EXPECT_TRUE(f.pane->card("betterDisplay")->isInstalled());
}

TEST(IntegrationStore, SearchMatchesNameDescriptionAndCategoryIgnoringCase) {
    // An empty category means no category filter. An empty cards list stands for the no-match
    // state and also decides whether the grid or the empty state should be visible.
    struct Case {
        const char* name;
        std::optional<IntegrationCategory> category;
        QString query;
        QStringList cards;
    };
    // The query is looked for as one run of characters in the name, the description and the
    // category's title. So "home" finds Home Assistant by name and Reachy through its category,
    // "ai" also finds cards with those letters inside a longer word, and a single space finds all
    // 16 because it is searched for as typed.
    const Case cases[] = {
        {"upper case finds the name", std::nullopt, "DISPLAY", {"Display"}},
        {"the category's name", std::nullopt, "home", {"Home Assistant", "Reachy"}},
        {"letters inside description words", std::nullopt, "ai", {"AI Text Processing", "Obsidian", "Home Assistant", "Text Cleanup"}},
        {"ids are not searched", std::nullopt, "typingSimulator", {}},
        {"one space is not trimmed", std::nullopt, " ", catalogueNames()},
        {"category and search combine", IntegrationCategory::home, "reachy", {"Reachy"}},
        {"to nothing", IntegrationCategory::developer, "home", {}},
    };
    for (const Case& c : cases) {
        StoreFixture f;
        f.pane->show();
        f.pane->chooseCategory(c.category);
        QTest::keyClicks(f.pane->searchField(), c.query);
        EXPECT_EQ(f.cardNames(), c.cards) << c.name;
        // isVisible() is true only when the parents are shown as well, which is why the pane is
        // shown before these checks.
        EXPECT_EQ(f.pane->emptyState()->isVisible(), c.cards.isEmpty()) << c.name;
        EXPECT_EQ(f.pane->grid()->isVisible(), !c.cards.isEmpty()) << c.name;
        EXPECT_TRUE(f.pane->clearButton()->isVisible()) << c.name;
    }
}

TEST(IntegrationStore, PillsChooseACategoryAndOnlyAllClearsIt) {
    StoreFixture f;
    f.pane->show();
    QStringList titles;
    for (CategoryPill* p : f.pane->pills()) titles << p->text();
    EXPECT_EQ(titles, QStringList({"All", "AI", "Developer", "Communication", "Productivity", "Display", "Home"}));
    EXPECT_TRUE(f.pill("All")->isSelected());

    QTest::mouseClick(f.pill("Home"), Qt::LeftButton);
    EXPECT_EQ(f.cardNames(), QStringList({"Home Assistant", "Reachy"}));
    EXPECT_TRUE(f.pill("Home")->isSelected());
    EXPECT_FALSE(f.pill("All")->isSelected());
    // A pill is not a toggle: a second click on the chosen one must leave the filter as it is, and
    // going back to everything takes the All pill.
    QTest::mouseClick(f.pill("Home"), Qt::LeftButton);
    EXPECT_EQ(f.pane->model().selectedCategory, std::optional(IntegrationCategory::home)) << "pressing it again keeps it";
    QTest::mouseClick(f.pill("All"), Qt::LeftButton);
    EXPECT_FALSE(f.pane->model().selectedCategory.has_value());
    EXPECT_EQ(f.cardNames().size(), 16);

    // The clear button empties the search at once.
    QTest::keyClicks(f.pane->searchField(), "git");
    EXPECT_EQ(f.cardNames(), QStringList({"GitHub"}));
    f.pane->clearButton()->click();
    EXPECT_EQ(f.pane->searchField()->text(), "");
    EXPECT_FALSE(f.pane->clearButton()->isVisible());
    EXPECT_EQ(f.cardNames().size(), 16);
}

// Install and disable change the enabled flag only; the section's other settings stay for the next install.
TEST(IntegrationStore, InstallAndDisableFlipOnlyTheFlag) {
    StoreFixture f;
    f.pane->show();
    // Two settings are given values first, one in the search section and one in GitHub's own, so
    // an install that wrote a fresh section would lose them and fail the comparison below.
    f.config.updateConfig([](HaldenConfig& c) { c.search.setTrigger(GitHubConfig::paletteEntry(), "repo "); c.github.projectDirectories = {"~/src"}; });
    const HaldenConfig before = f.config.config();
    f.install("github");
    HaldenConfig expected = before;
    expected.github.enabled = true;
    EXPECT_EQ(f.config.config(), expected);
    EXPECT_TRUE(f.navigated.isEmpty()) << "the store stays on screen";
    f.pane->card("github")->installButton()->click();
    EXPECT_EQ(f.config.config(), before);
}

TEST(IntegrationStore, SwitchingTheKeyboardOnStartsItsSetUpOnceAndOpensItsSection) {
    StoreFixture f;
    f.pane->show();
    KanataRuntime& kanata = *f.keyboard.kanata;
    QSignalSpy busy(&kanata, &KanataRuntime::busyTaskChanged);

    f.install("keyboard");
    EXPECT_TRUE(f.config.config().keyboard.enabled);
    EXPECT_TRUE(kanata.busyTask().has_value()) << "the set-up started";
    // The busy task changes once at the start and again at the end, so a count of 1 also says that
    // the set-up has not ended yet.
    EXPECT_EQ(busy.count(), 1);
    EXPECT_EQ(f.navigated, QList<SettingsSection>({SettingsSections::keyboard}));

    // Off: the flag only. On again while the set-up still runs: the flag and the section, no second start.
    f.install("keyboard");
    EXPECT_FALSE(f.config.config().keyboard.enabled);
    EXPECT_EQ(f.navigated.size(), 1);
    f.install("keyboard");
    EXPECT_TRUE(f.config.config().keyboard.enabled);
    EXPECT_EQ(f.navigated.size(), 2);
    EXPECT_EQ(busy.count(), 1) << "the running set-up was not started again";

    // Once it has ended, switching on starts it again.
    ASSERT_TRUE(waitUntil([&] { return !kanata.busyTask(); }, 10000));
    // The count is taken after the end of the first set-up, so whatever is added later belongs to
    // the new one.
    const qsizetype ended = busy.count();
    // The keyboard is on at this point, so the first click switches it off and only the second one
    // starts a set-up.
    f.install("keyboard");
    f.install("keyboard");
    EXPECT_GT(busy.count(), ended);
}

TEST(IntegrationStore, ConfigureOpensEachIntegrationsSection) {
    using S = SettingsSection;
    // The lookup goes by the exact id. Apple Shortcuts is stored under "shortcuts", so
    // "appleShortcuts", the name of its section, finds nothing, and neither does "Keyboard" with a
    // capital.
    const std::pair<const char*, std::optional<S>> sections[] = {
        {"keyboard", SettingsSections::keyboard}, {"mouse", SettingsSections::mouse}, {"modes", SettingsSections::modes}, {"aiProcessing", SettingsSections::aiProcessing},
        {"github", SettingsSections::github}, {"whatsapp", SettingsSections::whatsapp}, {"obsidian", SettingsSections::obsidian}, {"betterDisplay", SettingsSections::betterDisplay},
        {"homeAssistant", SettingsSections::homeAssistant}, {"reachy", SettingsSections::reachy}, {"yourls", SettingsSections::yourls}, {"timeTracking", SettingsSections::timeTracking},
        {"shortcuts", SettingsSections::appleShortcuts}, {"tasks", SettingsSections::tasks}, {"routine", SettingsSections::routine}, {"textCleanup", SettingsSections::textCleanup},
        {"typingSimulator", SettingsSections::typingSimulator}, {"appleShortcuts", std::nullopt}, {"Keyboard", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [id, section] : sections)
        EXPECT_EQ(IntegrationStoreModel::settingsSection(id), section) << id;

    // A tool has to be registered here, as otherwise the pane has no card for shortcuts to
    // configure.
    StoreFixture f(std::make_shared<FakeAppleShortcuts>());
    f.pane->show();
    f.config.updateConfig([](HaldenConfig& c) { c.shortcuts.enabled = true; });
    IntegrationCard* shortcuts = f.pane->card("shortcuts");
    ASSERT_TRUE(shortcuts->configureButton()->isVisible());
    EXPECT_EQ(shortcuts->configureButton()->toolTip(), "Configure");
    shortcuts->configureButton()->click();
    EXPECT_EQ(f.navigated, QList<SettingsSection>({SettingsSections::appleShortcuts}));
}

// Without a Shortcuts tool (this system) the store never offers Apple Shortcuts, also while its section says it is
// installed; where a tool exists it is one card more.
TEST(IntegrationStore, AppleShortcutsOnlyWhereTheSystemHasThem) {
    {
        // This fixture lives in its own block because its destructor resets the registry entry,
        // which has to happen before the next fixture registers its own tool.
        StoreFixture here;
        here.config.updateConfig([](HaldenConfig& c) { c.shortcuts.enabled = true; });
        here.pane->show();
        EXPECT_FALSE(here.cardNames().contains("Apple Shortcuts"));
        // The flag is on, yet the count stays at 0: an integration without a card counts neither
        // as installed nor in the total.
        EXPECT_EQ(here.pane->countLabel()->text(), "0 of 16 integrations installed.");
        here.pane->setSearchQuery("shortcuts");
        EXPECT_EQ(here.cardNames(), QStringList());
        EXPECT_TRUE(here.config.config().shortcuts.enabled) << "the section keeps its flag";
    }
    StoreFixture there(std::make_shared<FakeAppleShortcuts>());
    there.pane->show();
    EXPECT_TRUE(there.cardNames().contains("Apple Shortcuts"));
    EXPECT_EQ(there.pane->countLabel()->text(), "0 of 17 integrations installed.");
}

// The four states of a card, and an entry whose id names no section: installing it changes nothing.
TEST(IntegrationStore, CardsShowTheirInstallState) {
    struct Case {
        const char* name;
        bool installed;
        bool canDisable;
        bool gear;
        std::optional<QString> button; // text, or "Built in"
        QString tooltip;
    };
    const Case cases[] = {
        {"not installed", false, true, false, "Install", "Install this integration"},
        {"installed", true, true, true, "Installed", "Disable this integration"},
        {"built in and on", true, false, true, std::nullopt, ""},
        {"built in and off", false, false, false, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        IntegrationDescriptor d = ObsidianConfig::descriptor();
        d.canDisable = c.canDisable;
        IntegrationCard card(d, c.installed, {}, {});
        card.resize(320, 180);
        card.show();
        EXPECT_EQ(card.configureButton()->isVisible(), c.gear) << c.name;
        if (c.button) {
            ASSERT_TRUE(card.installButton()) << c.name;
            EXPECT_EQ(card.installButton()->text(), *c.button) << c.name;
            EXPECT_EQ(card.installButton()->toolTip(), c.tooltip) << c.name;
            EXPECT_FALSE(card.builtInLabel()) << c.name;
        } else {
            EXPECT_FALSE(card.installButton()) << c.name;
            ASSERT_TRUE(card.builtInLabel()) << c.name;
            EXPECT_EQ(card.builtInLabel()->text(), "Built in") << c.name;
        }
        EXPECT_EQ(card.requiresLabel()->text(), "Requires Obsidian") << c.name;
        EXPECT_TRUE(card.helpButton()) << c.name;
        // A second card with the flag turned round is compared, so the check holds for any theme
        // colours as long as the two states differ.
        EXPECT_NE(card.borderColor(), IntegrationCard(d, !c.installed, {}, {}).borderColor()) << c.name;
    }

    StoreFixture f;
    IntegrationDescriptor unknown = MouseConfig::descriptor();
    unknown.id = "notASection";
    const HaldenConfig before = f.config.config();
    EXPECT_FALSE(f.pane->model().isInstalled(unknown));
    f.pane->model().toggleInstall(unknown);
    EXPECT_EQ(f.config.config(), before);
    EXPECT_FALSE(f.pane->model().isInstalled(unknown));
    EXPECT_TRUE(f.navigated.isEmpty());
}

// A description is shown whole, wrapped at word boundaries, at the narrowest and the widest column, and the card
// grows to hold it above its bottom row: a cut one ended mid-word ("Modes ca…").
TEST(IntegrationStore, EveryCardShowsItsWholeDescription) {
    // The font has to match the one the card uses for its description, otherwise the needed height
    // is worked out for other line breaks.
    const QFontMetrics metrics(QNFonts::system(12));
    for (const int width : {280, 400}) {
        for (const IntegrationDescriptor& d : HaldenConfig::integrations()) {
            SCOPED_TRACE(d.id.toStdString() + " at " + std::to_string(width));
            IntegrationCard card(d, false, {}, {});
            // The card gets precisely the height it asks for at this width, so a heightForWidth()
            // that reckons too little shows up as a description without enough room.
            card.resize(width, card.heightForWidth(width));
            card.show();
            QApplication::processEvents();
            QWidget* description = card.descriptionText();
            // The rectangle is as wide as the label really is and far taller than the text, so
            // only the wrapping decides the height.
            const int needed = metrics.boundingRect(QRect(0, 0, description->width(), 10'000), Qt::TextWordWrap, d.description).height();
            EXPECT_GE(description->height(), needed) << "room for " << needed / metrics.lineSpacing() << " lines";
            // QRect::bottom() is top + height - 1, so a description at 40 with a height of 45 ends
            // at 84 and may touch a button that starts at 85. The button's top is mapped to the
            // card, since its own position counts from its parent.
            EXPECT_LE(description->geometry().bottom(), card.installButton()->mapTo(&card, QPoint(0, 0)).y()) << "above the bottom row";
            const auto* label = qobject_cast<QLabel*>(description);
            ASSERT_TRUE(label);
            EXPECT_EQ(label->text(), d.description) << "nothing cut";
            EXPECT_TRUE(label->wordWrap());
        }
    }
}

TEST(IntegrationStore, KeyboardCardNamesWhatItNeeds) {
    StoreFixture f;
    EXPECT_EQ(f.pane->card("keyboard")->requiresLabel()->text(), "Requires Kanata + Espanso");
    EXPECT_FALSE(f.pane->card("mouse")->requiresLabel());
    for (IntegrationCard* card : f.pane->cards()) EXPECT_TRUE(card->helpButton()) << card->descriptor().id.toStdString();
}

TEST(IntegrationStore, TheSidebarListsASectionAsSoonAsItsIntegrationIsInstalled) {
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    config.updateConfig([](HaldenConfig& c) { c.github.enabled = false; });
    SettingsView view(config, SettingsSection::integrationStore);
    view.resize(1000, 800);
    view.show();
    auto listed = [&](SettingsSection s) {
        for (SidebarRow* row : view.sidebarRows())
            if (row->section() == s) return true;
        return false;
    };
    EXPECT_FALSE(listed(SettingsSections::github));
    // The view builds its own store pane, so this test covers the real navigation instead of the
    // recording callback of StoreFixture.
    auto* store = view.findChild<IntegrationStorePane*>();
    ASSERT_TRUE(store);
    store->card("github")->installButton()->click();
    EXPECT_TRUE(listed(SettingsSections::github));
    EXPECT_EQ(view.selectedSection(), SettingsSection::integrationStore);
    store->card("github")->configureButton()->click();
    EXPECT_EQ(view.selectedSection(), SettingsSections::github);
}

TEST(IntegrationStore, TheGridFitsColumnsOf280To400) {
    struct Case {
        int width;
        AdaptiveGridLayout::Columns columns;
    };
    // The count is the largest n for which n columns of 280 and n - 1 gaps of 20 fit, but at least
    // 1, and the width is shared out, rounded down and capped at 400. For 579 that is one column
    // at the cap, for 580 two of (580 - 20) / 2 = 280, for 860 two of 420 cut to 400, and for 2000
    // six of (2000 - 100) / 6 = 316. A width of 200 keeps one column below the minimum.
    const Case cases[] = {
        {200, {1, 200}}, {280, {1, 280}}, {579, {1, 400}}, {580, {2, 280}}, {860, {2, 400}}, {880, {3, 280}}, {1000, {3, 320}},
        {2000, {6, 316}},
    };
    for (const Case& c : cases) EXPECT_EQ(AdaptiveGridLayout::columns(c.width, 280, 400, 20), c.columns) << c.width;

    // Laid out in the pane: as many columns as fit, and again after a resize.
    StoreFixture f;
    f.pane->show();
    // Cards of one column share their x, so the number of different x values is the number of
    // columns.
    auto columnsShown = [&] {
        QSet<int> xs;
        for (IntegrationCard* card : f.pane->cards()) xs.insert(card->x());
        return xs.size();
    };
    f.pane->resize(1400, 900);
    QApplication::processEvents();
    const int wide = columnsShown();
    f.pane->resize(600, 900);
    QApplication::processEvents();
    const int narrow = columnsShown();
    EXPECT_GT(wide, narrow);
    // Two columns need 580 for the grid alone; of the pane's 600 less than that is left for it, so
    // one column remains.
    EXPECT_EQ(narrow, 1);
    for (IntegrationCard* card : f.pane->cards()) {
        EXPECT_GE(card->height(), 160);
        EXPECT_LE(card->width(), 400);
    }
}
