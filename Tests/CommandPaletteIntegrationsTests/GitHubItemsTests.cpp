/*
 * Tests how the GitHub module finds local clones and turns repositories into palette items. Clones
 * are faked on disk as folders holding a `.git/config`, and a module with stubbed dependencies
 * scans them during a refresh. The item tests then read titles, subtitles, ids and actions from
 * that module. The clone tests call the static functions directly, from reading one remote
 * address, through finding the origin of one folder, to scanning whole project folders.
 */
#include "CommandPalette/Integrations/GitHubModule.h"

#include "Support/TestFolders.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

GitHubAPIRepo repo(const QString& name, std::optional<QString> language, int stars, bool fork, bool isPrivate,
                   std::optional<QString> description = std::nullopt) {
    // The id is the same for each repository, which is why the items below are all expected to be
    // "github.repo.7".
    GitHubAPIRepo r;
    r.id = 7;
    r.fullName = name;
    r.htmlUrl = QStringLiteral("https://github.com/") + name;
    r.language = language;
    r.stargazersCount = stars;
    r.fork = fork;
    r.isPrivate = isPrivate;
    r.description = description;
    return r;
}

// A working copy at `path` whose origin is `url` (no origin when empty).
void makeClone(const QString& path, const QString& url) {
    // Creates missing parents and accepts folders that exist, so clones can be nested inside one
    // another. Git itself is not run: the configuration file is all that is written.
    QDir().mkpath(path + QStringLiteral("/.git"));
    writeFileBytes(path + QStringLiteral("/.git/config"),
                   url.isEmpty() ? QByteArray("[core]\n\tbare = false\n")
                                 : QByteArray("[core]\n\tbare = false\n[remote \"origin\"]\n\turl = ") + url.toUtf8() + "\n");
}

// A module whose local clones come from `folders`, scanned by a refresh without a token.
struct ScannedModule {
    // Declared before `module` because the module's initializer asks it for the cache file path;
    // it is also destroyed after the module.
    QTemporaryDir cache;
    GitHubModule module;
    explicit ScannedModule(QStringList folders)
        : module([&] {
              GitHubModule::Dependencies d;
              d.now = [] { return QDateTime::currentDateTimeUtc(); };
              d.tokenProvider = [] { return std::nullopt; };
              // Never calls back, so the refresh has to finish by the path without a token.
              d.repoFetcher = [](const QString&, QObject*, std::function<void(GitHubModule::FetchResult)>) {};
              d.cacheFile = cache.filePath(QStringLiteral("github-repos.json"));
              return d;
          }()) {
        module.apply(GitHubConfig{.projectDirectories = folders});
        bool done = false;
        // Set before the refresh starts, so that a completion reported during the call itself is
        // not missed.
        module.onFetchComplete = [&done](const GitHubModule::FetchOutcome&) { done = true; };
        module.refreshRepos();
        waitUntil([&] { return done; });
        // The handler refers to the local `done`, which ends with this constructor; a later
        // refresh would otherwise write to a dead variable.
        module.onFetchComplete = nullptr;
    }
};

TEST(GitHubItems, SubtitleShowsTheDescriptionOnlyWhenNothingElseApplies) {
    QTemporaryDir tree;
    // The origin is in lower case while the first case asks for "Owner/Tool", so its "local clone"
    // part also shows that letter case is ignored.
    makeClone(tree.filePath(QStringLiteral("tool")), QStringLiteral("git@github.com:owner/tool.git"));
    ScannedModule scanned({tree.path()});
    const GitHubModule& m = scanned.module;
    struct Case {
        GitHubAPIRepo repo;
        std::optional<QString> subtitle;
        QString icon;
    };
    // The parts are joined in a fixed order, and zero stars add nothing. An empty language adds no
    // text but still keeps the description out, so that case ends with no subtitle, unlike the one
    // where the language is absent.
    const Case cases[] = {
        {repo("Owner/Tool", "Go", 3, false, true), QStringLiteral("Go · ★ 3 · private · local clone"), "lock.circle"},
        {repo("a/b", std::nullopt, 0, false, false, "Command-line tools"), QStringLiteral("Command-line tools"),
         "chevron.left.forwardslash.chevron.right"},
        {repo("a/b", std::nullopt, 0, false, false), std::nullopt, "chevron.left.forwardslash.chevron.right"},
        {repo("a/b", "Go", 0, false, false, "Not shown"), QStringLiteral("Go"), "chevron.left.forwardslash.chevron.right"},
        {repo("a/b", "", 0, false, false, "Not shown"), std::nullopt, "chevron.left.forwardslash.chevron.right"},
        {repo("a/b", std::nullopt, 12, true, false), QStringLiteral("★ 12 · fork"), "chevron.left.forwardslash.chevron.right"},
    };
    for (const Case& c : cases) {
        const CommandItem item = m.makeItem(c.repo);
        EXPECT_EQ(item.subtitle, c.subtitle) << c.repo.fullName.toStdString();
        EXPECT_EQ(item.iconSystemName, c.icon);
        EXPECT_EQ(item.id, "github.repo.7");
        EXPECT_EQ(item.title, c.repo.fullName);
        EXPECT_EQ(item.actionId, "github.open.https://github.com/" + c.repo.fullName);
        EXPECT_EQ(item.category, CommandItem::Category::web);
        EXPECT_EQ(item.moduleId, "github");
    }
}

