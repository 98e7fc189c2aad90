// What the kit's controls give the keyboard and screen readers: texts taken literally ("&" is a character, not a
// key), and a name, a description and a value for the painted controls Qt cannot read by itself.
#include "KitTestSupport.h"
#include "Support/QtPrinters.h"

#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Settings/QNOptionMenu.h"
#include "HaldenCore/UI/Settings/QNSegmentedControl.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSettingsTextInputs.h"
#include "HaldenCore/UI/Settings/QNSettingsValueRows.h"
#include "HaldenCore/UI/Sheets/QNSheetComponents.h"

#include <QAccessible>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>

namespace {

// An object without an accessible interface gives an empty string, so a check for expected words
// fails there instead of dereferencing null.
QString accessibleText(QObject* object, QAccessible::Text kind) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
    return accessible ? accessible->text(kind) : QString();
}

TEST(QNButton, AnAmpersandIsShownAndReadAndNeverAKey) {
    // Factories instead of finished buttons: each pass makes its button after its window, whose
    // layout takes ownership, so both are gone before the next pass.
    const std::pair<const char*, std::function<QNButton*()>> buttons[] = {
        {"accent", [] { return new QNSettingsAccentButton(QStringLiteral("Save & Test")); }},
        {"add", [] { return new QNSettingsAddButton(QStringLiteral("Save & Test")); }},
        {"disclosure", [] { return new QNDisclosureHeader(QStringLiteral("Save & Test")); }},
        {"choice", [] { return new QNChoiceCard(QStringLiteral("Save & Test"), std::nullopt, std::nullopt, false, std::nullopt); }},
        {"navigation", [] { return new QNSettingsNavigationRow(QString(), std::nullopt, QStringLiteral("Save & Test"), std::nullopt, std::nullopt); }},
    };
    for (const auto& [kind, make] : buttons) {
        SCOPED_TRACE(kind);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        QNButton* button = make();
        layout->addWidget(button);
        QSignalSpy clicks(button, &QAbstractButton::clicked);
        window.show();
        window.activateWindow();
        // Qt delivers a shortcut only in the active window. Without this wait the Alt presses
        // below could do nothing for the wrong reason, and the test would prove nothing.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        EXPECT_EQ(button->text(), "Save & Test");
        EXPECT_TRUE(button->shortcut().isEmpty());
        EXPECT_EQ(accessibleText(button, QAccessible::Name), "Save & Test");
        // A mnemonic press shows the button down at once and clicks it a moment later.
        QTest::keyClick(&window, Qt::Key_Space, Qt::AltModifier);
        // Qt takes the character after a single "&" as the mnemonic. In "Save & Test" that is the
        // space, hence Alt+Space.
        EXPECT_FALSE(button->isDown()) << "Alt+Space pressed the button";

        // QAbstractButton::setText() derives the shortcut from the text again, so a text changed
        // later has to be checked as well as the one given at construction.
        button->setText(QStringLiteral("Commit & Push"));
        EXPECT_TRUE(button->shortcut().isEmpty());
        QTest::keyClick(&window, Qt::Key_P, Qt::AltModifier);
        EXPECT_FALSE(button->isDown()) << "Alt+P pressed the button";
        // Covers both key presses of this pass, including a click that follows a press with a
        // delay.
        EXPECT_EQ(clicks.count(), 0);
        EXPECT_EQ(accessibleText(button, QAccessible::Name), "Commit & Push");
    }
}

