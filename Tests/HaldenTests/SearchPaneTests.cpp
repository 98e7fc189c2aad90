// The Search Palette pane offscreen: which sources it lists and how they switch, the file search length, the
// trigger fields' one-character rule, the rows that follow their switches, and the reset with its confirmation.
#include "Halden/Settings/Palette/AIChatSettingsSheet.h"
#include "Halden/Settings/Palette/SearchPane.h"
#include "Halden/Settings/Palette/TriggerField.h"
#include "HaldenCore/Config/SearchSources.h"
#include "HaldenCore/Config/ConfigManager.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNOptionMenu.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSwitch.h"
#include "HaldenCore/UI/Sheets/QNPageStackHost.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"
#include "Support/AITestSupport.h"
#include "Support/TestFolders.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Drives a live SearchPane with clicks, key strokes and the clipboard, then compares what its
// widgets show with what the ConfigManager holds. A test builds a SearchPaneFixture, whose
// optional callback changes the configuration before the pane exists; later changes go either
// through the pane's controls into the configuration or through updateConfig back into the pane's
// rows. Both directions are checked because the pane and other windows share one configuration.
// The constant below calls isolateUserDefaults during static initialisation, before any test body
// runs; the comma expression merely gives that call a value to store.
const bool isolated = (isolateUserDefaults(), true);

// Every gate of a gated source, open or shut.
void setGates(HaldenConfig& c, bool on) {
    // These seven gates account for the difference between the two title lists below: eight
    // sources with the gates shut, fifteen with them open. Reachy has a section switch too but is
    // not a gate, since its source is listed either way.
    c.aiProcessing.enableAIChatInPalette = on;
    c.calculator.enabled = on;
    c.github.enabled = on;
    c.whatsapp.enabled = on;
    c.obsidian.enabled = on;
    c.homeAssistant.enabled = on;
    c.betterDisplay.enabled = on;
}

// The order of the members matters. The configuration opens the folder's path, so the folder comes
// first; destruction runs in reverse, so the host and the widgets it owns go before the
// configuration that the pane was built with.
struct SearchPaneFixture {
    TemporaryAppFolder folder;
    ConfigManager config{folder.path()};
    QWidget host;
    QNSettingsPageNavigation navigation;
    QPointer<SearchPane> pane;

    explicit SearchPaneFixture(const std::function<void(HaldenConfig&)>& arrange = {}) {
        // The changes go in before the pane is constructed, so a test sees how the pane loads
        // them, not how it reacts to them. The default argument is an empty function, and calling
        // that would throw, hence the check.
        if (arrange) config.updateConfig(arrange);
        QNSettingsPageNavigation::install(&host, &navigation);
        // A layout constructed with a widget installs itself on it, which is what host.layout()
        // returns further down. Adding the stack to that layout makes the host its parent, so the
        // host deletes it.
        new QVBoxLayout(&host);
        pane = new SearchPane(config);
        auto* stack = new QNPageStackHost(&navigation);
        stack->setPane(pane);
        host.layout()->addWidget(stack);
        host.resize(760, 1400);
    }
    ~SearchPaneFixture() {
        // Pages still open are dismissed while the navigation, the host and the configuration all
        // exist. Widgets released with deleteLater wait for an event loop that a test does not
        // return to, so their deferred deletions are delivered here by hand, before the members
        // go.
        navigation.dismissAll();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Titles come in the order of the pane's own row list, so comparing them checks the order as
    // well as the set.
    QStringList sourceTitles() const {
        QStringList titles;
        for (QNSettingsToggle* row : pane->sourceRows()) titles << row->label()->titleLabel()->text();
        return titles;
    }
    // Finds a field by the exact title it shows and gives null when there is none, so a test
    // notices a renamed field as well as a missing one.
    TriggerField* trigger(const QString& label) const {
        for (TriggerField* f : pane->triggerFields())
            if (f->label()->titleLabel()->text() == label) return f;
        return nullptr;
    }
};

// A row may have no subtitle label at all, so that is tested first. isHidden reports whether the
// label itself was hidden, whereas isVisible would also be false for as long as the window around
// it is not shown.
bool subtitleShown(QNSettingsToggle* row) {
    return row->label()->subtitleLabel() && !row->label()->subtitleLabel()->isHidden();
}

} // namespace

