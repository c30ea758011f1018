#include "LargeAllocations.h"

#include <malloc.h>

namespace quorvel {

void MapLargeAllocations() {
    // A fixed threshold also stops the allocator from raising it (and the
    // trim threshold) each time a mapped block is freed.
    constexpr int kMappedFrom = 256 * 1024;
    ::mallopt(M_MMAP_THRESHOLD, kMappedFrom);
}

} // namespace quorvel
