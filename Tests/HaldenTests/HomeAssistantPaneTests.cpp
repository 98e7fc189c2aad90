// The Home Assistant settings pane and its entity picker offscreen against a fake server on 127.0.0.1: the token
// kept in the keyring, the connection check, the entity counts and summary, and what the picker stores.
#include "CommandPalette/Integrations/HomeAssistantModule.h"
#include "Halden/Settings/Integrations/HomeAssistantEntityPicker.h"
#include "Halden/Settings/Integrations/HomeAssistantPane.h"
#include "Halden/Settings/Integrations/HomeAssistantPaneModel.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Services/KeychainManager.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsTextInputs.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"
#include "HaldenCore/UI/Theme/QNTokens.h"
#include "Platform/PlatformRegistry.h"
#include "Support/ExpectedLog.h"
#include "Support/FakeHTTPServer.h"
#include "Support/FakeSecretStore.h"
#include "Support/SecretWait.h"
#include "Support/TestFolders.h"

#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Twelve entities of supported domains (five recommended, one unavailable) and three sensors the palette cannot
// act on. Offered while no list is stored: the five recommended, which make seven palette items.
const QByteArray states = R"([
  {"entity_id":"light.kitchen_group","state":"on","attributes":{"friendly_name":"Kitchen Lights","entity_id":["light.a","light.b"]}},
  {"entity_id":"light.living_group","state":"off","attributes":{"friendly_name":"Living Room","entity_id":["light.c"]}},
  {"entity_id":"switch.coffee_plug","state":"off","attributes":{"friendly_name":"Coffee Plug","device_class":"outlet"}},
  {"entity_id":"input_select.house_mode","state":"home","attributes":{"friendly_name":"House Mode","options":["home","away","night"]}},
  {"entity_id":"scene.movie","state":"scening","attributes":{"friendly_name":"Movie Night"}},
  {"entity_id":"light.desk","state":"off","attributes":{"friendly_name":"Desk Lamp"}},
  {"entity_id":"light.hall","state":"on","attributes":{"friendly_name":"Hall"}},
  {"entity_id":"light.porch","state":"unavailable","attributes":{"friendly_name":"Porch"}},
  {"entity_id":"switch.fan_relay","state":"off","attributes":{"friendly_name":"Fan Relay"}},
  {"entity_id":"switch.kitchen_radio","state":"off","attributes":{"friendly_name":"Radio"}},
  {"entity_id":"script.morning","state":"kitchen","attributes":{"friendly_name":"Morning Routine"}},
  {"entity_id":"fan.ceiling","state":"off","attributes":{"friendly_name":"Ceiling Fan"}},
  {"entity_id":"sensor.temp","state":"20","attributes":{}},
  {"entity_id":"sensor.humidity","state":"40","attributes":{}},
  {"entity_id":"binary_sensor.door","state":"off","attributes":{}}
])";
// In character order, because the stored list and the sorted result of offered() are compared with
// it directly. The seven palette items come from one item for each of four entities plus three for
// input_select.house_mode, which has three options.
const QStringList recommendedFive{"input_select.house_mode", "light.kitchen_group", "light.living_group", "scene.movie",
                                  "switch.coffee_plug"};

// Builds the whole chain a test needs: a fake secret store, a configuration in a temporary folder,
// a server that answers /api/states, the module that fetches from it and the pane on top. The
// folder is declared before the configuration because config is constructed from its path.
struct HomeAssistantPaneFixture {
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    std::shared_ptr<FakeSecretStore> store = std::make_shared<FakeSecretStore>();
    FakeHTTPServer server;
    std::shared_ptr<HomeAssistantModule> module;
    QNSettingsPageNavigation navigation;
    std::unique_ptr<HomeAssistantPane> pane;