TEST(SearchPane, ListsTheSourcesWhoseGatesAreOpenInCaseOrder) {
    struct Case {
        const char* name;
        bool gatesOn;
        QStringList titles;
    };
    const Case cases[] = {
        {"every gate off", false,
         {"Applications", "Commands & Actions", "Clipboard History", "Files & Folders", "Web Search", "Timers", "Reachy",
          "Settings"}},
        {"every gate on", true,
         {"Applications", "Commands & Actions", "Clipboard History", "Files & Folders", "Web Search", "Ask AI",
          "Calculator & Conversions", "Timers", "GitHub Repos", "WhatsApp Contacts", "Obsidian Notes", "Home Assistant",
          "Reachy", "Display", "Settings"}},
    };
    for (const Case& c : cases) {
        SearchPaneFixture f([&](HaldenConfig& config) {
            setGates(config, c.gatesOn);
            config.reachy.enabled = false; // listed whatever its section says
        });
        // Joined into one string, a missing, extra or misplaced title fails the comparison, and
        // the message prints both lists in full.
        EXPECT_EQ(f.sourceTitles().join(", ").toStdString(), c.titles.join(", ").toStdString()) << c.name;
        // findChildren searches the whole pane, so this also returns dividers that belong to other
        // groups of rows. They are sorted out below by their parent, which for the wanted ones is
        // the parent of the first source row.
        const QList<QNSettingsRowDivider*> dividers = f.pane->findChildren<QNSettingsRowDivider*>();
        // One divider between each two source rows, inside the list.
        const QWidget* list = f.pane->sourceRows().first()->parentWidget();
        int between = 0;
        // The comparison adds 1 for a divider in the source list and 0 for another. The eight rows
        // of the first case need 7, the fifteen of the second 14; a divider left behind by a
        // hidden row would raise the count.
        for (const QNSettingsRowDivider* d : dividers) between += d->parentWidget() == list;
        EXPECT_EQ(between, c.titles.size() - 1) << c.name;
    }
}

// Switching a source off shows its own hint and stores it in the disabled set; on again, no subtitle.
TEST(SearchPane, ASourceSwitchedOffShowsWhereItIsStillAvailable) {
    // One entry for each of the fifteen sources listed with every gate open. The first four name a
    // mode of their own, system settings fall back on command mode, and the rest share one
    // sentence. Sources that belong to a section are taken from its palette entry, so their raw
    // values are not repeated here.
    const std::pair<GeneralSearchSource, const char*> hints[] = {
        {GeneralSearchSource::apps(), "Still available in app mode."},
        {GeneralSearchSource::commands(), "Still available in command mode."},
        {GeneralSearchSource::clipboard(), "Still available in clipboard mode."},
        {GeneralSearchSource::files(), "Still available in file mode."},
        {GeneralSearchSource::web(), "Still available in its own filter mode."},
        {GeneralSearchSource::ai(), "Still available in its own filter mode."},
        {GeneralSearchSource::calculator(), "Still available in its own filter mode."},
        {GeneralSearchSource::timer(), "Still available in its own filter mode."},
        {GitHubConfig::paletteEntry().source->source, "Still available in its own filter mode."},
        {WhatsAppConfig::paletteEntry().source->source, "Still available in its own filter mode."},
        {ObsidianConfig::paletteEntry().source->source, "Still available in its own filter mode."},
        {HomeAssistantConfig::paletteEntry().source->source, "Still available in its own filter mode."},
        {GeneralSearchSource::reachy(), "Still available in its own filter mode."},
        {BetterDisplayConfig::paletteEntry().source->source, "Still available in its own filter mode."},
        {GeneralSearchSource::systemSettings(), "Still available in command mode."},
    };
    // With every gate open each source has a row to click. The one pane serves the whole loop, so
    // each round ends by switching its source back on and leaves the next round the state it
    // expects.
    SearchPaneFixture f([](HaldenConfig& c) { setGates(c, true); });
    f.host.show();
    for (const auto& [source, hint] : hints) {
        const QString name = source.rawValue();
        QNSettingsToggle* row = f.pane->sourceRow(source);
        ASSERT_TRUE(row) << name.toStdString();
        EXPECT_FALSE(subtitleShown(row)) << name.toStdString();
        QTest::mouseClick(row->toggle(), Qt::LeftButton);
        EXPECT_TRUE(f.config.config().search.disabledGeneralSources.contains(source)) << name.toStdString();
        // The row is asked for again after the click, so the check holds whether the pane updates
        // its rows in place or builds new ones.
        row = f.pane->sourceRow(source);
        EXPECT_FALSE(row->isOn()) << name.toStdString();
        ASSERT_TRUE(subtitleShown(row)) << name.toStdString();
        EXPECT_EQ(row->label()->subtitleLabel()->text(), hint) << name.toStdString();
        QTest::mouseClick(row->toggle(), Qt::LeftButton);
        EXPECT_FALSE(f.config.config().search.disabledGeneralSources.contains(source)) << name.toStdString();
        EXPECT_FALSE(subtitleShown(f.pane->sourceRow(source))) << name.toStdString();
    }
}

