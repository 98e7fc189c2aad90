#include "WritingTools/TextCleanupModule.h"

#include "HaldenCore/Core/Notifications.h"
#include "Support/FakeFocusedWindow.h"
#include "Support/FakeKeyPoster.h"
#include "Support/FakePasteboard.h"
#include "Support/RecordingHUDPresenter.h"
#include "Support/TestFolders.h"

#include <QTest>

#include "Support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

const Pasteboard::Item usersClipboard{{"image/png", QByteArray("\x89PNG\r\n\x1a\n", 8)}, {"text/plain", "mine"}};

// The module on fakes: a focused window whose selection Ctrl+C copies and whose Ctrl+V or Shift+Insert takes
// what the clipboard (or the primary selection) holds. `log` holds the notifications and key strokes in order.
struct CleanupFixture {
    std::shared_ptr<FakePasteboard> pasteboard = std::make_shared<FakePasteboard>();
    std::shared_ptr<FakeKeyPoster> keys = std::make_shared<FakeKeyPoster>();
    std::shared_ptr<FakeFocusedWindow> windows = std::make_shared<FakeFocusedWindow>();
    HaldenHUD hud;
    RecordingHUDPresenter presenter{hud};
    TextCleanupConfig rules;
    std::optional<Pasteboard::Item> selection; // what Ctrl+C copies; none: nothing is selected
    QStringList pasted;
    QStringList log;
    std::optional<Pasteboard::Item> clipboardAtResume;
    std::unique_ptr<TextCleanupModule> module;

    CleanupFixture() {
        pasteboard->item = usersClipboard;
        windows->window = ActiveWindow{5, "gedit", "Gedit"};
        TextCleanupModule::Services s;
        s.pasteboard = pasteboard;
        s.keyPoster = keys;
        s.windows = windows;
        s.isTerminal = [](const ActiveWindow& w) { return w.className == QLatin1String("XTerm"); };
        s.rules = [this] { return rules; };
        s.hud = &hud;
        s.post = [this](const QString& name) {
            log.append(name == Notifications::clipboardMonitorSuppress ? "suppress" : name == Notifications::clipboardMonitorResume ? "resume" : name);
            if (name == Notifications::clipboardMonitorResume) clipboardAtResume = pasteboard->contents();
        };
        s.copyWaitMs = 120;
        s.copyPollMs = 5;
        s.restoreDelayMs = 150;
        s.activationWaitMs = 0;
        module = std::make_unique<TextCleanupModule>(s);
        keys->onStroke = [this](const FakeKeyPoster::Stroke& stroke) {
            if (stroke.keyCode == SelectionCapture::keyC) {
                log.append("Ctrl+C");
                if (selection) pasteboard->copyFromElsewhere(*selection);
            } else if (stroke.keyCode == SelectionCapture::keyV) {
                log.append("Ctrl+V");
                pasted.append(pasteboard->plainText());
            } else if (stroke.keyCode == SelectionCapture::keyInsert) {
                log.append("Shift+Insert");
                pasted.append(pasteboard->primaryText());
            }
        };
    }
    void select(const QString& text) { selection = Pasteboard::Item{{"text/plain", text.toUtf8()}}; }
    bool finished() { return waitUntil([&] { return !module->isCleaningSelection(); }, 3000); }
    QString lastMessage() const { return presenter.messages.value(presenter.messages.size() - 1); }
};

} // namespace

TEST(TextCleanupModule, TheSelectionIsCleanedPastedAndTheClipboardComesBackAfterTheWait) {
    CleanupFixture f;
    f.select(QString::fromUtf16(u"\u201CHi\u201D \u2014 it\u2019s\u2026"));
    f.module->handleShortcut(TextCleanupModule::cleanSelectionActionId);
    EXPECT_TRUE(f.module->isCleaningSelection());
    ASSERT_TRUE(waitUntil([&] { return !f.pasted.isEmpty(); }, 2000));
    EXPECT_EQ(f.pasted, QStringList{"\"Hi\" - it's..."});
    EXPECT_EQ(f.pasteboard->plainText(), "\"Hi\" - it's..."); // the paste's text is still there during the wait
    ASSERT_TRUE(f.finished());
    EXPECT_EQ(f.pasteboard->contents(), usersClipboard);
    EXPECT_EQ(f.lastMessage(), "Fixed 5 characters: quotes, dashes, ellipses");
    EXPECT_EQ(f.log, (QStringList{"suppress", "Ctrl+C", "Ctrl+V", "resume"}));
    EXPECT_EQ(f.clipboardAtResume, usersClipboard); // the history listens again only after the restore
    EXPECT_EQ(f.keys->exactStrokes, 2);
}

