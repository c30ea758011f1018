/*
 * Pairs a borrowed connection with one owned master result set; several calls come twice, for a
 * result set the caller passes in and for the master. The connection is used without a null check,
 * so it must be set and stay alive while these methods are called.
 */
#pragma once
// TDBLogicalObjectRoot: base of every table-bound object. Knows its table and
// key columns and owns a master result set; the connection is not owned.
#include "DBObjectRoot.h"

#include <memory>

class TDBLogicalObjectRoot {
public:
    explicit TDBLogicalObjectRoot(TDBObjectRoot* fDBobj);
    virtual ~TDBLogicalObjectRoot();
    TDBLogicalObjectRoot(const TDBLogicalObjectRoot&) = delete;
    TDBLogicalObjectRoot& operator=(const TDBLogicalObjectRoot&) = delete;

    // Last SQL passed on by PrepareMasterDataset, SelectAll or an ordered AllowEdit; SetOrderBy
    // and RestoreSQL do not update it.
    QString ssql;
    QString TableName;
    QString KeyFieldsName;

    TDBObjectRoot* DBObj() const { return oDBObj; }
    // Leaves the master result set as it is. One created by the former connection fails the Owns
    // test of the new one, so its calls skip it.
    virtual void SetDBObj(TDBObjectRoot* Value) { oDBObj = Value; }
    TDBDataset* MasterDataset() const { return oMasterDataset.get(); }
    virtual void SetMasterDataset(std::unique_ptr<TDBDataset> Value);

    std::unique_ptr<TDBDataset> CreateDataset(QObject* Aowner = nullptr, bool WithRecCount = false);
    TDBDataset* CreateMasterDataset(QObject* Aowner = nullptr, bool WithRecCount = false);
    void PrepareMasterDataset(const QString& fSQL, bool fopen);
    void MasterFrom(TDBDataset* fDatasource);
    void SelectAll(TDBDataset* fDataset);
    void SelectAll();
    void AllowEdit(TDBDataset* fDataset, const QString& fOrderBy);
    void AllowEdit(const QString& fOrderBy = QString());
    void EditAll(TDBDataset* fDataset) { AllowEdit(fDataset, QString()); }
    void DisAllowEdit(TDBDataset* fDataset);
    void DisAllowEdit();
    void Refresh(TDBDataset* fDataset);
    void FreeMasterDataset();
    void RestoreSQL();
    TDBEventAlerter* CreateEventAlerter(QObject* Aowner);
    QString GetOrderBy() const;
    void SetOrderBy(const QString& fFields);

protected:
    std::unique_ptr<TDBDataset> oMasterDataset;
    TDBObjectRoot* oDBObj = nullptr;
};
