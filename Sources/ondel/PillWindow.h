#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

namespace ondel {

// The pill's window: frameless, on top, never focused, letting every click through, its round ends cut by a
// shape mask (there may be no compositor). Paints a red dot and a level meter, or a spinner.
class PillWindow : public QWidget {
    Q_OBJECT
public:
    explicit PillWindow(QWidget* parent = nullptr);

    void showRecording();
    void showWorking();
    void setLevel(double level);

    static constexpr QColor dotColor{255, 59, 48};

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    bool m_working = false;
    double m_level = 0;
    QTimer m_frames;
    QElapsedTimer m_clock;
};

} // namespace ondel
