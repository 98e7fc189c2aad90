/*
 * Checks the break overlay from the model up to its widgets and the phrase dialog. The model is
 * fed by hand with seconds left, hold reason, postponements left and postpone minutes; the views
 * then read their texts, opacities and enabled buttons from it. User actions arrive as clicks and
 * key presses, and counters raised in the callbacks show whether they took effect. The countdown
 * tests compare real pixels, so pending paint events have to be delivered before a picture is
 * taken.
 */
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNLabel.h"
#include "HaldenCore/UI/Sheets/QNSheetComponents.h"
#include "HaldenCore/UI/Settings/QNSettingsButtons.h"
#include "HaldenCore/UI/Theme/AppearanceService.h"
#include "HaldenCore/UI/Theme/QNTokens.h"
#include "RazidodOruzuvudi/BreakOverlayModel.h"
#include "RazidodOruzuvudi/BreakOverlayView.h"
#include "RazidodOruzuvudi/CountdownView.h"
#include "RazidodOruzuvudi/PhraseConfirmation.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPaintEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Seconds are rounded up before they are split: 299.2 becomes 300 and reads 5:00, and 0.4 becomes
// 1 and reads 0:01, so a break with time left does not show 0:00. Minutes grow past 59, as 3725 =
// 62 * 60 + 5. Negative and NaN input end at 0:00.
TEST(BreakOverlayModel, CountdownRoundsUpAndNeverFoldsIntoHours) {
    const QList<std::pair<double, QString>> cases{
        {299.2, QStringLiteral("5:00")}, {300, QStringLiteral("5:00")}, {59, QStringLiteral("0:59")},
        {0.4, QStringLiteral("0:01")},   {0, QStringLiteral("0:00")},   {-1, QStringLiteral("0:00")},
        {3725, QStringLiteral("62:05")}, {std::nan(""), QStringLiteral("0:00")},
    };
    for (const auto& [remaining, text] : cases) {
        BreakOverlayModel model;
        model.update(remaining, std::nullopt, 1, 5);
        EXPECT_EQ(model.countdownText(), text) << remaining;
    }
}

TEST(BreakOverlayModel, PostponeLabelAndHoldLine) {
    BreakOverlayModel model;
    model.update(60, std::nullopt, 3, 10);
    EXPECT_EQ(model.postponeLabel(), QStringLiteral("Postpone 10 min \u00B7 3 left"));
    EXPECT_TRUE(model.canPostpone());
    // With no hold the line is one space, not an empty string; its opacity of 0 is what hides it.
    EXPECT_EQ(model.holdLine(), QStringLiteral(" "));
    EXPECT_EQ(model.countdownOpacity(), 1.0);
    EXPECT_EQ(model.holdLineOpacity(), 0.0);
    model.update(60, BreakPauseReason::media, 0, 10);
    EXPECT_EQ(model.postponeLabel(), QStringLiteral("No postponements left today"));
    EXPECT_FALSE(model.canPostpone());
    EXPECT_EQ(model.holdLine(), QStringLiteral("Pause your music or video"));
    EXPECT_EQ(model.countdownOpacity(), 0.45);
    EXPECT_EQ(model.holdLineOpacity(), 1.0);
    model.update(60, BreakPauseReason::input, 0, 10);
    EXPECT_EQ(model.holdLine(), QStringLiteral("Hands off the keyboard"));
    model.update(60, std::nullopt, 0, 10);
    EXPECT_EQ(model.holdLineOpacity(), 0.0); // the hold ends: invisible at once
    EXPECT_EQ(model.countdownOpacity(), 1.0);
}

// The signal follows what is displayed, not the raw seconds, so the second call is silent. A new
// hold reason does count, although the countdown text stays the same.
TEST(BreakOverlayModel, AnUnchangedUpdateRedrawsNothing) {
    BreakOverlayModel model;
    QSignalSpy changed(&model, &BreakOverlayModel::changed);
    model.update(10.2, std::nullopt, 2, 5);
    model.update(10.7, std::nullopt, 2, 5); // both round up to 11
    EXPECT_EQ(changed.count(), 1);
    model.update(10.7, BreakPauseReason::input, 2, 5);
    EXPECT_EQ(changed.count(), 2);
}