// The names and descriptions here come from the row around a control, not from the control itself.
// The picker starts at value 2, so its value reads "Firefox".
TEST(QNAccessibility, ARowNamesItsControlsAndDescribesThemByItsSubtitle) {
    QNSettingsPicker picker(QStringLiteral("globe"), std::nullopt, QStringLiteral("Default Browser"),
                            QStringLiteral("Opens links from the palette."), 2,
                            {{1, QStringLiteral("System Default")}, {2, QStringLiteral("Firefox")}});
    QNMenuButton* menu = picker.menuButton();
    EXPECT_EQ(accessibleText(menu, QAccessible::Name), "Default Browser");
    EXPECT_EQ(accessibleText(menu, QAccessible::Description), "Opens links from the palette.");
    EXPECT_EQ(accessibleText(menu, QAccessible::Value), "Firefox");
    EXPECT_EQ(QAccessible::queryAccessibleInterface(menu)->role(), QAccessible::ComboBox);
    // choose() takes a position in the option list, while setSelection() takes an option's value:
    // position 0 is the entry with value 1, "System Default".
    menu->choose(0);
    EXPECT_EQ(accessibleText(menu, QAccessible::Value), "System Default");
    // An invalid QVariant equals no option's value, so nothing is selected and the value reads as
    // empty.
    menu->setSelection(QVariant());
    EXPECT_EQ(accessibleText(menu, QAccessible::Value), QString()) << "nothing chosen";

    // A bare menu button in a plain row: the row's title, and a stand-in placeholder name gives way to it.
    auto* bare = new QNMenuButton({{1, QStringLiteral("Safari")}}, 1, QNMenuButton::dropdownStyle());
    auto* field = new QNLineEdit;
    field->setPlaceholder(QStringLiteral("e.g. work"));
    auto* named = new QNLineEdit;
    named->setAccessibleName(QStringLiteral("Alias"));
    // The controls sit one level down, in a plain container, so the row has to look through the
    // children of its trailing widget to name them.
    auto* trailing = new QWidget;
    auto* stack = new QHBoxLayout(trailing);
    stack->addWidget(bare);
    stack->addWidget(field);
    stack->addWidget(named);
    auto* check = new QNSettingsAccentButton(QStringLiteral("Check Now"));
    stack->addWidget(check);
    QNSettingsRow row(QStringLiteral("folder"), std::nullopt, QStringLiteral("Browser"), std::nullopt, trailing);
    EXPECT_EQ(accessibleText(bare, QAccessible::Name), "Browser");
    EXPECT_EQ(accessibleText(bare, QAccessible::Value), "Safari");
    EXPECT_EQ(accessibleText(field, QAccessible::Name), "Browser");
    EXPECT_EQ(accessibleText(field, QAccessible::Description), "e.g. work") << "the placeholder stays its description";
    EXPECT_EQ(accessibleText(named, QAccessible::Name), "Alias") << "a control's own name stays";
    EXPECT_EQ(accessibleText(check, QAccessible::Name), "Check Now") << "a button reads its own text";
}

