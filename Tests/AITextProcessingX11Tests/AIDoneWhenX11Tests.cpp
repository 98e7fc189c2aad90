// The AI panels as a person uses them: real keys through the X server (so they reach whatever window has the
// focus), a window manager, and a target program in another process holding the selection.
#include "AITextProcessing/AITextProcessingModule.h"
#include "AITextProcessing/ProcessingHUD.h"
#include "AITextProcessing/UI/AIActionPanelWindows.h"
#include "AITextProcessing/UI/AIInputPanelWindow.h"
#include "Platform/Linux/QtPasteboard.h"
#include "Platform/PlatformRegistry.h"
#include "Platform/X11/X11ActiveWindowInfo.h"
#include "Platform/X11/X11KeyPoster.h"
#include "Platform/X11/X11Windows.h"

#include "Support/TestFolders.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "X11Desktop.h"

#include <gtest/gtest.h>

namespace {

constexpr unsigned long escapeKey = 0xff1b, letterV = 0x76;

// Answers the question request with two questions and every other request with `answer`.
class QuestioningProvider : public AIChatProvider {
public:
    AIRequest complete(const QString& systemPrompt, const QString&, AIProgress, AICompletion done) override {
        prompts.append(systemPrompt);
        // Questions are recognised by a phrase in the system prompt, so a change to that wording
        // in the module must be made here too. The reply is picked now, and a later change to
        // `answer` does not alter a request under way.
        const QString a = systemPrompt.contains("Maximum 4 questions.") ? QString(R"(["When?","Where?"])") : answer;
        // The reply comes from the event loop, after the caller has its AIRequest back, as a reply
        // from a network would.
        QTimer::singleShot(0, [a, done] { done(a); });
        return makeAIRequest();
    }
    AIRequest completeChat(const QString&, const AIChatMessages&, AICompletion done) override {
        done(QString());
        return makeAIRequest();
    }
    QString model() const override { return "m"; }
    QString answer;
    QStringList prompts;
};

class AIDoneWhenX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display";
        wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        ASSERT_TRUE(wm.waitForStarted(5000));
        // A started process is not yet a window manager in charge: focus and activation work only
        // once it has announced itself on the display.
        ASSERT_TRUE(waitUntil([&] { return X11Desktop::windowManagerRuns(); }, 5000));
        // The registry is shared by the whole process, so TearDown takes this entry out again.
        PlatformRegistry::shared().set<PanelWindowing>(std::make_shared<X11Windows>());
        AITextProcessingModule::Services s;
        s.pasteboard = pasteboard;
        s.keyPoster = keys;
        s.windows = windows;
        s.hud = &hud;
        s.panels = &panels;
        s.post = [](const QString&) {};
        module = std::make_unique<AITextProcessingModule>(s);
        module->providers.provider = provider;
        panels.attach(module.get(), pasteboard, &hud);
    }
    // Runs after a skipped or failed SetUp as well, when the processes may not have started and
    // `module` may be null.
    void TearDown() override {
        panels.closeAll();
        PlatformRegistry::shared().reset<PanelWindowing>();
        // The target goes first, while its window manager still runs. Each gets 2 s to end by
        // itself before it is killed, and the last wait collects it before its QProcess is
        // destroyed.
        for (QProcess* p : {&target, &wm})
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(2000)) p->kill();
                p->waitForFinished(2000);
            }
    }
    bool targetActive() {
        // An empty result at either level, outer or inner, counts as not active, so this can be
        // polled while the focus is moving.
        auto active = windows->activeWindow();
        return active && *active && (*active)->className.contains(QLatin1String("AITargetApp"), Qt::CaseInsensitive);
    }
    void startTarget(const QString& text) {
        target.start(QStringLiteral(AI_TARGET_APP), {text});
        ASSERT_TRUE(target.waitForStarted(5000));
        ASSERT_TRUE(waitUntil([&] { return targetActive(); }, 5000));
        QTest::qWait(200);
    }
    QString lastTargetText() {
        // Reading drains the pipe, so the output is kept from call to call. A line that arrives in
        // two pieces is whole again at the next poll, and the newest TEXT: line wins; before the
        // first one the result is a null string.
        output += target.readAllStandardOutput();
        QString last;
        for (const QByteArray& line : output.split('\n'))
            if (line.startsWith("TEXT:")) last = QString::fromUtf8(line.mid(5));
        return last;
    }
    // Keys pressed on the keyboard: lower-case letters and spaces, then Return.
    static void typeLine(const QString& text) {
        for (QChar c : text) {
            // For these characters the X keysym equals the character code ('a' is 0x61 in both),
            // so no table is needed.
            X11Desktop::fakeKeys({c.unicode()}, true);
            X11Desktop::fakeKeys({c.unicode()}, false);
        }
        press(X11Desktop::returnKey);
    }
    static void press(unsigned long keysym) {
        X11Desktop::fakeKeys({keysym}, true);
        X11Desktop::fakeKeys({keysym}, false);
        // Waiting runs the event loop, which lets a panel in this process handle the key before
        // the next one is sent.
        QTest::qWait(50);
    }
    static void pasteKeys() {
        // Control is listed first going down and last coming up, so V is pressed and released with
        // Control held.
        X11Desktop::fakeKeys({X11Desktop::controlL, letterV}, true);
        X11Desktop::fakeKeys({letterV, X11Desktop::controlL}, false);
    }
    // Takes the action by value and fills in name and prompt; the caller sets the id and the
    // options under test. The list is replaced, so the shortcut can find this action alone.
    void run(CustomAIAction a) {
        a.displayName = "Action";
        a.systemPrompt = "Do it.";
        module->customActions = {a};
        module->handleShortcut(a.id);
    }
    // A null panel gives false, so callers can poll before the panel exists.
    static bool shownAndActive(AIInputPanelWindow* panel) { return panel && panel->isVisible() && panel->isActiveWindow(); }

    QProcess wm, target;
    QByteArray output;
    std::shared_ptr<QtPasteboard> pasteboard = std::make_shared<QtPasteboard>();
    std::shared_ptr<X11KeyPoster> keys = std::make_shared<X11KeyPoster>();
    std::shared_ptr<X11ActiveWindowInfo> windows = std::make_shared<X11ActiveWindowInfo>();
    std::shared_ptr<QuestioningProvider> provider = std::make_shared<QuestioningProvider>();
    ProcessingHUD hud;
    AIActionPanelWindows panels;
    // Declared last and so destroyed first, while the HUD and panels it was given pointers to
    // still exist.
    std::unique_ptr<AITextProcessingModule> module;
};

