/*
 * Tests the building blocks of the settings panes: rows, cards, panes, help sheets, text inputs,
 * sliders, steppers, buttons and row lists. Layout is measured after the widgets are shown, since
 * positions and heights are settled only then. Input rows are driven from two sides, by user
 * events and by setters, to keep edits apart from changes made by code. Snapping and stepping are
 * first checked as plain functions and then through the widgets that use them.
 */
#include "KitTestSupport.h"
#include "HaldenCore/Sections/TaskIntegrationConfig.h"

#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Settings/QNHelp.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Settings/QNSettingsCard.h"
#include "HaldenCore/UI/Settings/QNSettingsPane.h"
#include "HaldenCore/UI/Settings/QNSettingsRow.h"
#include "HaldenCore/UI/Settings/QNSettingsRowList.h"
#include "HaldenCore/UI/Settings/QNSettingsTextInputs.h"
#include "HaldenCore/UI/Settings/QNSettingsValueRows.h"
#include "HaldenCore/UI/Settings/QNSwitch.h"

#include <QEnterEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A card holding one row, shown at a width, for measuring the row.
struct RowInCard {
    explicit RowInCard(QWidget* row, int width = 600) {
        card.addWidget(row);
        showAt(card, {width, 10});
        card.resize(width, card.sizeHint().height());
        QApplication::processEvents();
    }
    QNSettingsCard card;
};

// mapTo requires the card to be an ancestor of the widget, so this works only for widgets already
// added to it.
int leftInCard(QWidget* w, QWidget& card) { return w->mapTo(&card, QPoint()).x(); }

// A row is as high as its content plus 20, with the content counted as at least 24: 24 + 20 = 44
// for a lone title. Without an icon the icon column goes too, and the label moves from 48 to 16.
TEST(QNSettingsRow, HeightAndLeadingInsetFollowTheContent) {
    auto* plain = new QNSettingsRow(QString(), std::nullopt, "Title only", std::nullopt);
    RowInCard a(plain);
    EXPECT_EQ(plain->height(), 44) << "content under 24 high makes a 44 high row";
    EXPECT_EQ(leftInCard(plain->label(), a.card), 16);
    EXPECT_EQ(plain->icon(), nullptr);

    auto* withIcon = new QNSettingsRow("gearshape", std::nullopt, "Title", QString("A subtitle"));
    RowInCard b(withIcon);
    EXPECT_EQ(leftInCard(withIcon->label(), b.card), 48) << "16 padding, 20 icon column, 12 spacing";
    EXPECT_EQ(withIcon->height(), withIcon->label()->height() + 20) << "taller content: its height plus 20";
    EXPECT_GT(withIcon->height(), 44);
    EXPECT_EQ(withIcon->icon()->resolvedColor(), QNColors::textMuted(withIcon)) << "no colour: muted";

    auto* tinted = new QNSettingsRow("bell", QNColors::accent, "Tinted", std::nullopt);
    RowInCard c(tinted);
    EXPECT_EQ(tinted->icon()->resolvedColor(), QNColors::accent(tinted));
    auto* colourOnly = new QNSettingsRow(QString(), QNColors::accent, "No icon", std::nullopt);
    RowInCard d(colourOnly);
    EXPECT_EQ(colourOnly->icon(), nullptr) << "a colour without an icon has no effect";
}

