/*
 * Checks the file search from query to delivered rows. A Searcher fixture joins a real index over
 * a temporary home folder with a fake desktop search, whose runs a test finishes by hand and in
 * the order it likes. A search first gets rows from the index, then merged lists as the desktop
 * runs answer, then rows with thumbnails, and the fixture records each delivery. Much of the file
 * is about what must not arrive: excluded paths, answers to an older query and answers after a
 * cancel.
 */
#include "CommandPalette/FileSearch/FileSearcher.h"
#include "HaldenCore/UI/Thumbnails/FileThumbnails.h"
#include "FileTree.h"
#include "HaldenCore/Core/Notifications.h"
#include "Support/FakeDesktopSearch.h"
#include "Support/TestFolders.h"

#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QCoreApplication>
#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

// A searcher whose index is bootstrapped from one folder shortcut: a temporary home folder holding `files`
// (relative paths; "name/" makes a folder), each modified `position` seconds after the first.
struct Searcher {
    FileTree home;
    std::shared_ptr<FileIndex> index;
    std::shared_ptr<FakeDesktopSearch> desktop = std::make_shared<FakeDesktopSearch>();
    // Read through a callback that returns a copy, so a test can change it after construction and
    // the searcher gets the new values the next time it asks.
    FinderConfig finder;
    // One list per delivery, oldest first; a later list replaces the earlier ones, so most checks
    // look at last().
    QList<QList<CommandItem>> deliveries;
    QStringList notices;
    // Declared last so that it is destroyed first: its callbacks hold this and use the members
    // above. For the same reason a Searcher has to stay where it was built.
    std::unique_ptr<FileSearcher> searcher;

    explicit Searcher(const QStringList& files = {}, bool thumbnails = false) {
        FileIndex::Options o;
        o.statusChanged = [] {};
        index = std::make_shared<FileIndex>(std::move(o));
        // A fixed start plus one second per position gives the files distinct times in a known
        // order, whatever the speed of the test.
        const QDateTime base = QDateTime::fromSecsSinceEpoch(1600000000);
        for (qsizetype i = 0; i < files.size(); ++i) {
            home.add(files[i]);
            QFile f(path(files[i].endsWith('/') ? files[i].chopped(1) : files[i]));
            // A folder cannot be opened for writing, so folders take the other branch.
            if (f.open(QIODevice::ReadWrite)) f.setFileTime(base.addSecs(i), QFileDevice::FileModificationTime);
            else utimeFolder(f.fileName(), base.addSecs(i));
        }
        AppLauncherBinding shortcut;
        shortcut.folderPath = home.root();
        finder.folderShortcuts = {shortcut};
        FileSearcher::Dependencies d;
        d.fileIndex = index;
        d.desktopSearch = desktop;
        d.finderConfig = [this] { return finder; };
        d.notice = [this](const QString& n) { notices.append(n); };
        // A maker that returns nothing keeps thumbnail deliveries out of the tests that count or
        // inspect deliveries. With thumbnails on, the field is left at its default and real images
        // are made.
        if (!thumbnails) d.thumbnail = [](const QString&) { return std::optional<QByteArray>(); };
        d.homePath = home.root();
        // One folder is written without a closing slash and one with it, so both spellings are
        // covered by the desktop entry test.
        d.applicationFolders = {home.path("share/applications"), QStringLiteral("/usr/share/applications/")};
        searcher = std::make_unique<FileSearcher>(std::move(d));
        // Searches that start before the index is ready would give results that depend on timing.
        // EXPECT is used because gtest's ASSERT macros return from the function, which a
        // constructor does not allow.
        EXPECT_TRUE(waitUntil([this] { return index->isReady(); }));
        searcher->setOnResults([this](QList<CommandItem> items) { deliveries.append(items); });
    }
    static void utimeFolder(const QString& folder, const QDateTime& time) {
        QFile f(folder);
        f.open(QIODevice::ReadOnly);
        f.setFileTime(time, QFileDevice::FileModificationTime);
    }
    QString path(const QString& relative) const { return home.path(relative); }
    QStringList lastPaths() const {
        QStringList out;
        if (!deliveries.isEmpty())
            for (const auto& item : deliveries.last()) out.append(item.filePath->mid(home.root().size() + 1));
        return out;
    }
};

