// The vocabulary tab: the spellings parse, the rows, the add and edit pages and the boost picker, offscreen
// against the fake engine.
#include "Halden/Settings/Voice/OndelVocabularyTab.h"
#include "Halden/Settings/Voice/VocabularyListView.h"

#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsValueRows.h"
#include "HaldenCore/UI/Sheets/QNSheetPresenter.h"

#include "VoiceSettingsSupport.h"

#include <QTest>

namespace VM = OndelVocabularyModel;
namespace R = EngineReplies;

// Pieces are split at commas, trimmed, and dropped when nothing is left, so " a ,, b , " gives a
// and b. Case and repeats survive: "A, a, A" stays three spellings. The trimming takes tabs, the
// no-break space and the em space but leaves a newline, as "line\n" shows. QString::trimmed would
// strip that newline too, so it can't simply be swapped in.
TEST(OndelVocabularyModel, Parse) {
    const struct {
        const char* text;
        QStringList spellings;
    } cases[] = {
        {"graph cool, graph q l", {"graph cool", "graph q l"}},
        {" a ,, b , ", {"a", "b"}},
        {"", {}},
        {" , ", {}},
        {",\t,,", {}},
        {"A, a, A", {"A", "a", "A"}},
        {"\u00a0nbsp\u2003", {"nbsp"}},
        {"line\n, break", {"line\n", "break"}},
    };
    for (const auto& c : cases) EXPECT_EQ(VM::parse(QString::fromUtf8(c.text)), c.spellings) << c.text;
}

// The edit item joins the spellings with a comma and a space, a form that parse splits back into
// the same list, so saving an untouched field keeps "graph cool" and "graph q l" as they were.
TEST(OndelVocabularyModel, RowTextsAndTheEditItem) {
    EXPECT_EQ(VM::detail({"GraphQL", {"graph cool", "graph q l"}}), "Sounds like: graph cool, graph q l");
    EXPECT_EQ(VM::detail({"Quorlin", {}}), "Always spelled this way");
    const VocabularyEdit edit = VM::edit({"GraphQL", {"graph cool", "graph q l"}});
    EXPECT_EQ(edit.term, "GraphQL");
    EXPECT_EQ(edit.soundsLike, "graph cool, graph q l");
}

TEST(OndelVocabularyModel, BoostPicker) {
    // The stored value is deliberately not among the three choices, which forces the picker to
    // deal with a value it has no label for.
    const OndelSetting boost{"vocabulary_boost", "choice", OndelSettingValue::string("extra_strong"), {"off", "light", "strong"}, true, {}};
    QStringList labels;
    for (const QNOption& o : VM::boostOptions(boost)) labels << o.label + "=" + o.value.toString();
    // The unlisted value comes first, with its raw text as the label, and pushes the listed
    // choices down by one: Off is at 1, Light at 2, Strong at 3.
    EXPECT_EQ(labels, (QStringList{"extra_strong=extra_strong", "Off=off", "Light=light", "Strong=strong"}));
    EXPECT_EQ(VM::boostSelection(boost), "extra_strong");

    OndelSetting notText = boost;
    // A number has no text to show, so the selection is empty and nothing is put in front of the
    // three choices. The empty selection then matches no option, hence the -1.
    notText.value = OndelSettingValue::fromNumber(2);
    EXPECT_EQ(VM::boostSelection(notText), "");
    EXPECT_EQ(VM::boostOptions(notText).size(), 3) << "no extra option";
    EXPECT_EQ(QNOptions::firstMatch(VM::boostOptions(notText), VM::boostSelection(notText)), -1) << "nothing selected";

    OndelSetting noChoices = boost;
    // Having choices is what makes the picker appear. An absent setting and one with an empty
    // choice list both hide it.
    noChoices.choices.clear();
    EXPECT_FALSE(VM::showsBoost(noChoices));
    EXPECT_FALSE(VM::showsBoost(std::nullopt));
    OndelSetting readOnly = boost;
    readOnly.writable = false;
    EXPECT_TRUE(VM::showsBoost(readOnly)) << "the writable flag is not consulted";
}

