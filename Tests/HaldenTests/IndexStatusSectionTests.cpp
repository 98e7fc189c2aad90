// The "Search Index" card against a real file index on a temporary tree (rebuild progress, subfolder states) and
// against a scripted index (root-by-root progress, no redraw for identical notifications, depth steps).
#include "CommandPalette/FileSearch/FileIndex.h"
#include "Halden/Settings/Files/IndexRootRow.h"
#include "Halden/Settings/Files/IndexStatusSection.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Core/Notifications.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSymbolButton.h"
#include "Support/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

// The index and the card are given the same fixed time, which makes texts such as "Updated now"
// exact and independent of how long a test runs.
const QDateTime fixedNow = QDateTime::fromSecsSinceEpoch(2000000000, Qt::UTC);

struct Tree {
    QTemporaryDir dir;
    // Resolves symbolic links, as the temporary folder may lie behind one, so that a root has the
    // same spelling wherever it is compared.
    QString root() const { return QDir(dir.path()).canonicalPath(); }
    QString path(const QString& relative) const { return root() + u'/' + relative; }
    // "a/b/" makes a folder, anything else a file with its parents.
    void add(const QStringList& items) const {
        for (const QString& i : items) {
            if (i.endsWith(u'/')) {
                // The final slash is cut off, so "a/b/" creates the folder "a/b".
                QDir().mkpath(path(i.chopped(1)));
                continue;
            }
            QDir().mkpath(QFileInfo(path(i)).absolutePath());
            QFile f(path(i));
            // Opening for writing is enough to create an empty file, which the destructor of QFile
            // closes.
            f.open(QIODevice::WriteOnly);
        }
    }
};

// A real index whose posts from the main thread arrive at once and from walker threads later, as in the app.
std::shared_ptr<FileIndex> makeIndex() {
    FileIndex::Options o;
    o.clock = [] { return fixedNow; };
    o.statusChanged = [] {
        // The direct post lets observers run before rebuild() returns, on which the test of the
        // real index relies. A post from another thread is queued to the main thread, because the
        // observers touch widgets.
        if (QThread::currentThread() == qApp->thread()) NotificationCenter::shared().post(Notifications::fileIndexStatusDidChange);
        else QMetaObject::invokeMethod(qApp, [] { NotificationCenter::shared().post(Notifications::fileIndexStatusDidChange); }, Qt::QueuedConnection);
    };
    return std::make_shared<FileIndex>(std::move(o));
}

// What the card shows, one line per root, then the rebuild row.
QStringList shown(const IndexStatusSection& section) {
    QStringList out;
    // Asks whether the text is shown within its card, regardless of whether the card itself is on
    // screen.
    if (section.emptyText()->isVisibleTo(section.card())) out << section.emptyText()->text();
    for (const IndexRootRow* row : section.rootRows()) out << row->nameLabel()->text() + ": " + row->countLabel()->text();
    // A line reads like "Rebuild enabled / Updated now"; a dash stands for a row without any
    // status text.
    out << QStringLiteral("Rebuild ") + (section.rebuildButton()->isEnabled() ? "enabled" : "disabled") + " / " +
               section.statusText().value_or("-");
    return out;
}

// An index whose answers the test sets; counts the subfolder reads.
struct ScriptedIndex {
    QList<FileIndexDirectoryStat> stats;
    QSet<QString> scanning;
    bool indexing = false;
    std::optional<QDateTime> updated;
    QMap<QString, QList<FileIndexSubdirectory>> subdirs;
    QStringList subdirReads;
    int rebuilds = 0;

    // The functions capture this, so the ScriptedIndex must stay where it is and outlive the
    // section. The tests therefore declare it before the section.
    IndexStatusSource source() {
        IndexStatusSource s;
        s.directoryStats = [this] { return stats; };
        s.scanningDirs = [this] { return scanning; };
        s.isIndexing = [this] { return indexing; };
        s.lastUpdated = [this] { return updated; };
        s.indexedSubdirectories = [this](const QString& root) {
            subdirReads << root;
            return subdirs.value(root);
        };
        // Only counts the request and posts nothing, so a test can see that the click alone leaves
        // the card as it was.
        s.rebuild = [this] { ++rebuilds; };
        return s;
    }
    // Setting the fields has no effect on the card by itself; it reads them again when this
    // notification arrives.
    void post() { NotificationCenter::shared().post(Notifications::fileIndexStatusDidChange); }
};

// The folder comes first because config is constructed from its path.
struct Fixture {
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
};

} // namespace

