// The File Manager pane's list edits without a screen: home-relative paths, excluded folders, new and re-pointed
// folder shortcuts with their free letter, filter parsing, the relative update time and the per-folder depth.
#include "Halden/Settings/Files/FinderPaneModel.h"
#include "Halden/Settings/Files/IndexStatusModel.h"
#include "Halden/Settings/Apps/LetterKeyChoice.h"
#include "HaldenCore/Shortcuts/KeyCode.h"

#include <gtest/gtest.h>

namespace {

// Exercises the edits behind the pane as plain functions on values: a test builds a string list, a
// shortcut, a FinderConfig or an IndexStatusState, calls one function and compares what came back
// or what changed. The home folder is handed in as an argument wherever a path is shortened or
// expanded, so /home/alice need not exist. Many tests walk a table of cases, and the text streamed
// after an expectation names the failing row. Rows are independent except in the first
// IndexStatusState test, where each step is compared with what the step before it left behind, so
// its order matters.
const QString home = QStringLiteral("/home/alice");

// Takes the path before the name, while AppLauncherBinding::make wants the name before the path;
// both are strings, so a swap would still compile. The modifiers stay unset, and a test that needs
// some assigns them afterwards.
AppLauncherBinding folderShortcut(const QString& id, std::optional<quint16> key, const QString& path, const QString& name = {}) {
    return AppLauncherBinding::make(id, key, std::nullopt, QString(), name, path);
}

} // namespace

TEST(FinderPaths, HomeRelativeFormsAndTitles) {
    const struct {
        const char* path;
        const char* stored;
        const char* title;
    } cases[] = {
        {"/home/alice", "~", "alice"},
        {"/home/alice/Projects", "~/Projects", "Projects"},
        {"/home/alice/Projects/app", "~/Projects/app", "app"},
        {"/media/usb/Photos", "/media/usb/Photos", "Photos"},
        {"/home/alice2", "/home/alice2", "alice2"},            // a sibling that only begins with the home's name
        {"/home/alice2/Work", "/home/alice2/Work", "Work"},
        {"/home", "/home", "home"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FinderPaths::homeRelative(c.path, home), c.stored) << c.path;
        // The title is taken from the stored form, so "~" has to be resolved through the home
        // folder: it holds no name itself, yet must give "alice".
        EXPECT_EQ(FinderPaths::folderName(c.stored, home), c.title) << c.stored;
        // Expanding undoes homeRelative exactly. "~/Projects/app" returns to
        // "/home/alice/Projects/app", and a path outside the home passes through both ways
        // unchanged.
        EXPECT_EQ(FinderPaths::expandTilde(c.stored, home), c.path) << c.stored;
    }
    EXPECT_EQ(FinderPaths::expandTilde("~alice/x", home), "~alice/x") << "only a lone ~ or ~/ is the home folder";
}

TEST(ExcludedFolders, AddSkipsTheSameTextEditKeepsDuplicatesRemoveByPosition) {
    QStringList list;
    // The return value tells whether the list changed. The folder arrives absolute and is
    // shortened before it is compared and stored, which is why the second call finds it as
    // "~/Projects".
    EXPECT_TRUE(ExcludedFolders::add(list, "/home/alice/Projects", home));
    EXPECT_FALSE(ExcludedFolders::add(list, "/home/alice/Projects", home)) << "already listed as ~/Projects";
    EXPECT_EQ(list, QStringList{"~/Projects"});

    // A hand-written trailing slash is another text.
    list = {"~/Projects/"};
    EXPECT_TRUE(ExcludedFolders::add(list, "/home/alice/Projects", home));
    EXPECT_EQ(list, (QStringList{"~/Projects/", "~/Projects"}));

    // Editing does not look for an equal entry.
    list = {"~/A", "~/B", "/tmp/C"};
    // Index 2 held "/tmp/C" and becomes "~/A", although index 0 already has that text.
    EXPECT_TRUE(ExcludedFolders::replace(list, 2, "/home/alice/A", home));
    EXPECT_EQ(list, (QStringList{"~/A", "~/B", "~/A"}));
    // Index 3 is one past the end of three entries. The call reports false and leaves the list
    // alone, as the removal that follows confirms.
    EXPECT_FALSE(ExcludedFolders::replace(list, 3, "/x", home));

    // Going by position matters once texts can repeat: with "~/A" at 0 and 2, a removal by text
    // could not tell the two rows apart.
    EXPECT_TRUE(ExcludedFolders::remove(list, 1));
    EXPECT_EQ(list, (QStringList{"~/A", "~/A"}));
    EXPECT_FALSE(ExcludedFolders::remove(list, 5));
}

