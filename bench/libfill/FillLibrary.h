#pragma once
// Fills a connected library with synthetic titles through the bulk import,
// rebuilds its lookup tables and its full-text index. A library that has the
// titles already (kept from an earlier run) only gets its index statistics
// and its full-text index again. Returns whether it filled.
class TLibManagerPlayer;

namespace quorvel::bench {
bool FillSyntheticLibrary(TLibManagerPlayer& fManager, int fTitles);
}
