/*
 * Tests the palette's widgets over a real view model, with fakes for files, timers and the AI
 * provider. Input goes to the model or to the view's key handling, the model emits changed, and
 * the view then picks what to show from the model's state. Tests that set plain fields of the
 * model emit changed themselves. Closings and executed actions are read back from the dismissals
 * and posted of ViewFixture. Tests of contrast and opacity measure rendered pixels; they set the
 * appearance for the whole process and return it to "auto" at the end.
 */
#include "PaletteViewFixture.h"

#include "CommandPalette/Integrations/GitHubPaletteMode.h"
#include "CommandPalette/Integrations/GitHubPaletteViews.h"
#include "CommandPalette/PaletteAIChatView.h"
#include "CommandPalette/PaletteContentView.h"
#include "CommandPalette/PaletteHints.h"
#include "CommandPalette/PaletteKeyCommands.h"
#include "CommandPalette/PaletteResultRow.h"
#include "CommandPalette/PaletteShortcuts.h"
#include "CommandPalette/PaletteSubViews.h"
#include "CommandPalette/QuickLookWindow.h"
#include "CommandPalette/Tools/TimerPaletteMode.h"
#include "CommandPalette/Views/AIOutputView.h"
#include "HaldenCore/UI/Modifiers/ShortcutBadges.h"
#include "HaldenCore/UI/Scroll/HaldenScroller.h"
#include "HaldenCore/UI/Theme/AppearanceService.h"
#include "Support/CaseLabel.h"
#include "Support/Contrast.h"
#include "Support/FakePaletteServices.h"
#include "Support/QtPrinters.h"
#include "Support/ShapeEdges.h"
#include "Support/TestFolders.h"

#include <QCoreApplication>
#include <QImage>
#include <QPointer>
#include <QPainterPath>
#include <QScrollArea>
#include <QSignalSpy>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using View = PaletteContentView::View;
using Line = AIChatViewState::Line;

// The id is built from the trigger, so sites used together need different triggers. "{query}" in
// the template marks where the search text goes.
WebSearchSite site(const QString& trigger, const QString& name, const QString& icon = QStringLiteral("globe")) {
    WebSearchSite s;
    s.id = trigger + QStringLiteral("-id");
    s.trigger = trigger;
    s.displayName = name;
    s.iconName = icon;
    s.urlTemplate = QStringLiteral("https://example.com/?q={query}");
    return s;
}

// --- the chat's states ----------------------------------------------------------------------------------------------

struct ChatCase {
    // The inputs are the transcript, the loading flag and the error; the rest is the state
    // expected from them. The name also serves as the printed form of the case.
    const char* name;
    QList<std::pair<const char*, const char*>> history; // role, content
    bool loading;
    std::optional<QString> error;
    std::optional<QString> question;
    Line line;
    QString text;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ChatCase. Without it a failure would print the bytes of the struct.
void PrintTo(const ChatCase& c, std::ostream* os) { *os << c.name; }

class ChatStates : public ::testing::TestWithParam<ChatCase> {};

// The state is computed from its three inputs alone. Loading goes before an error, an error goes
// before an older answer, and an answer counts only when it follows the latest question. Roles are
// compared exactly: "User" with a capital and "assistant " with a trailing space are not shown.
TEST_P(ChatStates, ShowTheLatestQuestionAndOneStateLine) {
    const ChatCase& c = GetParam();
    QList<AIChatMessage> history;
    for (const auto& [role, content] : c.history) history.append(AIChatMessage(QString::fromUtf8(role), QString::fromUtf8(content)));
    const AIChatViewState s = AIChatViewState::from(history, c.loading, c.error);
    EXPECT_EQ(s.question, c.question);
    EXPECT_EQ(s.line, c.line);
    EXPECT_EQ(s.text, c.text);
}

INSTANTIATE_TEST_SUITE_P(
    Chat, ChatStates,
    ::testing::Values(
        ChatCase{"several_turns", {{"user", "q1"}, {"assistant", "a1"}, {"user", "q2"}, {"assistant", "a2"}}, false, {}, QString("q2"), Line::answer, "a2"},
        ChatCase{"pending_follow_up", {{"user", "q1"}, {"assistant", "a1"}, {"user", "q2"}}, true, {}, QString("q2"), Line::thinking, ""},
        ChatCase{"loading_and_error", {{"user", "q1"}}, true, QString("boom"), QString("q1"), Line::thinking, ""},
        ChatCase{"error_over_older_answer", {{"user", "q1"}, {"assistant", "a1"}, {"user", "q2"}}, false, QString("Rate limited"), QString("q2"), Line::error, "Rate limited"},
        ChatCase{"question_alone", {{"user", "q1"}}, false, {}, QString("q1"), Line::none, ""},
        ChatCase{"other_roles_never_drawn", {{"system", "s"}, {"User", "u"}, {"assistant ", "a"}, {"tool", "t"}}, false, {}, std::nullopt, Line::none, ""}),
    CaseLabel{});

TEST(ChatView, FollowsTheTurnAndTheClearButton) {
    PaletteFixture f;
    int turns = 0;
    // Answers within the call, so a wait seen by this test comes from the model and not from the
    // provider.
    f.model->aiChatProvider = [&](const QList<AIChatMessage>& transcript, auto done) {
        ++turns;
        done(QStringLiteral("Answer to ") + transcript.last().content, QString());
    };
    f.model->enterAIChatMode(QStringLiteral("What is 2+2?"));
    PaletteAIChatView view(*f.model);
    // The chat view stands alone here, without the content view around it, so the model's signal
    // is connected by hand.
    QObject::connect(f.model.get(), &PaletteViewModel::changed, &view, &PaletteAIChatView::sync);
    EXPECT_EQ(view.questionText(), "What is 2+2?");
    // Still thinking, although the provider answers immediately: the model asks it only when the
    // event loop turns, which settle() below lets happen.
    EXPECT_EQ(view.shownLine(), Line::thinking);
    settle();
    EXPECT_EQ(turns, 1);
    EXPECT_EQ(view.shownLine(), Line::answer);
    ASSERT_TRUE(view.answerView());
    EXPECT_EQ(view.answerView()->content(), "Answer to What is 2+2?");

    EXPECT_TRUE(view.clearButton()->isHidden());
    EXPECT_EQ(view.field()->placeholderText(), "Ask a follow-up…");
    // The chat's field and the palette share one search text, so setting it on the model is enough
    // to bring out the clear button, and the button empties both.
    f.model->setSearchText(QStringLiteral("and 3+3?"));
    EXPECT_FALSE(view.clearButton()->isHidden());
    view.clearButton()->click();
    EXPECT_EQ(f.model->searchText(), "");
    EXPECT_TRUE(view.clearButton()->isHidden());
    EXPECT_TRUE(view.field()->text().isEmpty());
}

// With no provider the question ends in an error line of its own, after the event loop has turned,
// and does not stay in the thinking state.
TEST(ChatView, NoProviderShowsTheErrorLine) {
    PaletteFixture f;
    f.model->enterAIChatMode(QStringLiteral("hello"));
    PaletteAIChatView view(*f.model);
    QObject::connect(f.model.get(), &PaletteViewModel::changed, &view, &PaletteAIChatView::sync);
    settle();
    EXPECT_EQ(view.shownLine(), Line::error);
    EXPECT_EQ(view.errorText(), "No AI provider configured.");
}

TEST(ChatView, AQuestionWithoutAProviderSaysSoAndLeadsToAISettings) {
    ViewFixture f;
    // The one AI action does not match the question, so the results stay empty and Return falls
    // through to the chat.
    f.model->setItems({paletteItem(QStringLiteral("ai.fix"), QStringLiteral("Fix Grammar"), CommandItem::Category::ai)});
    // "/" and a question that names no action, then Enter.
    f.model->setActiveFilterMode(FilterMode::ai());
    f.model->handleSearchInput(QStringLiteral("why is the sky blue"));
    ASSERT_TRUE(f.model->results().isEmpty());
    f.view->handleReturnKey();
    EXPECT_EQ(f.view->currentView(), View::aiChat);
    // Entering the chat leaves the AI filter, so the mode does not linger behind it.
    EXPECT_FALSE(f.model->activeFilterMode());
    settle();
    auto* chat = f.view->findChild<PaletteAIChatView*>();
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->questionText(), "why is the sky blue");
    EXPECT_EQ(chat->errorText(), "No AI provider configured.");
    // The fixture never shows its view, so isVisible() would be false for anything in it.
    // isVisibleTo asks whether the button would show if the chat did.
    EXPECT_TRUE(chat->openSettingsButton()->isVisibleTo(chat));
    chat->openSettingsButton()->click();
    EXPECT_EQ(f.dismissals, 1);
    // The way to the settings is an executed action posted for another module, and the palette
    // closes as it does for an ordinary result.
    EXPECT_EQ(f.posted.last().value("moduleId").toString(), "quorlin");
    EXPECT_EQ(f.postedAction(), "settings.open.aiProcessing");

