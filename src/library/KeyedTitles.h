#pragma once
// Titles read by their keys, without the search buffer: a block of
// procedural SQL fetches each title of a key list by its primary key. The
// free-text filter reads its first titles this way through a second
// attachment while its own connection writes the keys to SBUFFER.
#include <QString>

namespace quorvel::library {

// The block (a KeyListBlock: parameters :KEYS and :W, see KeyListRuns)
// giving, for each key of its list in list order, the row of fSelect for the
// title of that key, with the columns of fSelect under the same names.
// fSelect must be a plain "SELECT T.<column>, ... FROM TITLES T", nothing
// after; otherwise the result is empty.
QString TitlesByKeySQL(const QString& fSelect);

} // namespace quorvel::library
