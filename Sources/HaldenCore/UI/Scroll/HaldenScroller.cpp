/*
 * Replaces the scroll bars of a window's scroll areas with slim ones that paint nothing but a
 * knob. A style shared by these bars supplies the geometry, which layout, hit testing and painting
 * all use. An invisible injector widget waits for its window to show, then walks the widget tree
 * once and swaps the bars in. Areas that switch a bar off, or already have a slim one, are left as
 * they are.
 */
#include "HaldenCore/UI/Scroll/HaldenScroller.h"

#include "HaldenCore/UI/Modifiers/QNPaint.h"
#include "HaldenCore/UI/Theme/AppearanceService.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionSlider>
#include <QTimer>

namespace {

// Geometry of an overlay scroller: no arrows, the knob over the whole length, lying over the viewport.
class SlimScrollStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        switch (metric) {
        // With the overlap equal to the extent, the bar takes no room from the viewport.
        case PM_ScrollBarExtent:
        case PM_ScrollView_ScrollBarOverlap:
            return HaldenScroller::extent;
        case PM_ScrollBarSliderMin:
            return 24;
        case PM_ScrollView_ScrollBarSpacing:
            return 0;
        default:
            return QProxyStyle::pixelMetric(metric, option, widget);
        }
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* ret) const override {
        if (hint == SH_ScrollBar_Transient) return 1;
        if (hint == SH_ScrollBar_ContextMenu) return 0;
        return QProxyStyle::styleHint(hint, option, widget, ret);
    }

    // Splits the bar into the page area before the knob, the knob, and the page area after it. For
    // a length of 200, a range of 0 to 800 and a page step of 200, the knob is 200 x 200 / 1000 =
    // 40 long; at position 400 it starts at 80, leaving 80 on either side.
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget) const override {
        const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control != CC_ScrollBar || !bar) return QProxyStyle::subControlRect(control, option, sub, widget);
        const QRect r = bar->rect;
        const bool vertical = bar->orientation == Qt::Vertical;
        const int length = vertical ? r.height() : r.width();
        // 64 bits keep the difference, and the product below, from overflowing on very long
        // content.
        const qint64 range = qint64(bar->maximum) - bar->minimum;
        // With nothing to scroll the knob fills the whole length.
        int knobLength = length;
        int knobStart = 0;
        if (range > 0) {
            knobLength = int(qint64(length) * bar->pageStep / (range + bar->pageStep));
            // The lower bound is itself limited to the length: std::clamp needs ordered bounds,
            // and a bar 10 long could not hold a knob of 24.
            knobLength = std::clamp(knobLength, std::min(length, pixelMetric(PM_ScrollBarSliderMin, option, widget)), length);
            knobStart = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition, length - knobLength,
                                                bar->upsideDown);
        }
        auto span = [&](int start, int len) {
            return vertical ? QRect(r.left(), r.top() + start, r.width(), len) : QRect(r.left() + start, r.top(), len, r.height());
        };
        switch (sub) {
        case SC_ScrollBarSlider:
            return span(knobStart, knobLength);
        case SC_ScrollBarGroove:
            return r;
        case SC_ScrollBarSubPage:
            return span(0, knobStart);
        case SC_ScrollBarAddPage:
            return span(knobStart + knobLength, length - knobStart - knobLength);
        default:
            // Arrow buttons and other parts get an empty rectangle, so they take up no space.
            return {};
        }
    }

    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option, const QPoint& pos,
                                     const QWidget* widget) const override {
        if (control != CC_ScrollBar) return QProxyStyle::hitTestComplexControl(control, option, pos, widget);
        // Tests the same rectangles that place the knob, so a press on the knob drags it and one
        // beside it pages.
        for (SubControl sub : {SC_ScrollBarSlider, SC_ScrollBarSubPage, SC_ScrollBarAddPage})
            if (subControlRect(control, option, sub, widget).contains(pos)) return sub;
        return SC_None;
    }
};