TEST(GitHubItems, WithoutRepositoriesTheSortedClonesAreListed) {
    QTemporaryDir tree;
    // Made in reverse order, so that a listing in order of creation would be less likely to pass
    // by chance.
    makeClone(tree.filePath(QStringLiteral("b-repo")), QStringLiteral("https://github.com/me/b-repo.git"));
    makeClone(tree.filePath(QStringLiteral("a-repo")), QStringLiteral("https://github.com/me/a-repo.git"));
    ScannedModule scanned({tree.path()});
    const QList<CommandItem> items = scanned.module.commandPaletteItems();
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items[0].title, "me/a-repo");
    EXPECT_EQ(items[1].title, "me/b-repo");
    EXPECT_EQ(items[0].id, "github.local.me/a-repo");
    EXPECT_EQ(items[0].subtitle, "local clone");
    EXPECT_EQ(items[0].actionId, "github.open.https://github.com/me/a-repo");

    // A project folder that does not exist gives an empty list, not an error.
    ScannedModule empty({tree.filePath(QStringLiteral("missing"))});
    EXPECT_TRUE(empty.module.commandPaletteItems().isEmpty());
}

TEST(GitHubItems, SubCommandsDependOnALocalCloneFoundInAnyLetterCase) {
    QTemporaryDir tree;
    const QString clone = tree.filePath(QStringLiteral("repo"));
    makeClone(clone, QStringLiteral("git@github.com:owner/repo.git"));
    ScannedModule scanned({tree.path()});
    const GitHubModule& m = scanned.module;

    // The path comes back as it is on disk, whatever the letter case of the name asked for.
    EXPECT_EQ(m.localPath(QStringLiteral("OWNER/Repo")), clone);
    EXPECT_TRUE(m.hasLocalClone(QStringLiteral("Owner/REPO")));
    EXPECT_FALSE(m.hasLocalClone(QStringLiteral("owner/other")));

    // The clone is found through its lower-case name, but ids, web addresses and subtitles keep
    // the spelling passed in: "Pull latest changes for Repo", although the folder is "repo".
    const QList<CommandItem> withClone = m.subCommands(QStringLiteral("Owner/Repo"));
    const QStringList expectedTitles{"Open local folder", "Open on GitHub", "Git Pull", "Git Push", "Git Commit & Push",
                                     "Open in Terminal", "Copy repo URL"};
    ASSERT_EQ(withClone.size(), 7);
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(withClone[i].title, expectedTitles[i]);
        // The hint follows the position in the list, from Ctrl+1 to Ctrl+7.
        EXPECT_EQ(withClone[i].shortcutHint, QStringLiteral("Ctrl+%1").arg(i + 1));
        EXPECT_TRUE(withClone[i].id.endsWith(".Owner/Repo")) << withClone[i].id.toStdString();
    }
    EXPECT_EQ(withClone[0].actionId, "github.open-local." + clone);
    EXPECT_EQ(withClone[1].actionId, "github.open.https://github.com/Owner/Repo");
    EXPECT_EQ(withClone[2].subtitle, "Pull latest changes for Repo");
    EXPECT_EQ(withClone[4].actionId, "github.commit." + clone);
    EXPECT_EQ(withClone[5].actionId, "github.terminal." + clone);
    EXPECT_EQ(withClone[6].actionId, "github.copyurl.https://github.com/Owner/Repo");

    // Without a clone the commands that need a folder drop out and the rest are numbered anew:
    // copying the address moves from Ctrl+7 to Ctrl+2.
    const QList<CommandItem> remoteOnly = m.subCommands(QStringLiteral("Owner/Other"));
    ASSERT_EQ(remoteOnly.size(), 2);
    EXPECT_EQ(remoteOnly[0].title, "Open on GitHub");
    EXPECT_EQ(remoteOnly[0].shortcutHint, "Ctrl+1");
    EXPECT_EQ(remoteOnly[1].title, "Copy repo URL");
    EXPECT_EQ(remoteOnly[1].shortcutHint, "Ctrl+2");
}

