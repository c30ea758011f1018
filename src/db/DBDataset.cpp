/*
 * Runs a SELECT, loads its whole result into a shared column store and lets a cursor walk over the
 * rows in memory. Edit and Insert fill a buffer that Post turns into an UPDATE or INSERT by key
 * columns; the store follows once the database has taken the change. Moving the cursor or changing
 * rows makes the detail datasets run their own query again for the new master row. Snapshots share
 * the store, so code that changes rows calls detach first. Filters and sort orders are rewritten
 * into the SQL from its base text.
 */
#include "DBDataset.h"

#include <algorithm>

#include "DBColumnStore.h"
#include "DBObjectRoot.h"
#include "LogDebug.h"
#include "SideReader.h"
#include "StoreRelease.h"

#include <QRegularExpression>

#include <utility>

using quorvel::db::TBoundValue;
using quorvel::db::NewColumnStore;
using quorvel::db::ShareColumnStore;
using quorvel::db::TColumnStore;
using quorvel::db::TResultSnapshot;

namespace {

// "ID; NAME,,NR" gives ID, NAME and NR: both separators work, blanks are trimmed and empty parts
// dropped.
QStringList splitFields(const QString& fFields) {
    static const QRegularExpression sep(QStringLiteral("[;,]"));
    QStringList out;
    for (const QString& f : fFields.split(sep, Qt::SkipEmptyParts))
        if (!f.trimmed().isEmpty())
            out.append(f.trimmed());
    return out;
}

// The name used for key matching and in written SQL. FieldIndex goes by Info.Name instead, so the
// two can differ for one column.
QString columnName(const quorvel::db::TColumnInfo& fInfo) {
    return fInfo.Field.isEmpty() ? fInfo.Name : fInfo.Field;
}

} // namespace

// ---- TDBField -------------------------------------------------------------

bool TDBField::IsValid() const {
    // The index is checked against the present columns, since a field object may outlive the
    // result it was taken from. An invalid field answers with null or zero values instead of
    // failing.
    return oDataset && oIndex >= 0 && oIndex < oDataset->FieldCount();
}

QString TDBField::FieldName() const {
    return IsValid() ? oDataset->oStore->Columns[oIndex].Info.Name : QString();
}

TDBFieldType TDBField::DataType() const {
    return IsValid() ? oDataset->oStore->Columns[oIndex].Info.Type : TDBFieldType::Null;
}

int TDBField::Size() const {
    if (!IsValid())
        return 0;
    const auto& info = oDataset->oStore->Columns[oIndex].Info;
    return info.Type == TDBFieldType::Text ? info.MaxChars : 0;
}

QVariant TDBField::AsVariant() const {
    return IsValid() ? oDataset->editValue(oIndex) : QVariant();
}

bool TDBField::IsNull() const {
    const QVariant v = AsVariant();
    return !v.isValid() || v.isNull();
}

QString TDBField::AsString() const {
    if (!IsValid())
        return QString();
    const TDBDataset* ds = oDataset;
    // Shortcut for the common case: text of the current row is read straight from the store
    // without a QVariant in between. While editing, the value has to come from the buffer, so the
    // general way below is taken.
    if (ds->oState == TDBDataset::TState::Browse && ds->oRow >= 0) {
        if (ds->oStore->Columns[oIndex].Info.Type == TDBFieldType::Text)
            return ds->oStore->IsNull(ds->oRow, oIndex) ? QString() : ds->oStore->Text(ds->oRow, oIndex);
    }
    const QVariant v = AsVariant();
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    case QMetaType::Double:
        // Fifteen significant digits hide binary rounding: 0.1 + 0.2 shows as 0.3.
        return QString::number(v.toDouble(), 'g', 15);
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    default:
        return v.toString();
    }
}

qint64 TDBField::AsLargeInt() const {
    const QVariant v = AsVariant();
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        // Text that is no whole number is read as a double and cut toward zero, so "12.7" gives
        // 12; text that is no number at all gives 0.
        return ok ? n : qint64(v.toString().trimmed().toDouble());
    }
    if (v.typeId() == QMetaType::Double)
        return qint64(v.toDouble());
    return v.toLongLong();
}

int TDBField::AsInteger() const {
    return int(AsLargeInt());
}

double TDBField::AsFloat() const {
    const QVariant v = AsVariant();
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().toDouble();
    return v.toDouble();
}

QDateTime TDBField::AsDateTime() const {
    const QVariant v = AsVariant();
    // A plain date becomes midnight of that day.
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (v.typeId() == QMetaType::QString)
        return QDateTime::fromString(v.toString(), Qt::ISODate);
    return v.toDateTime();
}

QByteArray TDBField::AsBytes() const {
    const QVariant v = AsVariant();
    if (v.typeId() == QMetaType::QString)
        return v.toString().toUtf8();
    return v.toByteArray();
}