    // Without a module the pane gets a null pointer. For enabledIds, nullopt means that no list
    // was ever stored and the recommended entities apply, while an empty list is a stored choice
    // of nothing; the tests expect different results for the two. timeoutMs becomes the module's
    // own timeout and so holds for every check of the test.
    explicit HomeAssistantPaneFixture(bool withModule = true, std::optional<QString> storedToken = std::nullopt,
                                      std::optional<QStringList> enabledIds = std::nullopt, int timeoutMs = 3000) {
        // The fake store is registered before the token is saved and before module and pane exist,
        // so that the keyring work that follows finds it.
        PlatformRegistry::shared().set<SecretStore>(store);
        if (storedToken) KeychainManager::shared().saveKey(*storedToken, HomeAssistantModule::tokenAccount);
        config.updateConfig([&](HaldenConfig& c) {
            c.homeAssistant.baseURL = server.url().toString();
            c.homeAssistant.enabledEntityIds = enabledIds;
        });
        // Tests that fetch twice, such as a check followed by a picker save, rely on this reply
        // serving the later request as well. A test that needs another answer scripts the same
        // path again.
        server.script("GET", "/api/states", {{200, states}});
        if (withModule) {
            HomeAssistantModule::Dependencies d = HomeAssistantModule::Dependencies::standard();
            d.timeoutMs = timeoutMs;
            module = std::make_shared<HomeAssistantModule>(d);
            // Gives the module its address and entity list before the pane is built on it.
            module->apply(config.config().homeAssistant);
        }
        pane = std::make_unique<HomeAssistantPane>(config, module);
        // The picker opens as a page of this navigation, which is where openPicker() looks for it.
        QNSettingsPageNavigation::install(pane.get(), &navigation);
        pane->show();
        // The button's state and text depend on whether a token is stored, so no test may look at
        // them before the read has ended.
        waitForKeyring();
    }
    // The stored token is asked off the main thread when the pane is shown.
    void waitForKeyring() { EXPECT_TRUE(waitUntil([&] { return !pane->isReadingKeyring(); })); }
    // Takes things down from the top: open pages, then the pane, then any fetch still running. The
    // wait comes before the members are destroyed and before the store is unregistered, so a late
    // reply still finds the server, the module and the store in place.
    ~HomeAssistantPaneFixture() {
        navigation.dismissAll();
        pane.reset();
        if (module) waitUntil([&] { return !module->isFetching(); }, 8000);
        PlatformRegistry::shared().reset<SecretStore>();
    }
    QNSettingsAccentButton* button() const { return pane->connectionRow()->button(); }
    QString status() const { return pane->connectionRow()->statusText(); }
    QString icon() const { return pane->connectionRow()->icon()->name(); }
    QColor iconColour() const { return pane->connectionRow()->icon()->resolvedColor(); }
    // Resolves the token against the icon itself, so the expected colour is taken for the same
    // widget as the one iconColour() reads.
    QColor colour(const QNColorToken& token) const { return token(pane->connectionRow()->icon()); }
    // After the writes asked for before.
    std::optional<QString> storedToken() const {
        // readKeyLater answers through the done callback, and awaitSecret makes the test wait for
        // that answer. The result is nullopt when no token is stored.
        return awaitSecret([](QObject* c, auto done) { KeychainManager::shared().readKeyLater(HomeAssistantModule::tokenAccount, c, done); });
    }
    std::optional<QStringList> storedIds() const { return config.config().homeAssistant.enabledEntityIds; }
    QString summary() const { return pane->entitiesRow()->value().value_or(QString()); }
    QString paletteActions() const { return pane->entitiesRow()->row()->label()->subtitleLabel()->text(); }
    // Clicks the button and waits for the end of the check, whether it succeeds or not. The ASSERT
    // inside leaves only this helper: after a timeout the test is marked as failed but goes on
    // with its next line.
    void check() {
        QTest::mouseClick(button(), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return !pane->isFetching(); }, 8000));
    }
    // Watches the module instead of the pane, so it also works once the pane is destroyed. It must
    // not be called on a fixture made without a module.
    bool waitForModule() { return waitUntil([&] { return !module->isFetching(); }, 8000); }
    // Returns null unless exactly one page is open and its content is the picker. Save and Cancel
    // close the page, so a test has to call this again and not keep the earlier pointer.
    HomeAssistantEntityPickerSheet* openPicker() {
        QTest::mouseClick(pane->entitiesRow(), Qt::LeftButton);
        if (navigation.pages().size() != 1) return nullptr;
        auto* picker = qobject_cast<HomeAssistantEntityPickerSheet*>(navigation.pages().first().content.data());
        if (picker) {
            // The list needs a real size and a shown widget before clickRow() can compute where a
            // row lies.
            picker->resize(560, 900);
            picker->show();
        }
        return picker;
    }
    QStringList offered() const {
        QStringList ids;
        // The entity id is the second part of the action id between colons. An entity with several
        // actions yields the same id several times, so the seven items of the recommended
        // selection shrink to five ids; sorting makes the result independent of the palette's
        // order.
        for (const CommandItem& item : module->commandPaletteItems()) ids << item.actionId.section(':', 1, 1);
        ids.removeDuplicates();
        ids.sort();
        return ids;
    }
};

