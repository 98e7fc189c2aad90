#pragma once

#include <cstdint>

namespace pennet {

// Marks on the way from a dictation's stop to its text, for the benchmarks that time it across processes: each
// mark is one line "<monotonic ns> <stage> <value>" appended to the file that QUORLIN_STAGE_LOG names. Nothing
// is written without it.
namespace StageLog {

void mark(const char* stage, int64_t value = 0);

} // namespace StageLog

} // namespace pennet
