#pragma once

#include <QObject>

#include <functional>
#include <memory>

class KeyEventTap;
class KeyEventTaps;

// Lets the user cancel typing with Escape: a filter tap on the Escape key swallows each press, so it never reaches
// the window being typed into, and reports it. Escape sent through postOwnEscape() goes behind the tap and is not
// reported. Main thread.
class EscapeKeyMonitor {
public:
    static constexpr quint16 escapeKeyCode = 53;

    EscapeKeyMonitor(std::shared_ptr<KeyEventTaps> taps, std::function<void()> onEscape);
    ~EscapeKeyMonitor();

    // Installs the tap; true when one is installed (also when one already was), false when it is refused.
    bool start();
    // Removes the tap; nothing when stopped.
    void stop();
    bool isRunning() const { return m_tap != nullptr; }
    // One Escape press to the focused window that does not count as the user's.
    void postOwnEscape();

private:
    std::shared_ptr<KeyEventTaps> m_taps;
    std::function<void()> m_onEscape;
    std::unique_ptr<KeyEventTap> m_tap;
    // onEscape runs after the tap's callback has returned, since it may remove the tap.
    std::unique_ptr<QObject> m_context;
};
