/*
 * Checks the shortcut badges, the line edit's own placeholder, the HUD window, the mask for
 * rounded windows and the areas kept out of feedback captures. In the HUD tests a HaldenHUD holds
 * the state and a window built on that state is set as its presenter; a show call then lays out
 * and shows the window before it returns, so size and text can be checked at once. The presenter
 * is a plain pointer and is reset to null before the test ends.
 */
#include "KitTestSupport.h"

#include "HaldenCore/HUD/HaldenHUD.h"
#include "HaldenCore/UI/Feedback/FeedbackPrivacy.h"
#include "HaldenCore/UI/HUD/HaldenHUDWindow.h"
#include "HaldenCore/UI/Modifiers/QNInputs.h"
#include "HaldenCore/UI/Modifiers/QNPaint.h"
#include "HaldenCore/UI/Modifiers/ShortcutBadges.h"
#include "HaldenCore/UI/Settings/QNSettingsTextInputs.h"

#include <QAbstractButton>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A plus separates keys only after a key: in "Ctrl++" the first one ends "Ctrl" and the second
// stands where a key is due, so it is one. An empty hint gives no keys rather than one empty key,
// and a letter stays together with its combining accent.
TEST(ShortcutBadgeRow, ParseHintSplitsAtThePlusBetweenKeys) {
    const struct {
        QString hint;
        QStringList keys;
    } cases[] = {
        {"Shift+Super+K", {"Shift", "Super", "K"}},
        {"Ctrl+Alt+Space", {"Ctrl", "Alt", "Space"}},
        {"F5", {"F5"}},
        {"", {}},
        {"Super+Alt+,", {"Super", "Alt", ","}},
        {"Ctrl++", {"Ctrl", "+"}}, // a plus key stays a key
        {"Page Up", {"Page Up"}},
        {"Ctrl+e\u0301", {"Ctrl", "e\u0301"}},
    };
    for (const auto& c : cases) EXPECT_EQ(ShortcutBadgeRow::parseHint(c.hint), c.keys) << c.hint.toStdString();
}

TEST(ShortcutBadgeRow, BadgesKeepTheirOrderSizeAndSelection) {
    ShortcutBadgeRow row(ShortcutBadgeRow::parseHint("Super+K+Super+C"), true);
    const auto badges = row.badges();
    ASSERT_EQ(badges.size(), 4);
    EXPECT_EQ(badges[2]->key(), "Super") << "two Super badges";
    for (KbdBadge* b : badges) EXPECT_TRUE(b->isSelected());
    EXPECT_EQ(badges[1]->sizeHint(), QSize(28, 20)) << "one letter: 20 wide frame plus 4 either side";
    KbdBadge space("Space", false);
    // The text width is rounded up before the padding is added, so a text 33.2 wide needs 34 + 8 =
    // 42. Cutting the fraction off would leave the badge too narrow for its text.
    const int textWidth = int(std::ceil(QFontMetricsF(space.font()).horizontalAdvance("Space")));
    EXPECT_EQ(space.sizeHint().width(), textWidth + 8);
    EXPECT_EQ(space.sizeHint().height(), 20);
    ShortcutBadgeRow empty(ShortcutBadgeRow::parseHint(""), false);
    EXPECT_TRUE(empty.badges().isEmpty());
}

TEST(QNLineEdit, ALongerPlaceholderWidensTheFieldInItsLayout) {
    QWidget row;
    auto* line = new QHBoxLayout(&row);
    // The stretch takes the spare width, so the field gets only what its size hint asks for. It
    // can grow later only if the new placeholder changes the hint and the layout is told.
    line->addStretch(1);
    auto* field = new QNLineEdit;
    field->setPlaceholder("ghp_");
    line->addWidget(field);
    row.resize(600, 40);
    row.show();
    QCoreApplication::processEvents();
    const int before = field->width();
    field->setPlaceholder("A placeholder that is much longer than the first one");
    // The layout is redone through a posted event, so the new width shows only after events are
    // processed.
    QCoreApplication::processEvents();
    EXPECT_GT(field->width(), before);
    EXPECT_GE(field->width(), field->sizeHint().width());
}