// Gathers what the view repaints.
class PaintedRegion : public QObject {
public:
    QRegion region;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) region += static_cast<QPaintEvent*>(event)->region();
        // False passes the event on; true would swallow the paint and the view would not draw.
        return false;
    }
};

// The countdown as its window shows it: the backing store, after whatever repaints it had.
QImage shown(CountdownView& view) {
    // Pending repaints have to be delivered first, or the picture could still hold the old text.
    QCoreApplication::processEvents();
    // Reads the window as it stands. QWidget::grab would render the widget anew and cover up
    // pixels that a partial repaint left stale.
    return view.screen()->grabWindow(view.winId()).toImage();
}

// The cells are character indexes: from 5:00 to 4:59 positions 0, 2 and 3 differ and the colon at
// 1 stays. From 10:00 to 9:59 the length changes, so a repaint of the whole view is expected.
TEST(CountdownView, RepaintsOnlyTheCharactersThatChangedAndShowsWhatAFullPaintShows) {
    struct Case {
        QString from, to;
        QList<qsizetype> cells; // empty: the whole view
    };
    const QList<Case> cases{
        {QStringLiteral("4:59"), QStringLiteral("4:58"), {3}},
        {QStringLiteral("4:50"), QStringLiteral("4:49"), {2, 3}},
        {QStringLiteral("5:00"), QStringLiteral("4:59"), {0, 2, 3}},
        {QStringLiteral("10:00"), QStringLiteral("9:59"), {}},
    };
    const QFont font = QNFonts::system(168, QFont::ExtraLight);
    for (const Case& c : cases) {
        CountdownView view(font);
        view.setColor(Qt::white);
        view.setText(c.from);
        view.resize(view.sizeHint() + QSize(40, 20));
        view.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        (void)shown(view);
        // Installed after the first full paint was delivered, otherwise that paint would fill the
        // region and hide what setText alone causes.
        PaintedRegion painted;
        view.installEventFilter(&painted);
        view.setText(c.to);
        const QImage partly = shown(view);
        // Every changed character repainted, nothing outside them (the toolkit may join them into one rectangle).
        QRegion changed;
        for (qsizetype i : c.cells) changed += view.cellRect(i);
        if (c.cells.isEmpty()) changed = view.rect();
        EXPECT_TRUE((changed - painted.region).isEmpty()) << c.from.toStdString() << " -> " << c.to.toStdString();
        // Measured against the bounding box, because a joined rectangle may cover an unchanged
        // character in between, such as the colon in 4:59.
        EXPECT_TRUE((painted.region - changed.boundingRect()).isEmpty())
            << c.from.toStdString() << " -> " << c.to.toStdString();

        CountdownView fresh(font);
        fresh.setColor(Qt::white);
        fresh.setText(c.to);
        // The first view was sized for the old text, so its size is copied; pictures of different
        // sizes would not compare equal.
        fresh.resize(view.size());
        fresh.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
        EXPECT_EQ(partly, shown(fresh)) << c.from.toStdString() << " -> " << c.to.toStdString();
    }
}

