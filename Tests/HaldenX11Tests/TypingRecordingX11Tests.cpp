// Recording the user's rhythm in Settings > Typing Simulator on the test's own display with openbox: xdotool types
// two practice passages into the recording editor as a person would, and Save keeps the rhythm.
#include "Halden/Settings/Typing/TypingRecordingSession.h"
#include "Halden/Settings/Typing/TypingRecordingView.h"
#include "Halden/Settings/Typing/TypingSimulatorPane.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "Support/OpenboxSession.h"
#include "Support/RecordingHUDPresenter.h"
#include "Support/TestFolders.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

TEST(TypingRecordingX11, TwoPassagesTypedByXdotoolAreSavedAsTheRhythm) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") || QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X display";
    if (QStandardPaths::findExecutable("xdotool").isEmpty()) GTEST_SKIP() << "needs xdotool";
    OpenboxSession wm;
    ASSERT_TRUE(wm.start());

    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    HaldenHUD hud;
    RecordingHUDPresenter presenter{hud};
    TypingSimulatorPane::Environment e;
    e.canType = [] { return true; };
    e.hud = &hud;
    TypingSimulatorPane pane(config, nullptr, e);
    pane.resize(820, 760);
    pane.show();
    pane.setTab(TypingSimulatorTab::myTyping);
    TypingRecordingView& view = *pane.recordingView();
    view.startRecording();
    QPlainTextEdit* editor = view.editor()->editor();
    ASSERT_TRUE(waitUntil([&] {
        pane.activateWindow();
        editor->setFocus();
        return editor->hasFocus() && pane.isActiveWindow();
    }, 10000));

    QStringList typed;
    for (int n = 0; n < 2; ++n) {
        const QString passage = pane.recordingSession().passage();
        typed.append(passage);
        // Line by line, with Return between: xdotool's type leaves line feeds out.
        const QStringList lines = passage.split(QLatin1Char('\n'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QStringList args{"type", "--delay", "120", lines[i]};
            if (i + 1 < lines.size()) args << "key" << "--delay" << "120" << "Return";
            QProcess xdotool;
            xdotool.start("xdotool", args);
            ASSERT_TRUE(xdotool.waitForStarted(5000));
            ASSERT_TRUE(waitUntil([&] { return xdotool.state() == QProcess::NotRunning; }, 240000));
        }
        ASSERT_TRUE(waitUntil([&] { return pane.recordingSession().passage() != passage; }, 5000))
            << "the passage advances once it is typed; the editor holds " << editor->toPlainText().size() << " of "
            << passage.size() << ": " << editor->toPlainText().toStdString();
    }
    const TypingProfile recorded = pane.recordingSession().recorder().profile();
    const qint64 length = typed.join(QString()).size();
    EXPECT_GE(recorded.characters, length * 9 / 10) << "each key once, whatever the window does with it";
    EXPECT_GE(recorded.allDigraphs.count(), 150);
    EXPECT_NEAR(recorded.allDigraphs.medianMs(), 120, 60) << "xdotool's 120 ms between keys";
    ASSERT_FALSE(view.saveButton()->isDisabledLook());

    QTest::mouseClick(view.saveButton(), Qt::LeftButton);
    const TypingSimulatorConfig saved = config.config().typingSimulator;
    ASSERT_TRUE(saved.recordedProfile);
    EXPECT_EQ(saved.recordedProfile->characters, recorded.characters);
    EXPECT_TRUE(saved.useRecordedRhythm);
    EXPECT_EQ(presenter.messages.value(presenter.messages.size() - 1), "Typing profile saved");
    EXPECT_FALSE(pane.recordingSession().isRecording());
    wm.stop();
}