TEST(LetterKeyChoice, FirstFreeLetterOfTheNameThenTheAlphabet) {
    const struct {
        const char* name;
        QSet<quint16> taken;
        quint16 expected;
    } cases[] = {
        {"Projects", {}, KeyCode::p},
        {"Projects", {KeyCode::p}, KeyCode::r},
        {"Projects", {KeyCode::p, KeyCode::r, KeyCode::o}, KeyCode::j},
        {"pp", {KeyCode::p}, KeyCode::a},                 // no free letter in the name: the alphabet
        {"2024 Ébauches", {}, KeyCode::b},                // digits and the accented letter are skipped
        {"", {KeyCode::a, KeyCode::b}, KeyCode::c},
        {"Ωμέγα", {}, KeyCode::a},                        // another script
    };
    // The names are decoded as UTF-8 because some hold accented or Greek letters. For "Projects"
    // with P, R and O taken, the search passes those three and stops at J; for "2024 Ébauches" it
    // does not fold É to E, so B is the first usable letter.
    for (const auto& c : cases) EXPECT_EQ(LetterKeyChoice::bestKey(QString::fromUtf8(c.name), c.taken), c.expected) << c.name;

    QSet<quint16> all;
    for (quint16 k : {KeyCode::a, KeyCode::b, KeyCode::c, KeyCode::d, KeyCode::e, KeyCode::f, KeyCode::g, KeyCode::h, KeyCode::i,
                      KeyCode::j, KeyCode::k, KeyCode::l, KeyCode::m, KeyCode::n, KeyCode::o, KeyCode::p, KeyCode::q, KeyCode::r,
                      KeyCode::s, KeyCode::t, KeyCode::u, KeyCode::v, KeyCode::w, KeyCode::x, KeyCode::y, KeyCode::z})
        all.insert(k);
    // A key comes back even when none is free, so a caller can receive a letter that is already in
    // use and must not read the result as proof of a free one.
    EXPECT_EQ(LetterKeyChoice::bestKey("Projects", all), KeyCode::a) << "all taken: A all the same";
}

TEST(FolderShortcuts, NewShortcutTakesAFreeLetterWithSuperShift) {
    const AppLauncherBinding added = FolderShortcuts::make({}, "/home/alice/Projects");
    EXPECT_EQ(added.keyCode, KeyCode::p);
    // Stops the test here if no modifiers were set, since the next line dereferences the optional.
    ASSERT_TRUE(added.modifiers);
    EXPECT_EQ(*added.modifiers, ModifierSet::command | ModifierSet::shift);
    EXPECT_EQ(added.folderPath, QStringLiteral("/home/alice/Projects")) << "new shortcuts store the absolute path";
    EXPECT_EQ(added.displayName, "Projects");
    EXPECT_TRUE(added.bundleId.isEmpty());
    EXPECT_TRUE(added.id.startsWith("folder."));
    // "folder." has seven characters, so mid(7) is the part after the prefix. Being equal to its
    // own upper-case form means it contains no lower-case letters.
    EXPECT_EQ(added.id.mid(7), added.id.mid(7).toUpper());
    EXPECT_EQ(added.kind(), AppLauncherBinding::Kind::folder);

    // P held by another folder shortcut, whatever its modifiers: the next letter of the name.
    AppLauncherBinding other = folderShortcut("folder.x", KeyCode::p, "/srv");
    // Control+P and Super+Shift+P are different combinations, yet P still counts as taken: the
    // choice looks at the key alone.
    other.modifiers = ModifierSet::control;
    EXPECT_EQ(FolderShortcuts::make({other}, "/home/alice/Projects").keyCode, KeyCode::r);
    // The same folder twice gives two shortcuts with their own ids.
    const AppLauncherBinding again = FolderShortcuts::make({added}, "/home/alice/Projects");
    // The id does not depend on the path, so two shortcuts to one folder can be edited and removed
    // separately.
    EXPECT_NE(again.id, added.id);
    EXPECT_EQ(again.keyCode, KeyCode::r);
}

