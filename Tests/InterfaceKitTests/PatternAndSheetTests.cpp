/*
 * Drives settings controls and sheet components the way a user would and checks what they report
 * back. Most tests build a widget, call showAt where geometry or mouse input matters, act through
 * clicks, keys or setters, then read accessors and signal spies. Choosing controls identify
 * options by value, while click and choose go by position, so the two number series must be kept
 * apart. The disclosure tests share a fixture whose settings file outlives a single UserDefaults
 * object, which lets them imitate a restart. Sheet tests count callbacks, and one compares grabbed
 * pixels because a button's look has no accessor there.
 */
#include "KitTestSupport.h"

#include "HaldenCore/Core/UserDefaults.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSwitch.h"
#include "HaldenCore/UI/Settings/QNSegmentedControl.h"
#include "HaldenCore/UI/Settings/QNSettingsPatterns.h"
#include "HaldenCore/UI/Settings/QNSettingsValueRows.h"
#include "HaldenCore/UI/Sheets/QNSheetComponents.h"
#include "HaldenCore/UI/Theme/QNTokens.h"
#include "Support/TestFolders.h"

#include <QAbstractButton>
#include <QEnterEvent>
#include <QMenu>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <tuple>

namespace {

// Option values run from 1 to 3 and indices from 0 to 2. An initial selection of 2 is therefore
// index 1, and a mix-up of the two would show at once.
TEST(QNSegmentedControl, SelectionIndicatorAndAnimation) {
    const QList<QNOption> options{{1, "Auto"}, {2, "Light"}, {3, "Dark"}};
    QNSegmentedControl control(options, 2, "Appearance");
    showAt(control, {300, 30});
    EXPECT_EQ(control.accessibleName(), "Appearance");
    EXPECT_EQ(control.selectedIndex(), 1);
    EXPECT_EQ(control.indicatorRect(), control.segmentRect(1));
    // The 2 pt padding takes 4 off the 300 width, which leaves 296 / 3, about 98.67 for each
    // segment.
    EXPECT_NEAR(control.segmentRect(0).width(), (300 - 4) / 3.0, 0.01) << "equal widths inside 2 pt padding";

    QSignalSpy edited(&control, &QNSegmentedControl::selectionEdited);
    // The click lands in the segment at index 2, whose option carries the value 3. The selection
    // has to change during the click, before the slide has finished.
    QTest::mouseClick(&control, Qt::LeftButton, {}, control.segmentRect(2).center().toPoint());
    EXPECT_EQ(control.selection(), 3);
    EXPECT_TRUE(control.isAnimating()) << "a click slides the indicator";
    ASSERT_EQ(edited.count(), 1);
    // Waits longer than the slide lasts, because the exact comparison holds only once the
    // indicator has come to rest.
    QTest::qWait(260);
    EXPECT_EQ(control.indicatorRect(), control.segmentRect(2));

    // click takes an index, so this picks the value 3 again. Listeners get a second signal and
    // must cope with a value equal to the one they hold.
    control.click(2);
    EXPECT_EQ(edited.count(), 2) << "clicking the selected segment writes the same value again";

    control.setSelection(1);
    EXPECT_FALSE(control.isAnimating()) << "a change from outside moves the indicator at once";
    EXPECT_EQ(control.indicatorRect(), control.segmentRect(0));

    // No option has the value 42. The control accepts it all the same and reports index -1 instead
    // of falling back to a neighbour.
    control.setSelection(42);
    EXPECT_EQ(control.selectedIndex(), -1);
    EXPECT_TRUE(control.indicatorRect().isEmpty()) << "no match, no indicator";

    // With no options there is no segment width to work out, so both rectangles must come back
    // empty, even for index 0.
    QNSegmentedControl empty({}, 1);
    showAt(empty, {200, 30});
    EXPECT_TRUE(empty.segmentRect(0).isEmpty());
    EXPECT_TRUE(empty.indicatorRect().isEmpty());
}

// Two options deliberately share the value "de". The label stops at the first match, whereas the
// menu compares every option with the selection and ticks both.
TEST(QNDropdown, LabelMenuAndChoice) {
    QNDropdown dropdown({{"en", "English"}, {"de", "Deutsch"}, {"de", "German (same value)"}}, "de");
    EXPECT_EQ(dropdown.selectedLabel(), "Deutsch") << "the first matching option";
    // The caller owns the menu that buildMenu returns. It is declared after the dropdown and so is
    // destroyed before it.
    std::unique_ptr<QMenu> menu(dropdown.buildMenu());
    const auto actions = menu->actions();
    ASSERT_EQ(actions.size(), 3);
    EXPECT_TRUE(actions[0]->icon().isNull());
    EXPECT_FALSE(actions[1]->icon().isNull()) << "checkmark";
    EXPECT_FALSE(actions[2]->icon().isNull()) << "equal values are selected together";

    QSignalSpy edited(&dropdown, &QNMenuButton::selectionEdited);
    // choose takes the position in the option list: 0 leads to the value "en".
    dropdown.choose(0);
    EXPECT_EQ(dropdown.selection(), "en");
    EXPECT_EQ(edited.count(), 1);

    // An unknown value is kept as it is. The label then goes blank, and a newly built menu has no
    // tick at all.
    dropdown.setSelection("fr");
    EXPECT_EQ(dropdown.selectedLabel(), "");
    std::unique_ptr<QMenu> none(dropdown.buildMenu());
    for (QAction* a : none->actions()) EXPECT_TRUE(a->icon().isNull());
    EXPECT_GT(dropdown.sizeHint().width(), 28) << "only the chevron, in its padding";

    QNDropdown empty({}, 1);
    std::unique_ptr<QMenu> emptyMenu(empty.buildMenu());
    EXPECT_TRUE(emptyMenu->actions().isEmpty());
}

// The preset value 2 picks the label "Two", while choose(0) goes by position and yields the value
// 1. The spy sits on the picker, so the test also proves that a choice made in the inner menu
// button is passed on exactly once.
TEST(QNSettingsPicker, ChoosingAnItemWritesItsValue) {
    QNSettingsPicker picker("globe", std::nullopt, "Engine", std::nullopt, 2, {{1, "One"}, {2, "Two"}});
    EXPECT_EQ(picker.menuButton()->selectedLabel(), "Two");
    QSignalSpy edited(&picker, &QNSettingsPicker::selectionEdited);
    picker.menuButton()->choose(0);
    EXPECT_EQ(picker.selection(), 1);
    ASSERT_EQ(edited.count(), 1);
    EXPECT_EQ(edited[0][0], 1);
}

// GoogleTest builds a new fixture for each test, so no open state leaks from one test to the next.
// The file path is derived from the folder, which must therefore be declared first.
class DisclosureTest : public ::testing::Test {
protected:
    TemporaryAppFolder folder;
    QString file = folder.file("defaults.ini");
};

// Follows one id through first use, opening, a restart and closing. Sections with the same id act
// as one, and a section with another id stays untouched.
TEST_F(DisclosureTest, OpenStateIsRememberedPerIdAcrossRestarts) {
    {
        // This block stands for the first run of the program. Its end destroys the sections, then
        // the store, then the settings, so that the file is read afresh below.
        UserDefaults defaults(file);
        QNDisclosureStore store(defaults);
        QNSettingsAdvanced tasks("Advanced", "tasks", new QLabel("content"), &store);
        QNSettingsAdvanced twin("Advanced", "tasks", new QLabel("twin"), &store);
        QNSettingsAdvanced other("Log Viewer", "advanced.logViewer", new QLabel("other"), &store);
        EXPECT_FALSE(tasks.isExpanded()) << "absent key: collapsed";
        EXPECT_TRUE(tasks.contentArea()->isHidden());
        EXPECT_EQ(tasks.accessibilityValue(), "Collapsed");
        EXPECT_EQ(tasks.header()->chevronAngle(), 0);

        // These sections have not been shown, so the chevron and the content jump to their end
        // state. That is why an angle of exactly 90 can be expected right after the click; a shown
        // section takes time to get there.
        tasks.header()->click();
        EXPECT_TRUE(tasks.isExpanded());
        EXPECT_TRUE(defaults.value("settings.disclosure.tasks").toBool());
        EXPECT_TRUE(twin.isExpanded()) << "same id opens together";
        EXPECT_FALSE(twin.contentArea()->isHidden());
        EXPECT_FALSE(other.isExpanded());
        EXPECT_EQ(tasks.accessibilityValue(), "Expanded");
        EXPECT_EQ(tasks.header()->accessibleDescription(), "Expanded");
        EXPECT_EQ(tasks.header()->chevronAngle(), 90) << "points down while open";
        // The key is "settings.disclosure." followed by the id. Building a section only reads it,
        // so one that was not opened leaves no entry behind.
        EXPECT_FALSE(defaults.contains("settings.disclosure.advanced.logViewer"));
    }
    // A second settings object on the same path sees only what the first one wrote to the file.
    UserDefaults again(file);
    QNDisclosureStore store(again);
    QNSettingsAdvanced reopened("Advanced", "tasks", new QLabel("content"), &store);
    EXPECT_TRUE(reopened.isExpanded()) << "still open after a restart";
    EXPECT_FALSE(reopened.contentArea()->isHidden());
    // Closes the section without going through the header. The check below accepts a stored false
    // as well as a removed key, since both read as false.
    reopened.toggle();
    EXPECT_FALSE(again.value("settings.disclosure.tasks").toBool());
}

// The counterpart for a section on screen: right after the click the angle must still be under 90,
// and the end state is polled for at most 2 seconds.
TEST_F(DisclosureTest, OpeningAShownSectionAnimatesTheChevronAndContent) {
    UserDefaults defaults(file);
    QNDisclosureStore store(defaults);
    QNSettingsAdvanced section("Advanced", "general", new QLabel("content"), &store);
    showAt(section, {400, 200});
    section.header()->click();
    EXPECT_LT(section.header()->chevronAngle(), 90) << "on its way";
    EXPECT_TRUE(waitUntil([&] { return section.header()->chevronAngle() == 90; }, 2000));
    EXPECT_TRUE(section.contentArea()->isVisible());
    // On closing, the content is hidden at the end of the movement, so the test waits for isHidden
    // instead of checking it at once.
    section.header()->click();
    EXPECT_TRUE(waitUntil([&] { return section.contentArea()->isHidden(); }, 2000)) << "leaves the hierarchy once closed";
}

// The selection starts as "none", which is no option's id. The last field of an option is a
// reason: when set, it disables the card and takes the place of the description, as with "Gamma".
TEST(QNChoiceList, CardsSelectEnabledOptionsOnly) {
    QNChoiceList list(QVariant("none"),
                      {{"a", "Alpha", QString("First"), QString("NEW"), std::nullopt},
                       {"b", "Beta", std::nullopt, std::nullopt, std::nullopt},
                       {"c", "Gamma", QString("Hidden by the reason"), std::nullopt, QString("Needs a plug-in.")}});
    showAt(list, {400, 300});
    const auto cards = list.cards();
    ASSERT_EQ(cards.size(), 3);
    for (QNChoiceCard* card : cards) EXPECT_FALSE(card->isSelected()) << "no option has the selection";
    EXPECT_EQ(cards[0]->detailText(), "First");
    EXPECT_EQ(cards[1]->detailText(), std::nullopt) << "only eyebrow and title";
    EXPECT_EQ(cards[2]->detailText(), "Needs a plug-in.") << "the reason replaces the description";
    // Beta has a title and nothing else, so its card holds a single label. Absent texts get no
    // label, not an empty one.
    EXPECT_EQ(cards[1]->findChildren<QLabel*>().size(), 1);

    QSignalSpy edited(&list, &QNChoiceList::selectionEdited);
    // A click on the disabled card must change neither the selection nor the signal count, so the
    // count of 2 further down comes from Beta's two clicks alone.
    QTest::mouseClick(cards[2], Qt::LeftButton);
    EXPECT_EQ(edited.count(), 0);
    EXPECT_EQ(list.selection(), "none");
    EXPECT_TRUE(cards[2]->isDisabledOption());

    QTest::mouseClick(cards[1], Qt::LeftButton);
    EXPECT_EQ(list.selection(), "b");
    EXPECT_TRUE(cards[1]->isSelected());
    QTest::mouseClick(cards[1], Qt::LeftButton);
    EXPECT_EQ(edited.count(), 2) << "an already selected card writes its value again";
    EXPECT_TRUE(cards[1]->isSelected());
    EXPECT_EQ(cards[1]->currentFill(), QNColors::accentSoft(cards[1]));
    EXPECT_EQ(cards[1]->currentBorder(), QNColors::accent(cards[1]));
    EXPECT_EQ(cards[1]->currentBorderWidth(), 1.5);

    // A selection set from code moves the highlight too: one card gains it and the former one
    // loses it.
    list.setSelection("a");
    EXPECT_TRUE(cards[0]->isSelected());
    EXPECT_FALSE(cards[1]->isSelected());
}

// A preview can ask whether the card around it is hovered. The question is put with the preview
// itself, so the lookup has to get from there to the card.
TEST(QNChoiceCard, HoverReachesThePreview) {
    auto* preview = new QWidget;
    QNChoiceCard card("Title", std::nullopt, std::nullopt, false, std::nullopt, preview);
    showAt(card, {300, 60});
    EXPECT_FALSE(qnChoiceCardIsHovered(preview));
    EXPECT_EQ(card.currentFill(), QNColors::surface(&card));
    // Hover is played through events sent straight to the card, which makes the test independent
    // of where the real pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&card, &enter);
    EXPECT_TRUE(qnChoiceCardIsHovered(preview));
    EXPECT_EQ(card.currentFill(), QNColors::surfaceHover(&card));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&card, &leave);
    EXPECT_FALSE(qnChoiceCardIsHovered(preview));
    QWidget outside;
    EXPECT_FALSE(qnChoiceCardIsHovered(&outside)) << "false outside any card";
}

