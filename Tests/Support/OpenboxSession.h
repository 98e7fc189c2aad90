#pragma once

#include <QProcess>
#include <QProcessEnvironment>

// openbox on the test's own display, from `start` until `stop` or the end of the object.
class OpenboxSession {
public:
    OpenboxSession() = default;
    ~OpenboxSession();
    OpenboxSession(const OpenboxSession&) = delete;
    OpenboxSession& operator=(const OpenboxSession&) = delete;

    // Starts openbox and returns once it manages windows; false when it did not start or did not get that far
    // within `timeoutMs`. It sets _NET_SUPPORTING_WM_CHECK before it manages windows and drops the map requests
    // that reach it meanwhile (on a loaded machine for seconds), so a window mapped in that gap stays unmanaged.
    bool start(int timeoutMs = 30000);
    bool start(const QProcessEnvironment& environment, int timeoutMs = 30000);
    void stop();
    // Stops openbox where it is (SIGSTOP) and lets it go on (SIGCONT): meanwhile nothing is mapped or focused
    // by it, as with a window manager that is slow to answer.
    void pause();
    void resume();
    bool isRunning() const { return m_process.state() != QProcess::NotRunning; }

private:
    QProcess m_process;
};

// Waits until a window manager has set _NET_SUPPORTING_WM_CHECK on the root, then maps a small window, again
// every 200 ms, until the window manager lists it among its clients (_NET_CLIENT_LIST). False when that did not
// happen within `timeoutMs`.
bool windowManagerManagesWindows(int timeoutMs);
