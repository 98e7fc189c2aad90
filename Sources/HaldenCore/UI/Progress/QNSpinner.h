#pragma once

#include <QTimer>
#include <QWidget>

// A small busy ring: three quarters of a circle in the muted text colour, turning 30° a step while shown.
class QNSpinner : public QWidget {
    Q_OBJECT
public:
    QNSpinner(int size, qreal lineWidth, int stepMs, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {m_size, m_size}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int m_size;
    qreal m_lineWidth;
    int m_angle = 0;
    QTimer m_timer;
};
