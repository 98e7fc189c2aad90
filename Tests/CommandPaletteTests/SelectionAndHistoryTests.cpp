/*
 * Exercises the palette model's state over time: query history, reset, selection, sub-modes,
 * delayed file searches and Tab completion. The tests drive a PaletteFixture's model directly and
 * put fakes or lambdas in place of the file search, the calculator and the AI provider, so they
 * decide when an answer arrives. Work that finishes later is awaited with waitUntil before its
 * outcome is checked. Several tests call reset between steps, since a mode, a sub-view or a query
 * left over would change what the next input means.
 */
#include "PaletteTestSupport.h"
#include "CommandPalette/Integrations/GitHubPaletteMode.h"
#include "CommandPalette/Integrations/GitHubPaletteViews.h"
#include "CommandPalette/Tools/WhatsAppPaletteMode.h"
#include "Support/FakePaletteServices.h"
#include "Support/TestFolders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>

#include <gtest/gtest.h>

namespace {

TEST(History, RecordsTrimmedDistinctQueriesAndSurvivesRestart) {
    TemporaryAppFolder folder;
    const QString path = folder.file(QStringLiteral("palette-history.json"));
    {
        PaletteFixture f(path);
        // Recording starts after the load has finished, so the order checked below comes from
        // these calls alone.
        f.model->waitForHistoryLoad();
        f.model->recordHistory(QStringLiteral(" git "));
        f.model->recordHistory(QStringLiteral("Git"));
        f.model->recordHistory(QStringLiteral("git"));
        f.model->recordHistory(QStringLiteral("   "));
        // " git " is stored as "git", "Git" counts as another query because case matters, and the
        // second "git" moves the first to the end: [git], [git, Git], [Git, git]. The blank query
        // is dropped.
        EXPECT_EQ(f.model->commandHistory(), (QStringList{QStringLiteral("Git"), QStringLiteral("git")}));
        for (int i = 0; i < 100; ++i) f.model->recordHistory(QStringLiteral("q%1").arg(i));
        // Two entries and a hundred new ones make 102; the limit of 100 drops the two oldest.
        EXPECT_EQ(f.model->commandHistory().size(), 100);
        EXPECT_EQ(f.model->commandHistory().first(), QStringLiteral("q0")); // "Git" and "git" are gone
        f.model->waitForHistoryLoad();
    }
    // The first fixture is gone by now, so what follows rests on the file and not on a model still
    // in memory. The newest entry is stored last.
    const QJsonArray stored = QJsonDocument::fromJson(readFileBytes(path)).array();
    ASSERT_EQ(stored.size(), 100);
    EXPECT_EQ(stored.last().toString(), QStringLiteral("q99"));
    PaletteFixture again(path);
    again.model->waitForHistoryLoad();
    EXPECT_EQ(again.model->commandHistory().last(), QStringLiteral("q99"));
}

TEST(History, ArrowKeysBrowseFromAnEmptyQuery) {
    PaletteFixture f;
    f.model->recordHistory(QStringLiteral("first"));
    f.model->recordHistory(QStringLiteral("second"));
    // With no items and no query there is no row to move to, so the arrows walk through the
    // history instead.
    f.model->setItems({});
    f.model->moveSelection(-1);
    EXPECT_EQ(f.model->searchText(), QStringLiteral("second"));
    f.model->moveSelection(-1);
    // One step more than there are entries: browsing stops at the oldest and does not wrap round.
    f.model->moveSelection(-1);
    EXPECT_EQ(f.model->searchText(), QStringLiteral("first"));
    f.model->moveSelection(1);
    // The first step down returns to "second", this one goes past the newest entry. That ends the
    // browsing: the query is empty again and the index is -1.
    f.model->moveSelection(1);
    EXPECT_EQ(f.model->searchText(), QString());
    EXPECT_EQ(f.model->historyIndex(), -1);
}

// A reset of a model already at rest tells no change (the closed palette keeps the picture it drew), but one
// after any change, told by the model or by a view, or after a new configuration, does.
TEST(Reset, TellsAChangeOnlyWhenSomethingChangedSinceTheLast) {
    PaletteFixture f;
    f.model->setItems({paletteItem(QStringLiteral("a"), QStringLiteral("Alpha"))});
    int told = 0;
    QObject::connect(f.model.get(), &PaletteViewModel::changed, [&] { ++told; });
    // Brings the model to rest after setItems, which is where the first round of the loop below
    // has to start.
    f.model->reset();
    ASSERT_GT(told, 0);
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"a query", [&] { f.model->handleSearchInput(QStringLiteral("al")); }},
        {"a change a view tells", [&] { f.model->showShortcutHelp = true; Q_EMIT f.model->changed(); }},
        {"a new configuration", [&] { f.config.general.showAutocompleteHint = !f.config.general.showAutocompleteHint; f.reconfigure(); }},
        {"new items", [&] { f.model->setItems({paletteItem(QStringLiteral("b"), QStringLiteral("Beta"))}); }},
        {"uses loaded (told to nobody)", [&] { Q_EMIT f.model->frecencyTracker().loaded(); }},
    };
    // A round ends with a reset, so the next one begins at rest and its first reset must stay
    // silent. A case that left something changed would therefore show up in the round after it.
    for (const auto& c : cases) {
        told = 0;
        f.model->reset();
        EXPECT_EQ(told, 0) << c.what << ": at rest already";
        c.change();
        // Cleared after the change, so that signals sent by the change itself are not counted as
        // the reset's.
        told = 0;
        f.model->reset();
        EXPECT_GT(told, 0) << c.what;
        EXPECT_EQ(f.model->searchText(), QString()) << c.what;
        EXPECT_FALSE(f.model->showShortcutHelp) << c.what;
    }
}

