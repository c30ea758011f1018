#pragma once
// TDBQuery: a statement with named parameters (":name"), run on the write side
// of its connection. Prepared once, executed as often as wanted.
#include "DBTypes.h"

#include <QStringList>
#include <QVariant>

#include <memory>
#include <vector>

class TDBObjectRoot;

namespace quorvel::db {
class IStatement;
}

class TDBQuery {
public:
    ~TDBQuery();
    TDBQuery(const TDBQuery&) = delete;
    TDBQuery& operator=(const TDBQuery&) = delete;

    TDBObjectRoot* DBObject() const { return oDB; }

    QString SQL() const { return oSQL; }
    // Sets the text (unprepares; parameter values are kept by name).
    void SetSQL(const QString& fSQL);
    bool AutoCommit() const { return oAutoCommit; }
    void SetAutoCommit(bool fOn) { oAutoCommit = fOn; }

    // Distinct parameter names in order of first occurrence.
    QStringList ParamNames() const { return oParamNames; }
    int ParamCount() const { return int(oParamNames.size()); }
    int ParamIndex(const QString& fName) const; // -1 when unknown (case-insensitive)
    // Binds a value; a TDBBlob or fIsBlob binds a binary large object. False
    // when the statement has no such parameter.
    bool SetParam(const QString& fName, const QVariant& fValue, bool fIsBlob = false);
    bool SetParam(int fIndex, const QVariant& fValue, bool fIsBlob = false);
    QVariant Param(int fIndex) const;
    bool ParamIsBlob(int fIndex) const;
    void ClearParams();

    bool Prepare(QString* fError = nullptr);
    bool Prepared() const { return oStatement != nullptr; }
    void Unprepare();
    // Executes with the current values (prepares when needed), then commits
    // the write transaction when AutoCommit is on.
    bool Execute(QString* fError = nullptr);
    // Rows changed by the last execution (-1 when unknown).
    qint64 RowsAffected() const { return oRowsAffected; }
    // Output values of the last execution (first row of a RETURNING clause,
    // of a singleton SELECT or of a procedure's outputs).
    QVariantList OutputValues() const { return oOutputs; }

private:
    friend class TDBObjectRoot;
    explicit TDBQuery(TDBObjectRoot* fDB);

    TDBObjectRoot* oDB = nullptr;
    QString oSQL;
    QString oPositionalSQL;
    QStringList oParamNames;       // distinct, in order of first occurrence
    std::vector<int> oParamSlots;  // slot -> index into oParamNames
    std::vector<QVariant> oValues; // per name
    std::vector<bool> oBlob;       // per name
    bool oAutoCommit = false;
    std::unique_ptr<quorvel::db::IStatement> oStatement;
    qint64 oRowsAffected = -1;
    QVariantList oOutputs;
};
