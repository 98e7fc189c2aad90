#pragma once

#include <QList>
#include <QPointF>
#include <QTimer>
#include <QWidget>

namespace ondel {

// The ink while it is drawn, over the captured area: the pen line while the pen keys are held, the laser's dot
// and short tail while the laser keys are held. It takes no input (clicks reach the windows under it), is cut to
// the ink's shape (there may be no compositor) and is shown only while drawing.
class CaptureOverlay : public QWidget {
    Q_OBJECT
public:
    explicit CaptureOverlay(const QRect& area, double penRadius);

    void beginPen();
    void beginLaser();
    void end();

    static constexpr QColor ink{255, 59, 48};

protected:
    void paintEvent(QPaintEvent*) override;

private:
    enum class Mode { none, pen, laser };
    void follow();
    void reshape();

    Mode m_mode = Mode::none;
    double m_radius;
    QList<QPointF> m_points;
    QTimer m_timer;
};

} // namespace ondel
