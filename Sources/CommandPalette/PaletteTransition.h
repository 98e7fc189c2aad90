#pragma once

#include <QPixmap>
#include <QWidget>

// The panel's two motions. Opening: the card springs from 88 % of its width to its full width (a damped spring
// of stiffness 220, damping 14 and mass 0.7, for the spring's own settling time). Closing: it grows to 103 %
// with an ease-out while fading out linearly, both over 0.12 s. Times are seconds since the motion began.
class PaletteTransition {
public:
    enum class Kind { none, bounceIn, dismiss };
    struct Frame {
        qreal scaleX = 1;
        qreal scaleY = 1;
        qreal opacity = 1;
        bool operator==(const Frame&) const = default;
    };

    static constexpr qreal startScaleX = 0.88;
    static constexpr qreal stiffness = 220;
    static constexpr qreal damping = 14;
    static constexpr qreal mass = 0.7;
    static constexpr qreal dismissSeconds = 0.12;
    static constexpr qreal dismissScale = 1.03;

    // The spring's displacement covered at `t` (0 at the start, 1 at rest; above 1 while it overshoots).
    static qreal springProgress(qreal t);
    // When the spring stays within a thousandth of its travel from then on.
    static qreal settlingSeconds();
    static Frame bounceInFrame(qreal t);
    static Frame dismissFrame(qreal t);

    void start(Kind kind, qreal now);
    void stop() { m_kind = Kind::none; }
    Kind kind() const { return m_kind; }
    bool isRunning() const { return m_kind != Kind::none; }
    // The frame at `now`; the motion ends (kind none) once its time is over, with the final frame.
    Frame frame(qreal now);

private:
    Kind m_kind = Kind::none;
    qreal m_start = 0;
};

// Draws a snapshot of the panel's card scaled about its centre, over the card while a motion runs. It covers the
// card entirely (opaque to Qt), so the card underneath is not drawn again for each frame.
class PaletteTransitionOverlay : public QWidget {
    Q_OBJECT
public:
    explicit PaletteTransitionOverlay(QWidget* parent);
    void setSnapshot(const QPixmap& snapshot);
    const QPixmap& snapshot() const { return m_snapshot; }
    // Redraws only when the frame differs from the one shown.
    void setFrame(const PaletteTransition::Frame& frame);
    PaletteTransition::Frame frame() const { return m_frame; }
    // Where the card appears at `frame`, for the card rectangle `card`.
    static QRectF scaledCard(const QRectF& card, const PaletteTransition::Frame& frame);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap m_snapshot;
    PaletteTransition::Frame m_frame;
};
