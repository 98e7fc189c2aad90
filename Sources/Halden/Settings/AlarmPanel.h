#pragma once

#include <QWidget>

#include <functional>

class QPushButton;

// The small floating panel that announces a finished countdown; "Stop Alarm" (also Return) runs `onStop`.
class AlarmPanel : public QWidget {
    Q_OBJECT
public:
    AlarmPanel(const QString& label, std::function<void()> onStop, QWidget* parent = nullptr);

    QString label() const { return m_label; }
    QPushButton* stopButton() const { return m_stop; }
    // Horizontally centred on the screen's available area, 100 points above its middle.
    void placeOnScreen();
    // The rounded card inside the panel's transparent margin.
    QRectF card() const;
    static constexpr int margin = 20;
    static constexpr int cornerRadius = 30;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_label;
    QPushButton* m_stop = nullptr;
};
