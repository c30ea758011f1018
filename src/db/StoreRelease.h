#pragma once
// Column stores shared between the dataset that fills them and the snapshots
// the window reads: a large store is given back to the system on a thread of
// its own when its last holder lets go of it (freeing tens of megabytes takes
// milliseconds, which the window thread, replacing its rows, must not spend).
#include <memory>

namespace quorvel::db {

struct TColumnStore;

// An empty store.
std::shared_ptr<TColumnStore> NewColumnStore();
// fStore, shared (nullptr gives an empty store).
std::shared_ptr<TColumnStore> ShareColumnStore(std::unique_ptr<TColumnStore> fStore);
// Stores freed on the releasing thread so far (for tests).
long ColumnStoresReleasedInBackground();

} // namespace quorvel::db
