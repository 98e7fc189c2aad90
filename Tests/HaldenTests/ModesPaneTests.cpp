// Settings > Modes offscreen: the list and its summaries, add, edit, cancel and delete through the editor page,
// the default mouse profile, the kanata layer names the pane asks for, and the editor's choices and app rules.
#include "Halden/Settings/AI/AIWidgets.h"
#include "Halden/Settings/Apps/AppIconView.h"
#include "Halden/Settings/Apps/AppPickerSheet.h"
#include "Halden/Settings/Modes/RunningAppMenu.h"
#include "Halden/Settings/Modes/ModeEditor.h"
#include "Halden/Settings/Modes/ModesPane.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNOptionMenu.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSettingsValueRows.h"
#include "HaldenCore/UI/Sheets/QNPageStackHost.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"
#include "Support/AITestSupport.h"
#include "Support/FakeMouseDevice.h"
#include "Support/TestFolders.h"

#include <QAbstractButton>
#include <QMenu>
#include <QMutex>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>

using namespace Qt::Literals::StringLiterals;

namespace {

// The comma expression runs isolateUserDefaults() while the globals are initialised, before any
// test builds a ConfigManager. The constant exists only to give that call a place to run.
const bool isolated = (isolateUserDefaults(), true);

ModeApp rule(const QString& name, std::optional<QString> bundleId, std::optional<QString> path = std::nullopt) {
    ModeApp a;
    a.name = name;
    a.bundleId = std::move(bundleId);
    a.pathContains = std::move(path);
    return a;
}

// The profile comes as a full reference with its device, so a test can store one for a mouse that
// isn't connected.
AppMode mode(const QString& name, std::optional<QString> layer = std::nullopt, QList<ModeApp> apps = {},
             std::optional<MouseProfileRef> profile = std::nullopt) {
    AppMode m;
    m.name = name;
    m.kanataLayer = std::move(layer);
    m.apps = std::move(apps);
    m.mouseProfile = std::move(profile);
    return m;
}

// The texts in menu order. An index in this list is the index that choose() takes, with "None" at
// 0.
QStringList labels(const QNMenuButton* menu) {
    QStringList out;
    for (const QNOption& o : menu->options()) out << o.label;
    return out;
}

// The bundle id appears bare as icon id and subtitle, but with the prefix "app." in the item's own
// id. Rules made from a pick hold the bare form.
CommandItem installed(const QString& title, const QString& bundleId) {
    CommandItem i;
    i.id = QStringLiteral("app.") + bundleId;
    i.title = title;
    i.iconBundleId = bundleId;
    i.subtitle = bundleId;
    return i;
}

// The pane in a page stack, with mice, a kanata file and running applications the test controls.
struct PaneFixture {
    // Declared first because config and kanataFile take their paths from it. Members are destroyed
    // in reverse order, so the folder also outlives both.
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    QNSettingsPageNavigation navigation;
    std::unique_ptr<QNPageStackHost> host = std::make_unique<QNPageStackHost>(&navigation);
    // Mouse scans and layer reads share this one pool, so a single wait covers both kinds of work.
    QThreadPool pool;
    mutable QMutex lock;
    ConnectedMice::Devices devices; // under `lock`
    QString kanataFile = folder.file(QStringLiteral("kanata.kbd"));
    // Counts the reads of the layout file, which lets a test prove that a change did not cause
    // one. It is atomic because the reads run on the pool's threads.
    std::atomic<int> reads = 0;
    // Takes the place of the file watcher. Writing the file notifies nobody; a test calls this to
    // report the change. It stays empty until the pane has asked for the watch.
    std::function<void()> kanataChanged;
    QList<WorkspaceApplication> running;
    // Handed to the host in the constructor and not deleted by the fixture itself.
    ModesPane* pane = nullptr;