TEST(QNLineEdit, PlaceholderShowsOnlyWhileEmptyAndLeavesTheFieldClickable) {
    AppearanceScope scope("light");
    QNLineEdit field;
    field.setPlaceholder("Search");
    // Right alignment moves typed text to the far side; the placeholder must stay at the leading
    // edge all the same.
    field.setAlignment(Qt::AlignRight);
    showAt(field, {200, 28});
    EXPECT_TRUE(field.isPlaceholderShown());
    // Qt's own placeholder stays empty, or the text would be drawn a second time, at the right.
    EXPECT_TRUE(field.placeholderText().isEmpty()) << "drawn by the field itself, at the leading edge";
    // The placeholder is drawn in the muted colour near the leading edge.
    const QImage image = field.grab().toImage();
    bool mutedNearLeadingEdge = false;
    // Any pixel in this strip with red below 192 counts as text. The field is 200 wide, so a short
    // word aligned to the right would lie well outside x 10 to 39.
    for (int x = 10; x < 40; ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(x, y).red() < 0xC0) mutedNearLeadingEdge = true;
    EXPECT_TRUE(mutedNearLeadingEdge);
    // A widget reports focus only while its window is the active one.
    QApplication::setActiveWindow(&field);
    // The point lies on the drawn placeholder, which must not keep the click from giving the field
    // focus.
    QTest::mouseClick(&field, Qt::LeftButton, {}, {20, 14});
    EXPECT_TRUE(field.hasFocus());
    QTest::keyClicks(&field, "a");
    EXPECT_FALSE(field.isPlaceholderShown());
    QTest::keyClick(&field, Qt::Key_Backspace);
    EXPECT_TRUE(field.isPlaceholderShown());
}

