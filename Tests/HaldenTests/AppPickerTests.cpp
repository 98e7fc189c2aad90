// The app picker offscreen: its search over a real scan of generated desktop entries (title, desktop id,
// initials), typing before the scan ends, what choosing a row hands back, and choosing a desktop file.
#include "Halden/Settings/Apps/AppPickerSheet.h"
#include "HaldenCore/UI/Sheets/QNSheetComponents.h"
#include "Platform/Linux/GioApplicationCatalogue.h"
#include "Platform/Linux/GioWorkspace.h"
#include "Platform/PlatformRegistry.h"
#include "Support/ChildTestRun.h"
#include "Support/TestFolders.h"

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <QListView>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A private XDG tree for desktop entries. GLib reads the XDG folders once per process, so a test that uses one
// runs in a child process started with the tree in its environment.
struct DesktopTree {
    // QTemporaryDir deletes the folder when the object goes, so the tree has to stay in scope
    // while the child process runs.
    QTemporaryDir dir;
    QProcessEnvironment environment() const {
        // A default-constructed QProcessEnvironment is empty, so it carries just these four
        // variables and copies nothing from the parent's own environment.
        QProcessEnvironment env;
        env.insert("XDG_DATA_HOME", dir.filePath("data"));
        // Nothing creates the "none" folder. Naming it for the system-wide search keeps the
        // applications installed on the test machine out of the expected lists.
        env.insert("XDG_DATA_DIRS", dir.filePath("none"));
        env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
        env.insert("XDG_CONFIG_DIRS", dir.filePath("none"));
        return env;
    }
};

// In that child: the tree's entries, read through the desktop's own catalogue and workspace.
struct DesktopEntries {
    // The path comes from the environment and not from a DesktopTree: the child runs the test body
    // again and builds a tree of its own, which is a different folder from the one it was started
    // with.
    QString applications = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");

    DesktopEntries() {
        QDir().mkpath(applications);
        QDir().mkpath(qEnvironmentVariable("XDG_CONFIG_HOME"));
        PlatformRegistry::shared().set<ApplicationCatalogue>(std::make_shared<GioApplicationCatalogue>());
        PlatformRegistry::shared().set<Workspace>(std::make_shared<GioWorkspace>(nullptr));
    }
    // The registry is shared by the whole process, so both services are withdrawn here. Declare
    // this object before the PickerFixture: locals are destroyed in reverse order, so the sheet
    // goes while the services are still registered.
    ~DesktopEntries() {
        PlatformRegistry::shared().reset<ApplicationCatalogue>();
        PlatformRegistry::shared().reset<Workspace>();
    }
    // The file name gives the desktop id, so "code" becomes "code.desktop". The extra text lands
    // after the last newline and must be whole key lines that end in a newline themselves. Returns
    // the path of the file written.
    QString add(const QString& id, const QString& name, const QString& extra = {}) {
        const QString file = applications + u'/' + id + QStringLiteral(".desktop");
        writeFileBytes(file, QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=true\n%2").arg(name, extra).toUtf8());
        return file;
    }
};

// A picker on its own with a dismiss action that counts, and the choices it handed back.
struct PickerFixture {
    QList<QPair<QString, QString>> chosen;
    int dismissed = 0;
    // Declared last so that it is destroyed first; its callbacks write to the two members above.
    std::unique_ptr<AppPickerSheet> sheet;

    explicit PickerFixture(AppPickerSheet::Environment env = {}) {
        sheet = std::make_unique<AppPickerSheet>([this](const QString& n, const QString& id) { chosen.append({n, id}); }, env);
        // Dismissing is counted and nothing more. The sheet stays alive and shown, so a test can
        // go on calling it after it has asked to close.
        qnSetSheetDismiss(sheet.get(), QNSheetDismissAction{[this] { ++dismissed; }});
        sheet->resize(460, 540);
        sheet->show();
    }
    bool loaded() { return waitUntil([&] { return sheet->model()->isLoaded(); }); }
    QStringList shown() const { return sheet->model()->shownTitles(); }
    int rowOf(const QString& title) const { return int(shown().indexOf(title)); }
};

// A missing identifier stays missing in the item, while the item's own id falls back to the title:
// "Ghost" without a bundle id becomes "app.Ghost".
CommandItem item(const QString& title, std::optional<QString> bundleId, std::optional<QString> subtitle) {
    CommandItem i;
    i.id = QStringLiteral("app.") + bundleId.value_or(title);
    i.title = title;
    i.iconBundleId = bundleId;
    i.subtitle = subtitle;
    return i;
}

} // namespace

