// The File Manager pane offscreen: folder shortcuts added, re-pointed, recorded and deleted through a fake folder
// chooser; excluded folders; the filter sheet and rows; empty states; the search highlight.
#include "Halden/Settings/Files/ExcludedFoldersCard.h"
#include "Halden/Settings/Files/FileTypeFiltersCard.h"
#include "Halden/Settings/Files/FinderPane.h"
#include "Halden/Settings/Files/FolderShortcutsCard.h"
#include "Halden/Settings/Files/IndexStatusSection.h"
#include "Halden/Settings/PaneShortcutsSection.h"
#include "Halden/Settings/SettingsHighlightState.h"
#include "Halden/Settings/ShortcutRecorderView.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Shortcuts/KeyCode.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsPane.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "Support/AITestSupport.h"
#include "Support/TestFolders.h"

#include <QDir>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Runs the real pane on a temporary home and configuration folder, works its buttons, and compares
// the stored config with what the rows show. PaneFixture holds the pieces together: a click on a
// card asks the fake chooser for a folder, the answer ends up in ConfigManager, and the pane
// follows the config. Answers must be queued before the click that uses them. The initialiser here
// calls isolateUserDefaults through a comma expression while the program's globals are set up,
// before a test body runs; its value is simply true.
const bool isolated = (isolateUserDefaults(), true);

// The user's home for one test.
struct TemporaryHome {
    QTemporaryDir dir;
    // Read in a member initialiser, so the old value is kept before the constructor body
    // overwrites HOME.
    QByteArray saved = qgetenv("HOME");
    // A temporary folder may be reached through a symbolic link. HOME and path() both use the
    // canonical form, because the tests compare paths as text.
    TemporaryHome() { qputenv("HOME", QDir(dir.path()).canonicalPath().toUtf8()); }
    // The body runs before dir is destroyed, so HOME is put back before the temporary folder is
    // removed.
    ~TemporaryHome() { qputenv("HOME", saved); }
    // Only builds text and creates no folder. Without an argument it returns the root with no
    // trailing slash, which is the exact form that shortens to "~".
    QString path(const QString& relative = {}) const {
        const QString root = QDir(dir.path()).canonicalPath();
        return relative.isEmpty() ? root : root + u'/' + relative;
    }
};

// Answers each folder request with the next queued answer and records what was asked.
struct FakeChooser {
    struct Request {
        QString prompt, start;
    };
    QList<std::optional<QString>> answers;
    QList<Request> requests;
    // The returned function captures this object, so the FakeChooser has to outlive any pane that
    // was given it.
    FolderChooser chooser() {
        return [this](const QString& prompt, const QString& start) {
            requests << Request{prompt, start};
            // An empty queue answers like a cancelled dialog; takeFirst must not be called on an
            // empty list.
            return answers.isEmpty() ? std::nullopt : answers.takeFirst();
        };
    }
};

// Describes an index with no folders, no running pass and no update date, whose rebuild does
// nothing, so index activity cannot disturb a test of the lists.
IndexStatusSource idleIndex() {
    IndexStatusSource s;
    s.directoryStats = [] { return QList<FileIndexDirectoryStat>(); };
    s.scanningDirs = [] { return QSet<QString>(); };
    s.isIndexing = [] { return false; };
    s.lastUpdated = [] { return std::optional<QDateTime>(); };
    s.indexedSubdirectories = [](const QString&) { return QList<FileIndexSubdirectory>(); };
    s.rebuild = [] {};
    return s;
}

// Member order matters. The home comes first so that HOME is already replaced when the config and
// pane are built, and the pane comes last so that it is destroyed before the chooser and config it
// was given.
struct PaneFixture {
    TemporaryHome home;
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    FakeChooser chooser;
    std::unique_ptr<FinderPane> pane;

