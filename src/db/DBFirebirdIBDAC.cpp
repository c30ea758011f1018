/*
 * Implements the Firebird connection: opening, creating and dropping databases, reading the system
 * catalogue, maintaining indexes, generators and triggers, and managing event listeners. Connect
 * checks the path and password, opens the attachment and restarts the listeners; DisConnect first
 * releases whatever depends on the attachment and then closes it. The side readers and the scan
 * lock are made on first use from the connected path and last until that release. Catalogue
 * queries share the one dataset given by aDataset, so running one replaces the SQL and rows it
 * held. Names that have to be written into the SQL text are checked with IsPlainIdentifier first,
 * while values and catalogue lookups are bound as parameters.
 */
#include "DBFirebirdIBDAC.h"

#include "DBEventAlerter.h"
#include "FirebirdDriver.h"
#include "FirebirdRoot.h"
#include "LogDebug.h"
#include "ScanLock.h"
#include "SideReader.h"
#include "Translate.h"
#include "UserMessages.h"

#include <QDate>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>

using quorvel::db::IsPlainIdentifier;

// A null Conn means disconnected. ConnectedPath is the path that was really opened, so a later
// change of DBFileName does not redirect the side attachments or the scan lock.
struct TDBFirebirdIBDAC::TImpl {
    std::unique_ptr<quorvel::db::fb::TConnection> Conn;
    QString ConnectedPath;
    std::unique_ptr<TDBQuery> EventQuery;
    std::unique_ptr<quorvel::db::TSideReader> Side;
    std::unique_ptr<quorvel::db::TSideReader> SideRows;
    std::unique_ptr<quorvel::db::TScanLock> ScanLock;
    int ScanLockTakes = 0; // takes not released yet
};

TDBFirebirdIBDAC::TDBFirebirdIBDAC() : d(std::make_unique<TImpl>()) {
    QString err;
    // A failure here is only traced; the object is still built, and trouble shows up when a
    // database is opened.
    if (!quorvel::EnsureFirebirdRoot(&err))
        quorvel::DebugTrace(err);
    aDataset()->SetSQL(QStringLiteral("SELECT * FROM TITLES"));
}

TDBFirebirdIBDAC::~TDBFirebirdIBDAC() {
    // Closing comes first, while the listeners can still be stopped through the connection. They
    // are then detached, since a listener belongs to its own QObject parent and may outlive this
    // object.
    DisConnect();
    for (TDBEventAlerter* a : std::vector<TDBEventAlerter*>(oAlerters))
        a->detachFromConnection();
}

quorvel::db::IDriver* TDBFirebirdIBDAC::Driver() {
    return d->Conn.get();
}

bool TDBFirebirdIBDAC::IsRemotePath(const QString& fPath) {
    return quorvel::db::IsServerPath(fPath);
}

QString TDBFirebirdIBDAC::PasswordFor(const QString& fPath) const {
    const QString server = quorvel::db::ServerOf(fPath);
    // Both sides are compared in normal form: a setting of SRV matches srv:/data/a.fdb because
    // both become srv/3050. A local path has no server and gets an empty password, as does a
    // server other than the one in the settings.
    if (server.isEmpty() || server != quorvel::db::NormalServer(PasswordServer))
        return QString();
    return Password;
}