    // The layout file and the settings are in place before the pane exists, because showing the
    // pane already scans for mice and reads the layers.
    explicit PaneFixture(const std::function<void(HaldenConfig&)>& setUp = {}, ConnectedMice::Devices mice = {}) {
        devices = std::move(mice);
        writeKanata("(defsrc a b)\n(deflayer base a b)\n(deflayer gaming x y)\n");
        // Both integrations are switched on before setUp runs, so a test only has to state where
        // it differs and can still switch one off.
        config.updateConfig([&](HaldenConfig& c) {
            c.keyboard.enabled = true;
            c.mouse.enabled = true;
            if (setUp) setUp(c);
        });
        ModesPane::Environment env;
        // Runs on a pool thread, so it copies the list under the lock while the test may be about
        // to replace it.
        env.mouseScan = [this] {
            QMutexLocker locked(&lock);
            return devices;
        };
        env.mousePool = &pool;
        env.layers.configFile = [this] { return kanataFile; };
        // Counts the call and then uses the real reader, so the layer tests depend on what is
        // actually written to the file.
        env.layers.read = [this](const QString& path) {
            ++reads;
            return KanataLayerNames::readLayers(path);
        };
        env.layers.pool = &pool;
        // Only keeps the callback and watches nothing, so no file event can start a read that the
        // test didn't ask for.
        env.watchKanataConfig = [this](QObject*, std::function<void()> changed) { kanataChanged = std::move(changed); };
        // A fixed list keeps the picker independent of what the machine has installed.
        env.editor.picker.scan = [] {
            return QList<CommandItem>{installed("Editor", "org.example.Editor"), installed("Files", "org.gnome.Nautilus")};
        };
        env.editor.picker.iconNames = [] { return QHash<QString, QString>{}; };
        env.editor.running.running = [this] { return running; };
        // Differs from the process ids 40 and 41 that the application test uses, so neither of
        // them can be taken for the test's own process.
        env.editor.running.ownPid = [] { return qint64(1); };
        env.editor.running.icon = [](const WorkspaceApplication&) { return QIcon(); };
        pane = new ModesPane(config, env);
        host->setPane(pane);
        host->resize(760, 700);
        host->show();
        // Finishes the first scan and the first read, so each test body starts with their results
        // in place and with one read counted.
        settle();
    }
    ~PaneFixture() {
        // The order matters. Pages go while the pane and host still exist, then the host goes with
        // no page open. The wait comes last but before the members are destroyed: running jobs use
        // lock, devices and reads, which are declared after pool and so are gone by the time its
        // own destructor would wait.
        navigation.dismissAll();
        host.reset();
        pool.waitForDone();
    }

