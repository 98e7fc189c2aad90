/*
 * Drives the settings model with a fake mouse and a real configuration in a temporary folder. A
 * scan on the thread pool finds the mouse, the model reads its profiles into a saved copy and a
 * draft, and edits change the draft until it is applied or reverted. Results come back to the
 * model through the event loop, so the tests wait with a running loop before they look. Several
 * tests hold the fake's calls to fix the order in which overlapping operations end.
 */
#include "Halden/Settings/Mouse/ConnectedMice.h"
#include "Halden/Settings/Mouse/MousePaneModel.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/Notifications.h"
#include "MouseDevices/MouseDeviceRegistry.h"
#include "Support/FakeMouseDevice.h"
#include "Support/QtPrinters.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QMutex>
#include <QTest>
#include <QThreadPool>

namespace {

using A = MouseButtonAction;
using K = MouseButtonAction::Kind;

// The model over a fake mouse (profile 3 active, profile 3 named "Work") that the test plugs and unplugs.
struct Rig {
    // The order of the members matters: they are destroyed from the last to the first, so the
    // model and the mice go before the pool, the configuration and the folder they use.
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    std::shared_ptr<FakeMouseDevice> mouse = std::make_shared<FakeMouseDevice>();
    // Guards `connected`, which the scan reads on a pool thread while a test may clear it.
    QMutex lock;
    ConnectedMice::Devices connected{mouse};
    QThreadPool pool;
    std::unique_ptr<ConnectedMice> mice;
    std::unique_ptr<MousePaneModel> model;

    Rig() {
        mouse->setActive(3);
        config.updateConfig([](HaldenConfig& c) {
            c.mouse.enabled = true;
            // Three names for five profiles: the list may be shorter than the number of profiles,
            // and the missing ones count as unnamed.
            c.mouse.profileNames.insert(QStringLiteral("redragon-m801"), {QString(), QString(), QStringLiteral("Work")});
        });
        mice = std::make_unique<ConnectedMice>(
            [this] {
                QMutexLocker l(&lock);
                return connected;
            },
            &pool);
        model = std::make_unique<MousePaneModel>(config, *mice, &pool);
    }
    // Held calls are released first, since a worker still waiting in the fake would keep
    // waitForDone from returning. The members are still alive here, so the last workers can use
    // them.
    ~Rig() {
        mouse->releaseAll();
        pool.waitForDone();
    }
    // Also true after a failed read, unlike loaded(), which needs the profiles to be there.
    bool settled() {
        return QTest::qWaitFor([&] { return !model->isBusy() && mice->hasLoaded(); }, 3000);
    }
    bool loaded() { return QTest::qWaitFor([&] { return model->isLoaded() && !model->isBusy(); }, 3000); }
    void unplug() {
        {
            // The inner block ends the lock before the notification is posted, so that a scan
            // started by it can take the lock.
            QMutexLocker l(&lock);
            connected.clear();
        }
        NotificationCenter::shared().post(MouseDeviceRegistry::devicesDidChange);
    }
    // Edits a copy of the selected draft and hands it back, as the model takes changes through
    // setDraft. The profiles must be loaded, because the draft is dereferenced unchecked.
    void editLeftButton(A action) {
        MouseProfileSettings d = *model->draft(model->selectedProfile());
        d.buttons[0] = action;
        model->setDraft(model->selectedProfile(), d);
    }
};

} // namespace

TEST(MousePaneModel, TheFirstLoadShowsProfileOneAndMarksTheActiveTab) {
    Rig rig;
    ASSERT_TRUE(rig.loaded());
    EXPECT_EQ(rig.model->selectedProfile(), 1);
    EXPECT_EQ(rig.model->activeProfile(), 3);
    EXPECT_EQ(rig.model->tabCount(), 5);
    // A named profile shows its number, a dot and the name; the filled circle marks the active
    // one.
    EXPECT_EQ(rig.model->tabLabel(3), "3 \u00B7 Work \u25CF");
    EXPECT_EQ(rig.model->tabLabel(1), "Profile 1");
    EXPECT_EQ(rig.model->drafts(), rig.model->saved());
    EXPECT_FALSE(rig.model->hasUnsavedChanges());
}

TEST(MousePaneModel, NamesAreShownTrimmedStoredRawAndPadded) {
    Rig rig;
    ASSERT_TRUE(rig.loaded());
    rig.model->setName(1, QStringLiteral("  Home\t"));
    EXPECT_EQ(rig.model->name(1), "  Home\t");
    EXPECT_EQ(rig.model->tabLabel(1), "1 \u00B7 Home");
    // Replaces the whole list with one entry, so naming profile 3 has to fill the gap at 2 and pad
    // the list to five.
    rig.config.updateConfig([](HaldenConfig& c) { c.mouse.profileNames.insert(QStringLiteral("redragon-m801"), {QStringLiteral("A")}); });
    rig.model->setName(3, QStringLiteral("Games"));
    EXPECT_EQ(rig.config.config().mouse.profileNames.value(QStringLiteral("redragon-m801")),
              (QStringList{"A", "", "Games", "", ""}));
    // Nothing is left after trimming, so the tab falls back to the label of an unnamed profile.
    rig.model->setName(2, QStringLiteral("   "));
    EXPECT_EQ(rig.model->tabLabel(2), "Profile 2");
}