    // An empty question does nothing.
    PaletteContentView::handleEscapeKey(*f.model, [] {});
    // The Escape above left the chat first, so this starts again from the search view with the AI
    // filter on.
    f.model->setActiveFilterMode(FilterMode::ai());
    f.model->handleSearchInput(QStringLiteral("   "));
    f.view->handleReturnKey();
    EXPECT_EQ(f.view->currentView(), View::search);

    // Another error (a provider that failed) offers no way to the settings.
    f.model->aiChatProvider = [](const QList<AIChatMessage>&, auto done) { done(std::nullopt, QStringLiteral("Rate limited")); };
    // Asks again through the same chat with a provider that reports a failure. The button belongs
    // to the missing provider only, so it has to disappear again.
    f.model->enterAIChatMode(QStringLiteral("again"));
    settle();
    chat->sync();
    EXPECT_EQ(chat->errorText(), "Rate limited");
    EXPECT_FALSE(chat->openSettingsButton()->isVisibleTo(chat));
}

TEST(ChatView, SubmittingAndLeaving) {
    ViewFixture f;
    QList<QList<AIChatMessage>> sent;
    // Keeps a copy of the transcript for each turn, which shows afterwards what was sent along
    // with a question.
    f.model->aiChatProvider = [&](const QList<AIChatMessage>& transcript, auto done) {
        sent.append(transcript);
        done(QStringLiteral("ok"), QString());
    };
    f.config.aiProcessing.enabled = true;
    f.config.aiProcessing.enableAIChatInPalette = true;
    // The model works on the configuration it last took over; without this call the two switches
    // above would have no effect.
    f.reconfigure();
    f.model->setItems({});
    f.model->handleSearchInput(QStringLiteral("why is the sky blue"));
    const QList<CommandItem>& results = f.model->results();
    // The row that asks the AI is found by its action prefix, because its place among the results
    // is not part of what is tested.
    const auto ask = std::find_if(results.begin(), results.end(), [](const CommandItem& i) { return i.actionId.startsWith("ai.chat."); });
    ASSERT_NE(ask, results.end());
    f.model->setSelectedIndex(int(ask - results.begin()));
    f.view->handleReturnKey();
    EXPECT_EQ(f.view->currentView(), View::aiChat);
    EXPECT_EQ(f.model->searchText(), "");
    settle();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].last().content, "why is the sky blue");

    // Only white space: nothing changes and the text stays.
    f.model->setSearchText(QStringLiteral("  \n\t "));
    // The text is blank once trimmed, so Return neither sends it nor clears it.
    f.view->handleReturnKey();
    settle();
    EXPECT_EQ(sent.size(), 1);
    EXPECT_EQ(f.model->searchText(), "  \n\t ");

    // A follow-up goes with the earlier turns.
    f.model->setSearchText(QStringLiteral("  and at night? \n"));
    f.view->handleReturnKey();
    EXPECT_EQ(f.model->searchText(), "");
    settle();
    ASSERT_EQ(sent.size(), 2);
    // The three messages are the first question, its answer "ok" and the follow-up, which was
    // trimmed of its spaces and line break.
    EXPECT_EQ(sent[1].size(), 3);
    EXPECT_EQ(sent[1].last().content, "and at night?");

    // Escape leaves: empty transcript, general search, focus back in the search field.
    const int focus = f.model->focusTrigger;
    // Sets a filter while the chat is open, so that the check below proves Escape clears it and
    // does not just find it empty.
    f.model->setActiveFilterMode(FilterMode::ai());
    PaletteContentView::handleEscapeKey(*f.model, [&] { ++f.dismissals; });
    EXPECT_FALSE(f.model->isAIChatMode());
    EXPECT_TRUE(f.model->aiChatHistory().isEmpty());
    EXPECT_FALSE(f.model->activeFilterMode());
    EXPECT_EQ(f.model->searchText(), "");
    // focusTrigger is a counter: going up by one is the request to put the focus back in the
    // search field.
    EXPECT_EQ(f.model->focusTrigger, focus + 1);
    EXPECT_EQ(f.view->currentView(), View::search);
    EXPECT_EQ(f.dismissals, 0);
}

// --- the order of the views and of Escape ---------------------------------------------------------------------------