TEST(TextCleanupModule, AWriteOfAnotherProgramDuringTheWaitIsKept) {
    CleanupFixture f;
    f.select(QString::fromUtf16(u"\u2018x\u2019"));
    f.module->cleanSelection();
    ASSERT_TRUE(waitUntil([&] { return !f.pasted.isEmpty(); }, 2000));
    const Pasteboard::Item other{{"text/plain", "copied meanwhile"}};
    f.pasteboard->copyFromElsewhere(other);
    ASSERT_TRUE(f.finished());
    EXPECT_EQ(f.pasteboard->contents(), other);
    EXPECT_EQ(f.lastMessage(), "Fixed 2 characters: quotes");
}

TEST(TextCleanupModule, NothingSelectedOrNoTextCopiedSaysSoAndLeavesTheClipboardAsTheCopyLeftIt) {
    const Pasteboard::Item image{{"image/png", QByteArray("\x89PNG\r\n\x1a\nIMG", 11)}};
    for (const std::optional<Pasteboard::Item>& copied : {std::optional<Pasteboard::Item>(), std::optional(image)}) {
        SCOPED_TRACE(copied ? "an image was copied" : "nothing was copied");
        CleanupFixture f;
        f.selection = copied;
        f.module->cleanSelection();
        ASSERT_TRUE(f.finished());
        EXPECT_EQ(f.lastMessage(), "Select some text first");
        EXPECT_EQ(f.pasteboard->contents(), copied.value_or(usersClipboard));
        EXPECT_EQ(f.pasteboard->writes, 0); // the module wrote nothing
        EXPECT_EQ(f.log, (QStringList{"suppress", "Ctrl+C", "resume"}));
    }
}

TEST(TextCleanupModule, AlreadyCleanTextIsNotPastedAndTheClipboardComesBack) {
    for (const QString& text : {QStringLiteral("plain words"), QString::fromUtf16(u"Caf e\u0301")}) {
        SCOPED_TRACE(text.toStdString());
        CleanupFixture f;
        f.select(text);
        f.module->cleanSelection();
        ASSERT_TRUE(f.finished());
        EXPECT_EQ(f.lastMessage(), "Text is already clean");
        EXPECT_TRUE(f.pasted.isEmpty());
        EXPECT_EQ(f.pasteboard->contents(), usersClipboard);
        EXPECT_EQ(f.log, (QStringList{"suppress", "Ctrl+C", "resume"}));
    }
}

TEST(TextCleanupModule, ASecondPressDuringACleanUpIsIgnored) {
    CleanupFixture f;
    f.select(QString::fromUtf16(u"a\u00A0b"));
    f.module->cleanSelection();
    f.module->cleanSelection();
    ASSERT_TRUE(waitUntil([&] { return !f.pasted.isEmpty(); }, 2000));
    f.module->handleShortcut(TextCleanupModule::cleanSelectionActionId); // also while the restore is due
    ASSERT_TRUE(f.finished());
    EXPECT_EQ(f.log, (QStringList{"suppress", "Ctrl+C", "Ctrl+V", "resume"}));
    EXPECT_EQ(f.pasted, QStringList{"a b"});
}

TEST(TextCleanupModule, AKeyStrokeThatCannotBePostedIsReportedAndFreesTheModuleAndTheHistory) {
    // The copy cannot be posted.
    {
        CleanupFixture f;
        f.keys->unavailable = true;
        f.select("x");
        f.module->cleanSelection();
        ASSERT_TRUE(f.finished());
        EXPECT_EQ(f.lastMessage(), "Posting key strokes is not available on this system.");
        EXPECT_EQ(f.log, (QStringList{"suppress", "resume"}));
        // The next press runs again.
        f.keys->unavailable = false;
        f.select(QString::fromUtf16(u"\u2026"));
        f.module->cleanSelection();
        ASSERT_TRUE(waitUntil([&] { return f.log.size() == 6; }, 3000));
        EXPECT_EQ(f.pasted, QStringList{"..."});
    }
    // The copy worked, the paste cannot be posted: the user's clipboard is put back at once.
    {
        CleanupFixture f;
        f.selection = Pasteboard::Item{{"text/plain", QString::fromUtf16(u"\u2026").toUtf8()}};
        auto copy = f.keys->onStroke;
        f.keys->onStroke = [&, copy](const FakeKeyPoster::Stroke& stroke) {
            copy(stroke);
            f.keys->unavailable = true;
        };
        f.module->cleanSelection();
        ASSERT_TRUE(f.finished());
        EXPECT_EQ(f.lastMessage(), "Posting key strokes is not available on this system.");
        EXPECT_EQ(f.pasteboard->contents(), usersClipboard);
        EXPECT_EQ(f.log, (QStringList{"suppress", "Ctrl+C", "resume"}));
    }
}