TEST(FolderShortcuts, RepointCombinationRemovalAndPathLine) {
    AppLauncherBinding named = folderShortcut("folder.a", KeyCode::d, "~/Documents", "Docs");
    // The new path is written as given, in absolute form, even though the old one was stored with
    // "~".
    FolderShortcuts::repoint(named, "/home/alice/Notes");
    EXPECT_EQ(named.folderPath, QStringLiteral("/home/alice/Notes"));
    EXPECT_EQ(named.displayName, "Docs") << "a name is kept";
    AppLauncherBinding unnamed = folderShortcut("folder.b", std::nullopt, "/tmp");
    FolderShortcuts::repoint(unnamed, "/home/alice/Notes");
    // An empty name is filled from the last part of the new path, not from the old "/tmp".
    EXPECT_EQ(unnamed.displayName, "Notes");

    // Left-hand flags go in and side-less ones are stored, so the set later compares equal to a
    // plain command and shift combination.
    FolderShortcuts::setCombination(named, KeyCode::n, ModifierSet::leftCommand | ModifierSet::leftShift);
    EXPECT_EQ(named.modifiers, ModifierSet::command | ModifierSet::shift) << "stored side-normalised";
    FolderShortcuts::setCombination(named, std::nullopt, ModifierSet());
    EXPECT_FALSE(named.keyCode);
    // The optional holds an empty set here. An unset optional would fail this comparison, so
    // "cleared" and "never set" remain two different states.
    EXPECT_EQ(named.modifiers, ModifierSet()) << "cleared: no key and an empty set";

    // Two entries share the id "folder.a", and one call must take out both, leaving only the
    // middle one.
    QList<AppLauncherBinding> list{folderShortcut("folder.a", 1, "/a"), folderShortcut("folder.b", 2, "/b"), folderShortcut("folder.a", 3, "/c")};
    EXPECT_TRUE(FolderShortcuts::removeId(list, "folder.a"));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].id, "folder.b");
    EXPECT_FALSE(FolderShortcuts::removeId(list, "folder.zz"));

    // The path is stored absolute and shortened only for display.
    EXPECT_EQ(FolderShortcuts::pathLine(folderShortcut("i", 1, "/home/alice/Code"), home), QStringLiteral("~/Code"));
    EXPECT_EQ(FolderShortcuts::pathLine(folderShortcut("i", 1, "/opt/x"), home), QStringLiteral("/opt/x"));
    EXPECT_EQ(FolderShortcuts::pathLine(folderShortcut("i", 1, ""), home), std::nullopt);
    // A shortcut made without a folder path gives no line, just like one whose path is an empty
    // string.
    EXPECT_EQ(FolderShortcuts::pathLine(AppLauncherBinding::make("i", 1, std::nullopt, {}, "n"), home), std::nullopt);
}

TEST(FolderShortcuts, FooterNamesTheTriggerWhenSet) {
    EXPECT_EQ(FolderShortcuts::footer(""), "Each shortcut opens its folder in the file manager.");
    EXPECT_EQ(FolderShortcuts::footer("!"), "Each shortcut opens its folder in the file manager. Folders are also in the palette after !.");
}

