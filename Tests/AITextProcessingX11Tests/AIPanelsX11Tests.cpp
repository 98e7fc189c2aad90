#include "AITextProcessing/AITextProcessingModule.h"
#include "AITextProcessing/ProcessingHUD.h"
#include "AITextProcessing/UI/AIActionPanelWindows.h"
#include "AITextProcessing/UI/AIInputPanelWindow.h"
#include "CommandPalette/Views/AIOutputView.h"
#include "Platform/Linux/QtPasteboard.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/X11/X11ActiveWindowInfo.h"
#include "Platform/X11/X11KeyPoster.h"
#include "Platform/X11/X11Windows.h"

#include "Support/OpenboxSession.h"
#include "Support/TestFolders.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include "X11Desktop.h"

#include <gtest/gtest.h>

namespace {

class AnsweringProvider : public AIChatProvider {
public:
    AIRequest complete(const QString& systemPrompt, const QString& userContent, AIProgress, AICompletion done) override {
        prompts.append(systemPrompt);
        inputs.append(userContent);
        const QString a = answers.isEmpty() ? answer : answers.takeFirst();
        QTimer::singleShot(0, [a, done] { done(a); });
        return makeAIRequest();
    }
    AIRequest completeChat(const QString&, const AIChatMessages&, AICompletion done) override {
        done(QString());
        return makeAIRequest();
    }
    QString model() const override { return "m"; }
    QString answer;                 // when `answers` has run out
    QStringList answers, prompts, inputs;
};

// The panels on a real display with a window manager, against a target program in another process.
// One window manager for all of them, as on a desktop: a window manager started anew for each test focuses the
// first window with a time older than the last focus change, which the X server ignores.
class AIPanelsX11 : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!hasDisplay()) return;
        wm = new OpenboxSession;
        managesWindows = wm->start();
    }
    static void TearDownTestSuite() {
        delete std::exchange(wm, nullptr);
    }
    static bool hasDisplay() {
        return !qEnvironmentVariableIsEmpty("DISPLAY") && QGuiApplication::platformName() == QLatin1String("xcb");
    }
    static void stop(QProcess& p) {
        if (p.state() == QProcess::NotRunning) return;
        p.terminate();
        if (!p.waitForFinished(2000)) p.kill();
        p.waitForFinished(2000);
    }
    void SetUp() override {
        if (!hasDisplay()) GTEST_SKIP() << "needs an X display";
        ASSERT_TRUE(wm && managesWindows) << "openbox does not manage windows";
        PlatformRegistry::shared().set<PanelWindowing>(std::make_shared<X11Windows>());
        AITextProcessingModule::Services s;
        s.pasteboard = pasteboard;
        s.keyPoster = keys;
        s.windows = windows;
        s.hud = &hud;
        s.panels = &panels;
        s.post = [](const QString&) {};
        // On a heavily loaded machine the window manager can take longer than a desktop's usual wait to give
        // the target the keyboard back, and the target longer to read the pasted data; both waits end as soon
        // as that happened.
        s.activationWaitMs = 5000;
        s.restoreAfterPasteMaxMs = 5000;
        module = std::make_unique<AITextProcessingModule>(s);
        module->providers.provider = provider;
        panels.attach(module.get(), pasteboard, &hud);
    }
    void TearDown() override {
        panels.closeAll();
        PlatformRegistry::shared().reset<PanelWindowing>();
        stop(target);
    }
    void startTarget(const QString& text) {
        stop(target);
        output.clear();
        target.start(QStringLiteral(AI_TARGET_APP), {text});
        ASSERT_TRUE(target.waitForStarted(5000));
        ASSERT_TRUE(waitUntil([&] { return targetActive(); }, 5000)) << [&] {
            auto front = windows->frontmostApplication();
            return std::to_string(target.processId()) + " front " +
                   (front && *front ? std::to_string((*front)->pid) : std::string("none")) + " active window " +
                   std::to_string(X11Desktop::activeWindow()) + " target window " +
                   std::to_string(X11Desktop::windowOfProcess(target.processId()));
        }();
        QTest::qWait(200);
    }
    QString lastTargetText() {
        output += target.readAllStandardOutput();
        QString last;
        for (const QByteArray& line : output.split('\n'))
            if (line.startsWith("TEXT:")) last = QString::fromUtf8(line.mid(5));
        return last;
    }
    void run(const QString& id, bool promptForInput, int versions, bool askQuestions = false,
             const QString& outputMode = "replaceClipboard") {
        CustomAIAction a;
        a.id = id;
        a.displayName = "Action";
        a.systemPrompt = "Do it.";
        a.promptForInput = promptForInput;
        a.numberOfVersions = versions;
        a.askQuestions = askQuestions;
        a.outputMode = outputMode;
        module->customActions = {a};
        module->handleShortcut(id);
    }
    // Keys typed through the X server, so they reach whichever window has the keyboard focus.
    static void press(std::initializer_list<unsigned long> keysyms) {
        X11Desktop::fakeKeys(keysyms, true);
        X11Desktop::fakeKeys(keysyms, false);
        QTest::qWait(30);
    }
    static void typeText(const QString& text) {
        for (QChar c : text) press({c.unicode()}); // lower-case letters and spaces are their own keysyms
    }
    // The X server sends the keys to the panel, and the window manager has settled on it. The toolkit counts the
    // panel active a moment earlier, as soon as its own activation request comes back, and keys typed through the
    // server then still reach the window that had them; the manager can also move a focus it did not give.
    static bool takesKeys(QWidget* panel) {
        return panel && panel->isActiveWindow() && X11Desktop::inputFocus() == panel->winId() &&
               X11Desktop::activeWindow() == panel->winId();
    }
    // The answer shown in the preview of a summary (not copied), drawn by the answer engine, the preview taking keys.
    void showAnswerInThePreview(const QString& answer, AIOutputView*& result) {
        ASSERT_NO_FATAL_FAILURE(startTarget("a long article"));
        module->autoCopyPreviewOutput = false;
        provider->answer = answer;
        run("ai.summarize", false, 1, false, "showPreview");
        ASSERT_TRUE(waitUntil([&] { return takesKeys(panels.previewPanel()); }, 5000));
        result = panels.previewPanel()->findChild<AIOutputView*>("result");
        ASSERT_TRUE(result);
        ASSERT_TRUE(waitUntil([&] { return result->contentHeight() > 0; }, 30000)) << "the answer never drew";
        ASSERT_TRUE(result->usesWebEngine());
    }
    // The target started last has the focus (not the window of one that is going away).
    bool targetActive() {
        auto front = windows->frontmostApplication();
        return front && *front && (*front)->pid == target.processId();
    }
    // Once the target has the keyboard again, Ctrl+V there shows what the clipboard holds for other programs.
    QString pasteIntoTarget() {
        if (!waitUntil([&] { return targetActive(); }, 3000)) return "<target not active>";
        QTest::qWait(300);
        press({X11Desktop::controlL, X11Desktop::letterV});
        waitUntil([&] { return !lastTargetText().isEmpty(); }, 3000);
        return lastTargetText();
    }

    static inline OpenboxSession* wm = nullptr;
    static inline bool managesWindows = false;
    QProcess target;
    QByteArray output;
    std::shared_ptr<QtPasteboard> pasteboard = std::make_shared<QtPasteboard>();
    std::shared_ptr<X11KeyPoster> keys = std::make_shared<X11KeyPoster>();
    std::shared_ptr<X11ActiveWindowInfo> windows = std::make_shared<X11ActiveWindowInfo>();
    std::shared_ptr<AnsweringProvider> provider = std::make_shared<AnsweringProvider>();
    ProcessingHUD hud;
    AIActionPanelWindows panels;
    std::unique_ptr<AITextProcessingModule> module;
};

