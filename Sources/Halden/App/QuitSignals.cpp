#include "Halden/App/QuitSignals.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <atomic>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSignals, "com.quorlin.app.AppDelegate")

namespace {
int signalPipe[2] = {-1, -1};
std::atomic<int> signalsReceived{0}; // lock-free, so safe in a handler
std::atomic<unsigned> quitDeadline{5};

// Only async-signal-safe calls here.
void onSignal(int signal) {
    if (signalsReceived.fetch_add(1) > 0) {
        ::signal(signal, SIG_DFL);
        ::raise(signal);
        return;
    }
    ::alarm(quitDeadline.load());
    const char byte = 1;
    [[maybe_unused]] auto written = ::write(signalPipe[1], &byte, 1);
}
} // namespace

QuitSignals::QuitSignals(std::function<void()> quit, unsigned deadlineSeconds, QObject* parent)
    : QObject(parent), m_quit(std::move(quit)) {
    if (signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
    quitDeadline = deadlineSeconds;
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char byte;
        [[maybe_unused]] auto n = ::read(signalPipe[0], &byte, 1);
        qCInfo(lcSignals) << "Quit requested by a signal";
        if (m_quit) m_quit();
    });
    signal(SIGALRM, SIG_DFL); // its default action ends the process
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

QuitSignals::~QuitSignals() {
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
}