// The title mixes a percent sign, asterisks and HTML tags, so text treated as a format, Markdown
// or rich text would come out changed. The button must end 16 before the right side of the card,
// at 584.
TEST(QNSettingsRow, TrailingContentSitsAtTheTrailingEdgeAndTextsAreLiteral) {
    auto* button = new QNSettingsAccentButton("Go");
    auto* row = new QNSettingsRow(QString(), std::nullopt, "100% *literal* <b>text</b>", std::nullopt, button);
    RowInCard card(row);
    EXPECT_EQ(row->label()->titleLabel()->text(), "100% *literal* <b>text</b>");
    EXPECT_EQ(row->label()->titleLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(button->mapTo(&card.card, QPoint()).x() + button->width(), 600 - 16);
}

// The caption is built only when a title is given, so titleLabel may be null and the body then
// starts at the top.
TEST(QNSettingsCard, CaptionOnlyWithATitleAndRowsWithDividers) {
    QNSettingsCard untitled;
    untitled.addWidget(new QNSettingsRow(QString(), std::nullopt, "Row", std::nullopt));
    showAt(untitled, {400, 100});
    EXPECT_EQ(untitled.titleLabel(), nullptr);
    EXPECT_EQ(untitled.body()->y(), 0) << "no gap above the body";

    QNSettingsCard titled(QString("General"));
    titled.addWidget(new QNSettingsRow(QString(), std::nullopt, "A", std::nullopt));
    titled.addDivider();
    titled.addWidget(new QNSettingsRow(QString(), std::nullopt, "B", std::nullopt));
    showAt(titled, {400, 200});
    ASSERT_NE(titled.titleLabel(), nullptr);
    EXPECT_EQ(titled.titleLabel()->text(), "General");
    EXPECT_EQ(titled.body()->y(), titled.titleLabel()->height()) << "caption then body";
    // The search goes through all descendants, so a count of 1 proves that the card adds no
    // dividers of its own. The inset of 48 is where the text of a row with an icon begins.
    auto dividers = titled.findChildren<QNSettingsRowDivider*>();
    ASSERT_EQ(dividers.size(), 1);
    EXPECT_EQ(dividers[0]->leadingInset(), 48);
    EXPECT_EQ(dividers[0]->height(), 1);
}

TEST(QNSettingsPane, ColumnIsAtMost860WideCentredUnlessFullWidth) {
    // The column is the pane less 24 on each side, limited to 860 unless full width is asked for:
    // 600 - 48 = 552, and 1200 - 48 = 1152. A pane of 908 meets the limit exactly.
    struct Case {
        int paneWidth;
        bool fullWidth;
        int columnWidth;
    } cases[] = {{1200, false, 860}, {908, false, 860}, {600, false, 552}, {1200, true, 1152}};
    for (const Case& c : cases) {
        QNSettingsPane pane("General", std::nullopt, c.fullWidth);
        pane.addContent(new QNSettingsCard(QString("Card")));
        showAt(pane, {c.paneWidth, 500});
        EXPECT_EQ(pane.column()->width(), c.columnWidth) << c.paneWidth << (c.fullWidth ? " full" : "");
        // Rounding may shift the column by up to one pixel when the space left over is odd.
        EXPECT_NEAR(pane.column()->mapTo(&pane, QPoint()).x(), (c.paneWidth - c.columnWidth) / 2.0, 1);
        EXPECT_EQ(pane.column()->mapTo(&pane, QPoint()).y(), 24);
    }
}

TEST(QNSettingsPane, HelpButtonOnlyWithADocumentAndTheBackgroundFillsThePane) {
    AppearanceScope scope("dark");
    QNSettingsPane plain("Plain");
    showAt(plain, {700, 500});
    EXPECT_EQ(plain.helpButton(), nullptr);
    EXPECT_EQ(plain.titleLabel()->mapTo(plain.column(), QPoint()).x(), 4);
    // The point lies near the bottom left corner, outside the column and far below the short
    // content, so it shows the pane's own background.
    EXPECT_EQ(renderedPixel(plain, {5, 495}), qnColor(0x14141F)) << "short content, background still fills the pane";

    QNSettingsPane withHelp("Tasks", TaskIntegrationConfig::help());
    showAt(withHelp, {700, 500});
    ASSERT_NE(withHelp.helpButton(), nullptr);
    EXPECT_EQ(withHelp.helpButton()->toolTip(), "Open " + TaskIntegrationConfig::help().title + " documentation");
}

TEST(QNSettingsPane, ContentTallerThanThePaneScrolls) {
    QNSettingsPane pane("Long");
    for (int i = 0; i < 30; ++i) {
        auto* card = new QNSettingsCard;
        card->addWidget(new QNSettingsRow(QString(), std::nullopt, QString("Row %1").arg(i), std::nullopt));
        pane.addContent(card);
    }
    showAt(pane, {700, 400});
    EXPECT_GT(pane.verticalScrollBar()->maximum(), 0);
    QNSettingsPane shortPane("Short");
    showAt(shortPane, {700, 400});
    EXPECT_EQ(shortPane.verticalScrollBar()->maximum(), 0);
}

TEST(QNSettingsPane, CentreOnPutsARowMidwayAsFarAsTheContentReaches) {
    QNSettingsPane pane("Long");
    QList<QNSettingsRow*> rows;
    for (int i = 0; i < 30; ++i) {
        auto* card = new QNSettingsCard;
        // addRow hands back the row it was given, which lets the test keep pointers to rows the
        // cards now hold.
        rows << card->addRow(new QNSettingsRow(QString(), std::nullopt, QString("Row %1").arg(i), std::nullopt));
        pane.addContent(card);
    }
    showAt(pane, {700, 400});
    QScrollBar* bar = pane.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);

    // Row 15 of 30 has enough content on both sides to reach the middle. The first and last rows
    // do not, so there the scroll bar has to stop at the ends of its range.
    pane.centreOn(rows[15]);
    const int middle = rows[15]->mapTo(pane.viewport(), QPoint(0, rows[15]->height() / 2)).y();
    EXPECT_NEAR(middle, pane.viewport()->height() / 2, 1);
    pane.centreOn(rows.first());
    EXPECT_EQ(bar->value(), 0) << "no further up than the top";
    pane.centreOn(rows.last());
    EXPECT_EQ(bar->value(), bar->maximum()) << "no further down than the end";
}