TEST(ContentView, ViewsTakePrecedenceInOrderAndEscapeUnwindsThem) {
    // Opens the views from the one with the lowest precedence to the one with the highest, so each
    // new one covers those before it. Escape then has to uncover them in reverse.
    ViewFixture f;
    auto files = std::make_shared<FakeFileActions>();
    files->apps = {{QStringLiteral("Editor"), QStringLiteral("editor.desktop"), QString()}};
    f.model->fileActions = files;
    f.model->aiChatProvider = [](const QList<AIChatMessage>&, auto done) { done(QStringLiteral("a"), QString()); };
    // Held here as well as by the model, so the raw pointers compared below stay valid after
    // Escape has made the model drop its share.
    const auto actions = std::make_shared<GitHubRepositoryActions>(QStringLiteral("me/repo"), QList<CommandItem>{});
    const auto commit = std::make_shared<GitHubCommitMessage>(QStringLiteral("/src/repo"));

    f.model->drillIntoFolder(QStringLiteral("/tmp"));
    f.model->enterAIChatMode(QStringLiteral("q"));
    EXPECT_EQ(PaletteContentView::chooseView(*f.model), View::aiChat);
    f.model->openSubView(actions);
    EXPECT_EQ(PaletteContentView::chooseView(*f.model), View::subView);
    EXPECT_EQ(f.model->subView(), actions.get());
    f.model->openSubView(commit);
    EXPECT_EQ(PaletteContentView::chooseView(*f.model), View::subView);
    EXPECT_EQ(f.model->subView(), commit.get());
    f.model->showShortcutHelp = true;
    EXPECT_EQ(PaletteContentView::chooseView(*f.model), View::shortcutHelp);
    f.model->enterOpenWith(QStringLiteral("/tmp/a.txt"));
    EXPECT_EQ(f.view->currentView(), View::openWith);

    // The state expected after each Escape. Open With goes first and uncovers the help, then the
    // commit message, then the repository's actions, then the chat. The chat stands twice because
    // the fifth Escape removes only the folder scope, and the sixth ends the chat.
    const std::vector<std::pair<View, PaletteSubView*>> unwinding{{View::shortcutHelp, commit.get()}, {View::subView, commit.get()},
                                                                  {View::subView, actions.get()},     {View::aiChat, nullptr},
                                                                  {View::aiChat, nullptr},            {View::search, nullptr}};
    for (const auto& [expected, view] : unwinding) {
        PaletteContentView::handleEscapeKey(*f.model, [&] { ++f.dismissals; });
        EXPECT_EQ(f.view->currentView(), expected);
        EXPECT_EQ(f.model->subView(), view);
    }
    EXPECT_FALSE(f.model->folderScopePath()); // the folder scope went before the chat
    EXPECT_FALSE(f.model->isAIChatMode());
    EXPECT_EQ(f.dismissals, 0);
    // With nothing left to unwind, the seventh Escape is the first one to close the palette.
    PaletteContentView::handleEscapeKey(*f.model, [&] { ++f.dismissals; });
    EXPECT_EQ(f.dismissals, 1);
}

TEST(ContentView, HelpListsTheTableOfTheMode) {
    ViewFixture f;
    auto files = std::make_shared<FakeFileActions>();
    files->terminal = QStringLiteral("XTerm");
    f.model->fileActions = files;
    f.model->installModeProvider(std::make_shared<GitHubPaletteMode>(nullptr));
    f.model->showShortcutHelp = true;
    // showShortcutHelp is a plain field and announces nothing, so the view learns of it only by
    // this signal.
    Q_EMIT f.model->changed();
    const struct {
        std::optional<FilterMode> mode;
        QString title;
        QList<PaletteShortcuts::ShortcutEntry> table;
    } cases[] = {
        {std::nullopt, "File Search Shortcuts", PaletteShortcuts::fileShortcuts(QStringLiteral("XTerm"))},
        {FilterMode::of(GitHubConfig::paletteEntry()), "GitHub Shortcuts", GitHubPaletteMode::shortcuts()},
        {FilterMode::clipboard(), "Clipboard Shortcuts", PaletteShortcuts::clipboardShortcuts()},
        {FilterMode::app(), "File Search Shortcuts", PaletteShortcuts::fileShortcuts(QStringLiteral("XTerm"))},
    };
    // No mode and the app mode both fall back to the file table; GitHub and the clipboard bring
    // tables of their own.
    for (const auto& c : cases) {
        f.model->setActiveFilterMode(c.mode);
        // Set again in each round, so the check does not depend on the help staying open through a
        // change of mode.
        f.model->showShortcutHelp = true;
        Q_EMIT f.model->changed();
        EXPECT_EQ(f.view->shortcutHelpView()->title(), c.title);
        EXPECT_EQ(f.view->shortcutHelpView()->entries(), c.table);
    }
    // Without a terminal to open, the help has no row for one.
    files->terminal.reset();
    f.model->setActiveFilterMode(std::nullopt);
    Q_EMIT f.model->changed();
    EXPECT_EQ(f.view->shortcutHelpView()->entries(), PaletteShortcuts::fileShortcuts(std::nullopt));
}

// Flattens a table to one string such as "Preview=Ctrl Y | Show Info=Ctrl I", so that a mismatch
// in order, label or keys shows in a single comparison.
QString tableText(const QList<PaletteShortcuts::ShortcutEntry>& table) {
    QStringList rows;
    for (const auto& e : table) rows << e.label + QLatin1Char('=') + e.keys.join(QLatin1Char(' '));
    return rows.join(QStringLiteral(" | "));
}

// The first two tables differ in one row only: "Open in XTerm" is left out when there is no
// terminal. The keys are words here, without glyphs.
TEST(ContentView, ShortcutTablesInLinuxWords) {
    EXPECT_EQ(tableText(PaletteShortcuts::fileShortcuts(QStringLiteral("XTerm"))),
              "Open=Enter | Preview=Ctrl Y | Open With…=Ctrl O | Show in File Manager=Ctrl Shift F | Open in XTerm=Ctrl . | "
              "Enclosing Folder=Ctrl Alt Shift F | Show Info=Ctrl I | Copy File=Ctrl Shift C | Copy Name=Ctrl Alt N | "
              "Copy Path=Ctrl Alt C | Move to…=Ctrl M | Copy to…=Ctrl Shift M | Duplicate=Ctrl D | Move to Trash=Ctrl Alt X | "
              "Toggle Details=Ctrl Alt T");
    EXPECT_EQ(tableText(PaletteShortcuts::fileShortcuts(std::nullopt)),
              "Open=Enter | Preview=Ctrl Y | Open With…=Ctrl O | Show in File Manager=Ctrl Shift F | "
              "Enclosing Folder=Ctrl Alt Shift F | Show Info=Ctrl I | Copy File=Ctrl Shift C | Copy Name=Ctrl Alt N | "
              "Copy Path=Ctrl Alt C | Move to…=Ctrl M | Copy to…=Ctrl Shift M | Duplicate=Ctrl D | Move to Trash=Ctrl Alt X | "
              "Toggle Details=Ctrl Alt T");
    EXPECT_EQ(tableText(PaletteShortcuts::clipboardShortcuts()),
              "Paste=Enter | Preview=Ctrl Y | Copy to Clipboard=Ctrl Shift C | Pin / Unpin=Ctrl Shift P | Delete Entry=Ctrl Alt X | "
              "Toggle Details=Ctrl Alt T | Multi-Select=Ctrl Click | Range Select=Shift Click");
    EXPECT_EQ(tableText(GitHubPaletteMode::shortcuts()),
              "Repo Actions=Tab | Run Action N=Ctrl 1-9 | Run Selected=Enter | Back to Repos=Esc");
}

// --- hints ----------------------------------------------------------------------------------------------------------

