// The filter modes the sections declare reach the palette through their declarations alone: by key, by the trigger
// stored under the declared key, and (where declared) from general search with its Tab completion.
#include "PaletteTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A configuration as read from a file in which every declared mode's trigger is "zq<n> " and every section is on.
HaldenConfig withTypedTriggers() {
    QJsonObject search;
    QJsonObject root;
    int n = 0;
    for (const SectionPaletteEntry& e : HaldenConfig::paletteEntries()) {
        // The number is the entry's position, so a test that walks the same list with its own
        // counter knows each trigger: the first is "zq0 ", the second "zq1 ". The closing space
        // keeps "zq1 " from matching the start of "zq10 ".
        search.insert(e.triggerKey, QStringLiteral("zq%1 ").arg(n++));
        root.insert(e.modeKey, QJsonObject{{"enabled", true}});
    }
    root.insert("search", search);
    const auto decoded = Json::decode<HaldenConfig>(QJsonDocument(root).toJson());
    if (!decoded) {
        // ASSERT macros need a function returning void, so the failure is recorded by hand and a
        // default configuration returned.
        ADD_FAILURE() << qPrintable(decoded.error().description());
        return {};
    }
    return *decoded;
}

TEST(DeclaredModes, EachIsReachedByItsKeyAndByTheTriggerStoredUnderItsDeclaredKey) {
    // With no entries the loop below would pass without checking anything.
    ASSERT_FALSE(HaldenConfig::paletteEntries().isEmpty());
    const HaldenConfig config = withTypedTriggers();
    const QJsonObject written = config.toJson().toObject().value("search").toObject();
    // A default configuration shows that the declared default trigger is stored under the same key
    // as the typed one.
    const QJsonObject defaults = HaldenConfig{}.toJson().toObject().value("search").toObject();
    int n = 0;
    for (const SectionPaletteEntry& e : HaldenConfig::paletteEntries()) {
        SCOPED_TRACE(e.modeKey.toStdString());
        const QString trigger = QStringLiteral("zq%1").arg(n++);
        const auto mode = FilterModes::fromKey(e.modeKey);
        ASSERT_TRUE(mode);
        EXPECT_TRUE(FilterModes::wordTriggered().contains(*mode));
        EXPECT_EQ(FilterModes::displayName(*mode), e.modeName);
        EXPECT_EQ(FilterModes::placeholder(*mode), e.placeholder);
        EXPECT_EQ(FilterModes::trigger(*mode, config.search), trigger + ' ');
        EXPECT_EQ(written.value(e.triggerKey).toString(), trigger + ' ');
        EXPECT_EQ(defaults.value(e.triggerKey).toString(), e.defaultTrigger);

        PaletteFixture f;
        f.config = config;
        f.config.webSearch.sites.clear();
        f.reconfigure();
        // For the first entry this types "zq0 rest": the trigger with its space is consumed and
        // "rest" remains as the search text.
        f.model->handleSearchInput(trigger + QStringLiteral(" rest"));
        EXPECT_EQ(f.model->activeFilterMode(), mode);
        EXPECT_EQ(f.model->searchText(), QStringLiteral("rest"));
    }
}

TEST(DeclaredModes, GeneralSearchOffersThoseThatAskToBeEnteredFromItWhileTheirSectionIsOn) {
    const HaldenConfig config = withTypedTriggers();
    int n = 0;
    int offered = 0;
    for (const SectionPaletteEntry& e : HaldenConfig::paletteEntries()) {
        SCOPED_TRACE(e.modeKey.toStdString());
        const QString trigger = QStringLiteral("zq%1").arg(n++);
        const QString rowId = QStringLiteral("mode.enter.") + e.modeKey;
        PaletteFixture f;
        f.config = config;
        f.config.webSearch.sites.clear();
        f.reconfigure();
        f.model->setItems({});
        // Typed without the closing space, so the mode is not entered yet and general search still
        // answers.
        f.model->handleSearchInput(trigger);
        // Compares both ways: a mode that does not ask for it must not be offered either.
        ASSERT_EQ(resultIds(*f.model).contains(rowId), e.enteredFromGeneralSearch);
        if (!e.enteredFromGeneralSearch) continue;
        ++offered;
        // Tab completion below acts on the selected row, so the offer has to be the one selected.
        ASSERT_EQ(f.model->selectedItem()->id, rowId);
        EXPECT_EQ(f.model->selectedItem()->title, QStringLiteral("Search ") + e.modeName + QStringLiteral("…"));
        f.model->tabAutocomplete();
        EXPECT_EQ(f.model->activeFilterMode(), FilterMode::of(e));

        f.config.setIntegrationEnabled(e.modeKey, false);
        // Leaves the mode that Tab entered; otherwise the trigger would be typed inside it and not
        // in general search.
        f.model->reset();
        f.reconfigure();
        f.model->handleSearchInput(trigger);
        EXPECT_FALSE(resultIds(*f.model).contains(rowId));
    }
    // Fails if no entry asks to be offered, as the checks after the continue would then never have
    // run.
    EXPECT_GT(offered, 0);
}

} // namespace