namespace {
// The texts of the server messages in French.
void registerServerTexts() {
    static std::once_flag once;
    // Registered once per process, on the first server message; callers do this before asking for
    // the translation.
    std::call_once(once, [] {
        quorvel::AddFrenchTexts({
            {"The password of the settings is for the server %1, not for %2",
             "Le mot de passe des réglages est celui du serveur %1, pas de %2"},
            {"The library %1 is on the server %2: give the user name and password for it in the settings "
             "(database//user, database//password, database//server)",
             "La bibliothèque %1 est sur le serveur %2 : indiquez son nom d'utilisateur et son mot de passe "
             "dans les réglages (database//user, database//password, database//server)"},
            {"The server %1 does not answer (is it running?): %2",
             "Le serveur %1 ne répond pas (est-il démarré ?) : %2"},
        });
    });
}

// Why a server library cannot be used without its password, or empty.
QString missingPassword(const TDBFirebirdIBDAC& fDB, const QString& fPath) {
    if (!TDBFirebirdIBDAC::IsRemotePath(fPath) || !fDB.PasswordFor(fPath).isEmpty())
        return QString();
    registerServerTexts();
    const QString server = quorvel::db::ServerOf(fPath);
    // With a password and a server both set, the mismatch is named. If either is empty, the
    // general message asks for the settings instead.
    if (!fDB.Password.isEmpty() && !fDB.PasswordServer.isEmpty())
        return quorvel::TrText("The password of the settings is for the server %1, not for %2")
            .arg(quorvel::db::NormalServer(fDB.PasswordServer), server);
    // Both values go into a single arg call, so a percent sequence inside the path is not mistaken
    // for a placeholder.
    return quorvel::TrText("The library %1 is on the server %2: give the user name and password for it in the "
                           "settings (database//user, database//password, database//server)")
        .arg(fPath, server);
}

// The server's reason, with a plain word when the server cannot be reached.
QString connectError(const QString& fPath, const QString& fError) {
    // Recognised by the wording of Firebird's own message, in any letter case; other errors pass
    // through unchanged.
    if (TDBFirebirdIBDAC::IsRemotePath(fPath) &&
        fError.contains(QStringLiteral("network request"), Qt::CaseInsensitive)) {
        registerServerTexts();
        return quorvel::TrText("The server %1 does not answer (is it running?): %2")
            .arg(quorvel::db::ServerOf(fPath), fError);
    }
    return fError;
}
} // namespace

// Works on a file name rather than on the open connection, logging in as SYSDBA when no user name
// is set. On failure the reason is kept in oLastError and traced.
bool TDBFirebirdIBDAC::SetForcedWrites(const QString& fFileName, bool fOn) {
    QString err;
    if (quorvel::db::fb::TConnection::SetForcedWrites(
            fFileName, UserName.isEmpty() ? QStringLiteral("SYSDBA") : UserName, PasswordFor(fFileName), fOn, err))
        return true;
    oLastError = err;
    traceError(QStringLiteral("SetForcedWrites"), err);
    return false;
}

bool TDBFirebirdIBDAC::CreateDatabase(const QString& fFileName, QString* fError, bool fForcedWrites) {
    QString err;
    const bool remote = IsRemotePath(fFileName);
    // Only a local file can be tested for existence here; for a server path the server itself has
    // to refuse. Success returns at once, leaving fError and oLastError untouched and opening no
    // connection in this object.
    if (!remote && QFileInfo::exists(fFileName))
        err = QStringLiteral("The file exists: ") + fFileName;
    else if (remote && !missingPassword(*this, fFileName).isEmpty())
        err = missingPassword(*this, fFileName);
    else if (quorvel::db::fb::TConnection::CreateDatabase(
                 fFileName, UserName.isEmpty() ? QStringLiteral("SYSDBA") : UserName, PasswordFor(fFileName),
                 err, remote ? ConnectTimeout : 0, fForcedWrites))
        return true;
    else
        err = connectError(fFileName, err);
    oLastError = err;
    quorvel::DebugTrace(QStringLiteral("CreateDatabase: ") + err);
    if (fError)
        *fError = err;
    return false;
}

bool TDBFirebirdIBDAC::GetConnected() {
    // Tells whether an attachment object is held; the server is not asked whether it still
    // answers.
    return d->Conn != nullptr;
}

