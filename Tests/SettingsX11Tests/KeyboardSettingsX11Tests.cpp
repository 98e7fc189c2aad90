// The Keyboard section on a real display: the Layout page's Pro pick and its trial, and the Key Mapping tab's
// keyboard focus, driven by XTEST clicks and key presses.
#include "KeyboardRuntimeTests/KanataRuntimeFixture.h"
#include "SettingsHost.h"

#include "Halden/Keyboard/KanataProTrial.h"
#include "Halden/Settings/Keyboard/KeyMappingView.h"
#include "Halden/Settings/Keyboard/KeyboardLayoutView.h"
#include "Halden/Settings/Keyboard/KeyboardPane.h"
#include "Halden/Settings/Keyboard/KeyboardPaneModel.h"
#include "Halden/Settings/Keyboard/KeyboardSetupView.h"
#include "Halden/TextExpansion/EspansoRuntime.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"

#include <X11/keysym.h>

namespace {

// A runtime whose kanata answers every request with the layer "base" and a successful reload, so it counts as
// remapping and a Pro trial never sees the fallback layer; trials give up after 3 s.
class KeyboardSettingsX11 : public KanataRuntimeFixture {
public:
    void SetUp() override {
        KanataRuntimeFixture::SetUp();
        previous = KanataLevels::bundledConfig(KanataLevel::beginner).value().toStdString();
        pro = KanataLevels::bundledConfig(KanataLevel::pro).value().toStdString();
        writeFileBytes(layout, QByteArray::fromStdString(previous));
        installService(peer.port());
        peer.setScript({FakeKanataPeer::awaitLine(),
                        FakeKanataPeer::send("{\"CurrentLayerName\":{\"name\":\"base\"}}\n{\"ReloadResult\":{\"ok\":true}}\n")});
        environment.proTrial.deadlineMs = 3000;
        start();
        ASSERT_TRUE(waitUntil([&] { return runtime->status() && runtime->status()->isRemapping(); }, 8000));
        EspansoRuntime::Environment espansoEnvironment;
        espansoEnvironment.discover = [this] { return EspansoSetup{std::nullopt, std::nullopt, dir.filePath("espanso"), std::nullopt}; };
        espanso = std::make_unique<EspansoRuntime>(espansoEnvironment);
        pane = new KeyboardPane(*runtime, *espanso, KeyboardPaneEnvironment::forRuntime(*runtime));
        ASSERT_TRUE(settings.show(pane));
    }
    void TearDown() override {
        settings.host->setPane(nullptr);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        espanso.reset();
        KanataRuntimeFixture::TearDown();
    }

    // Opens the Layout page from the Setup tab's layout row and clicks Pro on it.
    void pickPro() {
        QNSettingsNavigationRow* layoutRow = nullptr; // the Setup tab's first row that opens a page
        for (QNSettingsNavigationRow* row : pane->setupView()->findChildren<QNSettingsNavigationRow*>())
            if (!layoutRow && row->isVisible()) layoutRow = row;
        ASSERT_TRUE(layoutRow);
        settings.click(layoutRow);
        ASSERT_TRUE(waitUntil([&] { return settings.topPage<KeyboardLayoutPage>() != nullptr; }));
        QTest::qWait(400); // the page slides in
        KeyboardLayoutPage* page = settings.topPage<KeyboardLayoutPage>();
        QNChoiceCard* proCard = nullptr;
        for (QNChoiceCard* card : page->findChildren<QNChoiceCard*>())
            if (card->text() == "Pro") proCard = card;
        ASSERT_TRUE(proCard);
        ASSERT_FALSE(proCard->isDisabledOption());
        ASSERT_TRUE(waitUntil([&] { return proCard->isVisible() && !proCard->visibleRegion().isEmpty(); }));
        settings.click(proCard);
    }
    std::string layoutText() const { return readFileBytes(layout).toStdString(); }

    TemporaryAppFolder app; // the trial's backup lands here
    std::string previous, pro;
    std::unique_ptr<EspansoRuntime> espanso;
    KeyboardPane* pane = nullptr;
    SettingsHost settings;
};

} // namespace