// Two buttons for the same document show that the open state belongs to the button and not to the
// document.
TEST(QNHelpButton, OpensItsOwnSheetAndClosesIt) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* first = new QNHelpButton(TaskIntegrationConfig::help());
    auto* second = new QNHelpButton(TaskIntegrationConfig::help());
    layout->addWidget(first);
    layout->addWidget(second);
    showAt(window, {300, 100});
    EXPECT_EQ(first->text(), "Help");
    EXPECT_FALSE(first->isPresented());
    first->click();
    ASSERT_TRUE(first->isPresented());
    EXPECT_FALSE(second->isPresented()) << "each button has its own sheet";
    // Window modality blocks the sheet's own window and leaves other windows of the program
    // usable.
    EXPECT_EQ(first->sheet()->windowModality(), Qt::WindowModal);
    auto* view = first->sheet()->findChild<QNHelpDocumentView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->size(), QSize(540, 620));
    view->closeButton()->click();
    EXPECT_FALSE(first->isPresented());
    first->click();
    EXPECT_TRUE(first->isPresented()) << "opens again after closing";
    // Closes the reopened sheet, so that none is still open when the window is destroyed.
    first->sheet()->reject();
}

// The first section has a body only, the second also has bullets and two examples, one of them
// without a label. Both the full and the bare forms thus pass through the view.
TEST(QNHelpDocumentView, ShowsSectionsBulletsAndExamplesWithOnlyValuesSelectable) {
    HelpDocument doc{"x", "Title", "Summary", {HelpSection("Empty", "Body only"),
                                                HelpSection("Full", "Body", {"one", "two"}, {HelpExample("tomorrow 9am", "setup"), HelpExample("bare")})}};
    QNHelpDocumentView view(doc);
    QStringList texts;
    QStringList selectable;
    for (QLabel* label : view.findChildren<QLabel*>()) {
        texts << label->text();
        // Collects the labels whose text can be selected by mouse. The later comparison expects
        // the example values alone, in the order of the document.
        if (label->textInteractionFlags() & Qt::TextSelectableByMouse) selectable << label->text();
    }
    for (const char* expected : {"Title", "Summary", "Empty", "Body only", "Full", "Body", "one", "two", "SETUP",
                                 "tomorrow 9am", "bare"})
        EXPECT_TRUE(texts.contains(expected)) << expected;
    EXPECT_FALSE(texts.contains("setup")) << "labels are upper-cased";
    EXPECT_EQ(selectable, (QStringList{"tomorrow 9am", "bare"}));
    EXPECT_EQ(doc.sections[1].examples[0].label, "setup") << "the document keeps it as written";

    // A document without sections must still give a body widget.
    HelpDocument empty{"e", "Nothing", "No sections", {}};
    QNHelpDocumentView emptyView(empty);
    EXPECT_NE(emptyView.body(), nullptr);
}