// Changes the edit buffer alone; the store and the database see the value when Post succeeds.
// Outside Edit and Insert nothing is stored and the result is false.
bool TDBField::SetValue(const QVariant& fValue) {
    if (!IsValid() ||
        (oDataset->oState != TDBDataset::TState::Edit && oDataset->oState != TDBDataset::TState::Insert))
        return false;
    oDataset->oEditBuffer[size_t(oIndex)] = fValue;
    return true;
}

// ---- TDBDataset -----------------------------------------------------------

TDBDataset::TDBDataset(TDBObjectRoot* fDB) : oDB(fDB), oStore(NewColumnStore()) {}

TDBDataset::~TDBDataset() {
    // Takes this dataset out of its master's list, or the master would later notify a destroyed
    // object. For the same reason the details below lose their pointer to this one.
    SetMaster(nullptr, QString(), QString());
    for (TDBDataset* d : oDetails)
        d->oMaster = nullptr;
    if (oDB)
        std::erase(oDB->oLiveDatasets, this);
}

void TDBDataset::SetSQL(const QString& fSQL) {
    Close();
    oSQL = fSQL;
    // AddWhere, SetOrderBy and RestoreSQL start again from this text, while oSQL is the one that
    // runs.
    oBaseSQL = fSQL;
    oWhereAdded.clear();
    oOrderBy.clear();
    oOrderBySet = false;
    // A split belongs to one query, so SetSplitRead has to be called after SetSQL.
    oSplitColumn.clear();
}

// Prepares the next Open to read the rows with fColumn up to fMiddle itself and those above it on
// the side reader. The column should hold no NULLs, as neither comparison is true for them.
void TDBDataset::SetSplitRead(const QString& fColumn, qint64 fMiddle) {
    oSplitColumn = fColumn;
    oSplitMiddle = fMiddle;
    oSplitHeadStarted = false;
}

void TDBDataset::SetSplitHeadStarted(const QString& fColumn, qint64 fMiddle) {
    SetSplitRead(fColumn, fMiddle);
    // Must follow SetSplitRead, which clears the flag. It says that the caller has already started
    // the lower part on the side reader, so Open fetches the upper part.
    oSplitHeadStarted = true;
}

QStringList TDBDataset::ParamNames() const {
    return quorvel::db::ParseNamedParameters(oSQL).Names;
}

// Names are compared without case, and setting one again replaces its value. The value takes
// effect at the next Open.
void TDBDataset::SetParam(const QString& fName, const QVariant& fValue) {
    for (auto& p : oParams)
        if (p.first.compare(fName, Qt::CaseInsensitive) == 0) {
            p.second = fValue;
            return;
        }
    oParams.emplace_back(fName, fValue);
}

QVariant TDBDataset::Param(const QString& fName) const {
    for (const auto& p : oParams)
        if (p.first.compare(fName, Qt::CaseInsensitive) == 0)
            return p.second;
    return QVariant();
}