    explicit PaneFixture(const std::function<void(HaldenConfig&)>& setUp = {}) {
        // Applied before the pane exists, so the pane is built from the prepared lists. An empty
        // std::function tests false and leaves the configuration as loaded.
        if (setUp) config.updateConfig(setUp);
        pane = std::make_unique<FinderPane>(config, FinderPane::Environment{chooser.chooser(), idleIndex()});
        pane->resize(760, 900);
        // Shown because a Qt widget does not report isVisible() until it and its parents are
        // shown.
        pane->show();
    }
    // Returns a copy, so it has to be called again after each action; a kept result would not
    // follow the config.
    FinderConfig stored() const { return config.config().finder; }
    FolderShortcutsCard& folders() const { return *pane->folderShortcuts(); }
};

AppLauncherBinding folderAt(const QString& id, std::optional<quint16> key, const QString& path, const QString& name) {
    return AppLauncherBinding::make(id, key, std::nullopt, QString(), name, path);
}

} // namespace

TEST(FinderPane, LayoutTextsAndEmptyStates) {
    // Clears the lists and the trigger so that the empty texts and the short footer apply whatever
    // the defaults contain.
    PaneFixture f([](HaldenConfig& c) {
        c.finder.folderShortcuts.clear();
        c.finder.fileTypeFilters.clear();
        c.finder.excludedFolders.clear();
        c.search.fileTrigger = QString();
    });
    EXPECT_EQ(f.pane->pane()->titleLabel()->text(), "File Manager");
    EXPECT_EQ(f.pane->advanced()->id(), "finder");
    EXPECT_EQ(f.folders().footer()->label()->text(), "Each shortcut opens its folder in the file manager.");
    // The trigger changes after the pane was built, and the footer has to follow without the pane
    // being created again.
    f.config.updateConfig([](HaldenConfig& c) { c.search.fileTrigger = "!"; });
    EXPECT_EQ(f.folders().footer()->label()->text(),
              "Each shortcut opens its folder in the file manager. Folders are also in the palette after !.");

    QStringList footers;
    for (const QNSettingsFooterText* t : f.pane->findChildren<QNSettingsFooterText*>()) footers << t->label()->text();
    EXPECT_TRUE(footers.contains("File manager action shortcuts work while the file manager is in front."));
    EXPECT_TRUE(footers.contains("Files in these folders won't appear in search results."));

    QStringList actions;
    for (const EditableShortcutEntry& e : f.pane->actionShortcuts()->entries()) actions << e.id;
    // Checked before the loop, which would pass without testing anything if there were no entries.
    EXPECT_TRUE(actions.contains("finder.copyPath")) << actions.join(' ').toStdString();
    for (const QString& id : actions) EXPECT_TRUE(id.startsWith("finder.")) << id.toStdString();

    // Each empty list says so and still offers its add button.
    f.pane->advanced()->toggle();
    const struct {
        QNLabel* empty;
        QNSettingsAddButton* add;
        const char* text;
    } lists[] = {
        {f.folders().emptyText(), f.folders().addButton(), "No folders yet. Add one to open it from a shortcut."},
        {f.pane->fileTypeFilters()->emptyText(), f.pane->fileTypeFilters()->addButton(), "No filters yet."},
        {f.pane->excludedFolders()->emptyText(), f.pane->excludedFolders()->addButton(), "No excluded folders."},
    };
    for (const auto& l : lists) {
        // isVisible() needs every ancestor to be visible too, which is why the advanced section is
        // toggled before this loop.
        EXPECT_TRUE(l.empty->isVisible()) << l.text;
        EXPECT_EQ(l.empty->text(), l.text);
        EXPECT_TRUE(l.add->isVisible()) << l.text;
    }
}

