/*
 * Presses keys on PaletteKeyCommands and checks two things: whether the key was consumed, and what
 * it caused. KeyFixture joins the handler to the palette's model through callbacks that merely
 * record, so a posted action, an opened URL or a dismissal ends up in a list or a counter. Nothing
 * really closes or runs, which lets a test go on pressing keys after a dismissal. A test first
 * brings the model into a state by typing, setting items or installing a mode, then presses, then
 * reads the records. Fakes stand in for the vault, the timer and the file services.
 */
#include "PaletteTestSupport.h"

#include "CommandPalette/PaletteKeyCommands.h"
#include "CommandPalette/Tools/ObsidianPaletteMode.h"
#include "CommandPalette/Tools/TimerPaletteMode.h"
#include "Support/FakePaletteServices.h"
#include "Support/TestFolders.h"

#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

namespace {

// The callbacks hold `this`, so a fixture must stay at the address where it was built. `keys` is
// the last member and so is destroyed first, before the lists its callbacks write to and before
// the base's model it was built on.
struct KeyFixture : PaletteFixture {
    QList<QVariantMap> posted;
    QList<QUrl> opened;
    QStringList successes;
    QStringList folders;   // opened in the file manager
    QStringList previewed; // files shown in the preview
    int dismissals = 0;
    std::unique_ptr<PaletteKeyCommands> keys;

