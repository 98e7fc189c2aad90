/*
 * Carries SIGTERM and SIGINT into the Qt event loop: the handler writes a byte into a socket pair,
 * and a notifier on the other end reads it and runs the callback. The handler finds its descriptor
 * through the static s_write, so the class serves one instance at a time.
 */
#include "ondel/Termination.h"

#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace ondel {

int Termination::s_write = -1;

Termination::Termination(std::function<void()> onSignal, QObject* parent) : QObject(parent), m_onSignal(std::move(onSignal)) {
    int pair[2];
    // Without the pair no handler is installed, and the signals keep their earlier effect.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) return;
    s_write = pair[0];
    m_read = pair[1];
    m_notifier = new QSocketNotifier(m_read, QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char byte;
        if (::read(m_read, &byte, 1) > 0 && m_onSignal) m_onSignal();
    });
    struct sigaction action {};
    action.sa_handler = &Termination::handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGINT, &action, nullptr);
}

Termination::~Termination() {
    ::signal(SIGTERM, SIG_DFL);
    ::signal(SIGINT, SIG_DFL);
    // The default actions are back before the descriptors close.
    if (m_read >= 0) ::close(m_read);
    if (s_write >= 0) ::close(s_write);
    s_write = -1;
}

void Termination::handler(int) {
    // A signal handler may call few functions; write() is one of them, Qt's are not.
    const char byte = 1;
    if (s_write >= 0) (void)!::write(s_write, &byte, 1);
}

} // namespace ondel