TEST(Hints, ContentByStateAndSetting) {
    // Three sites in two columns: the cells must keep the configured order, since a user finds
    // them by place.
    const QList<WebSearchSite> sites{site("g", "Google"), site("gh", "GitHub"), site("yt", "YouTube")};
    auto web = PaletteHintContent::webSearch(std::nullopt, true, sites);
    EXPECT_EQ(web.heading, "Web Search");
    EXPECT_EQ(web.columns, 2);
    QStringList order;
    for (const auto& c : web.cells) order << c.label + QLatin1Char('/') + c.trigger;
    EXPECT_EQ(order, QStringList({"Google/g", "GitHub/gh", "YouTube/yt"}));
    // With the setting off and no site chosen there is nothing to show. With the setting on but no
    // sites configured, the heading still stands, without cells.
    EXPECT_FALSE(PaletteHintContent::webSearch(std::nullopt, false, sites).visible);
    const auto empty = PaletteHintContent::webSearch(std::nullopt, true, {});
    EXPECT_TRUE(empty.visible);
    EXPECT_EQ(empty.heading, "Web Search");
    EXPECT_TRUE(empty.cells.isEmpty());
    // Once a site or a type is chosen, its prompt line appears whatever the setting says; the
    // setting governs only the grid of choices.
    for (bool hints : {true, false}) {
        EXPECT_EQ(PaletteHintContent::webSearch(sites[0], hints, sites).line, "Type to search Google…");
        EXPECT_EQ(PaletteHintContent::clipboardTypes(ClipboardTypeFilter::image, hints).line, "Type to search images…");
    }
    const auto clip = PaletteHintContent::clipboardTypes(std::nullopt, true);
    EXPECT_EQ(clip.heading, "Clipboard Filters");
    EXPECT_EQ(clip.columns, 3);
    QStringList clipCells;
    // Joins icon, label and the text a click types. That text is the trigger with a space behind
    // it, as in "image ", while the label may differ, as in "Images".
    for (const auto& c : clip.cells) clipCells << c.icon + QLatin1Char('/') + c.label + QLatin1Char('/') + PaletteHintContent::clickText(c);
    EXPECT_EQ(clipCells, QStringList({"doc.plaintext/Text/text ", "photo/Images/image ", "doc/Files/file "}));
    EXPECT_FALSE(PaletteHintContent::clipboardTypes(std::nullopt, false).visible);
}

TEST(Hints, ClicksTypeTheTriggerAndTheLineFollows) {
    ViewFixture f;
    f.config.webSearch.sites = {site("g", "Google"), site("gh", "GitHub", "no.such.symbol")};
    f.reconfigure();
    f.model->setActiveFilterMode(FilterMode::web());
    f.model->setSearchText(QString());
    PaletteHintView* web = f.view->webSearchHints();
    ASSERT_FALSE(web->isHidden());
    // The content says "Web Search"; the view puts the heading in capitals when it draws it.
    EXPECT_EQ(web->headingText(), "WEB SEARCH");
    EXPECT_TRUE(f.view->rows().isEmpty()); // the hints stand in place of the list
    const auto cells = web->cells();
    ASSERT_EQ(cells.size(), 2);
    EXPECT_TRUE(cells[0]->drawsIcon());
    EXPECT_FALSE(cells[1]->drawsIcon()); // a name the symbol set lacks: label and trigger only
    // The click types "gh " with the space, which completes the trigger, so the model takes GitHub
    // as the chosen site and the grid turns into its prompt line.
    cells[1]->click();
    EXPECT_EQ(f.model->searchText(), "gh ");
    ASSERT_TRUE(f.model->activeWebSite());
    EXPECT_EQ(web->lineText(), "Type to search GitHub…");
    // With a word after the trigger there is something to search for, so the hints make room for
    // the result rows.
    f.model->setSearchText(QStringLiteral("gh quorlin"));
    EXPECT_TRUE(web->isHidden());
    EXPECT_FALSE(f.view->rows().isEmpty());

    f.model->setActiveFilterMode(FilterMode::clipboard());
    f.model->setSearchText(QString());
    PaletteHintView* clip = f.view->clipboardTypeHints();
    ASSERT_FALSE(clip->isHidden());
    const auto clipCells = clip->cells();
    ASSERT_EQ(clipCells.size(), 3);
    clipCells[2]->click();
    EXPECT_EQ(f.model->searchText(), "file ");
    EXPECT_EQ(clip->lineText(), "Type to search files…");

    // Turning the hints off hides the grid, but typing "image " must still bring up the line for
    // that type.
    f.config.search.showFilterHints = false;
    f.reconfigure();
    f.model->setSearchText(QString());
    EXPECT_TRUE(clip->isHidden());
    f.model->setSearchText(QStringLiteral("image "));
    EXPECT_FALSE(clip->isHidden());
    EXPECT_EQ(clip->lineText(), "Type to search images…");
}

// An empty list shows the line that says why, in place of the rows; rows take its place again, and the line gives way
// to the views that cover the search.
TEST(ContentView, AnEmptyListShowsWhyInItsPlace) {
    ViewFixture f;
    f.model->setItems({paletteItem(QStringLiteral("cmd.lock"), QStringLiteral("Lock Screen"))});
    PaletteHintView* line = f.view->emptyResultsLine();
    // The ">" chooses the command filter and is not part of the query, so the message quotes
    // "break" without it.
    f.model->handleSearchInput(QStringLiteral(">break"));
    EXPECT_TRUE(f.view->rows().isEmpty());
    ASSERT_FALSE(line->isHidden());
    EXPECT_EQ(line->lineText(), "No command matches \"break\".");
    // Kept for the last check: the palette with this line must be taller than the empty palette
    // after reset().
    const int withLine = f.view->preferredSize().height();
    f.model->setSearchText(QStringLiteral("lock"));
    EXPECT_TRUE(line->isHidden());
    EXPECT_EQ(f.view->rows().size(), 1);
    // No prefix this time: the command filter is still on from the first input, which the wording
    // of the line shows.
    f.model->setSearchText(QStringLiteral("brea"));
    EXPECT_FALSE(line->isHidden());
    EXPECT_EQ(line->lineText(), "No command matches \"brea\".");
    f.model->showShortcutHelp = true;
    Q_EMIT f.model->changed();
    EXPECT_TRUE(line->isHidden());
    f.model->showShortcutHelp = false;
    f.model->reset(); // the empty palette is no answer to anything typed
    EXPECT_TRUE(line->isHidden());
    EXPECT_GT(withLine, f.view->preferredSize().height()) << "the palette grows to show the line";
}

// --- sub-views ------------------------------------------------------------------------------------------------------