TEST(FinderPane, AddingFolderShortcuts) {
    PaneFixture f([](HaldenConfig& c) {
        c.finder.folderShortcuts = {folderAt("folder.p", KeyCode::p, "/srv/p", "Pub")};
        // An application binding on Super+Shift+R does not hold R for folders.
        c.applicationLauncher.bindings = {AppLauncherBinding::make("app.r", KeyCode::r, ModifierSet::command | ModifierSet::shift,
                                                                   "org.example.R", "R App")};
    });
    const QString projects = f.home.path("Projects");
    // One answer per click, in this order: a folder, a cancelled dialog, then the same folder
    // again.
    f.chooser.answers = {projects, std::nullopt, projects};
    QTest::mouseClick(f.folders().addButton(), Qt::LeftButton);
    ASSERT_EQ(f.chooser.requests.size(), 1);
    EXPECT_EQ(f.chooser.requests[0].prompt, "Choose Folder");
    ASSERT_EQ(f.stored().folderShortcuts.size(), 2);
    const AppLauncherBinding added = f.stored().folderShortcuts[1];
    // The letters of "Projects" are tried in turn: P belongs to folder.p, and R is free because
    // application bindings are not consulted, even on the same Super+Shift combination.
    EXPECT_EQ(added.keyCode, KeyCode::r) << "P is another folder's; R is only an application's";
    EXPECT_EQ(added.modifiers, ModifierSet::command | ModifierSet::shift);
    EXPECT_EQ(added.folderPath, projects);
    EXPECT_EQ(added.displayName, "Projects");

    // The row shows the name, the path from "~" and the combination.
    FolderShortcutRow* row = f.folders().row(added.id);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->objectName(), "finder." + added.id);
    EXPECT_EQ(row->nameLabel()->text(), "Projects");
    // The config holds the absolute path; the row shortens it against the temporary HOME.
    EXPECT_EQ(row->pathLabel()->text(), "~/Projects");
    EXPECT_EQ(row->recorder()->keyCapLabels(KeyCode::r, ModifierSet::command | ModifierSet::shift), (QStringList{"Shift", "Super", "R"}));

    QTest::mouseClick(f.folders().addButton(), Qt::LeftButton); // cancelled
    EXPECT_EQ(f.stored().folderShortcuts.size(), 2);
    QTest::mouseClick(f.folders().addButton(), Qt::LeftButton); // the same folder again
    ASSERT_EQ(f.stored().folderShortcuts.size(), 3);
    EXPECT_EQ(f.stored().folderShortcuts[2].folderPath, projects);
    // P is held by folder.p and R by the first Projects shortcut, so the third letter of the name,
    // O, is next.
    EXPECT_EQ(f.stored().folderShortcuts[2].keyCode, KeyCode::o);
    EXPECT_EQ(f.folders().rows().size(), 3);
}