TEST(IndexStatusSection, RealIndexEmptyThenRebuildRootByRoot) {
    Fixture f;
    auto index = makeIndex();
    IndexStatusSection section(f.config, IndexStatusSource::of(index), [] { return fixedNow; });
    section.show();
    EXPECT_EQ(shown(section), (QStringList{"No directories indexed yet.", "Rebuild enabled / -"}));
    EXPECT_FALSE(section.rebuildRow()->label()->subtitleLabel()->isVisible());

    // "Rebuild" before the index has a configuration: nothing happens.
    QTest::mouseClick(section.rebuildButton(), Qt::LeftButton);
    // Waits for any walker and then delivers queued posts, so that a rebuild started against
    // expectation would be visible in the next line.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    EXPECT_EQ(shown(section), (QStringList{"No directories indexed yet.", "Rebuild enabled / -"}));

    Tree a, b;
    a.add({"one.txt", "sub/two.txt"});
    b.add({"three.txt"});
    QList<QStringList> seen;
    QObject context;
    NotificationCenter::shared().observe(Notifications::fileIndexStatusDidChange, &context, [&](const QVariantMap&) { seen << shown(section); });
    // No wait is needed after this call: by the time it returns, the posts made on the main thread
    // have been recorded, from the first "Scanning…" to the final counts.
    index->rebuild({a.root(), b.root()}, {}, {}, {});
    const QString aName = QDir(a.root()).dirName(), bName = QDir(b.root()).dirName();
    ASSERT_GE(seen.size(), 2);
    EXPECT_EQ(seen.first(), (QStringList{aName + ": Scanning…", bName + ": Scanning…", "Rebuild disabled / Updating…"}));
    // The count takes in folders as well: one.txt, sub and sub/two.txt make 3 in the first tree,
    // and three.txt alone makes 1 in the second.
    EXPECT_EQ(seen.last(), (QStringList{aName + ": 3 files", bName + ": 1 file", "Rebuild enabled / Updated now"}));

    // The walkers' own posts arrive later and change nothing.
    const int renders = section.renderCount();
    // At least four posts, while two were enough before, so the later ones must have come in. The
    // unchanged render count then shows that the card compared values and did not redraw.
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 4; }));
    EXPECT_EQ(section.renderCount(), renders);

    // "Rebuild" asks the index; its progress comes back through the notification.
    a.add({"four.txt"});
    QTest::mouseClick(section.rebuildButton(), Qt::LeftButton);
    // Waits for both, since the new count may appear while the pass is still running and the
    // button is still disabled.
    ASSERT_TRUE(waitUntil([&] { return shown(section).first() == aName + ": 4 files" && section.rebuildButton()->isEnabled(); }));
    EXPECT_EQ(shown(section).last(), "Rebuild enabled / Updated now");
    // Lets the walkers end before the trees and the index are destroyed.
    QThreadPool::globalInstance()->waitForDone();
}

