#include "Halden/Settings/Typing/TypingRecordingSession.h"
#include "Halden/Settings/Typing/TypingRecordingView.h"
#include "Halden/Settings/Typing/TypingSimulatorPane.h"
#include "Halden/Settings/Typing/TypingSimulatorPaneModel.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSettingsValueRows.h"
#include "Support/ExpectedLog.h"
#include "Support/FakePasteboard.h"
#include "Support/FakeTextTyper.h"
#include "Support/RecordingHUDPresenter.h"
#include "Support/TestFolders.h"
#include "WritingTools/TypingCharacters.h"
#include "WritingTools/TypingSimulatorModule.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTest>

#include "Support/QtPrinters.h"

#include <gtest/gtest.h>

namespace Model = TypingSimulatorPaneModel;
using Language = TypingPractice::Language;

namespace {

// A profile of `characters` characters with `corrections` corrections, every pair timed at 250 ms (48 WPM):
// `covered` of the English target pairs with three samples each and `others` pairs with one.
TypingProfile profileOf(qint64 characters, qint64 corrections, int covered, int others) {
    TypingProfile p;
    p.characters = characters;
    p.corrections = corrections;
    p.backspaces = corrections;
    const QStringList& targets = TypingPractice::targetPairs(Language::english);
    for (int i = 0; i < covered; ++i)
        for (int n = 0; n < 3; ++n) {
            p.digraphs[targets[i]].add(250);
            p.allDigraphs.add(250);
        }
    for (int i = 0; i < others; ++i) {
        const QString pair = QStringLiteral("%1%2").arg(QChar(u'0' + i / 10)).arg(QChar(u'0' + i % 10));
        p.digraphs[pair].add(250);
        p.allDigraphs.add(250);
    }
    return p;
}

QString titleOf(QNSettingsRow* row) { return row->label()->titleLabel()->text(); }
QString subtitleOf(QNSettingsRow* row) { return row->label()->subtitleLabel()->text(); }

} // namespace