TEST_F(AIPanelsX11, InstructionPanelTakesTheKeyboardAndTheAnswerLandsInTheTarget) {
    ASSERT_NO_FATAL_FAILURE(startTarget("draft text"));
    provider->answer = "Answer text";
    run("ai.general", true, 1);
    ASSERT_TRUE(waitUntil([&] { return takesKeys(panels.inputPanel()); }, 5000));
    auto* field = panels.inputPanel()->findChild<QLineEdit*>("field");
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->hasFocus());
    QTest::keyClicks(field, "polish it");
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return !provider->inputs.isEmpty(); }, 5000));
    EXPECT_TRUE(provider->inputs.first().contains("polish it"));
    EXPECT_TRUE(provider->inputs.first().contains("draft text"));
    EXPECT_TRUE(waitUntil([&] { return lastTargetText() == "Answer text"; }, 5000)) << lastTargetText().toStdString();
}

// Each panel that takes keys is on every desktop, above the others, and the window manager made it active.
TEST_F(AIPanelsX11, PanelsAreStickyAboveAndActive) {
    struct Case {
        const char* label;
        const char* id;
        bool prompt;
        int versions;
        AIInputPanelWindow* (AIActionPanelWindows::*panel)() const;
    };
    const Case cases[] = {
        {"instruction", "ai.general", true, 1, &AIActionPanelWindows::inputPanel},
        {"versions", "ai.reply", false, 2, &AIActionPanelWindows::versionPanel},
    };
    ASSERT_NO_FATAL_FAILURE(startTarget("some text"));
    provider->answer = "First\n---VERSION---\nSecond";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        run(c.id, c.prompt, c.versions);
        ASSERT_TRUE(waitUntil([&] { return (panels.*c.panel)() && (panels.*c.panel)()->isActiveWindow(); }, 5000));
        const unsigned long window = (panels.*c.panel)()->winId();
        std::vector<std::string> states;
        auto has = [&](const char* name) { return std::find(states.begin(), states.end(), name) != states.end(); };
        EXPECT_TRUE(waitUntil([&] {
            states = X11Desktop::windowStates(window);
            return has("_NET_WM_STATE_ABOVE") && has("_NET_WM_STATE_SKIP_TASKBAR");
        }, 3000)) << [&] { std::string all; for (const auto& s : states) all += s + " "; return all; }();
        // Openbox keeps a sticky window as one on every desktop rather than listing the sticky state.
        EXPECT_TRUE(waitUntil([&] { return X11Desktop::windowDesktop(window) == 0xFFFFFFFFl; }, 3000))
            << X11Desktop::windowDesktop(window);
        EXPECT_TRUE(waitUntil([&] { return X11Desktop::activeWindow() == window; }, 2000));
        // Escape ends each run the way the user would, giving the target its clipboard and focus back.
        QTest::keyClick((panels.*c.panel)(), Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !(panels.*c.panel)(); }, 2000));
        QTest::qWait(300);
    }
}

