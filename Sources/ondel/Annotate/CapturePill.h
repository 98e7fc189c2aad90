#pragma once

#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace ondel {

// The capture's own pill at the bottom of the captured screen: while recording a red dot, the time and (for the
// first seconds) the keys that draw; while the movie is made its progress; then where the movie went (or why it failed) with a button
// that shows the file in the file manager.
class CapturePill : public QWidget {
    Q_OBJECT
public:
    CapturePill();

    void showRecording(const QRect& screen, const QString& hint);
    void showExporting(double progress);
    // A message with "Show in File Manager" for `file`; it goes after a while.
    void showResult(const QString& message, const QString& file, bool failed);
    void close();

    std::function<void(const QString& file)> reveal;

    static constexpr int resultMs = 12000;
    static constexpr int hintMs = 6000;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void place();
    void tick();

    enum class Mode { recording, exporting, result } m_mode = Mode::recording;
    QRect m_screen;
    QString m_file;
    QLabel* m_dot;
    QLabel* m_text;
    QProgressBar* m_progress;
    QPushButton* m_show;
    QTimer m_clock;
    QTimer m_linger;
    QElapsedTimer m_elapsed;
    QString m_hint;
    bool m_hinting = true;
};

} // namespace ondel