    KeyFixture() {
        PaletteKeyCommands::Environment env;
        env.dismiss = [this] { ++dismissals; };
        env.postExecuted = [this](const QVariantMap& info) { posted.append(info); };
        env.openURL = [this](const QUrl& url) { opened.append(url); };
        env.openFolder = [this](const QString& folder) { folders.append(folder); };
        env.quickLookFile = [this](const QString& path) { previewed.append(path); };
        // Copied text is dropped: no test here looks at it.
        env.copyText = [](const QString&) {};
        env.showSuccess = [this](const QString& message) { successes.append(message); };
        keys = std::make_unique<PaletteKeyCommands>(*model, env);
    }
    // Passes on handleKey's answer: true when the key was consumed, false when it is left to the
    // text field or the view that has the focus.
    bool press(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) { return keys->handleKey(key, mods); }
};

// Each press undoes one layer, the innermost first, so the order of the set-up matters: the folder
// scope brings file mode with it, and the running countdown is reached once neither is left. The
// first press leaves file mode on, the second ends it, the third cancels the timer.
TEST(KeyCommands, BackspaceOnAnEmptyQueryUnwindsFolderThenModeThenTimer) {
    KeyFixture f;
    auto timer = std::make_shared<FakeTimer>();
    timer->countdown = true;
    f.model->installModeProvider(std::make_shared<TimerPaletteMode>(timer));
    f.model->drillIntoFolder(QStringLiteral("/tmp"));
    ASSERT_TRUE(f.press(Qt::Key_Backspace));
    EXPECT_FALSE(f.model->folderScopePath());
    EXPECT_EQ(f.model->activeFilterMode(), FilterMode::file());
    ASSERT_TRUE(f.press(Qt::Key_Backspace));
    EXPECT_FALSE(f.model->activeFilterMode());
    ASSERT_TRUE(f.press(Qt::Key_Backspace));
    ASSERT_EQ(f.posted.size(), 1);
    EXPECT_EQ(f.posted[0].value(QStringLiteral("actionId")), QStringLiteral("timer.cancel"));
    // The posted cancel is just recorded, so the countdown has to be ended by hand before the
    // stopwatch can be the thing Backspace stops.
    timer->countdown = false;
    timer->stopwatch = true;
    f.press(Qt::Key_Backspace);
    EXPECT_EQ(f.posted.last().value(QStringLiteral("actionId")), QStringLiteral("timer.stopwatch.stop"));
    EXPECT_EQ(f.dismissals, 0); // the palette stays open
    f.model->handleSearchInput(QStringLiteral("x"));
    EXPECT_FALSE(f.press(Qt::Key_Backspace)); // a character to delete: the field's
}

// A vault that records what the keys put into it; captures succeed.
class RecordingVault : public PaletteObsidian {
public:
    // One line per call, as "kind:text" in the order of the calls, so a single comparison checks
    // which method was chosen, the text it got and the sequence.
    QStringList calls;
    bool isEnabled() const override { return true; }
    bool cliAvailable() const override { return false; }
    bool hasVaultFiles() const override { return true; }
    QList<CommandItem> filenameSearch(const QString&) override { return {}; }
    QList<CommandItem> recentFiles(int) override { return {}; }
    void contentSearch(const QString&, std::function<void(QList<CommandItem>)> done) override { done({}); }
    void createNewNote(const QString& title) override { calls.append(QStringLiteral("new:") + title); }
    // Answers before it returns, as captureToDaily does, so the message is already in `successes`
    // when the key press comes back and the test needs no waiting.
    void quickCapture(const QString& text, std::function<void(bool)> done) override {
        calls.append(QStringLiteral("quick:") + text);
        done(true);
    }
    void captureToDaily(const QString& text, std::function<void(bool)> done) override {
        calls.append(QStringLiteral("daily:") + text);
        // The false answer is what becomes "Capture failed" in the test below. The palette is
        // dismissed all the same.
        done(false);
    }
};

TEST(KeyCommands, ReturnInObsidianModePutsTheTypedTextIntoTheVault) {
    KeyFixture f;
    f.config.obsidian.enabled = true;
    f.reconfigure();
    auto vault = std::make_shared<RecordingVault>();
    ObsidianPaletteMode::install(*f.model, vault);
    // The extra blanks are deliberate: the two after the trigger and the one at the end must be
    // gone from what the vault gets, "buy milk".
    f.model->handleSearchInput(QStringLiteral("ob  buy milk "));
    ASSERT_EQ(f.model->activeFilterMode(), FilterMode::of(ObsidianConfig::paletteEntry()));
    ASSERT_TRUE(f.press(Qt::Key_Return, Qt::ControlModifier));
    ASSERT_TRUE(f.press(Qt::Key_Return, Qt::ShiftModifier));
    // Ctrl with Return went to the daily note until now; with quickNote the same keys call
    // quickCapture. Key_Enter, the keypad's key, has to act like Key_Return. The typed text is
    // still there from the first press, since the recorded dismissals clear nothing.
    f.config.obsidian.quickCaptureMode = ObsidianConfig::QuickCaptureMode::quickNote;
    f.reconfigure();
    ASSERT_TRUE(f.press(Qt::Key_Enter, Qt::ControlModifier));
    EXPECT_EQ(vault->calls, (QStringList{"daily:buy milk", "new:buy milk", "quick:buy milk"}));
    EXPECT_EQ(f.successes, (QStringList{"Capture failed", "Note created: buy milk", "Captured"}));
    EXPECT_EQ(f.dismissals, 3);
    EXPECT_TRUE(f.posted.isEmpty());

    // Other modifiers, and the same keys in another mode, are not the vault's.
    f.press(Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier);
    // The mode has to be left first, so that the new text is read from its prefix on: "@" then
    // selects the app mode, where Shift with Return must not reach the vault.
    f.model->exitFilterMode();
    f.model->handleSearchInput(QStringLiteral("@ buy milk"));
    ASSERT_EQ(f.model->activeFilterMode(), FilterMode::app());
    f.press(Qt::Key_Return, Qt::ShiftModifier);
    EXPECT_EQ(vault->calls.size(), 3);
}

// Return means something different with each modifier: Alt runs the row's alternate action, Shift
// searches the web for the query, Ctrl asks the AI chat.
TEST(KeyCommands, ReturnWithModifiers) {
    KeyFixture f;
    CommandItem withAlternate = paletteItem(QStringLiteral("w"), QStringLiteral("Window left"), CommandItem::Category::window);
    withAlternate.alternateActionId = QStringLiteral("window.leftThird");
    f.model->setItems({withAlternate, paletteItem(QStringLiteral("p"), QStringLiteral("Window plain"))});
    f.model->handleSearchInput(QStringLiteral("window"));
    ASSERT_TRUE(f.press(Qt::Key_Return, Qt::AltModifier));
    ASSERT_EQ(f.posted.size(), 1);
    EXPECT_EQ(f.posted[0].value(QStringLiteral("actionId")), QStringLiteral("window.leftThird"));
    // Use is counted under the row's own id, "w", not under the alternate action that ran, so
    // either way of running a row raises the same score.
    EXPECT_GT(f.model->frecencyTracker().score(QStringLiteral("w")), 0);
    f.model->moveSelection(1);
    EXPECT_FALSE(f.press(Qt::Key_Return, Qt::AltModifier)); // no alternate: the content view gets the key

    f.model->handleSearchInput(QStringLiteral("rust book"));
    ASSERT_TRUE(f.press(Qt::Key_Return, Qt::ShiftModifier));
    ASSERT_EQ(f.opened.size(), 1);
    EXPECT_EQ(f.opened[0].host(), QStringLiteral("www.google.com"));
    // Compares the decoded value, because the blank in "rust book" is percent-encoded in the URL
    // itself.
    EXPECT_EQ(QUrlQuery(f.opened[0]).queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), QStringLiteral("rust book"));
    EXPECT_EQ(f.dismissals, 2); // after the alternate action and after the search