// Toggles an entity the way a user does, by a mouse click on its row. The row number is looked up
// among the rows shown at the moment, so an entity filtered out by a search cannot be clicked and
// fails the assertion.
void clickRow(HomeAssistantEntityPickerSheet* picker, const QString& entityId) {
    const int row = int(picker->model()->shownIds().indexOf(entityId));
    ASSERT_GE(row, 0) << entityId.toStdString();
    const QModelIndex index = picker->model()->index(row);
    // Scrolling comes first because the rectangle of a row outside the visible part lies outside
    // the viewport, and a click there would miss it. The click goes to the viewport, the child
    // widget in which a Qt item view receives its mouse events.
    picker->list()->scrollTo(index);
    QTest::mouseClick(picker->list()->viewport(), Qt::LeftButton, {}, picker->list()->visualRect(index).center());
}

TEST(HomeAssistantPaneModel, TextsOfCountsAndEntities) {
    namespace M = HomeAssistantPaneModel;
    const QString fixed = "Choose which entities appear in the palette. Unavailable entities never show up.";
    EXPECT_EQ(M::entitiesFooter(0), fixed);
    EXPECT_EQ(M::entitiesFooter(1), fixed + " 1 non-actionable entity is hidden.");
    EXPECT_EQ(M::entitiesFooter(3), fixed + " 3 non-actionable entities are hidden.");
    const QList<HADomainCount> domains{{"sensor", "Sensor", 2, false, {}}, {"light", "Lights", 9, true, {}}, {"zone", "Zone", 1, false, {}}};
    // Only the domains flagged false count as hidden: 2 sensors and 1 zone make 3, and the 9
    // lights are left out.
    EXPECT_EQ(M::hiddenEntityCount(domains), 3);

    struct Case {
        HAEntityInfo entity;
        const char* subtitle;
    };
    // The number of actions is named only from two upwards, so the entities with 1 and 0 show the
    // domain alone. For an unavailable entity that word takes the place of the count, even with 3
    // actions.
    const Case cases[] = {
        {{"light.a", "A", "Lights", "on", true, false, 1, "lightbulb"}, "Lights"},
        {{"scene.b", "B", "Scenes", "", true, false, 0, "x"}, "Scenes"},
        {{"input_select.m", "M", "Modes & Profiles", "home", true, false, 3, "x"}, "Modes & Profiles · 3 actions"},
        {{"light.p", "P", "Lights", "unavailable", false, false, 3, "x"}, "Lights · Unavailable"},
    };
    for (const Case& c : cases) EXPECT_EQ(M::subtitle(c.entity), c.subtitle) << c.entity.entityId.toStdString();
}

TEST(HomeAssistantPaneModel, SavedListsAreSortedByCharacterCode) {
    // Capital letters have lower codes than small ones, so "Light.c" comes before "light.a"; an
    // order that ignores case would put it second.
    EXPECT_EQ(HomeAssistantPaneModel::storedList({"switch.b", "light.a", "Light.c"}), (QStringList{"Light.c", "light.a", "switch.b"}));
    EXPECT_EQ(HomeAssistantPaneModel::storedList({}), QStringList());
}