    void writeKanata(const QByteArray& text) { writeFileBytes(kanataFile, text); }
    void setMice(ConnectedMice::Devices mice) {
        {
            // The inner block releases the mutex before the refresh. The scan takes the same mutex
            // on a pool thread, so holding it through settle(), which waits for that thread, would
            // deadlock.
            QMutexLocker locked(&lock);
            devices = std::move(mice);
        }
        pane->mice().refresh();
        settle();
    }
    // Lets the scans and reads finish and their results arrive.
    void settle() {
        // The wait comes first so that the jobs have posted their results before those are
        // delivered. It is a single round: work that the delivered events start is not waited for.
        pool.waitForDone();
        QCoreApplication::sendPostedEvents();
        // Deferred deletes need their own call. No event loop is running here, and
        // sendPostedEvents() without a type leaves objects given to deleteLater() alive.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Returns a copy, so a value taken before an edit stays a snapshot to compare with afterwards.
    ModesConfig stored() const { return config.config().modes; }
    QStringList storedNames() const {
        QStringList out;
        for (const AppMode& m : stored().modes) out << m.name;
        return out;
    }
    // Gives null both when no page is open and when the top page is of another type. While the
    // application picker covers the editor, editor() is therefore null as well.
    template <class Page> Page* top() const {
        const auto page = navigation.currentPage();
        return page ? qobject_cast<Page*>(page->content.data()) : nullptr;
    }
    ModeEditor* editor() const { return top<ModeEditor>(); }
    void type(QLineEdit* field, const QString& text) {
        // Replaces the whole text by edit operations. QLineEdit does not emit textEdited for
        // setText(), so code that listens for typing would miss it.
        field->selectAll();
        field->del();
        field->insert(text); // emits textEdited, as typing does
    }
};

MouseProfileRef profile(const QString& device, qint64 n) { return {device, n}; }

// Has the device id "m801", so profile("m801", n) refers to this mouse. Only the number of
// profiles differs from the standard capabilities, and the menus number them from 1.
std::shared_ptr<FakeMouseDevice> mouseWithProfiles(int count) {
    auto mouse = std::make_shared<FakeMouseDevice>(QStringLiteral("m801"), QStringLiteral("Redragon M801"));
    MouseCapabilities caps = FakeMouseDevice::standardCapabilities();
    caps.profileCount = count;
    mouse->setCapabilities(caps);
    return mouse;
}

} // namespace

// --- the list ----------------------------------------------------------------------------------------------------------

TEST(ModesPane, ListsTheStoredModesWithTheirSummariesAndTheEmptyRowOnlyWithoutModes) {
    // The second fixture is created while this one is alive. Each has its own folder and
    // ConfigManager, so the modes stored there don't appear here.
    PaneFixture empty;
    EXPECT_FALSE(empty.pane->emptyRow()->isHidden());
    EXPECT_TRUE(empty.pane->rows().isEmpty());

    PaneFixture f([](HaldenConfig& c) {
        c.modes.modes = {mode("Gaming", "gaming", {rule("Editor", "org.example.Editor"), rule("Terminal", std::nullopt, "/usr/bin/xterm")},
                              profile("m801", 2)),
                         mode("Quiet")};
    });
    EXPECT_TRUE(f.pane->emptyRow()->isHidden());
    ASSERT_EQ(f.pane->rows().size(), 2);
    EXPECT_EQ(f.pane->rows()[0].name->text(), "Gaming");
    EXPECT_EQ(f.pane->rows()[0].summary->text(), u"gaming \u00B7 Profile 2 \u00B7 Editor, Terminal");
    EXPECT_EQ(f.pane->rows()[1].summary->text(), "Does nothing yet");

    // The mouse integration switched off: the profile leaves the summary, and Advanced goes.
    f.config.updateConfig([](HaldenConfig& c) { c.mouse.enabled = false; });
    // There is no settle() after the change: the pane rebuilds its rows within updateConfig().
    EXPECT_EQ(f.pane->rows()[0].summary->text(), u"gaming \u00B7 Editor, Terminal");
    EXPECT_TRUE(f.pane->advanced()->isHidden());
    // Only the display drops the profile. The stored one must survive, or switching the mouse off
    // and on again would lose the choice.
    EXPECT_EQ(f.stored().modes[0].mouseProfile, profile("m801", 2));
}

TEST(ModesPane, AddOpensANewModeAndSaveAppendsItTrimmed) {
    PaneFixture f([](HaldenConfig& c) { c.modes.modes = {mode("Work")}; });
    QTest::mouseClick(f.pane->addButton(), Qt::LeftButton);
    ModeEditor* editor = f.editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(f.pane->isAddingMode());
    EXPECT_EQ(editor->titleLabel()->text(), "Add Mode");
    EXPECT_TRUE(editor->nameField()->text().isEmpty());
    EXPECT_TRUE(editor->saveButton()->isDisabledLook());
    EXPECT_EQ(editor->layerPicker()->selectedLabel(), "None");
    EXPECT_EQ(editor->profilePicker()->selectedLabel(), "None");
    // The focus may arrive with later window events, so the test waits for it instead of checking
    // once.
    ASSERT_TRUE(waitUntil([&] { return editor->nameField()->hasFocus(); }));

    // Blanks alone leave the button looking disabled, by the model's rule for names. The next text
    // has real characters between its spaces and is stored as "Gaming".
    f.type(editor->nameField(), QStringLiteral("   "));
    EXPECT_TRUE(editor->saveButton()->isDisabledLook());
    f.type(editor->nameField(), QStringLiteral("  Gaming "));
    EXPECT_FALSE(editor->saveButton()->isDisabledLook());
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    f.settle();

    EXPECT_EQ(f.editor(), nullptr);
    EXPECT_FALSE(f.pane->editingMode());
    EXPECT_FALSE(f.pane->isAddingMode());
    EXPECT_EQ(f.storedNames(), (QStringList{"Work", "Gaming"}));
    // Without an id of its own the new mode would have replaced "Work" instead of following it.
    EXPECT_NE(f.stored().modes[1].id, f.stored().modes[0].id);
    ASSERT_EQ(f.pane->rows().size(), 2);
    EXPECT_EQ(f.pane->rows()[1].name->text(), "Gaming");
}

TEST(ModesPane, EditKeepsThePositionAndCancelWritesNothing) {
    PaneFixture f([](HaldenConfig& c) { c.modes.modes = {mode("One"), mode("Two", "gaming"), mode("Three")}; });
    const ModesConfig before = f.stored();

    QTest::mouseClick(f.pane->rows()[1].edit, Qt::LeftButton);
    ModeEditor* editor = f.editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->titleLabel()->text(), "Edit Mode");
    EXPECT_FALSE(f.pane->isAddingMode());
    f.type(editor->nameField(), QStringLiteral("Two, renamed"));
    // Changes the app list as well as the name, so that the cancel has to drop both.
    editor->pickInstalledApp("Editor", "org.example.Editor");
    QTest::mouseClick(editor->cancelButton(), Qt::LeftButton);
    f.settle();
    EXPECT_EQ(f.editor(), nullptr);
    EXPECT_EQ(f.stored(), before);