TEST(Selection, StopsAtBothEnds) {
    PaletteFixture f;
    QList<CommandItem> items;
    for (int i = 0; i < 5; ++i) items.append(paletteItem(QStringLiteral("i%1").arg(i), QStringLiteral("Open %1").arg(i)));
    f.model->setItems(items);
    f.model->handleSearchInput(QStringLiteral("open"));
    // A step up from the first row of a typed query stays there; it neither wraps to the last row
    // nor opens the history.
    f.model->moveSelection(-1);
    EXPECT_EQ(f.model->selectedIndex(), 0);
    for (int i = 0; i < 7; ++i) f.model->moveSelection(1);
    // Compared with the size of the results and not with 4, as the model may add rows of its own
    // to the five items.
    EXPECT_EQ(f.model->selectedIndex(), f.model->results().size() - 1);
    const auto executed = f.model->executeSelected();
    ASSERT_TRUE(executed);
    // Executing a row also records its use, which is what lifts the score above zero.
    EXPECT_GT(f.model->frecencyTracker().score(executed->id), 0);
}

// Builds a clipboard row as the multi-selection reads it: the content type decides which rows go
// together, the entry id what gets pasted. Without an entry the key is left out altogether, not
// stored empty.
CommandItem clip(const QString& id, const QString& type, const std::optional<QString>& entry) {
    CommandItem item = paletteItem(id, id, CommandItem::Category::clipboard, QStringLiteral("clipboardManager"));
    QMap<QString, QString> meta{{QStringLiteral("contentType"), type}};
    if (entry) meta.insert(QStringLiteral("entryId"), *entry);
    item.detailMetadata = meta;
    return item;
}

TEST(Selection, MultiSelectKeepsOneContentType) {
    PaletteFixture f;
    f.model->setItems({clip(QStringLiteral("t1"), QStringLiteral("plainText"), QStringLiteral("a1")),
                       clip(QStringLiteral("t2"), QStringLiteral("plainText"), std::nullopt),
                       clip(QStringLiteral("t3"), QStringLiteral("plainText"), QStringLiteral("b2")),
                       clip(QStringLiteral("i1"), QStringLiteral("image"), QStringLiteral("c3"))});
    f.model->handleSearchInput(QStringLiteral("#"));
    // The indices used below rely on all four rows being shown in the order they were given.
    ASSERT_EQ(f.model->results().size(), 4);
    f.model->toggleMultiSelect(0);
    f.model->toggleMultiSelect(3); // an image after text: refused
    EXPECT_EQ(f.model->multiSelectedIndices(), QSet<int>{0});
    f.model->rangeSelect(3); // crosses a type change: nothing new
    EXPECT_EQ(f.model->multiSelectedIndices(), QSet<int>{0});
    // The range runs from the row toggled first, 0, to 2, and takes in the row between them. All
    // three are plain text, so nothing stands in its way.
    f.model->rangeSelect(2);
    EXPECT_EQ(f.model->multiSelectedIndices(), (QSet<int>{0, 1, 2}));
    const auto action = f.model->executeMultiSelected();
    ASSERT_TRUE(action);
    EXPECT_EQ(action->first, QStringLiteral("clipboardManager"));
    // The action joins the entry ids in row order. The middle row has none and is passed over
    // without leaving a gap, so three selected rows give two ids.
    EXPECT_EQ(action->second, QStringLiteral("clipboard.pasteMulti.a1,b2"));
    EXPECT_GT(f.model->frecencyTracker().score(QStringLiteral("t2")), 0); // recorded though it has no entry id
}

