/*
 * Drives the section's model against a match file on disk and checks both the text left in the
 * file and the status shown to the user. Calls such as finishEditing() only start the work, so
 * each model test polls with waitUntil for isIdle() together with the effect it expects, then
 * reads the file or the status. A save has two stages: the file is written and the editor closes,
 * then the final status follows from what the fake espanso answers. Those answers must therefore
 * be in place before the save that depends on them.
 */
#include "EspansoRuntimeFixture.h"
#include "EspansoTestSupport.h"
#include "Halden/Keyboard/KeyboardPaneHelpers.h"
#include "Halden/TextExpansion/EspansoRuntime.h"
#include "Halden/TextExpansion/EspansoSectionModel.h"
#include "Support/TestFolders.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Split at line feeds, :sig is at index 2, the comment at 4, :form at 5 and :bye at 7 to 9. Index
// 10 is the empty string after the last line feed. The line numbers in the tests count this way.
// Only :bye has `word: true`, which is the third value when a test names an entry.
const QString fixture = "# mine\n"
                        "matches:\n"
                        "  - trigger: \":sig\"\n"
                        "    replace: \"Kind regards\"\n"
                        "  # kept comment\n"
                        "  - trigger: \":form\"\n"
                        "    form: \"[[x]]\"\n"
                        "  - trigger: \":bye\"\n"
                        "    replace: ciao\n"
                        "    word: true\n";

// The section over a runtime that supervises the fake espanso with real file events, in a temporary folder.
class EspansoSectionTest : public EspansoRuntimeFixture {
protected:
    void prepareFiles() override { writeFileBytes(setup.matchesFile(), fixture.toUtf8()); }
    void SetUp() override {
        EspansoRuntimeFixture::SetUp();
        model = std::make_unique<EspansoSectionModel>(*runtime);
        model->setShown(true);
        // Waits for both conditions because the tests read document() without checking it. A fatal
        // failure here makes GoogleTest skip the test body.
        ASSERT_TRUE(waitUntil([&] { return model->document().has_value() && model->isIdle(); }));
    }
    void TearDown() override {
        // The model was built on *runtime, so it must go before the base class tears down.
        model.reset();
        EspansoRuntimeFixture::TearDown();
    }
    QString fileText() const { return QString::fromUtf8(readFileBytes(setup.matchesFile())); }
    // Gives false while there is no status, so it can be polled. It compares the text only; tests
    // that care about isError check that separately.
    bool statusIs(const QString& text) const { return model->status() && model->status()->text == text; }

    std::unique_ptr<EspansoSectionModel> model;
};

} // namespace

TEST_F(EspansoSectionTest, AddEditAndRemoveKeepEveryOtherLine) {
    // Already lists :addr, which is added below. A saved trigger missing from this list would end
    // in the "didn't load" status instead.
    answer("match_list_-j", "out", R"([{"triggers":[":sig"]},{"triggers":[":addr"]},{"triggers":[":bye"]}])");
    model->beginAdding();
    ASSERT_TRUE(waitUntil([&] { return model->draft() && model->isIdle(); }));
    model->setDraftTrigger(":addr");
    model->setDraftReplacement("1 Main Street\nTown");
    model->finishEditing();
    ASSERT_TRUE(waitUntil([&] { return !model->draft() && model->isIdle(); }));
    // Index 10 puts the entry before the empty last piece, so the file still ends in one line
    // feed. The line break in the replacement is written as the two characters \n, which keeps the
    // value on one line.
    expectOnlyLinesChanged(fixture, fileText(), 10, 0, {"  - trigger: \":addr\"", "    replace: \"1 Main Street\\nTown\""});
    EXPECT_TRUE(statusIs("Saving\u2026"));
    ASSERT_TRUE(waitUntil([&] { return statusIs("Saved \u00B7 Espanso reloaded"); }, 10000));

    const QString afterAdd = fileText();
    // An entry is named by its trigger, text and whole-word flag as they stand in the file, not by
    // its position.
    model->beginEditing({":sig", "Kind regards", false});
    ASSERT_TRUE(waitUntil([&] { return model->draft() && model->isIdle(); }));
    EXPECT_FALSE(model->status()); // opening an editor clears the line
    model->setDraftReplacement("Best");
    model->setDraftWholeWord(true);
    model->finishEditing();
    ASSERT_TRUE(waitUntil([&] { return !model->draft() && model->isIdle(); }));
    // Two lines become three, because the whole-word flag needs a line of its own. That moves :bye
    // from index 7 to 8, where the removal below expects it.
    expectOnlyLinesChanged(afterAdd, fileText(), 2, 2, {"  - trigger: \":sig\"", "    replace: \"Best\"", "    word: true"});

    const QString afterEdit = fileText();
    model->remove({":bye", "ciao", true});
    ASSERT_TRUE(waitUntil([&] { return model->isIdle() && !fileText().contains(":bye"); }));
    expectOnlyLinesChanged(afterEdit, fileText(), 8, 3, {});
    // The answered list still names :bye, so this confirmation doesn't depend on the trigger
    // leaving the list.
    ASSERT_TRUE(waitUntil([&] { return statusIs("Removed \u00B7 Espanso reloaded"); }, 10000));
    EXPECT_EQ(backups(), 1); // one backup, before the section's first write
}

