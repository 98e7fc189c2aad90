#include "AITextProcessing/AIPanelLogic.h"
#include "AITextProcessing/AITextProcessingModule.h"
#include "AITextProcessing/ProcessingHUD.h"
#include "AITextProcessing/PromptAssembly.h"
#include "AITextProcessing/UI/AIActionPanelWindows.h"
#include "AITextProcessing/UI/AIInputPanelWindow.h"

#include "CommandPalette/Views/AIOutputView.h"
#include "HaldenCore/UI/Scroll/HaldenScroller.h"
#include "Support/FakeActiveWindowInfo.h"
#include "Support/FakeKeyPoster.h"
#include "Support/FakePasteboard.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace AIPanelLogic;

namespace {

const QRect screen(0, 0, 1000, 800);

// --- view logic --------------------------------------------------------------------------------------------------

TEST(AIPanelLogic, PlacementCentredBelowTheTopAndCappedAt80Percent) {
    struct Case {
        QRect available;
        int height;
        QRect frame;
    } cases[] = {
        {screen, 96, {200, 176, 600, 96}},
        {screen, 2000, {200, 176, 600, 624}},                    // capped at the screen's bottom (80 % would pass it)
        {{1000, 30, 1200, 1000}, 300, {1300, 250, 600, 300}},   // second screen below a top bar
        {QRect(), 96, {-300, 0, 600, 0}},                        // no screen: the zero rectangle
    };
    for (const Case& c : cases) EXPECT_EQ(panelFrame(c.available, c.height), c.frame) << c.height;
    EXPECT_EQ(warningFrame(screen, 140), QRect(340, 230, 320, 140)); // 100 above the centre
}

TEST(AIPanelLogic, TextsOfTheWarningTheAnswersAndTheCounter) {
    EXPECT_EQ(largeContentMessage(12345, QLocale(QLocale::English, QLocale::UnitedStates)),
              "12,345 characters selected. Processing may be slow or costly.");
    EXPECT_EQ(largeContentMessage(5001, QLocale(QLocale::German)),
              "5.001 characters selected. Processing may be slow or costly.");

    struct Case {
        QString typed;
        bool allowsEmpty;
        std::optional<QString> instruction;
        QString answer;
    } cases[] = {
        {"  shorter please \n", false, "shorter please", "shorter please"},
        {" \n\t ", false, std::nullopt, "No preference"},
        {"", true, "", "No preference"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(submittedInstruction(c.typed, c.allowsEmpty), c.instruction) << c.typed.toStdString();
        EXPECT_EQ(submittedAnswer(c.typed), c.answer) << c.typed.toStdString();
    }
    EXPECT_EQ(questionCounter(0, 1), "Question 1 of 1");
    EXPECT_EQ(questionCounter(2, 3), "Question 3 of 3");
}

TEST(AIPanelLogic, QuestionInstructionAndRequirementsBlock) {
    const QString q = questionInstruction();
    EXPECT_EQ(q.size(), 702);
    EXPECT_TRUE(q.startsWith("\n\nBefore you perform the task above"));
    EXPECT_TRUE(q.endsWith("return an empty array: []\nMaximum 4 questions."));
    EXPECT_EQ(requirementsBlock({}), "");
    EXPECT_EQ(requirementsBlock({{"Accept?", "Yes"}, {"Points?", "No preference"}}),
              QString::fromUtf8("\n\nUser requirements (you MUST follow all of these):\n- Accept? \u2192 Yes\n"
                                "- Points? \u2192 No preference"));
}

TEST(AIPanelLogic, VersionSelectionNeedsAChoiceInsideTheList) {
    VersionSelection s(3);
    EXPECT_FALSE(s.canUse());
    s.select(2);
    EXPECT_TRUE(s.canUse());
    s.select(3);
    EXPECT_FALSE(s.canUse());
}

// --- the answer view ---------------------------------------------------------------------------------------------

TEST(AIOutputView, HeightFollowsTheContentUpToTheMaximumThenScrolls) {
    AIOutputView view("one line", 200, 13, false, false);
    view.show(); // laid out once it has its width
    view.resize(500, view.height());
    const int shortHeight = view.height();
    EXPECT_GT(shortHeight, 5);
    EXPECT_LT(shortHeight, 60);
    QString longText;
    for (int i = 0; i < 60; ++i) longText += QStringLiteral("- item %1\n").arg(i);
    view.setContent(longText);
    EXPECT_EQ(view.height(), 200);
    EXPECT_GT(view.contentHeight(), 200);
    view.setContent("# Title\n\n**bold**");
    EXPECT_LT(view.height(), 200);
    EXPECT_TRUE(view.toPlainText().contains("Title"));
    EXPECT_FALSE(view.toPlainText().contains("**")); // rendered as Markdown
}

// --- the panels against the module ---------------------------------------------------------------------------------

// Answers after a turn of the event loop; records what it was sent.
class ScriptedProvider : public AIChatProvider {
public:
    AIRequest complete(const QString& systemPrompt, const QString& userContent, AIProgress, AICompletion done) override {
        prompts.append(systemPrompt);
        inputs.append(userContent);
        auto answer = answers.isEmpty() ? std::expected<QString, AIFailure>(QString("ok")) : answers.takeFirst();
        QTimer::singleShot(0, [answer, done] { done(answer); });
        return makeAIRequest();
    }
    AIRequest completeChat(const QString&, const AIChatMessages&, AICompletion done) override {
        done(QString());
        return makeAIRequest();
    }
    QString model() const override { return "m"; }
    QList<std::expected<QString, AIFailure>> answers;
    QStringList prompts, inputs;
};

struct PanelFixture {
    PanelFixture() {
        AITextProcessingModule::Services s;
        s.pasteboard = pasteboard;
        s.keyPoster = keys;
        s.windows = std::make_shared<FakeActiveWindowInfo>();
        s.hud = &hud;
        s.panels = &panels;
        s.post = [this](const QString& n) { notifications.append(n.section('.', -1) + "@" + pasteboard->plainText()); };
        s.copyWaitMs = 60;
        s.copyPollMs = 5;
        s.restoreAfterPasteMinMs = 20;
        s.restoreAfterPasteMaxMs = 200;
        module = std::make_unique<AITextProcessingModule>(s);
        module->providers.provider = provider;
        module->activate();
        panels.attach(module.get(), pasteboard, &hud);
        panels.hooks.availableGeometry = [] { return screen; };
        pasteboard->setPlainText("user clipboard");
    }
    // The application in front copies `text` when it gets Ctrl+C.
    void selection(const QString& text) {
        keys->onStroke = [this, text](const FakeKeyPoster::Stroke& s) {
            if (s.keyCode == AITextProcessingModule::keyC) pasteboard->setPlainText(text);
            if (s.keyCode == AITextProcessingModule::keyV) pasted.append(pasteboard->plainText());
            pasteboard->readAfterWrite = true;
        };
    }
    void run(const QString& id, const QString& mode, int versions = 1, bool ask = false) {
        CustomAIAction a;
        a.id = id;
        a.displayName = "Action";
        a.systemPrompt = "Do it.";
        a.outputMode = mode;
        a.numberOfVersions = versions;
        a.askQuestions = ask;
        a.promptForInput = id == "ai.general";
        module->customActions = {a};
        module->handleShortcut(a.id);
        QTest::qWait(150);
    }
    static void type(AIInputPanelWindow* panel, const QString& text, Qt::Key key = Qt::Key_Return) {
        auto* field = panel->findChild<QLineEdit*>("field");
        ASSERT_TRUE(field);
        QTest::keyClicks(field, text);
        QTest::keyClick(field, key);
    }
    static QPushButton* button(QWidget* panel, const QString& text) {
        for (auto* b : panel->findChildren<QPushButton*>())
            if (b->text().endsWith(text)) return b;
        return nullptr;
    }

    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    std::shared_ptr<FakeKeyPoster> keys = std::make_shared<FakeKeyPoster>();
    std::shared_ptr<ScriptedProvider> provider = std::make_shared<ScriptedProvider>();
    ProcessingHUD hud;
    AIActionPanelWindows panels;
    std::unique_ptr<AITextProcessingModule> module;
    QStringList notifications, pasted;
};

// The module stopping closes its panels: each run still waiting for the user ends with nothing sent or pasted, and
// the user's clipboard comes back inside a clipboard-history pause.
TEST(AIActionPanels, ClosingAllEndsEveryWaitingRun) {
    struct Case {
        const char* label;
        QString id, selection;
        QStringList answers;
        int versions;
        bool ask;
        AIInputPanelWindow* (AIActionPanelWindows::*panel)() const;
        int prompts; // requests made before the panel showed
    };
    const Case cases[] = {
        {"instruction", "ai.general", "text", {}, 1, false, &AIActionPanelWindows::inputPanel, 0},
        {"large content", "ai.summarize", QString(5001, 'x'), {}, 1, false, &AIActionPanelWindows::largeContentPanel, 0},
        {"questions", "ai.reply", "mail", {"[\"Accept?\"]"}, 1, true, &AIActionPanelWindows::questionPanel, 1},
        {"versions", "ai.reply", "mail", {"A\n---VERSION---\nB"}, 2, false, &AIActionPanelWindows::versionPanel, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PanelFixture f;
        f.selection(c.selection);
        for (const QString& a : c.answers) f.provider->answers.append(a);
        f.run(c.id, "replaceClipboard", c.versions, c.ask);
        QPointer<AIInputPanelWindow> panel = (f.panels.*c.panel)();
        ASSERT_TRUE(panel);
        EXPECT_EQ(f.pasteboard->plainText(), c.selection);
        f.notifications.clear();
        f.module->deactivate();
        QTest::qWait(300);
        EXPECT_FALSE((f.panels.*c.panel)());
        EXPECT_FALSE(panel && panel->isVisible());
        EXPECT_EQ(f.pasteboard->plainText(), "user clipboard");
        EXPECT_EQ(f.notifications, (QStringList{"suppress@" + c.selection, "resume@user clipboard"}));
        EXPECT_TRUE(f.pasted.isEmpty());
        EXPECT_EQ(f.provider->prompts.size(), c.prompts);
        f.panels.closeAll(); // ends nothing twice
        EXPECT_EQ(f.notifications.size(), 2);
    }
}

TEST(AIActionPanels, InstructionInputSendsTheTrimmedTextOrCancels) {
    PanelFixture f;
    f.selection("the selection");
    f.provider->answers = {QString("answer")};
    f.run("ai.general", "replaceClipboard");
    AIInputPanelWindow* panel = f.panels.inputPanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    QTest::qWait(700); // the spring from 90 % width settles
    EXPECT_EQ(panel->geometry(), QRect(200, 176, 600, 96));
    PanelFixture::type(panel, "  make it short  ");
    EXPECT_FALSE(f.panels.inputPanel());
    EXPECT_TRUE(panel->isDismissing());
    QTest::qWait(300);
    ASSERT_EQ(f.provider->inputs.size(), 1);
    EXPECT_EQ(f.provider->inputs[0], PromptAssembly::withInstructions("make it short", "the selection"));
    EXPECT_EQ(f.pasted, QStringList{"answer"});

    // Escape runs nothing and gives the clipboard back.
    f.pasteboard->setPlainText("user clipboard");
    f.run("ai.general", "replaceClipboard");
    ASSERT_TRUE(f.panels.inputPanel());
    PanelFixture::type(f.panels.inputPanel(), "ignored", Qt::Key_Escape);
    QTest::qWait(200);
    EXPECT_EQ(f.provider->inputs.size(), 1);
    EXPECT_EQ(f.pasteboard->plainText(), "user clipboard");

    // A second panel replaces the first; empty input is refused unless allowed.
    std::optional<QString> got = "unset";
    f.panels.showInputPanel("A", "p", false, [](auto) {});
    QPointer<AIInputPanelWindow> first = f.panels.inputPanel();
    f.panels.showInputPanel("A", "p", false, [&](std::optional<QString> s) { got = s; });
    EXPECT_NE(f.panels.inputPanel(), first);
    EXPECT_FALSE(first && first->isVisible());
    PanelFixture::type(f.panels.inputPanel(), "  ");
    EXPECT_EQ(got, std::nullopt);
    f.panels.showInputPanel("A", "p", true, [&](std::optional<QString> s) { got = s; });
    PanelFixture::type(f.panels.inputPanel(), "  ");
    EXPECT_EQ(got, QString(""));
}

// A panel replaced before it was answered ends its run as cancelled, once; the run of the new panel is its own.
TEST(AIActionPanels, ReplacedInstructionPanelEndsItsRunAsCancelled) {
    PanelFixture f;
    QList<std::optional<QString>> first, second;
    f.panels.showInputPanel("A", "p", false, [&](std::optional<QString> s) { first.append(s); });
    f.panels.showInputPanel("A", "p", false, [&](std::optional<QString> s) { second.append(s); });
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first[0], std::nullopt);
    EXPECT_TRUE(second.isEmpty());
    PanelFixture::type(f.panels.inputPanel(), "go");
    f.panels.showInputPanel("A", "p", false, [](auto) {}); // replacing an answered panel ends nothing twice
    EXPECT_EQ(first.size(), 1);
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(second[0], QString("go"));

    // Through the module: the replaced run gives the user's clipboard back at once and sends nothing.
    f.panels.closeAll();
    f.pasteboard->setPlainText("user clipboard");
    f.selection("the selection");
    f.run("ai.general", "replaceClipboard");
    ASSERT_TRUE(f.panels.inputPanel());
    EXPECT_EQ(f.pasteboard->plainText(), "the selection");
    f.panels.showInputPanel("B", "p", false, [](auto) {});
    EXPECT_EQ(f.pasteboard->plainText(), "user clipboard");
    QTest::qWait(100);
    EXPECT_TRUE(f.provider->inputs.isEmpty());
}

TEST(AIActionPanels, LargeContentWarningContinuesOrCancels) {
    PanelFixture f;
    f.selection(QString(5001, 'x'));
    f.run("ai.correct", "replaceClipboard");
    AIInputPanelWindow* panel = f.panels.largeContentPanel();
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->findChild<QLabel*>("message")->text(), largeContentMessage(5001));
    EXPECT_EQ(panel->width(), 320);
    EXPECT_EQ(panel->geometry(), warningFrame(screen, panel->height()));
    EXPECT_TRUE(f.provider->inputs.isEmpty());
    QTest::keyClick(panel, Qt::Key_Escape);
    QTest::qWait(200);
    EXPECT_TRUE(f.provider->inputs.isEmpty());
    EXPECT_EQ(f.pasteboard->plainText(), "user clipboard");

    f.run("ai.correct", "replaceClipboard");
    ASSERT_TRUE(f.panels.largeContentPanel());
    PanelFixture::button(f.panels.largeContentPanel(), "Continue")->click();
    QTest::qWait(200);
    EXPECT_EQ(f.provider->inputs.size(), 1);
}

TEST(AIActionPanels, PreviewShowsExplanationAboveAMonospacedResultAndCopies) {
    PanelFixture f;
    f.selection("list files");
    f.provider->answers = {QString("{\"explanation\":\"Lists **all** files\",\"result\":\"ls -la\"}")};
    bool closed = false;
    f.run("ai.terminalCommands", "explainedPreview", 3);
    f.panels.hooks.previewClosed = [&] { closed = true; };
    AIInputPanelWindow* panel = f.panels.previewPanel();
    ASSERT_TRUE(panel);
    auto* result = panel->findChild<AIOutputView*>("result");
    auto* explanation = panel->findChild<AIOutputView*>("explanationText");
    ASSERT_TRUE(result && explanation);
    EXPECT_EQ(result->toPlainText(), "ls -la");
    EXPECT_TRUE(result->font().fixedPitch() || QFontInfo(result->font()).fixedPitch());
    EXPECT_EQ(explanation->toPlainText(), "Lists all files");
    EXPECT_LT(explanation->mapTo(panel, QPoint()).y(), result->mapTo(panel, QPoint()).y());
    EXPECT_EQ(f.pasteboard->plainText(), "ls -la"); // copied before it showed
    bool footer = false;
    for (auto* l : panel->findChildren<QLabel*>()) footer |= l->text().startsWith("Copied to clipboard");
    EXPECT_TRUE(footer);
    EXPECT_EQ(panel->y(), 176);

    f.pasteboard->setPlainText("other");
    PanelFixture::button(panel, "Copy")->click();
    EXPECT_EQ(f.pasteboard->plainText(), "ls -la"); // the explanation is never copied
    EXPECT_FALSE(f.panels.previewPanel());
    EXPECT_TRUE(closed);
}

// A long result stays whole on the screen: the panel ends above the screen's bottom edge (78 % from a top edge 22 %
// down) with its footer in view, the result scrolls inside itself (its page keeps the wheel) rather than past the
// panel's edge, and Escape closes it.
TEST(AIActionPanels, LongPreviewFitsTheScreenAndItsResultScrollsItself) {
    QString longAnswer;
    for (int i = 0; i < 200; ++i) longAnswer += QStringLiteral("Paragraph %1 of the summary.\n\n").arg(i);
    for (bool autoCopy : {false, true}) {
        SCOPED_TRACE(autoCopy ? "auto-copy" : "no auto-copy");
        PanelFixture f;
        f.selection("text");
        f.provider->answers = {longAnswer};
        f.module->autoCopyPreviewOutput = autoCopy;
        f.run("ai.summarize", "showPreview");
        AIInputPanelWindow* panel = f.panels.previewPanel();
        ASSERT_TRUE(panel);
        QTest::qWait(100);
        EXPECT_EQ(panel->height(), 624);
        EXPECT_EQ(panel->y(), 176);
        QLabel* footer = nullptr;
        for (auto* l : panel->findChildren<QLabel*>())
            if (l->text().startsWith("Copied to clipboard")) footer = l;
        EXPECT_EQ(bool(footer), autoCopy);
        if (footer) {
            EXPECT_LE(footer->mapTo(panel, QPoint(0, footer->height())).y(), panel->height());
        }
        auto* result = panel->findChild<AIOutputView*>("result");
        ASSERT_TRUE(result);
        EXPECT_GT(result->contentHeight(), result->height()); // scrolls itself
        EXPECT_EQ(panel->findChild<QScrollArea*>()->verticalScrollBar()->maximum(), 0); // nothing hidden past it
        QTest::keyClick(panel, Qt::Key_Escape);
        EXPECT_FALSE(f.panels.previewPanel());
    }
}

TEST(AIActionPanels, VersionPickerSelectsWithTheMouseAndPastesOrGivesTheClipboardBack) {
    PanelFixture f;
    f.selection("mail");
    f.provider->answers = {QString("one\n---VERSION---\ntwo\n---VERSION---\nthree")};
    f.run("ai.reply", "replaceClipboard", 3);
    AIInputPanelWindow* panel = f.panels.versionPanel();
    ASSERT_TRUE(panel);
    auto* use = panel->findChild<QPushButton*>("use");
    auto* copy = panel->findChild<QPushButton*>("copy");
    EXPECT_FALSE(use->isEnabled());
    EXPECT_TRUE(copy->isHidden());
    QTest::keyClick(panel, Qt::Key_Return); // nothing chosen yet
    EXPECT_TRUE(f.panels.versionPanel());

    QWidget* card = panel->findChild<QWidget*>("version1");
    ASSERT_TRUE(card);
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_TRUE(use->isEnabled());
    copy->click();
    EXPECT_EQ(f.pasteboard->plainText(), "two");
    EXPECT_TRUE(f.panels.versionPanel()); // Copy keeps the picker open
    QTest::keyClick(panel, Qt::Key_Return);
    EXPECT_FALSE(f.panels.versionPanel());
    QTest::qWait(300);
    EXPECT_EQ(f.pasted, QStringList{"two"});
    EXPECT_EQ(f.pasteboard->plainText(), "user clipboard"); // given back after the paste

    // Cancel after an action on a selection gives the user's clipboard back too.
    f.provider->answers = {QString("a\n---VERSION---\nb")};
    f.run("ai.reply", "replaceClipboard", 2);
    ASSERT_TRUE(f.panels.versionPanel());
    EXPECT_EQ(f.pasteboard->plainText(), "mail");
    PanelFixture::button(f.panels.versionPanel(), "Cancel")->click();
    EXPECT_EQ(f.pasteboard->plainText(), "user clipboard");
    EXPECT_EQ(f.pasted.size(), 1);
}

// Cards that scroll show a slim bar, not the style's wide one, and the footer stays in view.
TEST(AIActionPanels, TallVersionListScrollsWithASlimBarAndKeepsTheFooterInView) {
    PanelFixture f;
    f.selection("mail");
    QStringList versions;
    for (int i = 0; i < 5; ++i) versions.append(QString(40, '\n').replace("\n", QStringLiteral("line %1\n\n").arg(i)));
    f.provider->answers = {versions.join("\n---VERSION---\n")};
    f.run("ai.reply", "replaceClipboard", 5);
    AIInputPanelWindow* panel = f.panels.versionPanel();
    ASSERT_TRUE(panel);
    QTest::qWait(50);
    EXPECT_LE(panel->height(), 640);
    auto* use = panel->findChild<QPushButton*>("use");
    EXPECT_LE(use->mapTo(panel, QPoint(0, use->height())).y(), panel->height());
    QScrollBar* bar = panel->findChild<QScrollArea*>()->verticalScrollBar();
    EXPECT_GT(bar->maximum(), 0); // the cards scroll
    EXPECT_TRUE(bar->isVisible());
    EXPECT_LE(bar->width(), HaldenScroller::extent);
}

// A version the user copied in the picker is what they want on the clipboard: Cancel leaves it there.
TEST(AIActionPanels, CopyThenCancelKeepsTheCopiedVersion) {
    PanelFixture f;
    f.selection("mail");
    f.provider->answers = {QString("one\n---VERSION---\ntwo")};
    f.run("ai.reply", "replaceClipboard", 2);
    AIInputPanelWindow* panel = f.panels.versionPanel();
    ASSERT_TRUE(panel);
    QTest::mouseClick(panel->findChild<QWidget*>("version1"), Qt::LeftButton, {}, QPoint(4, 4));
    panel->findChild<QPushButton*>("copy")->click();
    PanelFixture::button(panel, "Cancel")->click();
    EXPECT_FALSE(f.panels.versionPanel());
    QTest::qWait(50);
    EXPECT_EQ(f.pasteboard->plainText(), "two");
    EXPECT_TRUE(f.pasted.isEmpty());
}

// Choosing a card must not make the list taller than the panel fitted to it (the card's check mark once did,
// and a scroll bar appeared over the cards).
TEST(AIActionPanels, ChosenVersionStillFitsThePickerWithoutAScrollBar) {
    PanelFixture f;
    f.selection("mail");
    f.provider->answers = {QString("Hi Anna,\n\nYes.\n---VERSION---\nHello Anna,\n\nSure.\n---VERSION---\nDear Anna,\n\nFine.")};
    f.run("ai.reply", "replaceClipboard", 3);
    AIInputPanelWindow* panel = f.panels.versionPanel();
    ASSERT_TRUE(panel);
    QTest::qWait(100);
    auto* scroll = panel->findChild<QScrollArea*>();
    ASSERT_TRUE(scroll);
    QScrollBar* bar = scroll->verticalScrollBar();
    EXPECT_EQ(bar->maximum(), 0);
    for (const char* card : {"version1", "version2"}) {
        QTest::mouseClick(panel->findChild<QWidget*>(card), Qt::LeftButton, {}, QPoint(4, 4));
        QTest::qWait(100);
        EXPECT_EQ(bar->maximum(), 0) << card;
        EXPECT_FALSE(bar->isVisible()) << card;
        auto* use = panel->findChild<QPushButton*>("use");
        EXPECT_LE(use->mapTo(panel, QPoint(0, use->height())).y(), panel->height()) << card;
    }
}

TEST(AIActionPanels, QuestionsAskedInTurnFoldIntoTheFinalPrompt) {
    PanelFixture f;
    f.selection("mail text");
    f.provider->answers = {QString("```json\n[\"Accept?\",\"When?\",\"Anything else?\"]\n```"), QString("reply")};
    f.run("ai.reply", "replaceClipboard", 1, true);
    ASSERT_EQ(f.provider->prompts.size(), 1);
    EXPECT_TRUE(f.provider->prompts[0].endsWith(questionInstruction()));
    QStringList counters;
    for (const QString& answer : {QString(" Yes "), QString(""), QString("skip")}) {
        AIInputPanelWindow* panel = f.panels.questionPanel();
        ASSERT_TRUE(panel);
        counters.append(panel->findChild<QLabel*>("counter")->text());
        if (answer == "skip") PanelFixture::button(panel, "Skip")->click();
        else PanelFixture::type(panel, answer);
    }
    QTest::qWait(300);
    EXPECT_EQ(counters, (QStringList{"Question 1 of 3", "Question 2 of 3", "Question 3 of 3"}));
    ASSERT_EQ(f.provider->prompts.size(), 2);
    EXPECT_TRUE(f.provider->prompts[1].endsWith(requirementsBlock({{"Accept?", "Yes"}, {"When?", "No preference"}})));
    EXPECT_EQ(f.provider->inputs[1], "mail text");
    EXPECT_EQ(f.pasted, QStringList{"reply"});
}

TEST(AIActionPanels, NoQuestionsOrAFailedQuestionRequest) {
    PanelFixture f;
    f.selection("text");
    f.provider->answers = {QString("[]"), QString("result")};
    f.run("ai.reply", "replaceClipboard", 1, true);
    QTest::qWait(200);
    EXPECT_FALSE(f.panels.questionPanel());
    ASSERT_EQ(f.provider->prompts.size(), 2);
    EXPECT_FALSE(f.provider->prompts[1].contains("User requirements"));

    PanelFixture g;
    g.selection("text");
    g.provider->answers = {std::unexpected(AIFailure(AIProviderError{AIProviderError::Case::unauthorized, {}}))};
    g.run("ai.reply", "replaceClipboard", 1, true);
    QTest::qWait(200);
    EXPECT_FALSE(g.panels.questionPanel());
    EXPECT_EQ(g.provider->prompts.size(), 1);
    EXPECT_EQ(g.pasteboard->plainText(), "user clipboard");
}

} // namespace