// Steps: filter on the master row, split the read if asked, get a statement, bind, fetch all rows,
// join the two parts, then publish the store. The dataset stays inactive until the last step, so a
// failure leaves it closed with an empty store.
bool TDBDataset::Open(QString* fError) {
    Close();
    QString err;
    quorvel::db::TSideReader* side = nullptr; // reading the other part of a split read
    // The side's rows go first (started by the caller), not after.
    const bool headStarted = std::exchange(oSplitHeadStarted, false);
    // A split read that fails is done again in one piece.
    auto readWhole = [&] {
        // The side reader has to finish before the query is run again in one piece.
        if (side)
            side->WaitRows();
        // With the split column empty the nested Open cannot split again, which ends the recursion
        // after one level. The column is put back for later calls.
        const QString column = std::exchange(oSplitColumn, QString());
        const bool ok = Open(fError);
        oSplitColumn = column;
        return ok;
    };
    auto fail = [&](const QString& fText) {
        if (side)
            return readWhole();
        if (fError)
            *fError = fText;
        oStore = NewColumnStore();
        // The details run again too; with an inactive master their key values are NULL.
        notifyDetails();
        return false;
    };
    quorvel::db::IDriver* drv = oDB ? oDB->Driver() : nullptr;
    if (!drv)
        return fail(QStringLiteral("not connected"));

    // A detail with key columns is filtered on the master's current row.
    QString sql = oSQL;
    std::vector<std::pair<QString, QVariant>> masterValues;
    if (oMaster && !oDetailFields.isEmpty()) {
        const QStringList detail = splitFields(oDetailFields);
        const QStringList master = splitFields(oMasterFields.isEmpty() ? oDetailFields : oMasterFields);
        QStringList cond;
        // Pairs the fields by position up to the shorter list. Detail fields "ALBUM;DISC" give
        // ALBUM = :QVRLMASTER0 AND DISC = :QVRLMASTER1.
        for (int i = 0; i < detail.size() && i < master.size(); ++i) {
            const QString pname = QStringLiteral("QVRLMASTER%1").arg(i);
            cond.append(detail[i] + QStringLiteral(" = :") + pname);
            const TDBField f = oMaster->FieldByName(master[i]);
            // An inactive or empty master binds NULL, and since "= NULL" is true for no row, the
            // detail comes out empty.
            masterValues.emplace_back(pname,
                                      oMaster->Active() && !oMaster->IsEmpty() ? f.AsVariant() : QVariant());
        }
        sql = quorvel::db::RewriteSelect(sql, cond.join(QStringLiteral(" AND ")), false, QString());
    }

    // The second half of a split read starts on the other attachment first.
    // Not for a sorted or grouped read: two halves are neither.
    auto splittable = [&] {
        // Names must be empty as well because the side reader is handed the SQL text without any
        // values.
        const quorvel::db::TSelectClauses clauses = quorvel::db::FindSelectClauses(sql);
        return clauses.OrderBy < 0 && clauses.GroupBy < 0 &&
               quorvel::db::ParseNamedParameters(sql).Names.isEmpty();
    };
    // The side reader is asked for last, so side is set only when the read is really split; the
    // lambdas above take a set side as a sign to wait and retry.
    if (!oSplitColumn.isEmpty() && !oMaster && splittable() && (side = oDB->SideRowReader())) {
        const QString middle = QString::number(oSplitMiddle);
        if (!headStarted)
            side->StartRows(
                quorvel::db::RewriteSelect(sql, oSplitColumn + QStringLiteral(" > ") + middle, false, {}));
        // With the middle 500 this read normally takes "<= 500" and the side "> 500". When the
        // head was started by the caller, this read takes "> 500".
        sql = quorvel::db::RewriteSelect(
            sql, oSplitColumn + (headStarted ? QStringLiteral(" > ") : QStringLiteral(" <= ")) + middle,
            false, {});
    } else if (headStarted) {
        // Not split after all: the rows read on the side are not wanted.
        if (quorvel::db::TSideReader* started = oDB ? oDB->SideRowReader() : nullptr)
            started->DropRows();
    }

    const quorvel::db::TParsedSQL parsed = quorvel::db::ParseNamedParameters(sql);
    std::unique_ptr<quorvel::db::IStatement> st;
    // A statement kept by this dataset is used first if its text is the same, then one from the
    // database object; preparing a new one comes last. It is moved out of oKept, so a failed run
    // does not leave it there.
    if (oKept && oKeptSQL == parsed.Positional)
        st = std::move(oKept);
    else if (!(st = oDB->takeStatement(false, parsed.Positional)))
        st = drv->Prepare(parsed.Positional, false, err);
    if (!st)
        return fail(err);
    std::vector<TBoundValue> values;
    // Slots has one entry per question mark, so a name used twice in the SQL is bound twice.
    for (int slot : parsed.Slots) {
        const QString& name = parsed.Names[slot];
        QVariant v;
        bool found = false;
        // The order of search is the master key values, then the parameters set by the caller,
        // then the master's field of the same name. A name found nowhere is bound as NULL.
        for (const auto& mv : masterValues)
            if (mv.first.compare(name, Qt::CaseInsensitive) == 0) {
                v = mv.second;
                found = true;
            }
        if (!found) {
            bool own = false;
            for (const auto& p : oParams)
                if (p.first.compare(name, Qt::CaseInsensitive) == 0) {
                    v = p.second;
                    own = true;
                }
            if (!own && oMaster && oMaster->Active() && !oMaster->IsEmpty())
                v = oMaster->FieldByName(name).AsVariant();
        }
        values.push_back(TBoundValue{v, false});
    }
    if (!st->Execute(values, err))
        return fail(err);
    auto store = std::make_unique<TColumnStore>();
    store->SetColumns(st->Columns());
    // The first rows go to the hook as soon as they are here, unless the
    // head of this read is being fetched on the side (these rows follow it).
    const int firstRows = oFirstRowsHook && !headStarted ? oFirstRows : 0;
    while (st->Fetch(err)) {
        store->AppendFrom(*st);
        // Rows is at least 1 here, so a firstRows of 0 switches the hook off. The hook gets a
        // copy, as this store goes on growing. A result with fewer rows does not trigger it, and a
        // split read repeated in one piece can trigger it again.
        if (store->Rows == firstRows)
            oFirstRowsHook(TResultSnapshot(std::make_shared<const TColumnStore>(*store)));
    }
    st->CloseCursor();
    // Fetch returns false both at the end and on an error; the error text tells them apart.
    if (!err.isEmpty())
        return fail(err);
    if (side) {
        std::unique_ptr<TColumnStore> other = side->WaitRows();
        // The lower part must come first in the joined store, whichever side read it. A null
        // result or differing columns count as not joined.
        const bool joined =
            other && (headStarted ? other->Append(std::move(*store)) : store->Append(std::move(*other)));
        if (!joined) {
            oDB->keepStatement(false, parsed.Positional, std::move(st));
            // Without this, readWhole would wait a second time for rows that have been collected.
            side = nullptr; // waited for already
            return readWhole();
        }
        if (headStarted)
            store = std::move(other);
    }
    // Kept here for the next Open of the same SQL, otherwise handed back to the database object.
    if (oKeepPrepared) {
        oKept = std::move(st);
        oKeptSQL = parsed.Positional;
    } else {
        oDB->keepStatement(false, parsed.Positional, std::move(st));
    }
    // Set before the details are notified, since they read this dataset's current row while they
    // open.
    oStore = ShareColumnStore(std::move(store));
    oState = TState::Browse;
    oRow = oStore->Rows > 0 ? 0 : -1;
    oEof = oStore->Rows == 0;
    oBof = true;
    notifyDetails();
    return true;
}