// A source a section declares is listed by its declaration alone: its row shows while its section is on, its
// switch stores the declared raw value in the file, and its module's palette rows then leave general search.
TEST(SearchPane, ASectionsDeclaredSourceIsListedAndSwitchedThroughItsDeclaration) {
    // Counts the entries that reach the checks. Without the final comparison with 0, a list in
    // which no section declared a source would skip every round and still pass.
    int declared = 0;
    for (const SectionPaletteEntry& e : HaldenConfig::paletteEntries()) {
        if (!e.source) continue;
        ++declared;
        const GeneralSearchSourceEntry& source = *e.source;
        SCOPED_TRACE(source.source.rawValue().toStdString());
        // The fixture starts with the gating section off, so the missing row is tested first, and
        // the same live pane must then gain the row when the section is switched on below.
        SearchPaneFixture f([&](HaldenConfig& c) { c.setIntegrationEnabled(source.gatingSection, false); });
        EXPECT_FALSE(f.pane->sourceRow(source.source));
        EXPECT_FALSE(f.sourceTitles().contains(source.displayName));

        f.config.updateConfig([&](HaldenConfig& c) { c.setIntegrationEnabled(source.gatingSection, true); });
        QNSettingsToggle* row = f.pane->sourceRow(source.source);
        ASSERT_TRUE(row);
        EXPECT_EQ(row->label()->titleLabel()->text(), source.displayName);
        f.host.show();
        QTest::mouseClick(row->toggle(), Qt::LeftButton);

        // Saving here puts the click into the file before it is read, so the test does not depend
        // on when the configuration would be written otherwise.
        f.config.save();
        QFile file(f.folder.path() + "/config.json");
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Walks from the root object to search and on to its disabledGeneralSources array. A
        // missing key gives an empty array here, so a wrong layout fails the next expectation and
        // does not crash.
        const QJsonArray stored = QJsonDocument::fromJson(file.readAll()).object().value("search").toObject().value("disabledGeneralSources").toArray();
        EXPECT_TRUE(stored.contains(source.source.rawValue()));
        // The module id and the category are all that is filled in, so the decision below rests on
        // the module's link to its source and not on a title or other content.
        CommandItem item;
        item.moduleId = source.moduleId;
        item.category = CommandItem::Category::command;
        EXPECT_FALSE(allowsInGeneralSearch(f.config.config().search, item));
        // The same item passes with default search settings, which shows that the refusal above
        // comes from the switch and not from the item itself.
        EXPECT_TRUE(allowsInGeneralSearch(SearchConfig{}, item));
    }
    EXPECT_GT(declared, 0);
}

