// Settings > Modes on a real display (openbox on Xvfb), in the dark and the light appearance: the list, the editor
// of a mode with a path rule opened and typed into as a person does, and the installed-app picker over it; texts
// readable and controls inside the window. The pictures are written to $QUORLIN_SCREENS_DIR when it is set.
#include "Halden/Settings/AI/AIWidgets.h"
#include "Halden/Settings/Apps/AppPickerSheet.h"
#include "Halden/Settings/Modes/ModeEditor.h"
#include "Halden/Settings/Modes/ModesPane.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNOptionMenu.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsValueRows.h"
#include "HaldenCore/UI/Theme/AppearanceService.h"
#include "SettingsHost.h"
#include "Support/Contrast.h"
#include "Support/FakeMouseDevice.h"

#include <gtest/gtest.h>

namespace {

// Saves a picture when the folder variable holds something: "modes-pane-dark" becomes
// modes-pane-dark.png in that folder. The result of save is dropped, so a folder that does not
// exist costs the pictures but does not fail the test.
void keep(const QImage& image, const QString& name) {
    const QString dir = qEnvironmentVariable("QUORLIN_SCREENS_DIR");
    if (!dir.isEmpty()) image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Every visible button lies inside the window.
void expectInside(const QWidget& window, const QWidget* root) {
    for (const QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        // isVisibleTo also answers false for a button whose parent is hidden, so buttons in closed
        // sections are left out, as are those not yet given a width.
        if (!button->isVisibleTo(&window) || button->width() == 0) continue;
        const QRect at(button->mapTo(&window, QPoint(0, 0)), button->size());
        if (at.bottom() > window.height()) continue; // below the fold of a scrolling page
        EXPECT_TRUE(window.rect().contains(at)) << button->metaObject()->className() << " at " << at.x() << "," << at.y();
    }
}

// Grabs the whole window and measures the widget's rectangle in it, so the text is judged against
// the background its parents paint. Grabbing the widget alone could miss that background. The
// const_cast is there because QWidget::grab is not const.
double textContrast(const QWidget& window, const QWidget* widget) {
    const QImage image = const_cast<QWidget&>(window).grab().toImage();
    return Contrast::ofRenderedText(image, QRect(widget->mapTo(&window, QPoint(0, 0)), widget->size()));
}

// Builds one entry for the picker's fake scan. The bundle id serves three times: for
// org.gnome.Nautilus the item's id is "app.org.gnome.Nautilus", and the icon id and the subtitle
// are the bare bundle id.
CommandItem installed(const QString& title, const QString& bundleId) {
    CommandItem i;
    i.id = QStringLiteral("app.") + bundleId;
    i.title = title;
    i.iconBundleId = bundleId;
    i.subtitle = bundleId;
    return i;
}

// The mode the test edits. The order of its apps matters: the one with a path comes first and the
// one with a bundle id second, and the test reaches them as appRows()[0] and apps[0]. An app added
// later lands at index 2.
AppMode minecraft() {
    AppMode m;
    m.name = QStringLiteral("Gaming");
    m.kanataLayer = QStringLiteral("gaming");
    // The editor's profile picker is expected to show this 2 as "Profile 2".
    m.mouseProfile = MouseProfileRef{QStringLiteral("redragon-m801"), 2};
    ModeApp java;
    java.name = QStringLiteral("Minecraft");
    java.pathContains = QString();
    ModeApp files;
    files.name = QStringLiteral("Files");
    files.bundleId = QStringLiteral("org.gnome.Nautilus");
    m.apps = {java, files};
    return m;
}

} // namespace

// One pass per appearance, each with its own folder, config and window, so what the first pass
// saves cannot reach the second. The steps build on one another: the path typed and the app picked
// in the editor are looked for in the config after Save.
TEST(ModesPaneX11, ListEditorAndPickerInBothAppearances) {
    for (QNAppearance appearance : {QNAppearance::dark, QNAppearance::light}) {
        const char* look = appearance == QNAppearance::dark ? "dark" : "light";
        SCOPED_TRACE(look);
        TemporaryAppFolder folder;
        // The mode's layer "gaming" must be among the deflayer names here, since the editor's
        // layer picker is later expected to show it as selected.
        writeFileBytes(folder.file(QStringLiteral("kanata.kbd")), "(defsrc a b)\n(deflayer base a b)\n(deflayer gaming x y)\n");
        ConfigManager config(folder.path());
        // The mode with the path rule is stored first, which is why the test uses rows()[0] for
        // its row and modes.first() for what was saved.
        config.updateConfig([](HaldenConfig& c) {
            c.keyboard.enabled = true;
            c.mouse.enabled = true;
            c.modes.enabled = true;
            AppMode writing;
            writing.name = QStringLiteral("Writing");
            c.modes.modes = {minecraft(), writing};
        });
        ModesPane::Environment env;
        const auto mouse = std::make_shared<FakeMouseDevice>();
        // The lambda keeps a shared pointer to the fake mouse, so the device lives as long as any
        // copy of the scan does.
        env.mouseScan = [mouse] { return ConnectedMice::Devices{mouse}; };
        const QString kanata = folder.file(QStringLiteral("kanata.kbd"));
        env.layers.configFile = [kanata] { return kanata; };
        // Watching does nothing here: the layer file is written before the pane is built and does
        // not change afterwards.
        env.watchKanataConfig = [](QObject*, std::function<void()>) {};
        // Files is already in the mode, so Text Editor is the entry left to add. The fixed list
        // also keeps the test independent of what the machine has installed.
        env.editor.picker.scan = [] {
            return QList<CommandItem>{installed("Files", "org.gnome.Nautilus"), installed("Text Editor", "org.gnome.TextEditor")};
        };
        env.editor.running.running = [] { return QList<WorkspaceApplication>{}; };
        // Declared after config, so it is destroyed first, while the config that the pane was
        // built on still exists.
        SettingsHost host;
        // Forced before the pane is created and shown, so the pane starts out in the appearance
        // under test.
        AppearanceService::forceAppearance(&host.window, appearance);
        auto* pane = new ModesPane(config, env);
        ASSERT_TRUE(host.show(pane));
        // Layers and mice may arrive after the pane is on screen. Both waits come before the
        // picture and the size checks, so those see the filled pane.
        ASSERT_TRUE(waitUntil([&] { return pane->layerNames().state().kind == KanataLayerNames::State::Kind::loaded; }));
        ASSERT_TRUE(waitUntil([&] { return !pane->mice().devices().isEmpty(); }));
        QTest::qWait(100);
        keep(host.window.grab().toImage(), QStringLiteral("modes-pane-%1").arg(look));
        expectInside(host.window, pane);
        ASSERT_EQ(pane->rows().size(), 2);
        EXPECT_GE(textContrast(host.window, pane->rows()[0].name), 4.5);
        EXPECT_GE(textContrast(host.window, pane->rows()[0].summary), 3.0);
        // A click on the header of an open section would close it, so the click depends on the
        // present state.
        if (!pane->advanced()->isExpanded()) host.click(pane->advanced()->header());
        ASSERT_TRUE(waitUntil([&] { return pane->defaultProfilePicker()->isVisible(); }));
        QTest::qWait(350); // the section opens
        keep(host.window.grab().toImage(), QStringLiteral("modes-advanced-%1").arg(look));
        expectInside(host.window, pane);
        // The config above sets no default profile.
        EXPECT_EQ(pane->defaultProfilePicker()->menuButton()->selectedLabel(), "None");

        host.click(pane->rows()[0].edit);
        ASSERT_TRUE(waitUntil([&] { return host.topPage<ModeEditor>() != nullptr; }));
        QTest::qWait(350); // the page's entry
        ModeEditor* editor = host.topPage<ModeEditor>();
        ASSERT_EQ(editor->appRows().size(), 2);
        // The path rule's row has a path field. The assertion stops the test before a null one is
        // clicked.
        QNLineEdit* path = editor->appRows()[0]->pathField();
        ASSERT_NE(path, nullptr);
        host.click(path);
        // Key presses go to whatever has the focus, so typing has to wait until the click has
        // given it to the field.
        ASSERT_TRUE(waitUntil([&] { return path->hasFocus(); }));
        ASSERT_TRUE(host.type(QStringLiteral("/minecraft/runtime/")));
        // The editor's model follows the typing at once. The config is not looked at until Save
        // has been clicked.
        EXPECT_EQ(editor->model().mode().apps[0].pathContains, std::optional<QString>("/minecraft/runtime/"));
        EXPECT_EQ(editor->layerPicker()->selectedLabel(), "gaming");
        EXPECT_EQ(editor->profilePicker()->selectedLabel(), "Profile 2");
        keep(host.window.grab().toImage(), QStringLiteral("modes-editor-%1").arg(look));
        expectInside(host.window, editor);
        EXPECT_GE(textContrast(host.window, editor->titleLabel()), 4.5);
        EXPECT_GE(textContrast(host.window, editor->saveButton()), 4.5);

        host.click(editor->addInstalledButton());
        ASSERT_TRUE(waitUntil([&] { return host.topPage<AppPickerSheet>() != nullptr; }));
        AppPickerSheet* picker = host.topPage<AppPickerSheet>();
        ASSERT_TRUE(waitUntil([&] { return picker->model()->isLoaded(); }));
        QTest::qWait(350);
        keep(host.window.grab().toImage(), QStringLiteral("modes-picker-%1").arg(look));
        expectInside(host.window, picker);
        // The row is looked up by title, so the order in which the picker lists the apps does not
        // matter. The model must have loaded first, or indexOf would give -1.
        picker->selectRow(int(picker->model()->shownTitles().indexOf(QStringLiteral("Text Editor"))));
        // The same editor object has to be on top again: a newly built one would have lost the
        // path typed before the picker opened.
        ASSERT_TRUE(waitUntil([&] { return host.topPage<ModeEditor>() == editor; }));
        ASSERT_EQ(editor->appRows().size(), 3);

        host.click(editor->saveButton());
        ASSERT_TRUE(waitUntil([&] { return host.navigation.pages().isEmpty(); }));
        // Read after the editor has closed, from the config itself and not from the editor's
        // model, so this shows that Save carried both edits over.
        const AppMode saved = config.config().modes.modes.first();
        EXPECT_EQ(saved.apps[0].pathContains, std::optional<QString>("/minecraft/runtime/"));
        EXPECT_EQ(saved.apps[2].bundleId, std::optional<QString>("org.gnome.TextEditor"));
    }
}