TEST(TextCleanupModule, ATerminalsSelectionIsItsPrimarySelectionPastedWithShiftInsert) {
    CleanupFixture f;
    f.windows->window = ActiveWindow{9, "xterm", "XTerm"};
    f.windows->primaryOwners.insert(9);
    const QString selected = QString::fromUtf16(u"echo \u201Chi\u201D");
    f.pasteboard->primary = selected;
    f.module->cleanSelection();
    ASSERT_TRUE(f.finished());
    EXPECT_EQ(f.log, (QStringList{"suppress", "Shift+Insert", "resume"})); // no Ctrl+C into a terminal
    EXPECT_EQ(f.pasted, QStringList{"echo \"hi\""});
    EXPECT_EQ(f.pasteboard->contents(), usersClipboard);
    EXPECT_EQ(f.pasteboard->primaryText(), selected);
    EXPECT_EQ(f.lastMessage(), "Fixed 2 characters: quotes");

    // A terminal that owns no selection has nothing selected.
    CleanupFixture none;
    none.windows->window = ActiveWindow{9, "xterm", "XTerm"};
    none.pasteboard->primary = "somebody else's";
    none.module->cleanSelection();
    ASSERT_TRUE(none.finished());
    EXPECT_EQ(none.lastMessage(), "Select some text first");
    EXPECT_TRUE(none.pasted.isEmpty());
}

TEST(TextCleanupModule, TheClipboardPathCleansInPlaceWithoutSilencingTheHistory) {
    CleanupFixture f;
    f.pasteboard->item = {};
    f.module->handleShortcut(TextCleanupModule::cleanClipboardActionId);
    EXPECT_EQ(f.lastMessage(), "The clipboard has no text to clean");
    f.pasteboard->item = {{"image/png", "PNG"}};
    f.module->cleanClipboard();
    EXPECT_EQ(f.lastMessage(), "The clipboard has no text to clean");
    EXPECT_EQ(f.pasteboard->contents(), (Pasteboard::Item{{"image/png", "PNG"}}));

    f.pasteboard->item = {{"text/plain", "already fine"}, {"text/html", "<b>already fine</b>"}};
    f.module->cleanClipboard();
    EXPECT_EQ(f.lastMessage(), "Text is already clean");
    EXPECT_EQ(f.pasteboard->writes, 0);

    f.pasteboard->item = {{"text/plain", QString::fromUtf16(u"\u201Cx\u201D  y").toUtf8()}};
    f.rules.normalizeSpaces = false; // read when the clean-up runs
    f.module->cleanClipboard();
    EXPECT_EQ(f.pasteboard->contents(), (Pasteboard::Item{{"text/plain", "\"x\"  y"}}));
    EXPECT_EQ(f.lastMessage(), "Fixed 2 characters: quotes");
    EXPECT_TRUE(f.log.isEmpty()); // neither suppress nor resume, nor any key
    f.module->handleShortcut("textCleanup.unknown");
    EXPECT_EQ(f.pasteboard->writes, 1);
}

TEST(TextCleanupModule, DeclaresItsBindingsAndPaletteItemsWithTheDefaultHints) {
    CleanupFixture f;
    EXPECT_TRUE(f.module->isEnabled());
    const QList<ShortcutBinding> bindings = f.module->registerShortcuts();
    ASSERT_EQ(bindings.size(), 2);
    EXPECT_EQ(bindings[0].shortcutHintString(), "Ctrl+Alt+Shift+C");
    EXPECT_EQ(bindings[0].matchStrategy, ModifierMatchStrategy::sideAgnostic);
    EXPECT_FALSE(bindings[1].keyCode);
    const QList<CommandItem> items = f.module->commandPaletteItems();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].id, "palette.textCleanup.cleanSelection");
    EXPECT_EQ(items[0].shortcutHint, "Ctrl+Alt+Shift+C");
    EXPECT_EQ(items[1].id, "palette.textCleanup.cleanClipboard");
    EXPECT_EQ(items[1].actionId, TextCleanupModule::cleanClipboardActionId);
    EXPECT_FALSE(items[1].shortcutHint); // unbound: no hint
}