// For example, numbered(2, "alpha") gives alpha0.txt and alpha1.txt.
QStringList numbered(int n, const QString& stem) {
    QStringList out;
    for (int i = 0; i < n; ++i) out.append(QStringLiteral("%1%2.txt").arg(stem).arg(i));
    return out;
}

TEST(FileSearcher, EmptyQueryDeliversNothingAndLeavesTheIndexAlone) {
    auto index = std::make_shared<FileIndex>(FileIndex::Options{});
    FileSearcher::Dependencies d;
    d.fileIndex = index;
    d.desktopSearch = std::make_shared<FakeDesktopSearch>();
    d.finderConfig = [] { return FinderConfig{}; };
    // Keeps construction from building the index, so the test can see which search is the first to
    // do it.
    d.startIndex = false;
    FileSearcher searcher(std::move(d));
    QList<QList<CommandItem>> deliveries;
    searcher.setOnResults([&](QList<CommandItem> items) { deliveries.append(items); });
    searcher.search(QString(), std::nullopt, false);
    // Checked without waiting: an empty query must answer before search returns, with one empty
    // list that clears the rows on screen.
    ASSERT_EQ(deliveries.size(), 1);
    EXPECT_TRUE(deliveries[0].isEmpty());
    EXPECT_FALSE(searcher.indexBuilt());
    searcher.search(QStringLiteral("x"), std::nullopt, false);
    EXPECT_TRUE(searcher.indexBuilt());
}

// Spaces between words turn into stars, so "two words" also finds names with something else
// between the two. A query of nothing but spaces keeps them, and a tab is not treated as a space.
TEST(FileSearcher, WildcardPattern) {
    EXPECT_EQ(FileSearcher::fileSearchWildcardPattern("two words"), QStringLiteral("*two*words*"));
    EXPECT_EQ(FileSearcher::fileSearchWildcardPattern("   "), QStringLiteral("*   *"));
    EXPECT_EQ(FileSearcher::fileSearchWildcardPattern("a\tb"), QStringLiteral("*a\tb*"));
}

// The two sizes stand on either side of the limit: with 4 hits the three desktop runs go on, with
// 5 they are stopped. The runs are counted before any waiting, so they start along with the index
// search and not after it.
TEST(FileSearcher, FiveIndexHitsStopTheDesktopPhases) {
    for (int n : {4, 5}) {
        Searcher s(numbered(n, "report"));
        s.searcher->search(QStringLiteral("report"), std::nullopt, false);
        ASSERT_EQ(s.desktop->runs.size(), 3);
        EXPECT_TRUE(waitUntil([&] { return !s.deliveries.isEmpty(); }));
        EXPECT_EQ(s.deliveries.last().size(), n);
        EXPECT_EQ(s.desktop->liveRuns(), n >= 5 ? 0 : 3) << n << " index hits";
    }
}

TEST(FileSearcher, MergeOrderDuplicatesAndVolumes) {
    Searcher s({"report"});
    s.searcher->search(QStringLiteral("report"), std::nullopt, false);
    EXPECT_TRUE(waitUntil([&] { return !s.deliveries.isEmpty(); }));
    // The first path repeats the index's hit and must not give a second row. Of the other three,
    // only the file inside .git is dropped.
    s.desktop->finish(0, {s.path("report"), "/home/me/Documents/report draft.txt", "/x/.git/report.txt", "/x/.git"});
    s.desktop->finish(1, {"/Volumes/usb/report.txt"});
    s.desktop->finish(2, {"/cloud/reportage.md"});
    EXPECT_TRUE(waitUntil([&] { return s.deliveries.size() >= 2; }));
    // Index first (its own folder flag kept), the rest by score; a file inside .git is excluded, .git itself is not;
    // the volume path only fills a list of four or fewer.
    QStringList paths;
    for (const auto& item : s.deliveries.last()) paths.append(*item.filePath);
    EXPECT_EQ(paths.first(), s.path("report"));
    EXPECT_EQ(paths.count(s.path("report")), 1);
    EXPECT_FALSE(paths.contains("/x/.git/report.txt"));
    EXPECT_TRUE(paths.contains("/x/.git"));
    // The index hit, the draft, .git and reportage.md make four, which leaves room for the volume
    // path as the fifth and last.
    EXPECT_EQ(paths.size(), 5);
    EXPECT_EQ(paths.last(), QStringLiteral("/Volumes/usb/report.txt"));
    const CommandItem first = s.deliveries.last().first();
    // Without the index's word, a name with no extension would count as a folder, as README does
    // in ItemRules.
    EXPECT_EQ(first.actionId, "file.open." + s.path("report")) << "the index says it is a file";
    // Looked up by path because its place in the list depends on the score.
    const auto readme = std::find_if(s.deliveries.last().begin(), s.deliveries.last().end(),
                                     [](const CommandItem& i) { return i.filePath == "/x/.git"; });
    ASSERT_NE(readme, s.deliveries.last().end());
    EXPECT_EQ(readme->actionId, QStringLiteral("file.open./x/.git")) << "a hidden name without extension is a file";
}

