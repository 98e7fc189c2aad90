// The Web Search pane offscreen: the rules of the site editor, the list edits, reset, highlight targets, shortcut
// conflicts in the row and on the page, the icon each site shows, and the logo's square crop.
#include "Halden/Settings/AI/AIWidgets.h"
#include "Halden/Settings/ShortcutRecorderView.h"
#include "Halden/Settings/SettingsHighlightState.h"
#include "Halden/Settings/WebSearch/SiteEditor.h"
#include "Halden/Settings/WebSearch/SiteIcon.h"
#include "Halden/Settings/WebSearch/SiteLogoCrop.h"
#include "Halden/Settings/WebSearch/SiteLogoWell.h"
#include "Halden/Settings/WebSearch/SiteRow.h"
#include "Halden/Settings/WebSearch/WebSearchPane.h"
#include "Halden/Settings/WebSearch/WebSearchPaneModel.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/Shortcuts/KeyCode.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsPane.h"
#include "HaldenCore/UI/Sheets/QNPageStackHost.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"
#include "Support/AITestSupport.h"
#include "Support/TestFolders.h"

#include <QApplication>
#include <QBuffer>
#include <QMessageBox>
#include <QMimeData>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A namespace-scope initialiser runs before the test runner starts the first test, so no pane is
// built against the user's real defaults. The comma expression discards the call's result and
// merely gives the constant a value.
const bool isolated = (isolateUserDefaults(), true);

// The address alone decides between a search site and a bookmark, so the trigger may be left empty
// for either.
WebSearchSite site(const QString& id, const QString& name, const QString& url, const QString& trigger = QString()) {
    WebSearchSite s;
    s.id = id;
    s.displayName = name;
    s.urlTemplate = url;
    s.trigger = trigger;
    s.iconName = "globe";
    return s;
}

