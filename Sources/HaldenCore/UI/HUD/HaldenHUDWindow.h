#pragma once

#include "HaldenCore/HUD/HaldenHUD.h"

#include <QPainterPath>
#include <QPointer>
#include <QStringList>
#include <QWidget>

class QTextLayout;
class QVariantAnimation;

// The capsule the heads-up display shows: an optional spinner, then one line of 13 pt medium text,
// padded 18 x 14, on the heads-up background. A message longer than `maximumLineWidth` (or than
// `maximumContentWidth` allows) is wrapped into lines of that width, on a rounded rectangle, and shown whole.
class HaldenHUDView : public QWidget {
    Q_OBJECT
public:
    explicit HaldenHUDView(const HaldenHUDState& state, QWidget* parent = nullptr);

    // The widest the whole capsule may be; 0 means no limit.
    void setMaximumContentWidth(int width);
    // The lines of the message as drawn.
    QStringList shownLines() const;
    bool isSpinnerShown() const;
    // The outline of the display at `rect`: a capsule for one line, a rounded rectangle for more.
    QPainterPath outline(const QRectF& rect) const;

    QSize sizeHint() const override;

    static constexpr int spinnerSize = 16;
    static constexpr int spacing = 10;
    static constexpr int paddingH = 18;
    static constexpr int paddingV = 14;
    // Longer lines are hard to read across the screen.
    static constexpr int maximumLineWidth = 640;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateSpinner();
    // The padding on both sides and the spinner with its spacing, when shown.
    int leadWidth() const;
    int naturalTextWidth() const;
    // The width the text may take before it wraps.
    int lineWidth() const;
    bool isWrapped() const;
    // The message laid out in lines of at most lineWidth().
    void layOut(QTextLayout& layout) const;
    // One line's height, as the capsule's corners are rounded at any height.
    int singleLineHeight() const;

    const HaldenHUDState& m_state;
    int m_maxWidth = 0;
    QVariantAnimation* m_spin;
};

// The real heads-up window: frameless, never focused, click-through, above other windows and on all desktops
// (outside the window manager's control). Sized to its content and centred 100 pt above the middle of the
// screen, never wider than the screen. Private for feedback captures.
class HaldenHUDWindow : public QWidget, public HUDPresenter {
    Q_OBJECT
public:
    explicit HaldenHUDWindow(const HaldenHUDState& state);

    void present(const HaldenHUDState& state) override;
    void hide() override;

    HaldenHUDView* view() const { return m_view; }
    // Where the capsule goes on a screen of `screen` geometry for a content of `size`.
    static QPoint placement(const QRect& screen, const QSize& size);
    // Horizontal room left free at both screen edges.
    static constexpr int screenMargin = 24;

private:
    HaldenHUDView* m_view;
};

// Creates the heads-up window (once) and makes it the presenter of `hud`.
HaldenHUDWindow* installHaldenHUDWindow(HaldenHUD& hud = HaldenHUD::shared());
