/*
 * Drives the pane's model through whole visits: appear loads the file, a key is selected, its
 * draft is edited, and the change is saved after a delay or at once. The fixture replaces the
 * environment, so time moves only through advance, while saves run on another thread against a
 * real temporary file. Tests therefore wait for idle before they read the file or the final
 * status. The cases cover delayed saving, backups, undo, edits made outside the pane, incomplete
 * drafts, the preview without a file, and following kanata's active layer.
 */
#include "Halden/Settings/Keyboard/KeyboardPaneModel.h"
#include "Support/TestFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace {

const QByteArray original = "(defsrc caps a)\n(deflayer qwerty caps a)\n(deflayer nav esc a)\n";

// The pane over a layout file in a temporary folder, written through the real validated save with a kanata
// stand-in that rejects "nope"; a hand-turned clock fires the automatic save.
class KeyboardPaneModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.filePath("kanata/kanata.kbd");
        writeFileBytes(path, original);
        kanata = dir.filePath("kanata-check");
        // The script greps its third argument and fails with a message on stderr when it finds
        // nope, which lets a test cause a rejected save by typing that word. It needs the execute
        // permission added below to be run at all.
        writeFileBytes(kanata, "#!/bin/bash\nif grep -q nope \"$3\"; then echo '[ERROR] unknown key nope' >&2; exit 1; fi\n");
        QFile::setPermissions(kanata, QFile::permissions(kanata) | QFileDevice::ExeOwner);
        // The closures read the fixture's members at the time of the call, so a test can assign
        // enabled, lastApply or status later and the model sees the new value.
        environment.configFile = [this] { return path; };
        environment.isEnabled = [this] { return enabled; };
        environment.lastApply = [this] { return lastApply; };
        environment.status = [this] { return status; };
        environment.refresh = [this] { ++refreshes; };
        environment.now = [] { return QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5)); };
        // Scheduling gives back nothing to cancel with, so a timer that has been overtaken still
        // fires here. The tests that advance by 1000 after a dropped or early save rely on the
        // model ignoring such a late call.
        environment.schedule = [this](int ms, std::function<void()> fire) { timers.append({clock + ms, std::move(fire)}); };
        environment.save = [this](const QString& text, const QString& file, const QString& replacing, bool backup) {
            {
                // The flag is recorded before the wait on holdWrites, so a test can see that a
                // save has begun while the file is still untouched. The lock covers the list alone
                // and is released before the wait; otherwise backupFlags would block for as long
                // as the write is held.
                std::lock_guard lock(mutex);
                backups.append(backup);
            }
            while (holdWrites.load()) QThread::msleep(5);
            return KanataConfigFile::save(text, file, replacing, kanata, backup);
        };
        model = std::make_unique<KeyboardPaneModel>(environment);
    }

    void advance(int ms) {
        clock += ms;
        // Uses an index and removes the timer before calling it, because a callback may schedule
        // another and so change the list. After a removal the index stays, as the next timer has
        // moved into its place. A timer added during the call counts from the already advanced
        // clock.
        for (qsizetype i = 0; i < timers.size();) {
            if (timers[i].first <= clock) {
                auto fire = timers.takeAt(i).second;
                fire();
            } else {
                ++i;
            }
        }
    }
    KanataLayout::Key key(const QString& layer, qint64 index) const {
        for (const auto& row : model->layout()->rows(layer))
            for (const auto& k : row.keys)
                if (k.index == index) return k;
        return {};
    }
    // Both conditions count: no write is running and no text is still waiting for one. The file
    // and the flags are settled only after that.
    bool idle() { return waitUntil([&] { return !model->autosave().isWriting && !model->autosave().unsavedText; }); }
    QList<bool> backupFlags() {
        std::lock_guard lock(mutex);
        return backups;
    }
    // Types one character at a time, 100 ms apart: ret gives the drafts r, re and ret at 0, 100
    // and 200 ms, and the clock ends at 300.
    void typeAction(const QString& text) {
        for (int i = 1; i <= text.size(); ++i) {
            model->editDraft([&](KeyboardDraft& d) { d.draftAction = text.left(i); });
            advance(100);
        }
    }

    QTemporaryDir dir;
    TemporaryAppFolder app;
    QString path, kanata;
    KeyboardPaneEnvironment environment;
    bool enabled = true;
    std::optional<KanataApply> lastApply;
    std::optional<KanataStatus> status;
    int refreshes = 0;
    int clock = 0;
    QList<std::pair<int, std::function<void()>>> timers;
    std::mutex mutex;
    QList<bool> backups;
    std::atomic<bool> holdWrites = false;
    // Declared last so that it is destroyed first, while the clock, mutex and lists that its
    // environment closures use still exist.
    std::unique_ptr<KeyboardPaneModel> model;
};

} // namespace