TEST(FileSearcher, FortyPathsDeliverThirty) {
    // With no files in the home folder the index's own answer is empty, so the thirty rows come
    // from the desktop run alone.
    Searcher s;
    s.searcher->search(QStringLiteral("f"), std::nullopt, false);
    QStringList many;
    for (int i = 0; i < 40; ++i) many.append(QStringLiteral("/data/f%1.txt").arg(i));
    s.desktop->finish(0, many);
    EXPECT_TRUE(waitUntil([&] { return s.deliveries.size() >= 2 && s.deliveries.last().size() == 30; }));
}

TEST(FileSearcher, StaleAnswersAreDropped) {
    Searcher s(numbered(2, "alpha"));
    s.searcher->search(QStringLiteral("alpha"), std::nullopt, false);
    s.searcher->search(QStringLiteral("beta"), std::nullopt, false);
    // Six runs were started in total. The three still live belong to the second query, and run 0
    // below is one of the stopped ones.
    EXPECT_EQ(s.desktop->liveRuns(), 3) << "the first search's phases were stopped";
    s.desktop->finish(0, {"/old/alpha.txt"}); // a stopped run stays silent
    EXPECT_TRUE(waitUntil([&] { return !s.deliveries.isEmpty(); }));
    // The condition is never true, so this waits the full time and gives a late answer the chance
    // to show up.
    waitUntil([] { return false; }, 150);
    // Nothing matches "beta", so any row at all would have to come from the first query.
    for (const auto& d : s.deliveries) EXPECT_TRUE(d.isEmpty()) << "nothing of the first search";
}

TEST(FileSearcher, DeepSearchAndExclusions) {
    Searcher s;
    s.finder.excludedFolders = {"~/Pro"};
    const QString home = s.home.root();
    s.searcher->search(QStringLiteral("x"), std::nullopt, true);
    // A deep search uses a single run with a wider scope in place of the three phases of a normal
    // one.
    ASSERT_EQ(s.desktop->runs.size(), 1);
    EXPECT_TRUE(s.desktop->runs[0]->query.scopes.contains(DesktopSearchQuery::Scope::mountedVolumes));
    struct Case {
        const char* path;
        bool deep;
        bool excluded;
    };
    // Temporary folders and venv are left out of deep searches only, while node_modules and the
    // user's own excluded folders are already left out of a normal one.
    const Case cases[] = {
        {"/private/tmp/x.txt", true, true}, {"/private/tmp/x.txt", false, false},
        {"/a/venv/x.py", true, true},       {"/a/venv/x.py", false, false},
        {"/a/node_modules/x.js", false, true}, {"~/Pro/x", false, true},
        {"~/Projects/x", false, false}, // a sibling that merely shares the first letters
    };
    // The temporary home is known only at run time, so "~" in a case is filled in here. The "~" in
    // excludedFolders is left for the searcher to expand.
    for (const Case& c : cases)
        EXPECT_EQ(s.searcher->shouldExclude(QString::fromUtf8(c.path).replace("~", home), c.deep), c.excluded) << c.path;

    // Only a deep search depends on the desktop service, so only there does its absence need
    // telling.
    s.desktop->unavailable = true;
    s.searcher->search(QStringLiteral("y"), std::nullopt, true);
    EXPECT_EQ(s.notices, QStringList({"Desktop search is not available on this system."}));
    s.searcher->search(QStringLiteral("y"), std::nullopt, false);
    EXPECT_EQ(s.notices.size(), 1) << "a normal search answers from the index alone, quietly";
}

