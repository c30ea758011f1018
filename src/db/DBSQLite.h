#pragma once
// TDBSQLite: connection object over an SQLite database (the full-text index
// and the in-memory scratch tables).
#include "DBObjectRoot.h"

#include <memory>

class TDBSQLite : public TDBObjectRoot {
public:
    TDBSQLite();
    ~TDBSQLite() override;

    // Creates a missing database file on the next Connect only.
    bool CreateOnConnect = false;
    // Whether a failed Connect shows "Cannot Connect to %s".
    bool ReportConnectFailure = true;

    bool GetConnected() override;
    bool Connect() override;
    void DisConnect() override;

    void PrepareDataset(TDBDataset* Fdataset, const QString& fsql, bool fToOpen = true) override;
    using TDBObjectRoot::PrepareDataset;
    bool EXECQuery(TDBQuery* fQuery, const QString& fsql, bool fexec, bool fCommit) override;
    bool EXECQuery(const QString& fsql, bool fexec, bool fCommit) override;
    bool EXECQuery(bool fCommit) override;
    using TDBObjectRoot::EXECQuery;
    bool CommitQuery() override;
    using TDBObjectRoot::CommitQuery;
    void SetQueryParameter(TDBQuery* fQuery, const QString& ParamName, const QVariant& aValue,
                           bool fISBlob = false) override;
    using TDBObjectRoot::SetQueryParameter;

    void Catalog(QStringList& aList, const TDBObjectSet& fShow) override;
    bool TableExist(const QString& fTableName) override;
    void ListFields(QStringList& aList, const QString& fTBname, bool fClear = true) override;
    qint64 GetNextGenaratorValue(const QString& fGenName) override;
    void EmptyTable(const QString& fTBname, const QString& fGenaratorName = QString()) override;
    void ActivateIndex(const QString& fIndexName, bool fOnOff, const QString& fTable = QString(),
                       const QString& ffield = QString()) override;

    // Begins a transaction on the connection (no-op when one is open).
    bool StartTransaction();
    bool InTransaction();
    // Rolls the open transaction back (no-op when none).
    void Rollback();

protected:
    quorvel::db::IDriver* Driver() override;

private:
    struct TImpl;
    std::unique_ptr<TImpl> d;
};