TEST_F(KeyboardPaneModelTest, TypingWritesOnceAfterTheLastKeyAndTheStatusWaitsForKanata) {
    model->appear();
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(model->selectedLayer(), "qwerty");
    model->selectKey(key("qwerty", 1));
    typeAction("ret");
    EXPECT_TRUE(backupFlags().isEmpty()) << "nothing is written while typing";
    EXPECT_EQ(model->saveStatusText(), "Saving…");
    // Brings the clock to 900, which is 700 ms after the last edit at 200. The single flag
    // expected below shows that the three edits led to one write.
    advance(600);
    ASSERT_TRUE(idle());
    EXPECT_EQ(backupFlags(), QList<bool>{true});
    EXPECT_EQ(readFileBytes(path), "(defsrc caps a)\n(deflayer qwerty caps ret)\n(deflayer nav esc a)\n");

    EXPECT_EQ(model->saveStatusText(), "Saving…") << "until kanata's apply of it";
    // One second before the fixed time of the save, so it must belong to an earlier text. The
    // cases below use exactly the save's time, which does count.
    lastApply = KanataApply{QDateTime(QDate(2026, 1, 2), QTime(3, 4, 4)), KanataApply::Result::of(KanataApply::Result::Kind::applied)};
    EXPECT_EQ(model->saveStatusText(), "Saving…") << "an older apply does not count";
    struct Case {
        KanataApply::Result result;
        QString text;
    };
    const Case cases[] = {
        {KanataApply::Result::of(KanataApply::Result::Kind::applied), "Saved \u00B7 applied to Kanata"},
        {KanataApply::Result::of(KanataApply::Result::Kind::notRunning), "Saved \u00B7 Kanata isn't running"},
        {KanataApply::Result::invalid("bad key"), "Saved, but Kanata rejected it: bad key"},
        {KanataApply::Result::reloadFailed("timed out"), "Saved \u00B7 timed out"},
    };
    for (const Case& c : cases) {
        lastApply = KanataApply{environment.now(), c.result};
        EXPECT_EQ(model->saveStatusText(), c.text);
    }
    // The last apply is still the failed reload, but with kanata switched off its result no longer
    // matters and the text is plain Saved.
    enabled = false;
    EXPECT_EQ(model->saveStatusText(), "Saved");
}

TEST_F(KeyboardPaneModelTest, ChangingTheLayerSavesThePendingDraftIntoTheOldLayer) {
    model->appear();
    model->selectKey(key("qwerty", 1));
    model->editDraft([](KeyboardDraft& d) { d.draftAction = "b"; });
    // The clock has not moved since the edit, so the write must come from the layer change itself.
    // The draft has to be written before the selection goes, or b would be lost or put into nav.
    model->setSelectedLayer("nav");
    EXPECT_FALSE(model->selectedKey());
    ASSERT_TRUE(idle());
    EXPECT_EQ(readFileBytes(path), "(defsrc caps a)\n(deflayer qwerty caps b)\n(deflayer nav esc a)\n");
    advance(1000);
    EXPECT_EQ(backupFlags().size(), 1) << "the cancelled automatic save writes nothing";
}