// The optional value is also what assistive tools get as the description. The row is itself a
// button, so a click at any of the tested spots arrives through its own clicked signal.
TEST(QNSettingsNavigationRow, ValueChevronAndClick) {
    QNSettingsNavigationRow withValue("paintbrush", std::nullopt, "Appearance", std::nullopt, QString("Automatic"));
    QNSettingsNavigationRow without("keyboard", std::nullopt, "Shortcuts", std::nullopt, std::nullopt);
    EXPECT_EQ(withValue.accessibleDescription(), "Automatic");
    EXPECT_EQ(without.accessibleDescription(), "") << "no value: empty accessibility value";
    showAt(without, {400, 50});
    QSignalSpy clicked(&without, &QAbstractButton::clicked);
    QTest::mouseClick(&without, Qt::LeftButton, {}, {100, 20}); // over the title
    QTest::mouseClick(&without, Qt::LeftButton, {}, {2, 2});    // the corner counts too
    EXPECT_EQ(clicked.count(), 2);
}

// The typed text has capitals and a space at both ends, so trimming or a change of case would
// show. The last signal must carry the whole text, not just the last key.
TEST(QNSettingsTriggerRow, StoresExactlyWhatIsTyped) {
    QNSettingsTriggerRow row("", "gh ", QString("Type this in the palette"));
    EXPECT_EQ(row.label()->titleLabel()->text(), "Palette Trigger");
    EXPECT_EQ(row.icon()->name(), "text.cursor");
    EXPECT_EQ(row.field()->width(), 80);
    EXPECT_TRUE(row.field()->isMonospaced());
    EXPECT_EQ(row.field()->accessibleName(), "Palette Trigger");
    EXPECT_TRUE(row.field()->isPlaceholderShown());
    QSignalSpy edited(&row, &QNSettingsTriggerRow::textEdited);
    QTest::keyClicks(row.field(), " GH ");
    EXPECT_EQ(row.text(), " GH ");
    EXPECT_EQ(edited.last()[0].toString(), " GH ");
}