bool TDBFirebirdIBDAC::Connect() {
    // Reconnecting closes the old attachment first, so a failed attempt leaves the object
    // disconnected rather than on the previous database.
    if (GetConnected())
        DisConnect();
    const QString message = QStringLiteral("Cannot Connect to %1").arg(DBFileName);
    Local = !IsRemotePath(DBFileName);
    oLastMissing = false;
    // Tested before opening, so a missing local library is reported as missing through
    // oLastMissing.
    if (Local && (DBFileName.isEmpty() || !QFileInfo::exists(DBFileName))) {
        oLastMissing = true;
        quorvel::ShowError(message);
        return false;
    }
    // Embedded connections need no password and are sent none. A server is
    // sent only the password the user gave in the settings for that server:
    // without one, nothing is sent (no password of this machine's own
    // server, nor a try without one).
    oLastError = missingPassword(*this, DBFileName);
    if (!oLastError.isEmpty()) {
        quorvel::DebugTrace(message + QStringLiteral(": ") + oLastError);
        quorvel::ShowError(message + QLatin1Char('\r') + oLastError);
        return false;
    }
    QString err;
    // The page cache is sized only for local files: PageBuffers when positive, otherwise a size
    // derived from the file. A server gets 0 pages here, and it alone gets the connect timeout.
    const int pages = !Local            ? 0
                      : PageBuffers > 0 ? PageBuffers
                                        : CachePagesFor(QFileInfo(DBFileName).size());
    d->Conn = quorvel::db::fb::TConnection::Open(
        DBFileName, UserName.isEmpty() ? QStringLiteral("SYSDBA") : UserName, PasswordFor(DBFileName),
        UseUnicode, err, pages, Local ? 0 : ConnectTimeout, &oLastMissing);
    if (!d->Conn) {
        // A server's library: the server's own words (never the password,
        // which it does not echo).
        oLastError = connectError(DBFileName, err);
        quorvel::DebugTrace(message + QStringLiteral(": ") + oLastError);
        // For a local file the user sees the short message only; the engine's reason goes to the
        // trace and oLastError.
        quorvel::ShowError(Local ? message : message + QLatin1Char('\r') + oLastError);
        return false;
    }
    d->ConnectedPath = DBFileName;
    // Listeners with automatic registration follow the connection.
    for (TDBEventAlerter* a : oAlerters)
        if (a->AutoRegister() && !a->Events().isEmpty())
            a->Start();
    return true;
}

bool TDBFirebirdIBDAC::DropDatabase() {
    if (!d->Conn)
        return false;
    // Firebird refuses to drop a database that other attachments are using, so the side readers
    // and the scan lock have to go first.
    releaseAttachmentUsers();
    QString err;
    const bool ok = d->Conn->Drop(err);
    if (!ok)
        traceError(QStringLiteral("DropDatabase"), err);
    // Runs after a failed drop too, so the object ends up disconnected either way.
    DisConnect();
    return ok;
}

// Must run before the attachment closes: listeners, prepared statements and the event query hang
// on it, and the side objects are attachments to the same database. It may run twice in a row, as
// in DropDatabase, because stopping and resetting again changes nothing.
void TDBFirebirdIBDAC::releaseAttachmentUsers() {
    for (TDBEventAlerter* a : oAlerters)
        a->Stop();
    d->EventQuery.reset();
    d->Side.reset();
    d->SideRows.reset();
    d->ScanLock.reset();
    ReleaseStatements();
}

void TDBFirebirdIBDAC::DisConnect() {
    releaseAttachmentUsers();
    // Dropping the lock ends all outstanding takes, so a late ReleaseScanLock finds zero and does
    // nothing.
    d->ScanLockTakes = 0;
    if (d->Conn)
        d->Conn->Close();
    d->Conn.reset();
    d->ConnectedPath.clear();
}

namespace {
// In pages and shared by all connections of the process; atomic because connections may be opened
// on different threads.
std::atomic<int> gCacheCeiling{16384};
}

// The floor equals the minimum used in CachePagesFor; a lower ceiling would give std::clamp a
// reversed range, which is undefined. Attachments already open keep their cache.
void TDBFirebirdIBDAC::SetCacheCeiling(int fPages) { gCacheCeiling = std::max(2048, fPages); }

