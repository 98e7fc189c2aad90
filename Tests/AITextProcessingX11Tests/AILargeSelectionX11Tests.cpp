// A large selection as a person meets it: the warning takes the keyboard from the target program (another
// process), keys come through the X server, and the target gets the keyboard back whichever way the user answers.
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
#include <QTest>
#include <QTimer>

#include "X11Desktop.h"

#include <gtest/gtest.h>

namespace {

// Records what it is sent and answers every completion with the same text; nothing of the input
// comes back. `inputs` therefore shows whether a request was made and how much of the selection it
// carried.
class EchoingProvider : public AIChatProvider {
public:
    AIRequest complete(const QString&, const QString& userContent, AIProgress, AICompletion done) override {
        inputs.append(userContent);
        // Answered from the event loop, so the caller has its AIRequest before the completion
        // runs.
        QTimer::singleShot(0, [done] { done(QStringLiteral("short answer")); });
        return makeAIRequest();
    }
    AIRequest completeChat(const QString&, const AIChatMessages&, AICompletion done) override {
        done(QString());
        return makeAIRequest();
    }
    QString model() const override { return "m"; }
    QStringList inputs;
};

// One window manager for the suite, as on a desktop (a new one per test may refuse the first focus request).
class AILargeSelectionX11 : public ::testing::Test {
protected:
    static bool hasDisplay() {
        return !qEnvironmentVariableIsEmpty("DISPLAY") && QGuiApplication::platformName() == QLatin1String("xcb");
    }
    // Does nothing for a process that is not running, so it can be called both inside a test and
    // again in TearDown. Otherwise it asks, waits up to 2 s, then kills and waits until the
    // process is collected.
    static void stop(QProcess& p) {
        if (p.state() == QProcess::NotRunning) return;
        p.terminate();
        if (!p.waitForFinished(2000)) p.kill();
        p.waitForFinished(2000);
    }
    // Without a display `wm` stays null, and each test then skips in SetUp. A window manager that
    // fails to come up is not reported here but by the assertion in SetUp, for each test.
    static void SetUpTestSuite() {
        if (!hasDisplay()) return;
        wm = new QProcess;
        wm->start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        if (wm->waitForStarted(5000)) waitUntil([&] { return X11Desktop::windowManagerRuns(); }, 5000);
    }
    static void TearDownTestSuite() {
        if (!wm) return;
        stop(*wm);
        // The pointer is cleared as the object is deleted, so no dangling address stays in the
        // static member.
        delete std::exchange(wm, nullptr);
    }
    void SetUp() override {
        if (!hasDisplay()) GTEST_SKIP() << "needs an X display";
        // Checked again before each test, so a window manager that died during an earlier one is
        // reported here rather than as a focus timeout later.
        ASSERT_TRUE(wm && X11Desktop::windowManagerRuns());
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
    void TearDown() override {
        panels.closeAll();
        PlatformRegistry::shared().reset<PanelWindowing>();
        stop(target);
    }
    // Compares process numbers, not window classes: the test starts the target twice, and a window
    // left from the first round would have the same class.
    bool targetActive() {
        auto front = windows->frontmostApplication();
        return front && *front && (*front)->pid == target.processId();
    }
    void startTarget(const QString& text) {
        target.start(QStringLiteral(AI_TARGET_APP), {text});
        ASSERT_TRUE(target.waitForStarted(5000));
        ASSERT_TRUE(waitUntil([&] { return targetActive(); }, 5000));
        QTest::qWait(200);
    }
    QString lastTargetText() {
        // Appends to what was read before, since the pipe gives each byte once; the last TEXT:
        // line is the target's current text.
        output += target.readAllStandardOutput();
        QString last;
        for (const QByteArray& line : output.split('\n'))
            if (line.startsWith("TEXT:")) last = QString::fromUtf8(line.mid(5));
        return last;
    }
    // The keys go down together before any is released, so {controlL, letterV} is Ctrl+V and a
    // list of one is a plain key press.
    static void press(std::initializer_list<unsigned long> keysyms) {
        X11Desktop::fakeKeys(keysyms, true);
        X11Desktop::fakeKeys(keysyms, false);
        QTest::qWait(30);
    }

    static inline QProcess* wm = nullptr;
    QProcess target;
    QByteArray output;
    std::shared_ptr<QtPasteboard> pasteboard = std::make_shared<QtPasteboard>();
    std::shared_ptr<X11KeyPoster> keys = std::make_shared<X11KeyPoster>();
    std::shared_ptr<X11ActiveWindowInfo> windows = std::make_shared<X11ActiveWindowInfo>();
    std::shared_ptr<EchoingProvider> provider = std::make_shared<EchoingProvider>();
    ProcessingHUD hud;
    AIActionPanelWindows panels;
    // Destroyed before the members above it, among them the HUD and panels whose addresses it was
    // given.
    std::unique_ptr<AITextProcessingModule> module;
};

// Escape sends nothing and gives the user's clipboard back (Ctrl+V in the target shows it); Return sends the
// whole selection and the answer replaces it.
TEST_F(AILargeSelectionX11, WarningTakesTheKeyboardAndEitherAnswerReturnsToTheTarget) {
    // Both rounds share one fixture, module and window manager, so each round has to reset what
    // the one before left behind.
    const struct {
        const char* label;
        unsigned long key;
        const char* targetText; // after the way out (and, for Escape, Ctrl+V)
    } cases[] = {
        {"Escape", X11Desktop::escapeKey, "user clipboard"},
        {"Return", X11Desktop::returnKey, "short answer"},
    };
    // 5,000 plus 1 characters, the smallest selection that brings up the warning; the odd last
    // letter would show a cut-off end.
    const QString selection = QString(5000, 'x') + QStringLiteral("y");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        pasteboard->setPlainText("user clipboard");
        // Were Return's round first, its recorded input would make the check for "nothing sent"
        // fail in Escape's round, so the order of the cases does not matter.
        provider->inputs.clear();
        output.clear();
        startTarget(selection);
        CustomAIAction a;
        a.id = "ai.correct";
        a.displayName = "Correct";
        a.systemPrompt = "Do it.";
        module->customActions = {a};
        module->handleShortcut(a.id);
        // Being active is part of the condition: a key sent while the target still had the focus
        // would go into its text instead of answering the warning.
        ASSERT_TRUE(waitUntil([&] {
            return panels.largeContentPanel() && panels.largeContentPanel()->isActiveWindow();
        }, 5000));
        EXPECT_TRUE(panels.largeContentPanel()->findChild<QLabel*>("message")->text().startsWith(
            QLocale().toString(5001)));
        press({c.key});
        // Holds for both keys: the warning is gone and the target is in front again, before
        // anything is pasted.
        ASSERT_TRUE(waitUntil([&] { return !panels.largeContentPanel() && targetActive(); }, 5000));
        if (c.key == X11Desktop::escapeKey) {
            EXPECT_TRUE(provider->inputs.isEmpty());
            // The focus coming back does not tell that the clipboard has been restored, so it gets
            // a moment before Ctrl+V reads it.
            QTest::qWait(300);
            press({X11Desktop::controlL, X11Desktop::letterV});
        } else {
            ASSERT_TRUE(waitUntil([&] { return !provider->inputs.isEmpty(); }, 5000));
            // The request carries all 5,001 characters; accepting the warning does not shorten the
            // text.
            EXPECT_EQ(provider->inputs.first(), selection);
        }
        // After Escape this text comes from the Ctrl+V above. After Return no key is sent here:
        // the module itself pastes the answer over the selection.
        EXPECT_TRUE(waitUntil([&] { return lastTargetText() == c.targetText; }, 5000)) << lastTargetText().toStdString();
        // The same QProcess is started again in the next round, which it refuses while its program
        // is still running.
        stop(target);
        QTest::qWait(200);
    }
}

} // namespace
