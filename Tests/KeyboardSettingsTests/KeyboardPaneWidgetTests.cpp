/*
 * Builds the real pane widgets without the live programs and checks which texts, views and keycaps
 * appear as the model changes. The runtimes and the pane's environment point into temporary
 * folders, and status is delivered by hand, so the tests decide when the pane leaves its checking
 * state. Rendering into an image runs the paint code, but the pixels are not compared. The last
 * test reaches the same pane through the settings window.
 */
#include "Halden/Keyboard/KanataRuntime.h"
#include "Halden/Settings/Keyboard/KeyMappingView.h"
#include "Halden/Settings/Keyboard/KeyboardLayoutView.h"
#include "Halden/Settings/Keyboard/KeyboardPane.h"
#include "Halden/Settings/Keyboard/KeyboardPaneModel.h"
#include "Halden/Settings/Keyboard/KeyboardSetupView.h"
#include "Halden/Settings/SettingsView.h"
#include "Halden/TextExpansion/EspansoRuntime.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/UI/Settings/QNSegmentedControl.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "Support/TestFolders.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Visibility is judged relative to the given root, so labels in a hidden tab are left out, while
// the root itself need not be shown on screen.
QStringList texts(const QWidget* root) {
    QStringList list;
    for (const QLabel* label : root->findChildren<QLabel*>())
        if (label->isVisibleTo(root)) list.append(label->text());
    return list;
}

class KeyboardPaneWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = dir.filePath("kanata.kbd");
        writeFileBytes(path, "(defsrc caps a s)\n(deflayer qwerty esc (tap-hold 180 180 a lctl) s)\n(deflayer nav _ _ _)\n");
        KanataRuntime::Environment env;
        env.home = dir.path();
        runtime = std::make_unique<KanataRuntime>(env);
        EspansoRuntime::Environment espansoEnv;
        espansoEnv.discover = [this] { return EspansoSetup{std::nullopt, std::nullopt, dir.filePath("espanso"), std::nullopt}; };
        espanso = std::make_unique<EspansoRuntime>(espansoEnv);
        // Starts from the environment made for the runtime and then replaces two parts. The file
        // comes from the fixture, and refresh does nothing, so no status arrives until the test
        // publishes one. Both must be set before the pane is built from this environment.
        paneEnvironment = KeyboardPaneEnvironment::forRuntime(*runtime);
        paneEnvironment.configFile = [this] { return path; };
        paneEnvironment.refresh = [] {};
    }
    QTemporaryDir dir;
    TemporaryAppFolder app;
    QString path;
    std::unique_ptr<KanataRuntime> runtime;
    std::unique_ptr<EspansoRuntime> espanso;
    KeyboardPaneEnvironment paneEnvironment;
};

} // namespace

TEST_F(KeyboardPaneWidgetTest, TabsKeyMappingAndSetupDrawOffscreen) {
    KeyboardPane pane(*runtime, *espanso, paneEnvironment);
    pane.resize(760, 900);
    pane.show();
    ASSERT_TRUE(pane.model().layout());
    EXPECT_TRUE(pane.setupView()->isVisible());
    EXPECT_TRUE(texts(pane.setupView()).contains("Checking Kanata…"));

    pane.model().setTab(KeyboardPaneModel::Tab::mapping);
    EXPECT_FALSE(pane.setupView()->isVisible());
    EXPECT_TRUE(pane.mappingView()->isVisible());
    ASSERT_TRUE(pane.mappingView()->layoutView());
    EXPECT_TRUE(texts(&pane).contains("Click a key to change what it does."));

    // The second key of the first row is a, whose saved action is a tap-hold. That is why the Tap
    // Sends field is expected once it is selected.
    const auto key = pane.model().layout()->rows("qwerty").first().keys[1];
    pane.model().selectKey(key);
    QApplication::processEvents();
    EXPECT_TRUE(texts(&pane).contains("Key Behavior"));
    EXPECT_TRUE(texts(&pane).contains("Tap Sends"));
    EXPECT_FALSE(pane.mappingView()->findChildren<QWidget*>().isEmpty());
    QImage image(pane.size(), QImage::Format_ARGB32);
    pane.render(&image);

    // Leaving the key (another layer) drops its cards; later changes must not reach their deleted fields.
    pane.model().setSelectedLayer("nav");
    // Qt destroys widgets released with deleteLater on a deferred-delete event, which
    // processEvents does not deliver here as no event loop is running. Sending it directly makes
    // sure the old fields are really gone before runtimeChanged is called.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    pane.model().runtimeChanged();
    EXPECT_FALSE(texts(&pane).contains("Key Behavior"));

    // A status arrives: the set-up card and the checklist's live row appear.
    KanataStatus status;
    status.configFile = path;
    status.configExists = true;
    // Publishing through the runtime tests the whole way from a status to the visible cards, since
    // the model is not told directly. The status has a file but no sign of a running kanata.
    runtime->publishStatus(status);
    pane.model().setTab(KeyboardPaneModel::Tab::setup);
    QApplication::processEvents();
    const QStringList shown = texts(pane.setupView());
    EXPECT_TRUE(shown.contains("Keyboard Not Set Up"));
    EXPECT_TRUE(shown.contains("Not Set Up"));
}

// Every layer of the built-in Pro layout is drawn with one keycap per source key (the timing is benchmarked).
TEST_F(KeyboardPaneWidgetTest, EveryProLayerDrawsAllItsKeys) {
    const auto pro = KanataLevels::bundledConfig(KanataLevel::pro);
    ASSERT_TRUE(pro);
    const KanataLayout layout = *KanataLayout::parse(*pro);
    qsizetype sourceKeys = 0;
    // The source keys come grouped in rows, so the sizes are added up once and serve as the
    // expected count for each layer.
    for (const QStringList& row : layout.sourceRows()) sourceKeys += row.size();
    for (const QString& layer : layout.layerNames()) {
        KeyboardLayoutView view(layout, layer, std::nullopt);
        // Changes the width alone and keeps the height the view already has. The plan is read
        // after the resize, so the count applies to the size that is drawn.
        view.resize(760, view.height());
        EXPECT_EQ(view.plan().keys.size(), sourceKeys) << layer.toStdString();
        QImage image(view.size(), QImage::Format_ARGB32);
        view.render(&image);
    }
}

// The settings window's "keyboard" section is this pane.
TEST(KeyboardSection, SettingsShowsTheKeyboardPane) {
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    SettingsView view(config, SettingsSections::keyboard);
    // The cast gives null if the section shows another kind of pane, and the assertion then stops
    // the test before the pointer is used.
    auto* pane = qobject_cast<KeyboardPane*>(view.currentPane());
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->titleLabel()->text(), "Keyboard");
    EXPECT_EQ(pane->tabs()->options().size(), 3);
    EXPECT_EQ(pane->tabs()->options()[1].label, "Key Mapping");
}
