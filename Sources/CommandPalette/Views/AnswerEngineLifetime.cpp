/*
 * Counts the open views and starts the idle timer when the count falls to zero, so the shut-down
 * follows an idle spell.
 */
#include "CommandPalette/Views/AnswerEngineLifetime.h"

AnswerEngineLifetime::AnswerEngineLifetime(std::chrono::milliseconds idle, Timer timer, std::function<void()> shutDown)
    : m_idle(idle), m_timer(std::move(timer)), m_shutDown(std::move(shutDown)) {}

void AnswerEngineLifetime::viewOpened() {
    ++m_views;
    m_running = true;
    m_timer.stop();
}

void AnswerEngineLifetime::viewClosed() {
    if (m_views == 0) return;
    if (--m_views == 0) m_timer.start(m_idle);
}

void AnswerEngineLifetime::prepared() {
    m_running = true;
    if (m_views == 0) m_timer.start(m_idle);
}

void AnswerEngineLifetime::timerFired() {
    // A view may have opened while the timeout was already on its way.
    if (m_views > 0 || !m_running) return;
    m_running = false;
    m_shutDown();
}
