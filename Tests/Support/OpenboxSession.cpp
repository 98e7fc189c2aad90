#include "Support/OpenboxSession.h"
#include "Support/XcbTestCalls.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <QTest>

#include <xcb/xcb.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <vector>

namespace {

using XcbTestCalls::atom;

std::vector<xcb_window_t> windows(xcb_connection_t* c, xcb_window_t root, xcb_atom_t property) {
    std::vector<xcb_window_t> out;
    auto* reply = xcb_get_property_reply(c, xcb_get_property(c, 0, root, property, XCB_ATOM_WINDOW, 0, 4096), nullptr);
    if (reply && reply->format == 32) {
        const auto* values = static_cast<const xcb_window_t*>(xcb_get_property_value(reply));
        out.assign(values, values + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return out;
}

// One connection to the test's display for as long as it lives.
struct Connection {
    Connection() : c(xcb_connect(nullptr, nullptr)) {
        if (!xcb_connection_has_error(c)) root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    }
    ~Connection() { xcb_disconnect(c); }
    bool ok() const { return root != 0; }
    bool runs() { return !windows(c, root, atom(c, "_NET_SUPPORTING_WM_CHECK")).empty(); }
    xcb_connection_t* c;
    xcb_window_t root = 0;
};

} // namespace

bool windowManagerManagesWindows(int timeoutMs) {
    Connection x;
    if (!x.ok()) return false;
    const QDeadlineTimer deadline(timeoutMs);
    // Before the check property the map request would reach no window manager and map the probe unmanaged.
    while (!x.runs()) {
        if (deadline.hasExpired()) return false;
        QTest::qWait(20);
    }
    const xcb_window_t probe = xcb_generate_id(x.c);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x.c)).data;
    xcb_create_window(x.c, XCB_COPY_FROM_PARENT, probe, x.root, 0, 0, 40, 40, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      screen->root_visual, 0, nullptr);
    const xcb_atom_t clients = atom(x.c, "_NET_CLIENT_LIST");
    bool managed = false;
    QDeadlineTimer again(0);
    while (!managed && !deadline.hasExpired()) {
        // A map request that reaches openbox while it is still starting is dropped: ask again.
        if (again.hasExpired()) {
            xcb_unmap_window(x.c, probe);
            xcb_map_window(x.c, probe);
            xcb_flush(x.c);
            again.setRemainingTime(200);
        }
        for (xcb_window_t w : windows(x.c, x.root, clients)) managed |= w == probe;
        if (!managed) QTest::qWait(20);
    }
    xcb_destroy_window(x.c, probe);
    xcb_flush(x.c);
    // openbox focused the probe as a new window; once it has let the probe go it has also moved the focus away
    // from it. Before then that focus change could still arrive after a test's window took the focus.
    const auto listed = [&] {
        const auto managedNow = windows(x.c, x.root, clients);
        return std::find(managedNow.begin(), managedNow.end(), probe) != managedNow.end();
    };
    while (managed && listed()) {
        if (deadline.hasExpired()) return false;
        QTest::qWait(10);
    }
    return managed;
}

OpenboxSession::~OpenboxSession() { stop(); }

bool OpenboxSession::start(int timeoutMs) { return start(QProcessEnvironment::systemEnvironment(), timeoutMs); }

bool OpenboxSession::start(const QProcessEnvironment& environment, int timeoutMs) {
    m_process.setProcessEnvironment(environment);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.setStandardOutputFile(QProcess::nullDevice());
    m_process.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    return m_process.waitForStarted(5000) && windowManagerManagesWindows(timeoutMs);
}

namespace {
// A field of /proc/<pid>/<file>, split at spaces (for stat, past the command name in parentheses).
QByteArray procField(qint64 pid, const char* file, int index) {
    QFile f(QStringLiteral("/proc/%1/%2").arg(pid).arg(QLatin1String(file)));
    if (!f.open(QIODevice::ReadOnly)) return {};
    QByteArray text = f.readAll();
    if (qstrcmp(file, "stat") == 0) text = text.mid(text.lastIndexOf(')') + 2);
    return text.simplified().split(' ').value(index);
}

// Whether a stopped process was waiting for input (poll, ppoll, select, pselect6, epoll_wait, epoll_pwait).
bool stoppedWhileWaiting(qint64 pid) {
    static const QList<QByteArray> waits = {"7", "271", "23", "270", "232", "281"};
    return waits.contains(procField(pid, "syscall", 0));
}
} // namespace

void OpenboxSession::pause() {
    if (m_process.state() != QProcess::Running) return;
    const qint64 pid = m_process.processId();
    // Stopped only while it waits for events: stopped inside its work it may hold the X server grabbed, and then
    // every client would wait for it.
    const auto state = [pid] { return procField(pid, "stat", 0); };
    const auto gone = [](const QByteArray& s) { return s.isEmpty() || s.startsWith('Z') || s.startsWith('X'); };
    for (;;) {
        ::kill(pid_t(pid), SIGSTOP);
        for (QByteArray s = state(); !s.startsWith('T'); s = state()) {
            if (gone(s)) return;
            QThread::yieldCurrentThread();
        }
        if (stoppedWhileWaiting(pid)) return;
        ::kill(pid_t(pid), SIGCONT);
        for (QByteArray s = state(); s.startsWith('T'); s = state()) QThread::yieldCurrentThread();
    }
}

void OpenboxSession::resume() {
    if (m_process.state() == QProcess::Running) ::kill(pid_t(m_process.processId()), SIGCONT);
}

void OpenboxSession::stop() {
    resume(); // a stopped process keeps SIGTERM pending until it goes on
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.terminate();
    if (!m_process.waitForFinished(2000)) m_process.kill();
    m_process.waitForFinished(2000);
}