TEST(FileTypeFilters, ParsingAndSaving) {
    // The text is split at commas, then each piece is trimmed and lower-cased, and empty pieces
    // are dropped. A leading dot is kept, so ".jpg" and "jpg" would be two different entries.
    EXPECT_EQ(FileTypeFilters::parseExtensions(" PNG , .jpg,, gif "), (QStringList{"png", ".jpg", "gif"}));
    EXPECT_EQ(FileTypeFilters::parseExtensions("png\njpg"), QStringList{"png\njpg"}) << "a line break does not split";
    EXPECT_EQ(FileTypeFilters::parseExtensions("png, png"), (QStringList{"png", "png"}));
    // The line break is trimmed away here because it stands at the edge of its piece; between two
    // letters, as in the case above, it stays.
    EXPECT_EQ(FileTypeFilters::parseExtensions(" , \n ,"), QStringList());

    // The arguments are id, alias, extensions text and icon. "Img-2" loses its hyphen and capital
    // to become "img2", the display name copies that alias, and an empty icon falls back to "doc".
    const CustomFileTypeFilter f = FileTypeFilters::make("builtin.image", "Img-2", "PNG", "");
    EXPECT_EQ(f.id, "builtin.image");
    EXPECT_EQ(f.alias, "img2");
    EXPECT_EQ(f.displayName, "img2");
    EXPECT_EQ(f.extensions, QStringList{"png"});
    EXPECT_EQ(f.iconName, "doc");
    EXPECT_EQ(FileTypeFilters::make("x", "a", "", "photo").iconName, "photo");
    // make does not refuse an alias that normalises to nothing, so a caller has to check for the
    // empty result itself.
    EXPECT_EQ(FileTypeFilters::make("x", "?! -", "", "").alias, "");
}

TEST(FileTypeFilters, ExtensionsSummary) {
    const struct {
        QStringList extensions;
        const char* summary;
    } cases[] = {
        {{}, ""},
        {{"png"}, "png"},
        {{"png", "jpg", "gif"}, "png, jpg, gif"},
        {{"png", "jpg", "gif", "bmp"}, "png, jpg, gif +1"},
        {{"png", "jpg", "gif", "bmp", "svg"}, "png, jpg, gif +2"},
    };
    // At most three extensions are named and the rest are counted: five give three names and "+2",
    // while exactly three get no suffix.
    for (const auto& c : cases) EXPECT_EQ(FileTypeFilters::extensionsSummary(c.extensions), c.summary) << c.summary;
}

TEST(RelativeTimeText, NamedForms) {
    // A fixed present keeps the expected texts independent of the clock.
    const QDateTime now = QDateTime::fromSecsSinceEpoch(2000000000, Qt::UTC);
    const struct {
        qint64 secondsAgo;
        const char* text;
    } cases[] = {
        {0, "now"},          {-30, "now"},          {1, "1 second ago"},     {45, "45 seconds ago"},
        {60, "1 minute ago"}, {5 * 60 + 59, "5 minutes ago"}, {3600, "1 hour ago"}, {23 * 3600, "23 hours ago"},
        {86400, "yesterday"}, {2 * 86400 - 1, "yesterday"},   {3 * 86400, "3 days ago"}, {7 * 86400, "last week"},
        {15 * 86400, "2 weeks ago"}, {35 * 86400, "last month"}, {100 * 86400, "3 months ago"},
        {400 * 86400, "last year"},  {800 * 86400, "2 years ago"},
    };
    // Units are whole elapsed spans, rounded down: 359 seconds is 5 minutes, and one second short
    // of two days is still "yesterday". A date 30 seconds in the future reads "now" instead of a
    // negative time.
    for (const auto& c : cases) EXPECT_EQ(relativeTimeText(now.addSecs(-c.secondsAgo), now), c.text) << c.secondsAgo;
}

