#include "BackgroundThread.h"

#include <cerrno>

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quorvel {

namespace {
// How much nicer than the process the background threads are.
constexpr int kNiceStep = 10;
} // namespace

void LowerCurrentThreadPriority() {
    // On Linux a nice value belongs to a thread: the thread id names this
    // one alone (QThread's priorities do nothing under SCHED_OTHER).
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    errno = 0;
    const int now = ::getpriority(PRIO_PROCESS, tid);
    if (now == -1 && errno != 0)
        return;
    ::setpriority(PRIO_PROCESS, tid, now + kNiceStep);
}

} // namespace quorvel
