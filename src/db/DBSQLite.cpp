/*
 * Implements the connection object over a single SQLite connection, whose pointer is also the
 * connected state. The EXECQuery forms run a TDBQuery with its auto-commit off; those that take
 * SQL text do the begin, commit and rollback here instead. The catalogue calls read SQLite's own
 * tables through the generic result set or SelectFirstValue, and thus replace whatever that result
 * set held. Errors go to the trace, and callers see false, an empty list or an invalid value.
 */
#include "DBSQLite.h"

#include "LogDebug.h"
#include "SQLiteDriver.h"
#include "UserMessages.h"

using quorvel::db::IsPlainIdentifier;

struct TDBSQLite::TImpl {
    std::unique_ptr<quorvel::db::lite::TConnection> Conn;
};

TDBSQLite::TDBSQLite() : d(std::make_unique<TImpl>()) {
    UseUnicode = true;
}

// Disconnects while d still exists: the base class, which owns the generic result set and
// statement, is destroyed only after d is gone.
TDBSQLite::~TDBSQLite() {
    DisConnect();
}

quorvel::db::IDriver* TDBSQLite::Driver() {
    return d->Conn.get();
}

bool TDBSQLite::GetConnected() {
    return d->Conn != nullptr;
}

bool TDBSQLite::Connect() {
    // Closing first means that a failed Connect leaves no connection, not the previous one.
    DisConnect();
    QString err;
    d->Conn = quorvel::db::lite::TConnection::Open(DBFileName, CreateOnConnect, err);
    // Cleared whether or not the file opened, so the permission to create covers one attempt.
    CreateOnConnect = false;
    if (!d->Conn) {
        quorvel::DebugTrace(QStringLiteral("SQLite connect ") + DBFileName + QStringLiteral(": ") + err);
        if (ReportConnectFailure)
            quorvel::ShowError(QStringLiteral("Cannot Connect to %1").arg(DBFileName));
        return false;
    }
    return true;
}

void TDBSQLite::DisConnect() {
    // The order matters: statements belong to the connection and must go before it. Writes not yet
    // committed are then rolled back, so a caller that wants them must call CommitQuery first.
    ReleaseStatements();
    if (d->Conn)
        d->Conn->Rollback(true);
    d->Conn.reset();
}

bool TDBSQLite::StartTransaction() {
    QString err;
    if (!d->Conn)
        return false;
    // SQLite refuses a BEGIN inside a transaction, so an open one is joined and counts as success.
    if (d->Conn->InTransaction(true))
        return true;
    if (!d->Conn->Exec("BEGIN", err)) {
        traceError(QStringLiteral("StartTransaction"), err);
        return false;
    }
    return true;
}

bool TDBSQLite::InTransaction() {
    return d->Conn && d->Conn->InTransaction(true);
}

void TDBSQLite::Rollback() {
    if (d->Conn)
        d->Conn->Rollback(true);
}

void TDBSQLite::PrepareDataset(TDBDataset* Fdataset, const QString& fsql, bool fToOpen) {
    if (!Owns(Fdataset))
        return;
    Fdataset->SetSQL(fsql);
    if (!fToOpen)
        return;
    QString err;
    if (!Fdataset->Open(&err)) {
        traceError(QStringLiteral("PrepareDataset"), err);
        // The user is shown the SQL text; the error itself goes only to the trace.
        quorvel::ShowError(fsql);
    }
}

bool TDBSQLite::EXECQuery(TDBQuery* fQuery, const QString& fsql, bool fexec, bool fCommit) {
    if (!Owns(fQuery))
        return false;
    fQuery->SetSQL(fsql);
    // The commit is made below through CommitQuery, so the query must not make its own. With
    // fCommit false no transaction is begun here, which the VACUUM call depends on.
    fQuery->SetAutoCommit(false);
    if (fexec && fCommit)
        StartTransaction();
    if (!fexec)
        return true;
    QString err;
    if (!fQuery->Execute(&err)) {
        traceError(QStringLiteral("EXECQuery"), err + QStringLiteral("\r") + fsql);
        // Undoes the whole open transaction, including earlier statements run with fCommit false,
        // not just the one that failed.
        Rollback();
        return false;
    }
    if (fCommit)
        return CommitQuery();
    return true;
}

bool TDBSQLite::EXECQuery(const QString& fsql, bool fexec, bool fCommit) {
    return EXECQuery(GetQuery(), fsql, fexec, fCommit);
}

// Runs the text already set on the generic statement. The argument is ignored, and a failure
// leaves an open transaction as it is.
bool TDBSQLite::EXECQuery(bool) {
    TDBQuery* q = GetQuery();
    q->SetAutoCommit(false); // no transaction handling here
    QString err;
    if (!q->Execute(&err)) {
        traceError(QStringLiteral("EXECQuery"), err + QStringLiteral("\r") + q->SQL());
        return false;
    }
    return true;
}