TEST(SubModes, FolderScopeUnwindsOneLevelAtATime) {
    TemporaryAppFolder folder;
    QDir(folder.path()).mkpath(QStringLiteral("A/B"));
    PaletteFixture f;
    // Both paths are built with the same helper, so they can be compared as plain strings with the
    // scope and the row ids.
    const QString a = folder.file(QStringLiteral("A")), b = folder.file(QStringLiteral("A/B"));
    f.model->drillIntoFolder(a);
    f.model->drillIntoFolder(b);
    ASSERT_TRUE(waitUntil([&] { return f.model->folderScopePath() == b; }));
    f.model->exitFolderScope();
    // Leaving the inner folder returns to the one it was entered from, not straight to file mode.
    EXPECT_EQ(f.model->folderScopePath(), a);
    // A holds nothing but B, so its listing is this one row. The listing may arrive after the
    // scope has changed, hence the wait.
    ASSERT_TRUE(waitUntil([&] { return resultIds(*f.model) == QStringList{QStringLiteral("file.") + b}; }));
    // No folder is left to return to, so the scope ends, but file mode stays on with an empty
    // query.
    f.model->exitFolderScope();
    EXPECT_FALSE(f.model->folderScopePath());
    EXPECT_EQ(f.model->activeFilterMode(), FilterMode::file());
    EXPECT_EQ(f.model->searchText(), QString());
}

TEST(SubModes, AIChatKeepsTheConversationAndDropsLateAnswers) {
    PaletteFixture f;
    f.model->enterAIChatMode(QStringLiteral("hello"));
    // No provider is set yet. The question still ends its loading state, with an error in place of
    // an answer.
    ASSERT_TRUE(waitUntil([&] { return !f.model->isAIChatLoading(); }));
    EXPECT_EQ(f.model->aiChatError(), QStringLiteral("No AI provider configured."));

    // Keeps the callback the model hands over, so the test can answer at a moment of its choosing,
    // here after the reset.
    std::function<void(std::optional<QString>, QString)> pendingAnswer;
    f.model->aiChatProvider = [&](const QList<AIChatMessage>& transcript, auto done) {
        EXPECT_EQ(transcript.last().content, QStringLiteral("again"));
        pendingAnswer = done;
    };
    f.model->enterAIChatMode(QStringLiteral("again"));
    ASSERT_TRUE(waitUntil([&] { return bool(pendingAnswer); }));
    // The first question stays in the conversation although it failed, and the error is not stored
    // as a message: "hello" and "again" make two.
    EXPECT_EQ(f.model->aiChatHistory().size(), 2); // both questions
    f.model->reset();
    // The callback outlives the chat it belongs to. Calling it now must neither bring the
    // conversation back nor reopen the mode.
    pendingAnswer(QStringLiteral("too late"), QString());
    EXPECT_TRUE(f.model->aiChatHistory().isEmpty());
    EXPECT_FALSE(f.model->isAIChatMode());
}

TEST(DelayedSearches, FileModeSearchesOnceAfterTheLastKey) {
    PaletteFixture f;
    f.config.general.autoDeepFileSearchOnNoResults = true;
    f.reconfigure();
    auto search = std::make_shared<FakeFileSearch>();
    f.model->setFileSearch(search);
    f.model->handleSearchInput(QStringLiteral("!"));
    QElapsedTimer clock;
    // Started before the first key, so the time measured covers at least the whole delay after the
    // last one.
    clock.start();
    // Five changes in quick succession must lead to one search, for the last text; a search per
    // key would show up in the count below.
    for (const char* text : {"r", "re", "rep", "repo", "repor"}) f.model->setSearchText(QString::fromLatin1(text));
    ASSERT_TRUE(waitUntil([&] { return !search->searches.isEmpty(); }));
    // Five milliseconds of slack for a timer that fires slightly early.
    EXPECT_GE(clock.elapsed(), PaletteViewModel::fileSearchDelayMs - 5);
    ASSERT_EQ(search->searches.size(), 1);
    EXPECT_EQ(search->searches[0].query, QStringLiteral("repor"));
    EXPECT_FALSE(search->searches[0].deep);
    // Nothing found: a deep search follows.
    ASSERT_TRUE(waitUntil([&] { return search->searches.size() == 2; }));
    EXPECT_TRUE(search->searches[1].deep);
    EXPECT_TRUE(f.model->isDeepFileSearchMode());
}

