/*
 * Implements the part of a database connection that does not depend on the server: result sets,
 * statements, parameters, a cache of prepared statements and the connection settings.
 * Server-specific calls throw through NotImplemented until a derived class overrides them, and
 * Driver() supplies the access to the client library. Result sets and statements carry a back
 * pointer to their connection, and methods that work on one passed in test it with Owns. Overloads
 * without a statement use the current one from GetQuery, so they share its SQL and parameters.
 * Errors go to the trace, and callers learn of them from the return value where there is one.
 */
#include "DBObjectRoot.h"

#include "DBDriver.h"
#include "LogDebug.h"
#include "UserMessages.h"
#include "XMLIO.h"

#include <QDate>
#include <QElapsedTimer>
#include <QFileInfo>

#include <stdexcept>

// The generic result set and the built-in statement are entered in the live lists like those
// handed out later, so ReleaseStatements and the destructor reach them too.
TDBObjectRoot::TDBObjectRoot() {
    oDataset.reset(new TDBDataset(this));
    oLiveDatasets.push_back(oDataset.get());
    oOwnQuery.reset(new TDBQuery(this));
    oLiveQueries.push_back(oOwnQuery.get());
    oQuery = oOwnQuery.get();
}

// The derived class is already destroyed at this point, so a virtual call from here would run this
// class's version, which may throw.
TDBObjectRoot::~TDBObjectRoot() {
    // Result sets and statements that outlive this object forget it.
    for (TDBDataset* d : oLiveDatasets)
        d->oDB = nullptr;
    // Unprepare comes before the back pointer is cleared, while the statement still knows its
    // connection.
    for (TDBQuery* q : oLiveQueries) {
        q->Unprepare();
        q->oDB = nullptr;
    }
    // Freed last: their back pointers are null by now, like those of the result sets and
    // statements that callers still own.
    oDataset.reset();
    oOwnQuery.reset();
}

// Throws std::logic_error, for example "abstract call: Catalog". Because it does not come back,
// the value-returning methods below need no return statement after it.
void TDBObjectRoot::NotImplemented(const char* fOperation) {
    throw std::logic_error(std::string("abstract call: ") + fOperation);
}

void TDBObjectRoot::traceError(const QString& fWhere, const QString& fError) const {
    quorvel::DebugTrace(fWhere + QStringLiteral(": ") + fError);
}

// False for null, for an object of another connection and for one whose connection is gone, since
// its oDB is then null. Callers use it as their null check as well.
bool TDBObjectRoot::Owns(const TDBDataset* fDataset) const {
    return fDataset && fDataset->oDB == this;
}
bool TDBObjectRoot::Owns(const TDBQuery* fQuery) const {
    return fQuery && fQuery->oDB == this;
}

// An idle prepared statement, owned by the cache until takeStatement moves it out.
struct TDBObjectRoot::TCachedStatement {
    QString Key;
    std::unique_ptr<quorvel::db::IStatement> Stmt;
};

namespace {
constexpr size_t kStatementCacheSize = 48;

// The prefix keeps a statement prepared for writing apart from one with the same text prepared for
// reading: the same SQL gives the two keys "W:..." and "R:...".
QString statementKey(bool fWrite, const QString& fPositional) {
    return (fWrite ? QStringLiteral("W:") : QStringLiteral("R:")) + fPositional;
}
} // namespace

// Moves a matching statement out of the cache, so two users never hold the same one. Null means
// the cache is off or has no match, and the caller has to prepare the text itself. A statement
// goes back through keepStatement under the same fWrite and text.
std::unique_ptr<quorvel::db::IStatement> TDBObjectRoot::takeStatement(bool fWrite,
                                                                      const QString& fPositional) {
    if (!oCacheStatements)
        return nullptr;
    const QString key = statementKey(fWrite, fPositional);
    for (auto it = oStatementCache.begin(); it != oStatementCache.end(); ++it)
        if (it->Key == key) {
            auto stmt = std::move(it->Stmt);
            oStatementCache.erase(it);
            return stmt;
        }
    return nullptr;
}

