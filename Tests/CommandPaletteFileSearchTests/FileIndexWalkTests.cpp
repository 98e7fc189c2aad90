/*
 * Checks the walk that fills the file index, on real temporary folders rather than fakes. Tables
 * first pin which names and paths are left out, with no disk involved. Then walkDirectory runs
 * over small trees, and its two results are compared separately: the entries that can be searched,
 * and the folder tree that also records excluded folders. The last test builds its expected list
 * with an independent single-threaded walk, enumerate, so the order of the entries is checked as
 * well as their number.
 */
#include "CommandPalette/FileSearch/FileIndexWalk.h"
#include "FileTree.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

namespace {

// Matching is case-sensitive for build and target, so "Build" and "Target" stay in. An ending in
// "logs" is enough to exclude ("Catalogs"), while "log" must be the whole name, which keeps "blog"
// and "debug.log".
TEST(FileIndexWalk, NameRules) {
    struct Case {
        const char* name;
        bool excluded;
    };
    const Case cases[] = {
        {"node_modules", true}, {"Caches", true}, {"Cache", true}, {"WebCache", true}, {"Logs", true},
        {"log", true}, {"Catalogs", true}, {"state.cache", true}, {"notes.logs", true}, {"pkgs", true},
        {"mypkgs", true}, {"build", true}, {"target", true},
        // conda installations, not every name holding the letters
        {"conda", true}, {"miniconda3", true}, {"anaconda3", true}, {"conda-bld", true}, {"Secondary", false},
        {"backlog", false}, {"blog", false}, {"Changelog.md", false}, {"debug.log", false},
        {"Build", false}, {"Target", false}, {"report.pdf", false},
    };
    for (const Case& c : cases) EXPECT_EQ(FileIndexWalk::shouldExclude(QString::fromUtf8(c.name)), c.excluded) << c.name;
}

// Only components below the root are held against the name rules; otherwise a root that itself
// lies inside a folder named build would index nothing. Excluded paths match at a component
// boundary ("Projects2" is not "Projects") and after ".." is resolved.
TEST(FileIndexWalk, PathIsExcluded) {
    const QSet<QString> names = {"Private"};
    const QStringList paths = {"/home/me/Projects"};
    struct Case {
        const char* path;
        const char* root;
        bool excluded;
    };
    const Case cases[] = {
        {"/home/me/Projects", "/home/me", true},
        {"/home/me/Projects/a", "/home/me", true},
        {"/home/me/Projects2", "/home/me", false},
        {"/home/me/src/build/x.o", "/home/me", true},      // a folder named build below the root
        {"/work/build/src/a.c", "/work/build/src", false}, // the same name above the root does not count
        {"/home/me/Private/a.txt", "/home/me", true},
        {"/home/me/docs/../Projects/a", "/home/me", true},
        {"/home/me/docs/a.txt", "/home/me", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileIndexWalk::pathIsExcluded(QString::fromUtf8(c.path), QString::fromUtf8(c.root), names, paths), c.excluded)
            << c.path;
}

TEST(FileIndexWalk, WalkKeepsDepthsExclusionsAndHiddenItems) {
    FileTree t;
    t.addAll({"a.txt", "Build/b.txt", "node_modules/pkg/index.js", ".hidden/h.txt", ".dot.txt", "Secondary/s.txt",
              "d1/d2/d3/d4/d5/f6.txt", "d1/d2/d3/d4/d5/d6/f7.txt", "d1/d2/d3/d4/f5.txt", "manual/m.txt",
              "Archive.tar.gz", "Preview.app/"});
    // Depth counts from the root's own items, which are at 1. So d1/d2/d3/d4/f5.txt is at 5 and
    // kept, and the folder d5 beside it is at 5 too, but its f6.txt would be at 6.
    const auto result = FileIndexWalk::walkDirectory(t.root(), {}, {t.path("manual")}, 5, {});
    EXPECT_EQ(relativePaths(result.entries->entries(), t.root()),
              QStringList({"Archive.tar.gz", "Build/", "Build/b.txt", "Preview.app/", "Secondary/", "Secondary/s.txt",
                           "a.txt", "d1/", "d1/d2/", "d1/d2/d3/", "d1/d2/d3/d4/", "d1/d2/d3/d4/d5/",
                           "d1/d2/d3/d4/f5.txt"}))
        << "depth 5 indexed (a folder there too, but nothing inside it), depth 6 not";
    for (const FileIndexEntry& e : result.entries->entries()) {
        if (e.name == QLatin1String("Archive.tar.gz")) {
            // The search fields are lower-cased and lose only the last suffix, while name keeps
            // its spelling.
            EXPECT_EQ(e.nameNoExt, QStringLiteral("archive.tar"));
            EXPECT_EQ(e.ext, QStringLiteral("gz"));
            EXPECT_GT(e.modDate, 0.0);
        }
        if (e.name == QLatin1String("Preview.app")) {
            // A dot in a folder's name starts no extension, so the whole name stays searchable.
            EXPECT_EQ(e.nameNoExt, QStringLiteral("preview.app"));
            EXPECT_EQ(e.ext, QString());
        }
    }
    // The tree lists folders at depth 1 to 4 with their exclusion state, sorted by path.
    QStringList tree;
    for (const FileIndexSubdirectory& s : result.tree.items())
        tree.append(QStringLiteral("%1 %2%3%4").arg(s.url.mid(t.root().size() + 1)).arg(s.depth)
                        .arg(s.isExcluded ? " excluded" : "").arg(s.isManuallyExcluded ? " manual" : ""));
    // Excluded folders get a row here although they give no entries. The folder d5 is the reverse:
    // an entry at depth 5 but no row. Hidden folders appear in neither.
    EXPECT_EQ(tree, QStringList({"Build 1", "Preview.app 1", "Secondary 1", "d1 1", "d1/d2 2", "d1/d2/d3 3",
                                 "d1/d2/d3/d4 4", "manual 1 excluded manual", "node_modules 1 excluded"}));
}

// With depth 2, a/b/ is still listed but not opened, so a/b/c is not seen.
TEST(FileIndexWalk, DepthOverrideAndNestedRoot) {
    FileTree t;
    t.addAll({"a/b/c/deep.txt", "a/top.txt", "inner/x.txt"});
    const auto shallow = FileIndexWalk::walkDirectory(t.root(), {}, {}, 2, {});
    EXPECT_EQ(relativePaths(shallow.entries->entries(), t.root()),
              QStringList({"a/", "a/b/", "a/top.txt", "inner/", "inner/x.txt"}));

    // The list of roots holds the walked root as well, which must not stop its own walk. The
    // nested root is left to its own walk, so its items are not indexed twice.
    const auto outer = FileIndexWalk::walkDirectory(t.root(), {}, {}, 5, {t.root(), t.path("inner")});
    EXPECT_FALSE(relativePaths(outer.entries->entries(), t.root()).contains(QStringLiteral("inner/x.txt")));
    EXPECT_FALSE(relativePaths(outer.entries->entries(), t.root()).contains(QStringLiteral("inner/")));
    // Starts false so that a missing row for the nested root fails the test too, not just a wrong
    // flag.
    bool marked = false;
    for (const auto& s : outer.tree.items())
        if (s.url == t.path("inner")) marked = s.isIndexedRoot;
    EXPECT_TRUE(marked);
}

TEST(FileIndexWalk, MissingRootAndSingleItems) {
    EXPECT_EQ(FileIndexWalk::walkDirectory(QStringLiteral("/nonexistent/quorlin"), {}, {}, 5, {}).entries->size(), 0u);
    FileTree t;
    t.addAll({"Notes.MD", "folder/"});
    const auto file = FileIndexWalk::buildEntry(t.path("Notes.MD"));
    ASSERT_TRUE(file);
    // The time comes from the result itself, because the test cannot know it beforehand; the
    // comparison therefore covers the other fields.
    EXPECT_EQ(*file, (FileIndexEntry{t.path("Notes.MD"), "Notes.MD", "notes", "md", file->modDate, false}));
    const auto folder = FileIndexWalk::buildEntry(t.path("folder"));
    ASSERT_TRUE(folder);
    EXPECT_TRUE(folder->isDir);
    EXPECT_FALSE(FileIndexWalk::buildEntry(t.path("missing")));
    QFile::link(t.path("Notes.MD"), t.path("link.md"));
    EXPECT_FALSE(FileIndexWalk::buildEntry(t.path("link.md"))) << "a symbolic link is neither file nor folder";
}

// Depth-first, in the order the folders list their items: what a walk on one thread gives.
void enumerate(const std::string& folder, int depth, QStringList& out) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    // Names are collected and the handle closed before going down, so the recursion holds one open
    // folder at a time.
    std::vector<std::string> names;
    while (const dirent* d = ::readdir(dir))
        if (d->d_name[0] != '.') names.push_back(d->d_name);
    ::closedir(dir);
    for (const std::string& n : names) {
        const std::string path = folder + "/" + n;
        // lstat does not follow links, so a link to a folder is skipped here instead of being
        // walked a second time.
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode))) continue;
        out.append(QString::fromStdString(path));
        // A folder at depth 5 is listed but not opened, the same limit that the test passes to
        // walkDirectory.
        if (S_ISDIR(st.st_mode) && depth < 5) enumerate(path, depth + 1, out);
    }
}