TEST(IndexStatusSection, ScriptedProgressSameNamedRootsAndNoRedrawForIdenticalValues) {
    Fixture f;
    ScriptedIndex index;
    IndexStatusSection section(f.config, index.source(), [] { return fixedNow; });
    section.show();

    // A rebuild that knows no roots yet: an empty list, no empty text.
    index.indexing = true;
    index.post();
    // With no roots known, the running pass decides: "No directories indexed yet." would be
    // misleading while the index is being built.
    EXPECT_EQ(shown(section), (QStringList{"Rebuild disabled / Updating…"}));

    // Two of the roots have the same folder name, which matters because the set of folders being
    // scanned holds names and not paths.
    const QString a = "/data/a/src", b = "/data/b/src", c = "/data/docs";
    // "Scanning…" needs both a name in the set and a count of 0. In the first step docs is in the
    // set but keeps its 9 files from before. In the second the name src has gone, so the root that
    // has not been walked yet shows "0 files".
    const struct {
        const char* label;
        QList<FileIndexDirectoryStat> stats;
        QSet<QString> scanning;
        bool indexing;
        std::optional<QDateTime> updated;
        QStringList expected;
    } steps[] = {
        {"pass starts", {{a, 0}, {b, 0}, {c, 9}}, {"src", "docs"}, true, std::nullopt,
         {"src: Scanning…", "src: Scanning…", "docs: 9 files", "Rebuild disabled / Updating…"}},
        {"the first src is walked: its name leaves the set for both", {{a, 5}, {b, 0}, {c, 9}}, {"docs"}, true, std::nullopt,
         {"src: 5 files", "src: 0 files", "docs: 9 files", "Rebuild disabled / Updating…"}},
        {"pass ends", {{a, 5}, {b, 2}, {c, 10}}, {}, false, fixedNow.addSecs(-60),
         {"src: 5 files", "src: 2 files", "docs: 10 files", "Rebuild enabled / Updated 1 minute ago"}},
    };
    for (const auto& s : steps) {
        index.stats = s.stats;
        index.scanning = s.scanning;
        index.indexing = s.indexing;
        index.updated = s.updated;
        index.post();
        EXPECT_EQ(shown(section), s.expected) << s.label;
    }
    // Dividers: none above the first root, inset 48 before each later one.
    const QList<QNSettingsRowDivider*> dividers = section.rootRows()[0]->parentWidget()->findChildren<QNSettingsRowDivider*>(Qt::FindDirectChildrenOnly);
    // Three roots give two dividers.
    ASSERT_EQ(dividers.size(), 2);
    for (const QNSettingsRowDivider* d : dividers) EXPECT_EQ(d->leadingInset(), 48);

    const int renders = section.renderCount();
    for (int i = 0; i < 5; ++i) index.post();
    EXPECT_EQ(section.renderCount(), renders) << "identical values change nothing";
    index.stats[2].fileCount = 11;
    index.post();
    // Exactly one redraw for the one count that went from 10 to 11.
    EXPECT_EQ(section.renderCount(), renders + 1);

    QTest::mouseClick(section.rebuildButton(), Qt::LeftButton);
    EXPECT_EQ(index.rebuilds, 1);
    EXPECT_EQ(shown(section).last(), "Rebuild enabled / Updated 1 minute ago") << "the button changes nothing itself";
}

TEST(IndexStatusSection, DepthStepperWritesUnderTheStoredShortcutPath) {
    Fixture f;
    QTemporaryDir home;
    const QByteArray savedHome = qgetenv("HOME");
    // The shortcut is stored with a tilde, while the index reports the full path. Pointing HOME at
    // the temporary folder makes the two name the same place; the old value is put back at the
    // end.
    qputenv("HOME", home.path().toUtf8());
    const QString projects = home.path() + "/Projects";
    f.config.updateConfig([](HaldenConfig& c) {
        c.finder.folderShortcuts = {AppLauncherBinding::make("folder.p", 35, std::nullopt, {}, "Projects", QStringLiteral("~/Projects"))};
        // An entry for another folder, there to show that a step leaves it alone.
        c.finder.folderDepths = {{"/elsewhere", 3}};
    });
    ScriptedIndex index;
    index.stats = {{projects, 4}, {"/srv/unlisted", 1}};
    IndexStatusSection section(f.config, index.source());
    section.show();
    DepthStepper* stepper = section.rootRow(projects)->stepper();
    // No depth is stored for this folder, so the stepper shows the default of 5.
    EXPECT_EQ(stepper->valueLabel()->text(), "5");
    EXPECT_EQ(stepper->toolTip(), "Max indexing depth (current: 5)");
    QTest::mouseClick(stepper->plusButton(), Qt::LeftButton);
    // The step from 5 to 6 is written under "~/Projects", the spelling of the shortcut, and not
    // under the full path that the index reports.
    EXPECT_EQ(f.config.config().finder.folderDepths, (QMap<QString, qint64>{{"/elsewhere", 3}, {"~/Projects", 6}}));
    EXPECT_EQ(stepper->valueLabel()->text(), "6");
    f.config.updateConfig([](HaldenConfig& c) { c.finder.folderDepths["~/Projects"] = 50; }); // edited by hand
    EXPECT_EQ(stepper->valueLabel()->text(), "50");
    QTest::mouseClick(stepper->minusButton(), Qt::LeftButton);
    // A value set by hand is not pulled into another range first: one step down from 50 gives 49.
    EXPECT_EQ(f.config.config().finder.folderDepths["~/Projects"], 49);

    // A root that no folder shortcut names shows 5 and its buttons do nothing.
    DepthStepper* unlisted = section.rootRow("/srv/unlisted")->stepper();
    const HaldenConfig before = f.config.config();
    QTest::mouseClick(unlisted->plusButton(), Qt::LeftButton);
    EXPECT_EQ(unlisted->valueLabel()->text(), "5");
    EXPECT_EQ(f.config.config(), before);
    qputenv("HOME", savedHome);
}

