#pragma once

#include <QString>

class QApplication;

// The tray application: runs the start-up sequence, the event loop and, on Quit, SIGTERM or SIGINT, the quit
// sequence. Returns the process's exit code. The caller holds the single-instance lock (SingleInstanceLock).
namespace HaldenApp {
int run(QApplication& app);
// One line saying what Quorlin is (command-line help, About box).
QString description();
}