void TDBObjectRoot::keepStatement(bool fWrite, const QString& fPositional,
                                  std::unique_ptr<quorvel::db::IStatement> fStmt) {
    // When the cache is off, fStmt is destroyed on return instead of being kept.
    if (!oCacheStatements || !fStmt)
        return;
    // The cursor is closed before the statement is stored, so an idle entry does not keep a result
    // open and the next taker can execute it.
    fStmt->CloseCursor();
    oStatementCache.push_back({statementKey(fWrite, fPositional), std::move(fStmt)});
    // Entries are appended when given back and removed when taken, so the front is the one kept
    // longest ago. With 48 entries stored, keeping one more makes 49 and drops the front.
    if (oStatementCache.size() > kStatementCacheSize)
        oStatementCache.erase(oStatementCache.begin()); // the least recently kept
}

// Switching the cache off also destroys what it holds; switching it on leaves existing entries in
// place.
void TDBObjectRoot::setStatementCache(bool fOn) {
    oCacheStatements = fOn;
    if (!fOn)
        oStatementCache.clear();
}

void TDBObjectRoot::ReleaseStatements() {
    // The cache goes off first, so a statement handed to keepStatement during the loops below is
    // destroyed rather than stored again. It stays off until setStatementCache(true) is called.
    setStatementCache(false);
    for (TDBDataset* d : oLiveDatasets) {
        d->Close();
        d->ReleasePrepared();
    }
    for (TDBQuery* q : oLiveQueries)
        q->Unprepare();
}

TDBQuery* TDBObjectRoot::GetQuery() {
    return oQuery;
}
// Makes fQuery the statement used by the overloads that take none. It is borrowed, not owned; null
// returns to the built-in statement.
void TDBObjectRoot::SetQuery(TDBQuery* fQuery) {
    oQuery = fQuery ? fQuery : oOwnQuery.get();
}
bool TDBObjectRoot::INIConnect() {
    NotImplemented("INIConnect");
}
void TDBObjectRoot::XMLConnect() {
    NotImplemented("XMLConnect");
}
QString TDBObjectRoot::ConnectedDatabaseName() {
    NotImplemented("ConnectedDatabaseName");
}

// ---- result sets --------------------------------------------------------------

bool TDBObjectRoot::CheckSQL(const QString& fsql, QString* fError) {
    quorvel::db::IDriver* drv = Driver();
    // This text is what the caller gets when there is no driver; otherwise it is cleared and the
    // driver's own message takes its place.
    QString err = QStringLiteral("not connected");
    if (drv) {
        err.clear();
        // Named parameters are turned into positional ones before the driver sees the text. The
        // statement is only prepared, not executed, and the result is dropped at once.
        if (drv->Prepare(quorvel::db::ParseNamedParameters(fsql).Positional, false, err))
            return true;
    }
    if (fError)
        *fError = err;
    return false;
}

// With fToOpen false only the SQL is stored. A failed open is traced and not returned, so a caller
// that depends on the rows has to check Active().
void TDBObjectRoot::PrepareDataset(TDBDataset* Fdataset, const QString& fsql, bool fToOpen) {
    if (!Owns(Fdataset))
        return;
    Fdataset->SetSQL(fsql);
    if (!fToOpen)
        return;
    QString err;
    if (!Fdataset->Open(&err))
        traceError(QStringLiteral("PrepareDataset"), err + QStringLiteral("\r") + fsql);
}

void TDBObjectRoot::PrepareDataset(TDBDataset*, const QString&, const QVariantList&) {
    NotImplemented("PrepareDataset(values)");
}

void TDBObjectRoot::PrepareDataset(TDBDataset*, const QString&, const QStringList&, const QVariantList&) {
    NotImplemented("PrepareDataset(names, values)");
}

QString TDBObjectRoot::SQLTRUE() {
    NotImplemented("SQLTRUE");
}
QString TDBObjectRoot::SQLFALSE() {
    NotImplemented("SQLFALSE");
}
QString TDBObjectRoot::SQLDate(double) {
    NotImplemented("SQLDate");
}
QString TDBObjectRoot::SQLBool(bool) {
    NotImplemented("SQLBool");
}

// Turns the date into a count of days from 30 December 1899 and leaves the formatting to
// SQLDate(double): 1 January 1900 becomes 2.0. An invalid date gives the bare word NULL, ready to
// be put into SQL text.
QString TDBObjectRoot::SQLDate(const QDate& fdate) {
    if (!fdate.isValid())
        return QStringLiteral("NULL");
    return SQLDate(double(fdate.toJulianDay() - QDate(1899, 12, 30).toJulianDay()));
}