TEST(IndexStatusSection, SubfoldersOfARealIndexOnlyWhileOpen) {
    Fixture f;
    Tree t;
    // Holds one example for each state a subfolder can show below: a chain of five levels, a name
    // to exclude, a path to exclude and a folder that is also a root of its own.
    t.add({"one/two/three/four/five/deep.txt", "node_modules/pkg/x.js", "private/secret.txt", "nested/n.txt", "empty.txt"});
    Tree bare;
    bare.add({"only.txt"});
    auto index = makeIndex();
    index->rebuild({t.root(), t.path("nested"), bare.root()}, {"node_modules"}, {t.path("private")}, {});
    // Delivers the posts queued by the walkers before the card exists, so they cannot cause reads
    // that the counter below would pick up.
    QCoreApplication::processEvents();

    int reads = 0;
    IndexStatusSource source = IndexStatusSource::of(index);
    // The original function is kept under its own name; if the wrapper called the member of
    // source, it would call itself.
    const auto read = source.indexedSubdirectories;
    source.indexedSubdirectories = [&](const QString& root) {
        ++reads;
        return read(root);
    };
    auto section = std::make_unique<IndexStatusSection>(f.config, source);
    section->show();
    ASSERT_EQ(section->rootRows().size(), 3);
    EXPECT_EQ(reads, 0) << "closed rows read nothing";

    IndexRootRow* row = section->rootRow(t.root());
    // Every control of a root row says what it does to a screen reader; the folder picture takes no focus.
    const QString name = row->nameLabel()->text();
    QStringList controls;
    // The test looks for the tab bit because Qt's stronger focus policies contain it too. The list
    // follows the order of the child widgets, so it checks their order along with their names.
    for (const QWidget* w : row->findChildren<QWidget*>())
        if (w->focusPolicy() & Qt::TabFocus) controls << w->accessibleName();
    EXPECT_EQ(controls, (QStringList{"Show subfolders of " + name, "Index fewer levels of " + name, "Index more levels of " + name}));
    QTest::mouseClick(row->chevron(), Qt::LeftButton);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(row->chevron()->symbol(), "chevron.down");
    EXPECT_EQ(row->chevron()->accessibleName(), "Hide subfolders of " + name);
    ASSERT_NE(row->subdirList(), nullptr);
    QStringList lines;
    const SubdirListModel* model = row->subdirList()->listModel();
    for (const FileIndexSubdirectory& item : model->items())
        lines << QStringLiteral("%1 %2").arg(SubdirStyle::indent(item.depth)).arg(model->data(model->index(int(model->items().indexOf(item))), Qt::DisplayRole).toString());
    // The indent starts at 34 and grows by 14 a level: 34, 48, 62, 76. The chain ends at "four",
    // so the fifth level is indexed but not listed. A folder excluded by name and one excluded by
    // path carry different marks, and "nested" is marked because it is a root itself.
    EXPECT_EQ(lines, (QStringList{"34 nested (indexed)", "34 node_modules (excluded)", "34 one", "48 two", "62 three", "76 four",
                                  "34 private (manual excluded)"}));
    // Seven rows and 2 pixels more, so the list is as tall as its content.
    EXPECT_EQ(row->subdirList()->height(), 7 * SubdirDelegate::rowHeight + 2);

    // A notification redraws the open row from the index again; closing forgets the list.
    f.config.updateConfig([](HaldenConfig& c) { c.finder.folderDepths["x"] = 2; });
    // Changing a depth that belongs to none of the three roots still makes the card read again,
    // but only for the one open row.
    EXPECT_EQ(reads, 2);
    QTest::mouseClick(row->chevron(), Qt::LeftButton);
    EXPECT_EQ(row->subdirList(), nullptr);
    EXPECT_EQ(row->chevron()->symbol(), "chevron.right");

    IndexRootRow* bareRow = section->rootRow(bare.root());
    QTest::mouseClick(bareRow->chevron(), Qt::LeftButton);
    ASSERT_NE(bareRow->emptyLine(), nullptr);
    // An open root without subfolders shows this line in place of a list.
    EXPECT_EQ(bareRow->emptyLine()->text(), "No subdirectories indexed");

    // A card made again (the section shown again) starts with every root closed.
    section = std::make_unique<IndexStatusSection>(f.config, source);
    // The earlier card is destroyed by now, and row and bareRow with it, so neither pointer may be
    // used from here on.
    section->show();
    for (const IndexRootRow* r : section->rootRows()) EXPECT_FALSE(r->isExpanded());
}
