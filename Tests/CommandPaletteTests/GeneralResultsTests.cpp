/*
 * Types queries into a palette view model built on fake services and checks the rows, scores and
 * selection of the general search. Rows come from two sides: items handed over with setItems,
 * which are matched and scored, and rows produced from the query itself, such as calculator,
 * timer, web and AI rows. Services are set on the model before the query is typed, since typing is
 * what builds the list. Currency answers and file hits arrive later and have to fit into a list
 * already shown. The closing tests compare shortcuts, such as narrowing from earlier keys or using
 * lower-cased texts, with the plain way of getting the same result.
 */
#include "PaletteTestSupport.h"
#include "Support/FakePaletteServices.h"

#include "Support/TestFolders.h"

#include <QDateTime>
#include <QLocale>

#include <gtest/gtest.h>

namespace {

// File hits come in after handleSearchInput has returned, so callers must wait before looking for
// them. The search runs over all ids joined together, so a test using this should give its own
// items no id containing "file.".
bool waitUntilFileRows(const PaletteViewModel& m) {
    return waitUntil([&] { return resultIds(m).join(QLatin1Char(',')).contains(QLatin1String("file.")); });
}

// An id without a score yields a default-constructed tuple instead of an error, so a test that
// needs the row itself to exist has to check the result ids as well.
ScoreTuple scoreOf(const PaletteViewModel& m, const QString& id) { return m.explorerScoresById().value(id); }

struct FixedCase {
    const char* label;
    const char* query;
    const char* id;
    int total;
};

class FixedTotals : public ::testing::TestWithParam<FixedCase> {};

// Everything that can produce a row is switched on and the item list is empty, so the cases differ
// by query alone. A produced row is not fuzzy matched: its whole total is its bonus, and fuzzy
// stays 0.
TEST_P(FixedTotals, ProducedRowsCarryTheirTotal) {
    const FixedCase& c = GetParam();
    PaletteFixture f;
    f.config.github.enabled = true;
    f.reconfigure();
    f.model->calculator = std::make_shared<FakeCalculator>();
    f.model->installModeProvider(std::make_shared<TimerPaletteMode>(std::make_shared<FakeTimer>()));
    f.model->aiChatProvider = [](const QList<AIChatMessage>&, auto done) { done(QStringLiteral("ok"), QString()); };
    f.model->setItems({});
    f.model->handleSearchInput(QString::fromUtf8(c.query));
    ASSERT_TRUE(resultIds(*f.model).contains(QString::fromUtf8(c.id))) << resultIds(*f.model).join(QLatin1Char(',')).toStdString();
    const ScoreTuple s = scoreOf(*f.model, QString::fromUtf8(c.id));
    EXPECT_EQ(s.total, c.total);
    EXPECT_EQ(s.bonus, c.total);
    EXPECT_EQ(s.fuzzy, 0);
}

// The totals fix the order among produced rows. "gh" is the complete keyword of its mode and earns
// 3000, while "g" merely begins it and earns 1500. "5" gives two timers, with minutes at 800 ahead
// of seconds at 750. Web search at 20 and the AI question at 15 sit near the bottom so that real
// matches come first. The label becomes the test's name, so it must be unique and hold no spaces
// or punctuation.
INSTANTIATE_TEST_SUITE_P(
    Table, FixedTotals,
    ::testing::Values(FixedCase{"modeHintExact", "gh", "mode.enter.github", 3000},
                      FixedCase{"modeHintPrefix", "g", "mode.enter.github", 1500},
                      FixedCase{"timerHint", "t", "mode.enter.timer", 3000},
                      FixedCase{"calculator", "2+3", "calculator.result.2+3", 2000},
                      FixedCase{"bareDomain", "example.com", "web.openURL.https://example.com", 2000},
                      FixedCase{"firstTimer", "5", "timer.5m", 800},
                      FixedCase{"secondTimer", "5", "timer.5s", 750},
                      FixedCase{"webFallback", "rust", "web.search.google.rust", 20},
                      FixedCase{"aiQuestion", "rust", "ai.chat.rust", 15}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(GeneralResults, TimerSuggestionsComeFromTheInstalledTimerModeWhileItsSourceIsOn) {
    PaletteFixture f;
    f.model->setItems({});
    const auto timerRows = [&] {
        // The prefix leaves out the hint row "mode.enter.timer", so just the suggested durations
        // are counted.
        QStringList ids;
        for (const QString& id : resultIds(*f.model))
            if (id.startsWith(QLatin1String("timer."))) ids.append(id);
        return ids;
    };
    f.model->handleSearchInput(QStringLiteral("5"));
    EXPECT_TRUE(timerRows().isEmpty()) << "no timer mode installed";

    f.model->installModeProvider(std::make_shared<TimerPaletteMode>(std::make_shared<FakeTimer>()));
    // The same text is typed again on purpose: rows kept from the earlier "5" must not be shown
    // once a mode has been installed, nor later once the source is off.
    f.model->handleSearchInput(QStringLiteral("5"));
    EXPECT_EQ(timerRows(), (QStringList{QStringLiteral("timer.5m"), QStringLiteral("timer.5s")}));
    f.model->handleSearchInput(QStringLiteral("tea"));
    EXPECT_TRUE(timerRows().isEmpty()) << "not a duration";

    f.config.search.disabledGeneralSources.insert(GeneralSearchSource::timer());
    f.reconfigure();
    f.model->handleSearchInput(QStringLiteral("5"));
    EXPECT_TRUE(timerRows().isEmpty()) << "the timer source is switched off";
}

TEST(GeneralResults, ProducedRowTexts) {
    PaletteFixture f;
    f.config.github.enabled = true;
    f.reconfigure();
    f.model->calculator = std::make_shared<FakeCalculator>();
    // This provider never calls back. Being set is enough for the AI row to be listed; an answer
    // is not needed.
    f.model->aiChatProvider = [](const QList<AIChatMessage>&, auto) {};
    f.model->setItems({});
    f.model->handleSearchInput(QStringLiteral("2+3"));
    // The calculator row's 2000 puts it above the fallback rows, so it is read as the first
    // result.
    const CommandItem calc = f.model->results().first();
    EXPECT_EQ(calc.title, QStringLiteral("= 5"));
    EXPECT_EQ(calc.subtitle, QStringLiteral("2+3 · Tab / Shift+Enter → ANS"));
    EXPECT_EQ(calc.actionId, QStringLiteral("calculator.copy.5"));

    f.model->handleSearchInput(QStringLiteral("rust"));
    QStringList titles;
    for (const CommandItem& i : f.model->results()) titles.append(i.title);
    // Comparing the complete list also shows that the calculator row of the previous query is gone
    // and that web search, at 20, stands above the AI row, at 15.
    EXPECT_EQ(titles, (QStringList{QStringLiteral("Search the web for \"rust\""), QStringLiteral("Ask AI: \"rust\"")}));
    EXPECT_EQ(f.model->results().first().actionId, QStringLiteral("web.open.google.rust"));

    f.model->handleSearchInput(QStringLiteral("gh"));
    EXPECT_EQ(f.model->results().first().title, QStringLiteral("Search GitHub Repos…"));
    EXPECT_EQ(f.model->results().first().subtitle, QStringLiteral("Type \"gh \" or press Enter to enter GitHub Repos mode"));
}

// An address typed with its scheme takes over the list: the item, whose title also begins with
// "https", and the web search fallback are both left out.
TEST(GeneralResults, ExactAddressIsTheOnlyRow) {
    PaletteFixture f;
    f.model->setItems({paletteItem(QStringLiteral("a"), QStringLiteral("https example"))});
    f.model->handleSearchInput(QStringLiteral("https://example.com/x"));
    EXPECT_EQ(resultIds(*f.model), QStringList{QStringLiteral("web.openURL.https://example.com/x")});
}

// All thirty titles match, yet the list stops at eleven rows, three more than the cap of eight.
TEST(GeneralResults, CapOfEightKeepsElevenRows) {
    PaletteFixture f;
    QList<CommandItem> items;
    for (int i = 0; i < 30; ++i) items.append(paletteItem(QStringLiteral("i%1").arg(i), QStringLiteral("Note %1").arg(i)));
    f.model->setItems(items);
    f.model->handleSearchInput(QStringLiteral("note"));
    EXPECT_EQ(f.model->results().size(), 11);
}

TEST(GeneralResults, EmptyPaletteShowsTopEightByFrecency) {
    PaletteFixture f;
    QList<CommandItem> items;
    for (int i = 0; i < 12; ++i) items.append(paletteItem(QStringLiteral("i%1").arg(i), QStringLiteral("Item %1").arg(i)));
    f.model->setItems(items);
    EXPECT_TRUE(f.model->results().isEmpty()); // no history
    // The amount of use grows with i, so the ranking runs from i11 downwards, and eight of the
    // twelve rows end at i4.
    for (int i = 0; i < 12; ++i) f.use(QStringLiteral("i%1").arg(i), i + 1);
    // Handing over the items again rebuilds the list for the empty field, which now takes the
    // recorded uses into account.
    f.model->setItems(items);
    ASSERT_EQ(f.model->results().size(), 8);
    EXPECT_EQ(f.model->results().first().id, QStringLiteral("i11"));
    EXPECT_EQ(f.model->results().last().id, QStringLiteral("i4"));
}

// Totals are checked as sums of their parts, so the test holds even if the matcher's own figures
// change. For the second item the history is worth more than the match, so frecency is cut to the
// fuzzy score and the total is exactly twice that score.
TEST(GeneralResults, ScoreTupleOfAnItem) {
    PaletteFixture f;
    CommandItem aliased = paletteItem(QStringLiteral("a"), QStringLiteral("Mail"));
    aliased.alias = QStringLiteral("ml");
    CommandItem plain = paletteItem(QStringLiteral("b"), QStringLiteral("Mallet"));
    f.use(QStringLiteral("b"), 20); // frecency far above its fuzzy score: capped
    f.model->setItems({aliased, plain});
    f.model->handleSearchInput(QStringLiteral("ml"));
    const ScoreTuple a = scoreOf(*f.model, QStringLiteral("a"));
    const ScoreTuple b = scoreOf(*f.model, QStringLiteral("b"));
    EXPECT_EQ(a.bonus, 100); // the alias equals the query
    EXPECT_EQ(a.total, a.fuzzy + a.frecency + 100);
    EXPECT_EQ(b.frecency, b.fuzzy);
    EXPECT_EQ(b.total, 2 * b.fuzzy);
}

// The titles have equal length and match in the same place, so the title decides. Ignoring case
// gives alfa, Beta, zeta; plain character order would put the capital B first. Just the first
// three rows are compared, since produced rows may follow.
TEST(GeneralResults, EqualScoresSortByTitleIgnoringCase) {
    PaletteFixture f;
    f.model->setItems({paletteItem(QStringLiteral("1"), QStringLiteral("Note zeta")), paletteItem(QStringLiteral("2"), QStringLiteral("Note Beta")),
                       paletteItem(QStringLiteral("3"), QStringLiteral("Note alfa"))});
    f.model->handleSearchInput(QStringLiteral("note"));
    EXPECT_EQ(resultIds(*f.model).mid(0, 3), (QStringList{QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("1")}));
}

TEST(GeneralResults, ClipboardRowsAgeAndLoseTheirEcho) {
    PaletteFixture f;
    const double now = double(QDateTime::currentSecsSinceEpoch());
    auto clip = [&](const QString& id, const QString& title, double ageHours) {
        CommandItem item = paletteItem(id, title, CommandItem::Category::clipboard, QStringLiteral("clipboardManager"));
        // The age is carried as text in whole seconds since the epoch. Format 'f' matters, because
        // the default notation keeps six significant digits and would blur the time by far more
        // than the ages tested.
        item.detailMetadata = QMap<QString, QString>{{QStringLiteral("copiedAtEpoch"), QString::number(now - ageHours * 3600, 'f', 0)}};
        return item;
    };
    f.model->setItems({clip(QStringLiteral("old"), QStringLiteral("report draft"), 72), clip(QStringLiteral("ancient"), QStringLiteral("report final"), 24 * 30),
                       clip(QStringLiteral("echo"), QStringLiteral("report"), 1)});
    f.model->handleSearchInput(QStringLiteral("report"));
    // Three days cost 6 points. Thirty days cost 30, not the 60 that the same rate would give, so
    // the penalty does not keep growing in proportion.
    EXPECT_EQ(scoreOf(*f.model, QStringLiteral("old")).bonus, -6);
    EXPECT_EQ(scoreOf(*f.model, QStringLiteral("ancient")).bonus, -30);
    // An entry whose text is the query itself scores nothing, even though it is the closest match
    // and the most recent copy.
    EXPECT_EQ(scoreOf(*f.model, QStringLiteral("echo")).total, 0);
}

// One switch covers both sides: with apps off the matching item "Rust Book" disappears, and with
// web off the search row does too. No chat provider is set, so no AI row joins the remaining
// command.
TEST(GeneralResults, DisabledSourceDropsItemsAndProducedRows) {
    PaletteFixture f;
    f.config.search.disabledGeneralSources = {GeneralSearchSource::web(), GeneralSearchSource::apps()};
    f.reconfigure();
    f.model->setItems({paletteItem(QStringLiteral("app.x"), QStringLiteral("Rust Book"), CommandItem::Category::app),
                       paletteItem(QStringLiteral("cmd"), QStringLiteral("Rust fmt"))});
    f.model->handleSearchInput(QStringLiteral("rust"));
    EXPECT_EQ(resultIds(*f.model), QStringList{QStringLiteral("cmd")});
}

TEST(GeneralResults, CurrencyAnswerArrivesOnlyForTheSameQuery) {
    PaletteFixture f;
    auto currency = std::make_shared<FakeCurrency>();
    f.model->calculator = std::make_shared<FakeCalculator>();
    f.model->currency = currency;
    f.model->setItems({});
    f.model->handleSearchInput(QStringLiteral("10 usd to eur"));
    ASSERT_TRUE(currency->pending);
    // The fake's pending callback is replaced by the next query, so the first one is copied here
    // to be answered after its query has been overtaken.
    auto late = currency->pending;
    f.model->handleSearchInput(QStringLiteral("10 usd to gbp"));
    late({0.5, {}, {}});
    EXPECT_FALSE(resultIds(*f.model).contains(QStringLiteral("currency.result.10 usd to eur")));
    // The selection is moved before the answer arrives. The currency row then enters at the top,
    // and the selection must be on it, at index 0.
    f.model->moveSelection(1);
    currency->pending({0.8, {}, {}});
    ASSERT_FALSE(f.model->results().isEmpty());
    EXPECT_EQ(f.model->results().first().title, QStringLiteral("= 8.00 GBP"));
    EXPECT_EQ(f.model->results().first().subtitle, QStringLiteral("10 usd to gbp"));
    EXPECT_EQ(f.model->selectedIndex(), 0);
}

// An answer can carry a rate, the date of older rates and an error, independently of one another.
// Each case lists the rows that must appear above those already shown: with both a rate and an
// error, the result comes first and the reason second.
TEST(GeneralResults, RatesThatCouldNotBeLoadedSayWhyAndShowTheLastOnes) {
    const QDate day(2026, 12, 17);
    // The expected text is built with the same default locale and short format as the row, so the
    // test does not depend on the machine's regional settings.
    const QString dated = QStringLiteral("Rates of ") + QLocale().toString(day, QLocale::ShortFormat);
    const QString failed = QStringLiteral("Exchange rates could not be loaded: Host api.frankfurter.app not found");
    const QString offline = QStringLiteral("Host api.frankfurter.app not found");
    const struct {
        const char* label;
        std::optional<double> rate;
        QDate ratesDate; // invalid: none
        QString error;   // empty: none
        QList<std::pair<QString, QString>> rows; // title, subtitle
    } cases[] = {
        {"fresh", 0.8, {}, {}, {{"= 8.00 GBP", "10 usd to gbp"}}},
        {"offline, nothing fetched yet", std::nullopt, {}, offline, {{failed, "10 usd to gbp"}}},
        {"offline, older rates", 0.7, day, offline, {{"= 7.00 GBP", dated}, {failed, "10 usd to gbp"}}},
        {"no rate for the pair", std::nullopt, {}, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        PaletteCurrency::Answer answer;
        answer.rate = c.rate;
        // Date and error are assigned just when the case has one, so "none" reaches the model as
        // an unset value, not as an invalid date or an empty message.
        if (c.ratesDate.isValid()) answer.ratesDate = c.ratesDate;
        if (!c.error.isEmpty()) answer.error = c.error;
        PaletteFixture f;
        auto currency = std::make_shared<FakeCurrency>();
        f.model->currency = currency;
        f.model->setItems({});
        f.model->handleSearchInput(QStringLiteral("10 usd to gbp"));
        ASSERT_TRUE(currency->pending);
        // The rows before the answer serve as the baseline. The size check then proves that the
        // answer adds exactly the listed rows, none at all when there is neither rate nor error.
        const QList<CommandItem> before = f.model->results();
        currency->pending(answer);
        const QList<CommandItem> after = f.model->results();
        ASSERT_EQ(after.size(), before.size() + c.rows.size());
        for (qsizetype i = 0; i < c.rows.size(); ++i) {
            EXPECT_EQ(after[i].title, c.rows[i].first);
            EXPECT_EQ(after[i].subtitle, c.rows[i].second);
        }
        EXPECT_EQ(f.model->selectedIndex(), 0);
    }
}

TEST(GeneralResults, LateFileHitsSortInAndKeepTheHighlight) {
    PaletteFixture f;
    auto search = std::make_shared<FakeFileSearch>();
    search->indexHits = {{QStringLiteral("/tmp/notes/report.txt"), 90, false}, {QStringLiteral("/tmp/report.md"), 80, false}};
    f.model->setFileSearch(search);
    f.model->setItems({paletteItem(QStringLiteral("a"), QStringLiteral("report tool")), paletteItem(QStringLiteral("b"), QStringLiteral("reporter"))});
    f.model->handleSearchInput(QStringLiteral("report"));
    f.model->moveSelection(1);
    // The id is remembered instead of the index, because file rows that sort in above the selected
    // row change its position while the selection must stay on the same item.
    const QString chosen = f.model->selectedItem()->id;
    ASSERT_TRUE(waitUntilFileRows(*f.model));
    EXPECT_EQ(f.model->selectedItem()->id, chosen);
    EXPECT_TRUE(resultIds(*f.model).contains(QStringLiteral("file./tmp/notes/report.txt")));
}

} // namespace

namespace {

// Items whose titles, aliases and keywords share letters in many orders, so narrowing has something to drop.
QList<CommandItem> typingItems(const QString& prefix, int rotate = 0) {
    QStringList words = {QStringLiteral("note"), QStringLiteral("notion"), QStringLiteral("tone"), QStringLiteral("onset"),
                         QStringLiteral("Nöte"), QStringLiteral("settings"), QStringLiteral("stone"), QStringLiteral("test")};
    // Rotating changes which words are paired under a given number, so a replaced list differs in
    // content as well as in its ids. The value must lie between 0 and the number of words.
    std::rotate(words.begin(), words.begin() + rotate, words.end());
    QList<CommandItem> items;
    for (int i = 0; i < words.size(); ++i)
        for (int j = 0; j < words.size(); ++j) {
            // With eight words j stays below 10, so i * 10 + j is unique: i = 5 and j = 7 give
            // "x57" for the prefix "x", the id one of the cases below refers to.
            CommandItem item = paletteItem(prefix + QString::number(i * 10 + j), words[i] + QLatin1Char(' ') + words[j]);
            if (j % 3 == 0) item.alias = words[j].left(2);
            if (j % 4 == 1) item.keywords = {words[(i + j) % words.size()]};
            items.append(item);
        }
    return items;
}

} // namespace

// Typing a query a character at a time gives the rows of typing it at once, whatever changes between keys.
TEST(GeneralResults, TypingKeyByKeyGivesTheRowsOfTheWholeQuery) {
    struct Case {
        const char* label;
        QStringList keys;                             // each is the whole field after one key
        std::function<void(PaletteFixture&)> between; // runs before the last key
    };
    // Each case endangers rows kept from earlier keys in another way. After "not", going back to
    // "no" needs items that "not" had dropped. After a replacement, the kept rows belong to items
    // that no longer exist; the new prefix would make any left over stand out in the ids.
    const Case cases[] = {
        {"narrowing", {"n", "no", "not", "note"}, {}},
        {"backspace", {"n", "no", "not", "no", "non"}, {}},
        {"spaces", {"n", "n ", "n s", "n st"}, {}},
        {"non-ascii", {"n", "nö", "nöt"}, {}},
        {"items replaced", {"s", "se", "set"}, [](PaletteFixture& f) { f.model->setItems(typingItems(QStringLiteral("new"), 3)); }},
        {"source switched off",
         {"t", "te", "tes"},
         [](PaletteFixture& f) {
             f.config.search.disabledGeneralSources = {GeneralSearchSource::commands()};
             f.reconfigure();
         }},
        {"a use between keys", {"o", "on", "ons"}, [](PaletteFixture& f) { f.use(QStringLiteral("x57"), 9); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PaletteFixture typed, whole;
        typed.model->setItems(typingItems(QStringLiteral("x")));
        whole.model->setItems(typingItems(QStringLiteral("x")));
        for (int k = 0; k < c.keys.size(); ++k) {
            // The change reaches both models before the last query, so they end in the same state
            // and differ solely in what the typed one has kept from earlier keys.
            if (k == c.keys.size() - 1 && c.between) {
                c.between(typed);
                c.between(whole);
            }
            typed.model->handleSearchInput(c.keys[k]);
        }
        whole.model->handleSearchInput(QStringLiteral("zzzz")); // leaves nothing to narrow from
        whole.model->handleSearchInput(QString());
        whole.model->handleSearchInput(c.keys.last());
        EXPECT_EQ(resultIds(*typed.model), resultIds(*whole.model));
        // Two empty lists would compare equal, so the reference must have found something for the
        // comparison to count.
        EXPECT_FALSE(resultIds(*whole.model).isEmpty());
    }
}

// A long list is scanned in slices on several threads: matches in every slice are found and ranked as one list,
// and typing on narrows from all of them.
TEST(GeneralResults, ALongListFindsMatchesInEverySlice) {
    PaletteFixture f;
    QList<CommandItem> items;
    const int count = 40000;
    // The positions cover the first and last item, both sides of 8192 and places spread between
    // them, so that matches fall into slices far apart and directly at a boundary.
    const QList<int> placed = {0, 8191, 8192, 17000, 25000, 33333, count - 1};
    for (int i = 0; i < count; ++i) {
        const int k = int(placed.indexOf(i));
        // The final letter runs against the list order: hit0 gets "g" and hit6 gets "a". Rows
        // joined slice by slice without a common ranking would therefore come out in the wrong
        // order. indexOf gives -1 for positions not listed, which become filler.
        items.append(k >= 0 ? paletteItem(QStringLiteral("hit%1").arg(k), QStringLiteral("Quartz %1").arg(QChar('a' + (6 - k))))
                            : paletteItem(QStringLiteral("fill%1").arg(i), QStringLiteral("filler %1").arg(i)));
    }
    f.use(QStringLiteral("fill123"), 3); // a used item that matches nothing stays out
    f.model->setItems(items);
    const QStringList expected = {"hit6", "hit5", "hit4", "hit3", "hit2", "hit1", "hit0"}; // equal scores: by title
    // Each text extends the one before, so the second and third queries may narrow from earlier
    // matches, and a hit lost in any slice would be missing from then on.
    for (const QString& typed : {QStringLiteral("q"), QStringLiteral("qu"), QStringLiteral("quartz")}) {
        SCOPED_TRACE(typed.toStdString());
        f.model->handleSearchInput(typed);
        EXPECT_EQ(resultIds(*f.model).mid(0, 7), expected);
    }
}

// Texts lower-cased once give every item the verdict and score its strings give, for every kind of query.
TEST(GeneralResults, LowerCasedTextsMatchAndScoreAsTheStrings) {
    QList<CommandItem> items = typingItems(QStringLiteral("t"));
    auto add = [&](const QString& title, std::optional<QString> alias, QStringList keywords) {
        CommandItem item = paletteItem(QStringLiteral("extra") + QString::number(items.size()), title);
        item.alias = std::move(alias);
        item.keywords = std::move(keywords);
        items.append(item);
    };
    add(QStringLiteral("Visual Studio Code"), QStringLiteral("VSC"), {QStringLiteral("Editor"), QStringLiteral("IDE")});
    add(QStringLiteral("GNOME System-Monitor 2"), QString(), {});                          // an alias that is empty
    add(QStringLiteral("NOTES_app.v2"), std::nullopt, {QStringLiteral("n"), QString()});   // empty keyword, symbols
    add(QStringLiteral("Café Notes"), std::nullopt, {QStringLiteral("notes")});            // not ASCII: no texts
    add(QString(), std::nullopt, {QStringLiteral("orphan")});                              // no title
    // The texts stand in the order of the items, one for each, which is what lets the loop below
    // pair them by index.
    const std::vector<PaletteItemText> texts = PaletteItemTexts::make(items);
    ASSERT_EQ(texts.size(), size_t(items.size()));
    EXPECT_TRUE(texts.back().ascii) << "an ASCII item without a title keeps its texts";
    EXPECT_FALSE(texts[size_t(items.size() - 2)].ascii) << "a non-ASCII title is matched through its strings";

    PaletteFixture f;
    int compared = 0;
    for (const char* q : {"n", "N", "no", "not", "note s", "vsc", "s-m", "_a", "2", "ide", "zz", "o", "orph", "e ", "studio code"}) {
        const FuzzyMatcher::PreparedQuery query{QString::fromLatin1(q)};
        ASSERT_TRUE(query.isAscii);
        // The mask depends on the query alone, so it is computed once and passed along for every
        // item.
        const quint64 mask = PaletteItemTexts::mask(query.asciiBytes);
        for (qsizetype i = 0; i < items.size(); ++i) {
            const PaletteItemText& text = texts[size_t(i)];
            // A text not marked ASCII is never scored this way; its item goes through the strings,
            // so there is nothing to compare.
            if (!text.ascii) continue;
            SCOPED_TRACE(std::string(q) + " / " + items[i].title.toStdString());
            EXPECT_EQ(PaletteItemTexts::canMatch(query, mask, text), PaletteViewModel::canMatchItem(query, items[i]));
            EXPECT_EQ(PaletteItemTexts::score(query, text), f.model->matchScore(query, items[i]));
            // match gives the verdict and the score in one call and has to agree with the strings
            // just as the two separate calls do.
            const PaletteItemTexts::Match both = PaletteItemTexts::match(query, mask, text);
            EXPECT_EQ(both.possible, PaletteViewModel::canMatchItem(query, items[i]));
            EXPECT_EQ(both.score, f.model->matchScore(query, items[i]));
            ++compared;
        }
    }
    // Guards against the loop skipping nearly everything: fifteen queries over about fifty items
    // in plain ASCII should give some 750 comparisons.
    EXPECT_GT(compared, 500);
}
