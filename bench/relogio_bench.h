#pragma once
// The CPU time the calling thread has used, in milliseconds: what a screen's own work costs,
// apart from the time it waits for the server.

#include <ctime>

namespace qvx::bench {

inline double cpuDaThreadMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

}  // namespace qvx::bench