int TDBFirebirdIBDAC::CachePagesFor(qint64 fBytes) {
    constexpr qint64 kPage = 16384, kMin = 2048;
    // One cache page for each 16 KiB of file, plus 512 spare. A 100 MiB file gives 6400 + 512 =
    // 6912 pages; a 1 MiB file gives 576 and is raised to 2048. With the default ceiling, growth
    // stops at 248 MiB.
    return int(std::clamp(fBytes / kPage + 512, kMin, qint64(gCacheCeiling.load())));
}

quorvel::db::TSideReader* TDBFirebirdIBDAC::SideReader() {
    return sideAttachment(d->Side);
}

quorvel::db::TSideReader* TDBFirebirdIBDAC::SideRowReader() {
    return sideAttachment(d->SideRows);
}

// Returns null when disconnected or in a write batch, so callers need a way to read without it.
// The reader stays owned here: the pointer must not be deleted, nor kept past DisConnect. A batch
// hides an existing reader but does not destroy it.
quorvel::db::TSideReader* TDBFirebirdIBDAC::sideAttachment(std::unique_ptr<quorvel::db::TSideReader>& fSide) {
    // In a write batch this connection's writes are not committed yet: another
    // attachment would not see them.
    if (!d->Conn || d->Conn->Batch())
        return nullptr;
    // With the default page cache: one the size of this attachment's would
    // keep the same pages in memory twice, and reads no faster.
    if (!fSide)
        fSide = std::make_unique<quorvel::db::TSideReader>(
            d->ConnectedPath, UserName.isEmpty() ? QStringLiteral("SYSDBA") : UserName,
            PasswordFor(d->ConnectedPath), UseUnicode);
    return fSide.get();
}

// Returns 0 when the lock is held, 1 when someone else has it, and -1 on failure or without a
// connection. Only a result of 0 needs a matching ReleaseScanLock.
int TDBFirebirdIBDAC::TryTakeScanLock(QString* fError) {
    if (!d->Conn) {
        if (fError)
            *fError = QStringLiteral("not connected");
        return -1;
    }
    // A nested take only counts up: after two takes the first release leaves the lock held and the
    // second frees it.
    if (d->ScanLock && d->ScanLock->Held()) {
        ++d->ScanLockTakes;
        return 0;
    }
    if (!d->ScanLock)
        d->ScanLock = std::make_unique<quorvel::db::TScanLock>(
            d->ConnectedPath, UserName.isEmpty() ? QStringLiteral("SYSDBA") : UserName,
            PasswordFor(d->ConnectedPath), UseUnicode);
    switch (d->ScanLock->TryTake(fError)) {
    case quorvel::db::TScanLockState::Held:
        // The count restarts at one, because takes counted on a lock that is no longer held mean
        // nothing.
        d->ScanLockTakes = 1;
        return 0;
    case quorvel::db::TScanLockState::Busy:
        return 1;
    case quorvel::db::TScanLockState::Failed:
        break;
    }
    return -1;
}

void TDBFirebirdIBDAC::ReleaseScanLock() {
    // Surplus releases are ignored, so the count cannot go below zero. The lock object is kept
    // after the release for the next take.
    if (d->ScanLockTakes > 0 && --d->ScanLockTakes == 0 && d->ScanLock)
        d->ScanLock->Release();
}

void TDBFirebirdIBDAC::XMLConnect() {
    ReadConnectionXML();
}

QString TDBFirebirdIBDAC::ConnectedDatabaseName() {
    return GetConnected() ? d->ConnectedPath : QString();
}

// ---- literals -------------------------------------------------------------------

QString TDBFirebirdIBDAC::SQLTRUE() {
    return QStringLiteral("1");
}
QString TDBFirebirdIBDAC::SQLFALSE() {
    return QStringLiteral("0");
}
QString TDBFirebirdIBDAC::SQLBool(bool fbool) {
    return fbool ? SQLTRUE() : SQLFALSE();
}