TEST(AppPicker, SearchesTitlesDesktopIdsAndInitialsOfAFreshScan) {
    DesktopTree tree;
    // The parent process leaves here. Everything below runs in the child, where GLib's first
    // reading of the XDG folders already finds the tree's paths.
    if (!ChildTestRun::runsInOwnProcess(tree.environment())) return;
    DesktopEntries entries;
    entries.add("org.example.Safari", "Safari", "Icon=example-safari\n");
    entries.add("code", "Visual Studio Code");
    entries.add("org.kde.dolphin", "Dolphin");
    entries.add("org.kde.okular", "okular");
    entries.add("org.a.Notes", "notes"); // scanned before its namesake
    entries.add("org.z.Notes", "Notes");
    entries.add("org.example.Hidden", "Hidden", "NoDisplay=true\n");
    // With no scan given, the sheet uses its real one, so every entry has to be on disk before
    // this line.
    PickerFixture f;
    ASSERT_TRUE(f.loaded());
    // Case-insensitive order; the two notes compare equal and keep the scan's order.
    const QStringList all = f.shown();
    EXPECT_EQ(all, (QStringList{"Dolphin", "notes", "Notes", "okular", "Safari", "Visual Studio Code"}));
    EXPECT_FALSE(all.contains("Hidden")) << "entries kept out of menus are not offered";
    // The entries' icons come with the scan, so drawing a row looks nothing up.
    AppPickerListModel* model = f.sheet->model();
    EXPECT_EQ(model->data(model->index(int(all.indexOf("Safari"))), AppPickerListModel::iconNameRole), QVariant("example-safari"));
    // An entry without an Icon key yields an invalid variant, not an empty string.
    EXPECT_FALSE(model->data(model->index(int(all.indexOf("Dolphin"))), AppPickerListModel::iconNameRole).isValid());

    // The list follows the trimmed query, the clear button the raw text. "kde" stands in neither
    // title and matches through org.kde.dolphin and org.kde.okular. The letters of "sfr" occur in
    // Safari in that order but not side by side, so it finds nothing.
    const struct {
        const char* query;
        QStringList expected;
        bool clearShown;
    } cases[] = {
        {"SAF", {"Safari"}, true},
        {"vsc", {"Visual Studio Code"}, true},              // initials
        {"studio", {"Visual Studio Code"}, true},
        {"kde", {"Dolphin", "okular"}, true},               // the desktop id, whatever the name
        {"  saf\t", {"Safari"}, true},
        {"   ", all, true},                                 // spaces alone: the clear button, no filter
        {"", all, false},
        {"sfr", {}, true},                                  // no fuzzy matching
    };
    // One sheet serves all the cases in turn, so each query must filter the full list and not the
    // previous result: "kde" drops Safari, and the next query has to bring it back. The results
    // are read straight after setText, without waiting.
    for (const auto& c : cases) {
        f.sheet->searchField()->setText(QString::fromUtf8(c.query));
        EXPECT_EQ(f.shown(), c.expected) << '"' << c.query << '"';
        EXPECT_EQ(f.sheet->clearButton()->isVisible(), c.clearShown) << '"' << c.query << '"';
    }
    f.sheet->searchField()->setText("saf");
    QTest::mouseClick(f.sheet->clearButton(), Qt::LeftButton);
    EXPECT_EQ(f.sheet->searchField()->text(), QString());
    EXPECT_EQ(f.shown(), all);
}

TEST(AppPicker, TypingBeforeTheScanEndsFiltersTheListWhenItArrives) {
    // The semaphore starts at zero, so the scan blocks until release(). This works only because
    // the sheet scans on another thread. The checks before release() are EXPECTs, since an ASSERT
    // that returned early would leave the scan waiting on a gate that is going out of scope.
    QSemaphore gate;
    AppPickerSheet::Environment env;
    env.scan = [&gate] {
        gate.acquire();
        return QList<CommandItem>{item("Safari", "safari.desktop", "safari.desktop"), item("Terminal", "term.desktop", "Running")};
    };
    PickerFixture f(env);
    // A widget has focus only in an active window, and an offscreen window may not become active,
    // so the check is waived in that case.
    EXPECT_TRUE(f.sheet->searchField()->hasFocus() || !f.sheet->isActiveWindow()) << "the search field takes the keys";
    QTest::keyClicks(f.sheet->searchField(), "ter");
    EXPECT_EQ(f.sheet->model()->rowCount(), 0);
    EXPECT_FALSE(f.sheet->model()->isLoaded());
    gate.release();
    ASSERT_TRUE(f.loaded());
    EXPECT_EQ(f.shown(), QStringList{"Terminal"});
    // Return in the search field chooses nothing.
    QTest::keyClick(f.sheet->searchField(), Qt::Key_Return);
    EXPECT_TRUE(f.chosen.isEmpty());
    EXPECT_EQ(f.dismissed, 0);
}