// Callbacks of several sheets add to one counter, so the expected numbers are running totals:
// saves stay at 1 through the disabled sheet and reach 2 only with the last one.
struct SheetCounter {
    int cancels = 0;
    int saves = 0;
};

// The footer depends on the save label: without one there is none, even with both callbacks given.
// With a label but no save callback, only the cancel button is made.
TEST(QNSheetView, FooterFollowsTheLabelsAndActions) {
    SheetCounter n;
    QNSheetView noFooter("Choose", "Cancel", std::nullopt, false, true, [&] { ++n.cancels; }, [&] { ++n.saves; });
    EXPECT_FALSE(noFooter.hasFooter());
    EXPECT_EQ(noFooter.cancelButton(), nullptr) << "no cancel button either";
    // Without a cancel button the Escape key has nothing to trigger, so the callback passed in
    // stays unused.
    QTest::keyClick(&noFooter, Qt::Key_Escape);
    EXPECT_EQ(n.cancels, 0);

    QNSheetView cancelOnly("Edit", "Cancel", QString("Save"), false, true, [&] { ++n.cancels; });
    ASSERT_TRUE(cancelOnly.hasFooter());
    EXPECT_NE(cancelOnly.cancelButton(), nullptr);
    EXPECT_EQ(cancelOnly.saveButton(), nullptr);
    QTest::keyClick(&cancelOnly, Qt::Key_Escape);
    EXPECT_EQ(n.cancels, 1) << "Escape is the cancel key";

    QNSheetView both("Edit", "Cancel", QString("Save"), false, true, [&] { ++n.cancels; }, [&] { ++n.saves; });
    showAt(both, {400, 300});
    EXPECT_LT(both.cancelButton()->x(), both.saveButton()->x());
    EXPECT_EQ(both.saveButton()->text(), "Save");
    QTest::keyClick(&both, Qt::Key_Return);
    EXPECT_EQ(n.saves, 1);
    // Disabling must close both ways to save, the Return key and the mouse, so each is tried
    // before the total is compared.
    both.setSaveDisabled(true);
    QTest::keyClick(&both, Qt::Key_Return);
    QTest::mouseClick(both.saveButton(), Qt::LeftButton);
    EXPECT_EQ(n.saves, 1) << "a disabled save ignores Return and clicks";

    // The fifth argument decides whether Return saves. With false the key is ignored, but the
    // button itself still works.
    QNSheetView noReturn("Edit", "Cancel", QString("Save"), false, false, [] {}, [&] { ++n.saves; });
    QTest::keyClick(&noReturn, Qt::Key_Return);
    EXPECT_EQ(n.saves, 1);
    noReturn.saveButton()->click();
    EXPECT_EQ(n.saves, 2);
}

