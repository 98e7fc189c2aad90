// What each filter mode lists, typed through the palette's view model as a person types it.
#include "PaletteTestSupport.h"

#include "BetterDisplayIntegration/BetterDisplayWiring.h"
#include "CommandPalette/Integrations/GitHubPaletteMode.h"
#include "CommandPalette/Integrations/HomeAssistantModule.h"
#include "CommandPalette/Integrations/HomeAssistantWiring.h"
#include "CommandPalette/ModuleRowsPaletteMode.h"
#include "CommandPalette/Tools/ObsidianPaletteMode.h"
#include "CommandPalette/Tools/WhatsAppPaletteMode.h"

#include "Support/ExpectedLog.h"
#include "Support/FakeHTTPServer.h"
#include "Support/TestFolders.h"

#include <gtest/gtest.h>

namespace {

using Category = CommandItem::Category;

// Optional arguments left at nullptr leave their field unset, which is not the same as an empty
// text: a clipboard row without a content type, such as "clip.none", is found by "#" but by no
// type filter. The texts are read as UTF-8 because some titles and subtitles hold dashes and dots
// outside ASCII.
CommandItem row(const char* id, const char* title, Category category, const char* moduleId = "test",
                const char* subtitle = nullptr, const char* contentType = nullptr) {
    CommandItem item = paletteItem(QString::fromUtf8(id), QString::fromUtf8(title), category, QString::fromUtf8(moduleId));
    if (subtitle) item.subtitle = QString::fromUtf8(subtitle);
    if (contentType) item.detailMetadata = QMap<QString, QString>{{QStringLiteral("contentType"), QString::fromUtf8(contentType)}};
    return item;
}

// Everything the modes choose from, in an order that is not the order any mode shows.
QList<CommandItem> everyItem() {
    // A row of another module whose alias equals the GitHub trigger. "gh docs" lists it ahead of
    // the matching repository although "GitHub" does not contain "docs".
    CommandItem githubAlias = row("web.gh", "GitHub", Category::web, "webSearch");
    githubAlias.alias = QStringLiteral("gh");
    return {
        row("sys.dark", "Dark Mode", Category::system, "systemSettings"),
        row("ai.fix", "Fix Grammar", Category::ai, "aiTextProcessing"),
        row("gh.app", "me/app", Category::command, "github"),
        row("cmd.lock", "Lock Screen", Category::command),
        row("web.docs", "Docs Site", Category::web, "webSearch"),
        row("win.left", "Left Half", Category::window, "windowManagement"),
        row("gh.docs", "me/api-docs", Category::command, "github"),
        row("ai.translate", "Translate", Category::ai, "aiTextProcessing"),
        row("gh.tools", "other/tools", Category::command, "github"),
        githubAlias,
        row("wa.anna", "Anna Berg", Category::web, "whatsapp"),
        row("wa.bob", "Bob Stone", Category::web, "whatsapp"),
        row("ha.hall", "Hall Light", Category::system, "homeAssistant", "light.hall"),
        row("ha.porch", "Porch", Category::system, "homeAssistant", "switch.porch"),
        row("app.firefox", "Firefox", Category::app, "commandPalette"),
        row("app.files", "Files", Category::app, "commandPalette"),
        row("clip.text", "hello world", Category::clipboard, "clipboard", nullptr, "plainText"),
        row("clip.image", "Screenshot hello", Category::clipboard, "clipboard", nullptr, "image"),
        row("clip.file", "report.pdf", Category::clipboard, "clipboard", nullptr, "fileURL"),
        row("clip.none", "hello again", Category::clipboard, "clipboard"),
    };
}

// A vault of two notes; the contents search answers nothing.
class FakeVault : public PaletteObsidian {
public:
    // Cases change these three fields through the global `vault`, after the mode is installed and
    // before the text is typed.
    bool enabled = true;
    // The note methods below ignore this flag and go on returning both notes. That the list is
    // empty in the empty-vault case therefore shows that the mode asks hasVaultFiles before it
    // lists anything.
    bool hasNotes = true;
    std::optional<QString> name = QStringLiteral("Notes");
    bool isEnabled() const override { return enabled; }
    bool cliAvailable() const override { return false; }
    bool hasVaultFiles() const override { return hasNotes; }
    std::optional<QString> vaultName() const override { return name; }
    // Matches any part of the title in any case, so "ide" finds "Ideas". An empty query would
    // match both notes.
    QList<CommandItem> filenameSearch(const QString& query) override {
        QList<CommandItem> out;
        for (const CommandItem& note : notes())
            if (note.title.contains(query, Qt::CaseInsensitive)) out.append(note);
        return out;
    }
    QList<CommandItem> recentFiles(int limit) override { return notes().mid(0, limit); }
    // Answers at once and with nothing, so the rows a case sees come from the names or the recent
    // notes alone.
    void contentSearch(const QString&, std::function<void(QList<CommandItem>)> done) override { done({}); }
    void createNewNote(const QString&) override {}
    void quickCapture(const QString&, std::function<void(bool)> done) override { done(true); }
    void captureToDaily(const QString&, std::function<void(bool)> done) override { done(true); }

private:
    static QList<CommandItem> notes() {
        return {row("ob.plan", "Plan", Category::file, "obsidian"), row("ob.ideas", "Ideas", Category::file, "obsidian")};
    }
};

// One line of the table below. `rows` is compared whole, so a missing, additional or misplaced row
// fails the case; an empty list means that nothing may be shown.
struct ModeCase {
    const char* label;
    const char* typed;
    QStringList rows;                                     // ids, in order
    std::function<void(PaletteFixture&)> setUp = nullptr; // before the items and the typing
    const char* firstAction = nullptr;                    // the first row's action, where it matters
};

// The table's set-ups capture nothing and are handed just the fixture, so this global is their way
// to the vault. It is null until standardSetUp has run, and is replaced by a fresh vault on each
// run, so what one case switches off does not reach the next.
std::shared_ptr<FakeVault> vault; // the vault of the case being run

// Writes the settings into `f.config` and installs the modes, but does not apply the settings: the
// caller has to call reconfigure afterwards. The modes are built anew for each fixture.
void standardSetUp(PaletteFixture& f) {
    f.config.github.enabled = true;
    f.config.whatsapp.enabled = true;
    f.config.obsidian.enabled = true;
    // The two sites differ on purpose: this one has a place for the query in its address, the
    // other is a plain page. Their triggers matter to the cases: ".dd" chooses a site, while
    // ".rust" is no trigger and becomes a Google search.
    WebSearchSite ddg;
    ddg.id = "ddg";
    ddg.trigger = "dd";
    ddg.displayName = "DuckDuckGo";
    ddg.urlTemplate = "https://duckduckgo.com/?q={query}";
    WebSearchSite docs;
    docs.id = "docs";
    docs.trigger = "docs";
    docs.displayName = "Docs";
    docs.urlTemplate = "https://docs.example.test/";
    f.config.webSearch.sites = {ddg, docs};
    // Tells where a repository is cloned. "gh app pull" finds me/app and so gets the action
    // "github.pull./src/app"; other/tools has no clone, so "gh tools push" has no row to offer.
    f.model->installModeProvider(std::make_shared<GitHubPaletteMode>([](const QString& repo) -> std::optional<QString> {
        if (repo == "me/app") return QStringLiteral("/src/app");
        if (repo == "me/api-docs") return QStringLiteral("/src/api-docs");
        return std::nullopt;
    }));
    WhatsAppPaletteMode::install(*f.model);
    ModuleRowsPaletteMode::install(*f.model, BetterDisplayWiring::row());
    // Installed without a module here, so the rows come from the items alone. FetchedHomeAssistant
    // installs the same row again with a module behind it.
    ModuleRowsPaletteMode::install(*f.model, HomeAssistantWiring::row());
    vault = std::make_shared<FakeVault>();
    ObsidianPaletteMode::install(*f.model, vault);
}

// What the display module offers where it can change something.
void withDisplayRows(PaletteFixture& f) {
    // setItems replaces the whole list, so the other items are passed again. They have to be there
    // to show that the mode keeps to its own module's rows.
    f.model->setItems(everyItem() + QList<CommandItem>{
        row("bd.warm", "Warm Evening Profile", Category::system, "betterDisplay", "Brightness 40%"),
        row("bd.pause", "Pause Automations — 1 hour", Category::system, "betterDisplay", "Temporarily stop scheduled profile switching")});
}

// The expected orders follow from everyItem. For ">" the categories go window, command, AI,
// system, and within each the list's order holds: me/app stands before "Lock Screen" there, and so
// it does here. For "gh " the alias row leads, then gh.tools with its three uses, then gh.app and
// gh.docs as listed. "@fi" matches both apps from their first letter, so the five uses of "Files"
// put it ahead of "Firefox". "#text hello" first keeps plain text, which drops the image and the
// entry without a type although their titles hold "hello" too.
const ModeCase modeCases[] = {
    // GitHub: rows of the trigger's alias first, then repositories (used ones first, then by match).
    {"github, empty", "gh ", {"web.gh", "gh.tools", "gh.app", "gh.docs"}, [](PaletteFixture& f) { f.use("gh.tools", 3); }},
    {"github, substring of a title", "gh docs", {"web.gh", "gh.docs"}},
    {"github, sub-command on the repository with a clone", "gh app pull", {"github.inline.me/app.pull"}, nullptr,
     "github.pull./src/app"},
    {"github, open abbreviated", "gh api op", {"github.inline.me/api-docs.open"}, nullptr, "github.open-local./src/api-docs"},
    {"github, sub-command without a clone", "gh tools push", {}},
    {"github switched off", "gh app", {"github.enable.settings"}, [](PaletteFixture& f) { f.config.github.enabled = false; }},
    // WhatsApp and Home Assistant: contacts and devices, or the hint that opens Settings.
    {"whatsapp, by name", "wa ann", {"wa.anna"}},
    {"whatsapp, everyone", "wa ", {"wa.anna", "wa.bob"}},
    {"whatsapp switched off", "wa ann", {"whatsapp.enable.settings"}, [](PaletteFixture& f) { f.config.whatsapp.enabled = false; }},
    {"home assistant, by title", "ha porch", {"ha.porch"}},
    {"home assistant, by entity", "ha light.", {"ha.hall"}},
    {"home assistant, nothing configured", "ha hall", {"homeAssistant.notConfigured"},
     [](PaletteFixture& f) { f.model->setItems({}); }},
    // Display profiles: the module's rows, or the hint that says there are none to apply here.
    {"display, everything", "bd ", {"bd.warm", "bd.pause"}, withDisplayRows},
    {"display, by title", "bd warm", {"bd.warm"}, withDisplayRows},
    {"display, by subtitle", "bd brightness", {"bd.warm"}, withDisplayRows},
    {"display, nothing to control", "bd ", {"betterDisplay.nothingToApply"}, [](PaletteFixture& f) { f.model->setItems({}); }},
    {"display, nothing to control, typed on", "bd warm", {"betterDisplay.nothingToApply"},
     [](PaletteFixture& f) { f.model->setItems({}); }},
    // Web: the sites' hints, one site chosen, a search through it or through Google.
    {"web, the sites", ".", {"web.hint.dd", "web.hint.docs"}},
    {"web, a site chosen", ".dd", {"web.search.dd"}, nullptr, "web.open.dd"},
    {"web, a site's search", ".dd rust lang", {"web.search.dd.rust lang"}, nullptr, "web.open.dd.rust lang"},
    {"web, no such site", ".rust", {"web.search.google.rust"}, nullptr, "web.open.google.rust"},
    // Commands: windows, commands, AI, system (web rows are no commands); typed text ranks by match.
    {"commands by category", ">",
     {"win.left", "gh.app", "cmd.lock", "gh.docs", "gh.tools", "ai.fix", "ai.translate", "sys.dark", "ha.hall", "ha.porch"}},
    {"commands by match", ">lock", {"cmd.lock"}},
    {"commands, a repository's web row", ">site", {"gh.site"}, [](PaletteFixture& f) {
         // Both rows are web rows and both titles hold "site". The module makes the difference: a
         // repository counts as a command even as a web row, a web search site does not.
         f.model->setItems({row("gh.site", "me/my-site", Category::web, "github"), row("web.site", "my site", Category::web, "webSearch")});
     }},
    // Applications and AI actions: listed, or matched on the title with use breaking ties.
    {"apps", "@", {"app.firefox", "app.files"}},
    {"apps, the used one first", "@fi", {"app.files", "app.firefox"}, [](PaletteFixture& f) { f.use("app.files", 5); }},
    {"ai actions", "/", {"ai.fix", "ai.translate"}},
    {"ai actions by title", "/transl", {"ai.translate"}},
    // Clipboard: every entry, or only those of a type; rows without a type fall to no filter.
    {"clipboard", "#", {"clip.text", "clip.image", "clip.file", "clip.none"}},
    {"clipboard, text", "#text", {"clip.text"}},
    {"clipboard, images", "#image", {"clip.image"}},
    {"clipboard, files", "#file", {"clip.file"}},
    {"clipboard, text matching", "#text hello", {"clip.text"}},
    {"clipboard, images matching", "#image hello", {"clip.image"}},
    {"clipboard, any type matching", "#again", {"clip.none"}},
    // Obsidian: recent notes, notes by name, nothing while switched off.
    {"obsidian, recent", "ob ", {"ob.plan", "ob.ideas"}},
    {"obsidian, by name", "ob ide", {"ob.ideas"}},
    {"obsidian switched off", "ob plan", {},
     [](PaletteFixture&) { vault->enabled = false; }},
};

// The standard modes over every item, `setUp` on top, then the text typed as a person types it.
void typeIntoModes(PaletteFixture& f, const char* typed, const std::function<void(PaletteFixture&)>& setUp = nullptr) {
    // The order of these steps matters. The settings are applied once for the standard state;
    // `setUp` comes after the items, so it can replace them, and after the modes, so it can
    // install another in their place or change the vault.
    standardSetUp(f);
    f.reconfigure();
    f.model->setItems(everyItem());
    if (setUp) setUp(f);
    // Applied a second time because `setUp` may have changed the settings, as the cases with
    // GitHub or WhatsApp switched off do. Typing comes last, so the results are made from the
    // finished state.
    f.reconfigure();
    f.model->handleSearchInput(QString::fromUtf8(typed));
}

} // namespace

