#pragma once
// Bringing libraries made from older templates up to the current structure.
class TDBObjectRoot;

namespace quorvel {

// Libraries from older templates have a nullable SBUFFER column with a plain
// index instead of the primary key PK_SBUFFER. Firebird cannot add a primary
// key to a nullable column, so SBUFFER (scratch data of the current search
// only) is re-created with a NOT NULL column and the key. True when SBUFFER
// has its primary key afterwards.
bool EnsureSBufferPrimaryKey(TDBObjectRoot* fDB);

} // namespace quorvel
