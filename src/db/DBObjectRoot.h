#pragma once
// TDBObjectRoot: the connection object every table object talks through.
// Two back ends: TDBFirebirdIBDAC (the library) and TDBSQLite (full-text index
// and scratch tables). Operations a back end does not implement throw
// std::logic_error (a programming error, like an abstract call).
//
// Error policy: PrepareDataset and most EXECQuery forms swallow errors (the
// caller sees no rows / an unchanged table); swallowed errors still go to the
// debug trace.
#include "DBDataset.h"
#include "DBQuery.h"
#include "DBTypes.h"
#include "TextCallback.h"

#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class QObject;
class TDBEventAlerter;

namespace quorvel::db {
class IDriver;
class TSideReader;
} // namespace quorvel::db

class TDBObjectRoot {
public:
    TDBObjectRoot();
    virtual ~TDBObjectRoot();
    TDBObjectRoot(const TDBObjectRoot&) = delete;
    TDBObjectRoot& operator=(const TDBObjectRoot&) = delete;

    // Connection settings.
    QString DefaultDatabaseFileName;
    QString AppName;
    QString DBFileName;
    QString UserName;
    QString Password;
    // The server ("host" or "host/port") the password is for: a library on
    // another server is sent none. From "database//server", else the
    // server of "database//filename"; empty: no server library is sent it.
    QString PasswordServer;
    bool UseUnicode = false;
    TTextCallback CB_Progress;

    // The generic result set and statement (owned by this object).
    TDBDataset* aDataset() const { return oDataset.get(); }
    bool Connected() { return GetConnected(); }
    TDBQuery* Query() { return GetQuery(); }

    virtual bool GetConnected() = 0;
    virtual TDBQuery* GetQuery();
    virtual void SetQuery(TDBQuery* fQuery);
    virtual bool Connect() = 0;
    virtual void DisConnect() = 0;
    virtual bool INIConnect();
    virtual void XMLConnect();
    virtual QString ConnectedDatabaseName();

    // Result sets. A result set made by another connection object is ignored.
    virtual void PrepareDataset(TDBDataset* Fdataset, const QString& fsql, bool fToOpen = true);
    virtual void PrepareDataset(TDBDataset* Fdataset, const QString& fsql, const QVariantList& fParamValues);
    virtual void PrepareDataset(TDBDataset* Fdataset, const QString& fsql, const QStringList& fparamnames,
                                const QVariantList& fParamValues);
    virtual QString SQLTRUE();
    virtual QString SQLFALSE();
    // 'yyyy-mm-dd', or NULL when fdate is 0 or -700000.0 (day counts since 1899-12-30).
    virtual QString SQLDate(double fdate);
    QString SQLDate(const QDate& fdate);
    virtual QString SQLBool(bool fbool);
    // A new result set on this connection (caller owns it).
    virtual std::unique_ptr<TDBDataset> CreateDataset(QObject* Aowner = nullptr);
    virtual void DisAllowEdit(TDBDataset* Fdataset);
    virtual void AllowEdit(TDBDataset* Fdataset, const QString& fTBname, const QString& fKeyFieldsName);
    virtual bool AllowEdit(TDBDataset* Fdataset, const QString& fTBname);
    virtual void AutoUpdate(TDBDataset* Fdataset, const QString& fkeyfields, const QString& fGeneratorName);
    virtual bool ExecSQL(TDBDataset* Fdataset, const QString& fsql);