// Picking Pro leaves the Try Pro page open with its trial running: Pro is written, and when the fallback is
// never reached the previous layout comes back at the deadline and the page says why.
TEST_F(KeyboardSettingsX11, ProPickedByClickingRunsItsTrialUntilTheDeadline) {
    pickPro();
    ASSERT_TRUE(waitUntil([&] { return settings.topPage<KanataProSheet>() != nullptr; }, 3000));
    ASSERT_TRUE(waitUntil([&] { return layoutText() == pro; }, 5000)) << layoutText().substr(0, 200);
    KanataProTrial* trial = KanataProTrial::active();
    ASSERT_TRUE(trial);
    EXPECT_TRUE(waitUntil([&] { return trial->phase().kind == KanataProTrial::Phase::Kind::waitingForFallback; }));
    ASSERT_TRUE(waitUntil([&] { return trial->phase().kind == KanataProTrial::Phase::Kind::failed; }, 8000));
    EXPECT_EQ(trial->phase().message, KanataProTrial::deadlineText);
    EXPECT_EQ(layoutText(), previous);
    KanataProSheet* sheet = settings.topPage<KanataProSheet>();
    ASSERT_TRUE(sheet) << "the failed trial stays on screen until the user closes it";
    bool says = false;
    for (const QLabel* label : sheet->findChildren<QLabel*>()) says |= label->text() == "Pro Wasn't Kept";
    EXPECT_TRUE(says);
}

// Quitting during the trial puts the previous layout back at once.
TEST_F(KeyboardSettingsX11, QuittingDuringTheTrialRestoresThePreviousLayout) {
    pickPro();
    ASSERT_TRUE(waitUntil([&] { return KanataProTrial::active() && KanataProTrial::active()->hasRestorePoint(); }, 5000));
    ASSERT_EQ(layoutText(), pro);
    KanataProTrial::restoreActiveBeforeQuit();
    EXPECT_EQ(layoutText(), previous);
}

// Closed with Escape while kanata is still checking Pro: the late write is undone, once it lands.
TEST_F(KeyboardSettingsX11, TryProClosedBeforeItsWriteLandsLeavesThePreviousLayout) {
    writeExecutable(kanata, "[ \"$1\" = --check ] || exit 0\nsleep 1\necho \"$3\" >> '" + dir.filePath("checks.txt") + "'\n");
    const int checked = checks();
    pickPro();
    ASSERT_TRUE(waitUntil([&] { return settings.topPage<KanataProSheet>() != nullptr; }, 3000));
    QPointer<KanataProTrial> trial = KanataProTrial::active();
    ASSERT_TRUE(trial);
    ASSERT_NE(layoutText(), pro) << "the stand-in's check was meant to be slower than the Escape";
    settings.desktop.tap(XK_Escape);
    ASSERT_TRUE(waitUntil([&] { return settings.navigation.pages().isEmpty(); }));
    ASSERT_TRUE(waitUntil([&] { return checks() > checked; }, 8000)) << "kanata never checked Pro";
    ASSERT_TRUE(waitUntil([&] { return trial.isNull(); }, 8000)) << "the trial goes once its writes have landed";
    pump(500);
    EXPECT_EQ(layoutText(), previous);
}

// A clicked key takes the keyboard: typing afterwards reaches neither the search field nor anything else.
TEST_F(KeyboardSettingsX11, AClickedKeyTakesTheKeyboardFromTheSearchField) {
    pane->model().setTab(KeyboardPaneModel::Tab::mapping);
    ASSERT_TRUE(waitUntil([&] { return pane->mappingView()->layoutView() && pane->mappingView()->layoutView()->isVisible(); }));
    KeyboardLayoutView* keys = pane->mappingView()->layoutView();
    const auto& cap = keys->plan().keys.at(20);
    settings.desktop.click(keys->mapToGlobal(cap.frame.center().toPoint()));
    ASSERT_TRUE(waitUntil([&] { return pane->model().selectedKey() == cap.key.index; })) << "the click chose no key";
    ASSERT_TRUE(waitUntil([&] { return pane->mappingView()->layoutView()->hasFocus(); }));
    ASSERT_TRUE(settings.type("q"));
    QTest::qWait(200);
    EXPECT_TRUE(settings.search->text().isEmpty()) << settings.search->text().toStdString();
    EXPECT_TRUE(pane->mappingView()->layoutView()->hasFocus());
}