// The QObject argument is ignored: the returned pointer is the sole owner. The live list holds a
// plain pointer, used to close the result set or to clear its back pointer.
std::unique_ptr<TDBDataset> TDBObjectRoot::CreateDataset(QObject*) {
    std::unique_ptr<TDBDataset> ds(new TDBDataset(this));
    oLiveDatasets.push_back(ds.get());
    // Options of the generic result set; the SQL text starts empty.
    ds->SetReadOnly(oDataset->ReadOnly());
    ds->SetAutoCommit(oDataset->AutoCommit());
    ds->SetWithRecCount(oDataset->WithRecCount());
    return ds;
}

// Does not close the result set and leaves its key fields set, so a later AllowEdit without key
// names still has them.
void TDBObjectRoot::DisAllowEdit(TDBDataset* Fdataset) {
    if (!Owns(Fdataset))
        return;
    Fdataset->SetUpdatingTable(QString());
    Fdataset->SetReadOnly(true);
    Fdataset->SetAutoCommit(false);
}

void TDBObjectRoot::AllowEdit(TDBDataset* Fdataset, const QString& fTBname, const QString& fKeyFieldsName) {
    if (!Owns(Fdataset))
        return;
    Fdataset->SetAutoCommit(true);
    Fdataset->SetReadOnly(false);
    // An empty key list keeps the keys set earlier, for instance by AutoUpdate, instead of
    // clearing them.
    if (!fKeyFieldsName.isEmpty())
        Fdataset->SetKeyFields(fKeyFieldsName);
    Fdataset->SetUpdatingTable(fTBname);
    if (Fdataset->SQL().trimmed().isEmpty())
        Fdataset->SetSQL(QStringLiteral("SELECT * FROM ") + fTBname);
    // A result set that is already open is not opened again, so its rows and position are left
    // alone.
    if (!Fdataset->Active()) {
        QString err;
        if (!Fdataset->Open(&err)) {
            traceError(QStringLiteral("AllowEdit"), err);
            quorvel::ShowError(Fdataset->SQL());
        }
    }
}

// The result tells whether the table has a primary key, not whether the open succeeded. Without a
// key the result set is still switched to editing, with whatever key fields it had before.
bool TDBObjectRoot::AllowEdit(TDBDataset* Fdataset, const QString& fTBname) {
    const QString keys = PrimaryKeyFieldsName(fTBname);
    AllowEdit(Fdataset, fTBname, keys);
    return !keys.isEmpty();
}

// Stores the key fields and the generator for new keys only; making the result set editable is
// left to AllowEdit.
void TDBObjectRoot::AutoUpdate(TDBDataset* Fdataset, const QString& fkeyfields,
                               const QString& fGeneratorName) {
    if (!Owns(Fdataset))
        return;
    Fdataset->SetKeyFields(fkeyfields);
    Fdataset->SetKeyGenerator(fGeneratorName);
}

bool TDBObjectRoot::ExecSQL(TDBDataset*, const QString&) {
    NotImplemented("ExecSQL");
}

// ---- statements ---------------------------------------------------------------

std::unique_ptr<TDBQuery> TDBObjectRoot::CreateQuery(QObject*, bool fAutoCommit) {
    std::unique_ptr<TDBQuery> q(new TDBQuery(this));
    // Registered so that ReleaseStatements can unprepare it and the destructor can detach it; the
    // caller owns it.
    oLiveQueries.push_back(q.get());
    q->SetAutoCommit(fAutoCommit);
    return q;
}

// Replaces the statement's SQL and commit mode and prepares it in any case. With fexec false it
// stops there, so parameters can be set before the EXECQuery overload without SQL runs it.
bool TDBObjectRoot::EXECQuery(TDBQuery* fQuery, const QString& fsql, bool fexec, bool fCommit) {
    if (!Owns(fQuery))
        return false;
    fQuery->SetSQL(fsql);
    fQuery->SetAutoCommit(fCommit);
    QString err;
    if (!fQuery->Prepare(&err) || (fexec && !fQuery->Execute(&err))) {
        traceError(QStringLiteral("EXECQuery"), err + QStringLiteral("\r") + fsql);
        return false;
    }
    return true;
}

bool TDBObjectRoot::EXECQuery(const QString& fsql, bool fexec, bool fCommit) {
    return EXECQuery(GetQuery(), fsql, fexec, fCommit);
}

