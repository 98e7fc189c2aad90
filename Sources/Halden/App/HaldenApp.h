#pragma once

#include <QString>

class QApplication;

// The tray application: runs the start-up sequence, the event loop and, on Quit, SIGTERM or SIGINT, the quit
// sequence. Returns the process's exit code. When Quorlin already runs in this session, asks it to open its
// settings window and returns 0 at once.
namespace HaldenApp {
int run(QApplication& app);
// One line saying what Quorlin is (command-line help, About box).
QString description();
}
