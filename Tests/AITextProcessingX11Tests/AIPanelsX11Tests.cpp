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
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "X11Desktop.h"

#include <gtest/gtest.h>

namespace {

class AnsweringProvider : public AIChatProvider {
public:
    AIRequest complete(const QString&, const QString& userContent, AIProgress, AICompletion done) override {
        inputs.append(userContent);
        const QString a = answer;
        QTimer::singleShot(0, [a, done] { done(a); });
        return makeAIRequest();
    }
    AIRequest completeChat(const QString&, const AIChatMessages&, AICompletion done) override {
        done(QString());
        return makeAIRequest();
    }
    QString model() const override { return "m"; }
    QString answer;
    QStringList inputs;
};

// The panels on a real display with a window manager, against a target program in another process.
class AIPanelsX11 : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty("DISPLAY") || QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display";
        wm.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
        ASSERT_TRUE(wm.waitForStarted(5000));
        ASSERT_TRUE(waitUntil([&] { return X11Desktop::windowManagerRuns(); }, 5000));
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
        for (QProcess* p : {&target, &wm})
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(2000)) p->kill();
                p->waitForFinished(2000);
            }
    }
    void startTarget(const QString& text) {
        target.start(QStringLiteral(AI_TARGET_APP), {text});
        ASSERT_TRUE(target.waitForStarted(5000));
        ASSERT_TRUE(waitUntil([&] {
            auto active = windows->activeWindow();
            return active && *active && (*active)->className.contains(QLatin1String("AITargetApp"), Qt::CaseInsensitive);
        }, 5000));
        QTest::qWait(200);
    }
    QString lastTargetText() {
        output += target.readAllStandardOutput();
        QString last;
        for (const QByteArray& line : output.split('\n'))
            if (line.startsWith("TEXT:")) last = QString::fromUtf8(line.mid(5));
        return last;
    }
    void run(const QString& id, bool promptForInput, int versions) {
        CustomAIAction a;
        a.id = id;
        a.displayName = "Action";
        a.systemPrompt = "Do it.";
        a.promptForInput = promptForInput;
        a.numberOfVersions = versions;
        module->customActions = {a};
        module->handleShortcut(id);
    }

    QProcess wm, target;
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
    startTarget("draft text");
    provider->answer = "Answer text";
    run("ai.general", true, 1);
    ASSERT_TRUE(waitUntil([&] { return panels.inputPanel() && panels.inputPanel()->isActiveWindow(); }, 5000));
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
    startTarget("some text");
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
        EXPECT_EQ(X11Desktop::windowDesktop(window), 0xFFFFFFFFl);
        EXPECT_TRUE(waitUntil([&] { return X11Desktop::activeWindow() == window; }, 2000));
        // Escape ends each run the way the user would, giving the target its clipboard and focus back.
        QTest::keyClick((panels.*c.panel)(), Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return !(panels.*c.panel)(); }, 2000));
        QTest::qWait(300);
    }
}

TEST_F(AIPanelsX11, VersionPickedWithTheMouseIsPasted) {
    startTarget("the mail");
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

} // namespace