// The countdown paints its own background: it must be the overlay's, or the digits would sit in a box.
TEST(CountdownView, ItsBackgroundIsTheOverlaysInBothAppearances) {
    for (const QNAppearance appearance : {QNAppearance::dark, QNAppearance::light}) {
        BreakOverlayModel model;
        model.update(120, std::nullopt, 2, 5);
        QWidget window;
        AppearanceService::forceAppearance(&window, appearance);
        auto* layout = new QVBoxLayout(&window);
        // Without margins the overlay reaches the window's corner, so the pixel at 5, 5 belongs to
        // it and not to the window.
        layout->setContentsMargins(0, 0, 0, 0);
        auto* view = new BreakOverlayView(model, true);
        layout->addWidget(view);
        window.resize(1200, 800);
        // The window is never shown; grab lays it out and renders it, so the positions mapped
        // below are valid from here on.
        const QImage image = window.grab().toImage();
        const auto* countdown = view->findChild<CountdownView*>();
        ASSERT_NE(countdown, nullptr);
        // "2:00" is narrower than the "00:00" the view is sized for: its left edge is background.
        const QPoint inside = countdown->mapTo(&window, QPoint(2, 2));
        EXPECT_EQ(image.pixelColor(inside), image.pixelColor(5, 5)) << int(appearance);
        // The comparison above would also pass if both shared a wrong colour; this one ties them
        // to the theme.
        EXPECT_EQ(image.pixelColor(5, 5), QNColors::bg.resolve(appearance)) << int(appearance);
    }
}

// The comparison is literal: a trailing space, a lower-case first letter, a missing word and an
// empty field are refused. Even the right phrase needs a click on the enabled button.
TEST(BreakOverlayView, SkipNeedsTheExactPhrase) {
    BreakOverlayModel model;
    int skips = 0, postpones = 0;
    model.onSkip = [&] { ++skips; };
    model.onPostpone = [&] { ++postpones; };
    model.update(120, std::nullopt, 2, 5);
    BreakOverlayView view(model, true);
    view.resize(1200, 800);
    EXPECT_EQ(view.countdownText(), QStringLiteral("2:00"));
    EXPECT_EQ(view.postponeButton()->text(), QStringLiteral("Postpone 5 min \u00B7 2 left"));
    view.postponeButton()->click();
    EXPECT_EQ(postpones, 1);

    EXPECT_FALSE(view.isSkipping());
    view.skipButton()->click();
    ASSERT_TRUE(view.isSkipping());
    for (const char* wrong : {"I am skipping this break ", "i am skipping this break", "I am skipping break", ""}) {
        view.phraseField()->setText(QString::fromUtf8(wrong));
        EXPECT_FALSE(view.skipBreakButton()->isEnabled()) << wrong;
        // click() on a disabled button does nothing. The check after the loop covers this and the
        // Return key for the four wrong phrases together.
        view.skipBreakButton()->click();
        QTest::keyClick(view.phraseField(), Qt::Key_Return);
    }
    EXPECT_EQ(skips, 0);
    view.phraseField()->setText(BreakOverlayModel::skipPhrase);
    EXPECT_TRUE(view.skipBreakButton()->isEnabled());
    QTest::keyClick(view.phraseField(), Qt::Key_Return); // Return does nothing
    EXPECT_EQ(skips, 0);
    view.skipBreakButton()->click();
    EXPECT_EQ(skips, 1);

    // Back empties the field; skipping again starts afresh.
    view.phraseField()->setText(QStringLiteral("I am"));
    view.backButton()->click();
    EXPECT_FALSE(view.isSkipping());
    view.skipButton()->click();
    EXPECT_TRUE(view.phraseField()->text().isEmpty());
    EXPECT_FALSE(view.skipBreakButton()->isEnabled());
}

TEST(BreakOverlayView, NoPostponementsLeftDisablesTheButtonAndOtherScreensHaveNoControls) {
    BreakOverlayModel model;
    int postpones = 0;
    model.onPostpone = [&] { ++postpones; };
    model.update(90, BreakPauseReason::media, 0, 5);
    BreakOverlayView view(model, true);
    EXPECT_EQ(view.postponeButton()->text(), QStringLiteral("No postponements left today"));
    EXPECT_FALSE(view.postponeButton()->isEnabled());
    view.postponeButton()->click();
    EXPECT_EQ(postpones, 0);
    EXPECT_EQ(view.holdText(), QStringLiteral("Pause your music or video"));
    // QColor keeps alpha as an integer by default, so 0.45 may come back slightly off and needs a
    // tolerance.
    EXPECT_NEAR(view.countdownColor().alphaF(), 0.45, 0.01);
    // Updating the model is enough: the existing view picks up the new text and opacity and
    // enables its button again.
    model.update(89, std::nullopt, 1, 5);
    EXPECT_EQ(view.countdownText(), QStringLiteral("1:29"));
    EXPECT_NEAR(view.countdownColor().alphaF(), 1.0, 0.01);
    EXPECT_TRUE(view.postponeButton()->isEnabled());

    // A view without controls has no postpone button, so postponeButton() is null and callers must
    // check it. The 1:29 comes from the model's present state, as no update follows the view's
    // creation.
    BreakOverlayView plain(model, false);
    EXPECT_FALSE(plain.showsControls());
    EXPECT_EQ(plain.postponeButton(), nullptr);
    EXPECT_EQ(plain.countdownText(), QStringLiteral("1:29"));
}