TEST(GitHubClones, FullNameFromRemoteForms) {
    // The web form needs both owner and name, whereas the form with a colon passes on what follows
    // it, even a lone "Owner". Further path parts, a doubled slash and the ".git" ending are
    // dropped. The host is compared with its letter case, so "GITHUB.COM" gives nothing.
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"https://github.com/Owner/Repo.git", QStringLiteral("Owner/Repo")},
        {"git@github.com:Owner/Repo.git", QStringLiteral("Owner/Repo")},
        {"ssh://git@github.com/Owner/Repo", QStringLiteral("Owner/Repo")},
        {"https://github.com/Owner", std::nullopt},
        {"git@github.com:Owner", QStringLiteral("Owner")},
        {"https://github.com/Owner/Repo/tree/main", QStringLiteral("Owner/Repo")},
        {"https://gitlab.com/Owner/Repo.git", std::nullopt},
        {"https://GITHUB.COM/Owner/Repo", std::nullopt},
        {"https://github.com//Owner/Repo", QStringLiteral("Owner/Repo")},
    };
    for (const auto& [url, expected] : cases) EXPECT_EQ(GitHubModule::githubFullName(QString::fromUtf8(url)), expected) << url;
}

TEST(GitHubClones, OriginURLFromTheConfigurationFile) {
    // Section and key names match in any letter case, with spaces around "=" and Windows line
    // endings accepted. A section ends at the next header, so the address under "upstream" is not
    // taken for an empty "origin". The first address in the section wins over a later "x". The
    // header's inner spacing must be exact: two spaces after "remote" make it a different section.
    const std::pair<const char*, std::optional<QString>> cases[] = {
        {"[remote \"origin\"]\n\turl   =   git@github.com:o/r.git\n", QStringLiteral("git@github.com:o/r.git")},
        {"[Remote \"Origin\"]\r\n  fetch = +refs/*\r\n  URL=https://github.com/o/r\r\n", QStringLiteral("https://github.com/o/r")},
        {"[remote \"origin\"]\n[remote \"upstream\"]\nurl = https://github.com/u/r\n", std::nullopt},
        {"[remote \"upstream\"]\nurl = https://github.com/u/r\n[remote \"origin\"]\nurl = https://github.com/o/r\nurl = x\n",
         QStringLiteral("https://github.com/o/r")},
        {"[remote  \"origin\"]\nurl = https://github.com/o/r\n", std::nullopt},
        {"[core]\nurl = https://github.com/o/r\n", std::nullopt},
    };
    for (const auto& [config, expected] : cases) {
        QTemporaryDir repo;
        QDir().mkpath(repo.filePath(QStringLiteral(".git")));
        writeFileBytes(repo.filePath(QStringLiteral(".git/config")), config);
        EXPECT_EQ(GitHubModule::originRemoteURL(repo.path()), expected) << config;
    }
}

TEST(GitHubClones, AWorktreeReadsTheMainCopysConfigurationThroughCommondir) {
    QTemporaryDir tree;
    const QString main = tree.filePath(QStringLiteral("main"));
    makeClone(main, QStringLiteral("git@github.com:owner/main.git"));
    QDir().mkpath(main + QStringLiteral("/.git/worktrees/feature"));
    // Taken from `.git/worktrees/feature`, "../.." leads back to the main copy's `.git`, where the
    // configuration with the origin lies.
    writeFileBytes(main + QStringLiteral("/.git/worktrees/feature/commondir"), "../..\n");
    const QString worktree = tree.filePath(QStringLiteral("feature"));
    QDir().mkpath(worktree);
    // In a worktree `.git` is a file, not a folder, and its "gitdir:" line names the real git
    // folder.
    writeFileBytes(worktree + QStringLiteral("/.git"), "gitdir: " + main.toUtf8() + "/.git/worktrees/feature\n");
    EXPECT_EQ(GitHubModule::originRemoteURL(worktree), "git@github.com:owner/main.git");

    // A relative git folder without commondir (a submodule) has its own configuration.
    const QString sub = tree.filePath(QStringLiteral("outer/sub"));
    QDir().mkpath(sub);
    QDir().mkpath(tree.filePath(QStringLiteral("outer/.git/modules/sub")));
    writeFileBytes(tree.filePath(QStringLiteral("outer/.git/modules/sub/config")), "[remote \"origin\"]\nurl = https://github.com/o/sub\n");
    // The relative path starts from the folder holding this file: from `outer/sub` it leads to
    // `outer/.git/modules/sub`. There is no line break at the end here, unlike the worktree's file
    // above.
    writeFileBytes(sub + QStringLiteral("/.git"), "gitdir: ../.git/modules/sub");
    EXPECT_EQ(GitHubModule::originRemoteURL(sub), "https://github.com/o/sub");

    // A `.git` file that names no git folder gives no origin.
    writeFileBytes(sub + QStringLiteral("/.git"), " : ");
    EXPECT_EQ(GitHubModule::originRemoteURL(sub), std::nullopt);
}