// Returns seconds for preparing and executing together: 1500 ms gives 1.5. A failed statement also
// returns its time, and its error appears only in the trace.
double TDBObjectRoot::ExecQueryWithTimer(const QString& fsql) {
    QElapsedTimer t;
    t.start();
    EXECQuery(fsql, true, true);
    return double(t.elapsed()) * 0.001;
}

bool TDBObjectRoot::EXECQuery(TDBQuery* fQuery, bool fCommit) {
    if (!Owns(fQuery))
        return false;
    // Executions of a prepared statement always commit (an open write
    // transaction would otherwise hold every row of a long import).
    (void)fCommit;
    fQuery->SetAutoCommit(true);
    QString err;
    if (!fQuery->Execute(&err)) {
        traceError(QStringLiteral("EXECQuery"), err + QStringLiteral("\r") + fQuery->SQL());
        return false;
    }
    return true;
}

bool TDBObjectRoot::EXECQuery(bool fCommit) {
    return EXECQuery(GetQuery(), fCommit);
}

bool TDBObjectRoot::EXECQueryWithParameters(TDBQuery* fQuery, const QString& fsql,
                                            const QVariantList& fValues) {
    if (!Owns(fQuery))
        return false;
    // Prepares without executing, because the values can be bound only once the statement's
    // parameters are known. Values go in by position, as SetQueryParameters describes.
    if (!EXECQuery(fQuery, fsql, false, true))
        return false;
    SetQueryParameters(fQuery, fValues);
    fQuery->SetAutoCommit(true);
    QString err;
    if (!fQuery->Execute(&err)) {
        traceError(QStringLiteral("EXECQueryWithParameters"), err + QStringLiteral("\r") + fsql);
        return false;
    }
    return true;
}

bool TDBObjectRoot::EXECQueryWithParameters(const QString& fsql, const QVariantList& fValues) {
    return EXECQueryWithParameters(GetQuery(), fsql, fValues);
}

// The commit is made on the driver, so it covers everything done in that transaction, not just the
// work of fQuery, which is only tested for ownership. With no transaction open there is nothing to
// do and the result is true.
bool TDBObjectRoot::CommitQuery(TDBQuery* fQuery) {
    quorvel::db::IDriver* drv = Driver();
    if (!Owns(fQuery) || !drv)
        return false;
    QString err;
    if (drv->InTransaction(true) && !drv->Commit(true, err)) {
        traceError(QStringLiteral("CommitQuery"), err);
        return false;
    }
    return true;
}

bool TDBObjectRoot::CommitQuery() {
    return CommitQuery(GetQuery());
}

bool TDBObjectRoot::Refresh(TDBDataset* Fdataset) {
    if (!Owns(Fdataset))
        return false;
    if (!Fdataset->Refresh()) {
        traceError(QStringLiteral("Refresh"), Fdataset->SQL());
        return false;
    }
    return true;
}

// A null fDatasource is ignored, so this call cannot be used to detach a result set from its
// master.
void TDBObjectRoot::SetMasterSource(TDBDataset* Fdataset, TDBDataset* fDatasource,
                                    const QString& fMasterFields, const QString& fDetailFields) {
    if (!Owns(Fdataset) || !fDatasource)
        return;
    Fdataset->SetMaster(fDatasource, fMasterFields, fDetailFields);
}

void TDBObjectRoot::DoSort(TDBDataset*, const QString&, const QString&) {
    NotImplemented("DoSort");
}
void TDBObjectRoot::SetParameter(TDBDataset*, int, const QVariant&) {
    NotImplemented("SetParameter(index)");
}

void TDBObjectRoot::SetParameter(TDBDataset* Fdataset, const QString& ParamName, const QVariant& aValue) {
    if (Owns(Fdataset))
        Fdataset->SetParam(ParamName, aValue);
}

void TDBObjectRoot::SetQueryParameter(TDBQuery*, int, const QVariant&) {
    NotImplemented("SetQueryParameter(index)");
}

namespace {
// Decides which values are bound as NULL: invalid or null variants, and text or bytes that are
// empty or only white space. The number 0 is not blank, since its text is "0".
bool blankText(const QVariant& v) {
    if (!v.isValid() || v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        return v.toString().trimmed().isEmpty();
    case QMetaType::QByteArray:
        return v.toByteArray().trimmed().isEmpty();
    case QMetaType::QDateTime:
    case QMetaType::QDate:
    case QMetaType::QTime:
        // Dates and times are passed on without looking at their text.
        return false;
    default:
        // Other types count as blank only if they have no text and cannot be converted to a
        // number; a QVariantMap is such a case.
        return v.toString().trimmed().isEmpty() && !v.canConvert<double>();
    }
}
} // namespace

