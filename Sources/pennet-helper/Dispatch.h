#pragma once

#include "pennet-helper/HelperError.h"

#include <functional>

namespace pennet {

// The whole program: reads the arguments, runs the subcommand and gives the exit status.
int runHelper(int argc, char** argv);

// Runs the work on a worker thread while this thread runs the event loop; ends the process with status 0 when
// the work returns and through `fail` with its description when it fails. `withFonts` makes the application
// one that can paint text.
[[noreturn]] void runAsync(std::function<Result<>()> work, bool withFonts = false);

} // namespace pennet