namespace {

struct VocabularyFixture : StoreFixture {
    QNSettingsPageNavigation navigation;
    std::unique_ptr<OndelVocabularyTabView> tab;

    // Answers are scripted before the refresh that reads them. The tab is built on the first call
    // only, so a second load in the same test updates the existing tab.
    void load(const QList<std::pair<QString, QStringList>>& terms, const QList<QJsonObject>& settings = {}) {
        scriptEngine(settings, {}, terms);
        refresh();
        if (!tab) {
            tab = std::make_unique<OndelVocabularyTabView>(*store);
            QNSettingsPageNavigation::install(tab.get(), &navigation);
            tab->show();
        }
        tab->sync();
        // Forgets the commands the load itself sent, so that commands().first() in a test is the
        // first command of the action under test.
        fake.clear();
    }
    // The pages close before the tab that opened them, and the tab goes before the base fixture
    // tears down the store it was built on.
    ~VocabularyFixture() override {
        navigation.dismissAll();
        tab.reset();
    }
    // Null when no page is open and also when the open page is of another type, so tests assert
    // the result before using it.
    template <class Page> Page* page() const {
        const auto current = navigation.currentPage();
        return current ? qobject_cast<Page*>(current->content.data()) : nullptr;
    }
    // The caller reads the revision before the action that causes the reload. Read afterwards, it
    // could already include that reload, and the wait would run out.
    void waitForReload(int revision) { EXPECT_TRUE(waitUntil([&] { return store->revision() > revision; })); }
};

} // namespace

// Visibility is asked relative to the tab, which makes the answer independent of anything above
// it.
TEST_F(VocabularyFixture, AnEmptyVocabularyShowsOnlyAddWord) {
    load({});
    EXPECT_TRUE(tab->list()->terms().isEmpty());
    EXPECT_EQ(tab->list()->sizeHint().height(), 0);
    EXPECT_TRUE(tab->addButton()->isVisibleTo(tab.get()));
    EXPECT_FALSE(tab->recognitionCard()->isVisibleTo(tab.get())) << "no boost setting";
}

TEST_F(VocabularyFixture, RowsFollowTheEngineAndDeleteAtOnce) {
    load({{"GraphQL", {"graph cool", "graph q l"}}, {"Quorlin", {}}});
    VocabularyListView* list = tab->list();
    ASSERT_EQ(list->terms().size(), 2);
    EXPECT_EQ(list->terms()[0].term, "GraphQL");
    EXPECT_EQ(list->sizeHint().height(), 2 * (list->rowHeight() + 1)) << "each row and the divider after it";

    // A click on the second row's trash button, as a person makes it.
    tab->resize(700, 600);
    // The rectangle is taken after the resize, since the button's place follows from the list's
    // geometry.
    const QPoint trash = list->buttonRect(1, VocabularyListView::Button::remove).center();
    EXPECT_EQ(list->hit(trash), std::pair(1, VocabularyListView::Button::remove));
    // A point 20 right and 10 down from the row's corner lies on the row but on neither of its
    // buttons.
    EXPECT_EQ(list->hit(list->rowRect(1).topLeft() + QPoint(20, 10)).second, VocabularyListView::Button::none);
    const int revision = store->revision();
    // The shorter list is scripted before the click because the reload after the removal asks for
    // it. The row disappears through the engine's new answer.
    fake.answer("vocabulary-list", R::vocabulary({{"GraphQL", {"graph cool", "graph q l"}}}));
    QTest::mouseClick(list, Qt::LeftButton, {}, trash);
    waitForReload(revision);
    EXPECT_EQ(fake.commands().first().value("command"), "vocabulary-remove");
    EXPECT_EQ(fake.commands().first().value("term"), "Quorlin");
    tab->sync();
    EXPECT_EQ(list->terms().size(), 1);
}