// A gate shutting hides a source's row; what the source's switch said stays in the file.
TEST(SearchPane, AHiddenSourceKeepsItsState) {
    SearchPaneFixture f([](HaldenConfig& c) {
        c.github.enabled = true;
        c.search.disabledGeneralSources = {GitHubConfig::paletteEntry().source->source};
    });
    ASSERT_TRUE(f.pane->sourceRow(GitHubConfig::paletteEntry().source->source));
    f.config.updateConfig([](HaldenConfig& c) { c.github.enabled = false; });
    EXPECT_FALSE(f.pane->sourceRow(GitHubConfig::paletteEntry().source->source));
    EXPECT_TRUE(f.config.config().search.disabledGeneralSources.contains(GitHubConfig::paletteEntry().source->source));
    f.config.updateConfig([](HaldenConfig& c) { c.github.enabled = true; });
    ASSERT_TRUE(f.pane->sourceRow(GitHubConfig::paletteEntry().source->source));
    // The row returns switched off, as it was stored. If hiding the row had also removed the
    // source from the disabled set, closing and reopening the gate would have switched it on
    // again.
    EXPECT_FALSE(f.pane->sourceRow(GitHubConfig::paletteEntry().source->source)->isOn());
}

TEST(SearchPane, TheFileSearchLengthIsOfferedWhileFilesAreSearched) {
    SearchPaneFixture f;
    f.host.show();
    QNMenuButton* menu = f.pane->minimumLengthMenu();
    QStringList labels;
    for (const QNOption& o : menu->options()) labels << o.label;
    EXPECT_EQ(labels, QStringList({"1 character", "2 characters", "3 characters", "4 characters", "5 characters", "6 characters"}));
    EXPECT_EQ(menu->selectedLabel(), "2 characters");
    // choose takes the position in the list, counted from 0, while the configuration stores the
    // length itself: position 3 is "4 characters" and stores 4.
    menu->choose(3);
    EXPECT_EQ(f.config.config().search.generalFileSearchMinLength, 4);

    QTest::mouseClick(f.pane->sourceRow(GeneralSearchSource::files())->toggle(), Qt::LeftButton);
    EXPECT_FALSE(f.pane->minimumLengthBlock()->isVisible());
    // Hiding the block must leave the number alone, so that the menu shows "4 characters" again
    // when files are switched back on and not the default of 2.
    EXPECT_EQ(f.config.config().search.generalFileSearchMinLength, 4);
    QTest::mouseClick(f.pane->sourceRow(GeneralSearchSource::files())->toggle(), Qt::LeftButton);
    EXPECT_TRUE(f.pane->minimumLengthBlock()->isVisible());
    EXPECT_EQ(f.pane->minimumLengthMenu()->selectedLabel(), "4 characters");
}

