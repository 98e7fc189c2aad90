#pragma once

#include <QString>

namespace pennet {

// The priority of the calling thread, for work a person waits on (live speech decoding) on a busy machine.
namespace ThreadPriority {

// How the calling thread's priority was raised, if it was.
enum class Raised { no, directly, throughRealtimeKit };

// Raises the calling thread to `niceLevel` (below 0): directly where the system allows it (a nice limit or the
// capability), else through the desktop's RealtimeKit service on the system bus, which grants it to sound and
// speech programs. Unchanged when neither allows it.
Raised raise(int niceLevel);

} // namespace ThreadPriority

} // namespace pennet