// Blank means empty after trimming: a field holding only spaces and a tab keeps Save disabled, and
// Return follows the same condition.
TEST_F(VocabularyFixture, TheAddPageTrimsTheTermAndCannotSaveABlankOne) {
    load({});
    tab->addButton()->click();
    ASSERT_TRUE(tab->isAdding());
    AddWordEditor* editor = page<AddWordEditor>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->titleLabel()->text(), "Add Word");
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    editor->termField()->setText(" \t ");
    EXPECT_FALSE(editor->saveButton()->isEnabled());
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_TRUE(tab->isAdding()) << "Return does nothing while Save is disabled";

    editor->termField()->setText("  GraphQL  ");
    EXPECT_TRUE(editor->saveButton()->isEnabled());
    const int revision = store->revision();
    editor->saveButton()->click();
    EXPECT_FALSE(tab->isAdding()) << "the page closes";
    waitForReload(revision);
    // The add is the first command recorded; the requests of the reload come after it.
    const QJsonObject add = fake.commands().first();
    EXPECT_EQ(add.value("command"), "vocabulary-add");
    EXPECT_EQ(add.value("term"), "GraphQL");
    EXPECT_EQ(add.value("sounds_like").toArray(), QJsonArray());
}

TEST_F(VocabularyFixture, TheEditPageOpensWithTheJoinedSpellingsAndReplaces) {
    load({{"GraphQL", {"graph cool", "graph q l"}}});
    tab->list()->click(0, VocabularyListView::Button::edit);
    ASSERT_TRUE(tab->editing());
    SoundsLikeEditor* editor = page<SoundsLikeEditor>();
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->titleLabel()->text(), "Edit GraphQL");
    EXPECT_EQ(editor->soundsLikeField()->text(), "graph cool, graph q l");

    // Commas and blanks alone parse to no spellings, so this save clears the two the term had.
    editor->soundsLikeField()->setText(", ,,");
    const int revision = store->revision();
    editor->save();
    EXPECT_FALSE(tab->editing());
    waitForReload(revision);
    // A change is sent as a removal followed by an add. Only the first two commands are compared,
    // as the reload's requests follow them.
    EXPECT_EQ(fake.commandNames().mid(0, 2), (QStringList{"vocabulary-remove", "vocabulary-add"}));
    EXPECT_EQ(fake.commands()[1].value("sounds_like").toArray(), QJsonArray()) << "no spellings";
}

TEST_F(VocabularyFixture, CancelWritesNothing) {
    load({{"GraphQL", {}}});
    tab->list()->click(0, VocabularyListView::Button::edit);
    page<SoundsLikeEditor>()->soundsLikeField()->setText("changed");
    page<SoundsLikeEditor>()->cancelButton()->click();
    EXPECT_FALSE(tab->editing());
    tab->addButton()->click();
    page<AddWordEditor>()->termField()->setText("New");
    page<AddWordEditor>()->cancelButton()->click();
    EXPECT_FALSE(tab->isAdding());
    // A command sent by mistake could arrive late, so the check for an empty record waits a moment
    // first.
    QTest::qWait(150);
    EXPECT_TRUE(fake.commands().isEmpty());
}

TEST_F(VocabularyFixture, TheBoostPickerShowsARawValueAndSendsTheChoice) {
    load({}, {R::setting("vocabulary_boost", "extra_strong", "choice", {"off", "light", "strong"})});
    ASSERT_TRUE(tab->recognitionCard()->isVisibleTo(tab.get()));
    QNMenuButton* menu = tab->boostPicker()->menuButton();
    EXPECT_EQ(menu->selectedLabel(), "extra_strong");
    const int revision = store->revision();
    // Index 3 is Strong because the raw value takes index 0.
    menu->choose(3);
    EXPECT_EQ(menu->selectedLabel(), "extra_strong") << "the engine's value until the reload";
    waitForReload(revision);
    EXPECT_EQ(fake.commands().first().value("key"), "vocabulary_boost");
    EXPECT_EQ(fake.commands().first().value("value"), "strong");
}