TEST(FileSearcher, IndexConfigurationFromFolderShortcuts) {
    Searcher s;
    auto folder = [](const QString& path) {
        AppLauncherBinding b;
        b.folderPath = path;
        return b;
    };
    const QString home = s.home.root();
    // The first two are one folder in two spellings and give one root, and the third reduces to
    // /data. The last has no folder path and is passed over.
    s.finder.folderShortcuts = {folder("~/Documents/"), folder(home + "/Documents"), folder("/data/./x/.."),
                                folder("~/Music"), AppLauncherBinding{}};
    s.finder.folderDepths = {{"~/Documents/", 2}, {"/data/./x/..", 3}, {"~/Music", 1}};
    s.finder.excludedFolders = {"~/Documents/private"};
    const auto c = s.searcher->indexConfiguration();
    EXPECT_EQ(c.directories, QStringList({home + "/Documents", "/data", home + "/Music"}));
    // "~/Music" does apply, so the home sign is expanded before keys are compared; a closing slash
    // or a "/./" is what makes a key miss.
    EXPECT_EQ(c.depthOverrides, (QMap<QString, int>{{home + "/Music", 1}}))
        << "a depth key written differently from the standardized folder is not applied";
    EXPECT_EQ(c.excludedPaths, QStringList({home + "/Documents/private"}));
    EXPECT_TRUE(c.excludedComponents.contains(".git"));
}

TEST(FileSearcher, ChangedFolderSettingsRebuildTheIndex) {
    Searcher s({"first.txt"});
    FileTree other;
    other.add("second.txt");
    AppLauncherBinding shortcut;
    shortcut.folderPath = other.root();
    s.finder.folderShortcuts.append(shortcut);
    // Changing the settings alone does nothing; this notice makes the searcher read them again, so
    // it has to come after the change.
    NotificationCenter::shared().post(Notifications::configChanged);
    // The three conditions belong together: the new root can be listed before its file has been
    // read, and the count can be right while a pass is still running.
    EXPECT_TRUE(waitUntil([&] { return s.index->indexedRoots().size() == 2 && s.index->count() == 2 && !s.index->isIndexing(); }));
}

// An empty folder flag means the kind is unknown and is judged by the name: README becomes a
// folder, .zshrc and a.pdf become files. A known flag wins over the name, so archive.zip can be a
// folder. Extensions match in any case, and a vault path takes the vault icon whether it is a file
// or a folder.
TEST(FileSearcher, ItemRules) {
    const QString home = QStringLiteral("/home/me");
    // The closing slash keeps the vault folder itself, and a sibling such as Vault2, from counting
    // as inside.
    auto vault = [](const QString& p) { return p.startsWith(QLatin1String("/home/me/Vault/")); };
    struct Case {
        const char* path;
        std::optional<bool> folder;
        const char* icon;
        const char* action;
        const char* subtitle;
    };
    const Case cases[] = {
        {"/home/me/README", std::nullopt, "folder", "file.folder.", "~"},
        {"/home/me/README", false, "doc", "file.open.", "~"},
        {"/home/me/.zshrc", std::nullopt, "doc", "file.open.", "~"},
        {"/home/me/Pics/Photo.JPG", std::nullopt, "photo", "file.open.", "~/Pics"},
        {"/home/me/archive.zip", true, "folder", "file.folder.", "~"},
        {"/opt/Tool.app", false, "app", "file.open.", "/opt"},
        {"/home/me/a.pdf", std::nullopt, "doc.richtext", "file.open.", "~"},
        {"/home/me/Vault/Note.md", std::nullopt, "book.closed", "file.open.", "~/Vault"},
        {"/home/me/Vault/Sub", true, "book.closed", "file.folder.", "~/Vault"},
    };
    for (const Case& c : cases) {
        const auto item = FileItems::makeItem(c.path, c.folder, home, vault);
        ASSERT_TRUE(item) << c.path;
        EXPECT_EQ(item->id, QStringLiteral("file.") + c.path);
        EXPECT_EQ(item->iconSystemName, QString::fromUtf8(c.icon)) << c.path;
        EXPECT_EQ(item->actionId, QString::fromUtf8(c.action) + c.path);
        EXPECT_EQ(item->subtitle, QString::fromUtf8(c.subtitle)) << c.path;
        EXPECT_EQ(item->moduleId, QStringLiteral("fileSearch"));
        // Vault rows are the ones that carry detail data, and the icon tells here which rows those
        // are.
        EXPECT_EQ(item->detailMetadata.has_value(), QString::fromUtf8(c.icon) == QLatin1String("book.closed")) << c.path;
    }
    // With a slash at the end there is no file name to show, so no item is made.
    EXPECT_FALSE(FileItems::makeItem("/home/me/", std::nullopt, home, vault));
}

