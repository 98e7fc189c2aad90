#include "pennet-helper/ExitGuard.h"

#include "pennet-helper/Output.h"

#include <QDir>
#include <QStringList>

#include <cstdlib>
#include <mutex>

namespace pennet::ExitGuard {

namespace {

struct State {
    std::mutex mutex;
    QStringList messages;
    QStringList folders;
};

State& state() {
    static State* s = new State; // never destroyed: the exit handler may run after static destructors began
    return *s;
}

void onExit() {
    State& s = state();
    // Other threads hold the lock only for a moment; two threads that both end the process meet here.
    std::lock_guard lock(s.mutex);
    if (s.messages.isEmpty()) return; // an ordinary exit
    for (const QString& folder : s.folders) QDir(folder).removeRecursively();
    log(s.messages.front());
    std::_Exit(1); // other threads still run: leave before any destructor does
}

void installOnce() {
    static std::once_flag once;
    std::call_once(once, [] { std::atexit(onExit); });
}

} // namespace

Loading::Loading(const QString& message) : m_message(message) {
    installOnce();
    std::lock_guard lock(state().mutex);
    state().messages.append(message);
}

Loading::~Loading() {
    std::lock_guard lock(state().mutex);
    state().messages.removeOne(m_message);
}

void addFolder(const QString& path) {
    installOnce();
    std::lock_guard lock(state().mutex);
    state().folders.append(path);
}

void removeFolder(const QString& path) {
    std::lock_guard lock(state().mutex);
    state().folders.removeOne(path);
}

} // namespace pennet::ExitGuard