TEST(HomeAssistantPane, WithoutModuleNothingIsStoredOrTested) {
    // The pane gets a null module here, while the configuration and the fake store are there as
    // usual.
    HomeAssistantPaneFixture f(false);
    EXPECT_FALSE(f.button()->isEnabled());
    EXPECT_EQ(f.status(), "Not tested yet");
    EXPECT_EQ(f.icon(), "network");
    EXPECT_TRUE(f.pane->noEntitiesRow()->isVisibleTo(f.pane.get()));
    EXPECT_FALSE(f.pane->entitiesRow()->isVisibleTo(f.pane.get()));
    QTest::keyClicks(f.pane->tokenField()->field(), "abc");
    QTest::keyClick(f.pane->tokenField()->field(), Qt::Key_Return);
    EXPECT_FALSE(f.pane->isFetching());
    // The text stays in the field because nothing took it over; a successful save would have
    // emptied it, as the next test shows.
    EXPECT_EQ(f.pane->tokenField()->text(), "abc");
    EXPECT_EQ(f.storedToken(), std::nullopt);
    // The address still goes to the configuration as typed.
    QNLineEdit* url = f.pane->baseURLField()->field();
    url->selectAll();
    QTest::keyClicks(url, " http://ha.lan:8123/ ");
    // The spaces and the final slash are kept.
    EXPECT_EQ(f.config.config().homeAssistant.baseURL, " http://ha.lan:8123/ ");
}

TEST(HomeAssistantPane, ACheckStoresTheTrimmedTokenAndShowsTheEntities) {
    HomeAssistantPaneFixture f;
    // With no stored token and an empty field there is nothing to test with.
    ASSERT_FALSE(f.button()->isEnabled());
    QTest::keyClicks(f.pane->tokenField()->field(), "  ha-token  ");
    EXPECT_EQ(f.button()->text(), "Save & Test");
    f.check();
    EXPECT_EQ(f.storedToken(), "ha-token");
    // The header proves that the trimmed token was used for the request and not only for the
    // keyring.
    EXPECT_EQ(f.server.requests("/api/states").first().authorization, "Bearer ha-token");
    // After the save the field is emptied, and only the placeholder tells that a token exists. An
    // empty field with a stored token also turns "Save & Test" back into "Test".
    EXPECT_EQ(f.pane->tokenField()->text(), "");
    EXPECT_EQ(f.pane->tokenField()->field()->placeholder(), "Saved in the keyring");
    EXPECT_EQ(f.button()->text(), "Test");
    EXPECT_TRUE(f.button()->isEnabled());
    // The seven are palette items, not entities: the five recommended entities count as seven
    // because House Mode brings three.
    EXPECT_EQ(f.status(), "✓ 7 entities cached");
    EXPECT_EQ(f.icon(), "checkmark.circle.fill");
    EXPECT_EQ(f.iconColour(), f.colour(QNSystemColors::green));
    EXPECT_TRUE(f.pane->entitiesRow()->isVisibleTo(f.pane.get()));
    EXPECT_FALSE(f.pane->noEntitiesRow()->isVisibleTo(f.pane.get()));
    EXPECT_EQ(f.paletteActions(), "7 palette actions");
    // Five chosen out of the twelve entities of supported domains. The unavailable porch light is
    // among the twelve, while the three sensors appear only in the footer's count of hidden ones.
    EXPECT_EQ(f.summary(), "Recommended, 5 of 12");
    EXPECT_EQ(f.pane->entitiesFooter()->label()->text(),
              "Choose which entities appear in the palette. Unavailable entities never show up. 3 non-actionable entities are hidden.");
}