TEST(FileSearcher, ThumbnailsFollowTheNewestDelivery) {
    QTemporaryDir dir;
    QImage image(300, 150, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(dir.filePath("pic.png")));
    {
        // The painter is declared after the writer and so ends first; leaving the block then
        // finishes the PDF, which must be complete before it is read below.
        QPdfWriter pdf(dir.filePath("doc.pdf"));
        QPainter p(&pdf);
        p.drawText(100, 100, QStringLiteral("page one"));
    }
    writeFileBytes(dir.filePath("icon.svg"), "<svg xmlns='http://www.w3.org/2000/svg' width='40' height='20'><rect width='40' height='20' fill='blue'/></svg>");
    for (const char* name : {"pic.png", "doc.pdf", "icon.svg"}) {
        const auto bytes = FileThumbnails::make(dir.filePath(name));
        ASSERT_TRUE(bytes) << name;
        const QImage thumb = QImage::fromData(*bytes, "PNG");
        // The longer side is what is limited: the 300 by 150 picture has to shrink, and the 40 by
        // 20 drawing has to grow to at least 100.
        EXPECT_LE(std::max(thumb.width(), thumb.height()), 120) << name;
        EXPECT_GE(std::max(thumb.width(), thumb.height()), 100) << name;
    }
    EXPECT_FALSE(FileThumbnails::make(dir.filePath("missing.png")));

    Searcher s({"picture notes.txt"}, true);
    QFile::copy(dir.filePath("pic.png"), s.path("pic.png"));
    // The picture is copied in after the index was built, so it is entered by hand.
    s.index->insertEntry(s.path("pic.png"));
    s.searcher->search(QStringLiteral("pic"), std::nullopt, false);
    // The first delivery has the plain rows so they show without delay; the second repeats them
    // with the thumbnails filled in.
    EXPECT_TRUE(waitUntil([&] { return s.deliveries.size() >= 2; }));
    const auto& withThumb = s.deliveries.last();
    const auto png = std::find_if(withThumb.begin(), withThumb.end(), [](const CommandItem& i) { return i.imagePreview.has_value(); });
    ASSERT_NE(png, withThumb.end());
    EXPECT_EQ(*png->filePath, s.path("pic.png"));
    // The text file matches the query as well but must not get a preview.
    EXPECT_EQ(std::count_if(withThumb.begin(), withThumb.end(), [](const CommandItem& i) { return i.imagePreview.has_value(); }), 1);

    // A new search before the pass ends: nothing of that pass arrives.
    s.deliveries.clear();
    s.searcher->search(QStringLiteral("pic"), std::nullopt, false);
    s.searcher->search(QStringLiteral("zzz"), std::nullopt, false);
    // Waits the full time, so that a pass started by the first query could finish and would be
    // noticed.
    waitUntil([] { return false; }, 300);
    for (const auto& d : s.deliveries)
        for (const auto& item : d) EXPECT_FALSE(item.imagePreview) << "stale thumbnails delivered";
}

TEST(FileSearcher, RecentItems) {
    Searcher s({"a.pdf", "b.txt", "d/"});
    QList<CommandItem> got;
    bool done = false;
    // The answer comes later through the callback, which writes to locals of this test; the wait
    // on done has to come before they are read.
    s.searcher->loadRecentItems(QSet<QString>{"pdf"}, [&](QList<CommandItem> items) {
        got = items;
        done = true;
    });
    EXPECT_TRUE(waitUntil([&] { return done; }));
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].title, QStringLiteral("a.pdf"));
    done = false;
    s.searcher->loadRecentItems(std::nullopt, [&](QList<CommandItem> items) {
        got = items;
        done = true;
    });
    EXPECT_TRUE(waitUntil([&] { return done; }));
    // No filter lets through files with any extension, and folders too.
    ASSERT_EQ(got.size(), 3);
    EXPECT_EQ(got[0].actionId, "file.folder." + s.path("d")) << "the newest first, folders included";
}