TEST(FileIndexWalk, ParallelWalkKeepsEnumerationOrderAndSkipsLinksAndSpecialFiles) {
    FileTree t;
    QStringList items;
    for (int a = 0; a < 12; ++a)
        for (int b = 0; b < 6; ++b)
            for (int c = 0; c < 4; ++c) items.append(QStringLiteral("top%1/mid%2/low%3/f.txt").arg(a).arg(b).arg(c));
    items.append(QStringLiteral("plain.txt"));
    t.addAll(items);
    QFile::link(t.path("plain.txt"), t.path("top0/link.txt"));
    QFile::link(t.path("top1"), t.path("top0/linked-folder"));
    // A named pipe is neither a file nor a folder; with the two links above it makes three items
    // that must not be counted.
    ASSERT_EQ(::mkfifo(QFile::encodeName(t.path("top2/pipe")).constData(), 0600), 0);

    QStringList expected;
    enumerate(QFile::encodeName(t.root()).toStdString(), 1, expected);
    const auto result = FileIndexWalk::walkDirectory(t.root(), {}, {}, 5, {});
    QStringList walked;
    for (const FileIndexEntry& e : result.entries->entries()) walked.append(e.path);
    // 288 files each with a low folder of their own make 576, then 72 mid folders, 12 top folders
    // and plain.txt: 661.
    EXPECT_EQ(walked.size(), 12 * 6 * 4 * 2 + 12 * 6 + 12 + 1);
    // Neither list is sorted first, so a parallel walk that joined its parts in the order they
    // finished would fail here.
    EXPECT_EQ(walked, expected);
}

} // namespace