TEST(FolderDepths, KeyIsTheStoredPathAndValuesStayWithinOneToTwenty) {
    FinderConfig finder;
    // The first two entries are two spellings of one folder, so the checks below can tell which of
    // them supplies the key for its depth.
    finder.folderShortcuts = {folderShortcut("a", 1, "~/Projects"), folderShortcut("b", 2, "/home/alice/Projects"),
                              folderShortcut("c", 3, "/srv/data")};
    finder.folderDepths.clear();
    const QString root = "/home/alice/Projects";

    // No entry: 5; the first shortcut naming the folder ("~/Projects") owns the key.
    EXPECT_EQ(FolderDepths::current(finder, root, home), 5);
    EXPECT_EQ(FolderDepths::shortcutPath(finder, root, home), QStringLiteral("~/Projects"));
    ASSERT_TRUE(FolderDepths::step(finder, root, home, +1));
    // The default 5 plus 1 is written under the shortcut's own text, "~/Projects", and no second
    // entry appears for the absolute path.
    EXPECT_EQ(finder.folderDepths, (QMap<QString, qint64>{{"~/Projects", 6}}));

    // Going up is capped at 20 and going down stops at 1, but a large stored value is not pulled
    // into range on the way down: 50 up gives 20, 50 down gives 49. From 0, both directions give
    // 1.
    const struct {
        qint64 stored;
        int direction;
        qint64 written;
    } steps[] = {{50, +1, 20}, {50, -1, 49}, {0, +1, 1}, {0, -1, 1}, {1, -1, 1}, {20, +1, 20}, {5, -1, 4}};
    for (const auto& s : steps) {
        finder.folderDepths["/srv/data"] = s.stored;
        EXPECT_EQ(FolderDepths::current(finder, "/srv/data", home), s.stored) << "shown as stored";
        ASSERT_TRUE(FolderDepths::step(finder, "/srv/data", home, s.direction));
        EXPECT_EQ(finder.folderDepths["/srv/data"], s.written) << s.stored << " " << s.direction;
    }

    // Only an exact expansion counts: a subfolder or a trailing slash names no shortcut.
    const FinderConfig before = finder;
    EXPECT_FALSE(FolderDepths::step(finder, "/home/alice/Projects/app", home, +1));
    EXPECT_FALSE(FolderDepths::step(finder, "/srv/data/", home, +1));
    // "/srv/data" holds 4 after the last step above, so reading 5 here shows that the trailing
    // slash missed that entry and the default was used.
    EXPECT_EQ(FolderDepths::current(finder, "/srv/data/", home), 5);
    EXPECT_EQ(finder, before);
}

TEST(IndexStatusState, AssignsOnlyWhatDiffers) {
    IndexStatusState state;
    const QList<FileIndexDirectoryStat> two{{"/a/src", 0}, {"/b/src", 0}};
    const QDateTime t = QDateTime::fromSecsSinceEpoch(2000000000, Qt::UTC);
    // The plain names are the inputs of apply; those ending in an underscore are the change flags
    // expected in return.
    struct Step {
        const char* label;
        QList<FileIndexDirectoryStat> stats;
        QSet<QString> scanning;
        bool indexing;
        std::optional<QDateTime> updated;
        bool stats_, scanning_, indexing_, updated_;
    };
    // In "first root walked" the count goes from 0 to 3 and the scanning set empties while the
    // pass is still running, so two flags are set. "other order" holds equal entries in another
    // order and still counts as a change, because the list is compared in sequence.
    const Step steps[] = {
        {"nothing new", {}, {}, false, std::nullopt, false, false, false, false},
        {"pass starts", two, {"src"}, true, std::nullopt, true, true, true, false},
        {"same again", two, {"src"}, true, std::nullopt, false, false, false, false},
        {"first root walked", {{"/a/src", 3}, {"/b/src", 0}}, {}, true, std::nullopt, true, true, false, false},
        {"pass ends", {{"/a/src", 3}, {"/b/src", 4}}, {}, false, t, true, false, true, true},
        {"other order", {{"/b/src", 4}, {"/a/src", 3}}, {}, false, t, true, false, false, false},
        {"date only", {{"/b/src", 4}, {"/a/src", 3}}, {}, false, t.addSecs(1), false, false, false, true},
    };
    for (const Step& s : steps) {
        const IndexStatusState::Changes c = state.apply(s.stats, s.scanning, s.indexing, s.updated);
        EXPECT_EQ(c.stats, s.stats_) << s.label;
        EXPECT_EQ(c.scanning, s.scanning_) << s.label;
        EXPECT_EQ(c.indexing, s.indexing_) << s.label;
        EXPECT_EQ(c.updated, s.updated_) << s.label;
    }
}