TEST_F(EspansoSectionTest, AFailedBackupMeansNoWrite) {
    // A plain file at this path keeps the backup folder from being created, which makes the backup
    // fail.
    writeFileBytes(app.file("Backups/Espanso"), "a file where the backup folder should be");
    model->remove({":bye", "ciao", true});
    ASSERT_TRUE(waitUntil([&] { return model->isIdle() && model->status().has_value(); }));
    EXPECT_TRUE(model->status()->isError);
    EXPECT_EQ(fileText(), fixture);

    QFile::remove(app.file("Backups/Espanso")); // the next write tries the backup again
    model->remove({":bye", "ciao", true});
    ASSERT_TRUE(waitUntil([&] { return model->isIdle() && !fileText().contains(":bye"); }));
    // The failed attempt didn't count as the one backup, so this write still made it.
    EXPECT_EQ(backups(), 1);
}

TEST_F(EspansoSectionTest, InvalidDraftsStayOpen) {
    model->beginAdding();
    ASSERT_TRUE(waitUntil([&] { return model->draft() && model->isIdle(); }));
    model->setDraftTrigger(":bye");
    // The duplicate is reported as soon as the trigger is set, with no attempt to save.
    EXPECT_EQ(model->draftError(), QString("\":bye\" is already a trigger in this file."));
    model->setDraftTrigger(":new");
    // The replacement is still empty here, but that is no draft error. Only finishEditing()
    // reports it, through the status.
    EXPECT_EQ(model->draftError(), std::nullopt);
    model->finishEditing(); // replacement empty
    ASSERT_TRUE(waitUntil([&] { return model->isIdle(); }));
    EXPECT_TRUE(model->draft());
    EXPECT_EQ(model->status(), (EspansoStatus{"Enter both a trigger and a replacement.", true}));
    EXPECT_EQ(fileText(), fixture);
}

TEST_F(EspansoSectionTest, ASaveOverAnOutsideEditWritesNothingAndReloads) {
    model->beginEditing({":sig", "Kind regards", false});
    ASSERT_TRUE(waitUntil([&] { return model->draft() && model->isIdle(); }));
    model->setDraftReplacement("mine");
    // The outside edit adds an entry and leaves :sig as it was, so the open editor still has its
    // entry after the reload.
    const QString outside = fixture + "  - trigger: \":other\"\n    replace: x\n";
    runtime->setEnabled(false); // no apply round re-reads the file before the save
    writeFileBytes(setup.matchesFile(), outside.toUtf8());
    model->finishEditing();
    ASSERT_TRUE(waitUntil([&] { return model->isIdle() && model->document()->source() == outside; }));
    EXPECT_EQ(fileText(), outside);
    EXPECT_EQ(model->status(), (EspansoStatus{"Espanso's match file changed outside Quorlin and was reloaded.", true}));
    ASSERT_TRUE(model->draft());
    EXPECT_EQ(model->draft()->replacement, "mine"); // the user's text is kept
}

TEST_F(EspansoSectionTest, OutsideChangesReachTheOpenEditor) {
    model->beginEditing({":sig", "Kind regards", false});
    ASSERT_TRUE(waitUntil([&] { return model->draft() && model->isIdle(); }));
    QString changed = fixture;
    changed.replace("Kind regards", "Cheers");
    writeFileBytes(setup.matchesFile(), changed.toUtf8());
    // Reloads directly, so the test doesn't have to wait for a file event.
    model->loadDocument();
    ASSERT_TRUE(waitUntil([&] { return model->isIdle() && model->draft()->replacement == "Cheers"; }));
    EXPECT_FALSE(model->status()); // no unsaved changes: silently

    // From here the draft has an unsaved change, in the trigger only. The next reload takes the
    // new replacement from the file, keeps ":sig2" and, unlike the one above, reports an error.
    model->setDraftTrigger(":sig2");
    changed.replace("Cheers", "Later");
    writeFileBytes(setup.matchesFile(), changed.toUtf8());
    model->loadDocument();
    ASSERT_TRUE(waitUntil([&] { return model->isIdle() && model->draft()->replacement == "Later"; }));
    EXPECT_EQ(model->draft()->trigger, ":sig2");
    // The message names the entry by its trigger in the file, not by the draft's ":sig2".
    EXPECT_EQ(model->status(), (EspansoStatus{"\":sig\" changed outside Quorlin. The editor now shows the file's version.", true}));

    QString removed = changed;
    // The text to cut must say "Later", since `changed` carries both earlier replacements. With
    // the entry gone, the editor has nothing to belong to and closes.
    removed.remove("  - trigger: \":sig\"\n    replace: \"Later\"\n");
    writeFileBytes(setup.matchesFile(), removed.toUtf8());
    model->loadDocument();
    ASSERT_TRUE(waitUntil([&] { return model->isIdle() && !model->draft(); }));
    EXPECT_EQ(model->status(), (EspansoStatus{"\":sig\" was removed or changed outside Quorlin, so its editor was closed.", true}));
}

