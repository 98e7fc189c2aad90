/*
 * Checks how Home Assistant state records become palette items and how an item's action id is
 * turned back into a service call. Small helpers build the records in memory, so only the decoding
 * test reads JSON. The catalog builder takes the records and an optional list of chosen entity
 * ids: without a list it offers the recommended entities, with one it offers those named. The
 * action ids it writes, a verb, an entity id and sometimes an option joined by colons, have the
 * form that the resolver reads. The tests share no state and can run in any order.
 */
#include "CommandPalette/Integrations/HomeAssistantCatalog.h"

#include <gtest/gtest.h>

namespace {

HAStateResponse state(const QString& entityId, const QString& stateText, std::optional<QString> name = std::nullopt) {
    HAStateResponse s;
    s.entityId = entityId;
    s.state = stateText;
    s.attributes.friendlyName = name;
    return s;
}

// Takes the record by value and returns the changed copy, so the helpers can be nested around
// state() inside a table.
HAStateResponse withBrightness(HAStateResponse s, qint64 brightness) {
    s.attributes.brightness = brightness;
    return s;
}

// Member ids are what mark a light as a group, and that decides whether it is recommended:
// light.kitchen with members is, light.single without them is not.
HAStateResponse group(HAStateResponse s) {
    s.attributes.memberEntityIds = QStringList{QStringLiteral("light.a"), QStringLiteral("light.b")};
    return s;
}

HAStateResponse withOptions(HAStateResponse s, QStringList options) {
    s.attributes.options = options;
    return s;
}

// The pointer leads into c.items, so it is valid only while that catalog lives unchanged. Returns
// null when no item has the id.
const CommandItem* itemWithId(const HomeAssistantCatalog& c, const QString& id) {
    for (const CommandItem& item : c.items)
        if (item.id == id) return &item;
    return nullptr;
}

// An entry needs its attributes object, while unknown keys and a null friendly_name are accepted.
// A known attribute of the wrong type, such as a text brightness or a number among the options,
// fails the whole list and not just its entry. The top level must be an array.
TEST(HomeAssistantCatalog, DecodingIsStrictForTheTopLevelAndTypedForAttributes) {
    const std::pair<const char*, bool> cases[] = {
        {R"([{"entity_id":"light.a","state":"on","attributes":{"friendly_name":null,"extra":[1]},"context":{}}])", true},
        {R"([{"entity_id":"light.a","state":"on"}])", false},
        {R"([{"entity_id":"light.a","state":"on","attributes":{"brightness":"high"}}])", false},
        {R"([{"entity_id":"group.a","state":"on","attributes":{"entity_id":"light.a"}}])", false},
        {R"([{"entity_id":"light.a","state":"on","attributes":{"options":["a",1]}}])", false},
        {R"({"entity_id":"light.a"})", false},
    };
    for (const auto& [json, ok] : cases) EXPECT_EQ(HAStateResponse::decodeList(json).has_value(), ok) << json;
}

TEST(HomeAssistantCatalog, CountsEveryEntityButOffersOnlySupportedAvailableOnes) {
    const QList<HAStateResponse> states{
        state("sensor.temperature", "21.5", QStringLiteral("Temperature")),
        state("nodot", "on"),
        group(state("light.downstairs", "unavailable", QStringLiteral("Downstairs"))),
        state("light.single", "on", QStringLiteral("Single")),
        group(state("light.kitchen", "off", QStringLiteral("Kitchen"))),
        state("scene.movie", "scening", QStringLiteral("Movie")),
        state("scene.restore_snapshot_x", "scening"),
    };
    // With std::nullopt as the choice, the recommendation rules pick what is offered.
    const auto recommended = HomeAssistantCatalogBuilder::build(states, std::nullopt);
    EXPECT_EQ(recommended.domainCounts.value("sensor"), 1);
    // Includes light.downstairs, since unavailable entities are counted too.
    EXPECT_EQ(recommended.domainCounts.value("light"), 3);
    // An id without a dot has no domain, so it gets neither a count nor a record.
    EXPECT_FALSE(recommended.domainCounts.contains("nodot"));
    EXPECT_EQ(recommended.friendlyNames.value("sensor.temperature"), "Temperature");
    EXPECT_EQ(recommended.entityStates.value("sensor.temperature"), "21.5");
    // The record carries no friendly name, so the entity id takes its place.
    EXPECT_EQ(recommended.friendlyNames.value("scene.restore_snapshot_x"), "scene.restore_snapshot_x");
    EXPECT_EQ(recommended.entities.size(), 5); // no sensor record
    QStringList offered;
    for (const CommandItem& item : recommended.items) offered << item.id;
    // Three of the five records drop out: light.downstairs is unavailable, light.single is no
    // group, and the restore_snapshot scene is not recommended.
    EXPECT_EQ(offered, (QStringList{"homeAssistant.light.kitchen", "homeAssistant.scene.movie"}));

    const HAEntityInfo* downstairs = nullptr;
    for (const HAEntityInfo& e : recommended.entities)
        if (e.entityId == QLatin1String("light.downstairs")) downstairs = &e;
    ASSERT_TRUE(downstairs);
    // An unavailable entity keeps its record but is not recommended, although it is a group like
    // light.kitchen.
    EXPECT_FALSE(downstairs->isAvailable);
    EXPECT_FALSE(downstairs->isRecommended);

    // A chosen list offers exactly its entities (never unavailable ones), recommended or not.
    const auto chosen = HomeAssistantCatalogBuilder::build(states, QStringList{"light.single", "light.downstairs", "sensor.temperature"});
    ASSERT_EQ(chosen.items.size(), 1);
    EXPECT_EQ(chosen.items[0].id, "homeAssistant.light.single");
    // An empty choice is not the same as none: it offers nothing instead of falling back to the
    // recommended entities.
    EXPECT_EQ(HomeAssistantCatalogBuilder::build(states, QStringList{}).items.size(), 0);
    for (const HAEntityInfo& e : chosen.entities) {
        if (e.entityId == QLatin1String("light.single")) {
            // Being chosen does not change the flag; it still tells what the rules alone would
            // pick.
            EXPECT_FALSE(e.isRecommended);
        }
    }
}

// A switch needs the device class outlet and also a hint such as plug or socket, which may stand
// in the name (Desk Plug) or in the id (socket_1). An input_select is recommended by a word such
// as mode, profile or time_period in its id or name, in any letter case. Scenes are recommended
// unless they are restore_snapshot ones; the fan and the input_boolean here are not.
TEST(HomeAssistantCatalog, RecommendationRules) {
    auto outlet = [](const QString& id, const QString& name, const QString& deviceClass) {
        HAStateResponse s = state(id, "off", name);
        s.attributes.deviceClass = deviceClass;
        return s;
    };
    const std::pair<HAStateResponse, bool> cases[] = {
        {outlet("switch.desk", "Desk Plug", "outlet"), true},
        {outlet("switch.socket_1", "Desk", "outlet"), true},
        {outlet("switch.desk", "Desk Plug", "switch"), false},
        {outlet("switch.lamp", "Lamp", "outlet"), false},
        {withOptions(state("input_select.mode", "Home"), {"Home", "Guest"}), true},
        {withOptions(state("input_select.office_profile", "a"), {"a", "b"}), true},
        {withOptions(state("input_select.x", "a", QStringLiteral("Time_Period")), {"a"}), true},
        {withOptions(state("input_select.colour", "red"), {"red", "blue"}), false},
        {state("scene.evening", "x"), true},
        {state("scene.restore_snapshot", "x"), false},
        {state("fan.ceiling", "on"), false},
        {state("input_boolean.guest", "on"), false},
    };
    for (const auto& [s, expected] : cases) {
        // Each record is built alone, so entities[0] is the one under test. It must be present
        // even when it is not recommended.
        const auto catalog = HomeAssistantCatalogBuilder::build({s}, std::nullopt);
        ASSERT_EQ(catalog.entities.size(), 1);
        EXPECT_EQ(catalog.entities[0].isRecommended, expected) << s.entityId.toStdString();
    }
}

TEST(HomeAssistantCatalog, ItemsShowStateAndVerb) {
    struct Case {
        HAStateResponse state;
        QString subtitle;
        QString icon;
        QString actionId;
    };
    // Brightness runs from 0 to 255 and is shown as a percentage: 128 / 255 is 50.2 and shows 50%,
    // 1 / 255 is 0.4 and shows 0%. A light that is off shows no percentage even if a brightness of
    // 200 is still reported.
    const Case cases[] = {
        {withBrightness(state("light.a", "on"), 128), "On · 50% — tap to turn off", "lightbulb.fill", "toggle:light.a"},
        {withBrightness(state("light.a", "on"), 255), "On · 100% — tap to turn off", "lightbulb.fill", "toggle:light.a"},
        {withBrightness(state("light.a", "on"), 1), "On · 0% — tap to turn off", "lightbulb.fill", "toggle:light.a"},
        {withBrightness(state("light.a", "off"), 200), "Off — tap to turn on", "lightbulb", "toggle:light.a"},
        {state("light.a", "on"), "On — tap to turn off", "lightbulb.fill", "toggle:light.a"},
        {state("cover.blind", "open"), "Off — tap to turn on", "blinds.horizontal.open", "toggle:cover.blind"},
        {state("media_player.tv", "playing"), "Off — tap to turn on", "play.circle", "toggle:media_player.tv"},
        {state("lock.door", "locked"), "Toggle lock", "lock.fill", "lockToggle:lock.door"},
        {state("lock.door", "unlocked"), "Toggle lock", "lock.open", "lockToggle:lock.door"},
        {state("script.backup", "off"), "Run script", "scroll", "run:script.backup"},
        {state("button.bell", "unknown"), "Press button", "button.programmable", "press:button.bell"},
        {state("scene.x", "scening"), "Activate scene", "theatermasks.fill", "activate:scene.x"},
        {state("valve.water", "open"), "Off — tap to turn on", "valve.open", "toggle:valve.water"},
    };
    for (const Case& c : cases) {
        // Names the entity as chosen, because one that is not recommended, such as a light without
        // members, would otherwise give no item to check.
        const auto catalog = HomeAssistantCatalogBuilder::build({c.state}, QStringList{c.state.entityId});
        ASSERT_EQ(catalog.items.size(), 1) << c.state.entityId.toStdString();
        const CommandItem& item = catalog.items[0];
        EXPECT_EQ(item.subtitle, c.subtitle) << c.actionId.toStdString();
        EXPECT_EQ(item.iconSystemName, c.icon) << c.actionId.toStdString();
        EXPECT_EQ(item.actionId, c.actionId);
        EXPECT_EQ(item.category, CommandItem::Category::system);
        EXPECT_EQ(item.moduleId, "homeAssistant");
    }
}

// The raw option goes into the item id and the action id, so the service gets back exactly the
// text it reported. Title and subtitle use a readable form: day_time becomes Day Time in the title
// and day time in the subtitle. The option equal to the current state, night_time here, is marked
// as selected.
TEST(HomeAssistantCatalog, SelectsGiveOneItemPerOption) {
    const auto s = withOptions(state("input_select.house_mode", "night_time", QStringLiteral("House")), {"day_time", "night_time"});
    const auto catalog = HomeAssistantCatalogBuilder::build({s}, QStringList{"input_select.house_mode"});
    ASSERT_EQ(catalog.items.size(), 2);
    const CommandItem* day = itemWithId(catalog, "homeAssistant.input_select.house_mode.day_time");
    const CommandItem* night = itemWithId(catalog, "homeAssistant.input_select.house_mode.night_time");
    // itemWithId returns null for a missing item, so both pointers are checked before they are
    // used.
    ASSERT_TRUE(day && night);
    EXPECT_EQ(day->title, "Day Time · House");
    EXPECT_EQ(day->subtitle, "Set House to day time");
    EXPECT_EQ(day->iconSystemName, "slider.horizontal.3");
    EXPECT_EQ(day->actionId, "selectOption:input_select.house_mode:day_time");
    EXPECT_EQ(night->subtitle, "Selected");
    EXPECT_EQ(night->iconSystemName, "checkmark.circle.fill");
    EXPECT_EQ(catalog.entities[0].actionCount, 2);

    // A select without options keeps its record, with an action count of 0, but offers no item
    // even when chosen.
    const auto empty = HomeAssistantCatalogBuilder::build({state("input_select.none", "x")}, QStringList{"input_select.none"});
    EXPECT_EQ(empty.entities[0].actionCount, 0);
    EXPECT_TRUE(empty.items.isEmpty());
    // Two underscores in a row give one space, not an empty word between two.
    EXPECT_EQ(HomeAssistantCatalogBuilder::displayName("time__period_night"), "Time Period Night");
    EXPECT_EQ(HomeAssistantCatalogBuilder::displayName("eco"), "Eco");
}

// Titles that differ only in letter case count as equal and stay in the order of the input: beta
// (z1) before BETA (z3), Alpha (z2) before alpha (z4). An unstable sort, or letter case as a
// tie-break, would break this.
TEST(HomeAssistantCatalog, SortingIgnoresLetterCaseAndKeepsArrivalOrderOfEquals) {
    const QList<HAStateResponse> states{
        state("switch.z1", "on", QStringLiteral("beta")),  state("switch.z2", "on", QStringLiteral("Alpha")),
        state("switch.z3", "on", QStringLiteral("BETA")),  state("switch.z4", "on", QStringLiteral("alpha")),
        state("switch.z5", "on", QStringLiteral("Gamma")),
    };
    QStringList ids;
    for (const HAStateResponse& s : states) ids << s.entityId;
    // All ids are passed as the choice, so each switch is offered whether recommended or not.
    const auto catalog = HomeAssistantCatalogBuilder::build(states, ids);
    QStringList order;
    for (const CommandItem& item : catalog.items) order << item.title;
    EXPECT_EQ(order, (QStringList{"Alpha", "alpha", "beta", "BETA", "Gamma"}));
}

TEST(HomeAssistantCatalog, ResolvingActions) {
    struct Case {
        const char* actionId;
        // Matters only to lockToggle: the text locked leads to unlock, while unlocked or an
        // unknown state leads to lock. A missing state thus never opens a door.
        std::optional<QString> state;
        // Empty when the action id cannot be resolved.
        std::optional<HAServiceCall> call;
    };
    const QMap<QString, QString> none;
    // Only the first two colons separate parts, so selectOption:input_select.m:a:b sets the option
    // a:b. An option that is present but empty is passed on, while a missing one resolves to
    // nothing. Verbs are matched with their letter case, so Toggle fails. For press the service
    // domain is taken from the entity id, which is why nodot has no call.
    const Case cases[] = {
        {"toggle:light.a", std::nullopt, HAServiceCall{"homeassistant", "toggle", "light.a", none, "Toggled Name"}},
        {"activate:scene.x", std::nullopt, HAServiceCall{"scene", "turn_on", "scene.x", none, "Activated Name"}},
        {"run:script.y", std::nullopt, HAServiceCall{"script", "turn_on", "script.y", none, "Ran Name"}},
        {"press:input_button.b", std::nullopt, HAServiceCall{"input_button", "press", "input_button.b", none, "Pressed Name"}},
        {"press:nodot", std::nullopt, std::nullopt},
        {"lockToggle:lock.d", QStringLiteral("locked"), HAServiceCall{"lock", "unlock", "lock.d", none, "Unlocked Name"}},
        {"lockToggle:lock.d", QStringLiteral("unlocked"), HAServiceCall{"lock", "lock", "lock.d", none, "Locked Name"}},
        {"lockToggle:lock.d", std::nullopt, HAServiceCall{"lock", "lock", "lock.d", none, "Locked Name"}},
        {"selectOption:input_select.m:a:b", std::nullopt,
         HAServiceCall{"input_select", "select_option", "input_select.m", {{"option", "a:b"}}, "Set Name to a:b"}},
        {"selectOption:input_select.m:", std::nullopt,
         HAServiceCall{"input_select", "select_option", "input_select.m", {{"option", ""}}, "Set Name to "}},
        {"selectOption:input_select.m", std::nullopt, std::nullopt},
        {"toggle", std::nullopt, std::nullopt},
        {"toggle:", std::nullopt, std::nullopt},
        {"explode:light.a", std::nullopt, std::nullopt},
        {"Toggle:light.a", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(HomeAssistantActionResolver::resolve(QString::fromUtf8(c.actionId), QStringLiteral("Name"), c.state), c.call)
            << c.actionId;
    // An empty part between the colons counts as no entity id. In the next line the option and its
    // further colon are left out of the result.
    EXPECT_EQ(HomeAssistantActionResolver::entityId("a::b"), std::nullopt);
    EXPECT_EQ(HomeAssistantActionResolver::entityId("selectOption:x.y:z:w"), "x.y");
}

} // namespace
