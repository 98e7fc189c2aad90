#pragma once

class QApplication;

// The menu-bar application: runs the start-up sequence, the event loop and, on Quit, SIGTERM or SIGINT,
// the quit sequence. Returns the process's exit code.
namespace HaldenApp {
int run(QApplication& app);
}