// What reaches the desktop's accessibility bus of a combo box: its text (the value alone does not travel) and a
// list of its options with the chosen one selected, which a screen reader can also press.
TEST(QNAccessibility, AMenuButtonCarriesItsChoiceAsTextAndAsTheSelectedEntryOfItsList) {
    QNSettingsPicker picker(QStringLiteral("globe"), std::nullopt, QStringLiteral("Browser"), std::nullopt, 2,
                            {{1, QStringLiteral("System Default")}, {2, QStringLiteral("Firefox")}, {3, QStringLiteral("Chromium")}});
    showAt(picker, {480, 44});
    QNMenuButton* menu = picker.menuButton();
    // The interfaces fetched here are kept for the whole test. Later choices and a new option list
    // have to show through the same pointers, as they would for a screen reader that holds on to
    // them.
    QAccessibleInterface* combo = QAccessible::queryAccessibleInterface(menu);
    ASSERT_NE(combo, nullptr);
    QAccessibleTextInterface* text = combo->textInterface();
    ASSERT_NE(text, nullptr) << "no text for the bus";
    // Seven characters are the length of "Firefox".
    EXPECT_EQ(text->characterCount(), 7);
    EXPECT_EQ(text->text(0, text->characterCount()), "Firefox");
    // Offsets count from 0, so 4 skips "Fire", and the end 99 is cut back to 7.
    EXPECT_EQ(text->text(4, 99), "fox") << "a range past the end stops at it";
    EXPECT_EQ(combo->editableTextInterface(), nullptr) << "read only";

    ASSERT_EQ(combo->childCount(), 1);
    QAccessibleInterface* list = combo->child(0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->parent(), combo);
    EXPECT_EQ(combo->indexOfChild(list), 0);
    EXPECT_TRUE(list->state().invisible) << "the menu is closed";
    // Reads the list anew on each call and marks the selected entry with " *", so one comparison
    // checks the names, their order and the selection. On the way it checks that parent and child
    // agree about each entry's index.
    auto entries = [&] {
        QStringList out;
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface* entry = list->child(i);
            EXPECT_EQ(entry->role(), QAccessible::ListItem);
            EXPECT_EQ(entry->parent(), list);
            EXPECT_EQ(list->indexOfChild(entry), i);
            EXPECT_TRUE(entry->state().selectable);
            out << entry->text(QAccessible::Name) + (entry->state().selected ? QStringLiteral(" *") : QString());
        }
        return out;
    };
    EXPECT_EQ(entries(), QStringList({"System Default", "Firefox *", "Chromium"}));

    QSignalSpy edits(menu, &QNMenuButton::selectionEdited);
    // The menu is never opened in this test, so the press has to work on an entry of a closed
    // list. Index 2 is the third option, whose value is 3.
    QAccessibleActionInterface* press = list->child(2)->actionInterface();
    ASSERT_NE(press, nullptr);
    press->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(edits.count(), 1) << "pressing an entry chooses it";
    // The signal carries the option's value, 3, not its index, 2.
    EXPECT_EQ(edits.at(0).at(0).toInt(), 3);
    EXPECT_EQ(text->text(0, text->characterCount()), "Chromium");
    EXPECT_EQ(entries(), QStringList({"System Default", "Firefox", "Chromium *"}));

    // Fewer options: the entries follow, and a choice that is no option any more leaves the text empty.
    menu->setOptions({{1, QStringLiteral("System Default")}});
    // The selection is still 3, which the shortened list no longer has, so no entry is marked
    // either. Choosing value 1 below brings back both the text and the mark.
    EXPECT_EQ(text->characterCount(), 0);
    EXPECT_EQ(entries(), QStringList({"System Default"}));
    menu->setSelection(1);
    EXPECT_EQ(text->text(0, text->characterCount()), "System Default");
    EXPECT_EQ(entries(), QStringList({"System Default *"}));
}

// A placeholder serves as the name only while nobody has given one, but it is the description in
// either case. The order of calls varies here on purpose: a name set before the placeholder must
// survive it.
TEST(QNAccessibility, AFieldOutsideARowIsNamedByItsPlaceholderUntilItIsNamed) {
    QNLineEdit field;
    field.setPlaceholder(QStringLiteral("Name"));
    EXPECT_EQ(accessibleText(&field, QAccessible::Name), "Name");
    EXPECT_EQ(accessibleText(&field, QAccessible::Description), "Name");
    // The earlier placeholder had become the name. It must not count as a given name, or the field
    // would keep reading "Name".
    field.setPlaceholder(QStringLiteral("Phone (e.g. 491701234567)"));
    EXPECT_EQ(accessibleText(&field, QAccessible::Name), "Phone (e.g. 491701234567)") << "a new placeholder renames it";
    field.setText(QStringLiteral("4917"));
    // The typed text is reported as the value and leaves the name alone.
    EXPECT_EQ(accessibleText(&field, QAccessible::Value), "4917");

    QNLineEdit named;
    named.setAccessibleName(QStringLiteral("Search Entities"));
    named.setPlaceholder(QStringLiteral("Search"));
    EXPECT_EQ(accessibleText(&named, QAccessible::Name), "Search Entities");
    EXPECT_EQ(accessibleText(&named, QAccessible::Description), "Search");

    // A sheet's field: its label names the control, its footer describes it.
    auto* alias = new QNLineEdit;
    alias->setPlaceholder(QStringLiteral("e.g. docs"));
    QNSheetField sheetField(QStringLiteral("Alias"), QStringLiteral("Type it in the palette."), alias);
    EXPECT_EQ(accessibleText(alias, QAccessible::Name), "Alias");
    // The field has a placeholder, and that is what its description reads, not the footer text
    // handed to the sheet field.
    EXPECT_EQ(accessibleText(alias, QAccessible::Description), "e.g. docs");

    QNSettingsSecureField secret(QStringLiteral("key.fill"), std::nullopt, QStringLiteral("API Key"), QStringLiteral("sk-…"), QString(), true);
    EXPECT_EQ(accessibleText(secret.field(), QAccessible::Name), "API Key");
    // The button is named after what its next click does, joined with the row's title, so the name
    // has to change whenever the key is shown or hidden.
    EXPECT_EQ(accessibleText(secret.revealButton(), QAccessible::Name), "Show API Key");
    secret.revealButton()->click();
    EXPECT_EQ(accessibleText(secret.revealButton(), QAccessible::Name), "Hide API Key");
}