TEST_F(KeyboardPaneModelTest, OneBackupPerVisitAndUndoRestoresWholeSaves) {
    model->appear();
    model->selectKey(key("qwerty", 1));
    // The word makes the check script fail, so this save reaches the write step but leaves the
    // file as it was.
    model->editDraft([](KeyboardDraft& d) { d.draftAction = "nope"; });
    model->saveLatest();
    ASSERT_TRUE(idle());
    ASSERT_TRUE(model->saveStatusText());
    EXPECT_TRUE(model->saveStatusText()->startsWith("Not saved: ")) << model->saveStatusText()->toStdString();
    EXPECT_TRUE(model->saveStatusText()->contains("nope"));
    EXPECT_EQ(model->layout()->source(), QString::fromUtf8(original)) << "the editor falls back to the saved file";

    model->editDraft([](KeyboardDraft& d) { d.draftAction = "b"; });
    model->saveLatest();
    ASSERT_TRUE(idle());
    model->selectKey(key("qwerty", 0));
    model->editDraft([](KeyboardDraft& d) { d.draftAction = "esc"; });
    model->saveLatest();
    ASSERT_TRUE(idle());
    EXPECT_EQ(backupFlags(), (QList<bool>{true, true, false})) << "a failed first write leaves the next asking";
    // The rejected save is not on the undo stack; just the two that reached the file are. Undoing
    // goes backwards, first esc to caps and then b to a, which gives the original bytes.
    EXPECT_EQ(model->undoStack().size(), 2);
    EXPECT_EQ(readFileBytes(path), "(defsrc caps a)\n(deflayer qwerty esc b)\n(deflayer nav esc a)\n");

    model->undoLastSave();
    ASSERT_TRUE(idle());
    model->undoLastSave();
    ASSERT_TRUE(idle());
    EXPECT_EQ(readFileBytes(path), original);
    EXPECT_TRUE(model->undoStack().isEmpty());
    const int writes = backupFlags().size();
    model->undoLastSave();
    EXPECT_EQ(backupFlags().size(), writes) << "a third undo does nothing";

    model->disappear();
    model->appear();
    model->selectKey(key("qwerty", 1));
    model->editDraft([](KeyboardDraft& d) { d.draftAction = "c"; });
    model->saveLatest();
    ASSERT_TRUE(idle());
    EXPECT_TRUE(backupFlags().last()) << "a new visit backs up again";
}

TEST_F(KeyboardPaneModelTest, OutsideEditsReloadAndSayWhetherAChangeWasDropped) {
    model->appear();
    model->selectKey(key("qwerty", 1));
    // Nothing pending: reloaded quietly, the selection kept.
    writeFileBytes(path, "(defsrc caps a)\n(deflayer qwerty caps x)\n(deflayer nav esc a)\n");
    model->configDidChangeOnDisk();
    EXPECT_EQ(model->selectedKey(), 1);
    EXPECT_EQ(model->draft().draftAction, "x");
    EXPECT_FALSE(model->message());

    // The pane's own text seen again changes nothing.
    model->configDidChangeOnDisk();
    EXPECT_FALSE(model->message());

    // With an edit pending, the outside text wins: the draft is replaced by z and the user is
    // told. The later advance fires the old timer, which must not write y over the new file.
    model->editDraft([](KeyboardDraft& d) { d.draftAction = "y"; });
    ASSERT_TRUE(model->hasPendingSave());
    writeFileBytes(path, "(defsrc caps a)\n(deflayer qwerty caps z)\n(deflayer nav esc a)\n");
    model->configDidChangeOnDisk();
    EXPECT_FALSE(model->hasPendingSave());
    EXPECT_EQ(model->message(), KeyboardPaneModel::droppedText);
    EXPECT_EQ(model->draft().draftAction, "z");
    advance(1000);
    EXPECT_TRUE(backupFlags().isEmpty());
}

