#pragma once
// A stop request shared between the thread that runs a long command (a scan,
// a rebuild, a maintenance step) and whoever asks it to stop: "Stop" in the
// progress window, a signal handler of the command line, a closing window.
// Lock-free, so a signal handler may request it.
#include <atomic>

namespace quorvel {

class TStopFlag {
public:
    void Request() noexcept { oStop.store(true, std::memory_order_relaxed); }
    void Reset() noexcept { oStop.store(false, std::memory_order_relaxed); }
    bool Requested() const noexcept { return oStop.load(std::memory_order_relaxed); }

private:
    std::atomic<bool> oStop{false};
    static_assert(std::atomic<bool>::is_always_lock_free);
};

} // namespace quorvel