// Firebird rules: a value whose text is blank binds NULL.
void TDBObjectRoot::SetQueryParameter(TDBQuery* fQuery, const QString& ParamName, const QVariant& aValue,
                                      bool fISBlob) {
    if (!Owns(fQuery))
        return;
    const int index = fQuery->ParamIndex(ParamName);
    // An unknown name is traced and skipped; the other parameters keep their values and the caller
    // gets no result to test.
    if (index < 0) {
        traceError(QStringLiteral("SetQueryParameter"), QStringLiteral("no parameter ") + ParamName);
        return;
    }
    // A text of three spaces is bound as NULL, while " a " is passed on with its spaces, because
    // only the test trims.
    fQuery->SetParam(index, blankText(aValue) ? QVariant() : aValue, fISBlob);
}

void TDBObjectRoot::SetQueryParameter(const QString& ParamName, const QVariant& aValue, bool fISBlob) {
    SetQueryParameter(GetQuery(), ParamName, aValue, fISBlob);
}

void TDBObjectRoot::SetQueryParameterNullTest(TDBQuery* fQuery, const QString& ParamName,
                                              const QVariant& aValue, const QVariant& fNullCondition) {
    if (!Owns(fQuery))
        return;
    // fNullCondition is the value that stands for "nothing" at the caller. With 0 as the
    // condition, 0 is bound as NULL and 7 as 7.
    const bool isNull = aValue == fNullCondition || (aValue.typeId() == QMetaType::QString &&
                                                     fNullCondition.typeId() == QMetaType::QString &&
                                                     aValue.toString() == fNullCondition.toString());
    if (isNull) {
        if (fQuery->ParamIndex(ParamName) < 0)
            traceError(QStringLiteral("SetQueryParameterNullTest"),
                       QStringLiteral("no parameter ") + ParamName);
        fQuery->SetParam(ParamName, QVariant());
        return;
    }
    // A value that differs from the condition still goes through the blank test, so an empty
    // string ends up as NULL here too.
    SetQueryParameter(fQuery, ParamName, aValue, false);
}

void TDBObjectRoot::SetQueryParameterNullTest(const QString& ParamName, const QVariant& aValue,
                                              const QVariant& fNullCondition) {
    SetQueryParameterNullTest(GetQuery(), ParamName, aValue, fNullCondition);
}

// Binds the bytes as a blob without the blank test: empty or white-space content is passed on as
// it is, unlike in the QVariant overload.
void TDBObjectRoot::SetQueryParameter(TDBQuery* fQuery, const QString& ParamName, const QByteArray& Sftrm) {
    if (!Owns(fQuery))
        return;
    if (!fQuery->SetParam(ParamName, Sftrm, true))
        traceError(QStringLiteral("SetQueryParameter"), QStringLiteral("no parameter ") + ParamName);
}

void TDBObjectRoot::SetQueryParameter(const QString& ParamName, const QByteArray& Sftrm) {
    SetQueryParameter(GetQuery(), ParamName, Sftrm);
}

// Appends one line per parameter, such as "NAME <> abc", for traces and messages; fParamValues is
// not cleared first.
void TDBObjectRoot::ViewParameters(TDBQuery* fQuery, QStringList& fParamValues) {
    if (!Owns(fQuery))
        return;
    for (int i = 0; i < fQuery->ParamCount(); ++i) {
        const QString name = fQuery->ParamNames()[i];
        QString value;
        // Tested before the blob case, so for a parameter with PASSWORD in its name, in upper or
        // lower case, not even the size is shown.
        if (name.contains(QStringLiteral("PASSWORD"), Qt::CaseInsensitive))
            value = QStringLiteral("***");
        else if (fQuery->ParamIsBlob(i))
            value = QStringLiteral("(blob, %1 bytes)").arg(fQuery->Param(i).toByteArray().size());
        else
            value = fQuery->Param(i).toString();
        fParamValues.append(name + QStringLiteral(" <> ") + value);
    }
}

void TDBObjectRoot::ViewParameters(QStringList& fParamValues) {
    ViewParameters(GetQuery(), fParamValues);
}