TEST(TypingSimulatorPaneModel, ValueTexts) {
    const struct {
        std::function<QString(double)> format;
        double value;
        const char* text;
    } cases[] = {
        {Model::millisecondsText, 950, "950 ms"},  {Model::millisecondsText, 1000, "1.0 s"},
        {Model::millisecondsText, 1500, "1.5 s"},  {Model::millisecondsText, 10000, "10.0 s"},
        {Model::millisecondsText, 0, "0 ms"},      {Model::shareText, 0.03, "3.0%"},
        {Model::shareText, 0.015, "1.5%"},         {Model::wholePercentText, 0.45, "45%"},
        {Model::wholePercentText, 0.1, "10%"},     {Model::wordsPerMinuteText, 52, "52 WPM"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.format(c.value), QString(c.text)) << c.value;
    EXPECT_EQ(Model::displayPath("/home/ann/notes/a.txt", "/home/ann"), "~/notes/a.txt");
    EXPECT_EQ(Model::displayPath("/home/anna/a.txt", "/home/ann"), "/home/anna/a.txt");
    EXPECT_EQ(Model::displayPath("/tmp/a.txt", "/home/ann"), "/tmp/a.txt");
}

TEST(TypingSimulatorPaneModel, TheEstimateIsStableForTheSameSettingsAndFollowsTheSpeed) {
    TypingSimulatorConfig c;
    const QString text = Model::estimateText(c);
    EXPECT_EQ(Model::estimateText(c), text);
    EXPECT_TRUE(text.startsWith("With these settings, a page of 1,000 characters takes about ")) << text.toStdString();
    EXPECT_TRUE(text.endsWith(", pauses and typos included.")) << text.toStdString();
    TypingSimulatorConfig faster = c;
    faster.wordsPerMinute = 120;
    EXPECT_LT(Model::pageMilliseconds(faster), Model::pageMilliseconds(c) * 0.6);
    EXPECT_NE(Model::estimateText(faster), text);
}

TEST(TypingSimulatorPaneModel, ResetRestoresExactlyTheNineStyleFields) {
    TypingSimulatorConfig changed;
    changed.enabled = true;
    changed.wordsPerMinute = 99;
    changed.rhythmVariation = 0.7;
    changed.typoRate = 0.08;
    changed.correctionDelayMs = 1200;
    changed.clausePauseMs = 50;
    changed.sentencePauseMs = 60;
    changed.paragraphPauseMs = 70;
    changed.thinkingPauseChance = 0.1;
    changed.thinkingPauseMs = 9000;
    changed.useRecordedRhythm = false;
    changed.recordedProfile = profileOf(10, 1, 1, 0);
    changed.startCountdownSeconds = 9;
    changed.sourceMode = TypingSourceMode::file;
    changed.filePath = "~/a.txt";
    changed.cleanTextBeforeTyping = false;

    TypingSimulatorConfig expected = TypingSimulatorConfig(); // the style defaults...
    expected.enabled = true;                                   // ...and the other seven as they were
    expected.useRecordedRhythm = false;
    expected.recordedProfile = changed.recordedProfile;
    expected.startCountdownSeconds = 9;
    expected.sourceMode = TypingSourceMode::file;
    expected.filePath = "~/a.txt";
    expected.cleanTextBeforeTyping = false;
    EXPECT_EQ(Model::resetStyle(changed), expected);
}

TEST(TypingSimulatorPaneModel, RecordingTexts) {
    const TypingProfile stored = profileOf(360, 9, 12, 45);
    EXPECT_EQ(Model::profileSummaryTitle(stored), QString::fromUtf16(u"360 characters \u00B7 48 WPM \u00B7 2.5% typos"));
    EXPECT_EQ(Model::profileSummarySubtitle(stored, Language::english),
              "12 of 120 common English letter pairs, 57 pairs in total");
    EXPECT_EQ(Model::profileSummaryTitle(profileOf(99, 9, 0, 10)), "99 characters") << "no WPM below 50 pairs, no typos below 100";
    EXPECT_EQ(Model::recordingTitle(profileOf(12, 0, 0, 3)), "12 characters");
    EXPECT_EQ(Model::recordingTitle(stored), QString::fromUtf16(u"360 characters \u00B7 48 WPM"));
    EXPECT_EQ(Model::idleCoverageText(std::nullopt, Language::english), "0 of 120 common letter pairs recorded");
    EXPECT_EQ(Model::recordingCoverageText(stored, Language::english),
              QString::fromUtf16(u"12 of 120 common letter pairs \u00B7 Esc cancels"));
    EXPECT_EQ(Model::recordButtonTitle(false), "Record Your Typing");
    EXPECT_EQ(Model::recordButtonTitle(true), "Record More");
    EXPECT_EQ(Model::combinedProfile(profileOf(200, 0, 0, 0), profileOf(160, 0, 0, 0)).characters, 360);
}

TEST(TypingRecordingSession, ClassifiesEachPress) {
    const auto press = [](int key, Qt::KeyboardModifiers mods, const QString& text, bool repeat = false) {
        return QKeyEvent(QEvent::KeyPress, key, mods, text, repeat);
    };
    using V = TypingRecordingSession::Verdict;
    const struct {
        const char* name;
        QKeyEvent event;
        std::optional<RecordedKey> feed;
        bool stops;
    } cases[] = {
        {"Escape", press(Qt::Key_Escape, {}, "\x1b"), std::nullopt, true},
        {"Escape while repeating", press(Qt::Key_Escape, {}, "\x1b", true), std::nullopt, true},
        {"a repeat", press(Qt::Key_A, {}, "a", true), std::nullopt, false},
        {"Ctrl+V", press(Qt::Key_V, Qt::ControlModifier, "\x16"), RecordedKey::other(), false},
        {"Super+a", press(Qt::Key_A, Qt::MetaModifier, "a"), RecordedKey::other(), false},
        {"Backspace", press(Qt::Key_Backspace, {}, "\b"), RecordedKey::backspace(), false},
        {"Return", press(Qt::Key_Return, {}, "\r"), RecordedKey::of("\n"), false},
        {"keypad Enter", press(Qt::Key_Enter, Qt::KeypadModifier, "\r"), RecordedKey::of("\n"), false},
        {"Shift+a", press(Qt::Key_A, Qt::ShiftModifier, "A"), RecordedKey::of("A"), false},
        {"AltGr+e", press(Qt::Key_E, Qt::GroupSwitchModifier, QString::fromUtf16(u"€")), RecordedKey::of(QString::fromUtf16(u"€")), false},
        {"a grapheme of two code points", press(Qt::Key_unknown, {}, QString::fromUtf16(u"e\u0301")), RecordedKey::of(QString::fromUtf16(u"e\u0301")), false},
        {"Tab", press(Qt::Key_Tab, {}, "\t"), RecordedKey::other(), false},
        {"an arrow key", press(Qt::Key_Left, {}, ""), RecordedKey::other(), false},
        {"two characters", press(Qt::Key_unknown, {}, "ab"), RecordedKey::other(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const V v = TypingRecordingSession::classify(c.event);
        EXPECT_EQ(v.feed, c.feed);
        EXPECT_EQ(v.stops, c.stops);
    }
}

namespace {

// The session on an editor in a window of its own, with a second window beside it.
struct RecordingFixture {
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    HaldenHUD hud;
    RecordingHUDPresenter presenter{hud};
    std::unique_ptr<TypingRecordingSession> session = std::make_unique<TypingRecordingSession>();
    QWidget window;
    QPlainTextEdit* editor = new QPlainTextEdit(&window);
    QPlainTextEdit elsewhere;
    quint64 clock = 1000; // ms, the X server's time

    RecordingFixture() {
        window.show();
        elsewhere.show();
        editor->setFocus();
        QApplication::setActiveWindow(&window);
        waitUntil([&] { return editor->hasFocus(); }, 2000);
    }
    // One key press and release at `afterMs` after the previous one, to `target`.
    bool type(QWidget* target, int key, const QString& text, qint64 afterMs, Qt::KeyboardModifiers mods = {}) {
        clock += afterMs;
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        press.setTimestamp(clock);
        QApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, key, mods, text);
        release.setTimestamp(clock + 30);
        QApplication::sendEvent(target, &release);
        return press.isAccepted();
    }
    void typeText(const QString& text, qint64 gapMs = 150) {
        for (const QChar c : text) type(editor, c == u'\n' ? int(Qt::Key_Return) : int(Qt::Key_A), c, gapMs);
    }
};

} // namespace

TEST(TypingRecordingSession, TimesOnlyKeysOfTheFocusedEditorAndEscapeEndsIt) {
    RecordingFixture f;
    ASSERT_TRUE(f.editor->hasFocus());
    f.session->start("some passage", f.editor);
    f.typeText("ab");
    EXPECT_EQ(f.session->recorder().profile().allDigraphs.count(), 1);
    EXPECT_EQ(f.session->recorder().profile().characters, 2) << "each press counted once, however many receivers";

    f.type(&f.elsewhere, Qt::Key_X, "x", 100); // another window: "other", passes on
    f.typeText("c");
    EXPECT_FALSE(f.session->recorder().profile().digraphs.contains("bc")) << "the key elsewhere breaks the chain";
    EXPECT_EQ(f.elsewhere.toPlainText(), "x");

    f.type(f.editor, Qt::Key_Escape, "\x1b", 100);
    EXPECT_FALSE(f.session->isRecording());
    const QString typed = f.editor->toPlainText();
    f.typeText("d");
    EXPECT_EQ(f.session->recorder().profile().characters, 3) << "nothing is fed once stopped";
    EXPECT_EQ(f.editor->toPlainText(), typed + "d");
}

TEST(TypingRecordingSession, PassagesAdvanceByCharactersAndSkip) {
    RecordingFixture f;
    const QString first = TypingPractice::nextPassage(std::nullopt, Language::english);
    f.session->start(first, f.editor);
    const qsizetype length = TypingCharacter::split(first).size();
    // Clusters of two UTF-16 units each: the length is counted in characters, not units.
    QString almost;
    for (qsizetype i = 0; i + 1 < length; ++i) almost += QString::fromUtf16(u"e\u0301");
    EXPECT_FALSE(f.session->advanceIfDone(almost, std::nullopt, Language::english));
    EXPECT_EQ(f.session->passage(), first);
    EXPECT_TRUE(f.session->advanceIfDone(almost + "x", std::nullopt, Language::english));
    const QString second = f.session->passage();
    EXPECT_NE(second, first);
    f.session->skip(std::nullopt, Language::english);
    EXPECT_NE(f.session->passage(), second);
    EXPECT_TRUE(f.session->isRecording());
}

TEST(TypingRecordingView, SaveNeeds150CharactersMergesWithTheStoredProfileAndAdoptsIt) {
    RecordingFixture f;
    TypingSimulatorConfig section = f.config.config().typingSimulator;
    section.recordedProfile = profileOf(200, 0, 0, 0);
    section.useRecordedRhythm = false;
    f.config.updateConfig([&](HaldenConfig& c) { c.typingSimulator = section; });
    TypingRecordingView view(*f.session, f.config, f.hud);
    view.show();
    EXPECT_EQ(titleOf(view.startRow()), "Record More");
    view.startRecording();
    ASSERT_TRUE(waitUntil([&] { return view.editor()->editor()->hasFocus(); }, 2000));
    const QString passage = view.passageLabel()->text();
    EXPECT_FALSE(passage.isEmpty());

    for (int i = 0; i < 149; ++i) f.type(view.editor()->editor(), Qt::Key_A, "a", 150);
    EXPECT_TRUE(view.saveButton()->isDisabledLook());
    f.type(view.editor()->editor(), Qt::Key_A, "a", 150);
    EXPECT_FALSE(view.saveButton()->isDisabledLook());
    for (int i = 0; i < 10; ++i) f.type(view.editor()->editor(), Qt::Key_A, "a", 150);
    QTest::mouseClick(view.saveButton(), Qt::LeftButton);

    const TypingSimulatorConfig saved = f.config.config().typingSimulator;
    ASSERT_TRUE(saved.recordedProfile);
    EXPECT_EQ(saved.recordedProfile->characters, 360);
    EXPECT_TRUE(saved.useRecordedRhythm);
    EXPECT_FALSE(f.session->isRecording());
    EXPECT_EQ(f.presenter.messages.value(f.presenter.messages.size() - 1), "Typing profile saved");
    EXPECT_TRUE(titleOf(view.summaryRow()).startsWith("360 characters"));
}

TEST(TypingRecordingView, DeletingTheProfileKeepsTheRhythmSwitch) {
    RecordingFixture f;
    f.config.updateConfig([](HaldenConfig& c) {
        c.typingSimulator.recordedProfile = profileOf(10, 0, 0, 0);
        c.typingSimulator.useRecordedRhythm = true;
    });
    bool asked = false;
    TypingRecordingView view(*f.session, f.config, f.hud, [&](QWidget*) { return asked = true; });
    EXPECT_EQ(titleOf(view.startRow()), "Record More");
    view.deleteProfile();
    EXPECT_FALSE(f.config.config().typingSimulator.recordedProfile);
    EXPECT_TRUE(f.config.config().typingSimulator.useRecordedRhythm);
    EXPECT_EQ(titleOf(view.startRow()), "Record Your Typing");
    EXPECT_FALSE(view.summaryRow()->isVisibleTo(&view)) << "no profile card without a profile";
}

namespace {

struct PaneFixture {
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    HaldenHUD hud;
    RecordingHUDPresenter presenter{hud};
    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    std::shared_ptr<TypingSimulatorModule> module;
    std::optional<QString> chosenFile;
    bool canType = true;
    std::unique_ptr<TypingSimulatorPane> pane;

    PaneFixture() {
        TypingSimulatorModule::Services s;
        s.pasteboard = pasteboard;
        s.typer = std::make_shared<FakeTextTyper>();
        s.settings = [this] { return config.config().typingSimulator; };
        s.hud = &hud;
        module = std::make_shared<TypingSimulatorModule>(s);
    }
    TypingSimulatorPane& make() {
        TypingSimulatorPane::Environment e;
        e.canType = [this] { return canType; };
        e.chooseFile = [this](QWidget*) { return chosenFile; };
        e.confirmReset = [](QWidget*) { return true; };
        e.hud = &hud;
        e.homePath = "/home/ann";
        pane = std::make_unique<TypingSimulatorPane>(config, module, e);
        pane->show();
        return *pane;
    }
};

} // namespace

TEST(TypingSimulatorPane, TheFileRowFollowsTheSourceAndAChosenFileIsStoredUnderTilde) {
    PaneFixture f;
    TypingSimulatorPane& pane = f.make();
    EXPECT_FALSE(pane.showsFileRow());
    f.config.updateConfig([](HaldenConfig& c) { c.typingSimulator.sourceMode = TypingSourceMode::file; });
    EXPECT_TRUE(pane.showsFileRow());
    pane.chooseFile(); // cancelled
    EXPECT_EQ(f.config.config().typingSimulator.filePath, "");
    f.chosenFile = "/home/ann/texts/speech.txt";
    pane.chooseFile();
    EXPECT_EQ(f.config.config().typingSimulator.filePath, "~/texts/speech.txt");
}

TEST(TypingSimulatorPane, StartAndStopFollowTheModule) {
    const ExpectedLog noEscapeMonitor(QStringLiteral("com.quorlin.app.TypingSimulatorModule"),
                                      QStringLiteral("Could not install the Escape monitor"));
    PaneFixture f;
    f.pasteboard->setPlainText("text to type");
    f.config.updateConfig([](HaldenConfig& c) { c.typingSimulator.startCountdownSeconds = 30; });
    TypingSimulatorPane& pane = f.make();
    EXPECT_EQ(pane.startStopButton()->text(), "Start");
    EXPECT_EQ(titleOf(pane.statusRow()), "Ready");
    QTest::mouseClick(pane.startStopButton(), Qt::LeftButton);
    EXPECT_TRUE(f.module->isRunning());
    EXPECT_EQ(pane.startStopButton()->text(), "Stop");
    EXPECT_EQ(titleOf(pane.statusRow()), QString::fromUtf16(u"Typing\u2026"));
    EXPECT_EQ(subtitleOf(pane.statusRow()), "Press Esc to stop.");
    QTest::mouseClick(pane.startStopButton(), Qt::LeftButton);
    EXPECT_FALSE(f.module->isRunning());
    EXPECT_EQ(pane.startStopButton()->text(), "Start");
}

TEST(TypingSimulatorPane, StyleControlsWriteTheirFieldsAndTheEstimateFollows) {
    PaneFixture f;
    TypingSimulatorPane& pane = f.make();
    pane.setTab(TypingSimulatorTab::style);
    const QString before = pane.estimateText();
    EXPECT_EQ(before, Model::estimateText(f.config.config().typingSimulator));
    pane.slider("Typing Speed")->write(120);
    EXPECT_EQ(f.config.config().typingSimulator.wordsPerMinute, 120);
    EXPECT_NE(pane.estimateText(), before);
    pane.slider("After a Comma")->write(733);
    EXPECT_EQ(f.config.config().typingSimulator.clausePauseMs, 750) << "snapped to the 50 ms step";
    EXPECT_EQ(pane.slider("After a Comma")->readoutText(), "750 ms");
    pane.resetStyle();
    EXPECT_EQ(f.config.config().typingSimulator.wordsPerMinute, 52);
    EXPECT_EQ(pane.estimateText(), before);

    EXPECT_FALSE(pane.showsRhythmToggle());
    f.config.updateConfig([](HaldenConfig& c) { c.typingSimulator.recordedProfile = TypingProfile(); });
    EXPECT_TRUE(pane.showsRhythmToggle());
}

TEST(TypingSimulatorPane, ThePermissionCardShowsOnlyWithoutXTestAndLeavingMyTypingDiscardsARecording) {
    {
        PaneFixture f;
        EXPECT_FALSE(f.make().showsPermissionCard());
    }
    PaneFixture f;
    f.canType = false;
    TypingSimulatorPane& pane = f.make();
    EXPECT_TRUE(pane.showsPermissionCard());

    pane.setTab(TypingSimulatorTab::myTyping);
    pane.recordingView()->startRecording();
    EXPECT_TRUE(pane.recordingSession().isRecording());
    pane.setTab(TypingSimulatorTab::style);
    EXPECT_FALSE(pane.recordingSession().isRecording());
    EXPECT_FALSE(f.config.config().typingSimulator.recordedProfile);
}

TEST(TypingSimulatorPane, DrawsOnlyKnownSymbols) {
    for (const char* name : {"lock.shield", "square.on.square", "waveform.path.ecg", "speedometer", "brain",
                             "brain.head.profile", "record.circle", "clock.arrow.circlepath", "forward",
                             "arrow.counterclockwise", "pause", "waveform.path", "stop.circle"})
        EXPECT_TRUE(SymbolIcons::knownSymbols().contains(QString::fromLatin1(name))) << name;
}