bool TDBSQLite::CommitQuery() {
    QString err;
    if (!d->Conn || !d->Conn->Commit(true, err)) {
        // Without a connection err is empty, so the call returns false with no trace.
        if (!err.isEmpty())
            traceError(QStringLiteral("CommitQuery"), err);
        return false;
    }
    return true;
}

void TDBSQLite::SetQueryParameter(TDBQuery* fQuery, const QString& ParamName, const QVariant& aValue,
                                  bool fISBlob) {
    if (!Owns(fQuery))
        return;
    if (!fQuery->SetParam(ParamName, aValue, fISBlob))
        traceError(QStringLiteral("SetQueryParameter"), QStringLiteral("no parameter ") + ParamName);
}

void TDBSQLite::Catalog(QStringList& aList, const TDBObjectSet& fShow) {
    aList.clear();
    QStringList kinds;
    // A bare underscore in LIKE matches any one character, so without the escape a user table
    // named "sqlitedata" would be taken for a system table.
    if (fShow.contains(TDBTablesObject::catdbTable))
        kinds.append(QStringLiteral("(type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\')"));
    if (fShow.contains(TDBTablesObject::catdbView))
        kinds.append(QStringLiteral("(type = 'view')"));
    if (fShow.contains(TDBTablesObject::catdbSystemTable))
        kinds.append(QStringLiteral("(type = 'table' AND name LIKE 'sqlite\\_%' ESCAPE '\\')"));
    // With no kind chosen the WHERE clause would be empty and the SQL invalid; the list stays
    // empty instead.
    if (kinds.isEmpty())
        return;
    TDBDataset* ds = aDataset();
    ds->SetSQL(QStringLiteral("SELECT name FROM sqlite_master WHERE ") + kinds.join(QStringLiteral(" OR ")) +
               QStringLiteral(" ORDER BY name"));
    if (ds->Open())
        FillaList(ds, aList);
    ds->Close();
}

bool TDBSQLite::TableExist(const QString& fTableName) {
    // Views do not count, and the comparison is case-sensitive: a table created as "Words" is not
    // found as "words".
    return SelectFirstValue(
               QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = :TBNAME"),
               {fTableName})
        .isValid();
}

void TDBSQLite::ListFields(QStringList& aList, const QString& fTBname, bool fClear) {
    if (fClear)
        aList.clear();
    TDBDataset* ds = aDataset();
    ds->SetSQL(QStringLiteral("PRAGMA table_info(") + SQLQuote(fTBname) + QLatin1Char(')'));
    if (ds->Open())
        for (ds->First(); !ds->Eof(); ds->Next())
            aList.append(ds->Fields(1).AsString());
    ds->Close();
}

qint64 TDBSQLite::GetNextGenaratorValue(const QString& fGenName) {
    // SQLite makes sqlite_sequence only once a table with AUTOINCREMENT exists; until then the
    // answer is -1.
    if (!TableExist(QStringLiteral("sqlite_sequence")))
        return -1;
    const QVariant v =
        SelectFirstValue(QStringLiteral("select seq from sqlite_sequence where name = :GENNAME"), {fGenName});
    // A stored 41 gives 42, and a missing row gives 0 + 1 = 1. Nothing is reserved: a second call
    // before an insert returns the same number.
    return v.toLongLong() + 1;
}

void TDBSQLite::EmptyTable(const QString& fTBname, const QString&) {
    if (!IsPlainIdentifier(fTBname)) {
        traceError(QStringLiteral("EmptyTable"), QStringLiteral("not a table name: ") + fTBname);
        return;
    }
    EXECQuery(QStringLiteral("DELETE FROM ") + fTBname, true, true);
    // Removing the row restarts the numbering. It is committed separately from the DELETE above.
    if (TableExist(QStringLiteral("sqlite_sequence")))
        EXECQuery(QStringLiteral("delete from sqlite_sequence where name = ") + SQLQuote(fTBname), true,
                  true);
}

void TDBSQLite::ActivateIndex(const QString& fIndexName, bool fOnOff, const QString& fTable,
                              const QString& ffield) {
    // The table and field are needed only to create an index, so a drop passes with both left
    // empty.
    if (!IsPlainIdentifier(fIndexName) ||
        (fOnOff && (!IsPlainIdentifier(fTable) || !IsPlainIdentifier(ffield)))) {
        traceError(QStringLiteral("ActivateIndex"), QStringLiteral("not a name: ") + fIndexName);
        return;
    }
    // SQLite cannot switch an index off, so off drops it and on builds it again; the IF clauses
    // let either call be repeated without an error.
    if (fOnOff)
        EXECQuery(QStringLiteral("CREATE INDEX IF NOT EXISTS ") + fIndexName + QStringLiteral(" ON ") +
                      fTable + QLatin1Char('(') + ffield + QLatin1Char(')'),
                  true, true);
    else
        EXECQuery(QStringLiteral("DROP INDEX IF EXISTS ") + fIndexName, true, true);
}
