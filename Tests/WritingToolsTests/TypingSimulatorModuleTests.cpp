#include "WritingTools/TypingSimulatorModule.h"

#include "WritingTools/EscapeKeyMonitor.h"
#include "WritingTools/TypingPlanGenerator.h"
#include "Support/FakeKeyEventTaps.h"
#include "Support/FakePasteboard.h"
#include "Support/FakeTextTyper.h"
#include "Support/LogCapture.h"
#include "Support/RecordingHUDPresenter.h"
#include "Support/TestFolders.h"

#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <thread>
#include <QTest>

#include "Support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

constexpr quint64 seed = 7;

// The module on a fake clipboard, text field and key tap, with short seconds and a fixed seed.
struct TypingFixture {
    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    std::shared_ptr<FakeTextTyper> typer = std::make_shared<FakeTextTyper>();
    std::shared_ptr<FakeKeyEventTaps> taps = std::make_shared<FakeKeyEventTaps>();
    HaldenHUD hud;
    RecordingHUDPresenter presenter{hud};
    QTemporaryDir home;
    TypingSimulatorConfig settings;
    TextCleanupConfig rules;
    bool canType = true;
    QList<bool> runningChanges;
    std::unique_ptr<TypingSimulatorModule> module;

    TypingFixture() {
        settings.typoRate = 0;
        settings.wordsPerMinute = 2000; // short gaps: the floor of 60 ms
        settings.startCountdownSeconds = 3;
        TypingSimulatorModule::Services s;
        s.pasteboard = pasteboard;
        s.typer = typer;
        s.taps = taps;
        s.canType = [this] { return canType; };
        s.settings = [this] { return settings; };
        s.cleanupRules = [this] { return rules; };
        s.hud = &hud;
        s.homePath = home.path();
        s.seed = [] { return std::optional<quint64>(seed); };
        s.secondMs = 40;
        s.modifierWaitMs = 400;
        s.modifierPollMs = 10;
        module = std::make_unique<TypingSimulatorModule>(s);
        QObject::connect(module.get(), &TypingSimulatorModule::isRunningChanged,
                         [this](bool running) { runningChanges.append(running); });
    }
    bool finished(int ms = 5000) { return waitUntil([&] { return !module->isRunning(); }, ms); }
    QString lastMessage() const { return presenter.messages.value(presenter.messages.size() - 1); }
    QStringList paletteIds() {
        QStringList ids;
        for (const CommandItem& item : module->commandPaletteItems()) ids.append(item.id);
        return ids;
    }
};

// A key press through the tap as the system delivers it: from outside, while the main thread runs its loop.
std::optional<KeyTapVerdict> press(FakeKeyEventTaps& taps, quint16 code) {
    std::optional<KeyTapVerdict> verdict;
    std::atomic<bool> done{false};
    std::thread system([&] {
        verdict = taps.send({KeyTapEvent::Type::keyDown, code, 0});
        done = true;
    });
    waitUntil([&] { return done.load(); }, 2000);
    system.join();
    return verdict;
}

} // namespace

