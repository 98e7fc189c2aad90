// The GitHub settings pane offscreen against a fake GitHub API on 127.0.0.1: the token kept in the keyring,
// the connection row through a refresh, the clone folders and the quick action pages.
#include "CommandPalette/Integrations/GitHubModule.h"
#include "Halden/Settings/Integrations/GitHubPane.h"
#include "Halden/Settings/Integrations/GitHubPaneModel.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Services/KeychainManager.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Progress/QNSpinner.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsTextInputs.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"
#include "HaldenCore/UI/Theme/QNTokens.h"
#include "Platform/PlatformRegistry.h"
#include "Support/ExpectedLog.h"
#include "Support/FakeHTTPServer.h"
#include "Support/FakeSecretStore.h"
#include "Support/SecretWait.h"
#include "Support/TestFolders.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Given to the pane in place of the real home folder, so the "~" forms expected below are the same
// on every machine. The tests only compare paths with it.
const QString home = QStringLiteral("/home/anna");

// Builds the body of one repository page, numbered from 1: repos(2) lists me/repo-1 and me/repo-2,
// and repos(0) gives "[]".
QByteArray repos(int count) {
    QJsonArray array;
    for (int i = 1; i <= count; ++i)
        array.append(QJsonObject{{"id", i}, {"full_name", QStringLiteral("me/repo-%1").arg(i)}, {"description", QJsonValue::Null},
                                 {"html_url", QStringLiteral("https://github.com/me/repo-%1").arg(i)}, {"private", false},
                                 {"language", "C++"}, {"stargazers_count", 0}, {"fork", false}, {"owner", QJsonObject{}}});
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// Holds a pane with all it depends on. Members are destroyed in reverse order of declaration, so
// the pane and module, whose callbacks point back into the fixture, must stay declared after the
// server, the folders and the configuration they use.
struct GitHubPaneFixture {
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    std::shared_ptr<FakeSecretStore> store = std::make_shared<FakeSecretStore>();
    FakeHTTPServer server;
    QTemporaryDir cache;
    // Stays null when the fixture is made without a module; tests that use it directly need
    // withModule to be true.
    std::shared_ptr<GitHubModule> module;
    // The folder panel: what it answers next, and what it was asked.
    QList<std::optional<QString>> answers;
    // One pair per opened panel: the prompt, then the start folder.
    QList<QPair<QString, QString>> asked;
    std::unique_ptr<GitHubPane> pane;

    // Where the module fetches from (none: the fake server) and how long it waits for each page.
    std::optional<QUrl> apiBase;
    // Read when a fetch starts, as is apiBase, so a test can change both after the fixture is
    // built and before it clicks.
    int pageTimeoutMs = 3000;

    // The order matters: the secret store is registered before a token is saved, and the token is
    // saved before the pane is shown, because showing the pane starts the keyring read. The
    // constructor returns only after that read is over, so a test starts from a settled button and
    // placeholder.
    explicit GitHubPaneFixture(bool withModule = true, std::optional<QString> storedToken = std::nullopt) {
        PlatformRegistry::shared().set<SecretStore>(store);
        if (storedToken) KeychainManager::shared().saveKey(*storedToken, GitHubModule::tokenAccount);
        // Starts with an empty folder list, so counts come from the fake server alone unless a
        // test adds folders.
        config.updateConfig([](HaldenConfig& c) { c.github.projectDirectories = {}; });
        if (withModule) {
            GitHubModule::Dependencies d = GitHubModule::Dependencies::standard();
            // Keeps the real paging and error handling of fetchAllRepos and swaps only the address
            // and the timeout. It captures the fixture, which therefore has to outlive any running
            // fetch.
            d.repoFetcher = [this](const QString& token, QObject* context, std::function<void(GitHubModule::FetchResult)> done) {
                GitHubModule::fetchAllRepos(token, apiBase.value_or(server.url()), pageTimeoutMs, context, std::move(done));
            };
            // A cache file per fixture keeps the count of one case from showing up in the next.
            d.cacheFile = cache.filePath(QStringLiteral("github-repos.json"));
            module = std::make_shared<GitHubModule>(d);
            module->apply(GitHubConfig{.projectDirectories = {}});
        }
        // Stands in for the folder dialog. It records the question first, then takes the next
        // queued answer; an empty queue answers like a cancelled dialog.
        FolderChooser chooser = [this](const QString& prompt, const QString& start) -> std::optional<QString> {
            asked.append({prompt, start});
            return answers.isEmpty() ? std::nullopt : answers.takeFirst();
        };
        pane = std::make_unique<GitHubPane>(config, module, chooser, home);
        pane->show();
        waitForKeyring();
    }
    // The stored token is asked off the main thread when the pane is shown.
    void waitForKeyring() { EXPECT_TRUE(waitUntil([&] { return !pane->isReadingKeyring(); })); }
    // The pane goes first, while the module and store it uses still exist. A running fetch is then
    // waited for, since its callback reads the fixture and its server. The secret store is
    // unregistered last, so the next fixture can set its own.
    ~GitHubPaneFixture() {
        pane.reset();
        if (module) waitUntil([&] { return !module->isFetching(); }, 8000);
        PlatformRegistry::shared().reset<SecretStore>();
    }
    void serve(int count, int delayMs = 0) {
        FakeHTTPServer::Reply reply{200, repos(count)};
        reply.delayMs = delayMs;
        // The empty second reply ends the list if the fetch asks for another page. The delay
        // applies to the first reply only.
        server.script("GET", "/user/repos", {reply, {200, "[]"}});
    }
    // Sends the text as key presses, so the pane reacts as it does to a user. An empty string
    // sends none.
    void type(const QString& text) { QTest::keyClicks(pane->tokenField()->field(), text); }
    QNSettingsAccentButton* button() const { return pane->connectionRow()->button(); }
    QString status() const { return pane->connectionRow()->statusText(); }
    QString icon() const { return pane->connectionRow()->icon()->name(); }
    QColor iconColour() const { return pane->connectionRow()->icon()->resolvedColor(); }
    // Resolves the token against the icon itself, so the expected and the actual colour come from
    // the same widget's theme.
    QColor colour(const QNColorToken& token) const { return token(pane->connectionRow()->icon()); }
    // After the writes asked for before.
    std::optional<QString> storedToken() const {
        return awaitSecret([](QObject* c, auto done) { KeychainManager::shared().readKeyLater(GitHubModule::tokenAccount, c, done); });
    }
    // Watches the pane and not the module, so the row has its final text when this returns true.
    // After eight seconds it gives up and returns false.
    bool waitForRefresh() { return waitUntil([&] { return !pane->isFetching(); }, 8000); }
    // Reads the configuration, not the rows, so a test sees what was really written.
    QStringList folders() const { return config.config().github.projectDirectories; }
};

TEST(GitHubPaneModel, TokensAreTrimmedOfBlanksAndLineBreaks) {
    // Only the ends are trimmed: the blank inside "ghp a" stays. Text with nothing but blanks
    // gives nullopt, meaning there is no token to save.
    const std::pair<QString, std::optional<QString>> cases[] = {
        {"ghp_abc", "ghp_abc"},
        {"  ghp_abc \n", "ghp_abc"},
        {"\tghp_abc\r\n", "ghp_abc"},
        {"ghp a", "ghp a"},
        {"", std::nullopt},
        {" \n\t ", std::nullopt},
    };
    for (const auto& [typed, stored] : cases) EXPECT_EQ(TokenConnectionModel::tokenToSave(typed), stored) << typed.toStdString();
}

TEST(GitHubPane, ConnectionButtonAndRowBeforeAnyTest) {
    struct Case {
        const char* label;
        bool withModule;
        std::optional<QString> stored;
        QString typed;
        const char* title;
        bool enabled;
    };
    // The title follows the raw text of the field, so three spaces already give "Save & Test"
    // although they hold no token. The button needs a module and, besides that, either a stored
    // token or some typed text.
    const Case cases[] = {
        {"no module", false, std::nullopt, "", "Test", false},
        {"no module, typed token", false, std::nullopt, "ghp_x", "Save & Test", false},
        {"no token stored, empty field", true, std::nullopt, "", "Test", false},
        {"stored token, empty field", true, QStringLiteral("ghp_stored"), "", "Test", true},
        {"typed token", true, std::nullopt, "ghp_new", "Save & Test", true},
        {"spaces only", true, std::nullopt, "   ", "Save & Test", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets its own fixture, so a token stored for one is gone in the next.
        GitHubPaneFixture f(c.withModule, c.stored);
        f.type(c.typed);
        EXPECT_EQ(f.button()->text(), QString::fromUtf8(c.title));
        EXPECT_EQ(f.button()->isEnabled(), c.enabled);
        EXPECT_EQ(f.status(), "Not tested yet");
        EXPECT_EQ(f.icon(), "network");
        EXPECT_EQ(f.iconColour(), f.colour(QNSystemColors::orange));
        // A stored token is never shown; the placeholder tells it is there.
        EXPECT_EQ(f.pane->tokenField()->text(), c.typed);
        EXPECT_EQ(f.pane->tokenField()->field()->placeholder(),
                  c.stored ? TokenConnectionModel::savedPlaceholder : GitHubPaneModel::emptyPlaceholder);
    }
}

TEST(GitHubPane, WithoutModuleReturnDoesNothing) {
    GitHubPaneFixture f(false);
    f.type("ghp_abc");
    // Return is a second way to start the test and does not pass through the disabled button. The
    // typed text must stay, since it was saved nowhere.
    QTest::keyClick(f.pane->tokenField()->field(), Qt::Key_Return);
    EXPECT_FALSE(f.pane->isFetching());
    EXPECT_EQ(f.pane->tokenField()->text(), "ghp_abc");
    EXPECT_EQ(f.storedToken(), std::nullopt);
    EXPECT_EQ(f.status(), "Not tested yet");
}

TEST(GitHubPane, SaveAndTestStoresTheTrimmedTokenThenShowsTheCount) {
    struct Case {
        const char* label;
        int repos;
        const char* status;
        const char* icon;
        QNColorToken colour;
    };
    // A refresh that succeeds but lists nothing keeps the orange network icon of the untested row;
    // green needs at least one repository.
    const Case cases[] = {
        {"twelve", 12, "✓ 12 repositories cached", "checkmark.circle.fill", QNSystemColors::green},
        {"none", 0, "No repositories found. Check the token.", "network", QNSystemColors::orange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        GitHubPaneFixture f;
        // The delay holds the refresh open long enough to check the row in its busy state before
        // the reply arrives.
        f.serve(c.repos, 300);
        f.pane->tokenField()->field()->insert(QStringLiteral("  ghp_abc123 \n"));
        QTest::mouseClick(f.button(), Qt::LeftButton);
        // Stored before the test, the field emptied at once; the row shows the refresh.
        EXPECT_EQ(f.storedToken(), "ghp_abc123");
        EXPECT_EQ(f.pane->tokenField()->text(), "");
        EXPECT_EQ(f.pane->tokenField()->field()->placeholder(), "Saved in the keyring");
        EXPECT_EQ(f.status(), "Refreshing repositories…");
        EXPECT_TRUE(f.pane->connectionRow()->spinner()->isVisible());
        // The button is off while a refresh runs, although a token is stored by now.
        EXPECT_FALSE(f.button()->isEnabled());
        ASSERT_TRUE(f.waitForRefresh());
        EXPECT_EQ(f.status(), QString::fromUtf8(c.status));
        EXPECT_EQ(f.icon(), c.icon);
        EXPECT_EQ(f.iconColour(), f.colour(c.colour));
        EXPECT_FALSE(f.pane->connectionRow()->spinner()->isVisible());
        // The field is empty again, so the title falls back to "Test"; the token just saved keeps
        // the button enabled.
        EXPECT_EQ(f.button()->text(), "Test");
        EXPECT_TRUE(f.button()->isEnabled());
        // Kept whatever the test found.
        EXPECT_EQ(f.storedToken(), "ghp_abc123");
        ASSERT_FALSE(f.server.requests("/user/repos").isEmpty());
        // The blanks and the line break around the typed token must not reach the request header
        // either.
        EXPECT_EQ(f.server.requests("/user/repos").first().authorization, "Bearer ghp_abc123");
    }
}

// A test that finds nothing because the fetch failed says why it failed, and only that; the token is blamed only
// when the server refused it. With local clones listed the failure is said too, then what is still listed.
TEST(GitHubPane, AFailedTestSaysWhyNothingWasFound) {
    // Taken once, before the cases, because the expected message has to name the same port that
    // the fetch tries.
    const QUrl gone = FakeHTTPServer::unservedURL();
    struct Case {
        const char* label;
        // Runs on the finished fixture just before the click, to script the server's reply or
        // point the fetch elsewhere.
        std::function<void(GitHubPaneFixture&)> arrange;
        // The text common to the log and the row. The advice to check the token belongs to the row
        // alone, so cases with that advice also fill in status.
        QString reason;
        QString status = {}; // empty: the reason alone
    };
    const Case cases[] = {
        {"token refused", [](GitHubPaneFixture& f) { f.server.script("GET", "/user/repos", {{401, R"({"message":"Bad credentials"})"}}); },
         "HTTP 401 Unauthorized.", "HTTP 401 Unauthorized. Check the token."},
        {"token without access", [](GitHubPaneFixture& f) { f.server.script("GET", "/user/repos", {{403, R"({"message":"Forbidden"})"}}); },
         "HTTP 403 Forbidden.", "HTTP 403 Forbidden. Check the token."},
        {"server fails", [](GitHubPaneFixture& f) { f.server.script("GET", "/user/repos", {{500, "{}"}}); },
         "HTTP 500 Internal Server Error."},
        {"nobody serves the port", [&](GitHubPaneFixture& f) { f.apiBase = gone; },
         QStringLiteral("Could not connect to 127.0.0.1:%1: Connection refused.").arg(gone.port())},
        {"host not found", [](GitHubPaneFixture& f) { f.apiBase = QUrl("http://quorlin-test.invalid"); },
         "Host quorlin-test.invalid not found."},
        {"no answer in time", [](GitHubPaneFixture& f) {
             FakeHTTPServer::Reply late{200, repos(3)};
             // Ten times the page timeout set below, so the fetch gives up well before the reply
             // is sent.
             late.delayMs = 3000;
             f.server.script("GET", "/user/repos", {late});
             f.pageTimeoutMs = 300;
         }, "The request timed out."},
    };
    // Two clones of GitHub repositories below a project folder.
    QTemporaryDir projects;
    // Each clone is only a .git folder with a config file naming its origin, which is enough for
    // the module to count it. No git command is run.
    for (const QString name : {"app", "tools"}) {
        ASSERT_TRUE(QDir(projects.path()).mkpath(name + "/.git"));
        QFile config(projects.filePath(name + "/.git/config"));
        ASSERT_TRUE(config.open(QIODevice::WriteOnly));
        config.write("[remote \"origin\"]\n\turl = https://github.com/me/" + name.toUtf8() + ".git\n");
    }
    for (const Case& c : cases)
        for (const bool withClones : {false, true}) {
            SCOPED_TRACE(std::string(c.label) + (withClones ? ", two clones" : ""));
            // Declared before the fixture, so it is destroyed after it and also covers what is
            // logged while the fixture shuts down. The expected message holds the reason without
            // the advice about the token.
            const ExpectedLog logged(QStringLiteral("com.quorlin.app.GitHubModule"), "GitHub repo fetch failed: " + c.reason);
            GitHubPaneFixture f;
            if (withClones) {
                f.config.updateConfig([&](HaldenConfig& config) { config.github.projectDirectories = {projects.path()}; });
                // The module is handed the changed section explicitly, as in the fixture's
                // constructor, so that it knows the project folder before the refresh.
                f.module->apply(f.config.config().github);
            }
            c.arrange(f);
            f.pane->tokenField()->field()->insert(QStringLiteral("ghp_abc123"));
            QTest::mouseClick(f.button(), Qt::LeftButton);
            ASSERT_TRUE(f.waitForRefresh());
            const QString failure = c.status.isEmpty() ? c.reason : c.status;
            // With clones and a server error the row reads "HTTP 500 Internal Server Error. 2
            // repositories cached."
            EXPECT_EQ(f.status(), withClones ? failure + " 2 repositories cached." : failure);
            EXPECT_EQ(f.icon(), "network");
            // The failure decides the icon and colour: two listed clones do not turn the row
            // green.
            EXPECT_EQ(f.iconColour(), f.colour(QNSystemColors::orange));
            // Shown again, the pane still says it.
            f.pane->hide();
            // Showing the pane rebuilds the status from the module, so this checks that the
            // failure is remembered beyond the moment of the click.
            f.pane->show();
            f.waitForKeyring();
            EXPECT_EQ(f.status(), withClones ? failure + " 2 repositories cached." : failure);
            EXPECT_EQ(f.icon(), "network");
            // The next test that fetches says nothing of the earlier failure.
            f.apiBase.reset();
            f.pageTimeoutMs = 3000;
            // The server now answers with an empty list, so any count in the next status comes
            // from the clones alone.
            f.serve(0);
            // The field was emptied by the first click, so this run uses the token stored then.
            QTest::mouseClick(f.button(), Qt::LeftButton);
            ASSERT_TRUE(f.waitForRefresh());
            EXPECT_EQ(f.status(), withClones ? "✓ 2 repositories cached" : "No repositories found. Check the token.");
            EXPECT_EQ(f.icon(), withClones ? "checkmark.circle.fill" : "network");
        }
}

TEST(GitHubPane, BlankFieldTestsWithTheStoredToken) {
    GitHubPaneFixture f(true, QStringLiteral("ghp_stored"));
    f.serve(3);
    // Blanks enable "Save & Test" but hold no token to save: the stored one must be neither
    // overwritten nor removed, and the field is left as typed.
    f.type("   ");
    QTest::mouseClick(f.button(), Qt::LeftButton);
    ASSERT_TRUE(f.waitForRefresh());
    EXPECT_EQ(f.storedToken(), "ghp_stored");
    EXPECT_EQ(f.pane->tokenField()->text(), "   ");
    EXPECT_EQ(f.server.requests("/user/repos").first().authorization, "Bearer ghp_stored");
    EXPECT_EQ(f.status(), "✓ 3 repositories cached");
}

TEST(GitHubPane, ReturnInAnEmptyFieldRefreshesThoughTheButtonIsDisabled) {
    GitHubPaneFixture f;
    f.serve(5);
    ASSERT_FALSE(f.button()->isEnabled());
    // The button is disabled with no token and an empty field, yet Return still starts a refresh
    // as long as there is a module.
    QTest::keyClick(f.pane->tokenField()->field(), Qt::Key_Return);
    EXPECT_TRUE(f.pane->isFetching());
    EXPECT_EQ(f.status(), "Refreshing repositories…");
    ASSERT_TRUE(f.waitForRefresh());
    // No token: the module lists no remote repository and asks nothing of the server.
    EXPECT_EQ(f.server.requestCount(), 0);
    EXPECT_EQ(f.status(), "No repositories found. Check the token.");
    EXPECT_EQ(f.storedToken(), std::nullopt);
}

TEST(GitHubPane, ShowingThePaneReadsTheCachedCount) {
    GitHubPaneFixture f(true, QStringLiteral("ghp_stored"));
    f.serve(4);
    // Started on the module directly, so the pane has no refresh of its own to report.
    f.module->refreshRepos();
    // Waits for the end of the fetch as well as the count, so that the status read later is not
    // one from the middle of a refresh.
    ASSERT_TRUE(waitUntil([&] { return f.module->repoCount() == 4 && !f.module->isFetching(); }, 8000));
    EXPECT_EQ(f.status(), "Not tested yet") << "read when shown, not live";
    f.pane->hide();
    f.pane->show();
    f.waitForKeyring();
    EXPECT_EQ(f.status(), "✓ 4 repositories cached");
    EXPECT_EQ(f.icon(), "checkmark.circle.fill");
}

TEST(GitHubPane, APaneClosedDuringItsRefreshIsLeftAlone) {
    GitHubPaneFixture f(true, QStringLiteral("ghp_stored"));
    // The delay makes sure the fetch is still running when the pane is destroyed.
    f.serve(2, 300);
    QTest::mouseClick(f.button(), Qt::LeftButton);
    ASSERT_TRUE(f.module->isFetching());
    // The module is shared with the fixture and lives on, so its completion arrives when the pane
    // no longer exists and must not touch it.
    f.pane.reset();
    ASSERT_TRUE(waitUntil([&] { return !f.module->isFetching(); }, 8000));
    EXPECT_EQ(f.module->repoCount(), 2) << "the refresh ran to its end";
}

TEST(GitHubPane, FoldersAreStoredRelativeToHomeWithoutDuplicatesOnAdd) {
    struct Case {
        const char* label;
        QStringList before;
        QString chosen;
        QStringList after;
    };
    // The home prefix counts only at a folder boundary: "/home/annabel/Code" begins with the same
    // letters as "/home/anna" but stays absolute. Duplicates are found after shortening, so
    // "/home/anna/Code" matches the listed "~/Code". New folders go to the end.
    const Case cases[] = {
        {"home itself", {}, "/home/anna", {"~"}},
        {"below home", {}, "/home/anna/Code", {"~/Code"}},
        {"sibling sharing the prefix", {}, "/home/annabel/Code", {"/home/annabel/Code"}},
        {"outside home", {"~"}, "/srv/git", {"~", "/srv/git"}},
        {"already listed", {"~/Code", "/srv/git"}, "/home/anna/Code", {"~/Code", "/srv/git"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        GitHubPaneFixture f;
        // Changed while the pane is already shown, so the rows have to follow the configuration
        // without being shown again.
        f.config.updateConfig([&](HaldenConfig& cfg) { cfg.github.projectDirectories = c.before; });
        f.answers = {c.chosen};
        QTest::mouseClick(f.pane->addButton(), Qt::LeftButton);
        ASSERT_EQ(f.asked.size(), 1);
        EXPECT_EQ(f.asked.first().first, "Add");
        EXPECT_EQ(f.folders(), c.after);
        QStringList shown;
        for (GitHubFolderRow* row : f.pane->folderRows()) shown << row->path();
        // The rows show the stored form, with "~", and not the absolute path that was chosen.
        EXPECT_EQ(shown, c.after);
    }
}

// Editing replaces the entry at its own position and does not look for duplicates, unlike adding:
// changing the second of "~/Code", "/srv/git" to "/home/anna/Code" leaves "~/Code" twice.
TEST(GitHubPane, EditingAFolderReplacesItEvenWithADuplicate) {
    GitHubPaneFixture f;
    f.config.updateConfig([](HaldenConfig& c) { c.github.projectDirectories = {"~/Code", "/srv/git"}; });
    ASSERT_EQ(f.pane->folderRows().size(), 2);
    // The label shows the last part of the path only.
    EXPECT_EQ(f.pane->folderRows()[0]->nameLabel()->text(), "Code");
    f.answers = {QStringLiteral("/home/anna/Code")};
    QTest::mouseClick(f.pane->folderRows()[1]->editButton(), Qt::LeftButton);
    ASSERT_EQ(f.asked.size(), 1);
    // The panel opens at the folder being edited, with a prompt other than the one used for
    // adding.
    EXPECT_EQ(f.asked.first(), qMakePair(QStringLiteral("Choose"), QStringLiteral("/srv/git")));
    EXPECT_EQ(f.folders(), (QStringList{"~/Code", "~/Code"}));
    // A cancelled panel changes nothing; the start folder of a "~" entry is expanded.
    f.answers = {std::nullopt};
    QTest::mouseClick(f.pane->folderRows()[0]->editButton(), Qt::LeftButton);
    EXPECT_EQ(f.asked.last().second, "/home/anna/Code");
    EXPECT_EQ(f.folders(), (QStringList{"~/Code", "~/Code"}));
}

TEST(GitHubPane, DeletingTheLastFolderBringsBackTheEmptyRow) {
    GitHubPaneFixture f;
    ASSERT_NE(f.pane->emptyFoldersRow(), nullptr);
    EXPECT_EQ(f.pane->emptyFoldersRow()->label()->titleLabel()->text(), "No Directories");
    f.config.updateConfig([](HaldenConfig& c) { c.github.projectDirectories = {"~/a", "~/b"}; });
    // The empty row and the folder rows exclude each other, so the accessor gives null as soon as
    // a folder is listed.
    EXPECT_EQ(f.pane->emptyFoldersRow(), nullptr);
    QTest::mouseClick(f.pane->folderRows()[0]->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(f.folders(), QStringList{"~/b"});
    ASSERT_EQ(f.pane->folderRows().size(), 1);
    // The rows are asked for again after each deletion, since the list has changed: index 0 is now
    // "~/b".
    QTest::mouseClick(f.pane->folderRows()[0]->deleteButton(), Qt::LeftButton);
    EXPECT_TRUE(f.folders().isEmpty());
    EXPECT_TRUE(f.pane->folderRows().isEmpty());
    ASSERT_NE(f.pane->emptyFoldersRow(), nullptr);
    QCoreApplication::processEvents(); // a row added to a shown layout shows on the next turn of the loop
    EXPECT_TRUE(f.pane->emptyFoldersRow()->isVisible());
}

TEST(GitHubPane, QuickActionPagesWriteAtOnceAndDoneOnlyCloses) {
    GitHubPaneFixture f;
    QNSettingsPageNavigation navigation;
    // Installed before the first click, so that pages opened by the rows land in this object,
    // where the test can reach them.
    QNSettingsPageNavigation::install(f.pane.get(), &navigation);
    EXPECT_EQ(f.pane->ctrlEnterRow()->value(), "Open in Terminal");
    EXPECT_EQ(f.pane->shiftEnterRow()->value(), "Open Local Folder");
    struct Case {
        QNSettingsNavigationRow* row;
        const char* title;
        // A pointer to member lets one loop read and write either setting through the same code.
        GitHubQuickAction GitHubConfig::*field;
        // The index into the seven cards, counted from 0: 2 picks the third card and 6 the last.
        int pick;
        GitHubQuickAction expected;
    };
    const Case cases[] = {
        {f.pane->ctrlEnterRow(), "Ctrl+Enter Action", &GitHubConfig::cmdReturnAction, 2, GitHubQuickAction::gitPull},
        {f.pane->shiftEnterRow(), "Shift+Enter Action", &GitHubConfig::shiftReturnAction, 6, GitHubQuickAction::copyRepoURL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        QTest::mouseClick(c.row, Qt::LeftButton);
        // Exactly one page must be open, which also shows that the page of the previous case was
        // closed.
        ASSERT_EQ(navigation.pages().size(), 1);
        auto* page = qobject_cast<GitHubQuickActionPage*>(navigation.pages().first().content.data());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->titleLabel()->text(), c.title);
        const QList<QNChoiceCard*> cards = page->choices()->cards();
        ASSERT_EQ(cards.size(), 7);
        EXPECT_EQ(cards[0]->detailText(), "Show the local clone in the file manager.");
        // A copy of the whole configuration. With only the picked field changed in it, comparing
        // the two catches a write to the wrong setting, such as the other shortcut's action.
        const HaldenConfig before = f.config.config();
        QTest::mouseClick(cards[c.pick], Qt::LeftButton);
        EXPECT_EQ(f.config.config().github.*c.field, c.expected) << "written before the page closes";
        EXPECT_EQ(c.row->value(), displayName(c.expected));
        HaldenConfig expected = before;
        expected.github.*c.field = c.expected;
        EXPECT_EQ(f.config.config(), expected) << "only that field changed";
        // The choice was written when the card was clicked, so closing the page must neither undo
        // it nor write anything more.
        QTest::mouseClick(page->cancelButton(), Qt::LeftButton);
        EXPECT_TRUE(navigation.pages().isEmpty());
        EXPECT_EQ(f.config.config(), expected);
    }
}

TEST(GitHubPane, TriggerEditsWriteTheConfiguration) {
    GitHubPaneFixture f;
    // The trailing space is part of the trigger and has to survive both display and editing.
    EXPECT_EQ(f.pane->triggerRow()->text(), "gh ");
    QNLineEdit* field = f.pane->triggerRow()->field();
    // Without the selection the typed text would be added to "gh " instead of replacing it.
    field->selectAll();
    QTest::keyClicks(field, "repo ");
    // No Return is pressed and the focus is not moved, so typing alone must have written the
    // trigger. It is looked up under the module's palette entry in the search section, not in the
    // GitHub section.
    EXPECT_EQ(f.config.config().search.trigger(GitHubConfig::paletteEntry()), "repo ");
}

} // namespace