TEST(SubViews, OpenWithFiltersAndOpensTheChosenApplication) {
    ViewFixture f;
    auto files = std::make_shared<FakeFileActions>();
    files->apps = {{QStringLiteral("Text Editor"), QStringLiteral("org.editor.desktop"), QString()},
                   {QStringLiteral("Image Viewer"), QStringLiteral("org.viewer.desktop"), QString()},
                   {QStringLiteral("Web Browser"), QStringLiteral("org.browser.desktop"), QString()}};
    f.model->fileActions = files;
    f.model->enterOpenWith(QStringLiteral("/tmp/notes.txt"));
    EXPECT_EQ(f.view->openWithView()->shownApps(), QStringList({"Text Editor", "Image Viewer", "Web Browser"}));
    f.view->openWithView()->field()->setText(QStringLiteral("view"));
    // setText does not emit textEdited in Qt, so the test emits it. The list follows the text in
    // the signal: "er" leaves Viewer and Browser, whereas "view" would leave only the Image
    // Viewer.
    Q_EMIT f.view->openWithView()->field()->textEdited(QStringLiteral("er"));
    EXPECT_EQ(f.view->openWithView()->shownApps(), QStringList({"Image Viewer", "Web Browser"}));
    // The index counts in the filtered list, where 1 is the Web Browser. In the full list it would
    // be the Image Viewer.
    f.model->openWithSelectedIndex = 1;
    f.view->handleReturnKey();
    ASSERT_EQ(files->openedWith.size(), 1);
    EXPECT_EQ(files->openedWith[0], std::make_pair(QStringLiteral("/tmp/notes.txt"), QStringLiteral("org.browser.desktop")));
    EXPECT_EQ(f.dismissals, 1);
}

TEST(SubViews, GitHubRowsRunByNumberAndTheCommitViewPosts) {
    // Ctrl with a digit runs the row of that number. Most rows post their action, but the commit
    // row opens a message view first, and only Return there posts.
    ViewFixture f;
    QList<CommandItem> rows;
    for (const char* name : {"open", "pull", "commit"}) {
        CommandItem item = paletteItem(QString::fromLatin1(name), QString::fromLatin1(name), CommandItem::Category::command, QStringLiteral("github"));
        // Action ids have the form "github.pull./src/repo": the module, the verb, then the
        // repository's path.
        item.actionId = QStringLiteral("github.%1./src/repo").arg(QString::fromLatin1(name));
        rows.append(item);
    }
    f.model->installModeProvider(std::make_shared<GitHubPaletteMode>(nullptr, [&](const QString&) { return rows; }));
    const auto open = [&] { f.model->openSubView(std::make_shared<GitHubRepositoryActions>(QStringLiteral("me/repo"), rows)); };
    open();
    const auto* list = dynamic_cast<PaletteSubViewRowList*>(f.view->subViewWidget());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->rows().size(), 3);
    // Reported as handled though there is no such row, so the key goes no further and nothing is
    // posted.
    EXPECT_TRUE(f.view->handleKey(Qt::Key_4, Qt::ControlModifier));
    EXPECT_TRUE(f.posted.isEmpty()); // no fourth row
    ASSERT_TRUE(f.view->handleKey(Qt::Key_2, Qt::ControlModifier));
    EXPECT_EQ(f.postedAction(), "github.pull./src/repo");

    f.posted.clear();
    open();
    ASSERT_TRUE(f.view->handleKey(Qt::Key_3, Qt::ControlModifier));
    // The third row posts nothing yet, because a commit needs its message; its view opens in place
    // of the list.
    EXPECT_TRUE(f.posted.isEmpty());
    EXPECT_EQ(f.view->currentView(), View::subView);
    auto* commit = dynamic_cast<GitHubCommitMessage*>(f.model->subView());
    ASSERT_TRUE(commit);
    EXPECT_EQ(commit->path(), "/src/repo");

    commit->message = QStringLiteral("   ");
    f.view->handleReturnKey();
    EXPECT_TRUE(f.posted.isEmpty()); // nothing to commit with
    commit->message = QStringLiteral("  Fix the parser \n");
    const int dismissed = f.dismissals;
    f.view->handleReturnKey();
    ASSERT_EQ(f.posted.size(), 1);
    EXPECT_EQ(f.posted[0].value(QStringLiteral("moduleId")), "github");
    // The message is trimmed and joined to the path by a line break, so one action id carries
    // both.
    EXPECT_EQ(f.postedAction(), "github.commit./src/repo\nFix the parser");
    EXPECT_EQ(f.dismissals, dismissed + 1);
}

// A mode's own view as the tests' provider makes it: a field, or the rows it lists, and what its keys did.
struct TestSubView : PaletteSubView {
    // Empty means a view without rows, and it decides which widget is made: a row list when set,
    // otherwise the field.
    std::optional<QList<CommandItem>> listed;
    bool withField = false;
    bool onTab = false;
    int returns = 0;
    // Turns null when the widget is deleted, which lets a test see that a closed view took its
    // widget along.
    QPointer<QLineEdit> shownField;

    std::optional<QList<CommandItem>> rows() const override { return listed; }
    bool hasField() const override { return withField; }
    bool closesOnTab() const override { return onTab; }
    // True says that the view has used up Return itself. Without a field it returns false, and the
    // palette runs the selected row instead.
    bool returnKey(const PaletteSubViewHost&) override {
        ++returns;
        return withField;
    }
    // The widget belongs to the parent it is given. This object keeps only a QPointer to the
    // field, so it can outlive the widget.
    PaletteSubViewWidget* makeWidget(const PaletteSubViewHost& host, QWidget* parent) override {
        if (listed) return new PaletteSubViewRowList(host, QStringLiteral("folder"), QStringLiteral("Rows"), QString(), parent);
        struct FieldWidget : PaletteSubViewWidget {
            QLineEdit* edit;
            explicit FieldWidget(QWidget* parent) : PaletteSubViewWidget(parent), edit(new QLineEdit(this)) {
                auto* v = new QVBoxLayout(this);
                v->addWidget(edit);
                // Makes the widget clearly taller than its line edit, so the test of the palette's
                // preferred height can't pass by chance.
                v->addSpacing(150);
            }
            QLineEdit* field() const override { return edit; }
        };
        auto* widget = new FieldWidget(parent);
        shownField = widget->edit;
        return widget;
    }
};

// The keys a panel sends its key commands, with what they asked for.
struct HostedViewFixture : ViewFixture {
    QList<QUrl> opened;
    std::unique_ptr<PaletteKeyCommands> keys;
    HostedViewFixture() {
        PaletteKeyCommands::Environment env;
        env.dismiss = [this] { ++dismissals; };
        env.postExecuted = [this](const QVariantMap& info) { posted.append(info); };
        env.openURL = [this](const QUrl& url) { opened.append(url); };
        // The base fixture's constructor has already run, so the model and the view exist by now.
        keys = std::make_unique<PaletteKeyCommands>(*model, env);
        model->setItems({paletteItem(QStringLiteral("alpha"), QStringLiteral("Alpha")), paletteItem(QStringLiteral("alps"), QStringLiteral("Alps"))});
        model->handleSearchInput(QStringLiteral("al"));
        // Given a size and really shown, because visibility and focus are checked and a hidden
        // widget has neither.
        view->resize(PaletteContentView::width, 400);
        view->show();
        settle();
    }
};