    // Statements.
    virtual std::unique_ptr<TDBQuery> CreateQuery(QObject* Aowner = nullptr, bool fAutoCommit = false);
    // Lets errors reach the caller (false + trace; see DBObjectRoot.cpp).
    virtual bool EXECQuery(TDBQuery* fQuery, const QString& fsql, bool fexec, bool fCommit);
    virtual bool EXECQuery(const QString& fsql, bool fexec, bool fCommit);
    virtual double ExecQueryWithTimer(const QString& fsql);
    virtual bool EXECQuery(TDBQuery* fQuery, bool fCommit);
    virtual bool EXECQuery(bool fCommit);
    virtual bool EXECQueryWithParameters(TDBQuery* fQuery, const QString& fsql, const QVariantList& fValues);
    virtual bool EXECQueryWithParameters(const QString& fsql, const QVariantList& fValues);
    virtual bool CommitQuery(TDBQuery* fQuery);
    virtual bool CommitQuery();
    virtual bool Refresh(TDBDataset* Fdataset);
    virtual void SetMasterSource(TDBDataset* Fdataset, TDBDataset* fDatasource, const QString& fMasterFields,
                                 const QString& fDetailFields);
    virtual void DoSort(TDBDataset* Fdataset, const QString& Fields, const QString& Ordering);
    virtual void SetParameter(TDBDataset* Fdataset, int ParamIndex, const QVariant& aValue);
    virtual void SetParameter(TDBDataset* Fdataset, const QString& ParamName, const QVariant& aValue);
    virtual void SetQueryParameter(TDBQuery* fQuery, int ParamIndex, const QVariant& aValue);
    virtual void SetQueryParameter(TDBQuery* fQuery, const QString& ParamName, const QVariant& aValue,
                                   bool fISBlob = false);
    void SetQueryParameter(const QString& ParamName, const QVariant& aValue, bool fISBlob = false);
    virtual void SetQueryParameterNullTest(TDBQuery* fQuery, const QString& ParamName, const QVariant& aValue,
                                           const QVariant& fNullCondition);
    void SetQueryParameterNullTest(const QString& ParamName, const QVariant& aValue,
                                   const QVariant& fNullCondition);
    // Binary large object from an in-memory stream.
    virtual void SetQueryParameter(TDBQuery* fQuery, const QString& ParamName, const QByteArray& Sftrm);
    void SetQueryParameter(const QString& ParamName, const QByteArray& Sftrm);
    virtual void ViewParameters(TDBQuery* fQuery, QStringList& fParamValues);
    void ViewParameters(QStringList& fParamValues);
    virtual void SetQueryParameters(TDBQuery* fQuery, const QVariantList& fValues);
    void SetQueryParameters(const QVariantList& fValues);

    // Catalogue.
    virtual QString PrimaryKeyFieldsName(const QString& fTBname);
    virtual void Catalog(QStringList& aList, const TDBObjectSet& fShow);
    virtual bool TableExist(const QString& fTableName);
    virtual bool FieldExist(const QString& fTableName, const QString& FFieldName);
    virtual void ListFields(QStringList& aList, const QString& fTBname, bool fClear = true);
    virtual void ListIdexes(QStringList& aList, const QString& fTBname, bool fClear = true);

    // Events (Firebird).
    virtual void GenerateEvent(const QString& fEventname);
    virtual void InitEventAlerter(TDBEventAlerter* fAlerter);
    // A new event listener on this connection, a child of Aowner when given.
    virtual TDBEventAlerter* CreateEventAlerter(QObject* Aowner);
    // fEventname may hold several names separated by ";".
    virtual void SetEventProc(TDBEventAlerter* fAlerter, const TMyAlertEvent& fproc,
                              const QString& fEventname);
    virtual void AddEventName(TDBEventAlerter* fAlerter, const QString& fEventname, bool fClearList);

    // Generators, tables, indexes, triggers.
    virtual qint64 GetNextGenaratorValue(const QString& fGenName);
    virtual void ResetGenerator(const QString& fGenName, qint64 Value);
    virtual void OnOffTrigger(const QString& fTriggerName, bool fStatus);
    virtual QString MyDebug(TDBDataset* Fdataset);
    virtual void CountRecords(TDBDataset* Fdataset, bool fCondition);
    virtual void EmptyTable(const QString& fTBname, const QString& fGenaratorName = QString());
    virtual void ActivateIndex(const QString& fIndexName, bool fOnOff, const QString& fTable = QString(),
                               const QString& ffield = QString());
    // Recounts the selectivity the query optimiser uses for every index of
    // fTable (all user tables when empty); false when the engine has none.
    virtual bool UpdateIndexStatistics(const QString& fTable = QString());
    // Write batches (many small writes, one commit): while on, commits asked
    // for are put off and reads see what the batch wrote; FlushWriteBatch
    // commits what was written so far, switching off commits the rest.
    // Engines without them commit as asked.
    virtual void SetWriteBatch(bool fOn);
    virtual bool FlushWriteBatch();
    virtual void RestoreSQL(TDBDataset* Fdataset);
    virtual void AddWhere(TDBDataset* Fdataset, const QString& fCondition);
    virtual QString GetOrderBy(TDBDataset* Fdataset);
    virtual void SetOrderBy(TDBDataset* Fdataset, const QString& Fields);