TEST(HomeAssistantPane, AnEmptyStoredListOffersNothingAndTheCheckSaysSo) {
    // The empty list is passed explicitly; nullopt would have offered the recommended five.
    HomeAssistantPaneFixture f(true, QStringLiteral("ha-token"), QStringList());
    EXPECT_TRUE(f.button()->isEnabled()) << "a stored token can be tested from an empty field";
    EXPECT_EQ(f.button()->text(), "Test");
    f.check();
    // The server did answer with twelve entities, but the status goes by what the palette is
    // offered, which is nothing. The entities row stays visible, so the user can still choose
    // some.
    EXPECT_EQ(f.status(), "No entities found. Check the URL and token.");
    EXPECT_EQ(f.icon(), "network");
    EXPECT_EQ(f.iconColour(), f.colour(QNSystemColors::orange));
    EXPECT_TRUE(f.pane->entitiesRow()->isVisibleTo(f.pane.get()));
    EXPECT_EQ(f.paletteActions(), "0 palette actions");
    EXPECT_EQ(f.summary(), "0 of 12");
    HomeAssistantEntityPickerSheet* picker = f.openPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->model()->selection().isEmpty());
    EXPECT_EQ(picker->countLabel()->text(), "0 selected");
}

// A check that finds nothing because the fetch failed says why it failed, and only that; the token is blamed only
// when the server refused it. With entities of an earlier check still listed the failure is said too, then what is
// still listed.
TEST(HomeAssistantPane, AFailedCheckSaysWhyNothingWasFound) {
    // Taken once for the whole test, because the address set in the configuration and the port in
    // the expected message must be the same.
    const QUrl gone = FakeHTTPServer::unservedURL();
    // The reason is what the module logs and normally also what the pane shows. Status is set only
    // where the pane adds words of its own, as it does for 401 and 403 with the hint at the token.
    struct Case {
        const char* label;
        std::function<void(HomeAssistantPaneFixture&)> arrange;
        QString reason;
        int timeoutMs = 3000;
        QString status = {}; // empty: the reason alone
    };
    // Changes the address after the module was set up with the server's own, so the next check has
    // to use the new one.
    auto address = [](HomeAssistantPaneFixture& f, const QString& url) {
        f.config.updateConfig([&](HaldenConfig& c) { c.homeAssistant.baseURL = url; });
    };
    const Case cases[] = {
        {"token refused", [](HomeAssistantPaneFixture& f) { f.server.script("GET", "/api/states", {{401, "{}"}}); },
         "HTTP 401 Unauthorized.", 3000, "HTTP 401 Unauthorized. Check the token."},
        {"token without access", [](HomeAssistantPaneFixture& f) { f.server.script("GET", "/api/states", {{403, "{}"}}); },
         "HTTP 403 Forbidden.", 3000, "HTTP 403 Forbidden. Check the token."},
        {"server fails", [](HomeAssistantPaneFixture& f) { f.server.script("GET", "/api/states", {{500, "{}"}}); },
         "HTTP 500 Internal Server Error."},
        {"nobody serves the port", [&](HomeAssistantPaneFixture& f) { address(f, gone.toString()); },
         QStringLiteral("Could not connect to 127.0.0.1:%1: Connection refused.").arg(gone.port())},
        {"host not found", [&](HomeAssistantPaneFixture& f) { address(f, "http://quorlin-test.invalid:8123"); },
         "Host quorlin-test.invalid not found."},
        {"no answer in time", [](HomeAssistantPaneFixture& f) {
             FakeHTTPServer::Reply late{200, states};
             // Ten times the 300 ms timeout of this case, so the reply cannot arrive in time even
             // on a slow machine.
             late.delayMs = 3000;
             f.server.script("GET", "/api/states", {late});
         }, "The request timed out.", 300},
    };
    for (const Case& c : cases)
        for (const bool checkedBefore : {false, true}) {
            SCOPED_TRACE(std::string(c.label) + (checkedBefore ? ", after a check that found seven" : ""));
            // Declared before the fixture and so destroyed after it, which keeps the log
            // expectation in force until the fixture has waited for its last fetch.
            const ExpectedLog logged(QStringLiteral("com.quorlin.app.HomeAssistantModule"), "Home Assistant fetch failed: " + c.reason);
            // Each round has its own fixture, so neither a cached entity nor a scripted failure
            // carries over into the next.
            HomeAssistantPaneFixture f(true, QStringLiteral("ha-token"), std::nullopt, c.timeoutMs);
            if (checkedBefore) {
                f.check();
                ASSERT_EQ(f.status(), "✓ 7 entities cached");
            }
            // Must come after the optional first check, which needs the good reply and the right
            // address to find its seven.
            c.arrange(f);
            f.check();
            const QString failure = c.status.isEmpty() ? c.reason : c.status;
            // For the server error this gives "HTTP 500 Internal Server Error." the first time and
            // "HTTP 500 Internal Server Error. 7 entities cached." after a good check.
            EXPECT_EQ(f.status(), checkedBefore ? failure + " 7 entities cached." : failure);
            EXPECT_EQ(f.icon(), "network");
            EXPECT_EQ(f.iconColour(), f.colour(QNSystemColors::orange));
            // Shown again, the pane still says it.
            f.pane->hide();
            // Showing the pane starts another read of the keyring, so the status is compared only
            // after that has ended.
            f.pane->show();
            f.waitForKeyring();
            EXPECT_EQ(f.status(), checkedBefore ? failure + " 7 entities cached." : failure);
        }
    // A check that fetched but found nothing to offer says only the pane's words.
    HomeAssistantPaneFixture empty(true, QStringLiteral("ha-token"));
    // Replaces the fixture's reply with a valid but empty list, so the fetch succeeds and there is
    // no failure reason to show.
    empty.server.script("GET", "/api/states", {{200, "[]"}});
    empty.check();
    EXPECT_EQ(empty.status(), "No entities found. Check the URL and token.");
}