// Encodes in memory, giving the same kind of bytes that logoData stores, so tests can set a logo
// without a file.
QByteArray png(const QImage& image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A QImage of a given size starts with undefined pixels, so the fill is needed before a pixel is
// compared.
QImage filled(int w, int h, QColor colour) {
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(colour);
    return image;
}

// A pane inside a real page stack, on a configuration in a temporary folder. The configuration is
// declared before the host widget, so it outlives the host and the child widgets that refer to it.
// The pane belongs to the widget tree, hence the QPointer and not an owning pointer.
struct WebPaneFixture {
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    QWidget host;
    QNSettingsPageNavigation navigation;
    SettingsHighlightState highlight;
    QPointer<WebSearchPane> pane;
    std::optional<QString> nextIcon;

    explicit WebPaneFixture(const QList<WebSearchSite>& sites) {
        // The sites are stored before the pane is built, so its first set of rows already shows
        // them.
        config.updateConfig([&](HaldenConfig& c) { c.webSearch.sites = sites; });
        // Both helpers are attached to the host before the pane is put into it, because the pane
        // looks for them through its surroundings and is not given them directly.
        QNSettingsPageNavigation::install(&host, &navigation);
        SettingsHighlightState::install(&host, &highlight);
        new QVBoxLayout(&host);
        SiteEditorPanels panels;
        // The value is read when the button is clicked, so a test sets nextIcon first; nullopt
        // plays the part of a cancelled file dialog. The function captures this, so the fixture
        // has to stay where it was built.
        panels.chooseIcon = [this] { return nextIcon; };
        panels.chooseLogo = [] { return std::optional<QString>(); };
        pane = new WebSearchPane(config, panels);
        // The settings window's page stack, so the editor page is shown as the user sees it.
        auto* stack = new QNPageStackHost(&navigation);
        stack->setPane(pane);
        host.layout()->addWidget(stack);
        host.resize(760, 900);
        host.show();
        QApplication::processEvents(); // the pane finds the highlight state
    }
    // Qt carries out deferred deletions when events are processed, and no event loop is running at
    // this point. Sending them by hand destroys the closed pages while the configuration and
    // navigation they use still exist.
    ~WebPaneFixture() {
        navigation.dismissAll();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Null when no page is open or when the top page is not a site editor, so the tests also use
    // it to check that a page has closed. Fetch it again after each opening, since an earlier
    // pointer belongs to a closed page.
    SiteEditor* page() const {
        const auto top = navigation.currentPage();
        return top ? qobject_cast<SiteEditor*>(top->content.data()) : nullptr;
    }
    QList<WebSearchSite> sites() const { return config.config().webSearch.sites; }
    QStringList names() const {
        QStringList out;
        for (const WebSearchSite& s : sites()) out << s.displayName;
        return out;
    }
    // Sends real key events, so the field reacts as it does to a user, and replaces the old text
    // by selecting it first. Empty text would send no key at all and leave the selection in place,
    // so Backspace deletes it instead.
    static void type(QLineEdit* field, const QString& text) {
        field->selectAll();
        if (text.isEmpty()) QTest::keyClick(field, Qt::Key_Backspace);
        else QTest::keyClicks(field, text);
    }
};

} // namespace

// Name and address must hold more than white space, and a trigger is required just when the
// address contains {query}. So example.com can be saved without one, while the bare address
// {query} cannot. {QUERY} is not the placeholder and makes the site a bookmark.
TEST(WebSearchPaneModel, SaveIsEnabledForANamedAddressAndASearchSitesTrigger) {
    struct Case {
        const char* name;
        QString displayName, url, trigger;
        bool disabled;
    };
    const Case cases[] = {
        {"a name of spaces and tabs", " \t ", "https://x.org", "", true},
        {"no address", "X", "  ", "", true},
        {"a search site without a trigger", "X", "{query}", "", true},
        {"a search site with a blank trigger", "X", "https://x.org/?q={query}", "  ", true},
        {"a search site with a trigger", "X", "https://x.org/?q={query}", "x", false},
        {"a bookmark needs no trigger", "X", "example.com", "", false},
        {"the placeholder is case-sensitive", "X", "https://x.org/{QUERY}", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WebSearchPaneModel::isSaveDisabled(site("id", c.displayName, c.url, c.trigger)), c.disabled) << c.name;
}

TEST(WebSearchPaneModel, ABookmarkWithoutASchemeGetsHttps) {
    const std::pair<QString, QString> cases[] = {
        {"example.com", "https://example.com"},
        {"  example.com\t", "https://example.com"},
        {" HTTP://x.org ", " HTTP://x.org "},
        {"https://x.org/a b", "https://x.org/a b"},
        {"ftp://files.org", "https://ftp://files.org"},
        {" https://s.org/?q={query} ", " https://s.org/?q={query} "}, // a search site is never touched
        {"s.org/{query}", "s.org/{query}"},
    };
    // The sites here all carry a trigger, the bookmarks included, which shows that having one does
    // not turn an address into a search site.
    for (const auto& [typed, saved] : cases)
        EXPECT_EQ(WebSearchPaneModel::savedSite(site("id", "X", typed, "s")).urlTemplate, saved) << typed.toStdString();
}

TEST(WebSearchPaneModel, TextsAndAliasField) {
    EXPECT_EQ(WebSearchPaneModel::listFooter(","),
              "A URL with {query} becomes a search site: type ,yt cats to search YouTube. Other sites open directly.");
    EXPECT_EQ(WebSearchPaneModel::triggerFooter(".", ""), "Type .trigger followed by your query.");
    EXPECT_EQ(WebSearchPaneModel::triggerFooter(".", "yt"), "Type .yt followed by your query.");
    // An empty field means no alias, while a single space is kept as an alias. Unlike names and
    // addresses, this field is not trimmed.
    EXPECT_EQ(WebSearchPaneModel::aliasFromField(""), std::nullopt);
    EXPECT_EQ(WebSearchPaneModel::aliasFromField(" "), std::optional<QString>(" "));
    WebSearchSite s = site("id", "X", "x.org");
    EXPECT_EQ(WebSearchPaneModel::aliasFieldText(s), "");
    // The address has no {query}, so there is no trigger line to show.
    EXPECT_EQ(WebSearchPaneModel::triggerLine(".", s), std::nullopt);
    s.urlTemplate = "x.org/{query}";
    s.trigger = "xo";
    EXPECT_EQ(WebSearchPaneModel::triggerLine("!", s), std::optional<QString>("!xo"));
    WebSearchSite fresh = WebSearchPaneModel::newSite();
    EXPECT_FALSE(fresh.id.isEmpty());
    // Editing and deleting find a site by its id, so two new sites must never share one.
    EXPECT_NE(fresh.id, WebSearchPaneModel::newSite().id);
    EXPECT_EQ(fresh.iconName, "globe");
    EXPECT_TRUE(fresh.displayName.isEmpty() && fresh.urlTemplate.isEmpty() && fresh.trigger.isEmpty());
    EXPECT_FALSE(fresh.logoData || fresh.alias || fresh.keyCode || fresh.modifiers || fresh.iconImagePath);
}

TEST(WebSearchPane, ListsTheSitesWithTheirTriggerLineAndFooter) {
    WebSearchSite bookmark = site("b", "Notes", "https://notes.example");
    bookmark.alias = "nt";
    WebPaneFixture f({site("s", "Search", "https://s.example/?q={query}", "se"), bookmark});
    // The prefix changes after the pane was built, so ",se" in the row and ",yt" in the footer
    // show that the pane follows later configuration changes.
    f.config.updateConfig([](HaldenConfig& c) { c.search.webTrigger = ","; });
    ASSERT_EQ(f.pane->rows().size(), 2);
    SiteRow* search = f.pane->row("s");
    EXPECT_EQ(search->objectName(), "web.s");
    EXPECT_EQ(search->nameLabel()->text(), "Search");
    EXPECT_TRUE(search->triggerText()->isVisible());
    EXPECT_EQ(search->triggerText()->text(), ",se");
    EXPECT_FALSE(search->aliasChip()->isVisible());
    SiteRow* notes = f.pane->row("b");
    EXPECT_FALSE(notes->triggerText()->isVisible());
    EXPECT_EQ(notes->addressText()->text(), "https://notes.example");
    EXPECT_TRUE(notes->aliasChip()->isVisible());
    EXPECT_EQ(notes->aliasChip()->text(), "nt");
    EXPECT_EQ(f.pane->footer()->label()->text(),
              "A URL with {query} becomes a search site: type ,yt cats to search YouTube. Other sites open directly.");
    EXPECT_FALSE(f.pane->emptyText()->isVisible());

    // Deleting one site changes the list behind the rows, so the other row is looked up again and
    // the earlier pointer is not reused.
    notes->item()->deleteButton()->click();
    search = f.pane->row("s");
    search->item()->deleteButton()->click();
    EXPECT_TRUE(f.sites().isEmpty());
    EXPECT_TRUE(f.pane->emptyText()->isVisible());
    EXPECT_EQ(f.pane->emptyText()->text(), "No sites yet. Add one to search it from the palette.");
    EXPECT_TRUE(f.pane->addButton()->isVisible());
    EXPECT_TRUE(f.pane->footer()->label()->text().contains(",yt cats"));
}

// Ids are not assumed to be unique. A removal that stopped at the first match would leave D
// behind.
TEST(WebSearchPane, DeleteRemovesEverySiteWithTheId) {
    WebPaneFixture f({site("a", "A", "a.org"), site("twin", "B", "b.org"), site("c", "C", "c.org"), site("twin", "D", "d.org")});
    f.pane->deleteSite("twin");
    EXPECT_EQ(f.names(), QStringList({"A", "C"}));
}

// Adding a site through the page: its fields, Save, and what reaches the configuration.
TEST(WebSearchPane, AddsASearchSiteAndABookmarkThroughThePage) {
    WebPaneFixture f({site("a", "A", "https://a.org/{query}", "a")});
    f.pane->addButton()->click();
    SiteEditor* page = f.page();
    ASSERT_TRUE(page);
    EXPECT_TRUE(f.pane->isAddingNewSite());
    EXPECT_EQ(page->titleLabel()->text(), "Add Site");
    // The look is checked because the fresh site has neither name nor address yet. The trigger
    // field is hidden for the same reason: without {query} the empty address counts as a bookmark.
    EXPECT_TRUE(page->saveButton()->isDisabledLook());
    EXPECT_FALSE(page->triggerField()->isVisible());

    WebPaneFixture::type(page->nameField(), "Docs");
    WebPaneFixture::type(page->urlField(), "https://docs.example/?q={query}");
    EXPECT_TRUE(page->triggerField()->isVisible());
    EXPECT_TRUE(page->saveButton()->isDisabledLook()) << "a search site needs its trigger";
    WebPaneFixture::type(page->triggerEdit(), "dx");
    EXPECT_FALSE(page->saveButton()->isDisabledLook());
    // Taking {query} out hides the trigger field; the typed trigger stays in the record.
    WebPaneFixture::type(page->urlField(), "https://docs.example/");
    EXPECT_FALSE(page->triggerField()->isVisible());
    EXPECT_EQ(page->site().trigger, "dx");
    WebPaneFixture::type(page->urlField(), "https://docs.example/?q={query}");
    // An alias typed and then erased has to return to nullopt; an empty string would count as an
    // alias that is set.
    WebPaneFixture::type(page->aliasField(), "d");
    WebPaneFixture::type(page->aliasField(), "");
    EXPECT_FALSE(page->site().alias.has_value());
    EXPECT_TRUE(f.sites().size() == 1) << "nothing is stored before Save";
    page->saveButton()->click();
    // Saving closes the page, so page must not be used from here on. Next, a bookmark goes in
    // through a new page.
    EXPECT_FALSE(f.page());
    EXPECT_FALSE(f.pane->isAddingNewSite());
    ASSERT_EQ(f.sites().size(), 2);
    EXPECT_EQ(f.sites()[1].displayName, "Docs");
    EXPECT_EQ(f.sites()[1].trigger, "dx");
    EXPECT_FALSE(f.sites()[1].alias.has_value());

    f.pane->addButton()->click();
    page = f.page();
    WebPaneFixture::type(page->nameField(), "Home");
    WebPaneFixture::type(page->urlField(), "example.com");
    WebPaneFixture::type(page->aliasField(), " ");
    EXPECT_FALSE(page->saveButton()->isDisabledLook());
    page->saveButton()->click();
    ASSERT_EQ(f.sites().size(), 3);
    EXPECT_EQ(f.sites()[2].urlTemplate, "https://example.com");
    EXPECT_EQ(f.sites()[2].alias, std::optional<QString>(" "));
}

// The page edits its own copy of the site. Cancel drops the copy, and Save writes it over the
// entry with the same id, so B keeps its place in the list and its id while the name changes.
TEST(WebSearchPane, EditingReplacesTheSiteAndCancelKeepsIt) {
    WebPaneFixture f({site("a", "A", "https://a.org/{query}", "a"), site("b", "B", "b.org")});
    f.pane->row("b")->editButton()->click();
    SiteEditor* page = f.page();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->titleLabel()->text(), "Edit Site");
    WebPaneFixture::type(page->nameField(), "Bee");
    page->cancelButton()->click();
    EXPECT_EQ(f.names(), QStringList({"A", "B"}));
    EXPECT_FALSE(f.pane->editingSite());

    f.pane->row("b")->editButton()->click();
    page = f.page();
    WebPaneFixture::type(page->nameField(), "Bee");
    page->saveButton()->click();
    EXPECT_EQ(f.names(), QStringList({"A", "Bee"}));
    EXPECT_EQ(f.sites()[1].id, "b");
}

// A site deleted or reset away while its page is open is not brought back by Save.
TEST(WebSearchPane, SavingASiteThatIsGoneStoresNothing) {
    // Runs once for a plain removal and once for a reset. In both, the id the page was opened with
    // is no longer in the list when Save looks for it.
    for (const bool reset : {false, true}) {
        WebPaneFixture f({site("a", "A", "a.org"), site("gone", "Gone", "g.org")});
        f.pane->row("gone")->editButton()->click();
        SiteEditor* page = f.page();
        ASSERT_TRUE(page);
        WebPaneFixture::type(page->nameField(), "Back?");
        f.config.updateConfig([&](HaldenConfig& c) {
            if (reset) c.webSearch.sites = WebSearchConfig::defaultSites();
            else WebSearchPaneModel::remove(c.webSearch.sites, "gone");
        });
        // Taken after the removal, so equality means that Save neither appended the edited site
        // nor altered the ones that remain.
        const QList<WebSearchSite> before = f.sites();
        page->saveButton()->click();
        EXPECT_FALSE(f.page()) << "the page closes";
        EXPECT_EQ(f.sites(), before) << (reset ? "reset" : "deleted");
    }
}

// Leaving an add by the page stack's back road ends it: a later edit replaces, it does not append a copy.
TEST(WebSearchPane, AnAddLeftByTheBackRoadIsNotResumedByTheNextEdit) {
    WebPaneFixture f({site("a", "A", "a.org")});
    f.pane->addButton()->click();
    ASSERT_TRUE(f.page());
    // Closes the page without Save or Cancel, so the pane has to notice by itself that the add is
    // over. If it still took itself to be adding, the Save below would append and the names would
    // be A and A2.
    f.navigation.dismissTop();
    EXPECT_FALSE(f.pane->isAddingNewSite());
    f.pane->row("a")->editButton()->click();
    ASSERT_TRUE(f.page());
    EXPECT_EQ(f.page()->titleLabel()->text(), "Edit Site");
    WebPaneFixture::type(f.page()->nameField(), "A2");
    f.page()->saveButton()->click();
    EXPECT_EQ(f.names(), QStringList({"A2"}));
}

// The site carries a logo, an alias and a shortcut so that leftovers of it would show up in the
// default list.
TEST(WebSearchPane, ResetReplacesTheListWithTheDefaultsAfterConfirmation) {
    WebSearchSite mine = site("mine", "Mine", "https://m.org/{query}", "m");
    mine.logoData = png(filled(8, 8, Qt::red));
    mine.alias = "mm";
    mine.keyCode = KeyCode::k;
    WebPaneFixture f({mine});
    f.config.updateConfig([](HaldenConfig& c) { c.search.webTrigger = ";"; });
    // Taken after the prefix was changed, so the comparisons below also prove that ; survives both
    // the cancelled and the confirmed reset.
    const HaldenConfig before = f.config.config();

    f.pane->resetButton()->click();
    ASSERT_TRUE(f.pane->showResetConfirmation());
    EXPECT_EQ(f.pane->resetConfirmation()->windowTitle(), "Reset Sites to Defaults?");
    EXPECT_EQ(f.pane->resetConfirmation()->text(), "This replaces your site list with the defaults. This action cannot be undone.");
    f.pane->resetConfirmation()->button(QMessageBox::Cancel)->click();
    EXPECT_EQ(f.config.config(), before);

    f.pane->resetButton()->click();
    // The confirming button is found by its label, as Cancel is the one fetched through a standard
    // button id.
    for (QAbstractButton* b : f.pane->resetConfirmation()->buttons())
        if (b->text() == "Reset") b->click();
    EXPECT_EQ(f.names(), QStringList({"Google", "YouTube", "Google Maps", "GitHub", "Wikipedia", "Stack Overflow", "Reddit", "Amazon"}));
    for (const WebSearchSite& s : f.sites())
        EXPECT_FALSE(s.logoData || s.alias || s.keyCode || s.iconImagePath) << s.displayName.toStdString();
    HaldenConfig others = f.config.config();
    // Putting the old site list back into the new configuration leaves any other difference
    // exposed: if the two are then equal, the reset touched nothing but webSearch.
    others.webSearch = before.webSearch;
    EXPECT_EQ(others, before) << "nothing else changes";
}

TEST(WebSearchPane, AHighlightMarksAndScrollsToItsRowOnly) {
    QList<WebSearchSite> many;
    // Thirty rows do not fit into the 900 pixel host, so row 25 starts out of view and reaching it
    // requires scrolling.
    for (int i = 0; i < 30; ++i) many << site(QString::number(i), QStringLiteral("Site %1").arg(i), "x.org");
    WebPaneFixture f(many);
    f.highlight.highlight("web.25");
    EXPECT_TRUE(f.pane->row("25")->isHighlighted());
    EXPECT_FALSE(f.pane->row("3")->isHighlighted());
    EXPECT_EQ(f.pane->scrolledTo(), std::optional<QString>("web.25"));
    // The mark is set at once, but the scroll position may follow only after further events, so it
    // is waited for.
    EXPECT_TRUE(waitUntil([&] { return f.pane->pane()->verticalScrollBar()->value() > 0; }));

    // A target that is not in this pane must clear the previous mark and scroll target, otherwise
    // row 25 would stay lit after the highlight has moved elsewhere.
    f.highlight.highlight("finder.nothing-here");
    for (SiteRow* r : f.pane->rows()) EXPECT_FALSE(r->isHighlighted()) << r->objectName().toStdString();
    EXPECT_FALSE(f.pane->scrolledTo().has_value());
}

// A combination another site holds is refused in the row and on the page; a site's own is no conflict.
TEST(WebSearchPane, AShortcutOfAnotherSiteIsRefused) {
    WebSearchSite held = site("held", "Held", "https://h.org/{query}", "h");
    held.keyCode = KeyCode::k;
    WebPaneFixture f({held, site("free", "Free", "f.org")});
    // The site stores a key without modifiers, so the effective ones are a default, which the
    // recorder shows below as Ctrl+Alt+Super. A conflict is judged on these and not on the empty
    // stored value.
    const ModifierSet mods = held.effectiveModifiers();
    EXPECT_EQ(f.pane->row("free")->recorder()->refusal(KeyCode::k, mods), std::optional<QString>("Used by Held"));
    EXPECT_EQ(f.pane->row("held")->recorder()->refusal(KeyCode::k, mods), std::nullopt);
    EXPECT_EQ(f.pane->row("held")->recorder()->text(), "Ctrl+Alt+Super+K");

    f.pane->row("free")->editButton()->click();
    EXPECT_EQ(f.page()->recorder()->refusal(KeyCode::k, mods), std::optional<QString>("Used by Held"));
    f.page()->cancelButton()->click();
    f.pane->row("held")->editButton()->click();
    EXPECT_EQ(f.page()->recorder()->refusal(KeyCode::k, mods), std::nullopt);
    f.page()->cancelButton()->click();

    // Recording in a row writes at once, side-normalised.
    ShortcutRecorderView* recorder = f.pane->row("free")->recorder();
    recorder->startRecording();
    // The first press sets the candidate and Return confirms it. Qt's Control and Meta arrive as
    // control and command in the stored set, and normalising drops the left or right distinction
    // so that equal combinations compare equal.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_J, Qt::ControlModifier | Qt::MetaModifier);
    QCoreApplication::sendEvent(recorder, &press);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(recorder, &enter);
    const WebSearchSite stored = f.sites()[1];
    EXPECT_EQ(stored.keyCode, std::optional<quint16>(KeyCode::j));
    EXPECT_EQ(stored.modifiers, std::optional<ModifierSet>((ModifierSet::control | ModifierSet::command).sideNormalized()));
}

// The chosen image and the symbol exclude each other on the page: setting a path hides the symbol
// field and offers Remove, and clearing it reverses both.
TEST(WebSearchPane, ChooseImageStoresThePathAndRemoveClearsIt) {
    QTemporaryDir dir;
    const QString file = dir.filePath("icon.png");
    filled(32, 32, Qt::blue).save(file);
    WebPaneFixture f({site("s", "S", "https://s.org/{query}", "zz")});
    f.pane->row("s")->editButton()->click();
    SiteEditor* page = f.page();
    EXPECT_TRUE(page->symbolField()->isVisible());
    EXPECT_FALSE(page->removeImageButton()->isVisible());
    f.nextIcon = std::nullopt;
    page->chooseImageButton()->click();
    EXPECT_FALSE(page->site().iconImagePath.has_value()) << "a cancelled panel changes nothing";
    f.nextIcon = file;
    page->chooseImageButton()->click();
    EXPECT_EQ(page->site().iconImagePath, std::optional<QString>(file));
    EXPECT_TRUE(page->removeImageButton()->isVisible());
    EXPECT_FALSE(page->symbolField()->isVisible());
    // The preview reads the file in the background, so its kind is checked once it reports that it
    // has resolved.
    EXPECT_TRUE(waitUntil([&] { return page->preview()->isResolved(); }));
    EXPECT_EQ(page->preview()->icon().kind, SiteIcons::Icon::Kind::image);
    page->removeImageButton()->click();
    EXPECT_FALSE(page->site().iconImagePath.has_value());
    EXPECT_TRUE(page->symbolField()->isVisible());
    // A bookmark offers only the symbol.
    WebPaneFixture::type(page->urlField(), "s.org");
    EXPECT_FALSE(page->imageField()->isVisible());
    EXPECT_TRUE(page->symbolField()->isVisible());
}

// Which icon a site shows: the logo, its own file, the trigger's built-in icon, then the symbol.
TEST(SiteIcons, TheFirstIconSourceThatDecodesWins) {
    QTemporaryDir dir;
    const QString goodFile = dir.filePath("good.png");
    filled(40, 20, Qt::green).save(goodFile);
    const QString brokenFile = dir.filePath("broken.png");
    writeFileBytes(brokenFile, "not a picture");
    const QByteArray logo = png(filled(64, 64, Qt::red));
    using Kind = SiteIcons::Icon::Kind;
    struct Case {
        const char* name;
        std::optional<QByteArray> logo;
        std::optional<QString> file;
        QString trigger;
        QString iconName;
        Kind kind;
        QString symbol;
        // The colour expected in the middle, or 0 to leave it unchecked, as for built-in icons.
        // qRgb sets full alpha, so a colour given here is never 0; the comparison then masks the
        // alpha out.
        QRgb centre = 0;
    };
    const Case cases[] = {
        {"the logo first", logo, goodFile, "yt", "star", Kind::logo, {}, qRgb(255, 0, 0)},
        {"then the chosen file", std::nullopt, goodFile, "yt", "star", Kind::image, {}, qRgb(0, 255, 0)},
        {"undecodable logo bytes fall through", QByteArray("garbage"), goodFile, "", "star", Kind::image, {}, qRgb(0, 255, 0)},
        {"then the trigger's built-in icon", std::nullopt, std::nullopt, "yt", "star", Kind::image, {}},
        {"a missing file falls through to it", std::nullopt, dir.filePath("missing.svg"), "yt", "star", Kind::image, {}},
        {"an unreadable file falls to the symbol", std::nullopt, brokenFile, "nobuiltin", "star", Kind::symbol, "star"},
        {"the symbol", std::nullopt, std::nullopt, "nobuiltin", "star", Kind::symbol, "star"},
        {"an empty symbol is the globe", std::nullopt, std::nullopt, "", "", Kind::symbol, "globe"},
    };
    for (const Case& c : cases) {
        WebSearchSite s = site("i", "I", "https://i.org/{query}", c.trigger);
        s.logoData = c.logo;
        s.iconImagePath = c.file;
        s.iconName = c.iconName;
        const SiteIcons::Icon icon = SiteIcons::rowIcon(s);
        EXPECT_EQ(icon.kind, c.kind) << c.name;
        EXPECT_EQ(icon.symbol, c.symbol) << c.name;
        if (c.centre) {
            EXPECT_EQ(icon.image.pixel(icon.image.width() / 2, icon.image.height() / 2) & 0xFFFFFF, c.centre & 0xFFFFFF) << c.name;
        }
        // The page's preview never shows the logo.
        if (c.kind == Kind::logo) {
            EXPECT_NE(SiteIcons::previewIcon(s).kind, Kind::logo) << c.name;
        }
    }
}

// A row shows the symbol while its pictures are read on a worker, then the picture.
TEST(SiteIcons, TheViewDecodesOffTheMainThreadAndShowsTheSymbolMeanwhile) {
    WebSearchSite s = site("v", "V", "https://v.org/{query}", "nobuiltin");
    // A name that has no glyph, so the placeholder has to be the globe and not an empty space.
    s.iconName = "not.a.real.symbol";
    s.logoData = png(filled(64, 64, Qt::red));
    SiteIconView view(SiteIconView::Use::row);
    view.setSite(s);
    // Checked straight after setSite, before waiting lets the worker's result arrive. A logo at
    // this point would mean that decoding had blocked the caller.
    EXPECT_EQ(view.icon().kind, SiteIcons::Icon::Kind::symbol);
    EXPECT_EQ(view.icon().symbol, "globe") << "a name without a glyph reads as the globe";
    ASSERT_TRUE(waitUntil([&] { return view.isResolved(); }));
    EXPECT_EQ(view.icon().kind, SiteIcons::Icon::Kind::logo);
    // The same inputs again: from the cache, at once.
    SiteIconView again(SiteIconView::Use::row);
    again.setSite(s);
    EXPECT_TRUE(again.isResolved());
    EXPECT_EQ(again.icon().kind, SiteIcons::Icon::Kind::logo);
}

// The centred square, scaled to 64 x 64; pixel checks on pictures with coloured bands.
TEST(SiteLogoCrop, CutsTheCentredSquareAndScalesIt) {
    // Three vertical (or horizontal) bands: the outer two fall away on a non-square picture.
    auto bands = [](int w, int h, bool vertical) {
        QImage image(w, h, QImage::Format_ARGB32);
        QPainter p(&image);
        const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
        for (int i = 0; i < 3; ++i) {
            // The bands take a quarter, a half and a quarter of the side. At a width of 200 they
            // start at 0, 50 and 150, and the extra w / 4 for the last one makes up for the wider
            // middle. The centred square of 100 covers 50 to 149, which is exactly the green band.
            const QRect band = vertical ? QRect(i * w / 4 + (i == 2 ? w / 4 : 0), 0, i == 1 ? w / 2 : w / 4, h)
                                        : QRect(0, i * h / 4 + (i == 2 ? h / 4 : 0), w, i == 1 ? h / 2 : h / 4);
            p.fillRect(band, colours[i]);
        }
        return image;
    };
    struct Case {
        const char* name;
        QImage image;
        bool yields;
        QList<std::pair<QPoint, QRgb>> pixels;
    };
    // The probes sit two pixels inside the edges, at 2 and 61 of 0 to 63. A crop that is off
    // centre would bring red or blue there, while blending in the outermost pixels does no harm.
    const Case cases[] = {
        {"200 x 100 keeps the middle", bands(200, 100, true), true, {{{2, 32}, qRgb(0, 255, 0)}, {{61, 32}, qRgb(0, 255, 0)}}},
        {"100 x 200 keeps the middle height", bands(100, 200, false), true, {{{32, 2}, qRgb(0, 255, 0)}, {{32, 61}, qRgb(0, 255, 0)}}},
        {"10 x 10 is scaled up", filled(10, 10, Qt::magenta), true, {{{0, 0}, qRgb(255, 0, 255)}, {{63, 63}, qRgb(255, 0, 255)}}},
        {"0 x 10 yields nothing", QImage(0, 10, QImage::Format_ARGB32), false, {}},
        {"a null picture yields nothing", QImage(), false, {}},
    };
    for (const Case& c : cases) {
        const std::optional<QByteArray> bytes = cropToSquarePNG(c.image, 64);
        ASSERT_EQ(bytes.has_value(), c.yields) << c.name;
        // Pictures without any area have no bytes to inspect. The assertion above has already
        // established that this was expected.
        if (!bytes) continue;
        EXPECT_TRUE(bytes->startsWith("\x89PNG")) << c.name;
        const QImage out = QImage::fromData(*bytes, "PNG");
        EXPECT_EQ(out.size(), QSize(64, 64)) << c.name;
        for (const auto& [at, rgb] : c.pixels) EXPECT_EQ(out.pixel(at) & 0xFFFFFF, rgb & 0xFFFFFF) << c.name << " at " << at.x() << "," << at.y();
    }
}

// Reading a file for the logo decodes only what the crop needs, with the same result.
TEST(SiteLogoCrop, FilesAreReadToTheSameSquare) {
    QTemporaryDir dir;
    QImage wide(1600, 800, QImage::Format_RGB32);
    wide.fill(Qt::red);
    // The temporary painter ends with this statement, so painting is finished before the image is
    // saved. Green fills 400 to 1199, the centred 800 pixel square of the 1600 pixel width.
    QPainter(&wide).fillRect(QRect(400, 0, 800, 800), Qt::green);
    const QString path = dir.filePath("wide.png");
    ASSERT_TRUE(wide.save(path));
    const auto crop = SiteLogos::fromFile(path);
    // There are two levels to check: an empty outer result means that the source could not be
    // read, and logo inside it holds the cropped PNG.
    ASSERT_TRUE(crop && crop->logo);
    const QImage out = QImage::fromData(*crop->logo, "PNG");
    EXPECT_EQ(out.size(), QSize(64, 64));
    // One pixel of the result covers 12.5 pixels of the source, so columns 1 and 62 would turn red
    // if the crop were shifted by a few such steps.
    EXPECT_EQ(out.pixel(1, 32) & 0xFFFFFF, 0x00FF00u);
    EXPECT_EQ(out.pixel(62, 32) & 0xFFFFFF, 0x00FF00u);
    EXPECT_FALSE(SiteLogos::fromFile(dir.filePath("none.png")).has_value()) << "an unreadable source leaves the logo alone";
    EXPECT_FALSE(SiteLogos::fromBytes("not a picture").has_value());
}

// "Remove Logo" only while there is one; the editor's Cancel keeps the stored logo.
TEST(SiteLogoWell, RemoveLogoAndCancelKeepTheStoredLogo) {
    const QByteArray stored = png(filled(64, 64, Qt::red));
    WebSearchSite s = site("l", "L", "https://l.org/{query}", "l");
    s.logoData = stored;
    WebPaneFixture f({s});
    f.pane->row("l")->editButton()->click();
    SiteLogoWell* well = f.page()->logoWell();
    EXPECT_TRUE(well->removeButton()->isVisible());
    // The stored bytes are decoded in the background as well, so what the well shows is settled
    // once no reads are pending.
    ASSERT_TRUE(waitUntil([&] { return well->pendingReads() == 0; }));
    EXPECT_TRUE(well->well()->shownLogo().has_value());
    well->removeButton()->click();
    EXPECT_FALSE(well->removeButton()->isVisible());
    // Removing changes the page's copy alone. The stored site is compared after Cancel and must
    // still have its original bytes.
    EXPECT_FALSE(f.page()->site().logoData.has_value());
    f.page()->cancelButton()->click();
    EXPECT_EQ(f.sites()[0].logoData, std::optional<QByteArray>(stored));

    // A stored logo that does not decode: the empty well, with "Remove Logo".
    SiteLogoWell broken(QByteArray("garbage"));
    ASSERT_TRUE(waitUntil([&] { return broken.pendingReads() == 0; }));
    EXPECT_FALSE(broken.well()->shownLogo().has_value());
    // This well is never shown on screen, so isVisible would be false in any case; isHidden tells
    // whether the button itself was hidden. It stays available because the undecodable bytes are
    // still set and the user needs a way to drop them.
    EXPECT_FALSE(broken.removeButton()->isHidden());
}

// What a drop carries decides what is read: the first URL of an X11 URI list (CRLF-separated, percent-encoded),
// a local file only; a drop with nothing usable is refused.
TEST(SiteLogoWell, DropsReadTheFirstLocalFileAndFetchNothingRemote) {
    QTemporaryDir dir;
    const QString red = dir.filePath("red logo.png");
    ASSERT_TRUE(filled(90, 60, Qt::red).save(red));
    const QByteArray green = png(filled(50, 80, Qt::green));
    struct Case {
        const char* name;
        QByteArray format, data;
        bool accepted;
        // Kept apart from accepted because the two differ for a remote address: the drop is taken,
        // but no read begins and the logo stays empty.
        bool reads;
        QRgb logo; // the logo's centre afterwards, 0 for none
    };
    const Case cases[] = {
        {"a URI list takes its first entry", "text/uri-list",
         QUrl::fromLocalFile(red).toEncoded() + "\r\nfile:///nowhere/else.png\r\n", true, true, 0xFF0000},
        {"a remote address is accepted and not fetched", "text/uri-list", "https://example.com/logo.png\r\n", true, false, 0},
        {"picture bytes", "image/png", green, true, true, 0x00FF00},
        {"plain text is refused", "text/plain", "hello", false, false, 0},
    };
    for (const Case& c : cases) {
        SiteLogoWell well(std::nullopt, [] { return std::optional<QString>(); });
        QMimeData mime;
        mime.setData(QString::fromLatin1(c.format), c.data);
        EXPECT_EQ(SiteLogoWell::acceptsDrag(&mime), c.accepted) << c.name;
        EXPECT_EQ(well.handleDrop(&mime), c.accepted) << c.name;
        // Looked at right after the drop, before the wait, since a finished read would no longer
        // be counted as pending.
        EXPECT_EQ(well.pendingReads() > 0, c.reads) << c.name;
        ASSERT_TRUE(waitUntil([&] { return well.pendingReads() == 0; })) << c.name;
        // The crop makes each logo 64 x 64 whatever the size of the source, so (32, 32) is its
        // centre. Without a logo the value is 0, which matches none of the colours dropped here.
        const QRgb centre = well.logoData() ? QImage::fromData(*well.logoData(), "PNG").pixel(32, 32) & 0xFFFFFF : 0;
        EXPECT_EQ(centre, c.logo) << c.name;
    }
}
