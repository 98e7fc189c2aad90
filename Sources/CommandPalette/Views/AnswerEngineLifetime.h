#pragma once

#include <chrono>
#include <functional>

// When the answer engine runs: from the first answer view shown (or an answer on its way) until no view has shown
// a page for the idle time; then it is shut down, and the next view starts it again. The timer is given, so the
// rule runs without waiting in tests.
class AnswerEngineLifetime {
public:
    struct Timer {
        std::function<void(std::chrono::milliseconds)> start; // (re)starts; the owner calls timerFired() at the end
        std::function<void()> stop;
    };

    AnswerEngineLifetime(std::chrono::milliseconds idle, Timer timer, std::function<void()> shutDown);

    void setIdleTime(std::chrono::milliseconds idle) { m_idle = idle; }
    std::chrono::milliseconds idleTime() const { return m_idle; }
    // A view shows a page / lets it go.
    void viewOpened();
    void viewClosed();
    // The engine was started ahead of an answer: it stops again if no view comes within the idle time.
    void prepared();
    void timerFired();

    bool running() const { return m_running; }
    int views() const { return m_views; }

private:
    std::chrono::milliseconds m_idle;
    Timer m_timer;
    std::function<void()> m_shutDown;
    int m_views = 0;
    bool m_running = false;
};