QString TDBFirebirdIBDAC::SQLDate(double fdate) {
    // Zero, -700000, NaN and the infinities all give NULL instead of a date; the finite test also
    // keeps the conversion to an integer defined.
    if (fdate == 0.0 || fdate == -700000.0 || !std::isfinite(fdate))
        return QStringLiteral("NULL");
    // Day 0 is 1899-12-30 and the fraction, the time of day, is dropped: 45292.75 becomes
    // 2024-01-01.
    const QDate date = QDate(1899, 12, 30).addDays(qint64(std::floor(fdate)));
    return SQLQuote(date.toString(QStringLiteral("yyyy-MM-dd")));
}

// ---- catalogue --------------------------------------------------------------------

namespace {
// Catalogue names are CHAR columns, blank-padded.
void fillTrimmed(TDBDataset* fDs, QStringList& fList) {
    // Appends to the list without clearing it; whether old entries stay is up to the caller.
    for (fDs->First(); !fDs->Eof(); fDs->Next())
        fList.append(fDs->Fields(0).AsString().trimmed());
}
} // namespace

// Runs a catalogue query whose first column is a name and appends the names to fList. False means
// the query failed; finding no rows is still a success.
bool TDBFirebirdIBDAC::catalogueNames(const QString& fSQL, const QString& fTable, const QString& fCaller,
                                      QStringList& fList) {
    TDBDataset* ds = aDataset();
    ds->SetSQL(fSQL);
    // Firebird stores unquoted names in upper case, so titles is looked up as TITLES. A table
    // created with a quoted mixed-case name is therefore not found.
    ds->SetParam(QStringLiteral("TBNAME"), fTable.trimmed().toUpper());
    QString err;
    if (ds->Open(&err))
        fillTrimmed(ds, fList);
    else
        traceError(fCaller, err);
    ds->Close();
    return err.isEmpty();
}

// Views are listed in RDB$RELATIONS as well, so a view of that name also counts as existing.
bool TDBFirebirdIBDAC::TableExist(const QString& fTableName) {
    return SelectFirstValue(
               QStringLiteral(
                   "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = :TBNAME"),
               {fTableName.trimmed().toUpper()})
        .isValid();
}

// Gives the columns in their declared order. A failed query is only traced, so the caller sees the
// same result as for an unknown table: nothing added.
void TDBFirebirdIBDAC::ListFields(QStringList& aList, const QString& fTBname, bool fClear) {
    if (fClear)
        aList.clear();
    catalogueNames(
        QStringLiteral("SELECT B.RDB$FIELD_NAME FROM RDB$RELATIONS A INNER JOIN RDB$RELATION_FIELDS B ON "
                       "(A.RDB$RELATION_NAME=B.RDB$RELATION_NAME) WHERE (A.RDB$RELATION_NAME = :TBNAME) "
                       "ORDER BY B.RDB$FIELD_POSITION"),
        fTBname, QStringLiteral("ListFields"), aList);
}

// Reads the whole column list on each call, so callers testing many columns of one table do better
// with a single ListFields. A failed lookup also reads as false.
bool TDBFirebirdIBDAC::FieldExist(const QString& fTableName, const QString& FFieldName) {
    QStringList fields;
    ListFields(fields, fTableName, true);
    return fields.contains(FFieldName.trimmed(), Qt::CaseInsensitive);
}

// Lists plain indexes only: unique ones, which include those behind primary keys, and those
// backing foreign keys are left out. Inactive indexes are included.
void TDBFirebirdIBDAC::ListIdexes(QStringList& aList, const QString& fTBname, bool fClear) {
    if (fClear)
        aList.clear();
    catalogueNames(
        QStringLiteral("SELECT RDB$INDEX_NAME FROM RDB$INDICES WHERE (RDB$RELATION_NAME = :TBNAME) AND "
                       "(RDB$UNIQUE_FLAG = 0 OR RDB$UNIQUE_FLAG IS NULL) AND (RDB$FOREIGN_KEY IS NULL) "
                       "ORDER BY RDB$INDEX_NAME"),
        fTBname, QStringLiteral("ListIdexes"), aList);
}