TEST(HomeAssistantPane, SavingTheRecommendedSelectionStoresItAsASortedList) {
    HomeAssistantPaneFixture f(true, QStringLiteral("ha-token"));
    f.check();
    ASSERT_EQ(f.summary(), "Recommended, 5 of 12");
    HomeAssistantEntityPickerSheet* picker = f.openPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->titleLabel()->text(), "Choose Home Assistant Entities");
    EXPECT_EQ(picker->countLabel()->text(), "5 selected");
    // Noted before the save, so that a higher number afterwards can only come from the refresh.
    const qsizetype requests = f.server.requests("/api/states").size();
    QTest::mouseClick(picker->saveButton(), Qt::LeftButton);
    EXPECT_TRUE(f.navigation.pages().isEmpty()) << "closed at once";
    // Saving the unchanged selection is still a choice: the stored value goes from nullopt to a
    // list of five, and the summary loses the word "Recommended" though the same entities are
    // offered.
    EXPECT_EQ(f.storedIds(), recommendedFive);
    EXPECT_EQ(f.summary(), "5 of 12");
    ASSERT_TRUE(f.waitForModule());
    EXPECT_GT(f.server.requests("/api/states").size(), requests) << "the save refreshed the module";
    EXPECT_EQ(f.offered(), recommendedFive);
    EXPECT_EQ(f.paletteActions(), "7 palette actions");
}

TEST(HomeAssistantPane, APickerSaveMovesTheCountsButKeepsTheStatusLine) {
    HomeAssistantPaneFixture f(true, QStringLiteral("ha-token"));
    f.check();
    ASSERT_EQ(f.status(), "✓ 7 entities cached");
    HomeAssistantEntityPickerSheet* picker = f.openPicker();
    ASSERT_NE(picker, nullptr);
    QTest::mouseClick(picker->selectNoneButton(), Qt::LeftButton);
    // With everything deselected first, this click leaves light.desk as the whole selection, an
    // entity that is not among the recommended.
    clickRow(picker, "light.desk");
    EXPECT_EQ(picker->countLabel()->text(), "1 selected");
    QTest::mouseClick(picker->saveButton(), Qt::LeftButton);
    // Saving writes the configuration at once, but the count comes from the module, which still
    // holds the items of the earlier fetch.
    EXPECT_EQ(f.paletteActions(), "7 palette actions") << "until the refresh ends";
    // Waits for the count the pane itself holds, since the row text read below is the pane's.
    ASSERT_TRUE(waitUntil([&] { return f.pane->entityCount() == 1; }, 8000));
    EXPECT_EQ(f.storedIds(), QStringList{"light.desk"});
    EXPECT_EQ(f.offered(), QStringList{"light.desk"});
    EXPECT_EQ(f.paletteActions(), "1 palette actions");
    EXPECT_EQ(f.status(), "✓ 7 entities cached") << "the message stays";
    EXPECT_EQ(f.icon(), "checkmark.circle.fill");
    // Nothing offered: the icon follows the count, the message still stays.
    picker = f.openPicker();
    ASSERT_NE(picker, nullptr);
    QTest::mouseClick(picker->selectNoneButton(), Qt::LeftButton);
    QTest::mouseClick(picker->saveButton(), Qt::LeftButton);
    // The count goes from 1 to 0 this time. Waiting for the module as well makes sure that no
    // refresh is still under way when icon and message are compared.
    ASSERT_TRUE(waitUntil([&] { return f.pane->entityCount() == 0 && !f.module->isFetching(); }, 8000));
    EXPECT_EQ(f.storedIds(), QStringList());
    EXPECT_EQ(f.status(), "✓ 7 entities cached");
    EXPECT_EQ(f.icon(), "network");
}

