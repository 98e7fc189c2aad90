#include "Halden/App/QuitSignals.h"

#include <QLoggingCategory>
#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
#include <sys/socket.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSignals, "com.quorlin.app.AppDelegate")

namespace {
constexpr long long sameRequestMs = 1000;

int signalPipe[2] = {-1, -1};
// Monotonic milliseconds (plus one, so never 0) of the first signal; 0 until one arrives. Lock-free, so safe in a
// handler.
std::atomic<long long> firstSignalMs{0};
std::atomic<unsigned> quitDeadline{5};
static_assert(std::atomic<long long>::is_always_lock_free);

long long nowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000 + now.tv_nsec / 1000000 + 1;
}

// Only async-signal-safe calls here.
void onSignal(int signal) {
    const int savedErrno = errno;
    const long long now = nowMs();
    long long first = 0;
    if (firstSignalMs.compare_exchange_strong(first, now)) {
        ::alarm(quitDeadline.load());
        const char byte = 1;
        [[maybe_unused]] auto written = ::write(signalPipe[1], &byte, 1);
    } else if (now - first >= sameRequestMs) {
        ::signal(signal, SIG_DFL);
        ::raise(signal);
    }
    errno = savedErrno;
}
} // namespace

void QuitSignals::install(unsigned deadlineSeconds) {
    quitDeadline = deadlineSeconds;
    if (signalPipe[0] < 0 && ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) return;
    signal(SIGALRM, SIG_DFL); // its default action ends the process
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // Also where the signals came ignored: a command started in the background by a script ignores SIGINT.
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

bool QuitSignals::requested() { return firstSignalMs.load() != 0; }

QuitSignals::QuitSignals(std::function<void()> quit, unsigned deadlineSeconds, QObject* parent)
    : QObject(parent), m_quit(std::move(quit)) {
    install(deadlineSeconds);
    if (signalPipe[0] < 0) return;
    // A request made before this object existed is already in the pipe: the notifier sees it at once.
    auto* notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] {
        char byte;
        [[maybe_unused]] auto n = ::read(signalPipe[0], &byte, 1);
        qCInfo(lcSignals) << "Quit requested by a signal";
        if (m_quit) m_quit();
    });
}

// The handlers stay: another signal of the same request may come while the process ends after the event loop.
QuitSignals::~QuitSignals() = default;