TEST(MousePaneModel, EditAndRevert) {
    Rig rig;
    ASSERT_TRUE(rig.loaded());
    rig.model->setSelectedProfile(2);
    MouseProfileSettings d = *rig.model->draft(2);
    d.dpiStages[1].x = 1600;
    rig.model->setDraft(2, d);
    EXPECT_TRUE(rig.model->hasUnsavedChanges());
    rig.model->setSelectedProfile(1);
    EXPECT_FALSE(rig.model->hasUnsavedChanges()); // only the selected profile counts; its draft stays
    rig.model->setSelectedProfile(2);
    EXPECT_TRUE(rig.model->hasUnsavedChanges());
    rig.model->revert();
    EXPECT_FALSE(rig.model->hasUnsavedChanges());
    EXPECT_TRUE(rig.mouse->applied().isEmpty());
    rig.model->setDraft(9, d); // outside the list: ignored
    EXPECT_EQ(rig.model->drafts().size(), 5);
}

TEST(MousePaneModel, TakingLeftClickOffTheLeftButtonAsksFirst) {
    Rig rig;
    ASSERT_TRUE(rig.loaded());
    rig.editLeftButton(A(K::rightClick));
    // requestApply() stops at the question and writes nothing; apply() writes without asking.
    rig.model->requestApply();
    EXPECT_TRUE(rig.model->confirmLeftButton());
    rig.model->cancelLeftButton();
    EXPECT_FALSE(rig.model->confirmLeftButton());
    // Gives a write started by mistake the time to reach the fake before the check.
    QTest::qWait(50);
    EXPECT_TRUE(rig.mouse->applied().isEmpty());
    EXPECT_TRUE(rig.model->hasUnsavedChanges()); // Cancel keeps the draft

    rig.model->requestApply();
    ASSERT_TRUE(rig.model->confirmLeftButton());
    rig.model->apply(); // the question's "Apply"
    ASSERT_TRUE(rig.settled());
    ASSERT_EQ(rig.mouse->applied().size(), 1);
    EXPECT_EQ(rig.mouse->applied()[0].second, 1);
    EXPECT_FALSE(rig.model->hasUnsavedChanges());

    // Another button needs no question.
    MouseProfileSettings d = *rig.model->draft(1);
    // The left button already holds the right click written above, in the draft and in the mouse,
    // and still no question comes. What asks is taking left click away, not its absence.
    d.buttons[4] = A(K::disabled);
    rig.model->setDraft(1, d);
    rig.model->requestApply();
    EXPECT_FALSE(rig.model->confirmLeftButton());
    ASSERT_TRUE(rig.settled());
    EXPECT_EQ(rig.mouse->applied().size(), 2);
}

TEST(MousePaneModel, WithoutALeftButtonTheFirstButtonIsTested) {
    Rig rig;
    MouseCapabilities caps = FakeMouseDevice::standardCapabilities();
    caps.buttonNames[0] = QStringLiteral("Trigger");
    rig.mouse->setCapabilities(caps);
    ASSERT_TRUE(rig.loaded());
    rig.editLeftButton(A::key(0x04));
    rig.model->requestApply();
    EXPECT_TRUE(rig.model->confirmLeftButton());
}

TEST(MousePaneModel, AFailedWriteKeepsTheDraftsARestoreFailureReadsAgain) {
    Rig rig;
    ASSERT_TRUE(rig.loaded());
    MouseProfileSettings d = *rig.model->draft(1);
    d.pollingRate = 500;
    rig.model->setDraft(1, d);
    // The listed error is used up by one call, so a later apply would succeed unless another is
    // queued.
    rig.mouse->failApplies({MouseDeviceError::writeFailed("readback differs at 0x0032")});
    rig.model->apply();
    ASSERT_TRUE(rig.settled());
    EXPECT_EQ(rig.model->errorMessage(),
              "Couldn't change the mouse: readback differs at 0x0032. Its previous settings were restored.");
    EXPECT_TRUE(rig.model->hasUnsavedChanges());

    rig.mouse->failApplies({MouseDeviceError::restoreFailed("the mouse disconnected; then the mouse disconnected")});
    rig.model->apply();
    // loaded() was already true before this apply and can't tell the old state from the new one.
    // The number of calls is waited for first to be sure the second read has been reached.
    ASSERT_TRUE(QTest::qWaitFor([&] { return rig.mouse->calls() >= 6; }, 3000)); // the failed apply and a new read
    ASSERT_TRUE(rig.loaded());
    EXPECT_EQ(rig.model->errorMessage(), std::nullopt);
    EXPECT_FALSE(rig.model->hasUnsavedChanges()); // the drafts were dropped for what the mouse holds
    // The mouse still holds 1000, since neither write of 500 succeeded.
    EXPECT_EQ(rig.model->draft(1)->pollingRate, 1000);
}