// Separates the two ways the state can change. If setOn also counted as an edit, code that applies
// a stored value would get it straight back as a user's change.
TEST(QNSettingsToggle, FlippingWritesTheNewValueOnly) {
    QNSettingsToggle toggle("bell", std::nullopt, "Notifications", std::nullopt, false);
    QSignalSpy edited(&toggle, &QNSettingsToggle::isOnEdited);
    showAt(toggle, {400, 44});
    QTest::mouseClick(toggle.toggle(), Qt::LeftButton);
    EXPECT_TRUE(toggle.isOn());
    ASSERT_EQ(edited.count(), 1);
    EXPECT_TRUE(edited[0][0].toBool());
    toggle.setOn(false);
    EXPECT_EQ(edited.count(), 1) << "setting from outside is not an edit";
    EXPECT_EQ(toggle.toggle()->accessibleName(), "Notifications");
}

TEST(QNSettingsTextField, WidthAlignmentFontAndEdits) {
    auto* fixed = new QNSettingsTextField("link", std::nullopt, "Port", "8080", true, "", 120.0);
    RowInCard row(fixed);
    EXPECT_EQ(fixed->field()->width(), 120) << "field, padding and background together";
    EXPECT_TRUE(fixed->field()->isMonospaced());
    EXPECT_TRUE(fixed->field()->alignment() & Qt::AlignRight) << "typed text at the trailing edge";
    EXPECT_TRUE(fixed->field()->isPlaceholderShown());

    QNSettingsTextField free("link", std::nullopt, "Server", "https://", false, "abc");
    EXPECT_FALSE(free.field()->isMonospaced());
    // Without the last argument neither bound is set: 0 and QWIDGETSIZE_MAX are Qt's defaults for
    // a widget that may take whatever width it gets.
    EXPECT_EQ(free.field()->minimumWidth(), 0) << "no fixed width";
    EXPECT_EQ(free.field()->maximumWidth(), QWIDGETSIZE_MAX);

    QSignalSpy edited(&free, &QNSettingsTextField::textEdited);
    free.setText("from outside");
    EXPECT_EQ(edited.count(), 0);
    free.field()->setFocus();
    // Five characters, two spaces, A, b and a space, make five signals. They land behind the
    // existing text because setting a line edit's text puts the cursor at its end.
    QTest::keyClicks(free.field(), "  Ab ");
    ASSERT_EQ(edited.count(), 5) << "keystroke by keystroke";
    EXPECT_EQ(free.text(), "from outside  Ab ") << "nothing trimmed";
}