    // Backup and restore (Firebird services).
    virtual bool BackUpTo(const QString& fDatabaseFileName, const QString& fBackUpFileName,
                          bool fWithGarbageCollection = true);
    virtual bool BackUpFrom(const QString& fBackUpFileName, const QString& fDatabaseFileName,
                            bool fCreateNew = false);
    virtual void SortedBy(TDBDataset* fdataset, const QString& Fields);
    virtual QString DatasetSQL(TDBDataset* fdataset);

    // Non-virtual helpers.
    // Reads "database//filename", "database//user", "database//password",
    // "database//server" and "database//useunicode" from the settings file
    // of AppName.
    void ReadConnectionXML();
    // Adds the first column of every row of the result set to fList.
    void FillaList(TDBDataset* Fdataset, QStringList& fList);
    // Row count of a table (0 on error).
    qint64 RecordsCount(const QString& fTBname);
    // Whether fsql prepares (names, syntax, rights) without running it.
    bool CheckSQL(const QString& fsql, QString* fError = nullptr);
    // A second attachment of the connected database for key queries run
    // beside this one, kept until DisConnect; nullptr when the back end has
    // none or when not connected.
    virtual quorvel::db::TSideReader* SideReader() { return nullptr; }
    // Another such attachment, for the rows of a result set read in two
    // halves side by side (TDBDataset::SetSplitRead).
    virtual quorvel::db::TSideReader* SideRowReader() { return nullptr; }
    // The lock of the programs that write titles into this library (see
    // TScanLock), taken without waiting: 0 taken (or held already by this
    // object: each take is matched by one release), 1 another program holds
    // it, -1 it cannot be taken (fError says why). Back ends without one
    // always give 0.
    virtual int TryTakeScanLock(QString* fError = nullptr) {
        Q_UNUSED(fError);
        return 0;
    }
    virtual void ReleaseScanLock() {}

protected:
    friend class TDBDataset;
    friend class TDBQuery;
    // The driver of the open connection, or nullptr when not connected.
    virtual quorvel::db::IDriver* Driver() = 0;
    // Result sets made by this object, for checks of "same back end".
    bool Owns(const TDBDataset* fDataset) const;
    bool Owns(const TDBQuery* fQuery) const;
    [[noreturn]] static void NotImplemented(const char* fOperation);
    // Runs fsql on the generic result set and returns its first column, or
    // an invalid QVariant when no row comes back.
    QVariant SelectFirstValue(const QString& fsql, const QVariantList& fParams = {});
    void traceError(const QString& fWhere, const QString& fError) const;
    // Closes every result set and unprepares every statement of this object
    // (before the driver goes away).
    void ReleaseStatements();
    // Prepared statements kept for reuse while a write batch runs (a scan
    // runs the same few statements for every file): keyed by side and SQL.
    std::unique_ptr<quorvel::db::IStatement> takeStatement(bool fWrite, const QString& fPositional);
    void keepStatement(bool fWrite, const QString& fPositional,
                       std::unique_ptr<quorvel::db::IStatement> fStmt);
    void setStatementCache(bool fOn);

    std::unique_ptr<TDBDataset> oDataset;
    std::unique_ptr<TDBQuery> oOwnQuery;
    TDBQuery* oQuery = nullptr;

private:
    struct TCachedStatement;
    std::vector<TCachedStatement> oStatementCache;
    bool oCacheStatements = false;
    std::vector<TDBDataset*> oLiveDatasets;
    std::vector<TDBQuery*> oLiveQueries;
};