TEST(FinderPane, EditingRecordingAndDeletingAFolderShortcut) {
    PaneFixture f([](HaldenConfig& c) {
        // The first and third entries share an id, so this test can show that an edit changes one
        // element while a deletion takes both.
        c.finder.folderShortcuts = {folderAt("folder.a", KeyCode::d, "~/Docs", "Docs"), folderAt("folder.b", KeyCode::e, "/srv/e", ""),
                                    folderAt("folder.a", KeyCode::x, "/srv/x", "Twin")};
    });
    FolderShortcutRow* docs = f.folders().row("folder.a");
    FolderShortcutRow* unnamed = f.folders().row("folder.b");
    ASSERT_TRUE(docs && unnamed);

    // Re-pointing starts in the entry's folder; a name stays, an empty one is filled.
    f.chooser.answers = {f.home.path("Notes"), f.home.path("Notes")};
    QTest::mouseClick(docs->editButton(), Qt::LeftButton);
    ASSERT_EQ(f.chooser.requests.size(), 1);
    EXPECT_EQ(f.chooser.requests[0].prompt, "Choose");
    // The stored "~/Docs" is expanded before it reaches the chooser, which receives a full path to
    // start in.
    EXPECT_EQ(f.chooser.requests[0].start, f.home.path("Docs"));
    EXPECT_EQ(f.stored().folderShortcuts[0].folderPath, f.home.path("Notes"));
    EXPECT_EQ(f.stored().folderShortcuts[0].displayName, "Docs");
    QTest::mouseClick(unnamed->editButton(), Qt::LeftButton);
    EXPECT_EQ(f.stored().folderShortcuts[1].displayName, "Notes");
    // The row pointer was taken before the edits, so a row whose shortcut still exists has to be
    // updated in place; replacing it would leave this pointer dangling.
    EXPECT_EQ(unnamed->nameLabel()->text(), "Notes");

    // The conflict check skips the row's own id and names other owners.
    EXPECT_EQ(docs->recorder()->refusal(KeyCode::d, ModifierSet::command | ModifierSet::shift), std::nullopt);
    // folder.b has a key but no stored modifiers, and Super+Shift+E is still refused: an unset
    // combination counts as Super+Shift. The owner is called "Notes" because the re-pointing above
    // filled its empty name.
    EXPECT_EQ(docs->recorder()->refusal(KeyCode::e, ModifierSet::command | ModifierSet::shift), QStringLiteral("Used by Notes"));

    // Recording stores the side-normalised set; Backspace clears the key and the set.
    const auto press = [&](int key, Qt::KeyboardModifiers modifiers = {}) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        // sendEvent delivers at once and leaves ownership with the caller, which suits an event on
        // the stack; postEvent would take ownership and needs a heap object.
        QCoreApplication::sendEvent(unnamed->recorder(), &event);
    };
    unnamed->recorder()->startRecording();
    // Qt's Meta and Alt are stored as command and option.
    press(Qt::Key_K, Qt::MetaModifier | Qt::AltModifier);
    press(Qt::Key_Return);
    EXPECT_EQ(f.stored().folderShortcuts[1].keyCode, KeyCode::k);
    EXPECT_EQ(f.stored().folderShortcuts[1].modifiers, ModifierSet::command | ModifierSet::option);
    unnamed->recorder()->startRecording();
    press(Qt::Key_Backspace);
    ASSERT_EQ(f.stored().folderShortcuts.size(), 3);
    EXPECT_EQ(f.stored().folderShortcuts[1].keyCode, std::nullopt);
    // An empty set is stored rather than no set at all. The difference matters because unset
    // modifiers stand for Super+Shift in the conflict check above.
    EXPECT_EQ(f.stored().folderShortcuts[1].modifiers, ModifierSet());

    // Delete removes every element with the row's id.
    emit docs->item()->deleteRequested();
    ASSERT_EQ(f.stored().folderShortcuts.size(), 1);
    EXPECT_EQ(f.stored().folderShortcuts[0].id, "folder.b");
    // Widgets released with deleteLater() go away only when their DeferredDelete event is
    // delivered. No event loop is running here, so the events are sent by hand before the rows are
    // counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(f.folders().rows().size(), 1);
}

TEST(FinderPane, ExcludedFolders) {
    PaneFixture f([](HaldenConfig& c) { c.finder.excludedFolders = {"~/Projects/"}; });
    ExcludedFoldersCard& card = *f.pane->excludedFolders();
    // Three answers serve the additions, the empty one cancels the first edit, and the last
    // completes the second edit.
    f.chooser.answers = {f.home.path("Projects"), f.home.path("Projects"), f.home.path(), std::nullopt, f.home.path("Projects")};
    card.addExcludedFolder();
    EXPECT_EQ(f.chooser.requests.last().prompt, "Exclude");
    EXPECT_EQ(f.stored().excludedFolders, (QStringList{"~/Projects/", "~/Projects"})) << "a trailing slash is another text";
    card.addExcludedFolder();
    EXPECT_EQ(f.stored().excludedFolders.size(), 2) << "the same text is not added twice";
    card.addExcludedFolder();
    // The home folder itself shortens to a lone "~", with no slash after it.
    EXPECT_EQ(f.stored().excludedFolders.last(), "~");

    // The "~" row is titled by the home folder's own name.
    ASSERT_EQ(card.rows().size(), 3);
    QStringList texts;
    for (const QNLabel* l : card.rows()[2]->findChildren<QNLabel*>()) texts << l->text();
    EXPECT_TRUE(texts.contains(QDir(f.home.path()).dirName())) << texts.join('|').toStdString();
    EXPECT_TRUE(texts.contains("~"));

    card.editExcludedFolder(2); // cancelled
    EXPECT_EQ(f.chooser.requests.last().prompt, "Choose");
    // The dialog starts in the entry's own folder, so "~" is expanded to the full home path first.
    EXPECT_EQ(f.chooser.requests.last().start, f.home.path());
    EXPECT_EQ(f.stored().excludedFolders.size(), 3);
    card.editExcludedFolder(2);
    // The third entry changes from "~" to "~/Projects", the same text as the second. Adding
    // refuses such a repeat, editing does not.
    EXPECT_EQ(f.stored().excludedFolders, (QStringList{"~/Projects/", "~/Projects", "~/Projects"})) << "editing may duplicate";

    card.removeExcludedFolder(1);
    EXPECT_EQ(f.stored().excludedFolders, (QStringList{"~/Projects/", "~/Projects"}));
}