void TDBObjectRoot::SetQueryParameters(TDBQuery* fQuery, const QVariantList& fValues) {
    if (!Owns(fQuery))
        return;
    // Binds by position and stops at the shorter list: with three parameters and two values the
    // third keeps what it had, and surplus values are ignored. Blank values become NULL, as in
    // SetQueryParameter.
    for (int i = 0; i < fQuery->ParamCount() && i < fValues.size(); ++i)
        fQuery->SetParam(i, blankText(fValues[i]) ? QVariant() : fValues[i]);
}

void TDBObjectRoot::SetQueryParameters(const QVariantList& fValues) {
    SetQueryParameters(GetQuery(), fValues);
}

// ---- catalogue and the rest ---------------------------------------------------

QString TDBObjectRoot::PrimaryKeyFieldsName(const QString&) {
    NotImplemented("PrimaryKeyFieldsName");
}
void TDBObjectRoot::Catalog(QStringList&, const TDBObjectSet&) {
    NotImplemented("Catalog");
}
bool TDBObjectRoot::TableExist(const QString&) {
    NotImplemented("TableExist");
}
bool TDBObjectRoot::FieldExist(const QString&, const QString&) {
    NotImplemented("FieldExist");
}
void TDBObjectRoot::ListFields(QStringList&, const QString&, bool) {
    NotImplemented("ListFields");
}
void TDBObjectRoot::ListIdexes(QStringList&, const QString&, bool) {
    NotImplemented("ListIdexes");
}
void TDBObjectRoot::GenerateEvent(const QString&) {
    NotImplemented("GenerateEvent");
}
void TDBObjectRoot::InitEventAlerter(TDBEventAlerter*) {
    NotImplemented("InitEventAlerter");
}
TDBEventAlerter* TDBObjectRoot::CreateEventAlerter(QObject*) {
    NotImplemented("CreateEventAlerter");
}
void TDBObjectRoot::SetEventProc(TDBEventAlerter*, const TMyAlertEvent&, const QString&) {
    NotImplemented("SetEventProc");
}
void TDBObjectRoot::AddEventName(TDBEventAlerter*, const QString&, bool) {
    NotImplemented("AddEventName");
}
qint64 TDBObjectRoot::GetNextGenaratorValue(const QString&) {
    NotImplemented("GetNextGenaratorValue");
}
void TDBObjectRoot::ResetGenerator(const QString&, qint64) {
    NotImplemented("ResetGenerator");
}
void TDBObjectRoot::OnOffTrigger(const QString&, bool) {
    NotImplemented("OnOffTrigger");
}
void TDBObjectRoot::EmptyTable(const QString&, const QString&) {
    NotImplemented("EmptyTable");
}
// Answers false instead of throwing, so callers may try it on a connection that has no such
// operation.
bool TDBObjectRoot::UpdateIndexStatistics(const QString&) {
    return false;
}

// Without an override there is no batching: switching it does nothing, and FlushWriteBatch reports
// success because nothing is held back. Callers can therefore use the pair on a connection of
// either kind.
void TDBObjectRoot::SetWriteBatch(bool) {}

bool TDBObjectRoot::FlushWriteBatch() {
    return true;
}

void TDBObjectRoot::ActivateIndex(const QString&, bool, const QString&, const QString&) {
    NotImplemented("ActivateIndex");
}
bool TDBObjectRoot::BackUpTo(const QString&, const QString&, bool) {
    NotImplemented("BackUpTo");
}
bool TDBObjectRoot::BackUpFrom(const QString&, const QString&, bool) {
    NotImplemented("BackUpFrom");
}

// Key fields, updating table and SQL, in that order, separated by carriage returns; empty for a
// result set of another connection.
QString TDBObjectRoot::MyDebug(TDBDataset* Fdataset) {
    if (!Owns(Fdataset))
        return QString();
    return Fdataset->KeyFields() + QLatin1Char('\r') + Fdataset->UpdatingTable() + QLatin1Char('\r') +
           Fdataset->SQL();
}

void TDBObjectRoot::CountRecords(TDBDataset* Fdataset, bool fCondition) {
    if (Owns(Fdataset))
        Fdataset->SetWithRecCount(fCondition);
}

void TDBObjectRoot::RestoreSQL(TDBDataset* Fdataset) {
    if (Owns(Fdataset))
        Fdataset->RestoreSQL();
}

