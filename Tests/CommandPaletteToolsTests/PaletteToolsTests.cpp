/*
 * Types into the palette's view model with the tools installed and checks the rows for
 * calculations, unit conversions, currencies and timers. Calculator, conversion and timer rows are
 * there as soon as the text is set, while a currency row comes later with its rate and has to be
 * awaited. The test holds the same timer as the palette, so a timer started directly shows up
 * among the results. The chosen filter mode belongs to the model, which is why tests that type
 * several texts reset it in between.
 */
#include "CommandPalette/Tools/PaletteTools.h"

#include "CommandPalette/PaletteViewModel.h"
#include "CommandPalette/Tools/CurrencyService.h"
#include "CommandPalette/Tools/TimerModule.h"
#include "CommandPaletteTests/PaletteTestSupport.h"
#include "FakeFrankfurter.h"
#include "HaldenCore/Core/UserDefaults.h"
#include "Support/FakeAlarmSound.h"
#include "Support/RecordingHUDPresenter.h"
#include "Support/TestFolders.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The palette's view model with every tool installed, over a fake rates service and a timer of the test's own.
struct ToolsFixture {
    // The members below are fully built before this body runs, so timer and currency can be used
    // here although they are declared further down.
    ToolsFixture() {
        PaletteTools::install(*palette.model, timer, currency);
    }

    // Rows are found by id because the position depends on what else matches. The caller gets a
    // copy, which stays valid when the results change.
    std::optional<CommandItem> row(const QString& id) const {
        for (const CommandItem& item : palette.model->results())
            if (item.id == id) return item;
        return std::nullopt;
    }

    PaletteFixture palette;
    // The order of these members counts: the service needs the server's address, the defaults need
    // the folder, and the timer needs the defaults.
    FakeFrankfurter server;
    CurrencyService currency{server.address()};
    QTemporaryDir folder;
    UserDefaults defaults{folder.filePath(QStringLiteral("defaults.ini"))};
    QDateTime now = QDateTime(QDate(2026, 12, 17), QTime(23, 30), Qt::UTC);
    // The timer reads its clock through the lambda, so time stands still unless a test changes
    // now.
    std::shared_ptr<TimerModule> timer = std::make_shared<TimerModule>(
        defaults, std::make_shared<FakeAlarmSound>(), [this] { return now; }, TimerModule::Timing{10, 200});
    RecordingHUDPresenter hud;
};

} // namespace

TEST(PaletteTools, CalculatorAnswersAndItsAnswerCarriesOn) {
    ToolsFixture f;
    f.palette.model->setSearchText(QStringLiteral("2+3*4"));
    ASSERT_FALSE(f.palette.model->results().isEmpty());
    const CommandItem first = f.palette.model->results().first();
    EXPECT_EQ(first.title, QStringLiteral("= 14"));
    EXPECT_TRUE(first.subtitle->startsWith(QStringLiteral("2+3*4 · Tab")));
    EXPECT_EQ(first.actionId, QStringLiteral("calculator.copy.14"));

    // Accepting puts the word ANS into the search field and keeps the number apart in
    // calculatorAnswer. The next text builds on it: ans/4 is 14 / 4, which is 3.5.
    EXPECT_TRUE(f.palette.model->acceptCalculatorAnswer());
    EXPECT_EQ(f.palette.model->searchText(), QStringLiteral("ANS"));
    EXPECT_EQ(f.palette.model->calculatorAnswer, 14.0);
    f.palette.model->setSearchText(QStringLiteral("ans/4"));
    EXPECT_EQ(f.palette.model->results().first().title, QStringLiteral("= 3.5"));
}

TEST(PaletteTools, UnitConversionWhenNoCalculation) {
    ToolsFixture f;
    f.palette.model->setSearchText(QStringLiteral("1 km to m"));
    const auto conversion = f.row(QStringLiteral("conversion.result.1 km to m"));
    ASSERT_TRUE(conversion);
    EXPECT_EQ(conversion->title, QStringLiteral("= 1000 m"));
    EXPECT_EQ(conversion->actionId, QStringLiteral("calculator.copy.1000 m"));
}

TEST(PaletteTools, CurrencyRowArrivesWithTheRate) {
    ToolsFixture f;
    f.palette.model->setSearchText(QStringLiteral("100 usd to eur"));
    // The rate has to come from the server first, so the row is not there when setSearchText
    // returns.
    ASSERT_TRUE(waitUntil([&] { return f.row(QStringLiteral("currency.result.100 usd to eur")).has_value(); }));
    const CommandItem row = *f.row(QStringLiteral("currency.result.100 usd to eur"));
    EXPECT_EQ(row.title, QStringLiteral("= 90.91 EUR"));
    EXPECT_EQ(row.actionId, QStringLiteral("calculator.copy.90.91 EUR"));
    EXPECT_EQ(f.server.requests, 1);

    // The source currency is the same and only the target differs, so the rates already fetched
    // cover it and the request count stays at one.
    f.palette.model->setSearchText(QStringLiteral("100 usd to jpy"));
    ASSERT_TRUE(waitUntil([&] { return f.row(QStringLiteral("currency.result.100 usd to jpy")).has_value(); }));
    EXPECT_EQ(f.row(QStringLiteral("currency.result.100 usd to jpy"))->title, QStringLiteral("= 15000.00 JPY"));
    EXPECT_EQ(f.server.requests, 1) << "the rates of the first question are reused";
}

