// The Applications pane offscreen: adding through the picker with a free letter, recording and clearing a
// shortcut, the edit sheet's drafts, deleting every binding of an id, the launcher switch, a list that shrinks
// under an open row or sheet, application icons, and the search highlight.
#include "Halden/Settings/Apps/AppIconView.h"
#include "Halden/Settings/Apps/AppPickerSheet.h"
#include "Halden/Settings/Apps/ApplicationsPane.h"
#include "Halden/Settings/Apps/ApplicationsPaneModel.h"
#include "Halden/Settings/Apps/EditAppSheet.h"
#include "Halden/Settings/SettingsHighlightState.h"
#include "Halden/Settings/SettingsPanes.h"
#include "Halden/Settings/ShortcutRecorderView.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Shortcuts/KeyCode.h"
#include "HaldenCore/UI/Icons/SymbolIcons.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsPane.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSwitch.h"
#include "HaldenCore/UI/Sheets/QNPageStackHost.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"
#include "Platform/PlatformRegistry.h"
#include "Support/AITestSupport.h"
#include "Support/FakeWorkspace.h"
#include "Support/TestFolders.h"

#include <QImage>
#include <QPainter>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace APM = ApplicationsPaneModel;

namespace {

// The comma expression exists for its call: it runs during static initialisation, ahead of the
// tests defined below, so that none of them starts with the user's own defaults.
const bool isolated = (isolateUserDefaults(), true);
// The modifiers a new binding is given, and those a row shows for a binding that stores none. The
// key caps read Ctrl, Alt, Super.
const ModifierSet ctrlAltSuper = ModifierSet::control | ModifierSet::option | ModifierSet::command;

// Leaving out the modifiers stores none, which is not the same as storing an empty set: none means
// the default combination, an empty set means a cleared shortcut.
AppLauncherBinding app(const QString& id, std::optional<quint16> key, const QString& bundleId, const QString& name,
                       std::optional<ModifierSet> mods = std::nullopt) {
    return AppLauncherBinding::make(id, key, mods, bundleId, name);
}

CommandItem scanned(const QString& title, const QString& bundleId) {
    CommandItem i;
    i.id = QStringLiteral("app.") + bundleId;
    i.title = title;
    i.iconBundleId = bundleId;
    i.subtitle = bundleId;
    return i;
}

// A pane in a page stack, with a scan that lists `apps` and the bindings it starts with.
struct PaneFixture {
    // The order of these members matters: the configuration lives in the folder and the host
    // points at the navigation, so each is declared after what it uses and destroyed before it.
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    QNSettingsPageNavigation navigation;
    // The settings window's page area: it shows the pages over the pane, as the window does.
    std::unique_ptr<QNPageStackHost> host = std::make_unique<QNPageStackHost>(&navigation);
    // Not owned by the fixture, which hands it to the host and never deletes it.
    ApplicationsPane* pane = nullptr;

    explicit PaneFixture(QList<AppLauncherBinding> bindings = {}, QList<CommandItem> apps = {}) {
        // Replaces the whole list before the pane is built, so the first rows are exactly the
        // bindings the test gave.
        config.updateConfig([&](HaldenConfig& c) { c.applicationLauncher.bindings = bindings; });
        ApplicationsPane::Environment env;
        // Captured by value, because the scan runs after this constructor's parameter may be gone.
        env.picker.scan = [apps] { return apps; };
        pane = new ApplicationsPane(config, env);
        host->setPane(pane);
        host->resize(760, 600);
        host->show();
    }
    ~PaneFixture() {
        // Pages are dismissed while the host that shows them still exists, and the host then goes
        // while the configuration is still there.
        navigation.dismissAll();
        host.reset();
    }
    QList<AppLauncherBinding> stored() const { return config.config().applicationLauncher.bindings; }
    // Looks at the top page only. Null means that no page is open or that the top one is of
    // another type, so an edit sheet lying under a picker is not found.
    template <class Page> Page* top() const {
        const auto page = navigation.currentPage();
        return page ? qobject_cast<Page*>(page->content.data()) : nullptr;
    }
    // Opens the picker from `open` and chooses the application titled `title` in it.
    void pick(const std::function<void()>& open, const QString& title) {
        open();
        // Looked up after open(), which has to put the picker on top. An ASSERT here ends only
        // this helper; the calling test goes on and its own checks then fail.
        AppPickerSheet* picker = top<AppPickerSheet>();
        ASSERT_NE(picker, nullptr);
        ASSERT_TRUE(waitUntil([&] { return picker->model()->isLoaded(); }));
        const int row = int(picker->model()->shownTitles().indexOf(title));
        // indexOf() gives -1 for a title that is not listed, and this stops it from reaching
        // selectRow().
        ASSERT_GE(row, 0) << qPrintable(title);
        picker->selectRow(row);
    }
    // Carries out every pending deleteLater(). A test body runs outside an event loop, so deferred
    // deletions would otherwise stay queued and the objects would live on.
    void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
};

} // namespace