TEST_F(AIPanelsX11, VersionPickedWithTheMouseIsPasted) {
    ASSERT_NO_FATAL_FAILURE(startTarget("the mail"));
    provider->answer = "First\n---VERSION---\nSecond";
    run("ai.reply", false, 2);
    ASSERT_TRUE(waitUntil([&] { return panels.versionPanel() && panels.versionPanel()->isVisible(); }, 5000));
    QTest::qWait(700);
    QWidget* card = panels.versionPanel()->findChild<QWidget*>("version1");
    ASSERT_TRUE(card);
    QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(6, 6));
    panels.versionPanel()->findChild<QPushButton*>("use")->click();
    EXPECT_TRUE(waitUntil([&] { return lastTargetText() == "Second"; }, 5000)) << lastTargetText().toStdString();
}

// Escape takes nothing further: no request, and the target gets its keyboard and the user's clipboard back.
TEST_F(AIPanelsX11, EscapeOnTheInstructionPanelRunsNothingAndGivesTheClipboardBack) {
    pasteboard->setPlainText("user clipboard");
    ASSERT_NO_FATAL_FAILURE(startTarget("draft text"));
    run("ai.general", true, 1);
    ASSERT_TRUE(waitUntil([&] { return takesKeys(panels.inputPanel()); }, 5000));
    typeText("never sent");
    press({X11Desktop::escapeKey});
    ASSERT_TRUE(waitUntil([&] { return !panels.inputPanel(); }, 2000));
    EXPECT_EQ(pasteIntoTarget(), "user clipboard");
    EXPECT_TRUE(provider->inputs.isEmpty());
}

TEST_F(AIPanelsX11, QuestionsAnsweredInTurnOnScreen) {
    ASSERT_NO_FATAL_FAILURE(startTarget("the invitation"));
    provider->answers = {"[\"Accept the invitation?\", \"Which day suits?\"]"};
    provider->answer = "Reply text";
    run("ai.reply", false, 1, true);
    QStringList counters;
    for (const char* answer : {"yes", "monday"}) {
        ASSERT_TRUE(waitUntil([&] { return takesKeys(panels.questionPanel()); }, 5000))
            << answer;
        counters.append(panels.questionPanel()->findChild<QLabel*>("counter")->text());
        typeText(answer);
        press({X11Desktop::returnKey});
        ASSERT_TRUE(waitUntil([&] { return !panels.questionPanel() || !panels.questionPanel()->isVisible() ||
                                           panels.questionPanel()->findChild<QLabel*>("counter")->text() != counters.last(); },
                              3000));
    }
    EXPECT_EQ(counters, (QStringList{"Question 1 of 2", "Question 2 of 2"}));
    EXPECT_TRUE(waitUntil([&] { return lastTargetText() == "Reply text"; }, 5000)) << lastTargetText().toStdString();
    ASSERT_EQ(provider->prompts.size(), 2);
    EXPECT_TRUE(provider->prompts[1].endsWith(QString::fromUtf8("- Accept the invitation? \u2192 yes\n"
                                                                "- Which day suits? \u2192 monday")));
    EXPECT_EQ(provider->inputs[1], "the invitation") << provider->inputs.join("|").toStdString();
}

