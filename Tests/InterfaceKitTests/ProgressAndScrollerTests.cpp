/*
 * Checks how progress is turned into a drawn fraction, how the fill paints it, and how the custom
 * scroll bars are installed and drawn. The fill is judged by the alpha of rendered pixels, so it
 * is rendered onto a transparent image. The injector tests depend on order: it is attached to a
 * hidden window, acts when that window is shown, and replaces the bars on a later turn of the
 * event loop.
 */
#include "KitTestSupport.h"

#include "HaldenCore/UI/Progress/QNProgressFill.h"
#include "HaldenCore/UI/Scroll/HaldenScroller.h"

#include <QLabel>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include <cmath>

#include <gtest/gtest.h>

namespace {

// Passing only DrawChildren leaves out the window background. Pixels the widget does not paint
// keep an alpha of 0, which the checks for empty areas rely on.
QImage renderWithoutBackground(QWidget& widget) {
    QImage image(widget.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget.render(&image, {}, {}, QWidget::DrawChildren);
    return image;
}

// With r = done / expected, the fraction is r up to 0.85. The values beyond fit 1 - 0.15 * exp(-(r
// - 0.85) / 0.15): r = 1 gives 1 - 0.15 / e = 0.94482. The cap of 0.999 keeps an overdue job from
// looking complete.
TEST(QNProgressCurve, LinearToTheKneeThenEasingTowardsOne) {
    // Zero, negative and NaN inputs all give 0. A tolerance of 0 asks for the exact value, used
    // where the result is a constant or the knee itself.
    const struct {
        double done, expected, fraction, tolerance;
    } cases[] = {
        {5, 0, 0, 0},        {5, -1, 0, 0},          {-5, 100, 0, 0},          {NAN, 100, 0, 0},
        {5, NAN, 0, 0},      {42, 100, 0.42, 1e-12}, {85, 100, 0.85, 0},      {90, 100, 0.89252, 1e-5},
        {100, 100, 0.94482, 1e-5}, {120, 100, 0.98545, 1e-5}, {150, 100, 0.99803, 1e-5}, {1000, 100, 0.999, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(QNProgressCurve::fraction(c.done, c.expected), c.fraction, c.tolerance) << c.done << "/" << c.expected;
    EXPECT_EQ(QNProgressCurve::fraction(85, 100), 0.85);
    EXPECT_LT(QNProgressCurve::fraction(160, 100), 0.999);
    EXPECT_EQ(QNProgressCurve::fraction(161, 100), 0.999) << "capped from about 1.6016 on";
}

TEST(QNProgressFill, WidthAndEdgeBand) {
    AppearanceScope scope("light");
    QNProgressFill fill(0.5, QNColors::accent);
    EXPECT_TRUE(fill.testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_DOUBLE_EQ(fill.fillWidth(200), 100);
    // Progress outside 0 to 1 is clamped for the width. The edge band disappears once progress
    // reaches 1 but stays on at 0.999, the highest fraction the curve gives.
    fill.setProgress(1.5);
    EXPECT_DOUBLE_EQ(fill.fillWidth(200), 200);
    EXPECT_FALSE(fill.isEdgeBandShown());
    fill.setProgress(0.999);
    EXPECT_TRUE(fill.isEdgeBandShown());
    fill.setProgress(-1);
    EXPECT_DOUBLE_EQ(fill.fillWidth(200), 0);
    EXPECT_TRUE(fill.isEdgeBandShown());

    // Drawn: the band's bar at the fill's trailing edge, nothing past it.
    fill.setProgress(0.5);
    showAt(fill, {200, 20});
    const QImage image = renderWithoutBackground(fill);
    const QColor bar = image.pixelColor(99, 10);
    const QColor pastEdge = image.pixelColor(120, 10);
    EXPECT_GT(bar.alpha(), 150) << "the 1.5 pt bar at 75 %";
    EXPECT_EQ(pastEdge.alpha(), 0);
    EXPECT_LT(image.pixelColor(2, 10).alpha(), 20) << "the fill starts faint";

    fill.setProgress(0);
    EXPECT_EQ(renderWithoutBackground(fill).pixelColor(1, 10).alpha(), 0) << "at 0 the band lies left of the view";
}

// Two scroll areas in one window, only the first carrying the modifier.
struct TwoLists {
    TwoLists() : first(*new QScrollArea), second(*new QScrollArea) {
        auto* layout = new QVBoxLayout(&window);
        for (QScrollArea* area : {&first, &second}) {
            area->setWidget(new QLabel(QString("line\n").repeated(60)));
            layout->addWidget(area);
        }
        // Switched off before the injector runs, since the test expects such a bar to be left
        // alone.
        second.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        injector = haldenScrollStyle(&first);
    }
    QWidget window;
    QScrollArea& first;  // owned by the window
    QScrollArea& second; // owned by the window
    HaldenScrollInjector* injector;
};

TEST(HaldenScroller, TheInjectorFitsEveryScrollAreaOfItsWindowOnce) {
    TwoLists lists;
    EXPECT_FALSE(lists.injector->didInject());
    showAt(lists.window, {300, 400});
    EXPECT_TRUE(lists.injector->didInject());
    QApplication::processEvents(); // the walk runs on a later turn
    EXPECT_TRUE(qobject_cast<HaldenScroller*>(lists.first.verticalScrollBar()));
    EXPECT_TRUE(qobject_cast<HaldenScroller*>(lists.second.verticalScrollBar())) << "the whole window is fitted";
    EXPECT_TRUE(qobject_cast<HaldenScroller*>(lists.first.horizontalScrollBar()));
    EXPECT_FALSE(qobject_cast<HaldenScroller*>(lists.second.horizontalScrollBar())) << "horizontal scroller not enabled";

    auto* late = new QScrollArea;
    lists.window.layout()->addWidget(late);
    late->show();
    QApplication::processEvents();
    EXPECT_FALSE(qobject_cast<HaldenScroller*>(late->verticalScrollBar())) << "added after the injector acted";

    // Setting a new scroll bar on a scroll area deletes the old one, so a second fitting must
    // leave the bar in place or pointers to it would dangle.
    HaldenScroller* installed = qobject_cast<HaldenScroller*>(lists.first.verticalScrollBar());
    HaldenScrollInjector::configure(&lists.first);
    EXPECT_EQ(lists.first.verticalScrollBar(), installed) << "fitting twice changes nothing";

    QWidget other;
    new QVBoxLayout(&other);
    auto* elsewhere = new QScrollArea;
    other.layout()->addWidget(elsewhere);
    // Moves the used injector to a fresh window and shows it again. That window now owns it and
    // will delete it.
    lists.injector->setParent(&other);
    showAt(other, {200, 200});
    lists.injector->show();
    QApplication::processEvents();
    EXPECT_FALSE(qobject_cast<HaldenScroller*>(elsewhere->verticalScrollBar())) << "acts once in its life";
}

TEST(HaldenScroller, KnobGeometryAndColour) {
    QScrollArea area;
    area.setWidget(new QLabel(QString("line\n").repeated(100)));
    HaldenScrollInjector::configure(&area);
    showAt(area, {200, 200});
    auto* bar = qobject_cast<HaldenScroller*>(area.verticalScrollBar());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->width(), HaldenScroller::extent);
    EXPECT_EQ(area.viewport()->width(), 200 - 2 * area.frameWidth()) << "overlay: the viewport keeps its width";
    const QRect knob = bar->knobRect();
    const QRectF drawn = bar->drawnKnob();
    // The painted knob is 5 narrower and 2 shorter than the area it stands for.
    EXPECT_DOUBLE_EQ(drawn.width(), knob.width() - 5.0);
    EXPECT_DOUBLE_EQ(drawn.height(), knob.height() - 2.0);
    EXPECT_EQ(knob.top(), 0);
    bar->setValue(bar->maximum());
    // QRect::bottom is top + height - 1, hence the -1 on the right-hand side.
    EXPECT_EQ(bar->knobRect().bottom(), bar->height() - 1) << "the knob spans the whole length, no arrows";

    {
        // The same bar gives both colours, so knobColor must look up the appearance when called
        // and not keep it from construction.
        AppearanceScope scope("dark");
        EXPECT_EQ(bar->knobColor(), QColor::fromRgbF(1, 1, 1, 0.42f));
    }
    {
        AppearanceScope scope("light");
        EXPECT_EQ(bar->knobColor(), QColor::fromRgbF(0.12f, 0.12f, 0.12f, 0.32f));
    }

    // A width of 5 less the 5 taken off leaves 0, so nothing is drawn. The range and page step
    // rule out the other cause, a bar with nothing to scroll, which is tried next.
    HaldenScroller thin(Qt::Vertical);
    thin.resize(5, 100);
    thin.setRange(0, 100);
    thin.setPageStep(10);
    EXPECT_TRUE(thin.drawnKnob().isEmpty()) << "5 pt or less across: not drawn";
    HaldenScroller nothingToScroll(Qt::Vertical);
    nothingToScroll.resize(12, 100);
    nothingToScroll.setRange(0, 0);
    EXPECT_TRUE(nothingToScroll.drawnKnob().isEmpty());
}

} // namespace
