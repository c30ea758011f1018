#pragma once
// TDBDataset: a result set. All rows of a SELECT are fetched on open and kept
// in typed column vectors; the cursor moves over them. A result set can be made
// editable for one table (Edit/Insert/Post/Delete write through parameterised
// statements keyed on its key columns) and can follow a master result set.
#include "DBTypes.h"
#include "ResultSnapshot.h"

#include <QDateTime>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class TDBObjectRoot;
class TDBDataset;

namespace quorvel::db {
struct TColumnStore; // defined in DBColumnStore.h
class IStatement;
} // namespace quorvel::db

// A column of the current row (or of the edit buffer while editing). A field
// got from an unknown name is not valid: it reads as NULL and ignores writes.
class TDBField {
public:
    TDBField() = default;
    TDBField(TDBDataset* fDataset, int fIndex) : oDataset(fDataset), oIndex(fIndex) {}

    // False for an unknown name, and once the result set no longer has the column.
    bool IsValid() const;
    int Index() const { return oIndex; }
    QString FieldName() const;
    TDBFieldType DataType() const;
    // Declared maximum length in characters of a text column, 0 for others.
    int Size() const;
    bool IsNull() const;

    QString AsString() const;
    qint64 AsLargeInt() const;
    int AsInteger() const;
    double AsFloat() const;
    QDateTime AsDateTime() const;
    QByteArray AsBytes() const;
    QVariant AsVariant() const;

    // Writes go to the edit buffer; only valid while the result set is in
    // edit or insert state.
    bool SetValue(const QVariant& fValue);
    bool SetNull() { return SetValue(QVariant()); }

private:
    TDBDataset* oDataset = nullptr;
    int oIndex = -1;
};

class TDBDataset {
public:
    enum class TState { Inactive, Browse, Edit, Insert };

    ~TDBDataset();
    TDBDataset(const TDBDataset&) = delete;
    TDBDataset& operator=(const TDBDataset&) = delete;

    // The connection object that made this result set.
    TDBObjectRoot* DBObject() const { return oDB; }

    // SQL text. SetSQL closes the result set and makes the text the base SQL.
    QString SQL() const { return oSQL; }
    void SetSQL(const QString& fSQL);
    QString BaseSQL() const { return oBaseSQL; }
    // Named parameters (":name") of the SQL text.
    QStringList ParamNames() const;
    void SetParam(const QString& fName, const QVariant& fValue);
    QVariant Param(const QString& fName) const;

    // Opening and closing. Open fetches every row; false (and closed) on error.
    bool Open(QString* fError = nullptr);
    void Close();
    bool Active() const { return oState != TState::Inactive; }
    TState State() const { return oState; }
    // Reopens keeping the position of the current row when possible.
    bool Refresh();

    // Navigation.
    bool First();
    bool Next();
    bool Prior();
    bool Last();
    bool Eof() const;
    bool Bof() const { return oBof; }
    bool IsEmpty() const { return RecordCount() == 0; }
    int RecordCount() const;
    int RecNo() const { return oRow + 1; } // 1-based, 0 when empty
    bool SetRecNo(int fRecNo);
    // Moves to the first row whose column fFieldName equals fValue
    // (case-insensitive for text); false and unmoved when none.
    bool Locate(const QString& fFieldName, const QVariant& fValue);

    // Columns.
    int FieldCount() const;
    QStringList FieldNames() const;
    int FieldIndex(const QString& fName) const; // -1 when unknown (case-insensitive)
    TDBField FieldByName(const QString& fName);
    TDBField FindField(const QString& fName) { return FieldByName(fName); }
    TDBField Fields(int fIndex);
    QVariant Value(int fRow, int fColumn) const;

    // Editing: UpdatingTable is the table written; KeyFields are separated by
    // ";" or ",". ReadOnly blocks Edit/Insert/Delete.
    QString UpdatingTable() const { return oUpdatingTable; }
    void SetUpdatingTable(const QString& fTable) { oUpdatingTable = fTable; }
    QString KeyFields() const { return oKeyFields; }
    void SetKeyFields(const QString& fFields) { oKeyFields = fFields; }
    QString KeyGenerator() const { return oKeyGenerator; }
    void SetKeyGenerator(const QString& fGenerator) { oKeyGenerator = fGenerator; }
    bool ReadOnly() const { return oReadOnly; }
    void SetReadOnly(bool fReadOnly) { oReadOnly = fReadOnly; }
    bool AutoCommit() const { return oAutoCommit; }
    void SetAutoCommit(bool fAutoCommit) { oAutoCommit = fAutoCommit; }
    bool Edit();
    bool Insert();
    bool Append() { return Insert(); }
    // Writes the edit buffer (UPDATE or INSERT by key); false on error, the
    // result set then stays in its editing state.
    bool Post(QString* fError = nullptr);
    void Cancel();
    bool Delete(QString* fError = nullptr);