void TDBObjectRoot::AddWhere(TDBDataset* Fdataset, const QString& fCondition) {
    if (Owns(Fdataset))
        Fdataset->AddWhere(fCondition);
}

QString TDBObjectRoot::GetOrderBy(TDBDataset* Fdataset) {
    return Owns(Fdataset) ? Fdataset->GetOrderBy() : QString();
}

void TDBObjectRoot::SetOrderBy(TDBDataset* Fdataset, const QString& Fields) {
    if (Owns(Fdataset))
        Fdataset->SetOrderBy(Fields);
}

// Same as SetOrderBy, under a second name.
void TDBObjectRoot::SortedBy(TDBDataset* fdataset, const QString& Fields) {
    SetOrderBy(fdataset, Fields);
}

QString TDBObjectRoot::DatasetSQL(TDBDataset* fdataset) {
    return Owns(fdataset) ? fdataset->SQL() : QString();
}

// ---- helpers ------------------------------------------------------------------

void TDBObjectRoot::ReadConnectionXML() {
    TXMLIO xml(AppName);
    // If the settings cannot be loaded, the fields keep the values they had.
    if (!xml.LoadFile())
        return;
    DBFileName = xml.CoreGetValue(QStringLiteral("database//filename")).trimmed();
    PasswordServer = xml.CoreGetValue(QStringLiteral("database//server")).trimmed();
    // The server is taken from the configured path when none is named. This has to happen before
    // DBFileName may be replaced by the default below, or the server would be derived from the
    // wrong name.
    if (PasswordServer.isEmpty())
        PasswordServer = quorvel::db::ServerOf(DBFileName);
    // A server path ("host:/file") cannot be tested for existence here.
    if (DBFileName.isEmpty() || (!quorvel::db::IsServerPath(DBFileName) && !QFileInfo::exists(DBFileName)))
        DBFileName = DefaultDatabaseFileName;
    UserName = xml.CoreGetValue(QStringLiteral("database//user"));
    Password = xml.CoreGetValue(QStringLiteral("database//password"));
    // Only the word True, in upper or lower case, switches this on; a missing entry or "1" gives
    // false.
    UseUnicode = xml.CoreGetValue(QStringLiteral("database//useunicode"))
                     .compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0;
}

// Appends the first column of each row to fList without clearing it. The result set must already
// be open and is left at its end, not on the row it was on.
void TDBObjectRoot::FillaList(TDBDataset* Fdataset, QStringList& fList) {
    if (!Owns(Fdataset) || !Fdataset->Active())
        return;
    for (Fdataset->First(); !Fdataset->Eof(); Fdataset->Next())
        fList.append(Fdataset->Fields(0).AsString());
}

// Runs fsql on the shared generic result set and returns the first column of the first row. An
// invalid QVariant comes back both for an error and for no rows; only the error is traced. The SQL
// of that result set is replaced and it ends up closed, so do not call this while reading from it.
QVariant TDBObjectRoot::SelectFirstValue(const QString& fsql, const QVariantList& fParams) {
    TDBDataset* ds = oDataset.get();
    ds->SetSQL(fsql);
    // The names are known only after SetSQL. Values are matched to them in order, and surplus
    // names or values are left out.
    const QStringList names = ds->ParamNames();
    for (int i = 0; i < names.size() && i < fParams.size(); ++i)
        ds->SetParam(names[i], fParams[i]);
    QString err;
    QVariant v;
    if (!ds->Open(&err))
        traceError(QStringLiteral("Query"), err + QStringLiteral("\r") + fsql);
    else if (!ds->IsEmpty())
        v = ds->Fields(0).AsVariant();
    ds->Close();
    return v;
}

qint64 TDBObjectRoot::RecordsCount(const QString& fTBname) {
    // A table name cannot be bound as a parameter and is joined to the SQL text, so anything but a
    // plain identifier is refused first.
    if (!quorvel::db::IsPlainIdentifier(fTBname)) {
        traceError(QStringLiteral("RecordsCount"), QStringLiteral("not a table name: ") + fTBname);
        return 0;
    }
    bool ok = false;
    const qint64 n =
        SelectFirstValue(QStringLiteral("select count(*) from ") + fTBname).toString().toLongLong(&ok);
    // A failed query gives an invalid value, whose empty text does not convert, so the result is
    // 0. Zero can thus mean an empty table, a refused name or an error; the trace tells them
    // apart.
    return ok ? n : 0;
}