TEST(PaletteTools, TimerSuggestionsModeAndTicks) {
    ToolsFixture f;
    // A bare number is read as minutes: 5 becomes 300 seconds. The action holds the seconds
    // followed by the label "5 minutes".
    f.palette.model->setSearchText(QStringLiteral("5"));
    const auto suggestion = f.row(QStringLiteral("timer.custom.300"));
    ASSERT_TRUE(suggestion);
    EXPECT_EQ(suggestion->actionId, QStringLiteral("timer.start.300.5 minutes"));

    f.palette.model->setActiveFilterMode(FilterMode::timer());
    // With the text cleared the mode shows its full list, with the stopwatch after the timers.
    f.palette.model->setSearchText(QString());
    ASSERT_EQ(f.palette.model->results().size(), 10);
    EXPECT_EQ(f.palette.model->results().last().title, QStringLiteral("Start Stopwatch"));

    // The spy is attached before the timer starts, so no redraw goes uncounted.
    QSignalSpy redraws(f.palette.model.get(), &PaletteViewModel::changed);
    f.timer->startTimer(60, QStringLiteral("Tea"));
    const PaletteModeProvider* mode = f.palette.model->modeProvider(FilterMode::timer());
    ASSERT_TRUE(mode);
    // Read after the start, so the comparison below is about further ticks and not about the first
    // display.
    const int ticksBefore = mode->cardsRevision();
    // The test waits for at least two more, as several ticks may pass between two looks; an exact
    // number could be missed.
    ASSERT_TRUE(waitUntil([&] { return mode->cardsRevision() >= ticksBefore + 2; }));
    EXPECT_GE(redraws.count(), 2);
}

// The timer takes a time and nothing else ("t 25m tea" gave no row at all): text it cannot read gets a row that
// says so and how to write one, below what runs; a time or the stopwatch gets none. The general search, where a
// timer is only one suggestion among others, never shows that row.
TEST(PaletteTools, TimerModeSaysWhenItCannotReadTheText) {
    ToolsFixture f;
    const QString unreadable = TimerModule::unreadableActionId;
    struct Case {
        const char* typed;
        QStringList titles;
    };
    // The leading "t " selects the mode and is taken off, so the message quotes only the rest. The
    // text has to be a time as a whole: 25m alone is read, but 25m followed by tea is not.
    const Case cases[] = {
        {"t 25m tea", {QStringLiteral("Can't read \u201C25m tea\u201D as a time")}},
        {"t tea", {QStringLiteral("Can't read \u201Ctea\u201D as a time")}},
        {"t 5 minutes please", {QStringLiteral("Can't read \u201C5 minutes please\u201D as a time")}},
        {"t 25m", {QStringLiteral("Timer \u2014 25 minutes")}},
        {"t 1h30m", {QStringLiteral("Timer \u2014 1 hour 30 minutes")}},
        {"t sw", {QStringLiteral("Start Stopwatch")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Clears the text and the mode of the case before. The next text then goes through
        // handleSearchInput, which recognises the prefix.
        f.palette.model->reset();
        f.palette.model->handleSearchInput(QString::fromUtf8(c.typed));
        ASSERT_EQ(f.palette.model->activeFilterMode(), FilterMode::timer());
        QStringList titles;
        for (const CommandItem& row : f.palette.model->results()) titles << row.title;
        // The whole list is compared, so an extra row fails as surely as a missing one.
        EXPECT_EQ(titles, c.titles);
    }
    f.palette.model->reset();
    f.palette.model->handleSearchInput(QStringLiteral("t 25m tea"));
    // value(0) returns a default item for an empty list, so a missing row shows up as failed
    // comparisons and not as an access out of range.
    const CommandItem row = f.palette.model->results().value(0);
    EXPECT_EQ(row.subtitle, TimerModule::unreadableHint);
    EXPECT_EQ(row.actionId, unreadable);
    EXPECT_EQ(row.moduleId, QStringLiteral("timer"));
    // The empty mode lists the presets only.
    f.palette.model->reset();
    f.palette.model->handleSearchInput(QStringLiteral("t "));
    EXPECT_FALSE(f.row(QStringLiteral("timer.unreadable")));

    // What runs stays first.
    f.timer->startTimer(60, QStringLiteral("1 minute"));
    f.palette.model->reset();
    f.palette.model->handleSearchInput(QStringLiteral("t 25m tea"));
    // The size is asserted first because the next lines index both rows.
    ASSERT_EQ(f.palette.model->results().size(), 2);
    EXPECT_EQ(f.palette.model->results()[0].actionId, QStringLiteral("timer.cancel"));
    EXPECT_EQ(f.palette.model->results()[1].actionId, unreadable);

    f.palette.model->reset();
    // The same words without the prefix choose no mode, and the row about unreadable text stays
    // away.
    f.palette.model->handleSearchInput(QStringLiteral("25m tea"));
    EXPECT_FALSE(f.palette.model->activeFilterMode());
    EXPECT_FALSE(f.row(QStringLiteral("timer.unreadable")));
}
