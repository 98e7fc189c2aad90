#pragma once

#include <QObject>

#include <functional>

// Turns SIGINT and SIGTERM (Ctrl+C, session logout) into a call of `quit` on the main thread,
// so they end the application through the same sequence as the menu's Quit.
class QuitSignals : public QObject {
    Q_OBJECT
public:
    explicit QuitSignals(std::function<void()> quit, QObject* parent = nullptr);
    ~QuitSignals() override;

private:
    std::function<void()> m_quit;
};