TEST_F(KeyboardPaneModelTest, AnOutsideEditDuringAWriteIsACheckedConflict) {
    model->appear();
    model->selectKey(key("qwerty", 1));
    // Set before the save so that the write stops just after recording its flag. The outside edit
    // then lands between the start of the save and its check of the text it expects to replace, so
    // the save finds q where it expected a and leaves the file alone.
    holdWrites = true;
    model->editDraft([](KeyboardDraft& d) { d.draftAction = "b"; });
    model->saveLatest();
    ASSERT_TRUE(waitUntil([&] { return !backupFlags().isEmpty(); }));
    writeFileBytes(path, "(defsrc caps a)\n(deflayer qwerty caps q)\n(deflayer nav esc a)\n");
    model->configDidChangeOnDisk(); // arrives while writing: examined after the write
    EXPECT_FALSE(model->message());
    holdWrites = false;
    ASSERT_TRUE(idle());
    EXPECT_EQ(model->message(), KeyboardPaneModel::conflictText);
    EXPECT_EQ(readFileBytes(path), "(defsrc caps a)\n(deflayer qwerty caps q)\n(deflayer nav esc a)\n");
    EXPECT_EQ(key("qwerty", 1).action, "q");
    // A conflict is told through the message and not as a failed save, so the state goes back to
    // idle with the outside text loaded.
    EXPECT_EQ(model->saveState().kind, KeyboardPaneModel::SaveState::Kind::idle);
}

TEST_F(KeyboardPaneModelTest, IncompleteDraftsAreNeverWritten) {
    model->appear();
    model->selectKey(key("qwerty", 0));
    // The second press starts empty, so there is a change but nothing that may be saved, and no
    // timer is pending. Filling it in is what starts the automatic save.
    model->switchBehavior(KeyBehaviorMode::doublePress);
    EXPECT_FALSE(model->hasPendingSave());
    EXPECT_EQ(model->saveStatusText(), "Incomplete");
    model->editDraft([](KeyboardDraft& d) { d.secondPressAction = "esc"; });
    EXPECT_TRUE(model->hasPendingSave());
    advance(700);
    ASSERT_TRUE(idle());
    EXPECT_EQ(readFileBytes(path), "(defsrc caps a)\n(deflayer qwerty (tap-dance 200 (caps esc)) a)\n(deflayer nav esc a)\n");
}

TEST_F(KeyboardPaneModelTest, WithoutAFileTheBeginnerLayoutIsAPreviewThatIsNeverWritten) {
    QFile::remove(path);
    model->appear();
    ASSERT_TRUE(model->isPreview());
    ASSERT_TRUE(model->layout());
    EXPECT_EQ(model->message(), KeyboardPaneModel::previewText);
    EXPECT_FALSE(model->configText());
    const auto first = model->layout()->rows(model->selectedLayer()).first().keys.first();
    model->selectKey(first);
    model->editDraft([](KeyboardDraft& d) { d.draftAction = "f13"; });
    // Tries both ways to save, the delay and the direct call, because the preview must not create
    // a file by either.
    advance(1000);
    model->saveLatest();
    EXPECT_TRUE(backupFlags().isEmpty());
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_FALSE(model->saveStatusText());

    // A layout created meanwhile (by the set-up) replaces the preview.
    writeFileBytes(path, original);
    model->configDidChangeOnDisk();
    EXPECT_FALSE(model->isPreview());
    EXPECT_FALSE(model->message());
}

TEST_F(KeyboardPaneModelTest, KanatasActiveLayerIsSelectedOncePerVisit) {
    status = KanataStatus{};
    status->layer = "nav";
    model->appear();
    // The first status of the visit moves the selection from the first layer to nav. The second
    // delivery must not undo the choice of qwerty made in between.
    model->statusDelivered();
    EXPECT_EQ(model->selectedLayer(), "nav");
    model->setSelectedLayer("qwerty");
    model->statusDelivered();
    EXPECT_EQ(model->selectedLayer(), "qwerty");
    EXPECT_EQ(model->viewActiveLayer(), "nav");
    // A layer name that the loaded layout does not have is reported as no active layer, so the
    // view has nothing to highlight.
    status->layer = "unknown";
    EXPECT_FALSE(model->viewActiveLayer());
}