// A footer's only button ("Done" of a choice page) is drawn as a button, on light and dark; the cancel text beside
// an accent save button stays a plain text.
TEST(QNSheetView, TheOnlyFooterButtonLooksLikeAButton) {
    for (const char* appearance : {"light", "dark"}) {
        SCOPED_TRACE(appearance);
        AppearanceScope scope(QString::fromLatin1(appearance));
        // No save callback is given, so the only button in this footer is the cancel button,
        // labelled "Done". That is why the sampling below can use cancelButton for both sheets.
        QNSheetView done("Appearance", "Done", QString("Done"), false, false, [] {});
        QNSheetView both("Edit", "Cancel", QString("Save"), false, true, [] {}, [] {});
        for (QNSheetView* sheet : {&done, &both}) {
            // Fills both sheets with the theme's background, so that the pixel beside the button
            // has a definite colour to compare with.
            sheet->setAutoFillBackground(true);
            qnSyncPalette(sheet, QPalette::Window, QNColors::bg(sheet));
            showAt(*sheet, {400, 300});
        }
        // The button's edge against the footer beside it: a border there, or nothing.
        const auto edgeAndBeside = [](QNSheetView& sheet) {
            // Samples three points at half the button's height: its left edge, 3 px inside and 4
            // px outside. The positions are widget coordinates used as image pixels, which agree
            // at a device pixel ratio of 1.
            QAbstractButton* button = sheet.cancelButton();
            const QImage image = sheet.grab().toImage();
            const QPoint edge = button->mapTo(&sheet, QPoint(0, button->height() / 2));
            const QPoint inside = button->mapTo(&sheet, QPoint(3, button->height() / 2));
            return std::tuple{image.pixelColor(edge), image.pixelColor(inside), image.pixelColor(edge - QPoint(4, 0))};
        };
        const auto [doneEdge, doneInside, doneBeside] = edgeAndBeside(done);
        EXPECT_NE(doneEdge, doneBeside) << "a border round Done";
        EXPECT_NE(doneInside, doneBeside) << "a fill inside it";
        const auto [cancelEdge, cancelInside, cancelBeside] = edgeAndBeside(both);
        EXPECT_EQ(cancelEdge, cancelBeside) << "Cancel beside Save stays a plain text";
        EXPECT_EQ(cancelInside, cancelBeside);
    }
}