TEST(FilterEditSheet, AliasNormalisedSaveStateAndResult) {
    std::optional<CustomFileTypeFilter> saved;
    bool cancelled = false;
    // The values are id, alias, display name, extensions and icon. The true marks a new filter,
    // which selects the "Add" texts; the second sheet below passes false and shows the "Edit"
    // ones.
    FilterEditSheet sheet({"NEW-ID", "", "", {}, "doc"}, true, [&](const CustomFileTypeFilter& x) { saved = x; }, [&] { cancelled = true; });
    sheet.show();
    EXPECT_EQ(sheet.titleLabel()->text(), "Add Filter");
    EXPECT_EQ(sheet.saveButton()->text(), "Add");
    EXPECT_FALSE(sheet.saveButton()->isEnabled());

    QTest::keyClicks(sheet.aliasField(), "?! -");
    // Characters that an alias cannot hold vanish from the field as they are typed, so the field
    // is truly empty and the save button stays disabled.
    EXPECT_EQ(sheet.aliasField()->text(), "");
    EXPECT_FALSE(sheet.saveButton()->isEnabled()) << "punctuation only";
    QTest::keyClicks(sheet.aliasField(), "Img-2");
    EXPECT_EQ(sheet.aliasField()->text(), "img2");
    EXPECT_TRUE(sheet.saveButton()->isEnabled());

    sheet.extensionsField()->setText(" PNG , .jpg,, gif ");
    sheet.iconField()->setText("");
    QTest::keyClick(sheet.aliasField(), Qt::Key_Return);
    EXPECT_FALSE(saved) << "Return does not save";
    QTest::mouseClick(sheet.saveButton(), Qt::LeftButton);
    ASSERT_TRUE(saved);
    // The display name is taken from the alias, the extensions text is parsed on saving, and the
    // emptied icon field falls back to "doc".
    EXPECT_EQ(*saved, (CustomFileTypeFilter{"NEW-ID", "img2", "img2", {"png", ".jpg", "gif"}, "doc"}));
    EXPECT_FALSE(cancelled);

    // Editing: the stored values fill the fields; the icon preview follows the field.
    FilterEditSheet edit({"builtin.image", "image", "Images", {"png", "jpg"}, "photo"}, false, [&](const CustomFileTypeFilter& x) { saved = x; }, [] {});
    EXPECT_EQ(edit.titleLabel()->text(), "Edit Filter");
    EXPECT_EQ(edit.saveButton()->text(), "Save");
    EXPECT_EQ(edit.extensionsField()->text(), "png, jpg");
    EXPECT_EQ(edit.iconPreview()->name(), "photo");
    edit.iconField()->setText("");
    EXPECT_EQ(edit.iconPreview()->name(), "doc");
    // The stored display name "Images" is not carried over: the result uses the alias for it, even
    // though the alias was left untouched.
    EXPECT_EQ(edit.result(), (CustomFileTypeFilter{"builtin.image", "image", "image", {"png", "jpg"}, "doc"}));
}