// "Copy" puts the chosen version on the clipboard for good: "Cancel" afterwards pastes nothing and keeps it there.
TEST_F(AIPanelsX11, CopyThenCancelKeepsTheVersionOnTheClipboard) {
    pasteboard->setPlainText("user clipboard");
    ASSERT_NO_FATAL_FAILURE(startTarget("the mail"));
    provider->answer = "First\n---VERSION---\nSecond";
    run("ai.reply", false, 2);
    ASSERT_TRUE(waitUntil([&] { return panels.versionPanel() && panels.versionPanel()->isActiveWindow(); }, 5000));
    QTest::qWait(500);
    QTest::mouseClick(panels.versionPanel()->findChild<QWidget*>("version1"), Qt::LeftButton, {}, QPoint(6, 6));
    panels.versionPanel()->findChild<QPushButton*>("copy")->click();
    QPushButton* cancel = nullptr;
    for (auto* b : panels.versionPanel()->findChildren<QPushButton*>())
        if (b->text() == "Cancel") cancel = b;
    ASSERT_TRUE(cancel);
    cancel->click();
    ASSERT_TRUE(waitUntil([&] { return !panels.versionPanel(); }, 2000));
    QTest::qWait(300);
    EXPECT_TRUE(lastTargetText().isEmpty()) << "pasted: " << lastTargetText().toStdString();
    EXPECT_EQ(pasteIntoTarget(), "Second");
}

// The preview takes the keyboard and gives it back when it closes, so Escape and Ctrl+V paste what the clipboard
// holds: the answer when it was copied (automatically or with "Copy"), else the user's own clipboard.
TEST_F(AIPanelsX11, PreviewClosesBackToTheTargetWithTheRightClipboard) {
    struct Case {
        const char* label;
        bool autoCopy;
        bool copyButton;
        QString pasted;
    };
    const Case cases[] = {
        {"auto-copy, Escape", true, false, "Summary text"},
        {"no auto-copy, Escape", false, false, "user clipboard"},
        {"no auto-copy, Copy", false, true, "Summary text"},
    };
    provider->answer = "Summary text";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        pasteboard->setPlainText("user clipboard");
        ASSERT_NO_FATAL_FAILURE(startTarget("a long article"));
        module->autoCopyPreviewOutput = c.autoCopy;
        run("ai.summarize", false, 1, false, "showPreview");
        ASSERT_TRUE(waitUntil([&] { return takesKeys(panels.previewPanel()); }, 5000));
        bool footer = false;
        for (auto* l : panels.previewPanel()->findChildren<QLabel*>()) footer |= l->text().startsWith("Copied to clipboard");
        EXPECT_EQ(footer, c.autoCopy);
        if (c.copyButton) {
            for (auto* b : panels.previewPanel()->findChildren<QPushButton*>())
                if (b->text() == "Copy") b->click();
        } else {
            press({X11Desktop::escapeKey});
        }
        ASSERT_TRUE(waitUntil([&] { return !panels.previewPanel(); }, 2000));
        EXPECT_EQ(pasteIntoTarget(), c.pasted);
    }
}

// Escape closes the preview wherever the pointer is. The answer's page is a window of another program inside the
// panel, and the X server sends the keys to the window under the pointer when it lies inside the focused one.
TEST_F(AIPanelsX11, EscapeClosesThePreviewWithThePointerOverTheAnswer) {
    AIOutputView* result = nullptr;
    ASSERT_NO_FATAL_FAILURE(showAnswerInThePreview("Summary text", result));
    const QPoint over = result->mapToGlobal(result->rect().center());
    X11Desktop::movePointer(over.x(), over.y());
    press({X11Desktop::escapeKey});
    EXPECT_TRUE(waitUntil([&] { return !panels.previewPanel(); }, 5000)) << "Escape went to the answer's page";
}