// What a trigger field keeps after the user's edit, and what the configuration then holds.
TEST(SearchPane, ATriggerKeepsTheLastCharacterTheUserSees) {
    // type sends key events, paste goes through the clipboard, clear empties the field, and none
    // checks loading alone. In a case, shown is the text left in the field and kept is the value
    // left in the configuration.
    enum class Edit { type, paste, clear, none };
    struct Case {
        const char* name;
        QString stored;
        Edit edit;
        QString input;
        QString shown;
        QString kept;
    };
    // Two code points that take four QChars in UTF-16, yet the user sees one character. A rule
    // that kept the last QChar would leave half a surrogate pair, and one that kept the last code
    // point would leave the skin tone alone.
    const QString thumbsUp = QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"); // thumbs up, medium skin tone
    const Case cases[] = {
        {"a second character replaces the first", "!", Edit::type, "x", "x", "x"},
        {"a paste keeps its last character", "!", Edit::paste, "abc", "c", "c"},
        {"clearing turns the mode off", "!", Edit::clear, "", "", ""},
        {"a stored two-character trigger is shown whole", "ab", Edit::none, "", "ab", "ab"},
        {"and shortened at its first edit", "ab", Edit::type, "z", "z", "z"},
        {"an emoji with a skin tone is one character", "", Edit::paste, thumbsUp, thumbsUp, thumbsUp},
        {"and replaces a character before it", "!", Edit::paste, thumbsUp, thumbsUp, thumbsUp},
        {"a combining accent stays with its letter", "!", Edit::paste, QString::fromUtf8("e\xCC\x81"), QString::fromUtf8("e\xCC\x81"),
         QString::fromUtf8("e\xCC\x81")},
    };
    for (const Case& c : cases) {
        // The stored value bypasses the field, which is how a trigger of two characters such as
        // "ab" can be there before any edit.
        SearchPaneFixture f([&](HaldenConfig& config) { config.search.fileTrigger = c.stored; });
        f.host.show();
        TriggerField* field = f.trigger("Files");
        ASSERT_TRUE(field) << c.name;
        QNLineEdit* edit = field->field();
        EXPECT_EQ(edit->text(), c.stored) << c.name;
        edit->setFocus();
        // Puts the cursor behind the stored text with nothing selected, so input is added and the
        // field has to shorten the result: "!" and a pasted "abc" make "!abc", which becomes "c".
        // Selected text would simply be replaced, and the rule would go untested.
        edit->end(false);
        switch (c.edit) {
        case Edit::type: QTest::keyClicks(edit, c.input); break;
        case Edit::paste:
            QGuiApplication::clipboard()->setText(c.input);
            edit->paste();
            break;
        case Edit::clear:
            // Selecting everything lets one Backspace empty the field whatever its length.
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_Backspace);
            break;
        case Edit::none: break;
        }
        EXPECT_EQ(edit->text(), c.shown) << c.name;
        // Compared apart from the field's text, since the field could look right while the
        // configuration still held the longer value. In the case without an edit, "ab" must
        // survive being displayed.
        EXPECT_EQ(f.config.config().search.fileTrigger, c.kept) << c.name;
    }
}

// Each field edits its own trigger; two may hold the same character.
TEST(SearchPane, TheSixTriggerFieldsEditTheirOwnTriggers) {
    SearchPaneFixture f;
    f.host.show();
    // Pairs a field's title with the member it should edit. The member pointer is applied to the
    // current configuration after the edit, so a field wired to another trigger leaves its own
    // unchanged and fails.
    const std::pair<const char*, QString SearchConfig::*> fields[] = {
        {"Commands", &SearchConfig::commandTrigger}, {"Apps", &SearchConfig::appTrigger},
        {"Clipboard", &SearchConfig::clipboardTrigger}, {"AI", &SearchConfig::aiTrigger},
        {"Files", &SearchConfig::fileTrigger}, {"Web", &SearchConfig::webTrigger},
    };
    QStringList labels;
    for (TriggerField* field : f.pane->triggerFields()) labels << field->label()->titleLabel()->text();
    EXPECT_EQ(labels, QStringList({"Commands", "Apps", "Clipboard", "AI", "Files", "Web"}));
    for (const auto& [label, member] : fields) {
        QNLineEdit* edit = f.trigger(label)->field();
        edit->selectAll();
        // All the fields receive the same character, so from the second round on the character is
        // already in use elsewhere and must still be accepted.
        QTest::keyClicks(edit, "=");
        EXPECT_EQ(f.config.config().search.*member, "=") << label;
    }
}