TEST(DelayedSearches, NoAutomaticDeepSearchWhenAskedForDepth) {
    PaletteFixture f;
    auto search = std::make_shared<FakeFileSearch>();
    f.model->setFileSearch(search);
    // The first mark enters file mode and the second asks for depth, so the very first search is
    // already a deep one.
    f.model->handleSearchInput(QStringLiteral("!!report"));
    ASSERT_TRUE(waitUntil([&] { return !search->searches.isEmpty(); }));
    EXPECT_TRUE(search->searches[0].deep);
    // The condition is never true, so this waits out its full time, the automatic search's delay
    // plus 100 ms, and gives an unwanted second search the chance to appear.
    waitUntil([] { return false; }, PaletteViewModel::autoDeepSearchDelayMs + 100);
    EXPECT_EQ(search->searches.size(), 1);
}

// File rows that come after the palette closed, or after file mode was left, are no answer to what it shows.
TEST(DelayedSearches, FileRowsOfAnEarlierSearchStayOut) {
    PaletteFixture f;
    auto search = std::make_shared<FakeFileSearch>();
    f.model->setFileSearch(search);
    f.model->setItems({paletteItem(QStringLiteral("notes"), QStringLiteral("Notes"))});
    f.use(QStringLiteral("notes"), 2);
    CommandItem late = paletteItem(QStringLiteral("file./tmp/report.txt"), QStringLiteral("report.txt"), CommandItem::Category::file);
    f.model->handleSearchInput(QStringLiteral("!report"));
    ASSERT_TRUE(waitUntil([&] { return !search->searches.isEmpty(); }));
    // The fake leaves its result callback open to the test, which calls it by hand to deliver rows
    // whenever it likes.
    search->onResults({late}); // while file mode shows: taken
    EXPECT_EQ(resultIds(*f.model), QStringList{late.id});

    struct Case {
        const char* label;
        std::function<void()> leave;
    } cases[] = {
        {"closed and opened again", [&] { f.model->reset(); }},
        {"file mode left for another", [&] { f.model->exitFilterMode(); f.model->handleSearchInput(QStringLiteral(">")); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        f.model->reset();
        f.model->handleSearchInput(QStringLiteral("!report"));
        // Leaves straight after typing, without waiting for a search. The callback can still be
        // called, as it would be by a search that answers late.
        c.leave();
        // Taken after leaving and compared as a whole: the late row must not be added, and the
        // rows already shown must not be replaced.
        const QStringList shown = resultIds(*f.model);
        search->onResults({late});
        EXPECT_EQ(resultIds(*f.model), shown);
        EXPECT_FALSE(resultIds(*f.model).contains(late.id));
    }
}

TEST(Completion, TabAndGreyText) {
    PaletteFixture f;
    f.model->calculator = std::make_shared<FakeCalculator>();
    f.model->setItems({});
    f.model->handleSearchInput(QStringLiteral("t"));
    ASSERT_EQ(f.model->selectedItem()->id, QStringLiteral("mode.enter.timer"));
    EXPECT_EQ(f.model->autocompleteText(), QStringLiteral("Timer"));
    // The setting hides only the grey text. Tab must still complete, and on this row completing
    // means entering timer mode.
    f.config.general.showAutocompleteHint = false;
    f.reconfigure();
    EXPECT_FALSE(f.model->autocompleteText());
    f.model->tabAutocomplete();
    EXPECT_EQ(f.model->activeFilterMode(), FilterMode::timer());

    f.model->reset();
    f.model->handleSearchInput(QStringLiteral("2+3"));
    // On a calculation Tab keeps the result, 2+3 = 5, and writes "ANS" as the query, so that the
    // next calculation can build on it.
    f.model->tabAutocomplete();
    EXPECT_EQ(f.model->calculatorAnswer, 5.0);
    EXPECT_EQ(f.model->searchText(), QStringLiteral("ANS"));
}

// Tab on a repository opens its actions, on a contact the contact's mode; other rows of theirs take their title.
TEST(Completion, TabOnRepositoryAndContactRows) {
    PaletteFixture f;
    f.config.whatsapp.enabled = true;
    f.reconfigure();
    QStringList askedFor;
    // Notes which repository's actions were asked for and returns a single row, so the test can
    // tell both that the view opened and what it was opened with.
    f.model->installModeProvider(std::make_shared<GitHubPaletteMode>(nullptr, [&](const QString& repo) {
        askedFor.append(repo);
        return QList<CommandItem>{paletteItem(QStringLiteral("pull"), QStringLiteral("Git Pull"), CommandItem::Category::command, QStringLiteral("github"))};
    }));
    WhatsAppPaletteMode::install(*f.model);
    // Gives the repository of the open actions view, or nothing when there is no sub-view or one
    // of another kind; the cast yields null in both cases.
    const auto openRepository = [&]() -> std::optional<QString> {
        const auto* actions = dynamic_cast<const GitHubRepositoryActions*>(f.model->subView());
        return actions ? std::optional(actions->repository()) : std::nullopt;
    };
    CommandItem repo = paletteItem(QStringLiteral("gh.app"), QStringLiteral("me/app"), CommandItem::Category::command, QStringLiteral("github"));
    repo.actionId = QStringLiteral("github.open.https://github.com/me/app");
    CommandItem clone = paletteItem(QStringLiteral("gh.clone"), QStringLiteral("me/clone"), CommandItem::Category::command, QStringLiteral("github"));
    // Same module and category as the row above. What differs is the action, a terminal in a
    // folder instead of opening a repository, and that is why Tab treats the two differently.
    clone.actionId = QStringLiteral("github.terminal./src/clone");
    const CommandItem contact = paletteItem(QStringLiteral("wa.anna"), QStringLiteral("Anna Berg"), CommandItem::Category::web, QStringLiteral("whatsapp"));
    f.model->setItems({repo, clone, contact});

    f.model->handleSearchInput(QStringLiteral("me/app"));
    ASSERT_EQ(f.model->selectedItem()->id, QStringLiteral("gh.app"));
    f.model->tabAutocomplete();
    EXPECT_EQ(openRepository(), QStringLiteral("me/app"));
    EXPECT_EQ(askedFor, QStringList{"me/app"});
    EXPECT_EQ(resultIds(*f.model), QStringList{"pull"});

    f.model->reset();
    f.model->handleSearchInput(QStringLiteral("anna"));
    ASSERT_EQ(f.model->selectedItem()->id, QStringLiteral("wa.anna"));
    // The contact's name becomes the query inside the mode, which narrows its rows to that
    // contact.
    f.model->tabAutocomplete();
    EXPECT_EQ(f.model->activeFilterMode(), FilterMode::of(WhatsAppConfig::paletteEntry()));
    EXPECT_EQ(f.model->searchText(), QStringLiteral("Anna Berg"));
    EXPECT_EQ(resultIds(*f.model), QStringList{"wa.anna"});

    f.model->reset();
    f.model->handleSearchInput(QStringLiteral("me/clone"));
    ASSERT_EQ(f.model->selectedItem()->id, QStringLiteral("gh.clone"));
    f.model->tabAutocomplete();
    // Tab leaves the palette as it was, with the row's title as the query: no view, no mode.
    EXPECT_FALSE(f.model->subView());
    EXPECT_FALSE(f.model->activeFilterMode());
    EXPECT_EQ(f.model->searchText(), QStringLiteral("me/clone"));
}

TEST(Completion, CalculatorAnswerIsTakenInExplorerMode) {
    PaletteFixture f;
    f.config.general.enableFuzzyExplorer = true;
    f.reconfigure();
    f.model->calculator = std::make_shared<FakeCalculator>();
    f.model->setItems({});
    f.model->handleSearchInput(QStringLiteral("{2+3"));
    // The calculator sees the text behind the brace, so the id holds "2+3" without it.
    ASSERT_EQ(f.model->selectedItem()->id, QStringLiteral("calculator.result.2+3"));
    EXPECT_TRUE(f.model->acceptCalculatorAnswer());
    EXPECT_EQ(f.model->calculatorAnswer, 5.0);
    // The brace stays in front of the inserted answer; without it the query would drop out of
    // explorer mode.
    EXPECT_EQ(f.model->searchText(), QStringLiteral("{ANS"));
}

} // namespace
