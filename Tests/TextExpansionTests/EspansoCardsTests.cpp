/*
 * Checks what the options and checks cards show and do, on top of a runtime set up by
 * EspansoRuntimeFixture. The options tests change settings through EspansoOptionsModel and compare
 * the settings file, the backups and the status text. The checks tests bring the runtime into a
 * state, then read the rows EspansoChecks::of derives from it. Both the model and the runtime
 * finish their work later, so a test waits for a condition with waitUntil before it looks at
 * results.
 */
#include "EspansoRuntimeFixture.h"
#include "EspansoTestSupport.h"
#include "Halden/TextExpansion/EspansoChecksModel.h"
#include "Halden/TextExpansion/EspansoOptionsModel.h"

#include <QTest>

#include <gtest/gtest.h>

using Key = EspansoSettingsDocument::Key;
using Row = EspansoCheckRow;

namespace {

class EspansoOptionsTest : public EspansoRuntimeFixture {
protected:
    void SetUp() override {
        // The base comes first because it provides the runtime the model is built on.
        EspansoRuntimeFixture::SetUp();
        model = std::make_unique<EspansoOptionsModel>(*runtime);
        model->appear();
        // Changes are made against the loaded document, so a test must not start before it is
        // there.
        ASSERT_TRUE(waitUntil([&] { return model->document() && model->isIdle(); }));
    }
    void TearDown() override {
        // The model was built on the runtime, so it goes before the base takes its own parts down.
        model.reset();
        EspansoRuntimeFixture::TearDown();
    }
    QString fileText() const { return QString::fromUtf8(readFileBytes(setup.settingsFile())); }

    std::unique_ptr<EspansoOptionsModel> model;
};

} // namespace

TEST(EspansoOptions, ChoicesAndTitles) {
    EXPECT_EQ(EspansoOptionsModel::toggleKeys().size(), 13);
    EXPECT_EQ(EspansoOptionsModel::toggleKeys()[8], "LEFT_META");
    EXPECT_EQ(EspansoOptionsModel::toggleKeyTitle("OFF"), "Off");
    EXPECT_EQ(EspansoOptionsModel::toggleKeyTitle("LEFT_SHIFT"), "Left Shift");
    // Titles are made from the words between underscores, with empty ones skipped, so a doubled
    // underscore still gives a single space. This also works for a name that is not among the
    // offered keys.
    EXPECT_EQ(EspansoOptionsModel::toggleKeyTitle("CAPS__LOCK"), "Caps Lock");
}

TEST_F(EspansoOptionsTest, ChangesWriteOneLineWithOneBackupAndAStatus) {
    const QString before = fileText();
    EXPECT_EQ(model->document()->toggleKey(), "OFF");
    model->choose(Key::toggleKey, "OFF"); // the value shown: nothing happens
    // The file does not mention undo_backspace yet, and true is what applies without it, so this
    // choice is no change either: no write and no status.
    model->chooseBool(Key::undoBackspace, true);
    ASSERT_TRUE(waitUntil([&] { return model->isIdle(); }));
    EXPECT_EQ(fileText(), before);
    EXPECT_FALSE(model->status());

    // Two changes in a row without waiting between them: both must reach the file, yet share a
    // single backup.
    model->chooseBool(Key::undoBackspace, false);
    model->choose(Key::toggleKey, "LEFT_CTRL");
    // Waits for the second change in the file as well, since being idle alone would not prove that
    // it was written.
    ASSERT_TRUE(waitUntil([&] { return model->isIdle() && fileText().contains("toggle_key"); }));
    expectOnlyLinesChanged(before, fileText(), 3, 0, {"undo_backspace: false", "toggle_key: LEFT_CTRL"});
    EXPECT_EQ(backups(), 1);
    // This text appears only once the reload has gone through, which can come well after the file
    // is saved, hence the longer wait.
    ASSERT_TRUE(waitUntil([&] { return model->status() && model->status()->text == "Saved \u00B7 Espanso reloaded"; }, 10000));
}

TEST_F(EspansoOptionsTest, AnOutsideEditRefusesTheChangeAndShowsTheFile) {
    runtime->setEnabled(false); // the re-read after Espanso's apply must not come first
    writeFileBytes(setup.settingsFile(), "backend: Clipboard\ntoggle_key: CAPS_LOCK\n");
    // The model still holds the document from before the outside edit. Writing "Inject" would
    // overwrite that edit, so the choice is dropped, the file stays untouched and the model takes
    // over what it now says.
    model->choose(Key::backend, "Inject");
    ASSERT_TRUE(waitUntil([&] { return model->isIdle() && model->document()->backend() == "Clipboard"; }));
    EXPECT_EQ(model->status(), (EspansoStatus{"Espanso's config file changed outside Quorlin and was reloaded.", true}));
    EXPECT_EQ(fileText(), "backend: Clipboard\ntoggle_key: CAPS_LOCK\n");
    // CAPS_LOCK is not one of the 13 offered keys. It is added at the end as the 14th, so that the
    // value in the file can still be shown as the current choice.
    EXPECT_EQ(model->toggleKeyChoices().size(), 14);
    EXPECT_EQ(model->toggleKeyChoices().last(), "CAPS_LOCK");
    EXPECT_EQ(model->backendChoices().size(), 3);
}