// The answer's page never takes the keyboard: Ctrl+C in the preview copies the part of the answer selected in it,
// not the whole answer.
TEST_F(AIPanelsX11, CtrlCInThePreviewCopiesThePartSelectedInTheAnswer) {
    pasteboard->setPlainText("user clipboard");
    AIOutputView* result = nullptr;
    ASSERT_NO_FATAL_FAILURE(showAnswerInThePreview("The answer is **forty-two** in the end.", result));
    auto eval = [&](const QString& script) {
        QVariant value;
        bool done = false;
        result->inspectPage(script, [&](const QVariant& v) { value = v, done = true; });
        waitUntil([&] { return done; }, 10000);
        return value.toString();
    };

    ASSERT_EQ(eval("getSelection().selectAllChildren(document.querySelector('#content strong')); getSelection().toString()"),
              "forty-two");
    press({X11Desktop::controlL, X11Desktop::letterC});
    EXPECT_TRUE(waitUntil([&] { return pasteboard->plainText() == "forty-two"; }, 5000)) << pasteboard->plainText().toStdString();
    EXPECT_TRUE(takesKeys(panels.previewPanel()));
}

// Activation says the target is ready only once the keys go there: the window manager's active window alone can
// still name a window the keyboard has left (here the manager is stopped and the focus moved without it), and an
// answer pasted then went to another window.
TEST_F(AIPanelsX11, ActivationWaitsUntilTheKeysGoToTheTarget) {
    ASSERT_NO_FATAL_FAILURE(startTarget("text"));
    const unsigned long targetWindow = X11Desktop::windowOfProcess(target.processId());
    ASSERT_TRUE(targetWindow);
    QWidget elsewhere;
    elsewhere.setGeometry(700, 500, 200, 100);
    elsewhere.show();
    ASSERT_TRUE(waitUntil([&] { return elsewhere.isActiveWindow(); }, 5000));
    ASSERT_TRUE(*windows->activateWindow(targetWindow, 5000));
    EXPECT_EQ(X11Desktop::inputFocus(), targetWindow);

    wm->pause();
    X11Desktop::setInputFocus(elsewhere.winId());
    ASSERT_EQ(X11Desktop::activeWindow(), targetWindow); // what the stopped manager still says
    const auto stale = windows->activateWindow(targetWindow, 300);
    wm->resume();
    ASSERT_TRUE(stale);
    EXPECT_FALSE(*stale) << "called ready while the keys went to another window";

    ASSERT_TRUE(*windows->activateWindow(targetWindow, 5000));
    EXPECT_EQ(X11Desktop::inputFocus(), targetWindow);
    press({X11Desktop::letterR});
    EXPECT_TRUE(waitUntil([&] { return lastTargetText() == "r"; }, 5000)) << lastTargetText().toStdString();
}

// A large selection asks first: the warning takes the keyboard from the target, and the target gets it back whichever
// way the user answers. Escape sends nothing and gives the user's clipboard back (Ctrl+V in the target shows it);
// Return sends the whole selection and the answer replaces it.
TEST_F(AIPanelsX11, LargeSelectionWarningTakesTheKeyboardAndEitherAnswerReturnsToTheTarget) {
    const struct {
        const char* label;
        unsigned long key;
        const char* targetText; // after the way out (and, for Escape, Ctrl+V)
    } cases[] = {
        {"Escape", X11Desktop::escapeKey, "user clipboard"},
        {"Return", X11Desktop::returnKey, "short answer"},
    };
    provider->answer = "short answer";
    const QString selection = QString(5000, 'x') + QStringLiteral("y");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        pasteboard->setPlainText("user clipboard");
        provider->inputs.clear();
        ASSERT_NO_FATAL_FAILURE(startTarget(selection));
        run("ai.correct", false, 1);
        ASSERT_TRUE(waitUntil([&] { return takesKeys(panels.largeContentPanel()); }, 5000));
        EXPECT_TRUE(panels.largeContentPanel()->findChild<QLabel*>("message")->text().startsWith(
            QLocale().toString(5001)));
        press({c.key});
        ASSERT_TRUE(waitUntil([&] { return !panels.largeContentPanel() && targetActive(); }, 5000));
        if (c.key == X11Desktop::escapeKey) {
            EXPECT_TRUE(provider->inputs.isEmpty());
            EXPECT_EQ(pasteIntoTarget(), c.targetText);
        } else {
            ASSERT_TRUE(waitUntil([&] { return !provider->inputs.isEmpty(); }, 5000));
            EXPECT_EQ(provider->inputs.first(), selection);
            EXPECT_TRUE(waitUntil([&] { return lastTargetText() == c.targetText; }, 5000))
                << lastTargetText().toStdString();
        }
    }
}

} // namespace