TEST(PhraseConfirmation, ConfirmsOnlyTheExactPhraseAndKeepsOnePanel) {
    PhraseConfirmation confirmation;
    int confirmed = 0, older = 0;
    confirmation.present(QStringLiteral("Pause Routine for 1 Hour"), BreakOverlayModel::pausePhrase, QStringLiteral("Pause"),
                         [&] { ++older; });
    // A guarded pointer, because the second present() may delete this panel and a plain pointer
    // would then dangle in the check below.
    QPointer<QWidget> first = confirmation.panel();
    confirmation.present(QStringLiteral("Pause Routine for 3 Hours"), BreakOverlayModel::pausePhrase, QStringLiteral("Pause"),
                         [&] { ++confirmed; });
    QApplication::processEvents();
    // processEvents does not deliver deferred deletions here by itself, so they are sent
    // explicitly.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!first || !first->isVisible()); // the older panel is gone
    ASSERT_TRUE(confirmation.panel());
    EXPECT_EQ(confirmation.panel()->size(), QSize(380, 210));
    QNSheetView* sheet = confirmation.sheet();
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->titleLabel()->text(), QStringLiteral("Pause Routine for 3 Hours"));
    EXPECT_EQ(sheet->saveButton()->text(), QStringLiteral("Pause"));

    QNLineEdit* field = confirmation.field();
    // A trailing space, a wrong capital and a missing word each keep the button disabled, and
    // Return sent to the sheet must not confirm either.
    for (const char* wrong : {"I am pausing my routine ", "I am Pausing my routine", "I am pausing routine"}) {
        field->setText(QString::fromUtf8(wrong));
        EXPECT_FALSE(sheet->saveButton()->isEnabled()) << wrong;
        QTest::keyClick(sheet, Qt::Key_Return);
    }
    EXPECT_EQ(confirmed, 0);
    field->setText(BreakOverlayModel::pausePhrase);
    // Unlike in the overlay, Return does confirm here once the phrase matches.
    QTest::keyClick(sheet, Qt::Key_Return);
    EXPECT_EQ(confirmed, 1);
    // Presenting again dropped the earlier callback, so the confirmation ran the newer one alone.
    EXPECT_EQ(older, 0);
    QApplication::processEvents();
    EXPECT_TRUE(!confirmation.panel() || !confirmation.panel()->isVisible());
}

// The right phrase is already typed when Escape arrives, so cancelling has to win even over a
// sheet that is ready to confirm.
TEST(PhraseConfirmation, CancelRunsNothing) {
    PhraseConfirmation confirmation;
    int confirmed = 0;
    confirmation.present(QStringLiteral("Pause Routine for 1 Hour"), BreakOverlayModel::pausePhrase, QStringLiteral("Pause"),
                         [&] { ++confirmed; });
    confirmation.field()->setText(BreakOverlayModel::pausePhrase);
    QTest::keyClick(confirmation.sheet(), Qt::Key_Escape);
    EXPECT_EQ(confirmed, 0);
    QApplication::processEvents();
    EXPECT_TRUE(!confirmation.panel() || !confirmation.panel()->isVisible());
}

} // namespace