    // Without a chat function the chat still opens and says why it cannot answer.
    ASSERT_TRUE(f.press(Qt::Key_Return, Qt::ControlModifier));
    EXPECT_TRUE(f.model->isAIChatMode());
    // The error arrives after the key press has returned; qWaitFor keeps the event loop running
    // until then, for two seconds at most.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !f.model->isAIChatLoading(); }, 2000));
    EXPECT_EQ(f.model->aiChatError(), "No AI provider configured.");
    EXPECT_TRUE(f.model->aiChatNeedsProvider());
    f.model->exitAIChatMode();
    f.model->handleSearchInput(QStringLiteral("rust book"));
    // This provider never answers, so the last message in the history stays the question that was
    // typed.
    f.model->aiChatProvider = [](const QList<AIChatMessage>&, auto) {};
    ASSERT_TRUE(f.press(Qt::Key_Return, Qt::ControlModifier));
    EXPECT_TRUE(f.model->isAIChatMode());
    EXPECT_FALSE(f.model->aiChatNeedsProvider());
    EXPECT_EQ(f.model->aiChatHistory().last().content, QStringLiteral("rust book"));
}

TEST(KeyCommands, ClipboardRowDeleteMovesUpFromTheLastRow) {
    KeyFixture f;
    int refreshes = 0;
    f.model->onRefreshItems = [&] { ++refreshes; };
    auto clip = [](const QString& id, std::optional<QString> entry) {
        CommandItem item = paletteItem(id, id, CommandItem::Category::clipboard, QStringLiteral("clipboardManager"));
        QMap<QString, QString> meta{{QStringLiteral("contentType"), QStringLiteral("plainText")}};
        // Without an id the key is left out of the metadata altogether; row "c" below is such an
        // entry.
        if (entry) meta.insert(QStringLiteral("entryId"), *entry);
        item.detailMetadata = meta;
        return item;
    };
    f.model->setItems({clip(QStringLiteral("a"), QStringLiteral("e1")), clip(QStringLiteral("b"), QStringLiteral("e2")),
                       clip(QStringLiteral("c"), std::nullopt)});
    f.model->handleSearchInput(QStringLiteral("#"));
    f.model->moveSelection(1);
    ASSERT_TRUE(f.press(Qt::Key_X, Qt::ControlModifier | Qt::AltModifier));
    EXPECT_EQ(f.posted.last().value(QStringLiteral("actionId")), QStringLiteral("clipboard.delete.e2"));
    EXPECT_EQ(refreshes, 1);
    // The deleted row is still listed, as the delete was merely recorded and the refresh merely
    // counted. One step down from "b" therefore reaches "c".
    f.model->moveSelection(1);
    EXPECT_FALSE(f.press(Qt::Key_X, Qt::ControlModifier | Qt::AltModifier)); // no entry id: not consumed
    f.model->toggleMultiSelect(0);
    // Escape first ends the multiple selection and is consumed for that. With nothing left to end,
    // the second press is passed on.
    ASSERT_TRUE(f.press(Qt::Key_Escape));
    EXPECT_FALSE(f.model->isMultiSelectActive());
    EXPECT_FALSE(f.press(Qt::Key_Escape));
}

// Tab completes the typed "t" to the timer mode. Cancelling then goes layer by layer: the first
// call closes the shortcut help and leaves the palette open, the second dismisses it.
TEST(KeyCommands, TabAndHelp) {
    KeyFixture f;
    f.model->setItems({});
    f.model->handleSearchInput(QStringLiteral("t"));
    ASSERT_TRUE(f.press(Qt::Key_Tab));
    EXPECT_EQ(f.model->activeFilterMode(), FilterMode::timer());
    ASSERT_TRUE(f.press(Qt::Key_Slash, Qt::ControlModifier));
    EXPECT_TRUE(f.model->showShortcutHelp);
    f.keys->cancelOperation(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_FALSE(f.model->showShortcutHelp);
    EXPECT_EQ(f.dismissals, 0);
    f.keys->cancelOperation(Qt::Key_Escape, Qt::NoModifier);
    EXPECT_EQ(f.dismissals, 1);
}

} // namespace

