#pragma once

#include <QScrollBar>

class QAbstractScrollArea;

// A slim overlay scroll bar: no track, a pill-shaped knob (white at 42 % in the dark appearance, a near-black
// grey at 32 % in the light one) inset 2.5 pt across and 1 pt along. It lies over the content.
class HaldenScroller : public QScrollBar {
    Q_OBJECT
public:
    explicit HaldenScroller(Qt::Orientation orientation, QWidget* parent = nullptr);

    // The knob rectangle of the scroll bar's geometry (before the inset).
    QRect knobRect() const;
    // The knob as drawn; empty when nothing is drawn.
    QRectF drawnKnob() const;
    QColor knobColor() const;
    static constexpr int extent = 12;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Fits scroll areas with slim scrollers. Placed behind a view with `haldenScrollStyle`, it waits until the view
// is in a window and then, once in its life, fits every scroll area of that window.
class HaldenScrollInjector : public QWidget {
    Q_OBJECT
public:
    explicit HaldenScrollInjector(QWidget* parent);

    bool didInject() const { return m_didInject; }
    // Fits every scroll area in `view`'s subtree, parents before children.
    static void applyScroller(QWidget* view);
    // Fits one scroll area: overlay style and a HaldenScroller for each enabled direction; scroll areas that
    // already have them are left as they are.
    static void configure(QAbstractScrollArea* scrollArea);

protected:
    bool event(QEvent* event) override;

private:
    bool m_didInject = false;
};

// Asks for the slim scroller in the window of `view`.
HaldenScrollInjector* haldenScrollStyle(QWidget* view);