TEST(TypingSimulatorModule, FormatsDurationsInWholeSecondsMinutesAndHours) {
    const struct {
        qint64 ms;
        const char* text;
    } cases[] = {{0, "1 s"},          {499, "1 s"},        {1500, "2 s"},         {59'499, "59 s"},
                 {59'500, "1 min"},   {150'000, "3 min"},  {3'540'000, "59 min"}, {3'570'000, "1 h 0 min"},
                 {5'430'000, "1 h 31 min"}};
    for (const auto& c : cases) EXPECT_EQ(TypingSimulatorModule::formatDuration(c.ms), QString(c.text)) << c.ms;
}

TEST(TypingSimulatorModule, WhatCannotBeLoadedIsReportedAndStartsNothing) {
    const struct {
        const char* name;
        TypingSourceMode source;
        const char* clipboard;
        const char* filePath; // "HOME/" is the fixture's home folder
        QByteArray content;   // written to the file when not null
        const char* message;
    } cases[] = {
        {"blank clipboard", TypingSourceMode::clipboard, " \n\t \r\n", "", {}, "The clipboard has no text to type"},
        {"empty clipboard", TypingSourceMode::clipboard, "", "", {}, "The clipboard has no text to type"},
        {"no file chosen", TypingSourceMode::file, "text", "", {}, "Choose a file in Typing Simulator settings"},
        {"missing file", TypingSourceMode::file, "text", "HOME/missing.txt", {}, "Couldn't read missing.txt"},
        {"not UTF-8", TypingSourceMode::file, "text", "HOME/latin.txt", QByteArray("Gr\xfc\xdf" "e"), "Couldn't read latin.txt"},
        {"blank file", TypingSourceMode::file, "text", "~/blank.txt", QByteArray(" \n\n\t"), "blank.txt is empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TypingFixture f;
        f.pasteboard->setPlainText(QString::fromUtf8(c.clipboard));
        QString path = QString::fromUtf8(c.filePath);
        const QString onDisk = QString(path).replace(QLatin1String("HOME/"), f.home.path() + '/').replace(QLatin1String("~/"), f.home.path() + '/');
        if (!c.content.isNull()) writeFileBytes(onDisk, c.content);
        f.settings.filePath = path.replace(QLatin1String("HOME/"), f.home.path() + '/');
        f.module->start(c.source);
        EXPECT_FALSE(f.module->isRunning());
        EXPECT_EQ(f.presenter.messages, QStringList{QString::fromUtf8(c.message)});
        EXPECT_FALSE(f.taps->hasTap());
        EXPECT_TRUE(f.runningChanges.isEmpty());
    }
}

TEST(TypingSimulatorModule, TheFileSourceReadsAPathUnderTheHomeFolder) {
    TypingFixture f;
    writeFileBytes(f.home.filePath("script.txt"), QString::fromUtf16(u"Grüße\nok").toUtf8());
    f.settings.filePath = "~/script.txt";
    f.settings.startCountdownSeconds = 0;
    f.module->handleShortcut(TypingSimulatorModule::startFileActionId);
    ASSERT_TRUE(f.finished());
    EXPECT_EQ(f.typer->text(), QString::fromUtf16(u"Grüße\nok"));
    EXPECT_EQ(f.lastMessage(), "Typing complete");
}

TEST(TypingSimulatorModule, WithoutXTestNothingIsTyped) {
    TypingFixture f;
    f.canType = false;
    f.pasteboard->setPlainText("hello");
    f.module->start();
    EXPECT_FALSE(f.module->isRunning());
    EXPECT_EQ(f.presenter.messages, QStringList{"Typing is not available on this system."});
}

TEST(TypingSimulatorModule, CountsDownOneSecondAtATimeThenTypesTheClipboard) {
    TypingFixture f;
    const QString text = "Hello world!";
    f.pasteboard->setPlainText(text);
    QStringList messagesAtFirstKey;
    f.typer->onKey = [&] {
        if (messagesAtFirstKey.isEmpty()) messagesAtFirstKey = f.presenter.messages;
    };
    f.module->handleShortcut(TypingSimulatorModule::toggleShortcutId);
    EXPECT_TRUE(f.module->isRunning());
    EXPECT_TRUE(f.taps->hasTap());
    EXPECT_EQ(f.taps->currentFilteredKey(), std::optional<quint16>(EscapeKeyMonitor::escapeKeyCode));
    ASSERT_TRUE(f.finished());

    const QString about = TypingSimulatorModule::formatDuration(TypingPlanGenerator::generate(text, f.settings, seed).estimatedDurationMs);
    QStringList countdown;
    for (int n : {3, 2, 1})
        countdown.append(QStringLiteral("Typing in %1\u2026 12 characters, about %2. Esc cancels.").arg(n).arg(about));
    EXPECT_EQ(messagesAtFirstKey, countdown);
    EXPECT_FALSE(f.presenter.visible && f.presenter.messages.size() == 3) << "the display is dismissed before typing";
    EXPECT_EQ(f.typer->text(), text);
    EXPECT_EQ(f.lastMessage(), "Typing complete");
    EXPECT_EQ(f.runningChanges, (QList<bool>{true, false}));
    EXPECT_FALSE(f.taps->hasTap());
    EXPECT_GE(f.typer->finishes, 1);
}

TEST(TypingSimulatorModule, AStartWhileRunningIsIgnored) {
    TypingFixture f;
    f.pasteboard->setPlainText("abc");
    f.module->start();
    const QStringList before = f.presenter.messages;
    f.pasteboard->setPlainText("   ");
    f.module->start();
    f.module->handleShortcut(TypingSimulatorModule::startFileActionId);
    EXPECT_EQ(f.presenter.messages, before);
    ASSERT_TRUE(f.finished());
    EXPECT_EQ(f.typer->text(), "abc");
    EXPECT_EQ(f.runningChanges, (QList<bool>{true, false}));
}

TEST(TypingSimulatorModule, WaitsForTheShortcutKeysToBeReleased) {
    const QString release = "Release the shortcut keys to start typing";
    {
        SCOPED_TRACE("no countdown: the release message");
        TypingFixture f;
        f.settings.startCountdownSeconds = 0;
        f.typer->held = 0x04; // Shift
        f.pasteboard->setPlainText("go");
        f.module->start();
        ASSERT_TRUE(waitUntil([&] { return f.presenter.messages.contains(release); }, 2000));
        QTest::qWait(100);
        EXPECT_TRUE(f.typer->calls.isEmpty());
        f.typer->held = 0;
        ASSERT_TRUE(f.finished());
        EXPECT_EQ(f.typer->text(), "go");
    }
    {
        SCOPED_TRACE("with a countdown: it waits without the message");
        TypingFixture f;
        f.settings.startCountdownSeconds = 1;
        f.typer->held = 0x01; // Control
        f.pasteboard->setPlainText("go");
        f.module->start();
        QTest::qWait(200);
        EXPECT_TRUE(f.typer->calls.isEmpty());
        f.typer->held = 0;
        ASSERT_TRUE(f.finished());
        EXPECT_FALSE(f.presenter.messages.contains(release));
        EXPECT_EQ(f.typer->text(), "go");
    }
    {
        SCOPED_TRACE("a key still held after the limit: typing starts anyway");
        TypingFixture f;
        f.settings.startCountdownSeconds = 0;
        f.typer->held = 0x10; // Alt
        f.pasteboard->setPlainText("go");
        f.module->start();
        ASSERT_TRUE(f.finished());
        EXPECT_EQ(f.typer->text(), "go");
    }
}

TEST(TypingSimulatorModule, EscapeStopsTheRunIsSwallowedAndOurOwnEscapeIsNot) {
    TypingFixture f;
    // A countdown of 2 s (50 of the fixture's 40 ms seconds), so that the keys below come during it also on a
    // busy machine: at load 69 the fixture's 120 ms had run out before the Escape and typing had begun.
    f.settings.startCountdownSeconds = 50;
    f.pasteboard->setPlainText("never typed");
    f.module->start();
    ASSERT_TRUE(waitUntil([&] { return f.taps->hasTap() && !f.presenter.messages.isEmpty(); }, 2000));

    EXPECT_EQ(press(*f.taps, 0), std::optional(KeyTapVerdict::pass()));
    f.module->escapeMonitor().postOwnEscape();
    EXPECT_EQ(f.taps->postedKeys(), QList<quint16>{EscapeKeyMonitor::escapeKeyCode});
    QTest::qWait(20);
    EXPECT_TRUE(f.module->isRunning()) << "our own Escape stops nothing";

    EXPECT_EQ(press(*f.taps, EscapeKeyMonitor::escapeKeyCode), std::optional(KeyTapVerdict::swallow()));
    ASSERT_TRUE(f.finished(1000));
    EXPECT_EQ(f.lastMessage(), "Typing stopped");
    EXPECT_FALSE(f.taps->hasTap());
    QTest::qWait(2200); // past the countdown
    EXPECT_TRUE(f.typer->calls.isEmpty());
}

TEST(TypingSimulatorModule, TheToggleAndTheStopItemEndARunMidway) {
    TypingFixture f;
    f.settings.startCountdownSeconds = 0;
    f.settings.wordsPerMinute = 5; // long gaps
    f.pasteboard->setPlainText("slow typing here");
    EXPECT_EQ(f.paletteIds(), (QStringList{"palette.typingSimulator.startClipboard", "palette.typingSimulator.startFile"}));

    f.module->handleShortcut(TypingSimulatorModule::toggleShortcutId);
    EXPECT_EQ(f.paletteIds().last(), "palette.typingSimulator.stop");
    ASSERT_TRUE(waitUntil([&] { return !f.typer->calls.isEmpty(); }, 2000));
    f.module->handleShortcut(TypingSimulatorModule::toggleShortcutId);
    EXPECT_FALSE(f.module->isRunning());
    EXPECT_EQ(f.lastMessage(), "Typing stopped");
    const QStringList typed = f.typer->calls;
    QTest::qWait(600);
    EXPECT_EQ(f.typer->calls, typed) << "no key after the stop";
    EXPECT_FALSE(f.paletteIds().contains("palette.typingSimulator.stop"));

    f.module->handleShortcut(TypingSimulatorModule::startClipboardActionId);
    ASSERT_TRUE(f.module->isRunning());
    f.module->handleShortcut(TypingSimulatorModule::stopActionId);
    EXPECT_FALSE(f.module->isRunning());
    f.module->deactivate(); // idle: nothing more
    EXPECT_EQ(f.presenter.messages.count("Typing stopped"), 2);
}

TEST(TypingSimulatorModule, CleansTheTextWithTheRulesEvenWhenTextCleanupIsOff) {
    const QString curly = QString::fromUtf16(u"\u201CHi\u201D");
    for (bool clean : {true, false}) {
        SCOPED_TRACE(clean);
        TypingFixture f;
        f.settings.startCountdownSeconds = 0;
        f.settings.cleanTextBeforeTyping = clean;
        f.rules.enabled = false;
        f.pasteboard->setPlainText(curly);
        f.module->start();
        ASSERT_TRUE(f.finished());
        EXPECT_EQ(f.typer->text(), clean ? QString("\"Hi\"") : curly);
    }
}

TEST(TypingSimulatorModule, ARefusedEscapeTapIsLoggedAndTypingGoesOn) {
    TypingFixture f;
    f.settings.startCountdownSeconds = 0;
    f.taps->failNextCreations({PlatformError::failed("Key taps")});
    f.pasteboard->setPlainText("still typed");
    LogCapture log("com.quorlin.app.TypingSimulatorModule");
    f.module->start();
    ASSERT_TRUE(f.finished());
    EXPECT_TRUE(log.contains("Could not install the Escape monitor; use the shortcut to stop"));
    EXPECT_TRUE(log.contains(QStringLiteral("Typing simulator start: 11 chars, 0 typos, ~%1 ms")
                                 .arg(TypingPlanGenerator::generate("still typed", f.settings, seed).estimatedDurationMs)));
    EXPECT_EQ(f.typer->text(), "still typed");
}

TEST(TypingSimulatorModule, ASkippedKeyDoesNotEndTheRun) {
    TypingFixture f;
    f.settings.startCountdownSeconds = 0;
    f.typer->failing = true;
    f.pasteboard->setPlainText("abc");
    f.module->start();
    ASSERT_TRUE(f.finished());
    EXPECT_EQ(f.typer->calls, (QStringList{"a", "b", "c"}));
    EXPECT_EQ(f.lastMessage(), "Typing complete");
}