TEST(IndexStatusState, TextsAndSubfolderStyles) {
    IndexStatusState state;
    const QDateTime now = QDateTime::fromSecsSinceEpoch(2000000000, Qt::UTC);
    EXPECT_FALSE(state.showsRoots());
    // With no running pass and no update date there is nothing to say, so the text is absent
    // rather than empty.
    EXPECT_EQ(state.statusText(now), std::nullopt);
    // A date is present as well, but the running pass takes precedence in the status text; the
    // date shows once indexing is false.
    state.apply({}, {}, true, now.addSecs(-300));
    EXPECT_TRUE(state.showsRoots()) << "a running rebuild shows the (empty) list, not the empty text";
    EXPECT_EQ(state.statusText(now), QStringLiteral("Updating…"));
    state.apply({}, {}, false, now.addSecs(-300));
    EXPECT_EQ(state.statusText(now), QStringLiteral("Updated 5 minutes ago"));

    // Two roots named src: the name in the scanning set marks both.
    state.apply({{"/a/src", 0}, {"/b/src", 7}}, {"src"}, true, std::nullopt);
    // The set holds bare folder names, not paths, so "/a/src" and "/b/src" cannot be told apart
    // while either is being scanned.
    EXPECT_TRUE(state.isScanning(state.stats[0]));
    EXPECT_TRUE(state.isScanning(state.stats[1]));
    // "Scanning…" replaces only a count of zero.
    EXPECT_EQ(IndexStatusText::count(0, true), "Scanning…");
    EXPECT_EQ(IndexStatusText::count(7, true), "7 files") << "a previous count stays while scanning";
    EXPECT_EQ(IndexStatusText::count(0, false), "0 files");

    // The three flags of an item are, in order, indexed, excluded and manual, as the expected
    // badges show.
    const struct {
        FileIndexSubdirectory item;
        const char* icon;
        std::optional<QString> badge;
    } styles[] = {
        {{"/r/a", 1, true, true, true}, "folder.badge.minus", QStringLiteral("manual excluded")},
        {{"/r/a", 1, true, true, false}, "folder.badge.minus", QStringLiteral("excluded")},  // excluded wins over indexed
        {{"/r/a", 1, true, false, false}, "folder.fill.badge.plus", QStringLiteral("indexed")},
        {{"/r/a", 1, false, false, true}, "folder", std::nullopt},                          // manual alone is not excluded
    };
    for (const auto& s : styles) {
        const SubdirStyle style = SubdirStyle::of(s.item);
        EXPECT_EQ(style.icon, s.icon);
        EXPECT_EQ(style.badge, s.badge);
    }
    // Colours are resolved for one appearance before they are compared. A manual exclusion is
    // orange, any other exclusion red.
    EXPECT_EQ(SubdirStyle::of({"/r/a", 1, false, true, true}).color.resolve(QNAppearance::dark),
              QNSystemColors::orange.resolve(QNAppearance::dark));
    EXPECT_EQ(SubdirStyle::of({"/r/a", 1, false, true, false}).color.resolve(QNAppearance::dark),
              QNSystemColors::red.resolve(QNAppearance::dark));
    // Depth 1 starts at 34 and each further level adds 14, so depth 4 gives 34 + 3 × 14 = 76.
    for (const auto& [depth, indent] : {std::pair{1, 34}, {2, 48}, {3, 62}, {4, 76}}) EXPECT_EQ(SubdirStyle::indent(depth), indent);
}
