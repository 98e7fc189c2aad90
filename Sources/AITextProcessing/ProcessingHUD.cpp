/*
 * Drives the progress display through one state object and one single-shot timer. show() opens a
 * new presentation with a new id, expect() hands that id out, and received() turns character
 * counts into a fill fraction. The outcome methods then queue timed steps that end in hiding the
 * window. Each delayed step compares its remembered id with the current one, so leftovers of an
 * earlier run can't touch a newer one.
 */
#include "AITextProcessing/ProcessingHUD.h"

#include "HaldenCore/UI/Progress/QNProgressFill.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

void ProcessingHUDState::setTitle(const QString& title) {
    if (m_title == title) return;
    m_title = title;
    Q_EMIT changed();
}
void ProcessingHUDState::setPhase(Phase phase) {
    if (m_phase == phase) return;
    m_phase = phase;
    Q_EMIT changed();
}
void ProcessingHUDState::setProgress(double progress) {
    if (m_progress == progress) return;
    m_progress = progress;
    Q_EMIT changed();
}
void ProcessingHUDState::setPresented(bool presented) {
    if (m_isPresented == presented) return;
    m_isPresented = presented;
    Q_EMIT changed();
}

ProcessingHUD& ProcessingHUD::shared() {
    static ProcessingHUD* hud = new ProcessingHUD();
    return *hud;
}

ProcessingHUD::ProcessingHUD() {
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    nowMs = [] { return clock.elapsed(); };
    m_sequence.setSingleShot(true);
    connect(&m_sequence, &QTimer::timeout, this, [this] {
        // The slot is emptied before the step runs, because a step may schedule its successor, as
        // hiding does; clearing it afterwards would lose that one.
        if (auto step = std::exchange(m_sequenceStep, nullptr)) step();
    });
}

void ProcessingHUD::schedule(int delayMs, std::function<void()> step) {
    m_sequenceStep = std::move(step);
    m_sequence.start(delayMs);
}

void ProcessingHUD::show(const QString& title) {
    m_sequence.stop();
    m_sequenceStep = nullptr;
    ++m_presentationID;
    m_expected.reset();
    m_hasOutput = false;
    m_shownAtMs = nowMs();
    const bool wasVisible = isOnScreen();
    m_state.setTitle(title);
    m_state.setPhase(ProcessingHUDState::Phase::working);
    m_state.setProgress(0);
    if (!wasVisible) m_state.setPresented(false);
    if (m_presenter) m_presenter->present(m_state);
    m_state.setPresented(true);
    // The view creeps towards this over three typical waits, below the floor the first output brings.
    m_state.setProgress(waitingCreepTarget);
}

int ProcessingHUD::expect(qint64 characters) {
    m_expected = double(std::max<qint64>(1, characters));
    return m_presentationID;
}

void ProcessingHUD::received(qint64 characters, int run) {
    // Drops reports that name another presentation, come after success or failure, or arrive
    // before expect() has set a length.
    if (run != m_presentationID || m_state.phase() != ProcessingHUDState::Phase::working || !m_expected) return;
    if (!m_hasOutput) {
        m_hasOutput = true;
        const double waited = double(nowMs() - m_shownAtMs) / 1000.0;
        // Averages the new wait with the old estimate, within 0.5 to 20 seconds: an estimate of 2
        // and a wait of 6 give 4.
        m_typicalWait = std::clamp((waited + m_typicalWait) / 2.0, 0.5, 20.0);
    }
    // Maps the curve onto the range above the floor: a fraction of 0.5 gives 0.2 + 0.8 * 0.5 =
    // 0.6.
    const double next = outputFloor + (1.0 - outputFloor) * QNProgressCurve::fraction(double(characters), *m_expected);
    // The fill never moves back here, and steps of 0.005 or less are skipped to spare redraws.
    if (next > m_state.progress() + 0.005) m_state.setProgress(next);
}

void ProcessingHUD::complete() {
    m_state.setProgress(1.0);
    hideAfter(200);
}

void ProcessingHUD::showSuccess(const QString& message) {
    const int run = m_presentationID;
    m_state.setProgress(1.0);
    schedule(180, [this, run, message] {
        if (run != m_presentationID) return;
        m_state.setPhase(ProcessingHUDState::Phase::done);
        m_state.setTitle(message);
        hideAfter(1200);
    });
}

void ProcessingHUD::showError(const QString& message) {
    // An error with nothing on screen opens its own presentation first; hideAfter() must come
    // later so that it remembers the new id.
    if (!isOnScreen()) show(message);
    m_state.setPhase(ProcessingHUDState::Phase::failed);
    m_state.setTitle(message);
    hideAfter(1500);
}

void ProcessingHUD::hideAfter(int delayMs) {
    const int run = m_presentationID;
    schedule(delayMs, [this, run] {
        if (run != m_presentationID) return;
        m_state.setPresented(false);
        schedule(160, [this, run] {
            if (run == m_presentationID && m_presenter) m_presenter->orderOut();
        });
    });
}