TEST(SubViews, AModesViewIsHostedInPlaceOfTheSearchAndEscapeGoesBack) {
    HostedViewFixture f;
    const QStringList before = resultIds(*f.model);
    ASSERT_TRUE(before.contains("alpha") && before.contains("alps"));
    // Created before the view is opened, so that the announcement of its field is caught. The
    // panel needs that signal to route keys typed in a field that did not exist at the start.
    QSignalSpy added(f.view.get(), &PaletteContentView::keyFieldAdded);
    auto sub = std::make_shared<TestSubView>();
    sub->withField = true;
    f.model->openSubView(sub);
    settle();

    ASSERT_TRUE(sub->shownField);
    PaletteSubViewWidget* hosted = f.view->subViewWidget();
    ASSERT_TRUE(hosted);
    EXPECT_EQ(f.view->currentView(), View::subView);
    EXPECT_TRUE(hosted->isVisible());
    EXPECT_FALSE(f.view->searchField()->isVisible());
    EXPECT_TRUE(f.view->cardRect().contains(hosted->geometry())) << "placed in the card";
    // The height is the hosted widget's own hint plus the padding above and below, while the width
    // stays that of the palette.
    EXPECT_EQ(f.view->preferredSize(), QSize(PaletteContentView::width, 2 * PaletteContentView::pad + hosted->sizeHint().height()));
    EXPECT_EQ(f.view->focusWidget(), sub->shownField.data());
    ASSERT_EQ(added.size(), 1);
    EXPECT_EQ(added[0][0].value<QWidget*>(), sub->shownField.data());
    EXPECT_TRUE(f.view->keyFields().contains(sub->shownField.data()));
    EXPECT_EQ(resultIds(*f.model), before) << "a view without rows leaves the results";

    // Its keys: Return is the view's; the search text's Shift+Return and Tab do nothing while it has a field.
    EXPECT_TRUE(f.view->handleKey(Qt::Key_Return, Qt::NoModifier));
    EXPECT_EQ(sub->returns, 1);
    EXPECT_TRUE(f.posted.isEmpty());
    EXPECT_FALSE(f.keys->handleKey(Qt::Key_Return, Qt::ShiftModifier));
    EXPECT_TRUE(f.opened.isEmpty());
    // Handled yet without effect: closesOnTab is false for this view, so Tab neither closes it nor
    // moves the focus out of its field.
    EXPECT_TRUE(f.keys->handleKey(Qt::Key_Tab, Qt::NoModifier));
    EXPECT_EQ(f.model->subView(), sub.get());

    f.keys->cancelOperation(Qt::Key_Escape, Qt::NoModifier);
    // Qt does not deliver deferred deletions from a plain processEvents call, so they are sent
    // explicitly. Without this the old widget would still exist when its pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    settle();
    EXPECT_FALSE(f.model->subView());
    EXPECT_EQ(f.view->currentView(), View::search);
    EXPECT_FALSE(f.view->subViewWidget());
    EXPECT_FALSE(sub->shownField) << "its widget went with it";
    EXPECT_TRUE(f.view->searchField()->isVisible());
    EXPECT_EQ(f.view->focusWidget(), f.view->searchField());
    EXPECT_EQ(resultIds(*f.model), before);
    EXPECT_EQ(f.dismissals, 0);
    // Only the search is left now, so the second Escape closes the palette.
    f.keys->cancelOperation(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(f.dismissals, 1);
}

// Opens two views with rows, one above the other. The results are the top view's rows, on closing
// those of the view below, and at the end those of the query.
TEST(SubViews, AViewsRowsAreTheResultsUntilItClosesAndThenTheViewBelowsOrTheQuerys) {
    HostedViewFixture f;
    ASSERT_TRUE(resultIds(*f.model).contains("alps"));
    auto rowsOf = [](std::initializer_list<const char*> ids) {
        QList<CommandItem> rows;
        for (const char* id : ids) rows.append(paletteItem(QString::fromLatin1(id), QString::fromLatin1(id)));
        return rows;
    };
    auto lower = std::make_shared<TestSubView>();
    lower->listed = rowsOf({"one", "two", "three"});
    // The lower view closes on Tab and the upper one keeps the default, so the same key must act
    // differently on the two.
    lower->onTab = true;
    f.model->openSubView(lower);
    settle();
    EXPECT_EQ(resultIds(*f.model), QStringList({"one", "two", "three"}));
    EXPECT_EQ(f.model->selectedIndex(), 0);
    EXPECT_EQ(f.view->focusWidget(), f.view.get()) << "the content view keeps the keyboard for a view without a field";
    auto* list = dynamic_cast<PaletteSubViewRowList*>(f.view->subViewWidget());
    ASSERT_TRUE(list);
    EXPECT_EQ(list->rows().size(), 3);

    // Typing runs no query while it is open; Down selects, Return runs the selection, Ctrl+N a row.
    f.model->handleSearchInput(QStringLiteral("alph"));
    EXPECT_EQ(resultIds(*f.model), QStringList({"one", "two", "three"}));
    EXPECT_TRUE(f.view->handleKey(Qt::Key_Down, Qt::NoModifier));
    EXPECT_EQ(f.model->selectedIndex(), 1);
    EXPECT_TRUE(f.view->handleKey(Qt::Key_Return, Qt::NoModifier));
    // The view was asked first and declined, so the palette ran the selected row, which posted
    // "run.two".
    EXPECT_EQ(lower->returns, 1);
    EXPECT_EQ(f.postedAction(), "run.two");
    // Ctrl+3 runs the third row directly, whatever the selection.
    EXPECT_TRUE(f.view->handleKey(Qt::Key_3, Qt::ControlModifier));
    EXPECT_EQ(f.postedAction(), "run.three");

    auto upper = std::make_shared<TestSubView>();
    upper->listed = rowsOf({"four"});
    f.model->openSubView(upper);
    EXPECT_EQ(resultIds(*f.model), QStringList{"four"});
    EXPECT_TRUE(f.keys->handleKey(Qt::Key_Tab, Qt::NoModifier)); // the upper view stays on Tab
    EXPECT_EQ(f.model->subView(), upper.get());
    f.keys->cancelOperation(Qt::Key_Escape, Qt::NoModifier);
    // Escape takes off only the top view, and the rows of the one below come back as results.
    EXPECT_EQ(f.model->subView(), lower.get());
    EXPECT_EQ(resultIds(*f.model), QStringList({"one", "two", "three"}));
    EXPECT_TRUE(f.keys->handleKey(Qt::Key_Tab, Qt::NoModifier)); // the lower one closes on it
    EXPECT_FALSE(f.model->subView());
    // "alph" was typed while the views were open. It takes effect once the last of them closes: it
    // matches Alpha and no longer Alps, which "al" had matched. value(0) gives an empty string for
    // an empty list, so that case fails cleanly.
    EXPECT_EQ(resultIds(*f.model).value(0), "alpha") << "the query typed meanwhile runs";
    EXPECT_FALSE(resultIds(*f.model).contains("alps"));
}

// Tab in the commit message, opened from a repository's actions, neither clears the message nor closes a view.
TEST(SubViews, TabInTheCommitViewKeepsTheMessage) {
    HostedViewFixture f;
    CommandItem commitRow = paletteItem(QStringLiteral("commit"), QStringLiteral("Git Commit & Push"), CommandItem::Category::command,
                                        QStringLiteral("github"));
    commitRow.actionId = QStringLiteral("github.commit./src/repo");
    f.model->installModeProvider(std::make_shared<GitHubPaletteMode>(nullptr));
    // The commit row is the only one and so is selected, which lets Return open the message view.
    f.model->openSubView(std::make_shared<GitHubRepositoryActions>(QStringLiteral("me/repo"), QList<CommandItem>{commitRow}));
    f.view->handleReturnKey();
    auto* commit = dynamic_cast<GitHubCommitMessage*>(f.model->subView());
    ASSERT_TRUE(commit);
    QLineEdit* field = f.view->subViewWidget()->field();
    ASSERT_TRUE(field);
    field->setText(QStringLiteral("Fix"));
    // Qt emits textEdited only for edits made by the user, so the test sends it after setText. The
    // commit's message follows that signal.
    Q_EMIT field->textEdited(field->text());
    // Reported as handled, so the key can't go on to move the focus or to act on the search text
    // behind the view.
    EXPECT_TRUE(f.keys->handleKey(Qt::Key_Tab, Qt::NoModifier));
    EXPECT_EQ(f.model->subView(), commit);
    EXPECT_EQ(commit->message, "Fix");
    EXPECT_EQ(field->text(), "Fix");
    // The message survived Tab, as the posted action shows: it holds the path, a line break and
    // "Fix".
    f.view->handleReturnKey();
    EXPECT_EQ(f.postedAction(), "github.commit./src/repo\nFix");
}

TEST(SubViews, TimerCardsFollowTheTicks) {
    ViewFixture f;
    auto timer = std::make_shared<FakeTimer>();
    f.model->installModeProvider(std::make_shared<TimerPaletteMode>(timer));
    Q_EMIT f.model->changed();
    // The mode is installed but no timer runs, so the cards take no room.
    EXPECT_TRUE(f.view->modeCards()->isHidden());
    CommandItem running = paletteItem(QStringLiteral("timer.active"), QStringLiteral("Tea — 4:59 remaining"), CommandItem::Category::command,
                                      QStringLiteral("timer"));
    running.actionId = QStringLiteral("timer.cancel");
    timer->active = {running};
    ++timer->ticks;
    Q_EMIT f.model->changed();
    EXPECT_FALSE(f.view->modeCards()->isHidden());
    EXPECT_EQ(f.view->modeCards()->cardTitles(), QStringList{"Tea — 4:59 remaining"});
    // Only the title changes, while the item's id stays the same, so cards that were refreshed by
    // id alone would keep showing 4:59.
    timer->active[0].title = QStringLiteral("Tea — 4:58 remaining");
    ++timer->ticks;
    Q_EMIT f.model->changed();
    EXPECT_EQ(f.view->modeCards()->cardTitles(), QStringList{"Tea — 4:58 remaining"});
}

// The list scrolls by the kit's slim scroller, which lies over the rows instead of taking a column of its own.
TEST(ResultList, ScrollsByTheSlimOverlayScroller) {
    ViewFixture f;
    QList<CommandItem> items;
    // Thirty rows, so that the content is taller than the list and there is something to scroll.
    for (int i = 0; i < 30; ++i) items << paletteItem(QStringLiteral("i%1").arg(i), QStringLiteral("Item %1").arg(i));
    f.model->setItems(items);
    f.model->setSearchText(QStringLiteral("item"));
    // Given its preferred size before it is shown, so that the list is measured as the palette
    // would lay it out.
    f.view->resize(f.view->preferredSize());
    f.view->show();
    settle();
    QScrollArea* list = f.view->resultList();
    auto* bar = qobject_cast<HaldenScroller*>(list->verticalScrollBar());
    ASSERT_TRUE(bar);
    ASSERT_GT(bar->maximum(), 0) << "more rows than the list shows";
    // Equal widths mean that the scroller takes no column from the rows. A usual scroll bar would
    // make the viewport narrower.
    EXPECT_EQ(list->viewport()->width(), list->width());
    EXPECT_FALSE(bar->drawnKnob().isEmpty());
}

// The key caps of the selected (accent) row stay readable: at least 4.5:1, measured on the rendered row.
TEST(ResultRow, SelectedKeyCapsReachReadableContrast) {
    // Measured in both appearances, because the accent fill and the colour of the caps may differ
    // between them.
    for (const char* appearance : {"dark", "light"}) {
        SCOPED_TRACE(appearance);
        AppearanceService::shared().setAppearanceSetting(QString::fromLatin1(appearance));
        CommandItem item = paletteItem(QStringLiteral("s"), QStringLiteral("Open Settings"));
        item.shortcutHint = QStringLiteral("⌃⌥S");
        PaletteResultRow row(item, true, false, {}, {});
        // Lets the row be laid out and polished as a shown widget without putting a window on the
        // screen.
        row.setAttribute(Qt::WA_DontShowOnScreen);
        row.resize(600, PaletteResultRow::rowHeight);
        row.show();
        settle();
        const QImage image = row.grab().toImage();
        const QList<KbdBadge*> caps = row.findChildren<KbdBadge*>();
        // "⌃⌥S" becomes one cap per key: Ctrl, Alt and S.
        ASSERT_EQ(caps.size(), 3);
        // The caps share one text colour and lie on the row's fill: measured across them all, the widest
        // strokes show the colour in full where a small glyph's thin ones are blended with the fill.
        QRect area;
        // The caps are mapped into the row's coordinates because the picture is of the whole row.
        // Two pixels are taken off each side to keep their edges out of the measurement.
        for (const KbdBadge* cap : caps) area |= QRect(cap->mapTo(&row, QPoint(0, 0)), cap->size()).adjusted(2, 2, -2, -2);
        EXPECT_GE(Contrast::ofRenderedText(image, area), 4.5);
    }
    AppearanceService::shared().setAppearanceSetting(QStringLiteral("auto"));
}

// Texts are cut at their end, never in the middle; in a narrow list (clipboard rows beside their details) the key
// caps sit on the subtitle's line so the title keeps the row's width.
TEST(ResultRow, NarrowRowsGiveTheTitleTheWidthAndTextsEndInAnEllipsis) {
    CommandItem item = paletteItem(QStringLiteral("c"), QStringLiteral("The quarterly report is due on Friday, please review the numbers"));
    item.subtitle = QStringLiteral("Type the clipboard into the focused app like a person would, key by key");
    item.shortcutHint = QStringLiteral("Ctrl+Shift+1");
    // One narrow list and one wide one; the comparison with compactWidth further down picks what
    // is expected of the caps.
    for (const int width : {340, 600}) {
        SCOPED_TRACE(width);
        PaletteResultRow row(item, false, false, {}, {});
        row.setAttribute(Qt::WA_DontShowOnScreen);
        row.resize(width, PaletteResultRow::rowHeight);
        row.show();
        settle();
        const auto shown = row.shownText();
        EXPECT_TRUE(shown.subtitle.startsWith("Type the clipboard")) << shown.subtitle.toStdString();
        // The character is the ellipsis. Together with the check of the beginning it shows that
        // the text was cut at its end and not in the middle.
        EXPECT_TRUE(shown.subtitle.endsWith(QChar(0x2026))) << shown.subtitle.toStdString();
        EXPECT_TRUE(shown.title.startsWith("The quarterly report"));
        const QList<KbdBadge*> caps = row.findChildren<KbdBadge*>();
        ASSERT_EQ(caps.size(), 3);
        // Spans from the top left of the first cap to the bottom right of the last, so its centre
        // tells on which line the caps sit.
        const QRect capsArea = QRect(caps.first()->mapTo(&row, QPoint()), caps.last()->mapTo(&row, QPoint()) + QPoint(caps.last()->width(), caps.last()->height()));
        if (width < PaletteResultRow::compactWidth) {
            // The title runs past the caps' left edge: far more than the 16 or so characters beside them.
            EXPECT_GE(shown.title.size(), 25) << shown.title.toStdString();
            EXPECT_GT(capsArea.center().y(), PaletteResultRow::rowHeight / 2) << "on the subtitle's line";
        } else {
            // With enough width the caps are centred on the row's height; one pixel is allowed for
            // rounding.
            EXPECT_NEAR(capsArea.center().y(), PaletteResultRow::rowHeight / 2, 1);
        }
    }
}

// The preview goes beside the palette, never over it: below it, to its right or left, above it; shrunk to the room
// there when no side holds all of it; only where even half of it fits nowhere does it cover the palette, as little
// as it can. Always inside the palette's work area.
TEST(QuickLook, OpensBesideThePaletteNeverOverIt) {
    // The palette and the work area are the inputs, and expected is the place of a preview of 640
    // x 480.
    struct Case {
        const char* name;
        QRect palette;
        QRect area;
        QRect expected;
    };
    const QSize size = QuickLookWindow::preferredSize;
    const QRect hd(0, 0, 1920, 1080);
    // A gap of 8 is kept: below a palette that ends at 400 the preview starts at 408. In the
    // second case 622 px of width on the right give a height of 466, larger than what the 436 px
    // below allow. In the sixth, centring would start at 1680, so it moves back to 1280 to end at
    // the screen's edge. In the last, 392 px on the right are still more than half of 640, and the
    // height shrinks along to 294.
    const Case cases[] = {
        {"room below: centred under the palette", QRect(660, 100, 600, 300), hd, QRect(640, 408, 640, 480)},
        // The palette at 22 % of the screen with its list and details (as it opens): 436 px below it, 622 beside it.
        {"full-HD screen, files listed: shrunk to the right of it", QRect(630, 218, 660, 418), hd, QRect(1298, 218, 622, 466)},
        {"no room below: on the right, top edges level", QRect(660, 500, 600, 277), hd, QRect(1268, 500, 640, 480)},
        {"no room below or on the right: on the left", QRect(1250, 100, 600, 700), hd, QRect(602, 100, 640, 480)},
        {"a low palette as wide as the screen: above", QRect(0, 600, 1920, 300), hd, QRect(640, 112, 640, 480)},
        {"palette reaching past the right edge: below, inside", QRect(1700, 100, 600, 300), hd, QRect(1280, 408, 640, 480)},
        {"second screen with a top panel: shrunk on the right", QRect(2200, 40, 600, 900), QRect(1920, 32, 1280, 992),
         QRect(2808, 40, 392, 294)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect placed = QuickLookWindow::placement(size, c.palette, c.area);
        EXPECT_EQ(placed, c.expected);
        EXPECT_TRUE(c.area.contains(placed));
        EXPECT_FALSE(placed.intersects(c.palette));
    }

    // A small screen has no room for half of it anywhere: the whole preview, beside the palette as far as it goes.
    const QRect small(0, 0, 1280, 720), palette(310, 138, 660, 418);
    // Beside the palette there are 302 px, less than half of 640, and below it 156 px, less than
    // half of 480. The whole preview is therefore used and pushed against the right edge, at 1280
    // - 640.
    const QRect placed = QuickLookWindow::placement(size, palette, small);
    EXPECT_EQ(placed, QRect(640, 138, 640, 480));
    // The palette ends at 970 and the preview starts at 640, which makes 330 px of overlap in
    // width over the palette's full height of 418.
    const QRect covered = placed.intersected(palette);
    EXPECT_EQ(covered.width() * covered.height(), 330 * 418) << "less than below (640 x 316) or above (640 x 342)";
    // Without a palette: centred.
    EXPECT_EQ(QuickLookWindow::placement(size, QRect(), hd), QRect(640, 300, 640, 480));
}

// On a desktop without a compositor the panel's window is cut to the rounded card, and nothing blends the edge of a
// shaped window with what is behind it: a half-transparent pixel shows dark and the light border breaks off where
// the corners begin. Inside its window's shape the card is drawn opaque, in both appearances.
TEST(PaletteViews, InsideItsWindowsShapeTheCardIsOpaque) {
    for (const char* look : {"light", "dark"}) {
        SCOPED_TRACE(look);
        AppearanceService::shared().setAppearanceSetting(QString::fromLatin1(look));
        // A new fixture for each appearance, built after the setting, so nothing drawn for the
        // other one is kept.
        ViewFixture f;
        QWidget window;
        window.setAttribute(Qt::WA_TranslucentBackground);
        // The translucent window becomes the view's parent, as the view needs one whose own
        // background adds nothing to the pixels.
        f.view->setParent(&window);
        window.resize(PaletteContentView::width, 68 + 2 * PaletteContentView::pad);
        f.view->setGeometry(window.rect());
        // The same rounded outline serves as the window's mask, which is a region of whole pixels
        // and so has no soft edge.
        QPainterPath card;
        card.addRoundedRect(QRectF(f.view->cardRect()), 30, 30);
        window.setMask(QRegion(card.toFillPolygon().toPolygon()));
        QImage drawn(window.size(), QImage::Format_ARGB32_Premultiplied);
        // Starts out fully transparent, so a pixel that the view covers only in part keeps an
        // alpha below full and is found.
        drawn.fill(Qt::transparent);
        f.view->render(&drawn, QPoint(), QRegion(), QWidget::DrawChildren); // what the view itself draws, no backdrop
        const QStringList translucent = ShapeEdges::translucentInside(drawn, window.mask());
        // Names the first ten pixels only, which is enough to locate a broken edge without
        // flooding the output.
        EXPECT_TRUE(translucent.isEmpty()) << translucent.size() << " pixels: " << translucent.mid(0, 10).join(' ').toStdString();
        // Taken out again before the window is destroyed. A QWidget deletes its children, and this
        // view is already owned by the fixture, so it would be deleted twice.
        f.view->setParent(nullptr);
    }
    AppearanceService::shared().setAppearanceSetting(QStringLiteral("auto"));
}

} // namespace
