#include "pennet-helper/StageLog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace pennet::StageLog {

namespace {

int logFile() {
    static const int fd = [] {
        const char* path = std::getenv("QUORLIN_STAGE_LOG");
        return path && *path ? ::open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600) : -1;
    }();
    return fd;
}

} // namespace

void mark(const char* stage, int64_t value) {
    const int fd = logFile();
    if (fd < 0) return;
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    char line[160];
    const int n = std::snprintf(line, sizeof line, "%lld %s %lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec,
                                stage, (long long)value);
    // One write per line with O_APPEND: marks of the engine and its helper never interleave inside a line.
    if (n > 0) (void)!::write(fd, line, size_t(std::min(n, int(sizeof line) - 1)));
}

} // namespace pennet::StageLog
