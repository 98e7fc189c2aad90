#pragma once

#include "pennet-helper/CommandLine.h"

namespace pennet::Mirror {

// A cabled phone's screen is not offered as a capture device here: the run ends at once with its final event.
void run(const MirrorJob& job);

} // namespace pennet::Mirror