TEST(ModeResults, EachModeListsItsRowsInItsOrder) {
    // Every case gets its own fixture, so uses, settings and items do not add up from case to
    // case. The trace puts the label into any failure message.
    for (const ModeCase& c : modeCases) {
        SCOPED_TRACE(c.label);
        PaletteFixture f;
        typeIntoModes(f, c.typed, c.setUp);
        // Without a mode the rows would come from the general search, and comparing them would
        // mislead. A failure here leaves the test function, so the cases after it do not run.
        ASSERT_TRUE(f.model->activeFilterMode()) << c.typed;
        EXPECT_EQ(resultIds(*f.model), c.rows) << resultIds(*f.model).join(" | ").toStdString();
        // Taking the first row of an empty list is not allowed, so the action is checked when
        // there is one. The comparison above has already reported a list that is wrongly empty.
        if (c.firstAction && !f.model->results().isEmpty()) {
            EXPECT_EQ(f.model->results().first().actionId, QString::fromUtf8(c.firstAction));
        }
    }
}

namespace {

// The display module's rows as it offers them for the three stock profiles: every profile's summary names Night
// Light, switched on or off.
void withStockProfiles(PaletteFixture& f) {
    // "No Night Light" holds "Night Light" as well, so "night" is found in all three profile
    // subtitles but in one title. The pause row holds "profile" in its subtitle alone. The cases
    // below rest on these overlaps.
    f.model->setItems(everyItem() + QList<CommandItem>{
        row("bd.day", "Day Profile", Category::system, "betterDisplay", "Brightness 100% · 6500K · No Night Light · Light"),
        row("bd.evening", "Evening Profile", Category::system, "betterDisplay", "Brightness 70% · 4500K · Night Light"),
        row("bd.night", "Night Profile", Category::system, "betterDisplay", "Brightness 40% · 3400K · Night Light · Dark"),
        row("bd.pause", "Pause Automations — 1 hour", Category::system, "betterDisplay", "Temporarily stop scheduled profile switching")});
}

} // namespace

