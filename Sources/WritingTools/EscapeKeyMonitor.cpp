/*
 * Keeps one filter tap on Escape between start() and stop(). The tap's callback decides at once
 * whether a press is swallowed, and leaves the report to a later turn of the event loop.
 */
#include "WritingTools/EscapeKeyMonitor.h"

#include "Platform/KeyEventTap.h"

#include <QPointer>
#include <QTimer>

EscapeKeyMonitor::EscapeKeyMonitor(std::shared_ptr<KeyEventTaps> taps, std::function<void()> onEscape)
    : m_taps(std::move(taps)), m_onEscape(std::move(onEscape)), m_context(std::make_unique<QObject>()) {}

EscapeKeyMonitor::~EscapeKeyMonitor() = default;

bool EscapeKeyMonitor::start() {
    if (m_tap) return true;
    if (!m_taps) return false;
    QPointer<QObject> context(m_context.get());
    auto tap = m_taps->createTap(KeyEventTaps::Mode::filter, escapeKeyCode, [this, context](const KeyTapEvent& event) {
        if (event.type != KeyTapEvent::Type::keyDown || event.keyCode != escapeKeyCode) return KeyTapVerdict::pass();
        // m_tap is tested when the timer fires, so a stop() in between drops the report;
        // destroying the monitor destroys the context and cancels the queued call.
        if (context) QTimer::singleShot(0, context.data(), [this] { if (m_tap && m_onEscape) m_onEscape(); });
        return KeyTapVerdict::swallow();
    });
    if (!tap) return false;
    m_tap = std::move(*tap);
    return true;
}

void EscapeKeyMonitor::stop() { m_tap.reset(); }

void EscapeKeyMonitor::postOwnEscape() {
    if (m_tap) m_tap->postKey(escapeKeyCode);
}
