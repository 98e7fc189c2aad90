#pragma once

#include <QObject>

#include <functional>

// Turns SIGINT and SIGTERM (Ctrl+C, session logout) into one call of `quit` on the main thread, so they end the
// application through the same sequence as the menu's Quit. One request may come as several signals: a terminal
// sends SIGINT to the whole process group and a launching script may pass on a SIGTERM after it, so signals within
// a second of the first are the same request; one that comes later ends the process at once. The first signal also
// arms an alarm: when the main thread is busy or the quit does not finish within the deadline, SIGALRM ends the
// process.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    // Catches the signals from now on (call it first in main()); a request made before a QuitSignals exists is
    // kept for it.
    static void install(unsigned deadlineSeconds = 5);
    // Whether a quit was requested; readable at any moment, also before the event loop runs.
    static bool requested();

    explicit QuitSignals(std::function<void()> quit, unsigned deadlineSeconds = 5, QObject* parent = nullptr);
    ~QuitSignals() override;

private:
    std::function<void()> m_quit;
};