    // Counting the rows on open (kept for callers; all rows are always fetched).
    bool WithRecCount() const { return oWithRecCount; }
    // Keeping the prepared statement between opens of the same SQL (a look-up
    // run once per file of a scan). A kept statement holds its tables in use:
    // ReleasePrepared (or switching it off) before changing their structure.
    void SetKeepPrepared(bool fOn);
    // Keeps only the rows for which fKeep (given the row number) is true; the
    // first remaining row becomes current.
    void KeepRows(const std::function<bool(int fRow)>& fKeep);
    // Puts the rows in the order fLess gives (stable), cursor on the first.
    void SortRows(const std::function<bool(int fLeft, int fRight)>& fLess);
    // Reading in two halves side by side: the rows whose integer column
    // fColumn (as written in the SQL) is at most fMiddle through this
    // connection, the others through a second attachment of the database in
    // a worker thread, appended after them. Only for a SELECT whose rows are
    // told apart by fColumn (no DISTINCT on other columns), without ORDER BY,
    // GROUP BY, parameters or master; kept until the SQL text changes.
    // Otherwise, or without a second attachment, the rows are read as usual.
    void SetSplitRead(const QString& fColumn, qint64 fMiddle);
    // For the next Open only: the rows whose fColumn is at most fMiddle are
    // being read already by the second attachment (the caller started that
    // read with StartRows, with this SQL's columns, in whatever way it
    // chose); Open reads the others (as SetSplitRead) and puts them after
    // those. When the head read fails, every row is read here.
    void SetSplitHeadStarted(const QString& fColumn, qint64 fMiddle);
    // The UTF-8 bytes of a text cell (empty for other cells and NULLs).
    QByteArrayView TextBytes(int fRow, int fColumn) const;
    // The rows as they are now, shared without copying (a null snapshot when
    // closed). Changes made to this result set afterwards do not reach it.
    quorvel::db::TResultSnapshot Snapshot() const;
    // For every Open until changed: once fRows rows have been fetched (and
    // more may follow), fHook gets a snapshot of those first rows, so that a
    // view can show them while the rest is read. Not for the rows of a read
    // whose head comes from the second attachment. fRows 0 switches it off.
    void SetFirstRowsHook(int fRows, std::function<void(const quorvel::db::TResultSnapshot&)> fHook);
    void ReleasePrepared();
    void SetWithRecCount(bool fOn) { oWithRecCount = fOn; }

    // Master/detail: this result set reopens whenever the master's current row
    // changes. With key columns the detail is filtered on DetailFields =
    // master's MasterFields; without, parameters named like master columns
    // take their values.
    void SetMaster(TDBDataset* fMaster, const QString& fMasterFields, const QString& fDetailFields);
    TDBDataset* Master() const { return oMaster; }
    QString MasterFields() const { return oMasterFields; }
    QString DetailFields() const { return oDetailFields; }

    // SQL rewriting: AddWhere ANDs a condition to the base SQL's WHERE,
    // SetOrderBy replaces the ORDER BY list (";" or "," separated), RestoreSQL
    // puts back the base SQL. Each reopens an open result set.
    void AddWhere(const QString& fCondition);
    void SetOrderBy(const QString& fFields);
    QString GetOrderBy() const;
    void RestoreSQL();

private:
    friend class TDBObjectRoot;
    friend class TDBField;
    explicit TDBDataset(TDBObjectRoot* fDB);

    void applySQL(const QString& fSQL); // changes the SQL, keeps the base
    void masterScrolled();
    void notifyDetails();
    bool writeRow(bool fInsert, QString* fError);
    void refreshRow(int fRow);
    QVariant editValue(int fColumn) const;

    TDBObjectRoot* oDB = nullptr;
    QString oSQL;
    QString oBaseSQL;
    QString oWhereAdded;
    QString oOrderBy;
    bool oOrderBySet = false;
    std::vector<std::pair<QString, QVariant>> oParams;
    // Shared with snapshots: detach() before changing rows in place.
    std::shared_ptr<quorvel::db::TColumnStore> oStore;
    void detach();
    int oFirstRows = 0;
    std::function<void(const quorvel::db::TResultSnapshot&)> oFirstRowsHook;
    TState oState = TState::Inactive;
    int oRow = -1;
    bool oEof = true;
    bool oBof = true;
    std::vector<QVariant> oEditBuffer;
    QString oUpdatingTable;
    QString oKeyFields;
    QString oKeyGenerator;
    bool oReadOnly = true;
    bool oAutoCommit = false;
    bool oWithRecCount = false;
    bool oKeepPrepared = false;
    QString oSplitColumn;
    qint64 oSplitMiddle = 0;
    bool oSplitHeadStarted = false; // next Open: the rows up to oSplitMiddle come from the side
    std::unique_ptr<quorvel::db::IStatement> oKept;
    QString oKeptSQL;
    TDBDataset* oMaster = nullptr;
    QString oMasterFields;
    QString oDetailFields;
    std::vector<TDBDataset*> oDetails;
};