TEST(ApplicationsPaneModel, ListedPositionsNewBindingsAndDeletion) {
    QList<AppLauncherBinding> bindings{
        app("a", KeyCode::s, "org.a.desktop", "A"),
        AppLauncherBinding::make("web", KeyCode::f, std::nullopt, {}, "Forum", std::nullopt, "https://forum.example"),
        AppLauncherBinding::make("folder", KeyCode::p, std::nullopt, {}, "Projects", "/srv/projects"),
        app("a", std::nullopt, "org.dup.desktop", "Duplicate"),
    };
    // The positions index the full list and are not renumbered: the website at 1 is skipped and
    // the folder keeps 2. The two bindings with the id "a" are both listed.
    EXPECT_EQ(APM::listedPositions(bindings), (QList<qsizetype>{0, 2, 3})) << "folder bindings listed, websites not";

    // S taken by one binding, F by a website binding: Safari gets A, with Ctrl+Alt+Super stored.
    const AppLauncherBinding added = APM::newBinding(bindings, "Safari", "org.example.Safari.desktop");
    EXPECT_EQ(added.keyCode, KeyCode::a);
    EXPECT_EQ(added.modifiers, std::optional<ModifierSet>(ctrlAltSuper));
    EXPECT_EQ(added.bundleId, "org.example.Safari.desktop");
    EXPECT_EQ(added.displayName, "Safari");
    // 36 characters are the 32 hex digits and four hyphens of a UUID written without braces.
    EXPECT_EQ(added.id.size(), 36);
    EXPECT_FALSE(QUuid::fromString(added.id).isNull());
    EXPECT_EQ(added.kind(), AppLauncherBinding::Kind::application);
    EXPECT_FALSE(added.alias || added.folderPath || added.websiteURL || added.logoData);
    EXPECT_NE(APM::newBinding(bindings, "Safari", "x").id, added.id);

    // Delete takes every binding with the id, wherever it stands; website ones included.
    bindings << AppLauncherBinding::make("a", std::nullopt, std::nullopt, {}, "Site", std::nullopt, "https://a.example");
    // True means that something was removed. Here positions 0, 3 and 4 go, which leaves "web" and
    // "folder"; the second call below finds nothing and returns false.
    EXPECT_TRUE(APM::removeId(bindings, "a"));
    ASSERT_EQ(bindings.size(), 2);
    EXPECT_EQ(bindings[0].id, "web");
    EXPECT_FALSE(APM::removeId(bindings, "a"));

    // A position holds its binding only while the same id stands there.
    EXPECT_NE(APM::resolve(bindings, {1, "folder"}), nullptr);
    // Three ways to miss: position 0 holds "web", 2 is one past the end, and -1 is negative. Each
    // gives null, so a caller has to check before it writes.
    EXPECT_EQ(APM::resolve(bindings, {0, "folder"}), nullptr);
    EXPECT_EQ(APM::resolve(bindings, {2, "folder"}), nullptr);
    EXPECT_EQ(APM::resolve(bindings, {-1, "folder"}), nullptr);

    // Only the ends are trimmed, so "g h" keeps its inner space. Text that is empty after trimming
    // is stored as no alias at all, not as an empty string.
    const struct {
        const char* text;
        std::optional<QString> stored;
    } aliases[] = {{"gh", "gh"}, {"  gh\t", "gh"}, {"   ", std::nullopt}, {"", std::nullopt}, {"g h", "g h"}};
    for (const auto& a : aliases) EXPECT_EQ(APM::storedAlias(QString::fromUtf8(a.text)), a.stored) << a.text;
}

