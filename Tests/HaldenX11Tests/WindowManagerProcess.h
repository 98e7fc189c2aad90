#pragma once

#include "Support/OpenboxSession.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <csignal>
#include <ostream>
#include <sys/prctl.h>

// A window manager program and the arguments it runs with in a test's session.
struct WindowManager {
    const char* name;
    const char* program;
    QStringList arguments;
};
inline void PrintTo(const WindowManager& manager, std::ostream* out) { *out << manager.name; }

// A window manager on the test's display, ended with the object. Its session's configuration goes to the test's
// home; KWin without compositing (no GPU here).
class WindowManagerProcess {
public:
    // Returns once it manages windows; false when it did not start or did not get that far.
    bool start(const WindowManager& manager, QProcessEnvironment environment) {
        environment.insert("KWIN_COMPOSE", "N");
        m_process.setProcessEnvironment(environment);
        m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.setStandardOutputFile(QProcess::nullDevice());
        m_process.start(QString::fromLatin1(manager.program), manager.arguments);
        return m_process.waitForStarted(5000) && windowManagerManagesWindows(60000);
    }
    ~WindowManagerProcess() {
        m_process.terminate();
        if (!m_process.waitForFinished(3000)) m_process.kill(), m_process.waitForFinished();
    }

private:
    QProcess m_process;
};