// Revealing changes only the echo mode, so the text survives both clicks. The symbol names what
// the next click does: a plain eye while masked, a crossed one while visible.
TEST(QNSettingsSecureField, RevealTogglesTheMaskAndKeepsTheText) {
    QNSettingsSecureField field("lock", std::nullopt, "Token", "Paste", "abc", true);
    EXPECT_TRUE(field.field()->isMonospaced()) << "always monospaced";
    EXPECT_EQ(field.field()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(field.revealSymbol(), "eye");
    field.revealButton()->click();
    EXPECT_TRUE(field.isSecretVisible());
    EXPECT_EQ(field.field()->echoMode(), QLineEdit::Normal);
    EXPECT_EQ(field.revealSymbol(), "eye.slash");
    field.revealButton()->click();
    EXPECT_EQ(field.field()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(field.revealSymbol(), "eye");
    EXPECT_EQ(field.text(), "abc");

    // Without the reveal option the button is not built, so revealButton is null and the field
    // stays masked.
    QNSettingsSecureField noToggle("lock", std::nullopt, "Token", "Paste", "abc", false);
    EXPECT_EQ(noToggle.revealButton(), nullptr);
    EXPECT_EQ(noToggle.field()->echoMode(), QLineEdit::Password);
}

TEST(QNSettingsTextEditor, HeadingFollowsThePresenceOfTheSubtitle) {
    QNSettingsTextEditor oneLine("Prompt", std::nullopt, "text", 80);
    EXPECT_EQ(oneLine.subtitleLabel(), nullptr);
    QNSettingsTextEditor twoLines("Prompt", QString(""), "text", 80);
    ASSERT_NE(twoLines.subtitleLabel(), nullptr) << "an empty subtitle still gives the two-line heading";
    EXPECT_GT(twoLines.subtitleLabel()->minimumHeight(), 0);
    showAt(twoLines, {400, 200});
    EXPECT_GE(twoLines.editor()->height(), 80);
    QSignalSpy edited(&twoLines, &QNSettingsTextEditor::textEdited);
    twoLines.setText("set");
    EXPECT_EQ(edited.count(), 0);
    // The first editor() gives the framed widget, the second the text edit inside it. The cursor
    // has to go to the end first, or the "!" would be inserted in front of "set".
    twoLines.editor()->editor()->moveCursor(QTextCursor::End);
    twoLines.editor()->editor()->insertPlainText("!");
    EXPECT_EQ(edited.count(), 1);
    EXPECT_EQ(twoLines.text(), "set!");
}

// The value is divided by the step, rounded, multiplied back and then clamped. For 10 with step 4
// that is 2.5, then 3, then 12, held at 10. For 7 with step 3 it is 2.33, then 2, then 6; a grid
// starting at the lower bound 1 would have given 7. The result can therefore lie off the grid when
// a bound does.
TEST(QNSliderLogic, SnapsToTheGridFromZeroThenClampsIntoTheRange) {
    const struct {
        double value, step, lower, upper, expected;
    } cases[] = {
        {0.75, 0.5, -2, 2, 1.0},
        {-0.75, 0.5, -2, 2, -1.0}, // halves away from zero
        {0.74, 0.5, -2, 2, 0.5},
        {10, 4, 0, 10, 10},  // 12 on the grid, kept inside the range
        {0, 4, 1, 10, 1},    // 0 on the grid, below the range
        {7, 3, 1, 10, 6},    // grid counted from zero, not from the lower bound
        {5.3, 0, 0, 10, 5.3}, // no usable step: unsnapped
        {-3, 0, 0, 10, 0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(QNSliderLogic::snapped(c.value, c.step, c.lower, c.upper), c.expected)
            << c.value << " step " << c.step;
}

// The initial 0.25 is shown as given although the step is 4; snapping happens only on writing.
// Then 10 goes to 12 and back to 10, and 5.9 / 4 = 1.475 rounds to 1, which gives 4.
TEST(QNSettingsSlider, WritesSnappedValuesAndShowsTheFormattedValue) {
    QNSettingsSlider slider("speaker.wave.2", std::nullopt, "Volume", std::nullopt, 0.25, 0, 10, 4,
                            [](double v) { return QString("%1 dB").arg(v); });
    QSignalSpy edited(&slider, &QNSettingsSlider::valueEdited);
    EXPECT_EQ(slider.readoutText(), "0.25 dB");
    slider.write(10);
    ASSERT_EQ(edited.count(), 1);
    EXPECT_DOUBLE_EQ(edited[0][0].toDouble(), 10) << "never outside the range the control shows";
    EXPECT_EQ(slider.readoutText(), "10 dB");
    EXPECT_EQ(slider.slider()->accessibleDescription(), "10 dB");
    EXPECT_EQ(slider.slider()->accessibleName(), "Volume");
    slider.write(5.9);
    EXPECT_DOUBLE_EQ(slider.value(), 4);
    showAt(slider, {500, 44});
    EXPECT_EQ(slider.slider()->width(), 160);
    // Clicks the last pixel of the control. A value of only 9.9 would snap down to 8, so the end
    // of the track has to stand for the full upper bound.
    QTest::mouseClick(slider.slider(), Qt::LeftButton, {}, {slider.slider()->width() - 1, 10});
    EXPECT_DOUBLE_EQ(slider.value(), 10) << "dragged to the end";
}

TEST(QNSettingsStepper, ReadoutAndArrows) {
    EXPECT_EQ(QNStepperLogic::readout(42, ""), "42");
    EXPECT_EQ(QNStepperLogic::readout(250, "ms"), "250 ms");
    EXPECT_EQ(QNStepperLogic::readout(-3, "px"), "-3 px");
    EXPECT_EQ(QNStepperLogic::increment(95, 0, 100, 10), 100);
    EXPECT_EQ(QNStepperLogic::decrement(5, 0, 100, 10), 0);
    // Adding 10 to a number one below the largest qint64 would overflow, which is undefined for
    // signed integers. The limit must be respected without ever forming that sum.
    EXPECT_EQ(QNStepperLogic::increment(std::numeric_limits<qint64>::max() - 1, 0, std::numeric_limits<qint64>::max(), 10),
              std::numeric_limits<qint64>::max());

    // Starts below the range on purpose. The step is added to the raw value, -20 + 50 = 30;
    // clamping first would have led to 50. Going down, 30 - 50 = -20 is raised to 0, and the next
    // press finds nothing to change and sends no signal.
    QNSettingsStepper stepper("timer", std::nullopt, "Delay", std::nullopt, -20, 0, 1000, 50, "ms");
    EXPECT_EQ(stepper.readoutText(), "-20 ms") << "a value outside the range is shown unchanged";
    QSignalSpy edited(&stepper, &QNSettingsStepper::valueEdited);
    stepper.stepUp();
    EXPECT_EQ(stepper.value(), 30);
    stepper.stepDown();
    stepper.stepDown();
    EXPECT_EQ(stepper.value(), 0);
    EXPECT_EQ(edited.count(), 2) << "a press at the bound changes nothing";
}

TEST(QNSettingsStatusRow, DotAndTextSwitchTogether) {
    QNSettingsStatusRow row("wifi", std::nullopt, "Server", true, "Running", "");
    EXPECT_EQ(row.shownText(), "Running");
    EXPECT_EQ(row.dotColor(), QNSystemColors::green(&row));
    // One call switches both, so the dot and the text cannot disagree about the state.
    row.setActive(false);
    EXPECT_EQ(row.shownText(), "");
    EXPECT_EQ(row.dotColor(), QNSystemColors::red(&row));
}

// Covers the combinations of destructive and disabled. A disabled button keeps its fill at about
// 30 % opacity, and the plain one also changes its text colour.
TEST(QNSettingsAccentButton, FourLooksAndDisabledTakesNoClicks) {
    AppearanceScope scope("dark");
    QNSettingsAccentButton normal("Save");
    QNSettingsAccentButton destructive("Delete", QString("trash"), true);
    QNSettingsAccentButton disabled("Save", std::nullopt, false, true);
    QNSettingsAccentButton disabledRed("Delete", std::nullopt, true, true);
    EXPECT_EQ(normal.fillColor(), qnColor(0x6C5CE7));
    EXPECT_EQ(normal.foregroundColor(), QColor(Qt::white));
    EXPECT_EQ(destructive.fillColor(), QNSystemColors::red(&destructive));
    EXPECT_EQ(destructive.fillColor().alphaF(), 1.0f);
    EXPECT_EQ(destructive.foregroundColor(), QColor(Qt::white));
    EXPECT_NEAR(disabled.fillColor().alphaF(), 0.3, 0.01);
    EXPECT_EQ(disabled.foregroundColor(), qnColor(0x55556A));
    EXPECT_NEAR(disabledRed.fillColor().alphaF(), 0.3, 0.01);

    QSignalSpy clicked(&disabled, &QAbstractButton::clicked);
    // The button is shown at its natural size before the click, so a missing signal comes from its
    // being disabled and not from its being hidden.
    showAt(disabled, disabled.sizeHint());
    QTest::mouseClick(&disabled, Qt::LeftButton);
    EXPECT_EQ(clicked.count(), 0);
    EXPECT_LT(QNSettingsAccentButton("Go").sizeHint().width(), QNSettingsAccentButton("Go", QString("trash")).sizeHint().width())
        << "no icon, no leading gap";
}

// Hovering is faked with events sent to the button. The edit button goes from the glass fill to
// the hover fill and back, while its symbol keeps the muted colour.
TEST(QNSettingsIconButtons, HoverChangesOnlyTheFill) {
    AppearanceScope scope("light");
    QNSettingsEditButton edit;
    QNSettingsDeleteButton remove;
    EXPECT_EQ(edit.sizeHint(), QSize(28, 28));
    EXPECT_EQ(edit.accessibleName(), "Edit");
    EXPECT_EQ(remove.accessibleName(), "Delete");
    EXPECT_EQ(edit.currentFill(), QNColors::glass(&edit));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(&edit, &enter);
    EXPECT_TRUE(edit.isHovering());
    EXPECT_EQ(edit.currentFill(), QNColors::surfaceHover(&edit));
    EXPECT_EQ(edit.symbolColor(), QNColors::textMuted(&edit));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&edit, &leave);
    EXPECT_EQ(edit.currentFill(), QNColors::glass(&edit));

    // The symbol colour is taken before hovering, as the reference for the comparison after it.
    const QColor trash = remove.symbolColor();
    EXPECT_NEAR(trash.alphaF(), 0.85, 0.01);
    QApplication::sendEvent(&remove, &enter);
    EXPECT_EQ(remove.symbolColor(), trash) << "the symbol stays the same when hovered";
    EXPECT_NEAR(remove.currentFill().alphaF(), 0.15, 0.01);
    // rgb() leaves the alpha out, so this compares only the hue with the system red; the opacity
    // of 0.15 is checked above.
    EXPECT_EQ(remove.currentFill().rgb(), QNSystemColors::red(&remove).rgb());
}

// The item only reports the wish to delete: no dialog opens, and removing the entry is left to
// whoever receives the signal.
TEST(QNSettingsListItem, DeleteRequestsOnceWithoutAsking) {
    auto* content = new QLabel("Entry");
    QNSettingsListItem item(content);
    QSignalSpy requested(&item, &QNSettingsListItem::deleteRequested);
    showAt(item, {400, 44});
    QTest::mouseClick(item.deleteButton(), Qt::LeftButton);
    EXPECT_EQ(requested.count(), 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(item.trailing(), nullptr);
    EXPECT_EQ(item.findChildren<QNSettingsDeleteButton*>().size(), 1);
}

// Rebuilds the whole list from inside the signal of one of its own rows. Deleting that row at once
// would destroy an object whose handler is still running, so the list must hide old rows and
// delete them later.
TEST(QNSettingsRowList, RowsLaidOutAgainFromARowsOwnDeleteButton) {
    QNSettingsRowList list(30);
    QStringList entries{"a", "b", "c"};
    QList<QPointer<QNSettingsListItem>> built;
    // A std::function has a name the lambda can call itself by, which a plain auto variable would
    // not allow here. It is captured by reference, so it must outlive the rows that use it.
    std::function<void()> layOut = [&] {
        list.clear();
        for (qsizetype i = 0; i < entries.size(); ++i) {
            auto* item = new QNSettingsListItem(new QLabel(entries[i]));
            // The index is copied into the handler and fits the entries only as long as they do
            // not change. That is why a removal is followed by a full new layout, which gives the
            // remaining rows fresh indices.
            QObject::connect(item, &QNSettingsListItem::deleteRequested, &list, [&, i] {
                entries.removeAt(i);
                layOut(); // the clicked row is still in its handler
            });
            // append returns the divider it placed before the item, or null for the first row.
            QNSettingsRowDivider* divider = list.append(item);
            EXPECT_EQ(divider == nullptr, i == 0) << "a divider only between rows, row " << i;
            if (divider) {
                EXPECT_EQ(divider->leadingInset(), 30);
            }
            built << item;
        }
    };
    layOut();
    showAt(list, {400, 200});
    // Takes a copy, because built keeps growing: after the click it holds the three old rows and
    // the two new ones.
    const QList<QPointer<QNSettingsListItem>> first = built;
    ASSERT_EQ(first.size(), 3);

    QTest::mouseClick(first[1]->deleteButton(), Qt::LeftButton);
    EXPECT_EQ(entries, QStringList({"a", "c"}));
    EXPECT_EQ(list.rowCount(), 2);
    // A QPointer turns null when its object is destroyed, so it tells a hidden row from a deleted
    // one without touching freed memory.
    for (const QPointer<QNSettingsListItem>& old : first) {
        ASSERT_TRUE(old) << "old rows live on until the event loop deletes them";
        EXPECT_TRUE(old->isHidden());
    }
    // Delivers the pending deletions by hand, since no event loop is running here that would do
    // it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const QPointer<QNSettingsListItem>& old : first) EXPECT_FALSE(old);
    EXPECT_EQ(list.findChildren<QNSettingsListItem*>().size(), 2);
    EXPECT_EQ(list.findChildren<QNSettingsRowDivider*>().size(), 1);
    // Two rows and one divider make three layout items, so the old rows have left nothing behind
    // in the layout.
    EXPECT_EQ(list.layout()->count(), 3);
}

// The footnote is long enough to wrap at both widths, so a width of 200 needs more height than
// 600.
TEST(QNSettingsFooterAndAddButton, WrapInFullAndStartAtTheLeadingEdge) {
    QNSettingsFooterText footer(QString("A footnote of several sentences. ").repeated(6));
    showAt(footer, {600, 50});
    const int wide = footer.heightForWidth(600);
    const int narrow = footer.layout()->totalHeightForWidth(200);
    EXPECT_GT(narrow, wide) << "more lines in a narrow card";
    EXPECT_TRUE(footer.label()->wordWrap());

    AppearanceScope scope("light");
    QNSettingsAddButton add("Add Site");
    showAt(add, {500, 40});
    EXPECT_EQ(add.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    // Scans the picture column by column from the left for the first pixel with strong blue and
    // weak red. White and grey pixels fail the test for red. If none is found the result stays -1
    // and the lower limit below fails.
    const QImage image = add.grab().toImage();
    int firstAccent = -1;
    for (int x = 0; x < image.width() && firstAccent < 0; ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(x, y).blue() > 150 && image.pixelColor(x, y).red() < 150) {
                firstAccent = x;
                break;
            }
    // The leading padding is 16; the range up to 20 allows for a little empty space inside the
    // symbol itself.
    EXPECT_GE(firstAccent, 16);
    EXPECT_LE(firstAccent, 20) << "the symbol starts at the leading padding";
}

} // namespace