TEST(SearchPane, RowsFollowTheirSwitchesAndChangesMadeElsewhere) {
    SearchPaneFixture f([](HaldenConfig& c) { setGates(c, false); });
    f.host.show();
    EXPECT_FALSE(f.pane->promptBlock()->isVisible());
    EXPECT_FALSE(f.pane->calculatorOptions()->isVisible());
    QTest::mouseClick(f.pane->askAIToggle()->toggle(), Qt::LeftButton);
    EXPECT_TRUE(f.config.config().aiProcessing.enableAIChatInPalette);
    // The configuration is checked straight after the click, but the block's visibility is polled,
    // as it need not change within the click itself.
    EXPECT_TRUE(waitUntil([&] { return f.pane->promptBlock()->isVisible(); }));
    EXPECT_TRUE(f.pane->sourceRow(GeneralSearchSource::ai()));
    // The new row has to take its place in the order, not go to the end: with the other gates
    // shut, Web Search is at position 4 and Ask AI must be at 5.
    EXPECT_EQ(f.sourceTitles().indexOf("Ask AI"), f.sourceTitles().indexOf("Web Search") + 1);

    QTest::mouseClick(f.pane->askAIToggle()->toggle(), Qt::LeftButton);
    EXPECT_FALSE(f.pane->sourceRow(GeneralSearchSource::ai()));
    EXPECT_TRUE(waitUntil([&] { return !f.pane->promptBlock()->isVisible(); }));

    // The calculator's rows come with it when another window switches it on.
    f.config.updateConfig([](HaldenConfig& c) { c.calculator.enabled = true; });
    EXPECT_TRUE(f.pane->calculatorOptions()->isVisible());
    EXPECT_TRUE(f.pane->calculatorToggle()->isOn());
    f.pane->decimalSeparatorMenu()->choose(2);
    EXPECT_EQ(f.config.config().calculator.decimalSeparator, "comma");
    QTest::mouseClick(f.pane->autoConvertToggle()->toggle(), Qt::LeftButton);
    EXPECT_FALSE(f.config.config().calculator.autoConvert);

    // Each switch is paired with a function that reads its setting. The loop asks for a change
    // from the value before the click, so it holds whatever the defaults are, and a switch wired
    // to the wrong setting fails.
    const std::pair<QNSettingsToggle*, std::function<bool(const HaldenConfig&)>> toggles[] = {
        {f.pane->deepSearchToggle(), [](const HaldenConfig& c) { return c.general.autoDeepFileSearchOnNoResults; }},
        {f.pane->filterHintsToggle(), [](const HaldenConfig& c) { return c.search.showFilterHints; }},
        {f.pane->rememberPositionToggle(), [](const HaldenConfig& c) { return c.general.rememberPalettePosition; }},
        {f.pane->showLogoToggle(), [](const HaldenConfig& c) { return c.search.showPaletteLogo; }},
    };
    for (const auto& [toggle, read] : toggles) {
        const bool before = read(f.config.config());
        toggle->toggle()->click();
        EXPECT_NE(read(f.config.config()), before) << toggle->label()->titleLabel()->text().toStdString();
    }
}

TEST(SearchPane, PromptAndProviderOpensItsPageUntilDone) {
    SearchPaneFixture f;
    f.host.show();
    EXPECT_FALSE(f.pane->showAIChatEdit());
    f.pane->promptRow()->click();
    EXPECT_TRUE(f.pane->showAIChatEdit());
    ASSERT_TRUE(f.navigation.currentPage());
    // The cast gives null if the navigation shows a page of another type, and the assertion stops
    // the test before the sheet is used.
    auto* sheet = qobject_cast<AIChatSettingsSheet*>(f.navigation.currentPage()->content.data());
    ASSERT_TRUE(sheet);
    sheet->cancelButton()->click();
    // Cancel has to undo both halves of the state, the pane's own flag and the navigation's
    // current page. If one stayed behind, the pane and the page stack would disagree about what is
    // open.
    EXPECT_FALSE(f.pane->showAIChatEdit());
    EXPECT_FALSE(f.navigation.currentPage());
}