// Both questions answered by typing into the question bars in turn; the chosen version replaces the selection.
TEST_F(AIDoneWhenX11, QuestionsAnsweredOnScreenThenTheChosenVersionIsPasted) {
    // The target must be in front with its text before the action runs, since the action works on
    // the selection there.
    startTarget("can we meet");
    provider->answer = "First reply\n---VERSION---\nSecond reply\n---VERSION---\nThird reply";
    CustomAIAction reply;
    reply.id = "ai.respondToEmail";
    reply.askQuestions = true;
    reply.numberOfVersions = 3;
    run(reply);
    const char* expected[][2] = {{"Question 1 of 2", "tuesday"}, {"Question 2 of 2", "at home"}};
    for (const auto& [counter, answer] : expected) {
        SCOPED_TRACE(counter);
        ASSERT_TRUE(waitUntil([&] {
            // The counter is checked as well as the focus: a panel still showing question 1 would
            // otherwise receive the second answer.
            return shownAndActive(panels.questionPanel()) &&
                   panels.questionPanel()->findChild<QLabel*>("counter")->text() == QLatin1String(counter);
        }, 5000));
        QTest::qWait(200);
        typeLine(answer);
    }
    ASSERT_TRUE(waitUntil([&] { return shownAndActive(panels.versionPanel()); }, 5000));
    // The first prompt asked for the questions; the last one carries the answers.
    EXPECT_TRUE(provider->prompts.last().contains(QString::fromUtf8("- When? \u2192 tuesday\n- Where? \u2192 at home")))
        << provider->prompts.last().toStdString();
    QTest::qWait(500);
    // Cards are numbered from 0, so "version1" is the second reply.
    QTest::mouseClick(panels.versionPanel()->findChild<QWidget*>("version1"), Qt::LeftButton, {}, QPoint(6, 6));
    press(X11Desktop::returnKey);
    EXPECT_TRUE(waitUntil([&] { return lastTargetText() == "Second reply"; }, 5000)) << lastTargetText().toStdString();
}

// The preview copied its answer already; Escape closes it and gives the target the keyboard, so Ctrl+V pastes.
TEST_F(AIDoneWhenX11, PreviewEscapeThenCtrlVPastesTheAnswerInTheTarget) {
    startTarget("a long report");
    provider->answer = "**Point** one, point two"; // one line: the target prints its text line by line
    module->autoCopyPreviewOutput = true;
    CustomAIAction summarize;
    summarize.id = "ai.summarize";
    summarize.outputMode = "showPreview";
    run(summarize);
    ASSERT_TRUE(waitUntil([&] { return shownAndActive(panels.previewPanel()); }, 5000));
    // The clipboard holds the answer as the provider sent it, Markdown asterisks included.
    EXPECT_EQ(pasteboard->plainText(), provider->answer);
    press(escapeKey);
    // The panel being gone is not enough: until the target is active, Ctrl+V would reach some
    // other window.
    ASSERT_TRUE(waitUntil([&] { return !panels.previewPanel() && targetActive(); }, 5000));
    pasteKeys();
    EXPECT_TRUE(waitUntil([&] { return lastTargetText() == provider->answer; }, 5000)) << lastTargetText().toStdString();
}

// A selection above 5,000 characters asks first; Escape sends nothing and the user's clipboard comes back.
TEST_F(AIDoneWhenX11, LargeSelectionAsksFirstAndEscapeGivesTheClipboardBack) {
    pasteboard->setPlainText("user clipboard");
    // 5,001 characters, one above the limit, so the boundary itself is tested.
    startTarget(QString(5000, 'x') + "y");
    CustomAIAction summarize;
    summarize.id = "ai.summarize";
    summarize.outputMode = "showPreview";
    run(summarize);
    ASSERT_TRUE(waitUntil([&] { return shownAndActive(panels.largeContentPanel()); }, 5000));
    // The count is written the way the current locale groups digits, "5,001" in English, so the
    // test formats it likewise.
    EXPECT_TRUE(panels.largeContentPanel()->findChild<QLabel*>("message")->text().startsWith(QLocale().toString(5001)));
    press(escapeKey);
    ASSERT_TRUE(waitUntil([&] { return !panels.largeContentPanel() && targetActive(); }, 5000));
    EXPECT_TRUE(provider->prompts.isEmpty());
    // Polled, because the clipboard may be given back a moment after the panel closes. The paste
    // below then checks it from another process.
    EXPECT_TRUE(waitUntil([&] { return pasteboard->plainText() == "user clipboard"; }, 2000));
    pasteKeys();
    EXPECT_TRUE(waitUntil([&] { return lastTargetText() == "user clipboard"; }, 5000)) << lastTargetText().toStdString();
}

} // namespace