// Filters the rows in memory without touching the database. fKeep gets row numbers as they were
// before the call, because the flags are all collected before the first row is dropped. Afterwards
// the cursor is on the first row left.
void TDBDataset::KeepRows(const std::function<bool(int fRow)>& fKeep) {
    if (!Active() || !fKeep)
        return;
    Cancel();
    std::vector<bool> keep(size_t(oStore->Rows));
    for (int r = 0; r < oStore->Rows; ++r)
        keep[size_t(r)] = fKeep(r);
    detach();
    oStore->Keep(keep);
    oRow = oStore->Rows > 0 ? 0 : -1;
    oEof = oStore->Rows == 0;
    oBof = true;
    notifyDetails();
}

// Sorts row numbers, not rows: fLess is given two rows in the old order and can read them with
// Value, as the store stays unchanged until Reorder. It must be a strict "less", false for equal
// rows; those keep their order.
void TDBDataset::SortRows(const std::function<bool(int fLeft, int fRight)>& fLess) {
    if (!Active() || !fLess)
        return;
    Cancel();
    std::vector<int> order(size_t(oStore->Rows));
    for (int r = 0; r < oStore->Rows; ++r)
        order[size_t(r)] = r;
    std::stable_sort(order.begin(), order.end(), fLess);
    detach();
    oStore->Reorder(order);
    oRow = oStore->Rows > 0 ? 0 : -1;
    oEof = oStore->Rows == 0;
    oBof = true;
    notifyDetails();
}

// The view points into the store's buffer without a copy, so it must not be used after the rows
// change or the dataset is closed or reopened. NULL, a column of another type and a row or column
// out of range give an empty view.
QByteArrayView TDBDataset::TextBytes(int fRow, int fColumn) const {
    if (!oStore || fRow < 0 || fRow >= oStore->Rows || fColumn < 0 || fColumn >= FieldCount())
        return {};
    const quorvel::db::TColumnStore::TColumn& col = oStore->Columns[size_t(fColumn)];
    if (col.Info.Type != TDBFieldType::Text || col.Nulls[size_t(fRow)])
        return {};
    return QByteArrayView(col.TextData.constData() + col.TextStart[size_t(fRow)],
                          qsizetype(col.TextLength[size_t(fRow)]));
}

void TDBDataset::SetKeepPrepared(bool fOn) {
    oKeepPrepared = fOn;
    if (!fOn)
        ReleasePrepared();
}

void TDBDataset::ReleasePrepared() {
    oKept.reset();
    oKeptSQL.clear();
}

// Clears the result but leaves the SQL, the parameters and a kept statement for the next Open.
void TDBDataset::Close() {
    if (oState == TState::Inactive)
        return;
    oState = TState::Inactive;
    // A new store instead of an emptied one: snapshots may still share the old rows.
    oStore = NewColumnStore();
    oEditBuffer.clear();
    oRow = -1;
    oEof = true;
    oBof = true;
    for (TDBDataset* d : oDetails)
        d->Close();
}

// Goes back to the same row number, which may hold another record if rows were added or removed.
// With fewer rows than before, the cursor stays on the first.
bool TDBDataset::Refresh() {
    const int keep = oRow;
    if (!Open())
        return false;
    if (keep >= 0 && keep < oStore->Rows) {
        oRow = keep;
        oEof = false;
        // Open has notified the details for the first row, so they need the restored one now.
        notifyDetails();
    }
    return true;
}

bool TDBDataset::First() {
    if (!Active())
        return false;
    Cancel();
    oRow = oStore->Rows > 0 ? 0 : -1;
    oEof = oStore->Rows == 0;
    oBof = true;
    notifyDetails();
    return oRow >= 0;
}

bool TDBDataset::Next() {
    if (!Active())
        return false;
    // Moving drops unposted changes; a caller who wants them must Post first.
    Cancel();
    oBof = false;
    if (oRow + 1 < oStore->Rows) {
        ++oRow;
        notifyDetails();
        return true;
    }
    // The cursor stays on the last row. The end shows only after a Next that found no further row,
    // so a loop testing Eof also handles the last row.
    oEof = true;
    return false;
}

bool TDBDataset::Prior() {
    if (!Active())
        return false;
    Cancel();
    // Stepping back from the end clears the end mark, even if there is no earlier row to go to.
    oEof = oStore->Rows == 0;
    if (oRow > 0) {
        --oRow;
        notifyDetails();
        return true;
    }
    oBof = true;
    return false;
}