TEST(HomeAssistantPane, SearchMatchesNameIdAndDomainButNeverState) {
    HomeAssistantPaneFixture f(true, QStringLiteral("ha-token"));
    f.check();
    HomeAssistantEntityPickerSheet* picker = f.openPicker();
    ASSERT_NE(picker, nullptr);
    // The three sensors get no row, but the unavailable light does.
    ASSERT_EQ(picker->model()->rowCount(), 12);
    // The queries cover spaces around the word, capitals, and matches by name, by id and by domain
    // name. "scening" is the state of scene.movie and stands in none of its other texts, so a hit
    // there would mean that states are searched.
    const std::pair<const char*, QStringList> cases[] = {
        {"  KITCHEN ", {"light.kitchen_group", "switch.kitchen_radio"}}, // by name, by id; script.morning's state is "kitchen"
        {"scripts", {"script.morning"}},                                // by domain name
        {"modes &", {"input_select.house_mode"}},
        {"scening", {}},
        {"zzz", {}},
    };
    for (const auto& [query, expected] : cases) {
        // Typing replaces the selected text; without this each query would be appended to the one
        // before.
        picker->searchField()->selectAll();
        QTest::keyClicks(picker->searchField(), query);
        EXPECT_EQ(picker->model()->shownIds(), expected) << query;
    }
    picker->searchField()->clear();
    EXPECT_EQ(picker->model()->rowCount(), 12);
}

TEST(HomeAssistantPane, UnavailableEntitiesCannotBeToggledAndStaySelected) {
    // One stored entity is unavailable and one is not, so the two clicks below can be told apart.
    HomeAssistantPaneFixture f(true, QStringLiteral("ha-token"), QStringList{"light.porch", "light.hall"});
    f.check();
    HomeAssistantEntityPickerSheet* picker = f.openPicker();
    ASSERT_NE(picker, nullptr);
    HAEntityListModel* model = picker->model();
    const int porch = int(model->shownIds().indexOf("light.porch"));
    ASSERT_GE(porch, 0);
    EXPECT_EQ(model->data(model->index(porch), HAEntityListModel::subtitleRole).toString(), "Lights · Unavailable");
    EXPECT_FALSE(model->flags(model->index(porch)).testFlag(Qt::ItemIsEnabled));
    const int mode = int(model->shownIds().indexOf("input_select.house_mode"));
    EXPECT_EQ(model->data(model->index(mode), HAEntityListModel::subtitleRole).toString(), "Modes & Profiles · 3 actions");
    // The click on the disabled row changes nothing, while the one on light.hall takes it out.
    // Only the porch light is left, and the save writes it back although the palette cannot offer
    // it at the moment.
    clickRow(picker, "light.porch");
    clickRow(picker, "light.hall");
    EXPECT_EQ(model->selection(), QSet<QString>{"light.porch"});
    QTest::mouseClick(picker->saveButton(), Qt::LeftButton);
    EXPECT_EQ(f.storedIds(), QStringList{"light.porch"});
}

