/*
 * Brings the scratch tables SBUFFER and IDS to their expected form, a global temporary table with
 * a primary key that keeps its rows over commits. A table already in that form is left alone;
 * otherwise it is dropped, created again and checked once more.
 */
#include "LibraryUpgrade.h"

#include "DBDataset.h"
#include "DBObjectRoot.h"
#include "LogDebug.h"

namespace quorvel {

namespace {

// RDB$RELATION_TYPE of a global temporary table that keeps its rows over
// commits (ON COMMIT PRESERVE ROWS).
constexpr int kTemporaryPreserve = 4;

// A missing table, a failed query or a missing primary key all count as not current.
bool currentForm(TDBObjectRoot* fDB, const QString& fTable) {
    auto ds = fDB->CreateDataset();
    ds->SetSQL(QStringLiteral("SELECT RDB$RELATION_TYPE FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :T"));
    ds->SetParam(QStringLiteral("T"), fTable);
    if (!ds->Open() || ds->RecordCount() != 1)
        return false;
    const QVariant type = ds->Value(0, 0);
    return !type.isNull() && type.toInt() == kTemporaryPreserve &&
           !fDB->PrimaryKeyFieldsName(fTable).trimmed().isEmpty();
}

bool ensureTable(TDBObjectRoot* fDB, const QString& fTable, const QString& fColumn) {
    if (currentForm(fDB, fTable))
        return true;
    auto q = fDB->CreateQuery(nullptr, true);
    // Dropping a table that does not exist would fail, hence the test.
    if (fDB->TableExist(fTable))
        fDB->EXECQuery(q.get(), QStringLiteral("DROP TABLE ") + fTable, true, true);
    fDB->EXECQuery(q.get(),
                   QStringLiteral("CREATE GLOBAL TEMPORARY TABLE %1 (%2 INTEGER NOT NULL, CONSTRAINT PK_%1 "
                                  "PRIMARY KEY (%2)) ON COMMIT PRESERVE ROWS")
                       .arg(fTable, fColumn),
                   true, true);
    // Success is judged by the resulting table, not by what the statements returned.
    if (currentForm(fDB, fTable))
        return true;
    quorvel::DebugTrace(QStringLiteral("%1 keeps its older form (another program may be using it)").arg(fTable));
    return false;
}

} // namespace

bool EnsureScratchTables(TDBObjectRoot* fDB) {
    if (!fDB || !fDB->Connected())
        return false;
    // Both results are taken before combining them, so IDS is still handled when SBUFFER fails.
    const bool buffer = ensureTable(fDB, QStringLiteral("SBUFFER"), QStringLiteral("TITLESNDX"));
    const bool ids = ensureTable(fDB, QStringLiteral("IDS"), QStringLiteral("NDX"));
    return buffer && ids;
}

} // namespace quorvel
