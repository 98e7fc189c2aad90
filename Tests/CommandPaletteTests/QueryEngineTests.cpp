/*
 * Checks how typed text becomes a filter mode plus the text left to search for, and how the rows
 * and the selection follow. Apart from the marker parser, which is called directly, the tests type
 * through handleSearchInput on a PaletteFixture's model and read its state back. The trigger table
 * shares one configuration, so its rows differ only in what is typed and in the explorer switch.
 */
#include "PaletteTestSupport.h"

#include <gtest/gtest.h>

namespace {

// A case without a mode expects the typed text to stay whole as the search text.
struct TriggerCase {
    const char* label;
    const char* typed;
    std::optional<FilterMode> mode;
    const char* searchText;
    bool explorer = false;
};

class Triggers : public ::testing::TestWithParam<TriggerCase> {};

TEST_P(Triggers, EnterTheirModeWithTheRest) {
    const TriggerCase& c = GetParam();
    PaletteFixture f;
    f.config.general.enableFuzzyExplorer = c.explorer;
    // Stored padded and in capitals on purpose: "ob notes" must still match it and leave "notes".
    f.config.search.setTrigger(ObsidianConfig::paletteEntry(), QStringLiteral("  OB  "));
    f.config.search.aiTrigger = QString(); // an empty character trigger cannot be typed
    f.reconfigure();
    f.model->handleSearchInput(QString::fromUtf8(c.typed));
    EXPECT_EQ(f.model->activeFilterMode(), c.mode);
    EXPECT_EQ(f.model->searchText(), QString::fromUtf8(c.searchText));
}

// In "!!" the first mark enters file mode and the second stays as search text. In "{!report" the
// explorer's brace is kept while the mark behind it is taken out, leaving "{report".
INSTANTIATE_TEST_SUITE_P(
    Table, Triggers,
    ::testing::Values(
        TriggerCase{"appTrigger", "@saf", FilterMode::app(), "saf"},
        TriggerCase{"wordTrigger", "gh react", FilterMode::of(GitHubConfig::paletteEntry()), "react"},
        TriggerCase{"wordTriggerAnyCase", "GH react", FilterMode::of(GitHubConfig::paletteEntry()), "react"},
        TriggerCase{"wordTriggerNeedsSpace", "ghreact", std::nullopt, "ghreact"},
        TriggerCase{"deepFileSearch", "!!", FilterMode::file(), "!"},
        TriggerCase{"emptyCharacterTrigger", "/ask", std::nullopt, "/ask"},
        TriggerCase{"trimmedWordTrigger", "ob notes", FilterMode::of(ObsidianConfig::paletteEntry()), "notes"},
        TriggerCase{"explorerKeepsBrace", "{!report", FilterMode::file(), "{report", true},
        TriggerCase{"braceWithoutExplorer", "{!report", std::nullopt, "{!report", false},
        TriggerCase{"timeTrackingNeedsIntegration", "tt 1h", std::nullopt, "tt 1h"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(QueryEngine, TriggersAreOnlyRecognisedOutsideAMode) {
    PaletteFixture f;
    f.model->handleSearchInput(QStringLiteral(">"));
    ASSERT_EQ(f.model->activeFilterMode(), FilterMode::command());
    f.model->handleSearchInput(QStringLiteral("@saf"));
    EXPECT_EQ(f.model->activeFilterMode(), FilterMode::command());
    EXPECT_EQ(f.model->searchText(), QStringLiteral("@saf"));
}

TEST(QueryEngine, DeepFileSearchMarker) {
    using P = std::pair<bool, QString>;
    EXPECT_EQ(PaletteViewModel::parseDeepFileSearchQuery(QStringLiteral("  ")), P(false, QString()));
    EXPECT_EQ(PaletteViewModel::parseDeepFileSearchQuery(QStringLiteral("!")), P(true, QString()));
    // Both marks and the outer spaces go, leaving the bare query.
    EXPECT_EQ(PaletteViewModel::parseDeepFileSearchQuery(QStringLiteral("!! report ")), P(true, QStringLiteral("report")));
    EXPECT_EQ(PaletteViewModel::parseDeepFileSearchQuery(QStringLiteral(" report")), P(false, QStringLiteral("report")));
}

TEST(QueryEngine, SelectionStaysWhenOnlySpacesChange) {
    PaletteFixture f;
    QList<CommandItem> items;
    for (int i = 0; i < 5; ++i) items.append(paletteItem(QStringLiteral("c%1").arg(i), QStringLiteral("Copy thing %1").arg(i)));
    f.model->setItems(items);
    f.model->handleSearchInput(QStringLiteral("copy"));
    f.model->moveSelection(1);
    f.model->moveSelection(1);
    // Two moves from the first row select the third. The trailing space adds nothing to the query,
    // so that choice holds, while "copy t" is a new query and starts at the top again.
    const QString chosen = f.model->selectedItem()->id;
    f.model->handleSearchInput(QStringLiteral("copy "));
    EXPECT_EQ(f.model->selectedItem()->id, chosen);
    f.model->handleSearchInput(QStringLiteral("copy t"));
    EXPECT_EQ(f.model->selectedIndex(), 0);
}

TEST(QueryEngine, TaskQuickAddReplacesTheResultsOutsideModes) {
    PaletteFixture f;
    f.model->setItems({paletteItem(QStringLiteral("t"), QStringLiteral("Task list"))});
    // mid(5) skips the length of "TASK ", leaving "buy milk" for the title.
    f.model->taskCreationItemProvider = [](const QString& text) {
        return std::optional(paletteItem(QStringLiteral("tasks.create"), QStringLiteral("Add: ") + text.mid(5)));
    };
    f.model->handleSearchInput(QStringLiteral("TASK buy milk"));
    EXPECT_EQ(resultIds(*f.model), QStringList{QStringLiteral("tasks.create")});
    f.model->reset();
    // The leading ">" enters command mode first, so "task buy" is an ordinary query there.
    f.model->handleSearchInput(QStringLiteral(">task buy"));
    EXPECT_FALSE(resultIds(*f.model).contains(QStringLiteral("tasks.create")));
}

} // namespace