// Ctrl+Shift+F shows the file itself, selected, in the file manager; its folder is Ctrl+Alt+Shift+F.
TEST(KeyCommands, ShowInFileManagerSelectsTheFileNotItsFolder) {
    KeyFixture f;
    auto search = std::make_shared<FakeFileSearch>();
    auto actions = std::make_shared<FakeFileActions>();
    f.model->setFileSearch(search);
    f.model->fileActions = actions;
    // The search has to be installed before this line: typing in file mode is what gives the fake
    // its `onResults`, through which the test then plays the answer. Calling it while empty would
    // throw, hence the assertion before the call.
    f.model->handleSearchInput(QStringLiteral("!report"));
    CommandItem file = paletteItem(QStringLiteral("file./home/ann/Documents/report.pdf"), QStringLiteral("report.pdf"),
                                   CommandItem::Category::file, QStringLiteral("fileSearch"));
    file.filePath = QStringLiteral("/home/ann/Documents/report.pdf");
    ASSERT_TRUE(search->onResults);
    search->onResults({file});
    ASSERT_EQ(f.model->selectedItem()->id, file.id);

    ASSERT_TRUE(f.press(Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_EQ(actions->revealed, QStringList{*file.filePath});
    EXPECT_TRUE(f.opened.isEmpty());
    EXPECT_TRUE(f.folders.isEmpty());
    EXPECT_EQ(f.dismissals, 1);
    // Adding Alt turns to the folder: the path without its file name goes to openFolder, and
    // `revealed` must not grow.
    ASSERT_TRUE(f.press(Qt::Key_F, Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier));
    EXPECT_EQ(f.folders, QStringList{QStringLiteral("/home/ann/Documents")});
    EXPECT_EQ(actions->revealed.size(), 1);
}

// Ctrl+Y previews the file of the selected row in the general search as it does in file mode: a file the index
// found, and a note listed among the items; on a row without a file the key does nothing here.
TEST(KeyCommands, CtrlYPreviewsAFileRowOfTheGeneralSearch) {
    KeyFixture f;
    QStringList& previewed = f.previewed;
    auto search = std::make_shared<FakeFileSearch>();
    search->indexHits = {{QStringLiteral("/tmp/quarterly/report.txt"), 90, false}};
    f.model->setFileSearch(search);
    // Neither the id nor the module is that of a file search result, so the preview has to come
    // from `filePath`.
    CommandItem note = paletteItem(QStringLiteral("obsidian.file.Plan.md"), QStringLiteral("Plan"), CommandItem::Category::file,
                                   QStringLiteral("obsidian"));
    note.filePath = QStringLiteral("/tmp/vault/Plan.md");
    f.model->setItems({note, paletteItem(QStringLiteral("cmd.report"), QStringLiteral("Report Bug"))});

    f.model->handleSearchInput(QStringLiteral("report"));
    // The index answers later than the typing, so the row has to be waited for before its position
    // can be looked up.
    ASSERT_TRUE(waitUntil([&] { return resultIds(*f.model).contains(QStringLiteral("file./tmp/quarterly/report.txt")); }));
    ASSERT_FALSE(f.model->activeFilterMode());
    // "Report Bug" matches "report" as well and may stand first, so the file's row is selected by
    // its id rather than by a fixed position.
    f.model->setSelectedIndex(int(resultIds(*f.model).indexOf(QStringLiteral("file./tmp/quarterly/report.txt"))));
    EXPECT_TRUE(f.press(Qt::Key_Y, Qt::ControlModifier));
    EXPECT_EQ(previewed, QStringList{QStringLiteral("/tmp/quarterly/report.txt")});

    f.model->handleSearchInput(QStringLiteral("plan"));
    ASSERT_EQ(f.model->selectedItem()->id, note.id);
    EXPECT_TRUE(f.press(Qt::Key_Y, Qt::ControlModifier));
    EXPECT_EQ(previewed, (QStringList{QStringLiteral("/tmp/quarterly/report.txt"), *note.filePath}));

    f.model->handleSearchInput(QStringLiteral("report bug"));
    ASSERT_EQ(f.model->selectedItem()->id, QStringLiteral("cmd.report"));
    EXPECT_FALSE(f.press(Qt::Key_Y, Qt::ControlModifier));
    EXPECT_EQ(previewed.size(), 2);
    EXPECT_EQ(f.dismissals, 0); // the palette stays open beside its preview
}
