#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QTimer>

class QWidget;

namespace ondel {

class PillWindow;

// The engine's recording pill: a small capsule at the bottom centre of the work area under the pointer. While a
// dictation records it shows a red dot and the microphone's level; while the engine works on the text, or a hold
// keeps it, a spinner. A hold lasts its time unless renewed; "done", "failed" and "cancel" end it. Without a
// display there is no window, and the state still follows.
class RecordingPill : public QObject {
    Q_OBJECT
public:
    enum class State { hidden, recording, working };

    static constexpr QSize size{84, 30};
    static constexpr int bottomMargin = 14; // above the work area's bottom edge

    explicit RecordingPill(QObject* parent = nullptr);
    ~RecordingPill() override;

    void setRecording(bool recording);
    void setFinishing(bool finishing);
    // Keeps the pill (with its spinner once the recording is over) for `ms` from now.
    void hold(int ms);
    // "done", "failed" or "cancel": the hold ends.
    void release();
    // The microphone's level of the latest samples, 0 to 1.
    void setLevel(double level);

    State state() const { return m_state; }
    // The window, when there is a display to show it on.
    QWidget* window() const;

    // Centred on the work area, its bottom edge 14 above the work area's.
    static QRect frame(const QRect& workArea);
    // The level a person reads from 16-bit samples: their loudness on a 60 dB scale, 0 to 1.
    static double levelOf(const QByteArray& pcm);

Q_SIGNALS:
    void stateChanged(RecordingPill::State state);

private:
    void update();
    void place();

    State m_state = State::hidden;
    bool m_recording = false;
    bool m_finishing = false;
    QTimer m_hold;
    PillWindow* m_window = nullptr;
};

} // namespace ondel