SlimScrollStyle* slimStyle() {
    // QWidget::setStyle does not take ownership, so the style is kept for the life of the process
    // and outlasts the bars using it.
    static SlimScrollStyle* style = new SlimScrollStyle; // shared by every slim scroller
    return style;
}

} // namespace

HaldenScroller::HaldenScroller(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {
    setStyle(slimStyle());
    // Only the knob is painted, so Qt must redraw what lies beneath; an opaque widget would leave
    // stale pixels around it.
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setAutoFillBackground(false);
}

QRect HaldenScroller::knobRect() const {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
}

// The knob as painted, slimmer than the one that can be grabbed: a vertical knob 10 wide is drawn
// 5 wide, while knobRect() keeps the full width. Empty when there is nothing to scroll, which
// makes the bar invisible.
QRectF HaldenScroller::drawnKnob() const {
    const QRect knob = knobRect();
    if (knob.width() <= 0 || knob.height() <= 0 || maximum() <= minimum()) return {};
    const bool vertical = height() >= width();
    const QRectF inset = vertical ? QRectF(knob).adjusted(2.5, 1, -2.5, -1) : QRectF(knob).adjusted(1, 2.5, -1, -2.5);
    if (inset.width() <= 0 || inset.height() <= 0) return {};
    return inset;
}

QColor HaldenScroller::knobColor() const {
    if (AppearanceService::shared().appearanceFor(this) == QNAppearance::dark) return QColor::fromRgbF(1, 1, 1, 0.42f);
    return QColor::fromRgbF(0.12f, 0.12f, 0.12f, 0.32f);
}

void HaldenScroller::paintEvent(QPaintEvent*) {
    const QRectF knob = drawnKnob();
    if (knob.isEmpty()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QNPaint::fill(p, QNPaint::capsule(knob), knobColor());
}

// Has no size and takes no clicks; it is there to receive the Show event.
HaldenScrollInjector::HaldenScrollInjector(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFixedSize(0, 0);
}

bool HaldenScrollInjector::event(QEvent* event) {
    // A Show that comes before the window is visible does not use up the single injection; a later
    // one can still trigger it.
    if (event->type() == QEvent::Show && !m_didInject && window() && window()->isVisible()) {
        m_didInject = true;
        QPointer<QWidget> root(window());
        // Swapping a bar deletes the old one, so the walk waits until the event loop runs again
        // and the show has been handled. The timer is dropped if the injector dies first, and the
        // QPointer covers the window going away.
        QTimer::singleShot(0, this, [root] {
            if (root) applyScroller(root);
        });
    }
    return QWidget::event(event);
}

void HaldenScrollInjector::applyScroller(QWidget* view) {
    // The area is configured before its children are listed, because the swap changes that list.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(view)) configure(area);
    for (QObject* child : view->children())
        if (auto* w = qobject_cast<QWidget*>(child)) applyScroller(w);
}

// Repeated calls change nothing, since a slim bar is recognised by its type. Otherwise Qt takes
// ownership of the new bar, copies the old one's range and value to it and deletes the old one, so
// pointers to the former bar must not be kept.
void HaldenScrollInjector::configure(QAbstractScrollArea* scrollArea) {
    if (scrollArea->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
        !qobject_cast<HaldenScroller*>(scrollArea->verticalScrollBar()))
        scrollArea->setVerticalScrollBar(new HaldenScroller(Qt::Vertical));
    if (scrollArea->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
        !qobject_cast<HaldenScroller*>(scrollArea->horizontalScrollBar()))
        scrollArea->setHorizontalScrollBar(new HaldenScroller(Qt::Horizontal));
}

// The view owns the injector. Call this before the view is shown: a child added to a visible
// widget stays hidden until shown explicitly, and the injector acts on its Show event.
HaldenScrollInjector* haldenScrollStyle(QWidget* view) { return new HaldenScrollInjector(view); }