// A row whose title holds the text typed comes before rows that hold it only in their subtitle; each part keeps
// the module's order. Return runs the first row.
TEST(ModeResults, RowsNamedByTheirTitleComeFirst) {
    // For "night" the night profile comes first by its title, then day and evening, found by their
    // subtitles, in the module's order. "light" is in no title, so all three keep that order.
    // "dark" must not bring up "Dark Mode", which belongs to another module, and "switch" after
    // "ha" finds the porch by its entity, not the pause row with its "switching".
    const struct {
        const char* typed;
        QStringList rows;
    } cases[] = {
        {"bd night", {"bd.night", "bd.day", "bd.evening"}},
        {"bd NIGHT", {"bd.night", "bd.day", "bd.evening"}},
        {"bd evening", {"bd.evening"}},
        {"bd day", {"bd.day"}},
        {"bd profile", {"bd.day", "bd.evening", "bd.night", "bd.pause"}}, // the pause rows say "profile switching"
        {"bd light", {"bd.day", "bd.evening", "bd.night"}}, // in no title: the module's order
        {"bd dark", {"bd.night"}},
        {"bd pause", {"bd.pause"}},
        {"bd scheduled", {"bd.pause"}},
        {"ha hall", {"ha.hall"}},
        {"ha switch", {"ha.porch"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        PaletteFixture f;
        typeIntoModes(f, c.typed, withStockProfiles);
        EXPECT_EQ(resultIds(*f.model), c.rows) << resultIds(*f.model).join(" | ").toStdString();
        // Runs without the selection having been moved, so this also checks that typing leaves the
        // first row selected.
        const auto run = f.model->executeSelected();
        // Has to stop the test: the next line reads through the result.
        ASSERT_TRUE(run);
        EXPECT_EQ(run->id, c.rows.first());
    }
}

namespace {

// A Home Assistant module set up with a token and the address, after its first fetch (or while it runs); the palette
// lists none of its entities (none cached).
struct FetchedHomeAssistant {
    // `chosen` has three meanings: no value when the user never chose, an empty list when nothing
    // was chosen, otherwise the chosen ids. With `wait` false the constructor returns while the
    // fetch is still running, which the "still fetching" case needs.
    explicit FetchedHomeAssistant(const QUrl& address, std::optional<QStringList> chosen = std::nullopt, bool wait = true) {
        HomeAssistantModule::Dependencies d;
        d.tokenProvider = [] { return QStringLiteral("ha-token"); };
        // Below the eight seconds waited further down, so that a fetch without an answer ends
        // before the wait does.
        d.timeoutMs = 3000;
        module = std::make_shared<HomeAssistantModule>(d);
        HomeAssistantConfig section;
        section.enabled = true;
        section.baseURL = address.toString();
        section.enabledEntityIds = chosen;
        // Switched on and given its settings before the refresh, since the fetch needs the address
        // and the token.
        module->setEnabled(true);
        module->apply(section);
        module->refreshEntities();
        if (wait) {
            // EXPECT and not ASSERT, because googletest's fatal assertions cannot be used in a
            // constructor. After a failure here the object is still built and the test goes on.
            EXPECT_TRUE(waitUntil([&] { return !module->isFetching(); }, 8000));
        }
    }
    void install(PaletteFixture& f) const {
        // Takes the place of the plain row standardSetUp installed. The module is shared, so one
        // finished fetch can serve several cases and fixtures without being repeated.
        ModuleRowsPaletteMode::install(*f.model, HomeAssistantWiring::row(), module);
        QList<CommandItem> items = everyItem();
        // Without this, "ha hall" would list "Hall Light" from the items, and there would be no
        // empty list to explain.
        items.removeIf([](const CommandItem& i) { return i.moduleId == HomeAssistantModule::moduleId; });
        f.model->setItems(items);
    }
    std::shared_ptr<HomeAssistantModule> module;
};

} // namespace

// An empty list always says why: nothing matches what was typed, nothing is set up, or the fetch failed.
TEST(ModeResults, AnEmptyListSaysWhy) {
    // Without the row of another source under the trigger, which GitHub mode always lists.
    auto withoutAlias = [](PaletteFixture& f, bool withRepos = true) {
        // Drops the alias row, and with `withRepos` false the three repositories too. The
        // difference shows in the texts: with repositories and no failed fetch, "gh zzz" says that
        // none matches; without any, "gh " says that there are none yet.
        QList<CommandItem> items = everyItem();
        items.removeIf([&](const CommandItem& i) { return i.id == QLatin1String("web.gh") || (!withRepos && i.moduleId == QLatin1String("github")); });
        f.model->setItems(items);
    };
    // Puts a GitHub mode with a fixed fetch state in place of the standard one. `state` pairs
    // "still running" with the problem, if any: {true, {}} is loading, {false, offline} has
    // failed, {false, {}} has ended without a problem. The inner lambda copies it, since the mode
    // outlives this call. A failure is named even when older repositories are still listed, ahead
    // of "No repository matches".
    auto fetch = [&](PaletteFixture& f, GitHubPaletteMode::Fetching state, bool withRepos) {
        f.model->installModeProvider(std::make_shared<GitHubPaletteMode>(
            [](const QString&) { return std::optional<QString>(); }, GitHubPaletteMode::SubCommands{}, [state] { return state; }));
        withoutAlias(f, withRepos);
    };
    // The flag tells whether the token is to blame. With false the message stands alone; with
    // true, as in the next line, "Check the token in Settings > GitHub." is added to it.
    const FetchProblem offline{QStringLiteral("Host api.github.com not found."), false};
    const FetchProblem refused{QStringLiteral("HTTP 401 Unauthorized."), true};
    // Home Assistant set up, its fetch failed: at a closed port, and refused by the server.
    const ExpectedLog fetchFailed(QStringLiteral("com.quorlin.app.HomeAssistantModule"), QStringLiteral("Home Assistant fetch failed"));
    const QUrl closed = FakeHTTPServer::unservedURL();
    const FetchedHomeAssistant unreachable(closed);
    // Each server is declared before the module that fetches from it, so it is destroyed after it,
    // and is scripted before that module is built, because the constructor starts the fetch at
    // once.
    FakeHTTPServer refusing;
    refusing.script("GET", "/api/states", {{401, "{}"}});
    const FetchedHomeAssistant tokenRefused(refusing.url());
    FakeHTTPServer answering;
    answering.script("GET", "/api/states", {{200, R"([{"entity_id":"light.hall","state":"on","attributes":{}}])"}});
    // The server does return light.hall, but the empty list says that no entity was chosen. So the
    // line is about choosing, not about a failed fetch.
    const FetchedHomeAssistant noneChosen(answering.url(), QStringList());
    FakeHTTPServer stalling;
    stalling.script("GET", "/api/states", {{200, "[]", "application/json", 20000}});
    const FetchedHomeAssistant stillFetching(stalling.url(), std::nullopt, false);
    // Built from the address itself, so the expected text holds whatever host and port the
    // unserved address has.
    const QString connectionRefused =
        QStringLiteral("Could not connect to %1:%2: Connection refused.").arg(closed.host()).arg(closed.port());
    // Local to the test, unlike the table above, because many set-ups refer to the lambdas and
    // modules declared here; those must live until the loop is over.
    const struct {
        const char* label;
        const char* typed;
        std::optional<QString> line; // none: the list has rows
        std::function<void(PaletteFixture&)> setUp = nullptr;
    } cases[] = {
        {"github, the fetch failed", "gh app", "Host api.github.com not found.",
         [&](PaletteFixture& f) { fetch(f, {false, offline}, false); }},
        {"github, the fetch failed, nothing typed", "gh ", "Host api.github.com not found.",
         [&](PaletteFixture& f) { fetch(f, {false, offline}, false); }},
        {"github, the fetch failed, older repositories", "gh zzz", "Host api.github.com not found.",
         [&](PaletteFixture& f) { fetch(f, {false, offline}, true); }},
        {"github, the token refused", "gh app", "HTTP 401 Unauthorized. Check the token in Settings > GitHub.",
         [&](PaletteFixture& f) { fetch(f, {false, refused}, false); }},
        {"github, still fetching", "gh app", "Loading repositories…", [&](PaletteFixture& f) { fetch(f, {true, {}}, false); }},
        {"github, nothing set up", "gh ", "No repositories yet. Add a token or a project folder in Settings > GitHub.",
         [&](PaletteFixture& f) { fetch(f, {false, {}}, false); }},
        {"github, no match", "gh zzz", "No repository matches \"zzz\".", [&](PaletteFixture& f) { withoutAlias(f); }},
        {"github, an action without a clone", "gh tools push", "No cloned repository matches \"tools\"."},
        {"github, a match", "gh docs", std::nullopt},
        {"whatsapp, no contacts", "wa anna", "No WhatsApp contacts yet. Add them in Settings > WhatsApp.",
         [](PaletteFixture& f) { f.model->setItems({}); }},
        {"whatsapp, no contacts, nothing typed", "wa ", "No WhatsApp contacts yet. Add them in Settings > WhatsApp.",
         [](PaletteFixture& f) { f.model->setItems({}); }},
        {"whatsapp, no match", "wa zed", "No contact matches \"zed\"."},
        {"obsidian, no vault", "ob plan", "Set the Obsidian vault in Settings > Obsidian.", [](PaletteFixture&) {
             // With neither notes nor a name the line asks for a vault to be set. The next case
             // keeps the name, and the line then says that this vault is empty.
             vault->hasNotes = false;
             vault->name.reset();
         }},
        {"obsidian, an empty vault", "ob ", "The vault \"Notes\" holds no notes yet.", [](PaletteFixture&) { vault->hasNotes = false; }},
        {"obsidian switched off", "ob plan", "Obsidian is off. Install it in Settings > Integration Store.",
         [](PaletteFixture&) { vault->enabled = false; }},
        {"obsidian, no match", "ob zzz", "No note matches \"zzz\"."},
        {"commands, no match", ">break", "No command matches \"break\"."},
        {"apps, no match", "@zzz", "No app matches \"zzz\"."},
        {"ai actions, no match", "/zzz", "No AI action matches \"zzz\". Press Enter to ask the AI."},
        {"clipboard, no match", "#zzz", "No clipboard entry matches \"zzz\"."},
        {"clipboard, empty", "#", "The clipboard history is empty.", [](PaletteFixture& f) { f.model->setItems({}); }},
        {"clipboard, no entry of the type", "#image", "No images in the clipboard history.",
         [](PaletteFixture& f) { f.model->setItems({row("clip.text", "hello", Category::clipboard, "clipboard", nullptr, "plainText")}); }},
        {"display, no match", "bd zzz", "No display profile matches \"zzz\".", withStockProfiles},
        {"home assistant, no match", "ha zzz", "No entity matches \"zzz\"."},
        {"home assistant, the fetch failed", "ha hall", connectionRefused, [&](PaletteFixture& f) { unreachable.install(f); }},
        {"home assistant, the fetch failed, nothing typed", "ha ", connectionRefused,
         [&](PaletteFixture& f) { unreachable.install(f); }},
        {"home assistant, the token refused", "ha hall", "HTTP 401 Unauthorized. Check the token in Settings > Home Assistant.",
         [&](PaletteFixture& f) { tokenRefused.install(f); }},
        {"home assistant, no entity chosen", "ha ", "No entities to show. Choose them in Settings > Home Assistant.",
         [&](PaletteFixture& f) { noneChosen.install(f); }},
        {"home assistant, still fetching", "ha hall", "Loading entities…", [&](PaletteFixture& f) { stillFetching.install(f); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        PaletteFixture f;
        typeIntoModes(f, c.typed, c.setUp);
        ASSERT_TRUE(f.model->activeFilterMode());
        // The opposite case: where there are rows, no explanation may appear. The `continue` is
        // needed, as the checks below read a line this case does not have.
        if (!c.line) {
            EXPECT_FALSE(f.model->results().isEmpty());
            EXPECT_EQ(f.model->emptyResultsLine(), std::nullopt);
            continue;
        }
        // Checked along with the text, because an explanation makes sense only above a list that
        // really is empty.
        EXPECT_EQ(resultIds(*f.model), QStringList()) << resultIds(*f.model).join(" | ").toStdString();
        EXPECT_EQ(f.model->emptyResultsLine(), *c.line);
    }
}