TEST(QNAccessibility, SegmentedControlReadsAsTabsAndATabCanBePressed) {
    // The second argument is the selected value, not an index: value 2 is "Breaks", which is child
    // 1 in the loop below.
    QNSegmentedControl tabs({{1, QStringLiteral("Setup")}, {2, QStringLiteral("Breaks")}, {3, QStringLiteral("Calendar")}}, 2,
                            QStringLiteral("Routine settings section"));
    showAt(tabs, {360, 30});
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&tabs);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::PageTabList);
    EXPECT_EQ(list->text(QAccessible::Name), "Routine settings section");
    EXPECT_EQ(list->text(QAccessible::Value), "Breaks");
    ASSERT_EQ(list->childCount(), 3);
    const QStringList labels{"Setup", "Breaks", "Calendar"};
    for (int i = 0; i < 3; ++i) {
        QAccessibleInterface* tab = list->child(i);
        ASSERT_NE(tab, nullptr);
        EXPECT_EQ(tab->role(), QAccessible::PageTab);
        EXPECT_EQ(tab->text(QAccessible::Name), labels[i]);
        EXPECT_EQ(tab->state().selected, i == 1);
        EXPECT_EQ(tab->parent(), list);
        EXPECT_EQ(list->indexOfChild(tab), i);
        // Accessible rectangles and childAt() both use screen coordinates, so the centre of a tab
        // can be passed on without mapping. Looking up that point must lead back to the same tab.
        EXPECT_TRUE(list->rect().contains(tab->rect().center()));
        EXPECT_EQ(list->childAt(tab->rect().center().x(), tab->rect().center().y()), tab);
    }
    QSignalSpy edits(&tabs, &QNSegmentedControl::selectionEdited);
    // Pressing through the interface has to act like a user's click: it emits selectionEdited once
    // with the value 3 and moves the selected state from child 1 to child 2.
    QAccessibleActionInterface* press = list->child(2)->actionInterface();
    ASSERT_NE(press, nullptr);
    press->doAction(QAccessibleActionInterface::pressAction());
    ASSERT_EQ(edits.count(), 1);
    EXPECT_EQ(edits.at(0).at(0).toInt(), 3);
    EXPECT_EQ(list->text(QAccessible::Value), "Calendar");
    EXPECT_TRUE(list->child(2)->state().selected);
    EXPECT_FALSE(list->child(1)->state().selected);

    // Without a label of its own, the row it sits in names it.
    auto* unnamed = new QNSegmentedControl({{true, QStringLiteral("On")}, {false, QStringLiteral("Off")}}, true);
    // The empty first argument gives a row without a symbol name; the title alone is what the
    // control is named by.
    QNSettingsRow row(QString(), std::nullopt, QStringLiteral("Night Light"), std::nullopt, unnamed);
    EXPECT_EQ(accessibleText(unnamed, QAccessible::Name), "Night Light");
    EXPECT_EQ(accessibleText(unnamed, QAccessible::Value), "On");
}

} // namespace