TEST(HomeAssistantPane, UnknownStoredIdsCountAndSurviveUntilUseRecommended) {
    // No entity of the server's reply is called light.gone, so it stands for a device that was
    // removed or renamed after the list was stored.
    const QStringList stored{"light.gone", "light.hall"};
    HomeAssistantPaneFixture f(true, QStringLiteral("ha-token"), stored);
    f.check();
    // The first number is the length of the stored list, not the number of its entities that were
    // found.
    EXPECT_EQ(f.summary(), "2 of 12");
    HomeAssistantEntityPickerSheet* picker = f.openPicker();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->countLabel()->text(), "2 selected");
    QTest::mouseClick(picker->saveButton(), Qt::LeftButton);
    EXPECT_EQ(f.storedIds(), stored) << "written back though no row shows it";
    ASSERT_TRUE(f.waitForModule());
    picker = f.openPicker();
    ASSERT_NE(picker, nullptr);
    // Replaces the selection instead of adding to it: the two stored ids go, among them the
    // unknown one, and the five recommended remain.
    QTest::mouseClick(picker->recommendedButton(), Qt::LeftButton);
    EXPECT_EQ(picker->countLabel()->text(), "5 selected");
    QTest::mouseClick(picker->saveButton(), Qt::LeftButton);
    EXPECT_EQ(f.storedIds(), recommendedFive);
}

TEST(HomeAssistantPane, CancelWritesNothing) {
    HomeAssistantPaneFixture f(true, QStringLiteral("ha-token"));
    f.check();
    // A copy of the whole configuration, so that a change in any setting would be noticed, not
    // only one in the entity list.
    const HaldenConfig before = f.config.config();
    HomeAssistantEntityPickerSheet* picker = f.openPicker();
    ASSERT_NE(picker, nullptr);
    clickRow(picker, "light.desk");
    QTest::mouseClick(picker->selectNoneButton(), Qt::LeftButton);
    QTest::mouseClick(picker->cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(f.navigation.pages().isEmpty());
    EXPECT_EQ(f.config.config(), before);
    // Still nullopt and not a list of five, so the palette keeps following the recommendation.
    EXPECT_EQ(f.storedIds(), std::nullopt);
    // The next opening starts again from the stored configuration.
    picker = f.openPicker();
    ASSERT_NE(picker, nullptr);
    // The recommended five again: neither the added light.desk nor the cleared selection outlived
    // the closed picker.
    EXPECT_EQ(picker->model()->selection().size(), 5);
}

TEST(HomeAssistantPane, TriggerAndAddressEditsWriteTheConfiguration) {
    HomeAssistantPaneFixture f;
    EXPECT_EQ(f.pane->triggerRow()->text(), "ha ");
    QNLineEdit* trigger = f.pane->triggerRow()->field();
    trigger->selectAll();
    QTest::keyClicks(trigger, "home ");
    // The trailing space belongs to the trigger and must not be trimmed.
    EXPECT_EQ(f.config.config().search.trigger(HomeAssistantConfig::paletteEntry()), "home ");
    // The opposite direction: a change made elsewhere appears in the field as soon as updateConfig
    // returns, with no wait in between.
    f.config.updateConfig([](HaldenConfig& c) { c.homeAssistant.baseURL = "http://elsewhere:8123"; });
    EXPECT_EQ(f.pane->baseURLField()->text(), "http://elsewhere:8123");
}

TEST(HomeAssistantPane, APaneClosedDuringItsCheckIsLeftAlone) {
    HomeAssistantPaneFixture f(true, QStringLiteral("ha-token"));
    // The delayed reply keeps the fetch running long enough for the pane to be destroyed in the
    // middle of it.
    f.server.script("GET", "/api/states", {{200, states, "application/json", 300}});
    QTest::mouseClick(f.button(), Qt::LeftButton);
    ASSERT_TRUE(f.module->isFetching());
    // From here on the end of the fetch must not reach into the pane. The module belongs to the
    // fixture and goes on by itself, so its count still rises to seven.
    f.pane.reset();
    ASSERT_TRUE(f.waitForModule());
    EXPECT_EQ(f.module->entityCount(), 7) << "the refresh ran to its end";
}

} // namespace
