#pragma once

#include "Support/FakeHTTPServer.h"

// The Varnel task server's stand-in: the shared loopback peer, answered by each test's handler.
using FakeVarnelServer = FakeHTTPServer;
