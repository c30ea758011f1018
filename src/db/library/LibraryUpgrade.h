#pragma once
// Bringing libraries made from older templates up to the current structure.
class TDBObjectRoot;

namespace quorvel {

// SBUFFER (the keys of the current filter) and IDS (the keys of the cover
// gallery) are global temporary tables kept until the attachment ends: each
// program filtering a library has rows of its own. Libraries from older
// templates have them as ordinary tables shared by every program (the oldest
// with a nullable SBUFFER column and a plain index instead of PK_SBUFFER):
// they are made again (their rows are scratch data). True when both are in
// their current form afterwards; false when one could not be made again
// (another program using it keeps the old form until a later open).
bool EnsureScratchTables(TDBObjectRoot* fDB);

} // namespace quorvel