// Returns the key columns in key order joined by semicolons, so a key on ID and LANG gives
// ID;LANG. The result is empty both for a table without a primary key and after a failed query.
QString TDBFirebirdIBDAC::PrimaryKeyFieldsName(const QString& fTBname) {
    TDBDataset* ds = aDataset();
    ds->SetSQL(
        QStringLiteral("SELECT c.RDB$CONSTRAINT_NAME, s.RDB$FIELD_NAME FROM RDB$RELATION_CONSTRAINTS c "
                       "INNER JOIN RDB$INDICES i ON c.RDB$INDEX_NAME = i.RDB$INDEX_NAME "
                       "INNER JOIN RDB$INDEX_SEGMENTS s ON i.RDB$INDEX_NAME = s.RDB$INDEX_NAME "
                       "WHERE (c.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY') AND (c.RDB$RELATION_NAME = :TBNAME) "
                       "ORDER BY s.RDB$FIELD_POSITION"));
    ds->SetParam(QStringLiteral("TBNAME"), fTBname.trimmed().toUpper());
    QStringList keys;
    QString err;
    if (ds->Open(&err)) {
        for (ds->First(); !ds->Eof(); ds->Next())
            keys.append(ds->FieldByName(QStringLiteral("RDB$FIELD_NAME")).AsString().trimmed());
    } else {
        traceError(QStringLiteral("PrimaryKeyFieldsName"), err);
    }
    ds->Close();
    return keys.join(QLatin1Char(';'));
}

void TDBFirebirdIBDAC::Catalog(QStringList& aList, const TDBObjectSet& fShow) {
    aList.clear();
    QStringList kinds;
    // Tables and views share one catalogue table; only views have RDB$VIEW_BLR. COALESCE is needed
    // because a NULL flag would satisfy neither comparison and the relation would vanish from the
    // list.
    if (fShow.contains(TDBTablesObject::catdbTable))
        kinds.append(QStringLiteral("(COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NULL)"));
    if (fShow.contains(TDBTablesObject::catdbView))
        kinds.append(QStringLiteral("(COALESCE(RDB$SYSTEM_FLAG, 0) = 0 AND RDB$VIEW_BLR IS NOT NULL)"));
    if (fShow.contains(TDBTablesObject::catdbSystemTable))
        kinds.append(QStringLiteral("(COALESCE(RDB$SYSTEM_FLAG, 0) <> 0)"));
    // Without a condition the WHERE would be left empty and the SQL invalid, so an empty selection
    // gives an empty list.
    if (kinds.isEmpty())
        return;
    TDBDataset* ds = aDataset();
    ds->SetSQL(QStringLiteral("SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE ") +
               kinds.join(QStringLiteral(" OR ")) + QStringLiteral(" ORDER BY RDB$RELATION_NAME"));
    QString err;
    if (ds->Open(&err))
        fillTrimmed(ds, aList);
    else
        traceError(QStringLiteral("Catalog"), err);
    ds->Close();
}

// ---- generators, tables, indexes, triggers ----------------------------------------

qint64 TDBFirebirdIBDAC::GetNextGenaratorValue(const QString& fGenName) {
    // An identifier cannot be bound as a parameter, so the name goes into the SQL text and has to
    // be checked first.
    if (!IsPlainIdentifier(fGenName)) {
        traceError(QStringLiteral("GetNextGenaratorValue"),
                   QStringLiteral("not a generator name: ") + fGenName);
        return -1;
    }
    // Reading the value advances the generator, and a rollback does not give the number back, so
    // gaps are normal. No value gives -1.
    const QVariant v = SelectFirstValue(QStringLiteral("SELECT NEXT VALUE FOR ") + fGenName +
                                        QStringLiteral(" FROM RDB$DATABASE"));
    return v.isValid() ? v.toLongLong() : -1;
}

