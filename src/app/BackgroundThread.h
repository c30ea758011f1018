#pragma once
// Threads that do library work behind the window.

namespace quorvel {

// Gives the calling thread a lower scheduling weight (a higher nice value)
// than the window thread, so that when every core is busy the window thread
// gets the processor first instead of waiting out a time slice. On an
// otherwise idle machine the thread runs as fast as before. Harmless where
// it fails.
void LowerCurrentThreadPriority();

} // namespace quorvel
