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
    // one alone (QThread's priorities do nothing under SCHED_OTHER). The
    // step is taken from the process's main thread, so that a thread started
    // by a background thread (which inherits its value) is not lowered twice.
    errno = 0;
    const int base = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::getpid()));
    if (base == -1 && errno != 0)
        return;
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), base + kNiceStep);
}

} // namespace quorvel