TEST(HaldenHUDWindow, IsAFramelessClickThroughPanelThatNeverTakesFocus) {
    HaldenHUDState state;
    HaldenHUDWindow window(state);
    const Qt::WindowFlags flags = window.windowFlags();
    for (Qt::WindowType flag : {Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint, Qt::WindowDoesNotAcceptFocus,
                                Qt::WindowTransparentForInput, Qt::X11BypassWindowManagerHint})
        EXPECT_TRUE(flags.testFlag(flag)) << int(flag);
    EXPECT_TRUE(window.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_EQ(window.focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(isFeedbackPrivate(&window)) << "kept out of feedback captures";
    EXPECT_EQ(window.size(), QSize(240, 56)) << "its size at creation";
    // Qt sets this attribute when the native window is made, so the constructor must not do
    // anything that forces one, such as asking for winId().
    EXPECT_FALSE(window.testAttribute(Qt::WA_WState_Created)) << "no native window before the first presentation";
}

TEST(HaldenHUDWindow, PresentsCentred100AboveTheMiddleAndHides) {
    HaldenHUD hud;
    HaldenHUDWindow window(hud.hudState());
    hud.setPresenter(&window);
    hud.dismiss();
    EXPECT_FALSE(window.testAttribute(Qt::WA_WState_Created)) << "dismiss before any show creates nothing";

    hud.showSuccess("Copied to clipboard");
    ASSERT_TRUE(window.isVisible());
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QSize size = window.size();
    // The window has no size of its own here: it takes what the view asks for, so the width checks
    // below are really about the view's layout.
    EXPECT_EQ(size, window.view()->sizeHint());
    // Centres are whole pixels, so an odd and an even size can differ by one.
    EXPECT_NEAR(window.geometry().center().x(), screen.center().x(), 1);
    // The middle of the window, not its top, sits 100 above the middle of the screen: 540 - 100 =
    // 440 on a screen 1080 high.
    EXPECT_NEAR(window.y() + size.height() / 2.0, screen.top() + screen.height() / 2.0 - 100, 1);
    const int textWidth = window.view()->fontMetrics().horizontalAdvance("Copied to clipboard");
    EXPECT_NEAR(size.width(), textWidth + 36, 2) << "18 padding either side";
    EXPECT_FALSE(window.view()->isSpinnerShown());

    hud.show("Working", true);
    EXPECT_TRUE(window.view()->isSpinnerShown());
    // With the spinner the view is 26 wider than the text and its padding, 62 more than the text
    // in all.
    EXPECT_NEAR(window.width(), window.view()->fontMetrics().horizontalAdvance("Working") + 36 + 16 + 10, 2);
    hud.dismiss();
    EXPECT_FALSE(window.isVisible());
    // The window is declared after the HUD and so destroyed first; the HUD must not be left
    // holding a pointer to it.
    hud.setPresenter(nullptr);
}

// A message too long for one line is wrapped, whole, into lines of a readable width, on a rounded rectangle the
// window is shaped to; a path without spaces breaks where it must. Short messages stay one line on a capsule.
TEST(HaldenHUDWindow, ALongMessageIsWrappedAndShownWhole) {
    HaldenHUD hud;
    HaldenHUDWindow window(hud.hudState());
    hud.setPresenter(&window);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const QString setAside = QStringLiteral(
        "config.json could not be read and was set aside as config.json.corrupt-1754040000; default settings are in use. "
        "The last settings that loaded can be restored with Settings > Advanced > Import from "
        "/home/someone/.local/share/Quorlin/config.last-good-1754040000.json.");
    const QString longPath = QStringLiteral("Could not write /") + QString("very-long-folder-name").repeated(60);
    // Three ways to be too long: prose with a long path in it, many short sentences, and one path
    // that offers hardly a space to break at.
    for (const QString& message : {setAside, QString("Couldn't reach the server. ").repeated(60), longPath}) {
        SCOPED_TRACE(message.left(40).toStdString());
        hud.showError(message);
        const QStringList lines = window.view()->shownLines();
        EXPECT_GT(lines.size(), 1);
        // The lines are joined with nothing between them, so the space at a break must still
        // belong to one of the lines. Dropping it would lose a character of the message.
        EXPECT_EQ(lines.join(QString()), message) << "every character is shown, none elided";
        const QFontMetricsF metrics(window.view()->font());
        // The space kept at a break may hang past the edge without being seen, so it is trimmed
        // before measuring. The 1 allows for rounding.
        for (const QString& line : lines)
            EXPECT_LE(metrics.horizontalAdvance(line.trimmed()), HaldenHUDView::maximumLineWidth + 1) << line.toStdString();
        EXPECT_LE(window.width(), HaldenHUDView::maximumLineWidth + 2 * HaldenHUDView::paddingH);
        EXPECT_GE(window.height(), int(lines.size() * metrics.height()) + 2 * HaldenHUDView::paddingV);
        EXPECT_TRUE(QRect(screen).contains(window.geometry())) << "on screen";
        // Corners rounded as a one-line capsule's, not a capsule of the whole height (which would cut the text).
        const QRegion shape = window.mask();
        // These two points are the corners of the text area. A radius of half the window's height
        // would cut them off once there are many lines.
        EXPECT_TRUE(shape.contains(QPoint(HaldenHUDView::paddingH, HaldenHUDView::paddingV)));
        EXPECT_TRUE(shape.contains(QPoint(window.width() - HaldenHUDView::paddingH, window.height() - HaldenHUDView::paddingV)));
        // A pixel this near the corner must be outside, or the mask would be a plain rectangle.
        EXPECT_FALSE(shape.contains(QPoint(1, 1)));
    }

    hud.showSuccess("Short again");
    // The same window is used again, so the width, the lines and the height of the long message
    // must all give way to the short one.
    EXPECT_EQ(window.view()->shownLines(), QStringList{"Short again"});
    EXPECT_LT(window.width(), 300);
    EXPECT_EQ(window.height(), window.view()->fontMetrics().height() + 2 * HaldenHUDView::paddingV);
    hud.dismiss();
    hud.setPresenter(nullptr);
}

// On a narrow screen the lines are narrower still: the display never grows wider than the screen.
TEST(HaldenHUDWindow, NeverGrowsWiderThanTheScreen) {
    HaldenHUD hud;
    HaldenHUDWindow window(hud.hudState());
    hud.setPresenter(&window);
    const QString longMessage = QString("Couldn't reach the server. ").repeated(10);
    hud.showError(longMessage);
    // Must come after showError(), which would set the width again. The size hint is asked for
    // afterwards, so the lines have to be broken anew for 300.
    window.view()->setMaximumContentWidth(300); // present() sets it from the screen; a narrow one here
    const QSize size = window.view()->sizeHint();
    EXPECT_LE(size.width(), 300);
    EXPECT_EQ(window.view()->shownLines().join(QString()), longMessage);
    hud.dismiss();
    hud.setPresenter(nullptr);
}

TEST(HaldenHUDWindow, InstallerMakesTheWindowTheSharedPresenter) {
    HaldenHUD hud;
    HaldenHUDWindow* window = installHaldenHUDWindow(hud);
    EXPECT_EQ(hud.presenter(), window);
    // A second call finds the window already set as presenter and returns it instead of making
    // another.
    EXPECT_EQ(installHaldenHUDWindow(hud), window) << "one window per display";
    hud.showSuccess("Saved");
    EXPECT_TRUE(window->isVisible());
    hud.dismiss();
    EXPECT_FALSE(window->isVisible());
    hud.setPresenter(nullptr);
}

// The shape of a rounded window without a compositor keeps each pixel its outline covers at least half, so the
// one-pixel border line drawn half a pixel inside it survives all the way round the corners.
TEST(QNPaint, AWindowShapeKeepsTheBorderLineRoundTheCorners) {
    const struct {
        QSize size;
        // The second card is a full capsule, its radius being half its height of 37; the third has
        // odd sides, so its middle falls within a pixel.
        qreal radius;
    } cards[] = {{{620, 68}, 30}, {{240, 37}, 18.5}, {{101, 57}, 12}};
    for (const auto& c : cards) {
        SCOPED_TRACE(c.size.width());
        const QRectF outer(QPointF(0, 0), QSizeF(c.size));
        const QRegion shape = QNPaint::shapeMask(QNPaint::roundedRect(outer, c.radius), c.size);
        EXPECT_FALSE(shape.contains(QPoint(0, 0)));
        EXPECT_TRUE(shape.contains(QPoint(c.size.width() / 2, 0)));
        EXPECT_TRUE(shape.contains(QPoint(0, c.size.height() / 2)));
        // The image holds alpha only, so a pixel's value is how much of it the line covers. It is
        // filled with 0 first because a new QImage has undefined contents.
        QImage line(c.size, QImage::Format_Alpha8);
        line.fill(0);
        {
            // The inner block destroys the painter, which ends the drawing before the pixels are
            // read.
            QPainter p(&line);
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(Qt::black, 1));
            // The path is moved in by half the pen's width, so the line covers exactly the
            // outermost pixel along the straight edges. The radius shrinks by the same half, 18.5
            // to 18, to keep both curves round the same centre.
            p.drawPath(QNPaint::roundedRect(outer.adjusted(0.5, 0.5, -0.5, -0.5), c.radius - 0.5));
        }
        QStringList cut;
        // Alpha 128 of 255 is about half covered. Each such pixel missing from the mask is
        // collected, so a failure shows where the border is broken.
        for (int y = 0; y < c.size.height(); ++y)
            for (int x = 0; x < c.size.width(); ++x)
                if (line.pixelColor(x, y).alpha() >= 128 && !shape.contains(QPoint(x, y))) cut << QStringLiteral("(%1,%2)").arg(x).arg(y);
        EXPECT_TRUE(cut.isEmpty()) << cut.join(' ').toStdString();
        EXPECT_TRUE(QRegion(outer.toRect()).contains(shape.boundingRect()));
    }
}

TEST(HaldenHUDWindow, PlacementFormula) {
    // x is (1920 - 200) / 2 = 860 and y is 540 - 22 - 100 = 418.
    EXPECT_EQ(HaldenHUDWindow::placement(QRect(0, 0, 1920, 1080), QSize(200, 44)), QPoint(860, 418));
    // The screen's own origin is added: 1920 + (1280 - 100) / 2 = 2510, and 400 - 20 - 100 = 280.
    EXPECT_EQ(HaldenHUDWindow::placement(QRect(1920, 0, 1280, 800), QSize(100, 40)), QPoint(2510, 280));
    EXPECT_EQ(HaldenHUDWindow::placement(QRect(), QSize(100, 40)), QPoint(-50, -120)) << "no screen: the origin";
}

// Private areas are reported as rectangles in the window's coordinates. A widget gets one if it is
// marked or masks its text, as long as it can be seen; a window marked as a whole gives one area
// for everything.
TEST(FeedbackPrivacy, SecretFieldsPrivateViewsAndPrivateWindows) {
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* secure = new QNSettingsSecureField("lock", std::nullopt, "Token", "", "s3cret", true);
    auto* plain = new QNLineEdit;
    auto* marked = new QWidget;
    // A bare QWidget asks for no space, so a minimum height makes sure there is an area to find.
    marked->setMinimumHeight(20);
    auto* faded = new QWidget;
    faded->setMinimumHeight(20);
    for (QWidget* w : {static_cast<QWidget*>(secure), static_cast<QWidget*>(plain), marked, faded}) layout->addWidget(w);
    feedbackPrivate(marked, true);
    feedbackPrivate(faded, true);
    // This widget is marked private too, but an effect makes it almost invisible, so there is
    // nothing to cover.
    auto* fade = new QGraphicsOpacityEffect(faded);
    fade->setOpacity(0.01);
    faded->setGraphicsEffect(fade);
    showAt(window, {400, 300});

    // Gives a widget's rectangle in the same coordinates as the reported areas, so the two can be
    // compared exactly.
    auto areaOf = [&](QWidget* w) { return QRect(w->mapTo(&window, QPoint()), w->size()); };
    QList<QRect> areas = feedbackPrivateAreas(&window);
    EXPECT_TRUE(areas.contains(areaOf(secure->field()))) << "masked while hidden";
    EXPECT_TRUE(areas.contains(areaOf(marked)));
    EXPECT_FALSE(areas.contains(areaOf(plain)));
    EXPECT_FALSE(areas.contains(areaOf(faded))) << "alpha 0.01 or less is skipped";

    // Revealing switches the echo mode to normal. The area has to stay, so it cannot rest on the
    // echo mode alone.
    secure->revealButton()->click();
    EXPECT_EQ(secure->field()->echoMode(), QLineEdit::Normal);
    EXPECT_TRUE(feedbackPrivateAreas(&window).contains(areaOf(secure->field()))) << "still masked while shown in the clear";

    marked->hide();
    EXPECT_FALSE(feedbackPrivateAreas(&window).contains(areaOf(marked)));
    // Takes the mark off the field and then hides the token again, so that the masking echo mode
    // is the only reason left for the area.
    feedbackPrivate(secure->field(), false);
    secure->revealButton()->click();
    EXPECT_TRUE(feedbackPrivateAreas(&window).contains(areaOf(secure->field()))) << "a masking field is always private";

    setFeedbackPrivate(&window, true);
    EXPECT_EQ(feedbackPrivateAreas(&window), QList<QRect>{window.rect()});
    setFeedbackPrivate(&window, false);
    EXPECT_FALSE(isFeedbackPrivate(&window));

    // The registry is shared by the whole process and may hold windows of other tests, so only the
    // difference counts.
    const qsizetype before = feedbackPrivateWindows().size();
    auto* temporary = new QWidget;
    setFeedbackPrivate(temporary, true);
    EXPECT_TRUE(feedbackPrivateWindows().contains(temporary));
    // Deleted while still marked: the registry has to drop the window by itself.
    delete temporary;
    EXPECT_EQ(feedbackPrivateWindows().size(), before) << "the registry holds windows weakly";
}

} // namespace
