#pragma once
// SBUFFER, the table of title keys a free-text filter narrows the library to.
#include <QList>

class TDBObjectRoot;

namespace quorvel::library {

// Replaces the content of SBUFFER by fKeys (duplicates dropped) and commits.
// The keys go to the engine as a few comma-separated texts that one block of
// procedural SQL splits and inserts, instead of one statement per key.
bool FillSearchBuffer(TDBObjectRoot* fDB, QList<qint64> fKeys);

} // namespace quorvel::library