bool TDBDataset::Last() {
    if (!Active())
        return false;
    Cancel();
    // Gives -1 for an empty result, the value used for "no row".
    oRow = oStore->Rows - 1;
    oEof = true;
    oBof = oStore->Rows == 0;
    notifyDetails();
    return oRow >= 0;
}

bool TDBDataset::Eof() const {
    return !Active() || oEof || oStore->Rows == 0;
}

int TDBDataset::RecordCount() const {
    return Active() ? oStore->Rows : 0;
}

// Record numbers start at 1, so record 1 is row 0.
bool TDBDataset::SetRecNo(int fRecNo) {
    if (!Active() || fRecNo < 1 || fRecNo > oStore->Rows)
        return false;
    Cancel();
    oRow = fRecNo - 1;
    oEof = false;
    oBof = false;
    notifyDetails();
    return true;
}

// Searches from the first row, whatever the cursor. Without a match the cursor and an open edit
// stay as they are.
bool TDBDataset::Locate(const QString& fFieldName, const QVariant& fValue) {
    const int col = FieldIndex(fFieldName);
    if (!Active() || col < 0)
        return false;
    for (int r = 0; r < oStore->Rows; ++r) {
        const QVariant v = oStore->Get(r, col);
        // Text is compared without case; other values match when equal or when their texts are, so
        // a number 7 is found by "7". An invalid QVariant finds a NULL cell of any type.
        const bool match = v.typeId() == QMetaType::QString
                               ? v.toString().compare(fValue.toString(), Qt::CaseInsensitive) == 0
                               : v == fValue || (v.isValid() && v.toString() == fValue.toString());
        if (match)
            return SetRecNo(r + 1);
    }
    return false;
}

int TDBDataset::FieldCount() const {
    return int(oStore->Columns.size());
}

QStringList TDBDataset::FieldNames() const {
    QStringList out;
    for (const auto& c : oStore->Columns)
        out.append(c.Info.Name);
    return out;
}