    QTest::mouseClick(f.pane->rows()[1].edit, Qt::LeftButton);
    // Fetched again because the cancelled page is gone after settle(); the old pointer must not be
    // used. The new editor starts from the stored mode, not from the dropped draft.
    editor = f.editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->nameField()->text(), "Two") << "the cancelled edit is gone";
    f.type(editor->nameField(), QStringLiteral("Two, renamed"));
    // The key goes to the editor page itself and not to the name field, so saving doesn't depend
    // on which field has the focus.
    QTest::keyClick(editor, Qt::Key_Return); // Return saves
    f.settle();
    EXPECT_EQ(f.storedNames(), (QStringList{"One", "Two, renamed", "Three"}));
    // The id and the layer come through a save that changed only the name: the editor writes back
    // the whole mode it was opened with.
    EXPECT_EQ(f.stored().modes[1].id, before.modes[1].id);
    EXPECT_EQ(f.stored().modes[1].kanataLayer, std::optional<QString>("gaming"));
}

TEST(ModesPane, DeleteRemovesTheModeAtOnce) {
    PaneFixture f([](HaldenConfig& c) { c.modes.modes = {mode("One"), mode("Two"), mode("Three")}; });
    QTest::mouseClick(f.pane->rows()[1].item->deleteButton(), Qt::LeftButton);
    f.settle();
    // The click alone changes the stored list; no page has to be confirmed or saved.
    EXPECT_EQ(f.storedNames(), (QStringList{"One", "Three"}));
    ASSERT_EQ(f.pane->rows().size(), 2);
    EXPECT_EQ(f.pane->rows()[1].name->text(), "Three");
}

// --- the default mouse profile ---------------------------------------------------------------------------------------------