namespace {

class EspansoChecksTest : public EspansoRuntimeFixture {
protected:
    // Starts with a matches file in place, so that its row counts as healthy until a test removes
    // the file.
    void prepareFiles() override { writeFileBytes(setup.matchesFile(), "matches:\n"); }
    QStringList titles(const QList<Row>& rows) const {
        QStringList out;
        for (const Row& row : rows) out.append(row.title);
        return out;
    }
};

} // namespace

TEST_F(EspansoChecksTest, RowsFollowTheRuntimeAndTheFiles) {
    bool done = false;
    // The matches are asked for only once the status is known, so `done` stands for both answers
    // having arrived.
    runtime->refreshStatus([&] { runtime->refreshLoadedMatches([&](const auto&) { done = true; }); });
    answer("match_list_-j", "out", R"([{"triggers":[":a"]},{"triggers":[":b"]}])");
    ASSERT_TRUE(waitUntil([&] { return done; }));
    auto checks = EspansoChecks::of(*runtime);
    ASSERT_TRUE(checks);
    // While all is well only the Espanso row stands above the toggle and the others are details.
    // Two entries in the match list give "2 replacements loaded".
    EXPECT_EQ(checks->above, (QList<Row>{{Row::Id::espanso, KeyboardCheck::passed, "Running", "2 replacements loaded"}}));
    EXPECT_EQ(titles(checks->details), (QStringList{"Last Reload", "Config Folder", "Matches File"}));
    EXPECT_EQ(checks->details.first().detail, "No changes since Quorlin started");
    EXPECT_EQ(checks->actionTitle, QString("Restart"));
    EXPECT_FALSE(checks->footer);

    // A failed apply and a missing match file move their rows above the toggle.
    answer("restart_--unmanaged", "status", "1");
    answer("restart_--unmanaged", "err", "Couldn't run it\n");
    QFile::remove(setup.matchesFile());
    runtime->scheduleApply();
    // Waits for a recorded outcome as well as for the end of the work: right after scheduling, not
    // being busy could also mean that nothing has started.
    ASSERT_TRUE(waitUntil([&] { return runtime->lastApply() && !runtime->isBusy(); }));
    // The rows are a snapshot, so they must be derived again after the runtime or the files
    // change.
    checks = EspansoChecks::of(*runtime);
    EXPECT_EQ(titles(checks->above), (QStringList{"Running", "Last Reload", "Matches File"}));
    // The time of the failure stands in the middle and differs from run to run, so only the two
    // ends are compared.
    EXPECT_TRUE(checks->above[1].detail.startsWith("Failed at "));
    EXPECT_TRUE(checks->above[1].detail.endsWith(": Couldn't run it"));
    EXPECT_EQ(checks->above[2].check, KeyboardCheck::warning);
    EXPECT_EQ(titles(checks->details), (QStringList{"Config Folder"}));
}

TEST_F(EspansoChecksTest, WithoutEspansoAndThroughALink) {
    QDir().mkpath(dir.filePath("home/dotfiles/espanso/match"));
    writeFileBytes(dir.filePath("home/dotfiles/espanso/match/base.yml"), "matches:\n");
    // QFile::link does not replace an existing file, so the one from prepareFiles has to go first.
    QFile::remove(setup.matchesFile());
    ASSERT_TRUE(QFile::link(dir.filePath("home/dotfiles/espanso/match/base.yml"), setup.matchesFile()));
    // The runtime learns of the missing program only through refreshSetup, so the checks are read
    // after its callback.
    setup.binary.reset();
    bool done = false;
    runtime->refreshSetup([&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return done; }));
    const auto checks = EspansoChecks::of(*runtime);
    ASSERT_TRUE(checks);
    EXPECT_EQ(checks->above.first(), (Row{Row::Id::espanso, KeyboardCheck::failed, "Espanso Not Installed",
                                          "Install Espanso, then choose Set Up Keyboard."}));
    // With no program there is nothing to restart, so no action is offered.
    EXPECT_FALSE(checks->actionTitle);
    // The footer follows the link to the real file and names the folder above `match`, with the
    // home folder shortened to ~: home/dotfiles/espanso/match/base.yml gives ~/dotfiles/espanso.
    // It appears even though Espanso is not installed.
    EXPECT_EQ(checks->footer, QString("Managed in ~/dotfiles/espanso"));
}
