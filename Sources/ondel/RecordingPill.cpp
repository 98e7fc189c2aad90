/*
 * Derives one state from three inputs, the recording flag, the finishing flag and the hold timer,
 * and makes the window match it. The setters change an input and call update(), which acts and
 * signals when the resulting state differs from the last. Without a QApplication there is no
 * window, so code that touches m_window checks for it or runs from a branch that did.
 */
#include "ondel/RecordingPill.h"

#include "ondel/PillWindow.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QtEndian>

#include <cmath>

namespace ondel {

RecordingPill::RecordingPill(QObject* parent) : QObject(parent) {
    m_hold.setSingleShot(true);
    // A single-shot timer is already inactive when it emits timeout, so update() sees the hold as
    // over.
    connect(&m_hold, &QTimer::timeout, this, &RecordingPill::update);
    // Windows need a widget application; the engine runs without one where there is no display.
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        m_window = new PillWindow;
        m_window->resize(size);
    }
}

RecordingPill::~RecordingPill() { delete m_window; }

QWidget* RecordingPill::window() const { return m_window; }

void RecordingPill::setRecording(bool recording) {
    m_recording = recording;
    if (!recording) setLevel(0);
    update();
}

void RecordingPill::setFinishing(bool finishing) {
    m_finishing = finishing;
    update();
}

void RecordingPill::hold(int ms) {
    // Starting a running timer restarts it, so a new hold replaces the time left of the old one. A
    // negative time counts as 0.
    m_hold.start(std::max(0, ms));
    update();
}

void RecordingPill::release() {
    m_hold.stop();
    update();
}

void RecordingPill::setLevel(double level) {
    if (m_window) m_window->setLevel(level);
}

void RecordingPill::update() {
    // Recording outranks the other two inputs, so a hold set during a recording shows its spinner
    // after the recording ends.
    const State next = m_recording ? State::recording : (m_finishing || m_hold.isActive()) ? State::working : State::hidden;
    if (next == m_state) return;
    const State before = std::exchange(m_state, next);
    if (m_window) {
        if (next == State::hidden) {
            m_window->hide();
        } else {
            if (next == State::recording) m_window->showRecording();
            else m_window->showWorking();
            // Placed when it appears, not when it goes from recording to working, so the pill does
            // not jump to another screen because the pointer moved.
            if (before == State::hidden) place();
        }
    }
    Q_EMIT stateChanged(next);
}

void RecordingPill::place() {
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return;
    m_window->setGeometry(frame(screen->availableGeometry()));
    m_window->show();
    m_window->raise();
}

QRect RecordingPill::frame(const QRect& workArea) {
    // A work area of 1920 by 1040 at the origin gives x = (1920 - 84) / 2 = 918 and y = 1040 - 14
    // - 30 = 996.
    const int x = workArea.x() + (workArea.width() - size.width()) / 2;
    const int y = workArea.y() + workArea.height() - bottomMargin - size.height();
    return QRect(QPoint(x, y), size);
}

double RecordingPill::levelOf(const QByteArray& pcm) {
    // An odd trailing byte is dropped by the division.
    const qsizetype samples = pcm.size() / 2;
    if (samples == 0) return 0;
    double sum = 0;
    for (qsizetype i = 0; i < samples; ++i) {
        const double s = qFromLittleEndian<qint16>(pcm.constData() + 2 * i) / 32768.0;
        sum += s * s;
    }
    const double rms = std::sqrt(sum / double(samples));
    if (rms <= 0) return 0;
    // An rms of 0.1 is -20 dB and gives 40 / 60, about 0.67; -60 dB and below give 0. Silence has
    // returned already, as the logarithm of 0 is not finite.
    const double decibels = 20 * std::log10(rms);
    return std::clamp((decibels + 60) / 60, 0.0, 1.0);
}

} // namespace ondel