TEST(AppPicker, ChoosingARowHandsBackTheIdentifierOnceThenCloses) {
    // The bundle id wins over the subtitle, which may be a state such as "Running". Without a
    // bundle id the subtitle is handed back as the identifier, and with neither there is no choice
    // to report, though the sheet still closes.
    const struct {
        const char* label;
        CommandItem item;
        QList<QPair<QString, QString>> expected;
    } cases[] = {
        {"bundle id", item("Safari", "safari.desktop", "Running"), {{"Safari", "safari.desktop"}}},
        {"subtitle only", item("Tool", std::nullopt, "tool.desktop"), {{"Tool", "tool.desktop"}}},
        {"neither", item("Ghost", std::nullopt, std::nullopt), {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        AppPickerSheet::Environment env;
        const CommandItem only = c.item;
        env.scan = [only] { return QList<CommandItem>{only}; };
        PickerFixture f(env);
        ASSERT_TRUE(f.loaded());
        // visualRect() answers in viewport coordinates, so the click goes to the viewport and not
        // to the list itself.
        const QRect first = f.sheet->list()->visualRect(f.sheet->model()->index(0));
        QTest::mouseClick(f.sheet->list()->viewport(), Qt::LeftButton, {}, first.center());
        EXPECT_EQ(f.chosen, c.expected);
        EXPECT_EQ(f.dismissed, 1) << "the sheet closes whether or not anything was handed back";
        f.sheet->selectRow(0);
        EXPECT_EQ(f.chosen, c.expected) << "at most one choice per presentation";
    }

    // Two copies of one application are two rows; the second can be chosen.
    AppPickerSheet::Environment env;
    // Both items get the same id, "app.pad.desktop", and differ only in their subtitles, so a row
    // cannot be told apart by its id.
    env.scan = [] { return QList<CommandItem>{item("Pad", "pad.desktop", "pad.desktop"), item("Pad", "pad.desktop", "Running")}; };
    PickerFixture f(env);
    ASSERT_TRUE(f.loaded());
    ASSERT_EQ(f.sheet->model()->rowCount(), 2);
    EXPECT_EQ(f.sheet->model()->data(f.sheet->model()->index(1), AppPickerListModel::subtitleRole).toString(), "Running");
    f.sheet->selectRow(1);
    EXPECT_EQ(f.chosen, (QList<QPair<QString, QString>>{{"Pad", "pad.desktop"}}));

    PickerFixture cancelled(env);
    QTest::mouseClick(cancelled.sheet->cancelButton(), Qt::LeftButton);
    EXPECT_EQ(cancelled.dismissed, 1);
    EXPECT_TRUE(cancelled.chosen.isEmpty());
}

TEST(AppPicker, ADesktopFileCountsOnlyWhenItIsTheInstalledEntryOfItsId) {
    DesktopTree tree;
    if (!ChildTestRun::runsInOwnProcess(tree.environment())) return;
    DesktopEntries entries;
    const QString installed = entries.add("org.example.Pad", "Scratch Pad");
    QTemporaryDir elsewhere;
    const QString stray = elsewhere.filePath("org.example.Pad.desktop"); // the same id, but not the file the desktop uses
    writeFileBytes(stray, "[Desktop Entry]\nType=Application\nName=Stray\nExec=true\n");
    const QString unknown = elsewhere.filePath("notes.desktop");
    writeFileBytes(unknown, "[Desktop Entry]\nType=Application\nName=Notes\nExec=true\n");

    struct Alert {
        QString message, informative;
    };
    // The callbacks hold both variables by reference, so they are declared before the fixture.
    // Setting the answer decides what the next browse returns.
    QList<Alert> alerts;
    std::optional<QString> answer;
    AppPickerSheet::Environment env;
    env.scan = [] { return QList<CommandItem>{}; };
    // The answer is delivered before the chooser call returns, so the tests can check the outcome
    // right after the click.
    env.chooseDesktopFile = [&answer](QWidget*, std::function<void(std::optional<QString>)> done) { done(answer); };
    env.alert = [&alerts](QWidget*, const QString& m, const QString& i) { alerts.append({m, i}); };
    PickerFixture f(env);

    for (const QString& refused : {stray, unknown}) {
        answer = refused;
        QTest::mouseClick(f.sheet->browseButton(), Qt::LeftButton);
    }
    // An ASSERT, because the lines below index both alerts.
    ASSERT_EQ(alerts.size(), 2);
    // The message uses the file's name, not the "Stray" of its Name key.
    EXPECT_EQ(alerts[0].message, "Can't Add org.example.Pad.desktop");
    EXPECT_EQ(alerts[1].message, "Can't Add notes.desktop");
    EXPECT_EQ(alerts[0].informative, "This file is not an installed application's desktop entry.");
    // An empty answer raises no alert either: the count is still two at the end of the test.
    answer.reset(); // the chooser cancelled
    f.sheet->browseForApp();
    EXPECT_EQ(f.dismissed, 0) << "the sheet stays open";
    EXPECT_TRUE(f.chosen.isEmpty());

    answer = installed;
    f.sheet->browseForApp();
    // The title comes from the entry's Name key and the identifier from its file name.
    EXPECT_EQ(f.chosen, (QList<QPair<QString, QString>>{{"Scratch Pad", "org.example.Pad.desktop"}}));
    EXPECT_EQ(f.dismissed, 1);
    EXPECT_EQ(alerts.size(), 2);
}