void TDBFirebirdIBDAC::ResetGenerator(const QString& fGenName, qint64 Value) {
    if (!IsPlainIdentifier(fGenName)) {
        traceError(QStringLiteral("ResetGenerator"), QStringLiteral("not a generator name: ") + fGenName);
        return;
    }
    EXECQuery(QStringLiteral("ALTER SEQUENCE ") + fGenName + QStringLiteral(" RESTART WITH ") +
                  QString::number(Value),
              true, true);
    // A sequence change takes effect at commit, so it is committed here and not left to the
    // caller.
    CommitQuery();
}

// Deletes row by row through a plain DELETE, so delete triggers fire and foreign keys are
// enforced. An empty generator name leaves the numbering alone.
void TDBFirebirdIBDAC::EmptyTable(const QString& fTBname, const QString& fGenaratorName) {
    if (!IsPlainIdentifier(fTBname)) {
        traceError(QStringLiteral("EmptyTable"), QStringLiteral("not a table name: ") + fTBname);
        return;
    }
    EXECQuery(QStringLiteral("DELETE FROM ") + fTBname, true, true);
    if (!fGenaratorName.isEmpty())
        ResetGenerator(fGenaratorName, 0);
}

// Activating rebuilds the index, which takes time on a large table. Firebird does not allow
// indexes that back a primary, unique or foreign key to be switched off. The two unnamed arguments
// are ignored.
void TDBFirebirdIBDAC::ActivateIndex(const QString& fIndexName, bool fOnOff, const QString&, const QString&) {
    if (!IsPlainIdentifier(fIndexName)) {
        traceError(QStringLiteral("ActivateIndex"), QStringLiteral("not an index name: ") + fIndexName);
        return;
    }
    EXECQuery(QStringLiteral("ALTER INDEX ") + fIndexName + QLatin1Char(' ') +
                  (fOnOff ? QStringLiteral("ACTIVE") : QStringLiteral("INACTIVE")),
              true, true);
}

void TDBFirebirdIBDAC::SetWriteBatch(bool fOn) {
    if (!d->Conn)
        return;
    QString err;
    // The statement cache follows the batch: repeated writes reuse their prepared statements while
    // it is on. Both calls need an open connection, hence the early return.
    setStatementCache(fOn);
    d->Conn->SetBatch(fOn, err);
    if (!err.isEmpty())
        traceError(QStringLiteral("SetWriteBatch"), err);
}

bool TDBFirebirdIBDAC::FlushWriteBatch() {
    if (!d->Conn)
        return false;
    QString err;
    // Statements run thousands of times hold on to memory in the engine:
    // they are prepared again after each commit of the batch.
    setStatementCache(false);
    // Switching the cache off and on again is what drops the prepared statements; it is left on
    // for the writes that follow.
    setStatementCache(true);
    if (d->Conn->FlushBatch(err))
        return true;
    traceError(QStringLiteral("FlushWriteBatch"), err);
    return false;
}

bool TDBFirebirdIBDAC::UpdateIndexStatistics(const QString& fTable) {
    // An index's selectivity is counted when it is built and otherwise only on
    // request: an index made on an empty table and filled later would look
    // perfectly selective or useless to the optimiser and send it to full scans.
    if (!GetConnected())
        return false;
    QStringList names;
    // An empty table name selects all active user indexes. The CAST gives the parameter a definite
    // type for the comparison with the empty string. The names are collected and the dataset
    // closed before the loop runs any statement.
    bool ok = catalogueNames(
        QStringLiteral("SELECT RDB$INDEX_NAME FROM RDB$INDICES WHERE COALESCE(RDB$SYSTEM_FLAG, 0) = 0 "
                       "AND COALESCE(RDB$INDEX_INACTIVE, 0) = 0 AND (CAST(:TBNAME AS VARCHAR(63)) = '' "
                       "OR RDB$RELATION_NAME = :TBNAME) ORDER BY RDB$INDEX_NAME"),
        fTable, QStringLiteral("UpdateIndexStatistics"), names);
    // EXECQuery stands to the left of the && so that one failure does not stop the remaining
    // indexes from being updated. Names that are not plain identifiers are skipped without
    // affecting the result.
    for (const QString& name : std::as_const(names))
        if (IsPlainIdentifier(name))
            ok = EXECQuery(QStringLiteral("SET STATISTICS INDEX ") + name, true, true) && ok;
    return ok;
}