TEST_F(EspansoSectionTest, ConfirmationsFollowEspanso) {
    answer("status", "status", "1"); // Espanso stopped
    // Changes the flag without opening an editor. The entry is described as it was before the
    // change, so the second call below passes true.
    model->setWholeWord(true, {":sig", "Kind regards", false});
    ASSERT_TRUE(waitUntil([&] { return statusIs("Saved \u00B7 Espanso isn't running"); }, 10000));
    EXPECT_TRUE(fileText().contains("  - trigger: \":sig\"\n    replace: \"Kind regards\"\n    word: true\n"));

    QFile::remove(control + "/status.status");
    runtime->refreshStatus();
    // Espanso must count as running again, or the next save would end in "isn't running" and never
    // reach the trigger check.
    ASSERT_TRUE(waitUntil([&] { return runtime->isRunning(); }));
    // An empty list means that :sig wasn't loaded. The save itself still stands, but its status
    // becomes an error.
    answer("match_list_-j", "out", "[]");
    model->setWholeWord(false, {":sig", "Kind regards", true});
    ASSERT_TRUE(waitUntil([&] { return statusIs("Saved, but Espanso didn't load \":sig\". Check the log."); }, 10000));
    EXPECT_TRUE(model->status()->isError);
}

TEST_F(EspansoSectionTest, ListFilteringAndCounts) {
    QString many = "matches:\n";
    // arg() fills both %1 markers, giving :t0 with "Café 0" up to :t10 with "Café 10". Eleven
    // entries are one more than the collapsed list shows.
    for (int i = 0; i < 11; ++i) many += QString("  - trigger: \":t%1\"\n    replace: \"Caf\u00e9 %1\"\n").arg(i);
    writeFileBytes(setup.matchesFile(), many.toUtf8());
    model->loadDocument();
    ASSERT_TRUE(waitUntil([&] { return model->isIdle() && model->document()->items().size() == 11; }));
    EXPECT_EQ(model->countLine(), QString("Showing 10 of 11 replacements"));
    EXPECT_EQ(model->showMoreTitle(), QString("Show 1 more"));
    model->toggleListExpanded();
    EXPECT_EQ(model->countLine(), QString("Showing 11 of 11 replacements"));
    EXPECT_EQ(model->showMoreTitle(), QString("Show less"));
    // Blank text filters nothing, so the count still speaks of 11 replacements, yet setting it
    // collapses the list.
    model->setSearchText("   ");
    EXPECT_FALSE(model->isListExpanded()); // a new search collapses the list
    EXPECT_EQ(model->countLine(), QString("Showing 10 of 11 replacements"));
    model->setSearchText(":T1");
    EXPECT_EQ(model->countLine(), QString("Showing 2 of 2 matches")); // :t1 and :t10
    model->setSearchText(QString("CAFE\u0301 3")); // decomposed accent, other case, found in the preview
    EXPECT_EQ(model->countLine(), QString("Showing 1 of 1 matches"));
    model->setSearchText("zzz");
    EXPECT_EQ(model->countLine(), QString("No replacements match your search."));
}

TEST(KeyboardPaneHelpers, DisplayPathsAndLooks) {
    EXPECT_EQ(keyboardDisplayPath("/Users/user/Library/x.kbd", "/Users/user"), "~/Library/x.kbd");
    EXPECT_EQ(keyboardDisplayPath("/Users/user", "/Users/user"), "/Users/user");
    // The home folder must match as a whole path component: "/Users/username" starts with
    // "/Users/user" but lies outside it.
    EXPECT_EQ(keyboardDisplayPath("/Users/username/x", "/Users/user"), "/Users/username/x");
    EXPECT_EQ(keyboardDisplayPath("/etc/systemd/system", "/Users/user"), "/etc/systemd/system");
    EXPECT_EQ(keyboardCheckLook(KeyboardCheck::failed), (KeyboardCheckLook{"xmark.circle.fill", "red"}));
    EXPECT_EQ(keyboardLocationStatusTitle(false), "Missing");
    EXPECT_EQ(keyboardDetailsToggleTitle(true), "Hide Details");
}