// When two columns have the same name the first one wins.
int TDBDataset::FieldIndex(const QString& fName) const {
    for (size_t i = 0; i < oStore->Columns.size(); ++i)
        if (oStore->Columns[i].Info.Name.compare(fName, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

// An unknown name still returns a field object, with index -1, which reads as null. The trace is
// written only while active, as a closed dataset has no columns to find.
TDBField TDBDataset::FieldByName(const QString& fName) {
    const int i = FieldIndex(fName);
    if (i < 0 && Active())
        quorvel::DebugTrace(QStringLiteral("Field not found: ") + fName);
    return TDBField(this, i);
}

TDBField TDBDataset::Fields(int fIndex) {
    return TDBField(this, fIndex >= 0 && fIndex < FieldCount() ? fIndex : -1);
}

// Reads the store by row number, apart from the cursor and without the changes still in the edit
// buffer.
QVariant TDBDataset::Value(int fRow, int fColumn) const {
    if (fRow < 0 || fRow >= oStore->Rows || fColumn < 0 || fColumn >= FieldCount())
        return QVariant();
    return oStore->Get(fRow, fColumn);
}

// The buffer has one entry per column from Edit or Insert on, so the column index fits both
// sources.
QVariant TDBDataset::editValue(int fColumn) const {
    if (oState == TState::Edit || oState == TState::Insert)
        return oEditBuffer[size_t(fColumn)];
    if (oRow < 0 || oRow >= oStore->Rows)
        return QVariant();
    return oStore->Get(oRow, fColumn);
}

// ---- editing ----------------------------------------------------------------

bool TDBDataset::Edit() {
    // A second call keeps the changes made so far instead of loading the row again.
    if (oState == TState::Edit || oState == TState::Insert)
        return true;
    if (oState != TState::Browse || oReadOnly || oRow < 0)
        return false;
    // The whole row is copied because the UPDATE sets all writable columns, including those the
    // caller leaves alone.
    oEditBuffer.assign(oStore->Columns.size(), QVariant());
    for (int c = 0; c < FieldCount(); ++c)
        oEditBuffer[size_t(c)] = oStore->Get(oRow, c);
    oState = TState::Edit;
    return true;
}

bool TDBDataset::Insert() {
    if (oState == TState::Edit || oState == TState::Insert)
        Cancel();
    if (oState != TState::Browse || oReadOnly)
        return false;
    // The buffer starts with invalid values, which the INSERT leaves out. oRow does not move, so
    // Cancel returns to the row that was current.
    oEditBuffer.assign(oStore->Columns.size(), QVariant());
    oState = TState::Insert;
    return true;
}

void TDBDataset::Cancel() {
    if (oState == TState::Edit || oState == TState::Insert) {
        oState = TState::Browse;
        oEditBuffer.clear();
    }
}

// Outside an edit there is nothing to write, and the result says whether the dataset is open.
// After a failure the state and the buffer remain, so the caller can correct a value and post
// again, or cancel.
bool TDBDataset::Post(QString* fError) {
    if (oState != TState::Edit && oState != TState::Insert)
        return oState == TState::Browse;
    const bool insert = oState == TState::Insert;
    QString err;
    if (!writeRow(insert, &err)) {
        quorvel::DebugTrace(QStringLiteral("Post failed: ") + err);
        if (fError)
            *fError = err;
        return false;
    }
    return true;
}

namespace {
// The values stand in the order of the question marks in the text.
struct TWriteSQL {
    QString Text;
    std::vector<TBoundValue> Values;
};
} // namespace

// Checks table and keys, builds the SQL, runs and commits it, and only then changes the store.
// fError must not be null. The table name goes into the SQL unquoted, hence the plain identifier
// test; the values are bound.
bool TDBDataset::writeRow(bool fInsert, QString* fError) {
    quorvel::db::IDriver* drv = oDB ? oDB->Driver() : nullptr;
    if (!drv) {
        *fError = QStringLiteral("not connected");
        return false;
    }
    if (!quorvel::db::IsPlainIdentifier(oUpdatingTable)) {
        *fError = QStringLiteral("no table to update");
        return false;
    }
    const QStringList keys = splitFields(oKeyFields);
    std::vector<int> keyCols;
    for (const QString& k : keys) {
        int idx = -1;
        for (int c = 0; c < FieldCount(); ++c)
            if (columnName(oStore->Columns[size_t(c)].Info).compare(k, Qt::CaseInsensitive) == 0)
                idx = c;
        if (idx < 0) {
            *fError = QStringLiteral("key column not in the result set: ") + k;
            return false;
        }
        keyCols.push_back(idx);
    }
    if (keyCols.empty()) {
        *fError = QStringLiteral("no key columns");
        return false;
    }
    // A key is drawn only for a single key column the caller left unset. It stays in the buffer
    // after a failed write, so a second Post uses the same number.
    if (fInsert && !oKeyGenerator.isEmpty() && keyCols.size() == 1 && !editValue(keyCols[0]).isValid()) {
        const qint64 key = oDB->GetNextGenaratorValue(oKeyGenerator);
        if (key < 0) {
            *fError = QStringLiteral("generator failed: ") + oKeyGenerator;
            return false;
        }
        oEditBuffer[size_t(keyCols[0])] = key;
    }

    // In a join, columns of other tables are left out; a column without a relation name counts as
    // one of this table.
    auto writable = [&](int c) {
        const auto& info = oStore->Columns[size_t(c)].Info;
        return info.Type != TDBFieldType::Null &&
               (info.Relation.isEmpty() || info.Relation.compare(oUpdatingTable, Qt::CaseInsensitive) == 0);
    };
    auto bound = [&](int c, const QVariant& v) {
        return TBoundValue{v, oStore->Columns[size_t(c)].Info.Type == TDBFieldType::Blob};
    };
    TWriteSQL w;
    QStringList keyNames;
    for (int k : keyCols)
        keyNames.append(SQLQuoteIdentifier(columnName(oStore->Columns[size_t(k)].Info)));
    if (fInsert) {
        QStringList cols, marks;
        for (int c = 0; c < FieldCount(); ++c) {
            const QVariant v = oEditBuffer[size_t(c)];
            if (!writable(c) || !v.isValid() || v.isNull())
                continue; // NULLs are left to the column defaults and triggers
            cols.append(SQLQuoteIdentifier(columnName(oStore->Columns[size_t(c)].Info)));
            marks.append(QStringLiteral("?"));
            w.Values.push_back(bound(c, v));
        }
        // With NAME and NR filled and the key ID, the text is INSERT INTO T (NAME,NR) VALUES (?,?)
        // RETURNING ID, with the column names quoted. RETURNING brings back a key set by the
        // database.
        w.Text = QStringLiteral("INSERT INTO ") + oUpdatingTable +
                 (cols.isEmpty()
                      ? QStringLiteral(" DEFAULT VALUES")
                      : QStringLiteral(" (") + cols.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
                            marks.join(QLatin1Char(',')) + QLatin1Char(')')) +
                 QStringLiteral(" RETURNING ") + keyNames.join(QLatin1Char(','));
    } else {
        QStringList sets;
        for (int c = 0; c < FieldCount(); ++c) {
            if (!writable(c))
                continue;
            sets.append(SQLQuoteIdentifier(columnName(oStore->Columns[size_t(c)].Info)) +
                        QStringLiteral("=?"));
            w.Values.push_back(bound(c, oEditBuffer[size_t(c)]));
        }
        QStringList where;
        for (size_t i = 0; i < keyCols.size(); ++i) {
            where.append(keyNames[qsizetype(i)] + QStringLiteral("=?"));
            // The key comes from the store, not the buffer: if the key itself was edited, the row
            // is still found under its old value. These values follow those of SET, as their marks
            // do.
            w.Values.push_back(bound(keyCols[i], oStore->Get(oRow, keyCols[i])));
        }
        w.Text = QStringLiteral("UPDATE ") + oUpdatingTable + QStringLiteral(" SET ") +
                 sets.join(QLatin1Char(',')) + QStringLiteral(" WHERE ") +
                 where.join(QStringLiteral(" AND "));
    }
    QString err;
    std::unique_ptr<quorvel::db::IStatement> st = drv->Prepare(w.Text, true, err);
    if (!st || !st->Execute(w.Values, err)) {
        *fError = err + QStringLiteral("\r") + w.Text;
        return false;
    }
    // The returned keys replace those in the buffer, so that refreshRow can find the new row.
    if (fInsert && st->Fetch(err)) {
        for (size_t i = 0; i < keyCols.size(); ++i)
            if (!st->IsNull(int(i)))
                oEditBuffer[size_t(keyCols[i])] = st->Int(int(i));
    }
    // The cursor is closed and the statement released before the commit.
    st->CloseCursor();
    st.reset();
    if (oAutoCommit && !drv->Commit(true, err)) {
        *fError = err;
        return false;
    }
    int row = oRow;
    if (fInsert) {
        // A new row goes to the end of the store, whatever sort order the query has.
        row = oStore->Rows;
        detach();
        oStore->InsertRow(row);
    }
    detach();
    for (int c = 0; c < FieldCount(); ++c)
        oStore->Set(row, c, oEditBuffer[size_t(c)]);
    // The state must be Browse before the details are notified; otherwise editValue would read the
    // cleared buffer when they ask for the master's fields.
    oState = TState::Browse;
    oEditBuffer.clear();
    oRow = row;
    oEof = false;
    oBof = false;
    refreshRow(row);
    notifyDetails();
    return true;
}

// Reads the row back by key so that defaults and trigger values show.
void TDBDataset::refreshRow(int fRow) {
    quorvel::db::IDriver* drv = oDB ? oDB->Driver() : nullptr;
    const QStringList keys = splitFields(oKeyFields);
    if (!drv || keys.isEmpty())
        return;
    QStringList where;
    std::vector<TBoundValue> values;
    for (const QString& k : keys) {
        int idx = -1;
        for (int c = 0; c < FieldCount(); ++c)
            if (columnName(oStore->Columns[size_t(c)].Info).compare(k, Qt::CaseInsensitive) == 0)
                idx = c;
        // A NULL key cannot be found with "=", so the row keeps the values that were posted.
        if (idx < 0 || oStore->IsNull(fRow, idx))
            return;
        where.append(SQLQuoteIdentifier(columnName(oStore->Columns[size_t(idx)].Info)) +
                     QStringLiteral("=?"));
        values.push_back(TBoundValue{oStore->Get(fRow, idx), false});
    }
    QString err;
    auto st = drv->Prepare(QStringLiteral("SELECT * FROM ") + oUpdatingTable + QStringLiteral(" WHERE ") +
                               where.join(QStringLiteral(" AND ")),
                           true, err);
    // A failure here is not reported: the write has succeeded, and the row just shows what was
    // posted.
    if (!st || !st->Execute(values, err) || !st->Fetch(err))
        return;
    // A store of one row takes the values in the types of this query; Set then converts them to
    // the types of the result's columns.
    TColumnStore one;
    one.SetColumns(st->Columns());
    one.AppendFrom(*st);
    st->CloseCursor();
    detach();
    for (size_t src = 0; src < one.Columns.size(); ++src) {
        const QString name = columnName(one.Columns[src].Info);
        for (int c = 0; c < FieldCount(); ++c) {
            const auto& info = oStore->Columns[size_t(c)].Info;
            // SELECT * may bring columns the result does not have; they match nothing. Columns of
            // other tables in a join keep their values.
            if (columnName(info).compare(name, Qt::CaseInsensitive) == 0 &&
                (info.Relation.isEmpty() || info.Relation.compare(oUpdatingTable, Qt::CaseInsensitive) == 0))
                oStore->Set(fRow, c, one.Get(0, int(src)));
        }
    }
}

bool TDBDataset::Delete(QString* fError) {
    if (oState == TState::Edit || oState == TState::Insert)
        Cancel();
    QString err;
    auto fail = [&](const QString& fText) {
        quorvel::DebugTrace(QStringLiteral("Delete failed: ") + fText);
        if (fError)
            *fError = fText;
        return false;
    };
    if (oState != TState::Browse || oReadOnly || oRow < 0)
        return fail(QStringLiteral("nothing to delete"));
    quorvel::db::IDriver* drv = oDB ? oDB->Driver() : nullptr;
    if (!drv || !quorvel::db::IsPlainIdentifier(oUpdatingTable))
        return fail(QStringLiteral("not connected or no table to update"));
    QStringList where;
    std::vector<TBoundValue> values;
    for (const QString& k : splitFields(oKeyFields)) {
        int idx = -1;
        for (int c = 0; c < FieldCount(); ++c)
            if (columnName(oStore->Columns[size_t(c)].Info).compare(k, Qt::CaseInsensitive) == 0)
                idx = c;
        if (idx < 0)
            return fail(QStringLiteral("key column not in the result set: ") + k);
        where.append(SQLQuoteIdentifier(columnName(oStore->Columns[size_t(idx)].Info)) +
                     QStringLiteral("=?"));
        values.push_back(TBoundValue{oStore->Get(oRow, idx), false});
    }
    // Without this test the DELETE would have no usable condition to limit it to one row.
    if (where.isEmpty())
        return fail(QStringLiteral("no key columns"));
    auto st = drv->Prepare(QStringLiteral("DELETE FROM ") + oUpdatingTable + QStringLiteral(" WHERE ") +
                               where.join(QStringLiteral(" AND ")),
                           true, err);
    if (!st || !st->Execute(values, err))
        return fail(err);
    st.reset();
    if (oAutoCommit && !drv->Commit(true, err))
        return fail(err);
    // Reached after the commit, if there is one, so a failed delete leaves the row visible.
    detach();
    oStore->RemoveRow(oRow);
    // The next row moves up under the cursor. After deleting the last of three rows oRow goes from
    // 2 to 1, and after the only row to -1.
    if (oRow >= oStore->Rows)
        oRow = oStore->Rows - 1;
    oEof = oStore->Rows == 0;
    notifyDetails();
    return true;
}

// ---- master/detail and SQL rewriting ----------------------------------------

void TDBDataset::SetMaster(TDBDataset* fMaster, const QString& fMasterFields, const QString& fDetailFields) {
    // Leaves the old master first, so that this dataset stands in one list at a time. Empty field
    // lists keep the earlier ones, and nothing is opened until the next Open or master move.
    if (oMaster)
        std::erase(oMaster->oDetails, this);
    oMaster = fMaster;
    if (!fMasterFields.isEmpty())
        oMasterFields = fMasterFields;
    if (!fDetailFields.isEmpty())
        oDetailFields = fDetailFields;
    if (oMaster)
        oMaster->oDetails.push_back(this);
}

void TDBDataset::notifyDetails() {
    // Runs over a copy of the list, so the loop holds even if opening a detail changes the list.
    for (TDBDataset* d : std::vector<TDBDataset*>(oDetails))
        d->masterScrolled();
}

// Opens the detail even if it was closed, as the master's own Close also closes it. One without
// SQL is passed over.
void TDBDataset::masterScrolled() {
    if (!oSQL.trimmed().isEmpty())
        Open();
}

// oBaseSQL is left alone, so the change can be undone by RestoreSQL.
void TDBDataset::applySQL(const QString& fSQL) {
    const bool wasActive = Active();
    Close();
    oSQL = fSQL;
    if (wasActive)
        Open();
}

void TDBDataset::AddWhere(const QString& fCondition) {
    const QString cond = fCondition.trimmed();
    if (cond.isEmpty())
        return;
    // The brackets keep an OR inside its own condition: "A=1 OR B=2" and then "C=3" give (A=1 OR
    // B=2) AND (C=3).
    oWhereAdded = oWhereAdded.isEmpty()
                      ? cond
                      : QLatin1Char('(') + oWhereAdded + QStringLiteral(") AND (") + cond + QLatin1Char(')');
    applySQL(quorvel::db::RewriteSelect(oBaseSQL, oWhereAdded, oOrderBySet, oOrderBy));
}

void TDBDataset::SetOrderBy(const QString& fFields) {
    // The flag tells an empty order given on purpose from none given at all.
    oOrderBySet = true;
    oOrderBy = fFields;
    applySQL(quorvel::db::RewriteSelect(oBaseSQL, oWhereAdded, oOrderBySet, oOrderBy));
}

// Read from the SQL that runs, so an order written in the base text is found too.
QString TDBDataset::GetOrderBy() const {
    return quorvel::db::OrderByOf(oSQL);
}

void TDBDataset::RestoreSQL() {
    oWhereAdded.clear();
    oOrderBy.clear();
    oOrderBySet = false;
    // An unchanged text is not run again.
    if (oSQL != oBaseSQL)
        applySQL(oBaseSQL);
}

// Copies the store when a snapshot shares it, so the snapshot keeps its old rows. Must come before
// any change to oStore; references taken into the store earlier still point to the old one.
void TDBDataset::detach() {
    if (oStore && oStore.use_count() > 1)
        oStore = ShareColumnStore(std::make_unique<TColumnStore>(*oStore));
}

// Shares the store without copying. Values still in the edit buffer are not part of it.
TResultSnapshot TDBDataset::Snapshot() const {
    if (!Active())
        return {};
    return TResultSnapshot(oStore);
}

void TDBDataset::SetFirstRowsHook(int fRows, std::function<void(const TResultSnapshot&)> fHook) {
    // Hook and count are set together or not at all: no hook makes the count 0, and a count of 0
    // or less clears the hook.
    oFirstRows = fHook ? fRows : 0;
    oFirstRowsHook = oFirstRows > 0 ? std::move(fHook) : nullptr;
}