TEST(ModesPane, DefaultProfileOffersNoneTheMiceAndTheStoredOne) {
    // The stored profile belongs to a device that no test mouse has. It must stay in the menu, or
    // the picker could not show the current choice.
    PaneFixture f([](HaldenConfig& c) { c.modes.defaultMouseProfile = profile("gone-mouse", 4); });
    QNSettingsPicker* picker = f.pane->defaultProfilePicker();
    EXPECT_FALSE(f.pane->advanced()->isHidden());
    EXPECT_EQ(labels(picker->menuButton()), (QStringList{"None", "Profile 4 (Not Connected)"}));
    EXPECT_EQ(picker->menuButton()->selectedLabel(), "Profile 4 (Not Connected)");
    EXPECT_EQ(f.pane->defaultProfileFooter()->label()->text(),
              "Connect a supported mouse to choose its profiles. None leaves the mouse alone.");

    f.setMice({mouseWithProfiles(2)});
    // The order is None, the connected mouse's profiles, then the stored one that has no mouse.
    // With two profiles that makes four entries.
    EXPECT_EQ(labels(picker->menuButton()), (QStringList{"None", "Profile 1", "Profile 2", "Profile 4 (Not Connected)"}));
    EXPECT_EQ(f.pane->defaultProfileFooter()->label()->text(), "None leaves the mouse alone when no mode is active.");

    // Index 2 is "Profile 2", since None takes index 0. Choosing writes at once, and the missing
    // mouse's entry goes because it is no longer the stored one.
    picker->menuButton()->choose(2);
    EXPECT_EQ(f.stored().defaultMouseProfile, profile("m801", 2));
    EXPECT_EQ(labels(picker->menuButton()), (QStringList{"None", "Profile 1", "Profile 2"}));
    EXPECT_EQ(picker->menuButton()->selectedLabel(), "Profile 2");

    picker->menuButton()->choose(0);
    // None is stored as an unset profile, not as a profile with number 0.
    EXPECT_EQ(f.stored().defaultMouseProfile, std::nullopt);
    EXPECT_EQ(picker->menuButton()->selectedLabel(), "None");
}

// --- the layer names -------------------------------------------------------------------------------------------------------

TEST(ModesPane, ReadsTheLayersWhenShownOnEveryFileChangeAndWhenTheKeyboardSwitches) {
    PaneFixture f;
    using State = KanataLayerNames::State;
    EXPECT_EQ(f.pane->layerNames().state(), State::loaded({"base", "gaming"}));
    EXPECT_EQ(f.reads, 1);

    f.writeKanata("(defsrc a)\n(deflayer base a)\n(deflayer nav b)\n");
    ASSERT_TRUE(f.kanataChanged);
    // Writing the file alone doesn't refresh the names; this call starts the second read, and
    // settle() brings in its result.
    f.kanataChanged();
    f.settle();
    EXPECT_EQ(f.pane->layerNames().state(), State::loaded({"base", "nav"}));

    f.config.updateConfig([](HaldenConfig& c) { c.keyboard.enabled = false; });
    // Checked without settle(): switching the keyboard off sets this state directly, with no file
    // to read.
    EXPECT_EQ(f.pane->layerNames().state(), State::of(State::Kind::keyboardOff));
    f.config.updateConfig([](HaldenConfig& c) { c.modes.enabled = true; }); // another change reads nothing
    f.settle();
    // Still two, one from showing the pane and one from the file change. Neither switching the
    // keyboard off nor the unrelated setting added a read.
    EXPECT_EQ(f.reads, 2);
    f.config.updateConfig([](HaldenConfig& c) { c.keyboard.enabled = true; });
    f.settle();
    EXPECT_EQ(f.reads, 3);
    EXPECT_EQ(f.pane->layerNames().state(), State::loaded({"base", "nav"}));
}

// --- the editor ------------------------------------------------------------------------------------------------------------