namespace {

// A slider reads as one, with its value, range and step; the keys move it by its row's step (a nudge smaller than
// the step would snap back), ten steps or to an end; a screen reader may set it.
TEST(QNAccessibility, ASliderHasAValueAndTheArrowAndPageKeysMoveIt) {
    // The row starts at 1.5 in a range of 0.5 to 5.0 with a step of 0.1. The formatter that paints
    // the value also supplies the accessible text, so both read "1.5 s".
    QNSettingsSlider row(QStringLiteral("clock"), std::nullopt, QStringLiteral("Hold Delay"), QStringLiteral("How long to hold."), 1.5, 0.5, 5.0,
                         0.1, [](double v) { return QString::asprintf("%.1f s", v); });
    showAt(row, {480, 44});
    QNSlider* slider = row.slider();
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(slider);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), QAccessible::Slider);
    EXPECT_EQ(a->text(QAccessible::Name), "Hold Delay");
    EXPECT_EQ(a->text(QAccessible::Value), "1.5 s");
    EXPECT_TRUE(a->state().focusable);
    QAccessibleValueInterface* value = a->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_DOUBLE_EQ(value->currentValue().toDouble(), 1.5);
    EXPECT_DOUBLE_EQ(value->minimumValue().toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(value->maximumValue().toDouble(), 5.0);
    EXPECT_DOUBLE_EQ(value->minimumStepSize().toDouble(), 0.1);

    QSignalSpy edits(&row, &QNSettingsSlider::valueEdited);
    // Each entry starts from the value the one before it left. Page Up adds ten steps of 0.1, so
    // 1.5 becomes 2.5. After End, Right and Page Up stay at 5.0, and after Home, Down and Page
    // Down stay at 0.5.
    const struct {
        Qt::Key key;
        double value;
    } presses[] = {{Qt::Key_Right, 1.6}, {Qt::Key_Up, 1.7}, {Qt::Key_Left, 1.6}, {Qt::Key_Down, 1.5}, {Qt::Key_PageUp, 2.5},
                   {Qt::Key_PageDown, 1.5}, {Qt::Key_End, 5.0}, {Qt::Key_Right, 5.0}, {Qt::Key_PageUp, 5.0}, {Qt::Key_Home, 0.5},
                   {Qt::Key_Down, 0.5}, {Qt::Key_PageDown, 0.5}};
    int changes = 0;
    for (const auto& press : presses) {
        SCOPED_TRACE(QString::number(press.value).toStdString() + " after key " + std::to_string(press.key));
        const double before = row.value();
        QTest::keyClick(slider, press.key);
        EXPECT_NEAR(row.value(), press.value, 1e-9);
        EXPECT_NEAR(value->currentValue().toDouble(), press.value, 1e-9);
        EXPECT_EQ(a->text(QAccessible::Value), QString::asprintf("%.1f s", press.value));
        // Counts only the presses that should move the value. Four of the twelve push against an
        // end of the range and must not emit an edit, which leaves 8. The tolerance absorbs
        // rounding from repeated steps of 0.1.
        changes += std::abs(before - press.value) > 1e-9;
    }
    EXPECT_EQ(edits.count(), changes);
    // The slider stands at its minimum here, so a Right key it did accept would show as 0.6.
    QTest::keyClick(slider, Qt::Key_Right, Qt::ControlModifier);
    EXPECT_NEAR(row.value(), 0.5, 1e-9) << "a key with Ctrl is not the slider's";

    // Set from outside: snapped to the step and stored as a drag would be; a value past the range stops at its end.
    value->setCurrentValue(2.04);
    EXPECT_NEAR(row.value(), 2.0, 1e-9);
    EXPECT_EQ(edits.count(), changes + 1);
    // Past the maximum of 5.0, so the value is cut back to that end instead of being refused.
    value->setCurrentValue(9.0);
    EXPECT_NEAR(row.value(), 5.0, 1e-9);
    // QVariant turns such text into 0, which as a value would be raised to the minimum of 0.5.
    // Staying at 5.0 shows that it was ignored.
    value->setCurrentValue(QStringLiteral("not a number"));
    EXPECT_NEAR(row.value(), 5.0, 1e-9);
}

