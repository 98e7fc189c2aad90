#pragma once

#include "HaldenCore/UI/Theme/QNTokens.h"

#include <QWidget>

// Turns the amount done against the amount expected into a fill fraction: linear up to 0.85, then easing
// towards 1 without reaching it, capped at 0.999.
namespace QNProgressCurve {
double fraction(double done, double expected);
}

// A tinted fill growing from the leading edge (gradient from 4 % to 26 % of the tint) with a brighter band at its
// edge; the band disappears from progress 1 on. Takes no clicks.
class QNProgressFill : public QWidget {
    Q_OBJECT
public:
    QNProgressFill(double progress, const QNColorToken& tint, QWidget* parent = nullptr);

    double progress() const { return m_progress; }
    void setProgress(double progress);
    void setTint(const QNColorToken& tint);
    // The fill's width in a view `width` wide.
    qreal fillWidth(qreal width) const;
    bool isEdgeBandShown() const { return !(m_progress >= 1.0); }

    // Widths of the edge band's parts.
    static constexpr qreal bandGradientWidth = 14;
    static constexpr qreal bandBarWidth = 1.5;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_progress;
    QNColorToken m_tint;
};