TEST(ModeEditor, LayerChoicesAndFooterFollowTheLayerNames) {
    PaneFixture f([](HaldenConfig& c) { c.modes.modes = {mode("Old", "retired")}; });
    f.pane->editMode(f.stored().modes[0].id);
    ModeEditor* editor = f.editor();
    ASSERT_NE(editor, nullptr);
    QNMenuButton* layers = editor->layerPicker();
    // None comes first, then the stored layer that the file lacks, then the file's layers in file
    // order.
    EXPECT_EQ(labels(layers), (QStringList{"None", "retired (Not Found)", "base", "gaming"}));
    EXPECT_EQ(layers->selectedLabel(), "retired (Not Found)");
    EXPECT_EQ(editor->layerField()->footerLabel()->text(), "None leaves the keyboard alone.");

    f.config.updateConfig([](HaldenConfig& c) { c.keyboard.enabled = false; }); // while the page is open
    EXPECT_EQ(labels(layers), (QStringList{"None", "retired (Not Found)"}));
    EXPECT_EQ(editor->layerField()->footerLabel()->text(), "Turn on Keyboard in the Integration Store to switch Kanata layers.");

    // Two keys in defsrc against one in the layer make the layout invalid, so the read ends as
    // unreadable. Switching the keyboard on below starts that read, which is why kanataChanged
    // isn't called here.
    f.writeKanata("(defsrc a b)\n(deflayer base a)\n");
    f.config.updateConfig([](HaldenConfig& c) { c.keyboard.enabled = true; });
    f.settle();
    EXPECT_EQ(editor->layerField()->footerLabel()->text(), "Quorlin couldn't read the Kanata config, so it can't list its layers.");

    // A missing file is a different state from one that can't be read, and it has its own footer.
    ASSERT_TRUE(QFile::remove(f.kanataFile));
    f.kanataChanged();
    f.settle();
    EXPECT_EQ(editor->layerField()->footerLabel()->text(),
              "The keyboard isn't set up yet. Set it up in Settings > Keyboard to switch Kanata layers.")
        << "without a layout file kanata is not set up";

    // The file now has the layer "retired", so the stored name loses its mark and takes its place
    // in file order instead of standing first.
    f.writeKanata("(defsrc a)\n(deflayer base a)\n(deflayer retired b)\n");
    f.kanataChanged();
    f.settle();
    EXPECT_EQ(labels(layers), (QStringList{"None", "base", "retired"}));

    // The menu stays the same after the choice, because "retired" comes from the file now and not
    // from the mode.
    layers->choose(1);
    EXPECT_EQ(labels(layers), (QStringList{"None", "base", "retired"}));
    EXPECT_EQ(layers->selectedLabel(), "base");
    layers->choose(0);
    EXPECT_EQ(layers->selectedLabel(), "None");
    EXPECT_EQ(editor->model().mode().kanataLayer, std::nullopt);
    // Picks "base" again after None, so the save has a layer to write. Until the save, the choices
    // change only the editor's own mode.
    layers->choose(1);
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    f.settle();
    EXPECT_EQ(f.stored().modes[0].kanataLayer, std::optional<QString>("base"));
}