// A slider row without a step of its own moves by a hundredth of its range.
TEST(QNAccessibility, ASliderWithoutAStepMovesByAHundredth) {
    // A hundredth of the range 0 to 200 is 2, so an arrow key moves by 2 and a page key by ten
    // times that, 20.
    QNSlider slider(0, 200);
    slider.setValue(50);
    QList<double> moved;
    QObject::connect(&slider, &QNSlider::moved, [&](double v) { moved << v; });
    QTest::keyClick(&slider, Qt::Key_Right);
    QTest::keyClick(&slider, Qt::Key_PageDown);
    // The slider only announces a move and leaves it to its owner to call setValue(). Nobody does
    // here, so both keys start from 50: 50 + 2 is 52, and 50 - 20 is 30, not 32.
    EXPECT_EQ(moved, QList<double>({52, 30}));
}

} // namespace

namespace {

// A pencil or a trash can reads for the row or entry it sits in, so that two rows' pencils are told apart; a name
// given by the caller stays.
TEST(QNAccessibility, EditAndDeleteButtonsSayWhatTheyEdit) {
    auto* edit = new QNSettingsEditButton;
    auto* remove = new QNSettingsDeleteButton;
    auto* named = new QNSettingsEditButton;
    // Set before the row is built, so the row finds a name already there and must not replace it
    // with "Edit Terminal".
    named->setAccessibleName(QStringLiteral("Choose Terminal"));
    auto* trailing = new QWidget;
    auto* stack = new QHBoxLayout(trailing);
    // The casts give the braced list one element type; the three pointers differ in theirs, and
    // the loop could not deduce it.
    for (QWidget* w : {static_cast<QWidget*>(edit), static_cast<QWidget*>(remove), static_cast<QWidget*>(named)}) stack->addWidget(w);
    QNSettingsRow row(QStringLiteral("terminal"), std::nullopt, QStringLiteral("Terminal"), std::nullopt, trailing);
    EXPECT_EQ(accessibleText(edit, QAccessible::Name), "Edit Terminal");
    EXPECT_EQ(accessibleText(remove, QAccessible::Name), "Delete Terminal");
    EXPECT_EQ(accessibleText(named, QAccessible::Name), "Choose Terminal");

    auto* entryEdit = new QNSettingsEditButton;
    // The item creates its delete button itself and takes the edit button from the caller;
    // setName() has to reach both.
    QNSettingsListItem item(new QNLabel(QStringLiteral("Firefox"), QNFonts::system(13), QNColors::text), entryEdit);
    EXPECT_EQ(accessibleText(item.deleteButton(), QAccessible::Name), "Delete") << "no name given yet";
    item.setName(QStringLiteral("Firefox"));
    EXPECT_EQ(accessibleText(entryEdit, QAccessible::Name), "Edit Firefox");
    EXPECT_EQ(accessibleText(item.deleteButton(), QAccessible::Name), "Delete Firefox");
    item.setName(QStringLiteral("Chromium"));
    // The name is built from the bare verb again at each setName(), so the former entry's name
    // does not linger in it.
    EXPECT_EQ(accessibleText(item.deleteButton(), QAccessible::Name), "Delete Chromium") << "renamed with its entry";
}

} // namespace