// The state is stored in the database, so it applies to all connections and lasts until switched
// back; a caller that turns a trigger off has to turn it on again, even after an error.
void TDBFirebirdIBDAC::OnOffTrigger(const QString& fTriggerName, bool fStatus) {
    if (!IsPlainIdentifier(fTriggerName)) {
        traceError(QStringLiteral("OnOffTrigger"), QStringLiteral("not a trigger name: ") + fTriggerName);
        return;
    }
    EXECQuery(QStringLiteral("ALTER TRIGGER ") + fTriggerName +
                  (fStatus ? QStringLiteral(" ACTIVE") : QStringLiteral(" INACTIVE")),
              true, true);
}

// ---- events ---------------------------------------------------------------------------

void TDBFirebirdIBDAC::GenerateEvent(const QString& fEventname) {
    if (!GetConnected() || !IsPlainIdentifier(StoreProc))
        return;
    // Prepared once and reused until releaseAttachmentUsers drops it, so a change of StoreProc
    // takes effect only after that.
    if (!d->EventQuery) {
        d->EventQuery = CreateQuery(nullptr, true);
        d->EventQuery->SetSQL(QStringLiteral("EXECUTE PROCEDURE ") + StoreProc +
                              QStringLiteral("(:EVENTNAME)"));
    }
    d->EventQuery->SetParam(QStringLiteral("EVENTNAME"), fEventname.left(70));
    // Firebird delivers events only when the posting transaction commits, so without the automatic
    // commit listeners would hear nothing yet.
    d->EventQuery->SetAutoCommit(true);
    QString err;
    if (!d->EventQuery->Execute(&err))
        traceError(QStringLiteral("GenerateEvent"), err);
}

// The constructor adds the alerter to oAlerters. It is owned by Aowner, or by the caller when that
// is null, and listens to nothing until it has event names and is started.
TDBEventAlerter* TDBFirebirdIBDAC::CreateEventAlerter(QObject* Aowner) {
    auto* a = new TDBEventAlerter(this, Aowner);
    a->SetAutoRegister(true);
    return a;
}

void TDBFirebirdIBDAC::SetEventProc(TDBEventAlerter* fAlerter, const TMyAlertEvent& fproc,
                                    const QString& fEventname) {
    if (!fAlerter)
        return;
    // Stopped before names and handler are exchanged, so deliveries for the old names never reach
    // the new handler.
    fAlerter->Stop();
    fAlerter->SetOnEvent(TMyAlertEvent());
    // Names are separated by semicolons and empty parts are skipped: A;;B gives two events.
    fAlerter->SetEvents(fEventname.split(QLatin1Char(';'), Qt::SkipEmptyParts));
    fAlerter->SetAutoRegister(true);
    fAlerter->SetOnEvent(fproc);
    // Failing here is normal while disconnected: names and handler stay set, and the next
    // successful Connect starts the listener.
    if (!fAlerter->Start())
        quorvel::DebugTrace(QStringLiteral("Event listener not started: ") + fEventname);
}

// Adds one name as it stands; unlike SetEventProc it does not split at semicolons.
void TDBFirebirdIBDAC::AddEventName(TDBEventAlerter* fAlerter, const QString& fEventname, bool fClearList) {
    if (!fAlerter)
        return;
    // The names are fixed into the registration at Start, so a running listener has to be
    // restarted to hear the new one. A stopped listener stays stopped.
    const bool wasActive = fAlerter->Active();
    if (fClearList)
        fAlerter->ClearEvents();
    fAlerter->AddEvent(fEventname);
    if (wasActive)
        fAlerter->Start();
}