TEST(ModeEditor, MouseProfileFieldFollowsTheIntegrationAndKeepsAnUnpluggedProfile) {
    PaneFixture f([](HaldenConfig& c) { c.modes.modes = {mode("Game", std::nullopt, {}, MouseProfileRef{"m801", 3})}; });
    f.pane->editMode(f.stored().modes[0].id);
    ModeEditor* editor = f.editor();
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->profileBlock()->isHidden());
    EXPECT_EQ(labels(editor->profilePicker()), (QStringList{"None", "Profile 3 (Not Connected)"}));
    EXPECT_EQ(editor->profilePicker()->selectedLabel(), "Profile 3 (Not Connected)");
    EXPECT_FALSE(editor->profileFooter()->isHidden());
    EXPECT_EQ(editor->profileFooter()->text(), "Connect a supported mouse to choose its profiles.");

    // The mouse arrives while the page is open. Device id and number both match the stored
    // profile, so entry 3 is the same choice without its mark, and no second entry is added.
    f.setMice({mouseWithProfiles(5)});
    EXPECT_EQ(labels(editor->profilePicker()), (QStringList{"None", "Profile 1", "Profile 2", "Profile 3", "Profile 4", "Profile 5"}));
    EXPECT_EQ(editor->profilePicker()->selectedLabel(), "Profile 3");
    EXPECT_TRUE(editor->profileFooter()->isHidden());

    // Off: the field goes and the stored profile is saved unchanged.
    f.config.updateConfig([](HaldenConfig& c) { c.mouse.enabled = false; });
    EXPECT_TRUE(editor->profileBlock()->isHidden());
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    f.settle();
    // Saving with the field hidden must write the profile the mode came with, not take the missing
    // field for None.
    EXPECT_EQ(f.stored().modes[0].mouseProfile, profile("m801", 3));

    // The earlier save closed the page, so the mode is opened anew. With the field visible again,
    // choosing None does clear the stored profile.
    f.config.updateConfig([](HaldenConfig& c) { c.mouse.enabled = true; });
    f.pane->editMode(f.stored().modes[0].id);
    editor = f.editor();
    ASSERT_NE(editor, nullptr);
    editor->profilePicker()->choose(0);
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    f.settle();
    EXPECT_EQ(f.stored().modes[0].mouseProfile, std::nullopt);
}