// Forty labels are far more than 300 px can show. The height comparison proves there is something
// to scroll, so the missing scroll bar is due to the policy and not to short content.
TEST(QNSheetView, ContentScrollsWithoutIndicators) {
    QNSheetView sheet("Long", "Cancel", QString("Save"), false, true, [] {}, [] {});
    for (int i = 0; i < 40; ++i) sheet.addContent(new QLabel(QString("Line %1").arg(i)));
    showAt(sheet, {300, 300});
    EXPECT_EQ(sheet.scrollArea()->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_GT(sheet.scrollArea()->widget()->height(), sheet.scrollArea()->viewport()->height());
    EXPECT_EQ(sheet.contentLayout()->spacing(), 16);
}

// A missing footer text means no label at all, so callers must expect a null pointer. The size
// hints confirm that the field without one reserves less height.
TEST(QNSheetFieldAndToggle, FooterOnlyWhenGiven) {
    QNSheetField field("Name", std::nullopt, new QNLineEdit);
    EXPECT_EQ(field.footerLabel(), nullptr);
    QNSheetField withFooter("Name", QString("Shown in the palette"), new QNLineEdit);
    ASSERT_NE(withFooter.footerLabel(), nullptr);
    EXPECT_EQ(withFooter.footerLabel()->text(), "Shown in the palette");
    EXPECT_GT(withFooter.sizeHint().height(), field.sizeHint().height());

    QNSheetToggle toggle("Enabled", std::nullopt, false);
    EXPECT_EQ(toggle.footerLabel(), nullptr);
    QSignalSpy edited(&toggle, &QNSheetToggle::isOnEdited);
    // The click goes to the inner switch; the spy listens on the outer toggle, which must pass it
    // on once.
    toggle.toggle()->click();
    EXPECT_TRUE(toggle.isOn());
    EXPECT_EQ(edited.count(), 1);
}

// qnSheetDismiss returns something callable, and the second pair of brackets runs it. The lookup
// starts at the given widget and goes up through its parents, so inner finds the action set on
// page. plain has no such parent and stays without effect even after an action exists elsewhere.
TEST(QNSheetDismiss, DoesNothingOutsideAPageAndFindsTheNearestAction) {
    QWidget plain;
    qnSheetDismiss(&plain)(); // no crash, no effect
    QWidget page;
    auto* inner = new QWidget(&page);
    int dismissed = 0;
    qnSetSheetDismiss(&page, QNSheetDismissAction{[&] { ++dismissed; }});
    qnSheetDismiss(inner)();
    EXPECT_EQ(dismissed, 1);
    qnSheetDismiss(&plain)();
    EXPECT_EQ(dismissed, 1);
}

} // namespace
