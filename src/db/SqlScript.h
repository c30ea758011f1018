#pragma once
// Scripts in the form the Firebird command-line tool reads (statements ended
// by the terminator, "SET TERM" changing it, comments, COMMIT), split into
// statements that the connection can run one by one.
#include <QString>
#include <QStringList>

namespace quorvel::db {

// The statements of fScript in order, terminators and comments removed.
// "SET TERM" lines are applied, not returned; other client-side "SET ..."
// lines (SQL DIALECT, NAMES, AUTODDL...) are dropped. COMMIT stays as a
// statement of its own. Quotes and comments may hold terminators.
QStringList SplitSqlScript(const QString& fScript);

} // namespace quorvel::db