TEST(ModeEditor, AppsFromThePickerTheRunningMenuAndPathRules) {
    PaneFixture f([](HaldenConfig& c) {
        c.modes.modes = {mode("Game", std::nullopt, {rule("Minecraft", std::nullopt, "/minecraft/runtime/"), rule("Files", "org.gnome.Nautilus.desktop")})};
    });
    // The second application has neither id nor name. Its rule can only go by path, and its name
    // "java" comes from the last part of that path.
    f.running = {WorkspaceApplication{"org.example.Player", "Player", false, 40, "/usr/bin/player"},
                 WorkspaceApplication{"", "", false, 41, "/home/u/.minecraft/runtime/java-runtime/bin/java"}};
    f.pane->editMode(f.stored().modes[0].id);
    ModeEditor* editor = f.editor();
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->appRows().size(), 2);

    // A path rule: the terminal symbol and an editable field; an id rule: the icon and the id.
    ModeAppRow* path = editor->appRows()[0];
    ASSERT_NE(path->symbol(), nullptr);
    EXPECT_EQ(path->symbol()->name(), "terminal");
    ASSERT_NE(path->pathField(), nullptr);
    EXPECT_EQ(path->pathField()->text(), "/minecraft/runtime/");
    EXPECT_EQ(path->pathField()->accessibleName(), "Minecraft path contains");
    EXPECT_EQ(path->appIcon(), nullptr);
    ModeAppRow* files = editor->appRows()[1];
    ASSERT_NE(files->appIcon(), nullptr);
    // The row shows the id as stored, suffix included. Leaving out .desktop is only done when ids
    // are compared.
    EXPECT_EQ(files->appIcon()->bundleId(), "org.gnome.Nautilus.desktop");
    EXPECT_EQ(files->bundleLabel()->text(), "org.gnome.Nautilus.desktop");
    EXPECT_EQ(files->pathField(), nullptr);

    // The installed-app picker: Files is already in the mode, Editor is added.
    QTest::mouseClick(editor->addInstalledButton(), Qt::LeftButton);
    for (const QString& title : {QStringLiteral("Files"), QStringLiteral("Editor")}) {
        // The first pass uses the picker that the click opened. Selecting a row closes it, so the
        // second pass has to open it again.
        if (!f.top<AppPickerSheet>()) editor->showAppPicker();
        AppPickerSheet* picker = f.top<AppPickerSheet>();
        ASSERT_NE(picker, nullptr);
        // The application list is loaded in the background, so the titles can be searched only
        // once the model reports that it is loaded. A title that isn't found gives -1, which the
        // check on row catches.
        ASSERT_TRUE(waitUntil([&] { return picker->model()->isLoaded(); }));
        const int row = int(picker->model()->shownTitles().indexOf(title));
        ASSERT_GE(row, 0);
        picker->selectRow(row);
        f.settle();
    }
    // The picker was stacked on top of the editor, so the same editor object must be back with its
    // unsaved changes. Two rules became three: Files was refused as a duplicate, since
    // org.gnome.Nautilus matches the stored id with the suffix.
    ASSERT_EQ(f.editor(), editor);
    ASSERT_EQ(editor->appRows().size(), 3);
    EXPECT_EQ(editor->appRows()[2]->nameLabel()->text(), "Editor");

    // The running-app menu offers what the mode lacks; a choice is appended as it comes.
    RunningAppMenu* menu = editor->runningAppMenu();
    // The menu takes its applications from the running list, so it is reloaded before its
    // candidates are read.
    menu->reload();
    ASSERT_EQ(menu->candidates().size(), 2);
    // Finds the entry by name, so the test doesn't depend on the menu's order. It is copied
    // because the candidates change once the rule is added.
    const ModeApp java = menu->candidates()[0].app.name == QLatin1String("java") ? menu->candidates()[0].app : menu->candidates()[1].app;
    EXPECT_EQ(java.pathContains, std::optional<QString>("/home/u/.minecraft/runtime/java-runtime/bin/java"));
    for (QAction* action : menu->menu()->actions())
        if (action->text() == QLatin1String("java")) action->trigger();
    ASSERT_EQ(editor->appRows().size(), 4);
    // Compares the whole rule: the full path is kept as the menu offered it and is not shortened
    // to a folder.
    EXPECT_EQ(editor->model().mode().apps.last(), java);
    EXPECT_EQ(menu->candidates().size(), 1) << "the added application is no longer offered";

    // Remove Files, edit the path with spaces around it, save.
    QTest::mouseClick(editor->appRows()[1]->item()->deleteButton(), Qt::LeftButton);
    f.settle();
    ASSERT_EQ(editor->appRows().size(), 3);
    // Row 0 is still the path rule, since the rule removed stood behind it. The em space and the
    // trailing space are trimmed only on saving.
    f.type(editor->appRows()[0]->pathField(), u"\u2003/minecraft/ "_s);
    QTest::mouseClick(editor->saveButton(), Qt::LeftButton);
    f.settle();
    const QList<ModeApp> apps = f.stored().modes[0].apps;
    // Two rules at the start, plus Editor and java, minus Files. The ones left keep the order in
    // which they were added.
    ASSERT_EQ(apps.size(), 3);
    EXPECT_EQ(apps[0].pathContains, std::optional<QString>("/minecraft/"));
    EXPECT_EQ(apps[1].bundleId, std::optional<QString>("org.example.Editor"));
    EXPECT_EQ(apps[2], java);
}

TEST(ModeEditor, CancelDiscardsAddedAndRemovedApps) {
    PaneFixture f([](HaldenConfig& c) { c.modes.modes = {mode("Game", std::nullopt, {rule("Files", "org.gnome.Nautilus")})}; });
    const ModesConfig before = f.stored();
    f.pane->editMode(before.modes[0].id);
    ModeEditor* editor = f.editor();
    ASSERT_NE(editor, nullptr);
    editor->pickInstalledApp("Editor", "org.example.Editor");
    // Row 0 is the stored Files rule; the picked Editor stands behind it. One rule remains in the
    // editor while the stored mode still has only Files.
    QTest::mouseClick(editor->appRows()[0]->item()->deleteButton(), Qt::LeftButton);
    f.settle();
    ASSERT_EQ(editor->appRows().size(), 1);
    EXPECT_EQ(editor->appRows()[0]->nameLabel()->text(), "Editor");
    QTest::mouseClick(editor->cancelButton(), Qt::LeftButton);
    f.settle();
    // Compares all stored modes, so neither the added nor the removed rule may have reached the
    // settings before the cancel.
    EXPECT_EQ(f.stored(), before);
}