// The reset asks first; Cancel keeps everything, Reset puts back the whole search section and nothing else.
TEST(SearchPane, ResetRestoresTheSearchSectionAfterConfirmation) {
    auto arrange = [](HaldenConfig& c) {
        SearchConfig& s = c.search;
        s.commandTrigger = "1";
        s.appTrigger = "2";
        s.clipboardTrigger = "3";
        s.aiTrigger = "4";
        s.fileTrigger = "5";
        s.webTrigger = "6";
        s.setTrigger(GitHubConfig::paletteEntry(), "g ");
        s.setTrigger(WhatsAppConfig::paletteEntry(), "w ");
        s.setTrigger(ObsidianConfig::paletteEntry(), "o ");
        s.timerTrigger = "tm ";
        s.setTrigger(BetterDisplayConfig::paletteEntry(), "b ");
        s.setTrigger(HomeAssistantConfig::paletteEntry(), "h ");
        s.setTrigger(TimeTrackingConfig::paletteEntry(), "x ");
        s.showFilterHints = false;
        s.showPaletteLogo = false;
        s.disabledGeneralSources = {GeneralSearchSource::files(), GitHubConfig::paletteEntry().source->source}; // github's row is hidden
        s.generalFileSearchMinLength = 5;
        // From here on the values lie outside the search section, although some of them have a
        // control in this pane. They differ from what the reset might write, so the comparison at
        // the end can show that they were left alone.
        c.general.rememberPalettePosition = true;
        c.general.autoDeepFileSearchOnNoResults = false;
        c.calculator.decimalSeparator = "dot";
        c.calculator.autoConvert = false;
        c.aiProcessing.enableAIChatInPalette = false;
        c.aiProcessing.paletteChatSystemPrompt = "Be brief.";
    };
    SearchPaneFixture f(arrange);
    f.host.show();
    // A copy of the whole configuration, used twice: for equality after Cancel, and as the source
    // of the untouched sections after Reset.
    const HaldenConfig before = f.config.config();

    // The click returns while the message box is still open, which is what lets the test go on to
    // read its text and press its buttons.
    f.pane->resetButton()->click();
    ASSERT_TRUE(f.pane->showResetConfirmation());
    QMessageBox* alert = f.pane->resetConfirmation();
    EXPECT_EQ(alert->windowTitle(), "Reset Search Settings?");
    EXPECT_EQ(alert->text(), "This restores the default triggers and search options. This action cannot be undone.");
    alert->button(QMessageBox::Cancel)->click();
    EXPECT_FALSE(f.pane->showResetConfirmation());
    EXPECT_EQ(f.config.config(), before);

    f.pane->resetButton()->click();
    QAbstractButton* reset = nullptr;
    for (QAbstractButton* b : f.pane->resetConfirmation()->buttons())
        if (b->text() == "Reset") reset = b;
    ASSERT_TRUE(reset);
    reset->click();
    const HaldenConfig after = f.config.config();
    EXPECT_EQ(after.search, SearchConfig{});
    // These defaults are spelled out because the comparison with a default SearchConfig would
    // still hold if a default itself changed.
    EXPECT_EQ(after.search.trigger(TimeTrackingConfig::paletteEntry()), "tt ");
    EXPECT_EQ(after.search.generalFileSearchMinLength, 2);
    EXPECT_TRUE(after.search.disabledGeneralSources.isEmpty());
    // Putting the old search section into a copy of the new configuration cancels the one
    // permitted difference. Equality with the snapshot then covers the other sections without
    // naming them.
    HaldenConfig others = after;
    others.search = before.search;
    EXPECT_EQ(others, before) << "only the search section changes";
    // The fields show the defaults.
    EXPECT_EQ(f.trigger("Commands")->text(), ">");
    EXPECT_EQ(f.trigger("Web")->text(), ".");
    EXPECT_TRUE(f.pane->sourceRow(GeneralSearchSource::files())->isOn());
}

TEST(SearchPane, AdvancedRemembersWhetherItIsOpen) {
    bool expanded = false;
    {
        SearchPaneFixture f;
        // The starting state is read and not assumed. The block ends before the second fixture is
        // built, so the new pane cannot learn the state from the first pane or its ConfigManager.
        expanded = f.pane->advanced()->isExpanded();
        f.pane->advanced()->toggle();
    }
    SearchPaneFixture again;
    EXPECT_EQ(again.pane->advanced()->isExpanded(), !expanded);
    // Toggled back, because the state outlives the fixture and would otherwise carry over to
    // whatever opens the pane next.
    again.pane->advanced()->toggle();
}
