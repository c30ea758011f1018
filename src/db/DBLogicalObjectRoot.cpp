/*
 * Binds one table to a connection: it builds the table's SELECT texts, keeps the last one in ssql
 * and passes the work on to the TDBObjectRoot it was given. The master result set is owned here
 * and made on first use by PrepareMasterDataset, SelectAll and AllowEdit, while calls such as
 * MasterFrom and SetOrderBy do nothing until there is one. TableName must be set before SelectAll
 * or AllowEdit, because it goes into the SQL as it stands.
 */
#include "DBLogicalObjectRoot.h"

TDBLogicalObjectRoot::TDBLogicalObjectRoot(TDBObjectRoot* fDBobj) : oDBObj(fDBobj) {}

TDBLogicalObjectRoot::~TDBLogicalObjectRoot() = default;

// Destroys the previous master result set, so pointers obtained earlier from MasterDataset()
// become invalid.
void TDBLogicalObjectRoot::SetMasterDataset(std::unique_ptr<TDBDataset> Value) {
    oMasterDataset = std::move(Value);
}

std::unique_ptr<TDBDataset> TDBLogicalObjectRoot::CreateDataset(QObject* Aowner, bool WithRecCount) {
    std::unique_ptr<TDBDataset> ds = oDBObj->CreateDataset(Aowner);
    // Replaces the record-count option the connection copied from its generic result set, even
    // when WithRecCount is the default false.
    oDBObj->CountRecords(ds.get(), WithRecCount);
    return ds;
}

TDBDataset* TDBLogicalObjectRoot::CreateMasterDataset(QObject* Aowner, bool WithRecCount) {
    SetMasterDataset(CreateDataset(Aowner, WithRecCount));
    return oMasterDataset.get();
}

void TDBLogicalObjectRoot::PrepareMasterDataset(const QString& fSQL, bool fopen) {
    if (!oMasterDataset)
        CreateMasterDataset();
    ssql = fSQL;
    oDBObj->PrepareDataset(oMasterDataset.get(), fSQL, fopen);
}

void TDBLogicalObjectRoot::MasterFrom(TDBDataset* fDatasource) {
    if (oMasterDataset)
        oDBObj->SetMasterSource(oMasterDataset.get(), fDatasource, QString(), QString());
}

void TDBLogicalObjectRoot::SelectAll(TDBDataset* fDataset) {
    ssql = QStringLiteral("SELECT * FROM ") + TableName;
    oDBObj->PrepareDataset(fDataset, ssql, true);
}

void TDBLogicalObjectRoot::SelectAll() {
    if (!oMasterDataset)
        CreateMasterDataset();
    SelectAll(oMasterDataset.get());
}

void TDBLogicalObjectRoot::AllowEdit(TDBDataset* fDataset, const QString& fOrderBy) {
    // The ordered query is opened first, so the connection's AllowEdit finds SQL text already set
    // and does not fall back to its plain SELECT. TITLES with NAME gives SELECT * FROM TITLES
    // ORDER BY NAME. An empty order leaves ssql and the result set's own SQL alone.
    if (!fOrderBy.isEmpty()) {
        ssql = QStringLiteral("SELECT * FROM ") + TableName + QStringLiteral(" ORDER BY ") + fOrderBy;
        oDBObj->PrepareDataset(fDataset, ssql, true);
    }
    oDBObj->AllowEdit(fDataset, TableName);
}

void TDBLogicalObjectRoot::AllowEdit(const QString& fOrderBy) {
    if (!oMasterDataset)
        CreateMasterDataset();
    AllowEdit(oMasterDataset.get(), fOrderBy);
}

void TDBLogicalObjectRoot::DisAllowEdit(TDBDataset* fDataset) {
    oDBObj->DisAllowEdit(fDataset);
}

void TDBLogicalObjectRoot::DisAllowEdit() {
    if (oMasterDataset)
        DisAllowEdit(oMasterDataset.get());
}

void TDBLogicalObjectRoot::Refresh(TDBDataset* fDataset) {
    oDBObj->Refresh(fDataset);
}

void TDBLogicalObjectRoot::FreeMasterDataset() {
    if (oMasterDataset)
        oMasterDataset->Close();
    oMasterDataset.reset();
}

void TDBLogicalObjectRoot::RestoreSQL() {
    if (oMasterDataset)
        oDBObj->RestoreSQL(oMasterDataset.get());
}

TDBEventAlerter* TDBLogicalObjectRoot::CreateEventAlerter(QObject* Aowner) {
    return oDBObj->CreateEventAlerter(Aowner);
}

QString TDBLogicalObjectRoot::GetOrderBy() const {
    return oMasterDataset ? oDBObj->GetOrderBy(oMasterDataset.get()) : QString();
}

void TDBLogicalObjectRoot::SetOrderBy(const QString& fFields) {
    if (oMasterDataset)
        oDBObj->SetOrderBy(oMasterDataset.get(), fFields);
}