TEST(FinderPane, FilterRowsPillsAndEdits) {
    PaneFixture f([](HaldenConfig& c) {
        // The last two filters share the id "five" so that the deletion below can show that both
        // go.
        c.finder.fileTypeFilters = {{"one", "none", "none", {}, "made.up.symbol"},
                                    {"three", "t", "t", {"png", "jpg", "gif"}, "photo"},
                                    {"five", "f", "f", {"a", "b", "c", "d", "e"}, "doc"},
                                    {"five", "g", "g", {"x"}, "doc"}};
    });
    FileTypeFiltersCard& card = *f.pane->fileTypeFilters();
    ASSERT_EQ(card.rows().size(), 4);
    // A filter without extensions gets a warning pill. Five extensions show the first three and
    // "+2".
    const struct {
        int row;
        const char* text;
        bool warning;
    } pills[] = {{0, "No extensions", true}, {1, "png, jpg, gif", false}, {2, "a, b, c +2", false}};
    for (const auto& p : pills) {
        EXPECT_EQ(card.rows()[p.row]->pill()->text(), p.text);
        EXPECT_EQ(card.rows()[p.row]->pill()->isWarning(), p.warning) << p.text;
    }
    EXPECT_EQ(card.rows()[0]->icon()->name(), "made.up.symbol") << "the typed name is shown as is";
    EXPECT_EQ(card.rows()[1]->aliasLabel()->text(), "t");

    // Saving an edit keeps the id; delete removes every filter with the id.
    card.rows()[1]->save(FileTypeFilters::make("three", "Pics", "png", "photo"));
    EXPECT_EQ(f.stored().fileTypeFilters[1], (CustomFileTypeFilter{"three", "pics", "pics", {"png"}, "photo"}));
    emit card.rows()[2]->item()->deleteRequested();
    // Row 2 carries the id "five", which the fourth filter has as well, so one deletion takes four
    // entries down to two.
    ASSERT_EQ(f.stored().fileTypeFilters.size(), 2);
    card.append(FileTypeFilters::make("new", "x", "", ""));
    EXPECT_EQ(f.stored().fileTypeFilters.last().id, "new");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Two filters remained and one was appended. The pending deletions are delivered first, so
    // that removed rows cannot be counted.
    EXPECT_EQ(card.rows().size(), 3);
}

// Built without PaneFixture because the pane has to be a child of the window that carries the
// highlight state.
TEST(FinderPane, SearchHighlightMarksAndScrollsToTheFolderRow) {
    TemporaryHome home;
    TemporaryAppFolder folder;
    ConfigManager config(folder.path());
    config.updateConfig([](HaldenConfig& c) {
        c.finder.folderShortcuts.clear();
        // Thirty rows are taller than the 500-pixel window, so a row near the end can be reached
        // only by scrolling. They all share one name and path, which leaves the id as the only way
        // to tell them apart.
        for (int i = 0; i < 30; ++i) c.finder.folderShortcuts << folderAt(QStringLiteral("folder.%1").arg(i), std::nullopt, "/srv", "Row");
    });
    QWidget window;
    SettingsHighlightState highlight;
    // Installed on the window before the pane is created inside it, so the state is already in
    // place while the pane is being built.
    SettingsHighlightState::install(&window, &highlight);
    FakeChooser chooser;
    // The window owns the pane and deletes it. It is declared after the config but before this
    // chooser, whose function is called only when a folder is requested.
    auto* pane = new FinderPane(config, FinderPane::Environment{chooser.chooser(), idleIndex()}, &window);
    window.resize(760, 500);
    pane->resize(760, 500);
    window.show();
    // Lets the pending show and layout events run, so that rows have their real positions before a
    // scroll target is worked out.
    QCoreApplication::processEvents();

    // The target is "finder." followed by the shortcut's id, the same text the row uses as its
    // object name.
    highlight.highlight("finder.folder.25");
    FolderShortcutRow* row = pane->folderShortcuts()->row("folder.25");
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isHighlighted());
    EXPECT_FALSE(pane->folderShortcuts()->row("folder.3")->isHighlighted());
    // The scroll need not happen within the highlight call, so the test polls for up to two
    // seconds and stops if the view has not moved.
    ASSERT_TRUE(waitUntil([&] { return pane->pane()->verticalScrollBar()->value() > 0; }, 2000));
    // Takes the vertical middle of the row in viewport coordinates, where 0 is the top of the
    // visible area rather than of the whole list.
    const QPoint centre = row->mapTo(pane->pane()->viewport(), QPoint(0, row->height() / 2));
    // The row should sit in the middle of the view, give or take one row height.
    EXPECT_NEAR(centre.y(), pane->pane()->viewport()->height() / 2, row->height());
}