TEST(ApplicationsPane, AddingThroughThePickerGivesAFreeLetterEachTime) {
    PaneFixture f({app("s", KeyCode::s, "org.other.desktop", "Spotify")},
                  {scanned("Safari", "org.example.Safari.desktop"), scanned("Terminal", "term.desktop")});
    f.pick([&] { QTest::mouseClick(f.pane->addButton(), Qt::LeftButton); }, "Safari");
    EXPECT_EQ(f.top<AppPickerSheet>(), nullptr) << "the picker closed itself";
    f.pick([&] { f.pane->showAppPicker(); }, "Safari");
    const QList<AppLauncherBinding> stored = f.stored();
    ASSERT_EQ(stored.size(), 3) << "the same application twice gives two bindings";
    EXPECT_EQ(stored[1].keyCode, KeyCode::a);
    // The letters of the name are tried in order. Spotify holds S and the first Safari took A, so
    // the second one gets F.
    EXPECT_EQ(stored[2].keyCode, KeyCode::f);
    for (const AppLauncherBinding& b : stored.mid(1)) {
        EXPECT_EQ(b.bundleId, "org.example.Safari.desktop");
        EXPECT_EQ(b.modifiers, std::optional<ModifierSet>(ctrlAltSuper));
    }
    EXPECT_NE(stored[1].id, stored[2].id);
    // Old rows may still be waiting for deletion, so the rows are counted only after this.
    f.settle();
    ASSERT_EQ(f.pane->rows().size(), 3);
    // The object name is "app." and the binding's id, the same form in which the search highlight
    // names a row.
    EXPECT_EQ(f.pane->rows()[2]->objectName(), "app." + stored[2].id);
    EXPECT_EQ(f.pane->rows()[2]->recorder()->keyCapLabels(KeyCode::f, ctrlAltSuper), (QStringList{"Ctrl", "Alt", "Super", "F"}));

    // Cancel in the picker adds nothing.
    f.pane->showAppPicker();
    ASSERT_NE(f.top<AppPickerSheet>(), nullptr);
    QTest::mouseClick(f.top<AppPickerSheet>()->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(f.top<AppPickerSheet>(), nullptr);
    EXPECT_EQ(f.stored().size(), 3);
}

TEST(ApplicationsPane, RecordingClearingAndTheConflictCheck) {
    PaneFixture f({app("one", KeyCode::s, "one.desktop", "One"), app("two", KeyCode::t, "two.desktop", "Two")});
    AppBindingRow* one = f.pane->row("one");
    ASSERT_NE(one, nullptr);
    // Shown with the default modifiers while none are stored.
    EXPECT_EQ(one->recorder()->keyCapLabels(KeyCode::s, ctrlAltSuper), (QStringList{"Ctrl", "Alt", "Super", "S"}));
    // The binding's own combination is free for it; another binding's is taken.
    EXPECT_FALSE(one->recorder()->refusal(KeyCode::s, ctrlAltSuper).has_value());
    // "Two" stores no modifiers and is still in conflict with Ctrl+Alt+Super+T, so the check
    // counts missing modifiers as the default ones.
    const std::optional<QString> taken = one->recorder()->refusal(KeyCode::t, ctrlAltSuper);
    ASSERT_TRUE(taken.has_value());
    EXPECT_TRUE(taken->contains("Two")) << qPrintable(*taken);

    // Every write goes through the config manager: count them.
    int writes = 0;
    QObject::connect(&f.config, &ConfigManager::configChanged, [&] { ++writes; });
    one->recorder()->startRecording();
    // The events go straight to the recorder and are handled before sendEvent() returns. The
    // combination is only a candidate until Return confirms it.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_G, Qt::ControlModifier | Qt::AltModifier);
    QCoreApplication::sendEvent(one->recorder(), &press);
    QKeyEvent confirm(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(one->recorder(), &confirm);
    // Two writes mean two signals, and a listener sees the new key with the old modifiers in
    // between.
    EXPECT_EQ(writes, 2) << "key code, then modifiers";
    AppLauncherBinding stored = f.stored()[0];
    EXPECT_EQ(stored.keyCode, KeyCode::g);
    EXPECT_EQ(stored.modifiers, std::optional<ModifierSet>(ModifierSet::control | ModifierSet::option));

    // Clearing leaves the binding listed, without a key and with an empty (present) modifier set.
    one->recorder()->startRecording();
    QKeyEvent clear(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
    QCoreApplication::sendEvent(one->recorder(), &clear);
    stored = f.stored()[0];
    EXPECT_EQ(stored.keyCode, std::nullopt);
    // Were the modifiers dropped instead of emptied, the binding would count as using the default
    // combination again.
    EXPECT_EQ(stored.modifiers, std::optional<ModifierSet>(ModifierSet()));
    f.settle();
    EXPECT_EQ(f.pane->rows().size(), 2);
}

TEST(ApplicationsPane, EditSheetDraftsChangeNothingUntilSave) {
    PaneFixture f({app("one", KeyCode::o, "one.desktop", "One", ctrlAltSuper)}, {scanned("Pad", "pad.desktop")});
    AppBindingRow* row = f.pane->row("one");
    ASSERT_NE(row, nullptr);
    // A copy of the whole configuration, so the comparisons below would also notice a write
    // outside the binding being edited.
    const HaldenConfig before = f.config.config();

    // "Change…" then Cancel in the picker, then Cancel in the sheet: nothing changes.
    QTest::mouseClick(row->editButton(), Qt::LeftButton);
    EditAppSheet* sheet = f.top<EditAppSheet>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->nameLabel()->text(), "One");
    EXPECT_EQ(sheet->bundleIdLabel()->text(), "one.desktop");
    // Pad really is chosen here, so the sheet holds drafts that differ from the stored binding
    // when it is cancelled.
    f.pick([&] { QTest::mouseClick(sheet->changeButton(), Qt::LeftButton); }, "Pad");
    EXPECT_EQ(f.top<EditAppSheet>(), sheet) << "the picker closed over the sheet";
    EXPECT_EQ(sheet->nameLabel()->text(), "Pad");
    EXPECT_EQ(sheet->draftBundleId(), "pad.desktop");
    sheet->aliasField()->setText("p");
    EXPECT_EQ(f.config.config(), before) << "drafts are not written";
    QTest::mouseClick(sheet->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(f.top<EditAppSheet>(), nullptr);
    EXPECT_EQ(f.config.config(), before);

    // Change… then Save: the application is replaced, the shortcut kept, the alias stored trimmed.
    row->editApp();
    sheet = f.top<EditAppSheet>();
    ASSERT_NE(sheet, nullptr);
    // This is a new sheet that starts from the stored binding: the "p" typed into the cancelled
    // one has not carried over.
    EXPECT_EQ(sheet->draftAlias(), QString());
    f.pick([&] { sheet->changeApplication(); }, "Pad");
    sheet->aliasField()->setText("  pd\t");
    int writes = 0;
    QObject::connect(&f.config, &ConfigManager::configChanged, [&] { ++writes; });
    QTest::mouseClick(sheet->saveButton(), Qt::LeftButton);
    EXPECT_EQ(writes, 3) << "alias, id and name, each its own write";
    EXPECT_EQ(f.top<EditAppSheet>(), nullptr);
    const AppLauncherBinding saved = f.stored()[0];
    EXPECT_EQ(saved.bundleId, "pad.desktop");
    EXPECT_EQ(saved.displayName, "Pad");
    EXPECT_EQ(saved.alias, std::optional<QString>("pd"));
    // Save writes only the alias, the identifier and the name, so the key and its modifiers stay
    // as they were.
    EXPECT_EQ(saved.keyCode, KeyCode::o);
    EXPECT_EQ(saved.modifiers, std::optional<ModifierSet>(ctrlAltSuper));
    // The same row object, fetched before the edit, shows the new name: a changed binding updates
    // its row in place.
    EXPECT_EQ(row->nameLabel()->text(), "Pad");
    EXPECT_TRUE(row->aliasBadge()->isVisible());
    EXPECT_EQ(row->aliasBadge()->text(), "pd");

    // An alias of spaces is no alias: the badge goes.
    row->editApp();
    f.top<EditAppSheet>()->aliasField()->setText("   ");
    f.top<EditAppSheet>()->save();
    EXPECT_EQ(f.stored()[0].alias, std::nullopt);
    EXPECT_FALSE(row->aliasBadge()->isVisible());
}

TEST(ApplicationsPane, DeleteRemovesEveryBindingWithTheIdAndTheEmptyStateFollows) {
    PaneFixture f({app("dup", KeyCode::a, "a.desktop", "A"),
                   AppLauncherBinding::make("dup", KeyCode::w, std::nullopt, {}, "Site", std::nullopt, "https://a.example"),
                   app("dup", KeyCode::b, "b.desktop", "B")});
    ASSERT_EQ(f.pane->rows().size(), 2) << "the website binding is not listed";
    EXPECT_FALSE(f.pane->emptyText()->isVisible());
    // Row 1 is the binding at position 2, because the website between the two has no row. Deleting
    // goes by id, so this one request takes all three bindings.
    emit f.pane->rows()[1]->item()->deleteRequested();
    EXPECT_TRUE(f.stored().isEmpty());
    // The stored list is empty at once, but the rows are counted only after pending deletions have
    // been carried out.
    f.settle();
    EXPECT_TRUE(f.pane->rows().isEmpty());
    EXPECT_TRUE(f.pane->emptyText()->isVisible());
    EXPECT_EQ(f.pane->emptyText()->text(), "No apps yet. Add one to give it a shortcut.");
    EXPECT_TRUE(f.pane->addButton()->isVisible());
}

TEST(ApplicationsPane, LauncherSwitchHidesTheListAndKeepsTheBindings) {
    PaneFixture f({app("one", KeyCode::o, "one.desktop", "One")});
    EXPECT_TRUE(f.pane->group()->isVisible());
    // The click is stored immediately, while the group disappears only when its animation ends,
    // hence the wait below.
    QTest::mouseClick(f.pane->enabledToggle()->toggle(), Qt::LeftButton);
    EXPECT_FALSE(f.config.config().applicationLauncher.enabled);
    EXPECT_TRUE(waitUntil([&] { return !f.pane->group()->isVisible(); }, 2000)) << "hidden after the reveal animation";
    EXPECT_EQ(f.stored().size(), 1);
    // Switched on from elsewhere (an import): shown again with the stored bindings.
    f.config.updateConfig([](HaldenConfig& c) { c.applicationLauncher.enabled = true; });
    EXPECT_TRUE(f.pane->enabledToggle()->isOn());
    EXPECT_TRUE(waitUntil([&] { return f.pane->group()->isVisible(); }, 2000));
    EXPECT_EQ(f.pane->rows().size(), 1);
}

TEST(ApplicationsPane, AListThatShrinksUnderneathClosesTheSheetAndDropsStaleRows) {
    PaneFixture f({app("one", KeyCode::o, "one.desktop", "One"), app("two", KeyCode::t, "two.desktop", "Two")});
    AppBindingRow* two = f.pane->row("two");
    ASSERT_NE(two, nullptr);
    two->editApp();
    // A QPointer turns null when its object is deleted, so the test can tell a closed sheet from a
    // destroyed one.
    QPointer<EditAppSheet> sheet = f.top<EditAppSheet>();
    ASSERT_NE(sheet, nullptr);
    sheet->aliasField()->setText("stale");
    // An import drops "one": position 1 is past the end now.
    f.config.updateConfig([](HaldenConfig& c) { c.applicationLauncher.bindings.removeFirst(); });
    EXPECT_EQ(f.top<EditAppSheet>(), nullptr) << "the sheet closed";
    // The sheet is closed but not yet deleted, since its deletion is still pending. That leaves a
    // moment in which save() can be called on it, and settle() must not come before this.
    ASSERT_TRUE(sheet);
    sheet->save();
    // The sheet refers to position 1 with the id "two". That binding now stands at 0 and position
    // 1 is past the end, so the draft "stale" finds nowhere to go.
    EXPECT_EQ(f.stored()[0].alias, std::nullopt) << "nothing written through the stale position";
    f.settle();
    ASSERT_EQ(f.pane->rows().size(), 1);
    // The remaining row has to carry the new position, or its own edits would miss in the same
    // way.
    EXPECT_EQ(f.pane->rows()[0]->ref(), (APM::BindingRef{0, "two"}));

    // A row kept from before the change writes nothing once its position holds another binding.
    QPointer<AppBindingRow> old = f.pane->rows()[0];
    f.config.updateConfig([](HaldenConfig& c) { c.applicationLauncher.bindings.prepend(app("zero", KeyCode::z, "z.desktop", "Zero")); });
    // No settle() before this, so the old row is still alive. It refers to position 0 as "two",
    // where "zero" now stands, and its delete must remove neither.
    ASSERT_TRUE(old);
    old->remove();
    EXPECT_EQ(f.stored().size(), 2) << "the stale row's delete does nothing";
}

TEST(ApplicationsPane, IconsFromTheWorkspaceAndTheDashedSymbolOtherwise) {
    QTemporaryDir dir;
    // A wide icon: it keeps its aspect ratio inside the square.
    QImage wide(40, 20, QImage::Format_ARGB32);
    wide.fill(Qt::red);
    const QString iconFile = dir.filePath("wide.png");
    ASSERT_TRUE(wide.save(iconFile));
    auto workspace = std::make_shared<FakeWorkspace>();
    // Four cases come from this: an application with an icon, one installed without an icon, one
    // not installed, and an empty id. All but the first get the dashed symbol.
    workspace->installed = {{"pad.desktop", "/usr/share/applications/pad.desktop"}, {"bare.desktop", "/x/bare.desktop"}};
    workspace->icons = {{"pad.desktop", iconFile}};
    PlatformRegistry::shared().set<Workspace>(workspace);

    const struct {
        const char* bundleId;
        bool icon;
    } cases[] = {{"pad.desktop", true}, {"bare.desktop", false}, {"gone.desktop", false}, {"", false}};
    for (const auto& c : cases) {
        AppIconView view(QString::fromLatin1(c.bundleId), 24);
        EXPECT_EQ(view.showsApplicationIcon(), c.icon) << c.bundleId;
        EXPECT_EQ(view.sizeHint(), QSize(24, 24));
        QImage out(24, 24, QImage::Format_ARGB32_Premultiplied);
        // Starting from transparent pixels lets the alpha checks below tell what was painted.
        out.fill(Qt::transparent);
        QPainter p(&out);
        AppIconView::paint(p, QRectF(0, 0, 24, 24), view.bundleId(), &view);
        p.end();
        if (c.icon) {
            // The 40 by 20 icon is scaled by 0.6 to 24 by 12 and fills rows 6 to 17 of the square.
            // So (12, 12) and (1, 12) are red, and (12, 2) lies above it.
            EXPECT_EQ(QColor(out.pixel(12, 12)), QColor(Qt::red)) << c.bundleId;
            EXPECT_EQ(qAlpha(out.pixel(12, 2)), 0) << "the band above a wide icon stays clear";
            EXPECT_EQ(QColor(out.pixel(1, 12)), QColor(Qt::red)) << "the icon spans the square's width";
        } else {
            // Counts the painted pixels out of 576. The threshold only shows that something was
            // drawn, whatever its exact shape; the clear centre below shows that it is not a
            // filled square.
            int inked = 0;
            for (int y = 0; y < 24; ++y)
                for (int x = 0; x < 24; ++x) inked += qAlpha(out.pixel(x, y)) > 0;
            EXPECT_GT(inked, 20) << "the dashed symbol is drawn for " << c.bundleId;
            EXPECT_EQ(qAlpha(out.pixel(12, 12)), 0) << "an outline, not a filled square";
        }
    }
    EXPECT_TRUE(SymbolIcons::hasOwnDrawing("app.dashed"));
    PlatformRegistry::shared().reset<Workspace>();
}

// A binding no application answers to registers no key, which then reaches the window in front: its row says
// so and why, and keeps the key for when one is installed.
TEST(ApplicationsPane, ABindingWithoutItsApplicationSaysItsKeyIsNotActiveAndWhy) {
    auto workspace = std::make_shared<FakeWorkspace>();
    workspace->installed = {{DesktopRoles::terminal, "/usr/share/applications/xterm.desktop"}, {"pad.desktop", "/x/pad.desktop"}};
    PlatformRegistry::shared().set<Workspace>(workspace);
    // A guard and not a call at the end, because an ASSERT in the loop may return early. It is
    // declared before the fixture, so the workspace stays registered until the pane is gone.
    const auto unset = qScopeGuard([] { PlatformRegistry::shared().reset<Workspace>(); });
    PaneFixture f({app("browser", KeyCode::b, DesktopRoles::webBrowser, "Web Browser"),
                   app("mail", KeyCode::m, DesktopRoles::mail, "Mail"),
                   app("settings", KeyCode::p, DesktopRoles::settings, "Settings"),
                   app("terminal", KeyCode::t, DesktopRoles::terminal, "Terminal"),
                   app("pad", KeyCode::d, "pad.desktop", "Pad"), app("gone", KeyCode::g, "gone.desktop", "Gone Editor")});
    // For a role the note names the kind of program that is missing; for an ordinary desktop id it
    // uses the binding's own display name, as in "Gone Editor".
    const struct {
        const char* id;
        const char* note; // none: the key works
    } cases[] = {
        {"browser", "Key not active. No web browser is installed."},
        {"mail", "Key not active. No mail program is installed."},
        {"settings", "Key not active. No settings program is installed."},
        {"terminal", nullptr},
        {"pad", nullptr},
        {"gone", "Key not active. Gone Editor is not installed."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        AppBindingRow* row = f.pane->row(QString::fromLatin1(c.id));
        ASSERT_NE(row, nullptr);
        // Asks whether the note would show if the row did, so the result does not depend on the
        // state of the pane around it.
        EXPECT_EQ(row->inactiveNote()->isVisibleTo(row), c.note != nullptr);
        if (c.note) {
            EXPECT_EQ(row->inactiveNote()->text(), QString::fromLatin1(c.note));
        }
    }
    // The stored key stays, shown and editable.
    EXPECT_EQ(f.stored().first().keyCode, KeyCode::b);
    EXPECT_TRUE(f.pane->row("browser")->recorder()->isEnabled());

    // Once a browser is there, the row's next showing says nothing more.
    workspace->installed.insert(DesktopRoles::webBrowser, "/usr/share/applications/firefox-esr.desktop");
    // The alias has nothing to do with the key. Changing it is what makes the row show itself
    // again, and only then is the new browser noticed.
    f.config.updateConfig([](HaldenConfig& c) { c.applicationLauncher.bindings[0].alias = QStringLiteral("web"); });
    EXPECT_FALSE(f.pane->row("browser")->inactiveNote()->isVisibleTo(f.pane->row("browser")));
}

TEST(ApplicationsPane, SearchHighlightMarksAndCentresTheBindingRow) {
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    config.updateConfig([](HaldenConfig& c) {
        c.applicationLauncher.bindings.clear();
        // None of the bindings has a key, and thirty rows are more than a pane 500 pixels high can
        // show, so reaching "b25" takes scrolling.
        for (int i = 0; i < 30; ++i) c.applicationLauncher.bindings << app(QStringLiteral("b%1").arg(i), std::nullopt, "x.desktop", "Row");
    });
    QWidget window;
    SettingsHighlightState highlight;
    SettingsHighlightState::install(&window, &highlight);
    auto* pane = new ApplicationsPane(config, &window);
    window.resize(760, 500);
    pane->resize(760, 500);
    window.show();
    // Lets the window lay out its rows first, since the scroll position depends on their geometry.
    QCoreApplication::processEvents();

    highlight.highlight("app.b25");
    AppBindingRow* row = pane->row("b25");
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isHighlighted());
    EXPECT_FALSE(pane->row("b3")->isHighlighted());
    // Scrolling may not happen at once, so the test waits for the bar to leave the top before it
    // measures.
    ASSERT_TRUE(waitUntil([&] { return pane->pane()->verticalScrollBar()->value() > 0; }, 2000));
    const QPoint centre = row->mapTo(pane->pane()->viewport(), QPoint(0, row->height() / 2));
    // The middle of the row, in viewport coordinates, may be off the middle of the viewport by up
    // to one row height.
    EXPECT_NEAR(centre.y(), pane->pane()->viewport()->height() / 2, row->height());
}

TEST(ApplicationsPane, IsTheApplicationsSectionsPaneAndDrawsKnownSymbols) {
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    // The caller owns the pane it gets. It is declared after the configuration and therefore
    // destroyed before it.
    std::unique_ptr<QWidget> pane(SettingsPanes::detailPane(SettingsSection::applications, {config, {}}));
    auto* applications = dynamic_cast<ApplicationsPane*>(pane.get());
    ASSERT_NE(applications, nullptr);
    EXPECT_EQ(applications->pane()->titleLabel()->text(), "Applications");
    const QStringList known = SymbolIcons::knownSymbols();
    for (const char* symbol : {"app.badge", "app.dashed", "plus.circle.fill", "magnifyingglass", "xmark.circle.fill", "folder",
                               "pencil", "trash"})
        EXPECT_TRUE(known.contains(QString::fromLatin1(symbol))) << symbol;
}