TEST(MousePaneModel, AFailedReadLeavesNothingLoaded) {
    Rig rig;
    rig.mouse->failReads({MouseDeviceError::notConnected()});
    ASSERT_TRUE(rig.settled());
    EXPECT_FALSE(rig.model->isLoaded());
    EXPECT_EQ(rig.model->errorMessage(), "The mouse isn't connected.");
    rig.model->reload(); // "Try Again"
    ASSERT_TRUE(rig.loaded());
    EXPECT_EQ(rig.model->errorMessage(), std::nullopt);
}

TEST(MousePaneModel, ASupersededResultIsDropped) {
    Rig rig;
    ASSERT_TRUE(rig.loaded());
    // From here on calls wait inside the fake until releaseAll(). Waiting for one waiting call
    // proves that the read has started before the switch overtakes it.
    rig.mouse->hold();
    rig.model->reload();
    ASSERT_TRUE(rig.mouse->waitForWaiting(1));
    EXPECT_EQ(rig.model->busyMessage(), "Reading Redragon M801\u2026");
    rig.model->makeActive(2);
    EXPECT_EQ(rig.model->busyMessage(), "Switching to Profile 2\u2026");
    rig.mouse->setActive(5); // what the stale read would report
    rig.mouse->releaseAll();
    ASSERT_TRUE(rig.settled());
    QTest::qWait(50);
    // A 5 here would mean that the late result of the read was taken after the newer switch.
    EXPECT_EQ(rig.model->activeProfile(), 2);
}

TEST(MousePaneModel, UnpluggingDuringAWriteClearsThePane) {
    Rig rig;
    ASSERT_TRUE(rig.loaded());
    rig.editLeftButton(A(K::middleClick));
    rig.mouse->hold();
    rig.model->apply();
    ASSERT_TRUE(rig.mouse->waitForWaiting(1));
    rig.unplug();
    // The pane is cleared while the write is still held in the fake, so being busy ends with the
    // device and not with the call.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.model->device(); }, 3000));
    EXPECT_FALSE(rig.model->isBusy());
    EXPECT_TRUE(rig.model->saved().isEmpty());
    rig.mouse->releaseAll();
    // First the worker has to finish, then the event loop needs a turn to deliver its result.
    // Without both steps the check below could pass before the late result arrives.
    rig.pool.waitForDone();
    QTest::qWait(50);
    EXPECT_TRUE(rig.model->saved().isEmpty()); // the write's result changed nothing
    EXPECT_EQ(rig.model->errorMessage(), std::nullopt);
}

TEST(MousePaneModel, PickerListsAndColour) {
    MouseCapabilities caps = FakeMouseDevice::standardCapabilities();
    EXPECT_EQ(MousePaneModel::rates(caps, 500), caps.pollingRates);
    // A current rate the mouse doesn't list is put in its sorted place, 300 between 250 and 500,
    // so the picker can show it. A listed one leaves the list as it is.
    EXPECT_EQ(MousePaneModel::rates(caps, 300), (QList<int>{125, 250, 300, 500, 1000}));
    EXPECT_EQ(MousePaneModel::rates(caps, 0), (QList<int>{0, 125, 250, 500, 1000}));
    caps.lightingEffects = {MouseLightingEffect::off, MouseLightingEffect::steady};
    // Effects have no such order: the unlisted current one goes to the end.
    EXPECT_EQ(MousePaneModel::effects(caps, MouseLightingEffect::rainbow),
              (QList<MouseLightingEffect>{MouseLightingEffect::off, MouseLightingEffect::steady, MouseLightingEffect::rainbow}));
    // The colour's fractions become bytes: half of 255 is 127.5 and is stored as 128, a quarter is
    // 63.75 and is stored as 64. The effect is kept.
    const MouseLighting lit = MousePaneModel::withColor({MouseLightingEffect::wave, 0, 0, 0}, QColor::fromRgbF(0.5f, 0.25f, 1.0f));
    EXPECT_EQ(lit, (MouseLighting{MouseLightingEffect::wave, 128, 64, 255}));
    EXPECT_EQ(MousePaneModel::color(lit), QColor(128, 64, 255));
}
