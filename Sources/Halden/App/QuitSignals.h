#pragma once

#include <QObject>

#include <functional>

// Turns SIGINT and SIGTERM (Ctrl+C, session logout) into a call of `quit` on the main thread, so they end the
// application through the same sequence as the menu's Quit. The first signal also arms an alarm: when the main
// thread is busy or the quit does not finish within `deadlineSeconds`, SIGALRM ends the process. A second signal
// ends it at once.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(std::function<void()> quit, unsigned deadlineSeconds = 5, QObject* parent = nullptr);
    ~QuitSignals() override;

private:
    std::function<void()> m_quit;
};
