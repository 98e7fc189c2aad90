#pragma once

namespace ondel {

// The engine's whole run: checks, the data folder, the control server and the discovery file, the event loop;
// the exit status (64 for a wrong call).
int runEngine(int argc, char** argv);

} // namespace ondel
