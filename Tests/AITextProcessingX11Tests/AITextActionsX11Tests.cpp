/*
 * Runs AI text actions on a live X display, with a scripted provider in place of a network
 * service. Each test fills or empties the clipboard, brings up the window to work on, then calls
 * handleShortcut directly, so no hot key is involved. The module takes its text from that window
 * or the clipboard and hands it to the provider. The results are read from outside the module: the
 * target's printed text, a file written by a shell job, the clipboard, the HUD and the error
 * panel.
 */
#include "AITextProcessing/AIErrorPanel.h"
#include "AITextProcessing/AITextProcessingModule.h"
#include "AITextProcessing/ProcessingHUD.h"
#include "Platform/Linux/QtPasteboard.h"
#include "Platform/X11/X11ActiveWindowInfo.h"
#include "Platform/X11/X11KeyPoster.h"

#include "Support/OpenboxSession.h"
#include "Support/TestFolders.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QMimeData>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "X11Desktop.h"

#include <gtest/gtest.h>

namespace {

// Records the text of each complete() call in inputs, so a test can tell both that the module got
// as far as asking and what it asked with. A test that needs another answer sets it before
// triggering the action.
class ScriptedProvider : public AIChatProvider {
public:
    AIRequest complete(const QString&, const QString& userContent, AIProgress, AICompletion done) override {
        inputs.append(userContent);
        // Copied so that the timer's callback depends neither on this object nor on a later change
        // of the member.
        auto answer = this->answer;
        // Answers from a later turn of the event loop, so the caller already holds the returned
        // request when done runs.
        QTimer::singleShot(0, [answer, done] { done(answer); });
        return makeAIRequest();
    }
    AIRequest completeChat(const QString&, const AIChatMessages&, AICompletion done) override {
        done(QString());
        return makeAIRequest();
    }
    QString model() const override { return "m"; }
    // Holds either a text or a failure; the default is the successful case.
    std::expected<QString, AIFailure> answer = QString("Fixed text");
    QStringList inputs;
};

// A window manager on the test's own display, the real clipboard, key posting and window backends, and the
// module on them.
class AITextActionsX11 : public ::testing::Test {
protected:
    void SetUp() override {
        // After a skip or a failed start the test body does not run but TearDown still does, so
        // TearDown has to cope with processes that were never started.
        if (qEnvironmentVariableIsEmpty("DISPLAY") || QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X display";
        ASSERT_TRUE(wm.start());
        errorPanel.configuration = [] { return AIProcessingConfig(); };
        AITextProcessingModule::Services s;
        s.pasteboard = pasteboard;
        s.keyPoster = keys;
        s.windows = windows;
        s.hud = &hud;
        s.errorPanel = &errorPanel;
        s.post = [](const QString&) {};
        module = std::make_unique<AITextProcessingModule>(s);
        module->providers.provider = provider;
        CustomAIAction correct;
        correct.id = "ai.correct";
        correct.displayName = "Correct Text";
        correct.systemPrompt = "Fix it.";
        // The module knows this one action, and its id is what the tests pass to handleShortcut.
        module->customActions = {correct};
    }
    void TearDown() override {
        for (QProcess* p : {&target, &terminal})
            if (p->state() != QProcess::NotRunning) {
                // Asks politely first and kills after two seconds; the last wait collects the
                // killed process before its QProcess is destroyed.
                p->terminate();
                if (!p->waitForFinished(2000)) p->kill();
                p->waitForFinished(2000);
            }
        wm.stop();
    }
    // Starts the target program and waits until its window is the active one.
    void startTarget(const QString& text) {
        // Keeps error output, such as toolkit warnings, out of the stdout that lastTargetText
        // parses.
        target.setProcessChannelMode(QProcess::SeparateChannels);
        target.start(QStringLiteral(AI_TARGET_APP), {text});
        ASSERT_TRUE(target.waitForStarted(5000));
        ASSERT_TRUE(waitUntil([&] {
            auto active = windows->activeWindow();
            return active && *active && (*active)->className.contains(QLatin1String("AITargetApp"), Qt::CaseInsensitive);
        }, 5000));
        // A window can be active slightly before its program is ready to handle keys.
        QTest::qWait(200);
    }
    // Output is accumulated because one read may end in the middle of a line.
    // "READY\nTEXT:a\nTEXT:Fixed text\n" gives "Fixed text". The target prints nothing for its
    // initial text, so the result is a null string until the first change.
    QString lastTargetText() {
        output += target.readAllStandardOutput();
        QString last;
        for (const QByteArray& line : output.split('\n'))
            if (line.startsWith("TEXT:")) last = QString::fromUtf8(line.mid(5));
        return last;
    }
    // Keys pressed with down set to true stay down until a second call releases them.
    void holdKeys(std::initializer_list<unsigned long> keysyms, bool down) { X11Desktop::fakeKeys(keysyms, down); }
    void setClipboard(const Pasteboard::Item& item) { pasteboard->setContents(item); }

    OpenboxSession wm;
    QProcess target, terminal;
    QByteArray output;
    std::shared_ptr<QtPasteboard> pasteboard = std::make_shared<QtPasteboard>();
    std::shared_ptr<X11KeyPoster> keys = std::make_shared<X11KeyPoster>();
    std::shared_ptr<X11ActiveWindowInfo> windows = std::make_shared<X11ActiveWindowInfo>();
    std::shared_ptr<ScriptedProvider> provider = std::make_shared<ScriptedProvider>();
    ProcessingHUD hud;
    AIErrorPanel errorPanel;
    // Declared last so that it is destroyed first: its services hold plain pointers to hud and
    // errorPanel.
    std::unique_ptr<AITextProcessingModule> module;
};

TEST_F(AITextActionsX11, ReplacesTheSelectionWhileTheShortcutIsHeldAndGivesEveryFormatBack) {
    // Two formats, so that giving back the plain text alone would fail the comparison of the whole
    // item below.
    const Pasteboard::Item mine{{"image/png", QByteArray("\x89PNG\r\n\x1a\n", 8)}, {"text/plain", "my clipboard"}};
    setClipboard(mine);
    startTarget("teh text");
    holdKeys({X11Desktop::controlL, X11Desktop::altL}, true); // the action's Ctrl+Alt is still down when it starts
    module->handleShortcut("ai.correct");
    ASSERT_TRUE(waitUntil([&] { return !provider->inputs.isEmpty(); }, 5000));
    EXPECT_EQ(provider->inputs.first(), "teh text");
    ASSERT_TRUE(waitUntil([&] { return lastTargetText() == "Fixed text"; }, 5000)) << lastTargetText().toStdString();
    // Released only once the new text has arrived, so copying and pasting both had to work with
    // Ctrl and Alt held down.
    holdKeys({X11Desktop::controlL, X11Desktop::altL}, false);
    ASSERT_TRUE(waitUntil([&] { return pasteboard->contents() == mine; }, 3000));
    EXPECT_TRUE(waitUntil([&] { return hud.state().title() == "Done"; }, 2000));
}

TEST_F(AITextActionsX11, ProviderErrorShowsThePanelAndRestoresTheClipboard) {
    setClipboard({{"text/plain", "kept"}});
    startTarget("some words");
    provider->answer = std::unexpected(AIFailure(AIProviderError::of(AIProviderError::Case::unauthorized)));
    module->handleShortcut("ai.correct");
    ASSERT_TRUE(waitUntil([&] { return errorPanel.isShown(); }, 5000));
    EXPECT_EQ(errorPanel.model().title, "Invalid API Key");
    EXPECT_TRUE(waitUntil([&] { return pasteboard->plainText() == "kept"; }, 2000));
    // Leaves time for a late paste to show up before checking that none happened.
    QTest::qWait(200);
    EXPECT_EQ(lastTargetText(), QString()); // the target's text was not touched
}

TEST_F(AITextActionsX11, NoSelectionAnywhereSaysSo) {
    // With an empty clipboard and an empty line edit there is neither a selection nor a fallback
    // text.
    pasteboard->setContents({});
    startTarget("");
    module->handleShortcut("ai.correct");
    ASSERT_TRUE(waitUntil([&] { return hud.state().phase() == ProcessingHUDState::Phase::failed; }, 5000));
    EXPECT_EQ(hud.state().title(), "No text to process.");
    EXPECT_TRUE(provider->inputs.isEmpty());
}

TEST_F(AITextActionsX11, AnXtermJobSurvivesAndGetsTheAnswerByShiftInsert) {
    QTemporaryDir dir;
    // Each file is a signal by its existence: the first is created only by the INT trap, the
    // second only once read has returned.
    const QString interrupted = dir.filePath("interrupted");
    const QString typed = dir.filePath("typed");
    setClipboard({{"text/plain", "echo from clipboard"}});
    // The job records an interrupt, and the line it reads (what Shift+Insert pastes).
    terminal.start(QStringLiteral("xterm"),
                   {QStringLiteral("-e"), QStringLiteral("sh"), QStringLiteral("-c"),
                    QStringLiteral("trap 'echo INT > %1' INT; read line; echo \"$line\" > %2; sleep 5").arg(interrupted, typed)});
    ASSERT_TRUE(terminal.waitForStarted(5000));
    ASSERT_TRUE(waitUntil([&] {
        auto active = windows->activeWindow();
        return active && *active && (*active)->classInstance == QLatin1String("xterm");
    }, 15000));
    // The window can become active before the shell inside it has set its trap and reached read.
    QTest::qWait(300);
    provider->answer = QString("answer line\n");
    module->handleShortcut("ai.correct");
    ASSERT_TRUE(waitUntil([&] { return !provider->inputs.isEmpty(); }, 5000));
    EXPECT_EQ(provider->inputs.first(), "echo from clipboard"); // no selection in the terminal: the clipboard's text
    // Shift+Insert pasted the answer; pressing Enter ends the job's read.
    QTest::qWait(300);
    holdKeys({X11Desktop::returnKey}, true);
    holdKeys({X11Desktop::returnKey}, false);
    EXPECT_TRUE(waitUntil([&] { return QFile::exists(typed); }, 3000));
    // Only the start is compared, because echo ends the file with a newline.
    EXPECT_TRUE(readFileBytes(typed).startsWith("answer line"));
    // Ctrl+C in a terminal interrupts the running job, so copying that way would have created this
    // file.
    EXPECT_FALSE(QFile::exists(interrupted));
}

} // namespace