TEST(GitHubClones, TheScanStopsAtDepthFourAndSkipsBuildFolders) {
    QTemporaryDir tree;
    const QString root = tree.path();
    // Depth counts from the project folder: a, b and c are 1 to 3, so this clone is at 4 and is
    // found. The next one has d at 4 and lies at 5, out of reach.
    makeClone(root + QStringLiteral("/a/b/c/depth4"), QStringLiteral("https://github.com/me/depth4"));
    makeClone(root + QStringLiteral("/a/b/c/d/depth5"), QStringLiteral("https://github.com/me/depth5"));
    // Build folders are passed over at whatever level they occur here, at the top and below `x`; a
    // folder with a leading dot is entered like others.
    makeClone(root + QStringLiteral("/node_modules/hidden"), QStringLiteral("https://github.com/me/in-node-modules"));
    makeClone(root + QStringLiteral("/x/build/hidden"), QStringLiteral("https://github.com/me/in-build"));
    makeClone(root + QStringLiteral("/.dot/visible"), QStringLiteral("https://github.com/me/dot"));
    // A copy whose origin is elsewhere is entered; one on GitHub is not.
    makeClone(root + QStringLiteral("/gitlab"), QStringLiteral("https://gitlab.com/me/outer"));
    makeClone(root + QStringLiteral("/gitlab/inner"), QStringLiteral("https://github.com/me/inner"));
    makeClone(root + QStringLiteral("/outer"), QStringLiteral("https://github.com/me/outer"));
    makeClone(root + QStringLiteral("/outer/nested"), QStringLiteral("https://github.com/me/nested"));
    // The configured folder itself is never a clone.
    makeClone(root, QStringLiteral("https://github.com/me/root"));

    // The root's own GitHub origin neither adds "me/root" nor stops the scan, although the same
    // origin on a subfolder such as `outer` would end the search there.
    const QMap<QString, QString> found = GitHubModule::discoverLocalRepos({root});
    EXPECT_EQ(found.value("me/depth4"), root + "/a/b/c/depth4");
    EXPECT_EQ(found.value("me/dot"), root + "/.dot/visible");
    EXPECT_EQ(found.value("me/inner"), root + "/gitlab/inner");
    EXPECT_EQ(found.value("me/outer"), root + "/outer");
    // Comparing all keys proves what is absent: the clone at depth 5, those in build folders, the
    // nested one and the root. `QMap` returns its keys sorted, so the order is fixed.
    EXPECT_EQ(found.keys(), (QStringList{"me/depth4", "me/dot", "me/inner", "me/outer"}));
}

TEST(GitHubClones, LaterProjectFoldersWinAndTildeMeansHome) {
    QTemporaryDir first, second;
    makeClone(first.filePath(QStringLiteral("Repo")), QStringLiteral("git@github.com:Me/Repo.git"));
    makeClone(second.filePath(QStringLiteral("repo-copy")), QStringLiteral("https://github.com/me/repo"));
    // Names are stored in lower case, so "Me/Repo" and "me/repo" share one key and the second
    // folder's path replaces the first. The nonexistent folder adds nothing and does not disturb
    // the others.
    const auto found = GitHubModule::discoverLocalRepos({first.path(), second.path(), QStringLiteral("/nonexistent/folder")});
    EXPECT_EQ(found.value("me/repo"), second.filePath(QStringLiteral("repo-copy")));

    QTemporaryDir home;
    // The variable belongs to the whole process, so the old value is kept and put back right after
    // the scan, before other tests can see the temporary home.
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    makeClone(home.filePath(QStringLiteral("Projects/tool")), QStringLiteral("https://github.com/me/tool"));
    const auto inHome = GitHubModule::discoverLocalRepos({QStringLiteral("~/Projects")});
    qputenv("HOME", oldHome);
    EXPECT_EQ(inHome.value("me/tool"), home.filePath(QStringLiteral("Projects/tool")));
}

} // namespace
