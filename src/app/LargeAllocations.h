#pragma once
// Large blocks of memory (the column stores of result sets: tens of
// megabytes for a whole library) in mappings of their own.

namespace quorvel {

// From now on every block of 256 KiB or more gets a mapping of its own and
// goes back to the system as soon as it is freed. With the allocator's
// default such blocks come to live inside the heap of the thread that made
// them, and freeing one trims that heap with its lock held, for milliseconds:
// the window thread, freeing a small answer made by the library worker in
// the same heap, waited for it. Called first thing by the player.
void MapLargeAllocations();

} // namespace quorvel