// Desktop entries of the applications folders are rows of their own (applications): no file result repeats one,
// from the index, the desktop search or the recent files. A .desktop file elsewhere is a file like any other.
TEST(FileSearcher, DesktopEntriesOfTheApplicationsFoldersAreNoFiles) {
    Searcher s({"share/applications/debian-xterm.desktop", "share/applications/kde/xterm-kde.desktop",
                "share/applications/xterm notes.txt", "projects/xterm.desktop"});
    // Both conditions must hold for a path to be dropped: it ends in .desktop and lies in an
    // applications folder, at any depth, as the one under kde shows.
    const QStringList kept{"projects/xterm.desktop", "share/applications/xterm notes.txt"};
    QStringList hits;
    for (const FileIndexHit& hit : s.searcher->searchIndex(QStringLiteral("xterm"), std::nullopt, 12))
        hits.append(hit.path.mid(s.home.root().size() + 1));
    // Hits come ranked by score, which is not the point here, so they are sorted for the
    // comparison.
    hits.sort();
    EXPECT_EQ(hits, kept);

    s.searcher->search(QStringLiteral("xterm"), std::nullopt, false);
    EXPECT_TRUE(waitUntil([&] { return !s.deliveries.isEmpty(); }));
    // The first lies in an applications folder; the second has the same extension but lies under
    // doc, so it stays.
    s.desktop->finish(0, {"/usr/share/applications/debian-uxterm.desktop", "/usr/share/doc/xterm/xterm.desktop"});
    EXPECT_TRUE(waitUntil([&] { return s.deliveries.size() >= 2; }));
    QStringList delivered;
    for (const CommandItem& item : s.deliveries.last()) delivered.append(*item.filePath);
    EXPECT_FALSE(delivered.contains("/usr/share/applications/debian-uxterm.desktop"));
    EXPECT_TRUE(delivered.contains("/usr/share/doc/xterm/xterm.desktop"));
    EXPECT_FALSE(delivered.contains(s.path("share/applications/debian-xterm.desktop")));
    EXPECT_TRUE(delivered.contains(s.path("projects/xterm.desktop")));

    bool done = false;
    QStringList recent;
    s.searcher->loadRecentItems(std::nullopt, [&](QList<CommandItem> items) {
        for (const CommandItem& item : items) recent.append(item.title);
        done = true;
    });
    EXPECT_TRUE(waitUntil([&] { return done; }));
    EXPECT_FALSE(recent.contains("debian-xterm.desktop"));
    EXPECT_FALSE(recent.contains("xterm-kde.desktop"));
    // Titles carry no folder, but only the entry under projects has exactly this name.
    EXPECT_TRUE(recent.contains("xterm.desktop"));
}

} // namespace

namespace {
// Lets every answer on its way arrive: the workers finish, then their queued deliveries run (twice, for the
// thumbnails a delivery starts).
void settle() {
    for (int pass = 0; pass < 2; ++pass) {
        // Workers come first because they post their answers to this thread; sending the events
        // before they finish would miss those answers.
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::sendPostedEvents();
    }
}
} // namespace

// What a cancelled search still had on its way stays away: the index's answer and the thumbnails of a delivery.
TEST(FileSearcher, CancelledSearchesDeliverNothingMore) {
    {
        Searcher s({"report.txt", "report notes.md"});
        s.searcher->search(QStringLiteral("report"), std::nullopt, false);
        s.searcher->cancelAll(); // the index answers after this
        settle();
        EXPECT_TRUE(s.deliveries.isEmpty()) << "the index's answer of a cancelled search";
    }
    {
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(Qt::green);
        // Thumbnails are on in this half, since the delivery that must not come is the one they
        // would cause.
        Searcher s({"picture notes.txt"}, true);
        ASSERT_TRUE(image.save(s.path("pic.png")));
        s.index->insertEntry(s.path("pic.png"));
        // The palette closes as the first rows come, before their thumbnails are made.
        s.searcher->setOnResults([&](QList<CommandItem> items) {
            s.deliveries.append(items);
            // Cancelling from inside the callback means that the searcher is still in the middle
            // of delivering, so it must check for a cancel after the callback as well as before
            // it.
            s.searcher->cancelAll();
        });
        s.searcher->search(QStringLiteral("pic"), std::nullopt, false);
        ASSERT_TRUE(waitUntil([&] { return !s.deliveries.isEmpty(); }));
        settle();
        // The one delivery is the plain rows that triggered the cancel; a second could only bring
        // thumbnails.
        EXPECT_EQ(s.deliveries.size(), 1) << "thumbnails of a cancelled search";
    }
}
